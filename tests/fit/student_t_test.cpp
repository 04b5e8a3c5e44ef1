#include "fit/student_t.h"

#include <gtest/gtest.h>

namespace swctt {
namespace {

TEST(StudentT, QuantilesOfTheTables) {
  // Two-sided quantiles from the standard tables of Student's t (e.g. the
  // NIST/SEMATECH e-Handbook, table 1.3.6.7.2), to the table's 3 decimals;
  // the limit for many degrees of freedom is the normal 1.95996.
  struct Case {
    int line;
    double level, dof, t;
  };
  const Case cases[] = {
      {__LINE__, 0.95, 1, 12.706}, {__LINE__, 0.95, 2, 4.303},   {__LINE__, 0.95, 5, 2.571},
      {__LINE__, 0.95, 10, 2.228}, {__LINE__, 0.95, 30, 2.042},  {__LINE__, 0.95, 100, 1.984},
      {__LINE__, 0.90, 10, 1.812}, {__LINE__, 0.99, 20, 2.845},  {__LINE__, 0.95, 1e7, 1.960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_NEAR(student_t_quantile(c.level, c.dof), c.t, 5e-4);
  }
}

}  // namespace
}  // namespace swctt
