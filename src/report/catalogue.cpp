#include "report/catalogue.h"

#include <array>
#include <string>

#include "state/error.h"

namespace swctt {
namespace {

struct CatalogueEntry {
  Record record;
  Layout layout;
};

constexpr Element kSlash = slash();
constexpr Element T(int n) { return tab(n); }
constexpr Element I(int w) { return count_field(w); }
constexpr Element F(int w, int d) { return fixed_field(w, d); }
constexpr Element G(int w, int d) { return general_field(w, d); }

// Every record of the report, in record order. Texts keep their blanks
// exactly: inner, leading and trailing blanks are part of the report.
// clang-format off
constexpr std::array<CatalogueEntry, 30> kCatalogue{{
    // Times record: the "1" in column 1 is a plain digit, not a printer control.
    {Record::kDataSetTimes,  // R1
     {"1", T(20), "TINJ=", F(7, 3), "     TFLOW=", F(7, 3), "     TSOAK=", F(7, 3), "    TPROD=",
      F(7, 3), kSlash, kSlash}},
    // Layer banner: LAYER, FFLOW, FPROD.
    {Record::kLayerBanner,  // R2
     {kSlash, kSlash, T(20), "LAYER  NUMBER", I(3), T(50), "FRACTION FLOW=", F(7, 4), T(85),
      "FRACTION PROD. = ", F(7, 4), kSlash, kSlash}},
    // Layer scales: DTAU, BETA, ALPHA.
    {Record::kLayerScales,  // R3
     {T(20), "DELTA TAU = ", F(8, 4), T(50), "BETA = ", F(8, 4), T(85), "ALPHA=", F(9, 5),
      kSlash, kSlash}},
    // Layer geometry: H, POR, RINV.
    {Record::kLayerGeometry,  // R4
     {T(20), "H = ", G(13, 6), T(50), "POROSITY =", G(13, 6), T(85), "RADIUS OF INV. =",
      G(13, 6), kSlash, kSlash}},
    {Record::kFlowRatesHeading,  // R5
     {T(20), "FLOW RATES   (BBLS/DAY)", kSlash, kSlash}},
    // Rates: QINJ, QPROD.
    {Record::kFlowRates,  // R6
     {T(10), "INJECTION = ", G(13, 6), T(40), "PRODUCTION = ", G(13, 6), kSlash, kSlash}},
    // Mixing length: XLMIX.
    {Record::kMixingLength,  // R7
     {T(20), "MIXING LENGTH = ", G(13, 6), kSlash, kSlash}},
    {Record::kInjectionHeading,  // R8
     {kSlash, kSlash, T(45), "INJECTION PHASE", kSlash, kSlash}},
    {Record::kInjectionColumns,  // R9
     {T(5), " BARRELS", T(20), "MAT. BALANCE"}},
    // Two-value line: BBLS, MBIN (injection) or TIME, MBIN (soak).
    {Record::kPhaseProgress,  // R10
     {T(5), G(14, 7), T(22), G(14, 7)}},
    // Front and soak heading: NFRONT.
    {Record::kFrontAndSoakHeading,  // R11
     {kSlash, kSlash, T(20), "TRACER OUT TO CELL NUMBER", I(5), kSlash, kSlash, T(40),
      "SOAK PHASE", kSlash, kSlash}},
    {Record::kSoakColumns,  // R12
     {T(5), "TIME", T(20), "MAT.BALANCE"}},
    {Record::kProductionHeading,  // R13
     {kSlash, kSlash, T(45), "PRODUCTION PHASE", kSlash, kSlash}},
    {Record::kProductionColumns,  // R14
     {T(5), "TIME", T(21), "BBLS", T(30), "MAT. BALANCE", T(45), "CA(2)*Q", T(60), "CB(2)*Q"}},
    // Production line: TIME, BBLS, MBTOT, CA2Q, CB2Q. The legacy layout tabs
    // the second field to column 17, the last column of the first field: its
    // first character (a blank) overwrites TIME's last one, which in exponent
    // form is the last exponent digit.
    {Record::kProductionProgress,  // R15
     {T(5), G(13, 6), T(17), G(13, 6), T(30), G(13, 6), T(45), G(13, 6), T(60), G(13, 6)}},
    {Record::kEndByTime,  // R16
     {kSlash, kSlash, T(10), "END BECAUSE OF TIME"}},
    {Record::kEndByDepletion,  // R17
     {kSlash, kSlash, T(10), "END BECAUSE TRACER ALL OUT"}},
    {Record::kCumulativeHeading,  // R18
     {kSlash, T(30), "CUMULATIVE RESULTS", kSlash, kSlash}},
    {Record::kCumulativeColumns,  // R19
     {T(5), "BBLS.", T(15), "CA(AVE)", T(30), "CB(AVE)", T(45), "CA*DELQ", T(60), "CA*Q*DELQ",
      T(75), "CB*DELQ", T(90), "CB*Q*DELQ", kSlash}},
    // Cumulative line: QCUM(K), CAAVE, CBAVE, SUMA, SUMQA, SUMB, SUMQB. The
    // same legacy overlap as the production line: CAAVE starts on column 17,
    // the last column of QCUM(K).
    {Record::kCumulativeProgress,  // R20
     {T(5), G(13, 6), T(17), G(13, 6), T(30), G(13, 6), T(45), G(13, 6), T(60), G(13, 6), T(75),
      G(13, 6), T(90), G(13, 6)}},
    // A sums: SUMA, SUMQA.
    {Record::kSumsOfA,  // R21
     {kSlash, kSlash, T(20), "CA*DELQ =", G(13, 6), T(50), "CA*Q*DELQ =", G(13, 6), kSlash,
      kSlash}},
    // B sums: SUMB, SUMQB.
    {Record::kSumsOfB,  // R22
     {T(20), "CB*DELQ =", G(13, 6), T(50), "CB*Q*DELQ =", G(13, 6), kSlash, kSlash}},
    // Calculated beta: BETA, QCUM(NMAX).
    {Record::kCalculatedBeta,  // R23
     {kSlash, kSlash, T(30), "CALCULATED BETA =  ", G(13, 6), T(65), "AT  ", G(13, 6), T(85),
      "  BARRELS", kSlash, kSlash}},
    {Record::kANotContinued,  // R24
     {kSlash, kSlash, T(10), "CA CAN NOT BE ANALYTICALLY CONTINUED", kSlash}},
    {Record::kBNotContinued,  // R25
     {kSlash, kSlash, T(10), "CB CAN NOT BE ANALYTICALLY CONTINUED", kSlash}},
    {Record::kNotContinued,  // R26
     {kSlash, T(10), "SOLUTION HAS NOT BEEN CONTINUED", kSlash}},
    // Mean volumes: QBARA, QBARB.
    {Record::kMeanVolumes,  // R27
     {kSlash, kSlash, T(20), "QBAR A = ", G(13, 6), T(60), "QBAR B = ", G(13, 6), kSlash, kSlash}},
    // Continued beta: BETA.
    {Record::kContinuedBeta,  // R28
     {kSlash, T(15), "THE ANALYTICALLY CONTINUED VALUE OF BETA IS   ", G(13, 6), kSlash}},
    {Record::kExponentialTail,  // R29
     {kSlash, T(20), "***  THIS VALUE ASSUMES THE TAIL IS EXPONENTIAL  ***", kSlash, kSlash}},
    // Storage message: the data set needs more production steps than the
    // step tables hold.
    {Record::kStorageRefused,  // R30
     {kSlash, T(15), " NOT ENOUGH STORAGE FOR OUTPUT"}},
}};
// clang-format on

constexpr bool in_record_order() {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(kCatalogue[i].record) != i + 1) return false;
  }
  return true;
}
static_assert(in_record_order(), "the catalogue lists R1..R30 in order");

}  // namespace

const Layout& layout_of(Record record) {
  const auto index = static_cast<std::size_t>(record);
  if (index < 1 || index > kCatalogue.size()) {
    throw Error("report record: no record number " + std::to_string(index));
  }
  return kCatalogue[index - 1].layout;
}

}  // namespace swctt
