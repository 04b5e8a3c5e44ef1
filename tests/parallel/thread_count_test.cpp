/*
 * Checks how a thread count is read from text and which source supplies it. parse_thread_count
 * takes the text and the name of the setting it came from, and returns the number or throws an
 * Error whose message quotes both. run_threads takes the option and the variable as optional
 * strings and falls back to all_cores when neither is given.
 */
#include "parallel/thread_count.h"

#include <gtest/gtest.h>

#include <string>

#include "state/error.h"

namespace swctt {
namespace {

TEST(ThreadCount, APositiveDecimalCountUpToTheLimit) {
  EXPECT_EQ(parse_thread_count("1", "--threads"), 1u);
  EXPECT_EQ(parse_thread_count("15", "--threads"), 15u);
  EXPECT_EQ(parse_thread_count("1024", "--threads"), 1024u);
}

TEST(ThreadCount, AnythingElseIsAUsageError) {
  struct Case {
    int line;
    const char* text;
  };
  const Case cases[] = {
      {__LINE__, ""},
      {__LINE__, "0"},
      {__LINE__, "-1"},
      {__LINE__, "+2"},
      {__LINE__, "2.0"},
      {__LINE__, " 2"},
      {__LINE__, "2 "},
      {__LINE__, "two"},
      {__LINE__, "1025"},
      {__LINE__, "0x10"},
      {__LINE__, "99999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      parse_thread_count(c.text, "SWCTT_THREADS");
      // Reached only when nothing was thrown. ADD_FAILURE records the failure without ending the
      // test, so the remaining rows are still tried.
      ADD_FAILURE() << "'" << c.text << "' was taken";
    } catch (const Error& error) {
      EXPECT_EQ(error.status(), 2);
      EXPECT_EQ(std::string(error.what()),
                std::string("SWCTT_THREADS: '") + c.text +
                    "' is not a thread count (a whole number from 1 to 1024)");
    }
  }
}

TEST(ThreadCount, TheOptionOverridesTheVariableWhichOverridesTheCores) {
  EXPECT_EQ(run_threads(std::string("3"), std::string("5")), 3u);
  EXPECT_EQ(run_threads(std::nullopt, std::string("5")), 5u);
  EXPECT_EQ(run_threads(std::nullopt, std::nullopt), all_cores());
  EXPECT_GE(all_cores(), 1u);
  // A bad option is refused even where the variable would do.
  EXPECT_THROW(run_threads(std::string("0"), std::string("5")), Error);
}

}  // namespace
}  // namespace swctt
