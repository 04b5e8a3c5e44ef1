#include "stats/student_t.h"

#include <boost/math/distributions/students_t.hpp>

namespace swctt {

double student_t_quantile(double level, double dof) {
  // Two-sided: the upper (1 + level) / 2 quantile.
  return boost::math::quantile(boost::math::students_t_distribution<double>(dof), (1 + level) / 2);
}

}  // namespace swctt
