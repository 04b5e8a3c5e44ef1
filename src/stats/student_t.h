#pragma once

namespace swctt {

/// The two-sided quantile of Student's t distribution with `dof` degrees
/// of freedom: the t with P(|T| <= t) = `level` (e.g. 0.95). `dof` >= 1.
double student_t_quantile(double level, double dof);

}  // namespace swctt
