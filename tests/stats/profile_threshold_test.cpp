// F(1, n - p) quantiles against the tables and against Student's t squared,
// and the profile's misfit bound.
#include "stats/profile_threshold.h"

#include <gtest/gtest.h>

#include "state/error.h"
#include "stats/student_t.h"

namespace swctt {
namespace {

TEST(ProfileThreshold, FQuantilesOfTheTables) {
  // Upper critical values of F(1, dof) from the standard tables (e.g. the
  // NIST/SEMATECH e-Handbook, table 1.3.6.7.3), to their 3 decimals; the
  // limit of many degrees of freedom is chi-square(1)'s 3.841.
  struct Case {
    int line;
    double level, dof, f;
  };
  const Case cases[] = {
      {__LINE__, 0.95, 1, 161.448}, {__LINE__, 0.95, 10, 4.965}, {__LINE__, 0.95, 20, 4.351},
      {__LINE__, 0.95, 100, 3.936}, {__LINE__, 0.90, 10, 3.285}, {__LINE__, 0.99, 10, 10.044},
      {__LINE__, 0.95, 1e7, 3.841},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_NEAR(f1_quantile(c.level, c.dof), c.f, 5e-4 * std::max(1.0, c.f / 10));
  }
}

TEST(ProfileThreshold, FOfOneIsTSquared) {
  // F(1, dof; level) = t(dof; (1 + level) / 2)^2, against the fit's own,
  // independently written t quantile.
  for (const double dof : {1.0, 2.0, 3.0, 5.0, 10.0, 30.0, 100.0, 1000.0}) {
    for (const double level : {0.68, 0.90, 0.95, 0.99}) {
      SCOPED_TRACE(testing::Message() << "dof " << dof << " level " << level);
      const double t = student_t_quantile(level, dof);
      EXPECT_NEAR(f1_quantile(level, dof), t * t, 1e-8 * t * t);
    }
  }
}

TEST(ProfileThreshold, BoundOfTheMisfit) {
  // 2 (1 + F(1, 100; 0.95) / 100) with F = 3.93614 (t = 1.983972)
  EXPECT_NEAR(profile_threshold(2, 102, 2, 0.95), 2.0787228, 1e-6);
  EXPECT_THROW(profile_threshold(2, 2, 2, 0.95), Error);
  EXPECT_THROW(profile_threshold(2, 10, 2, 1), Error);
  EXPECT_THROW(profile_threshold(2, 10, 2, 0), Error);
}

}  // namespace
}  // namespace swctt
