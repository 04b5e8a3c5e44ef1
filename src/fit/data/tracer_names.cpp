#include "fit/data/tracer_names.h"

#include <algorithm>
#include <array>

namespace swctt {

namespace {

constexpr Tracer A = Tracer::kA, B = Tracer::kB, C = Tracer::kC;

// Esters carry their product alcohol: ethyl acetate and ethyl formate make
// ethanol, propyl formate n-propanol, methyl acetate methanol, isopropyl
// acetate isopropanol. The alcohols that are not the ester's product serve as
// cover tracers (they neither partition nor react); ethanol is B by default,
// being the product of the commonest ester. The last rows of each role are
// the columns of swctt's own response table (CAAVE_conc, ...).
constexpr std::array<TracerName, 44> kNames{{
    {"ca", "CA", A, "", ""},
    {"a", "A", A, "", ""},
    {"ester", "ester", A, "", ""},
    {"ethylacetate", "ethyl acetate", A, "ethylacetate", "ethanol"},
    {"etoac", "EtOAc", A, "ethylacetate", "ethanol"},
    {"etac", "EtAc", A, "ethylacetate", "ethanol"},
    {"ethylformate", "ethyl formate", A, "ethylformate", "ethanol"},
    {"propylformate", "propyl formate", A, "propylformate", "npropanol"},
    {"npropylformate", "n-propyl formate", A, "propylformate", "npropanol"},
    {"methylacetate", "methyl acetate", A, "methylacetate", "methanol"},
    {"meoac", "MeOAc", A, "methylacetate", "methanol"},
    {"isopropylacetate", "isopropyl acetate", A, "isopropylacetate", "isopropanol"},
    {"caave", "CAAVE", A, "", ""},
    {"caaveconc", "CAAVE_conc", A, "", ""},
    {"cb", "CB", B, "", ""},
    {"b", "B", B, "", ""},
    {"product", "product", B, "", ""},
    {"ethanol", "ethanol", B, "ethanol", ""},
    {"etoh", "EtOH", B, "ethanol", ""},
    {"cbave", "CBAVE", B, "", ""},
    {"cbaveconc", "CBAVE_conc", B, "", ""},
    {"cc", "CC", C, "", ""},
    {"c", "C", C, "", ""},
    {"cover", "cover", C, "", ""},
    {"covertracer", "cover tracer", C, "", ""},
    {"methanol", "methanol", C, "methanol", ""},
    {"meoh", "MeOH", C, "methanol", ""},
    {"propanol", "propanol", C, "npropanol", ""},
    {"npropanol", "n-propanol", C, "npropanol", ""},
    {"1propanol", "1-propanol", C, "npropanol", ""},
    {"npa", "NPA", C, "npropanol", ""},
    {"nproh", "n-PrOH", C, "npropanol", ""},
    {"proh", "PrOH", C, "npropanol", ""},
    {"isopropanol", "isopropanol", C, "isopropanol", ""},
    {"2propanol", "2-propanol", C, "isopropanol", ""},
    {"ipa", "IPA", C, "isopropanol", ""},
    {"isopropylalcohol", "isopropyl alcohol", C, "isopropanol", ""},
    {"iproh", "i-PrOH", C, "isopropanol", ""},
    {"tertbutanol", "tert-butanol", C, "tertbutanol", ""},
    {"tba", "TBA", C, "tertbutanol", ""},
    {"nbutanol", "n-butanol", C, "nbutanol", ""},
    {"butanol", "butanol", C, "nbutanol", ""},
    {"ccave", "CCAVE", C, "", ""},
    {"ccaveconc", "CCAVE_conc", C, "", ""},
}};

}  // namespace

std::span<const TracerName> tracer_names() { return kNames; }

const TracerName* find_tracer_name(std::string_view normalised) {
  const auto found = std::find_if(kNames.begin(), kNames.end(),
                                  [&](const TracerName& n) { return n.name == normalised; });
  return found == kNames.end() ? nullptr : &*found;
}

std::string tracer_names_table() {
  std::string table = "| role | names |\n|---|---|\n";
  const std::array<std::pair<Tracer, const char*>, 3> roles{
      {{A, "A, the ester (partitions and reacts)"},
       {B, "B, the alcohol the ester makes"},
       {C, "C, the cover tracer (neither partitions nor reacts)"}}};
  for (const auto& [tracer, label] : roles) {
    std::string names;
    for (const TracerName& n : kNames) {
      if (n.tracer == tracer) names += (names.empty() ? "`" : ", `") + std::string(n.shown) + "`";
    }
    table += "| " + std::string(label) + " | " + names + " |\n";
  }
  return table;
}

}  // namespace swctt
