// The CSV tables and the JSON document of a run, from hand-made results.
// Expected texts are written down from the column definitions.
#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_tables.h"
#include "cli/results_fixture.h"
#include "cli/results_json.h"
#include "output/json_text.h"
#include "output/number_text.h"

namespace swctt {
namespace {

using test::continued_data_set;

// Checks the CSV tables and the JSON document against texts and values worked out by hand. Each
// test builds its data sets in memory, mostly from the shared continued data set and the refused
// one below, changes a few fields, passes them to a writer and compares the string or the reparsed
// JSON. The first test covers the shortest float text, which later expectations lean on: the CSV
// test spells its mean concentrations with it, and the JSON tests compare against short decimals.
// The tests share no state, so their order does not matter.
TEST(ShortestText, ReadsBackToTheSameFloatInTheFewestDigits) {
  struct Case {
    int line;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {__LINE__, 0.1f, "0.1"},  // not 0.100000001
      {__LINE__, 1500.0f, "1500"},
      {__LINE__, 1e-05f, "1e-05"},
      {__LINE__, 0.0f, "0"},
      {__LINE__, -2.5f, "-2.5"},
      {__LINE__, 16777216.0f, "16777216"},
      {__LINE__, 3.4028235e38f, "3.4028235e+38"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    const std::string text = shortest_text(c.value);
    EXPECT_EQ(text, c.text);
    float back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, c.value);
    // The JSON double carries the same digits and reads back to the float.
    EXPECT_EQ(static_cast<float>(shortest_double(c.value)), c.value);
    // A float widened straight to double drags its rounding error along: 0.1f becomes
    // 0.10000000149011612, with seven zeros in a row after the 1. None of the cases has such a run
    // in its shortest form, so finding one means the extra digits leaked out.
    EXPECT_EQ(nlohmann::json(shortest_double(c.value)).dump().find("0000000"), std::string::npos);
  }
}

// Only the number, the refusal and PARTK are set and all else keeps its default, so the writers
// meet a data set without steps or layers. With PARTK at 4, a null SOR cannot be put down to a
// zero PARTK.
DataSetResult refused_data_set() {
  DataSetResult d;
  d.number = 2;
  d.refused = true;
  d.inputs.PARTK = 4;
  return d;
}

TEST(ResponseCsv, EveryStepOfEveryDataSetWithUnitsInTheHeader) {
  DataSetResult d = continued_data_set();
  // A step that produced no volume: no mean concentrations.
  d.response.push_back(test::response_step(4, 100, 0, 0, 0.5f));
  DataSetResult later = continued_data_set();
  later.number = 3;
  // Keeping step 1 alone lets data set 3 share the expected row text of data set 1, which starts
  // at the step column for that reason. It also shows that rows go on after a refused data set in
  // between.
  later.response.resize(1);
  std::ostringstream out;
  write_response_csv(out, {d, refused_data_set(), later});
  // CAAVE of step 1: 400 / 80 / 5.615f = 0.8904719864... exactly, whose nearest
  // float is 0x1.c7ebf2p-1; CBAVE 300 / 80 / 5.615f = 0.6678539898...,
  // nearest float 0x1.55f0f6p-1 (exact fractions; 5.615 as the real it is).
  const std::string caave1 = shortest_text(0x1.c7ebf2p-1f);
  const std::string cbave1 = shortest_text(0x1.55f0f6p-1f);
  // Steps 2 and 3: 0.1 / 5.615f = 0.0178094397..., nearest float
  // 0x1.23ca34p-6; twice and four times that are exact.
  const std::string tenth = shortest_text(0x1.23ca34p-6f);
  const std::string fifth = shortest_text(0x1.23ca34p-5f);
  const std::string two_fifths = shortest_text(0x1.23ca34p-4f);
  const std::string step1 = "1,80,80,400,300," + caave1 + "," + cbave1 + "\n";
  EXPECT_EQ(out.str(),
            "data_set,step,QCUM_bbl,QSTEP_bbl,CAQ_conc_ft3,CBQ_conc_ft3,CAAVE_conc,CBAVE_conc\n"
            "1," +
                step1 + "1,2,90,10,2,4," + fifth + "," + two_fifths + "\n" + "1,3,100,10,1,1," +
                tenth + "," + tenth + "\n" +
                "1,4,100,0,0,0.5,,\n"  // the refused data set 2 has no rows
                "3," +
                step1);
}

TEST(LayersCsv, EveryRecordedProductionStepOfEveryLayer) {
  DataSetResult d = continued_data_set();
  LayerResult first;
  first.inputs.LAYER = 7;  // the deck's number; the place in the data set is 1
  first.steps = {{1, 0.01f, 3, 84218.78f, 2.5e-05f, 0.125f}, {2, 0.02f, 6, 84218.5f, 0.5f, 1}};
  LayerResult second;
  second.inputs.LAYER = 2;
  second.steps = {{1, 0.01f, 2, 100, 0, 0}};
  LayerResult silent;  // a layer that recorded no step has no rows
  d.layers = {first, second, silent};
  std::ostringstream out;
  write_layers_csv(out, {d, refused_data_set()});
  // The second column is the place in the data set and the third the deck's number: the layer in
  // first place has number 7 and gives "1,1,7", the next has number 2 and gives "1,2,2".
  EXPECT_EQ(out.str(),
            "data_set,layer,LAYER,step,TIME_days,BBLS_bbl,MBTOT_conc_ft3,CA2Q_conc_ft3,"
            "CB2Q_conc_ft3\n"
            "1,1,7,1,0.01,3,84218.78,2.5e-05,0.125\n"
            "1,1,7,2,0.02,6,84218.5,0.5,1\n"
            "1,2,2,1,0.01,2,100,0,0\n");
}

TEST(ResultsJson, QuantitiesByNameAndNullWhereThereIsNone) {
  DataSetResult continued = continued_data_set();
  LayerResult layer;
  layer.inputs.LAYER = 1;
  layer.inputs.SOR = 0.2f;
  layer.DTAU = 5.3615317f;
  layer.BETA = 1;
  layer.front_cell = 50;
  layer.end = ProductionEnd::kDepletion;
  layer.steps.resize(3);
  continued.layers = {layer};
  DataSetResult not_continued = continued_data_set();
  not_continued.number = 3;
  not_continued.continued_beta.reset();
  not_continued.QBARA.reset();
  not_continued.QBARB.reset();
  const auto doc = results_json("deck.dat", {continued, refused_data_set(), not_continued});
  // The document reads back as plain JSON.
  const nlohmann::json j = nlohmann::json::parse(doc.dump(2));
  EXPECT_EQ(j["program"], "swctt");
  EXPECT_EQ(j["deck"], "deck.dat");
  ASSERT_EQ(j["data_sets"].size(), 3u);

  const auto& c = j["data_sets"][0];
  EXPECT_EQ(c["data_set"], 1);
  EXPECT_EQ(c["refused"], false);
  EXPECT_TRUE(c["refusal"].is_null());
  EXPECT_EQ(c["inputs"]["PARTK"], 4.0);
  EXPECT_EQ(c["inputs"]["DT"], 0.01);  // the float's own digits
  EXPECT_EQ(c["NMAX"], 3);
  EXPECT_EQ(c["moments"]["SUMQA"], 32280.0);
  EXPECT_EQ(c["calculated_beta"], 0.25);
  EXPECT_EQ(c["continued_beta"], 1.0);
  EXPECT_EQ(c["QBARA"], 90.0);
  EXPECT_EQ(c["QBARB"], 45.0);
  // SOR = BETA / (PARTK + BETA): 0.25 / 4.25 and 1 / 5.
  EXPECT_DOUBLE_EQ(c["implied_sor"]["calculated"].get<double>(), 0.25 / 4.25);
  EXPECT_DOUBLE_EQ(c["implied_sor"]["continued"].get<double>(), 0.2);
  const auto& l = c["layers"][0];
  // The comparison is between doubles, so it holds only if the writer goes through the shortest
  // digits: 0.2f widened directly is 0.20000000298, not 0.2.
  EXPECT_EQ(l["inputs"]["SOR"], 0.2);
  EXPECT_EQ(l["DTAU"], 5.3615317);
  EXPECT_EQ(l["BETA"], 1.0);
  EXPECT_EQ(l["NFRONT"], 50);
  EXPECT_EQ(l["production_end"], "depletion");
  EXPECT_EQ(l["production_steps"], 3);
  for (const char* key : {"VCELL", "QINJ", "QPROD", "FLUX", "ALPHA", "RINV"}) {
    EXPECT_TRUE(l.contains(key)) << key;
  }

  const auto& r = j["data_sets"][1];
  EXPECT_EQ(r["refused"], true);
  EXPECT_NE(r["refusal"].get<std::string>().find("NOT ENOUGH STORAGE FOR OUTPUT"),
            std::string::npos);
  // The parsed document is const, and the subscript of a const nlohmann::json cannot insert a
  // missing key but requires it to exist. The checks therefore rely on the writer putting out
  // every one of these keys with an explicit null.
  for (const char* key :
       {"NMAX", "moments", "calculated_beta", "continued_beta", "QBARA", "QBARB"}) {
    EXPECT_TRUE(r[key].is_null()) << key;
  }
  EXPECT_TRUE(r["implied_sor"]["calculated"].is_null());
  EXPECT_TRUE(r["layers"].empty());

  const auto& n = j["data_sets"][2];
  EXPECT_EQ(n["calculated_beta"], 0.25);
  for (const char* key : {"continued_beta", "QBARA", "QBARB"}) {
    EXPECT_TRUE(n[key].is_null()) << key;
  }
  EXPECT_TRUE(n["implied_sor"]["continued"].is_null());
  EXPECT_FALSE(n["implied_sor"]["calculated"].is_null());
}

TEST(ResultsJson, WrittenDataSetByDataSetItIsTheWholeDocumentsText) {
  DataSetResult second = continued_data_set();
  second.number = 2;
  const std::vector<DataSetResult> sets{continued_data_set(), refused_data_set(), second};
  // n runs from 0 to 3 inclusive, so the streamed text is compared for an empty list, for a single
  // element and for several elements with separators between them, the refused data set among
  // them.
  for (std::size_t n = 0; n <= sets.size(); ++n) {
    SCOPED_TRACE(n);
    const std::vector<DataSetResult> first(sets.begin(), sets.begin() + static_cast<long>(n));
    // A deck name that is not UTF-8 is written with U+FFFD, in both.
    const std::string deck = "bad\xFF.dat";
    ResultsJsonWriter writer(deck);
    std::string streamed = writer.head();
    for (const DataSetResult& d : first) streamed += writer.element(d);
    streamed += writer.tail();
    EXPECT_EQ(streamed, json_text(results_json(deck, first)));
    const nlohmann::json j = nlohmann::json::parse(streamed);
    // EF BF BD is the UTF-8 form of U+FFFD, so the one invalid byte FF turns into one replacement
    // character and the rest of the name stays.
    EXPECT_EQ(j["deck"], "bad\xEF\xBF\xBD.dat");
    EXPECT_EQ(j["data_sets"].size(), n);
  }
}

TEST(ResultsJson, NonFiniteValuesAreNull) {
  DataSetResult d = continued_data_set();
  d.calculated_beta = std::numeric_limits<float>::quiet_NaN();
  // PARTK 0 with a continued BETA of 0 makes the SOR 0 / 0, while the calculated SOR already
  // starts from a NaN. JSON has no notation for NaN, so both must come out as null.
  d.inputs.PARTK = 0;
  d.continued_beta = 0.0f;  // PARTK + BETA = 0: no SOR
  const nlohmann::json j = nlohmann::json::parse(results_json("d", {d}).dump());
  EXPECT_TRUE(j["data_sets"][0]["calculated_beta"].is_null());
  EXPECT_TRUE(j["data_sets"][0]["implied_sor"]["calculated"].is_null());
  EXPECT_TRUE(j["data_sets"][0]["implied_sor"]["continued"].is_null());
}

}  // namespace
}  // namespace swctt
