// The number texts of the result files and messages: shortest forms that
// read back exactly, and significant-digit forms as printf's %g writes them
// in the C locale (the program never sets another).
#include "output/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace swctt {
namespace {

TEST(NumberText, ShortestFormsReadBackExactly) {
  EXPECT_EQ(shortest_text(0.1f), "0.1");
  EXPECT_EQ(shortest_text(1500.0f), "1500");
  EXPECT_EQ(shortest_text(1e-5f), "1e-05");
  EXPECT_EQ(double_text(0.1), "0.1");
  EXPECT_EQ(double_text(static_cast<double>(0.1f)), "0.10000000149011612");
  EXPECT_EQ(shortest_double(0.1f), 0.1);
}

TEST(NumberText, SignificantDigitsAsPercentG) {
  struct Case {
    int line;
    double value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {__LINE__, 0.246113, 5, "0.24611"},  {__LINE__, 1.5e-5, 3, "1.5e-05"},
      {__LINE__, 123456.0, 3, "1.23e+05"}, {__LINE__, 100.0, 5, "100"},
      {__LINE__, -2.5, 1, "-2"},           {__LINE__, 0.0, 4, "0"},
      {__LINE__, 999.96, 4, "1000"},       {__LINE__, 9999.6, 4, "1e+04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(significant_text(c.value, c.digits), c.text);
    // The same as printf in the C locale, the form people know.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", c.digits, c.value);
    EXPECT_EQ(significant_text(c.value, c.digits), buffer);
  }
  EXPECT_EQ(interval_text(0.24611234, 0.2545), "0.24611 .. 0.2545");
}

}  // namespace
}  // namespace swctt
