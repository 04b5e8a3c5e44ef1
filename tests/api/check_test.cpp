// The check job called in process gives what `swctt check --json` writes,
// on any pool, and a stop ends it as a stop, not as a finding.
#include "api/check.h"

#include <gtest/gtest.h>

#include "check/check_json.h"
#include "output/json_text.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

TEST(CheckDeckText, GivesTheCommandsJsonOnAnyPool) {
  test::TempDir dir;
  const std::string text = test::read_file(test::source_file("examples/two_layers.dat"));
  dir.write("two.dat", text);
  const auto command = test::run_with_pipes(
      test::swctt_binary(), {"check", "--deck", "two.dat", "--convergence", "--json", "c.json"}, "",
      dir.path());
  ASSERT_TRUE(command.status == 0 || command.status == 4) << command.err;
  const std::string expected = dir.read("c.json");
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    const CheckOutcome outcome = check_deck_text(text, "two.dat", {true}, {&pool, nullptr});
    EXPECT_EQ(json_text(check_json(outcome)), expected);
    EXPECT_FALSE(outcome.failure.has_value());
    ASSERT_FALSE(outcome.data_sets.empty());
    EXPECT_TRUE(outcome.data_sets.front().convergence.has_value());
  }
}

TEST(CheckDeckText, AStopIsNotAFinding) {
  const std::string text = test::read_file(test::source_file("examples/two_layers.dat"));
  const StopSignal stop{2};  // SIGINT
  try {
    check_deck_text(text, "two.dat", {}, {nullptr, &stop});
    ADD_FAILURE() << "not stopped";
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 130);
  }
}

}  // namespace
}  // namespace swctt
