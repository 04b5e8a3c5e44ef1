/*
 * Turns the texts of the reading options into typed values and throws a usage error at the first
 * one that is wrong. Options that are a choice of words share one lookup over a small table; the
 * header row is parsed as a number. An option that was not given keeps the default of
 * DataReadOptions. The production start stays text, because reading it can depend on the dates in
 * the data.
 */
#include "fit/data/data_read_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "fit/data/date_time.h"
#include "fit/data/delimited_text.h"
#include "state/error.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

std::string lower(std::string text) {
  // std::tolower is undefined for a negative char, which a byte above 127 can be, hence the step
  // through unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text is compared in lower case, so the names in `words` must be lower case to be found.
// Blanks are not trimmed, and the message shows the text as given.
template <typename Value, std::size_t N>
Value one_of(const std::string& option, const std::string& text,
             const std::array<std::pair<const char*, Value>, N>& words, const char* allowed) {
  const std::string word = lower(text);
  for (const auto& [name, value] : words) {
    if (word == name) return value;
  }
  throw Error(option + ": '" + text + "' is not one of " + allowed, kUsage);
}

}  // namespace

char parse_separator(const std::string& text) {
  // The last entry is two characters, a backslash and a t, for a shell that passes the escape on
  // unexpanded.
  constexpr std::array<std::pair<const char*, char>, 7> kWords{{{",", ','},
                                                                {"comma", ','},
                                                                {";", ';'},
                                                                {"semicolon", ';'},
                                                                {"\t", '\t'},
                                                                {"tab", '\t'},
                                                                {"\\t", '\t'}}};
  return one_of("--separator", text, kWords, "',', ';' or 'tab'");
}

BelowDetection parse_below_detection(const std::string& text) {
  constexpr std::array<std::pair<const char*, BelowDetection>, 4> kWords{
      {{"missing", BelowDetection::kMissing},
       {"zero", BelowDetection::kZero},
       {"half", BelowDetection::kHalf},
       {"limit", BelowDetection::kLimit}}};
  return one_of("--below-detection", text, kWords, "missing, zero, half or limit");
}

DateOrder parse_date_order(const std::string& text) {
  constexpr std::array<std::pair<const char*, DateOrder>, 2> kWords{
      {{"dmy", DateOrder::kDayMonth}, {"mdy", DateOrder::kMonthDay}}};
  return one_of("--date-order", text, kWords, "dmy or mdy");
}

Duplicates parse_duplicates(const std::string& text) {
  constexpr std::array<std::pair<const char*, Duplicates>, 2> kWords{
      {{"average", Duplicates::kAverage}, {"refuse", Duplicates::kRefuse}}};
  return one_of("--duplicates", text, kWords, "average or refuse");
}

int parse_header_row(const std::string& text) {
  int row = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, row);
  // from_chars takes neither a leading blank nor a plus sign, and it must stop at the end, so "3x"
  // fails, as does a number too large for int. 0 is refused because in the options it stands for
  // no row given.
  if (text.empty() || error != std::errc() || stop != end || row < 1) {
    throw Error("--header-row: '" + text + "' is not a line number from 1", kUsage);
  }
  return row;
}

DataReadOptions data_read_options(const DataReadTexts& texts, const std::string& columns) {
  DataReadOptions options;
  options.columns = parse_column_roles(columns);
  if (texts.separator) options.separator = parse_separator(*texts.separator);
  if (texts.header_row) options.header_row = parse_header_row(*texts.header_row);
  if (texts.below_detection) {
    options.below_detection = parse_below_detection(*texts.below_detection);
  }
  if (texts.date_order) options.date_order = parse_date_order(*texts.date_order);
  if (texts.duplicates) options.duplicates = parse_duplicates(*texts.duplicates);
  if (texts.production_start) {
    // Its form is checked here; it is read with the data's order of day and month.
    if (!written_date_time(*texts.production_start)) {
      throw Error("--production-start: '" + *texts.production_start + "' is not a date and time (" +
                      kDateTimeForms + ")",
                  kUsage);
    }
    options.production_start = texts.production_start;
  }
  return options;
}

std::string separator_text(char separator) {
  // A tab between quotes would be invisible in a message.
  return separator == '\t' ? std::string("tab") : quoted(std::string(1, separator));
}

}  // namespace swctt
