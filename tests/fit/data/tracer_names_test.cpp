/*
 * Checks that the column headers laboratories write resolve to the tracers A, B and C. A header is
 * first reduced by normalised_header, and the result is the key find_tracer_name looks up. Reading
 * a whole file can overrule that single-name answer, because the ester in one column decides what
 * an alcohol in another one is. The table printed in the guide is held to tracer_names_table, so a
 * change to the names has to be carried into the guide as well.
 */
#include "fit/data/tracer_names.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "fit/data/column_roles.h"
#include "fit/data/measured_data.h"
#include "support/run_program.h"

namespace swctt {
namespace {

MeasuredData read(const std::string& text) {
  std::istringstream in(text);
  return read_measured_data(in, "m.csv");
}

TEST(TracerNames, TheLaboratoriesNamesInTheirWrittenForms) {
  struct Case {
    int line;
    std::string header;
    Tracer tracer;
  };
  const Case cases[] = {
      {__LINE__, "EtOAc (mg/L)", Tracer::kA},
      {__LINE__, "Ethyl acetate [ppm]", Tracer::kA},
      {__LINE__, "n-Propyl formate", Tracer::kA},
      {__LINE__, "EtOH", Tracer::kB},
      {__LINE__, "Ethanol (mg/l)", Tracer::kB},
      {__LINE__, "MeOH", Tracer::kC},
      {__LINE__, "NPA", Tracer::kC},
      {__LINE__, "IPA (ppm)", Tracer::kC},
      {__LINE__, "i-PrOH", Tracer::kC},
      {__LINE__, "CAAVE_conc", Tracer::kA},  // swctt's own response table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TracerName* name = find_tracer_name(normalised_header(c.header));
    // Stops the test before the null pointer would be dereferenced below.
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->tracer, c.tracer);
  }
  // Every name is one of a kind, and found as the table writes it.
  std::set<std::string_view> seen;
  for (const TracerName& n : tracer_names()) {
    SCOPED_TRACE(n.name);
    // insert reports false for a name already seen, so a duplicate in the table fails here.
    EXPECT_TRUE(seen.insert(n.name).second);
    // The displayed form must normalise to the lookup key, or a header copied from the table would
    // not be found.
    EXPECT_EQ(normalised_header(n.shown), n.name);
  }
}

TEST(TracerNames, TheAlcoholTheEsterMakesIsB) {
  // With propyl formate, n-propanol is the product, not a cover tracer.
  const MeasuredData formate = read("QCUM,Propyl formate,n-Propanol,MeOH\n10,1,2,3\n");
  EXPECT_TRUE(formate.has_a && formate.has_b && formate.has_c);
  EXPECT_EQ(formate.points[0].b, 2);
  EXPECT_EQ(formate.points[0].c, 3);
  // The note tells the user that the column's role came from the ester; the acetate file below,
  // where no role is changed, gets none.
  ASSERT_EQ(formate.notes.size(), 1u);
  EXPECT_EQ(formate.notes[0],
            "column 3 (n-Propanol) is B: the alcohol that propyl formate (column 2) makes");
  // With ethyl acetate, n-propanol stays the cover tracer.
  const MeasuredData acetate = read("QCUM,EtOAc,EtOH,NPA\n10,1,2,3\n");
  EXPECT_EQ(acetate.points[0].b, 2);
  EXPECT_EQ(acetate.points[0].c, 3);
  EXPECT_TRUE(acetate.notes.empty());
}

TEST(TracerNames, TheGuidesTableIsThisTable) {
  const std::string text = test::read_file(test::source_file("docs/guide/measured-data.md"));
  const std::string begin = "<!-- tracer names: begin -->\n";
  const std::string end = "<!-- tracer names: end -->";
  const auto from = text.find(begin);
  const auto to = text.find(end);
  ASSERT_NE(from, std::string::npos) << "the guide has no table of tracer names";
  ASSERT_NE(to, std::string::npos);
  // The compared text starts after the begin marker's line break and stops right before the end
  // marker, so the generated table has to match to the last line break.
  EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), tracer_names_table())
      << "the guide's table should read:\n"
      << tracer_names_table();
}

}  // namespace
}  // namespace swctt
