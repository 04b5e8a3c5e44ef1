#pragma once

#include <gtest/gtest.h>

#include <string>

#include "state/error.h"

namespace swctt::test {

// The message of the usage error (status 2) that `f` throws, or "" when it
// throws none.
template <class F>
std::string usage_error(F f) {
  try {
    f();
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 2) << error.what();
    return error.what();
  }
  return "";
}

}  // namespace swctt::test
