#include "stats/student_t.h"

#include <gtest/gtest.h>

namespace swctt {
namespace {

TEST(StudentT, QuantilesOfTheTables) {
  // Two-sided quantiles to 17 digits, solved at 50 digits with mpmath by
  // tests/reference/student_t_reference.py; they agree with the standard
  // tables to the tables' 3 decimals (e.g. the NIST/SEMATECH e-Handbook, table
  // 1.3.6.7.2), with the closed forms tan(pi p / 2) for one degree of freedom
  // and p sqrt(2 / (1 - p^2)) for two, and, for 10^7, with the normal
  // 1.95996398 plus (z^3 + z) / (4 x 10^7).
  //
  // Boost.Math's quantile holds nearly every digit of a double; 2e-12 leaves
  // room for its root-finding. With 10^7 degrees of freedom the reference
  // rests on the normal expansion, which keeps about 1e-8.
  struct Case {
    int line;
    double level, dof, t;
    double tolerance = 2e-12;  // relative
  };
  const Case cases[] = {
      {__LINE__, 0.95, 1, 12.706204736174705},         {__LINE__, 0.95, 2, 4.3026527297494639},
      {__LINE__, 0.95, 5, 2.5705818356363155},         {__LINE__, 0.95, 10, 2.2281388519862747},
      {__LINE__, 0.95, 30, 2.0422724563012383},        {__LINE__, 0.95, 100, 1.9839715185235523},
      {__LINE__, 0.90, 10, 1.8124611228116764},        {__LINE__, 0.99, 20, 2.8453397097861085},
      {__LINE__, 0.95, 1e7, 1.9599642217672055, 1e-8}, {__LINE__, 0.99, 1, 63.656741162871581},
      {__LINE__, 0.90, 3, 2.3533634348018239},         {__LINE__, 0.95, 2.5, 3.5746548420036832},
      {__LINE__, 0.95, 1000, 1.9623390808264085},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_NEAR(student_t_quantile(c.level, c.dof), c.t, c.tolerance * c.t);
  }
}

}  // namespace
}  // namespace swctt
