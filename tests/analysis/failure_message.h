#pragma once

#include <gtest/gtest.h>

#include <string>

#include "state/error.h"

namespace swctt::test {

/// Runs `action`, which must fail with swctt::Error, and returns the
/// failure's message; records a test failure and returns "" when it does
/// not fail. Also checks the exit status of a run failure, 1.
template <typename Action>
std::string failure_message(Action&& action) {
  try {
    action();
  } catch (const Error& e) {
    EXPECT_EQ(e.status(), 1);
    return e.what();
  }
  ADD_FAILURE() << "no failure";
  return "";
}

}  // namespace swctt::test
