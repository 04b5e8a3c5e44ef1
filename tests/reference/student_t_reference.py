#!/usr/bin/env python3
"""Full-digit reference quantiles of Student's t distribution for
tests/stats/student_t_test.cpp.

The two-sided quantile t of a level p with v degrees of freedom solves
P(|T| <= t) = p, that is I_x(v/2, 1/2) = 1 - p with x = v / (v + t^2), the
regularised incomplete beta function. mpmath (Debian's python3-mpmath) solves
it at 50 significant digits. The closed forms for one and two degrees of
freedom, t = tan(pi p / 2) and t = p sqrt(2 / (1 - p^2)), and the normal
limit sqrt(2) erfinv(p) check the solution. The values printed, rounded to 17
significant digits, are the test's references; the script is not needed to
run the test. Run it with `python3 tests/reference/student_t_reference.py`.
"""

import mpmath

mpmath.mp.dps = 50


def quantile(level, dof):
    p = mpmath.mpf(level)
    v = mpmath.mpf(dof)

    def tail_excess(t):
        x = v / (v + t * t)
        return mpmath.betainc(v / 2, mpmath.mpf(1) / 2, 0, x, regularized=True) - (1 - p)

    # Bisection: the excess falls from p at t = 0 as t grows; 200 halvings
    # leave a bracket far below the 50 digits.
    low, high = mpmath.mpf(0), mpmath.mpf(1)
    while tail_excess(high) > 0:
        low, high = high, 2 * high
    for _ in range(200):
        middle = (low + high) / 2
        if tail_excess(middle) > 0:
            low = middle
        else:
            high = middle
    return (low + high) / 2


CASES = [
    ("0.95", "1"), ("0.95", "2"), ("0.95", "5"), ("0.95", "10"), ("0.95", "30"),
    ("0.95", "100"), ("0.90", "10"), ("0.99", "20"), ("0.95", "1e7"),
    ("0.99", "1"), ("0.90", "3"), ("0.95", "2.5"), ("0.95", "1000"),
]


def main():
    for level, dof in CASES:
        t = quantile(level, dof)
        p = mpmath.mpf(level)
        if dof == "1":
            assert abs(t - mpmath.tan(mpmath.pi * p / 2)) < mpmath.mpf(10) ** -40
        if dof == "2":
            assert abs(t - p * mpmath.sqrt(2 / (1 - p * p))) < mpmath.mpf(10) ** -40
        print(f"{{__LINE__, {level}, {dof}, {mpmath.nstr(t, 17, min_fixed=-1, max_fixed=3)}}},")
    normal = mpmath.sqrt(2) * mpmath.erfinv(mpmath.mpf("0.95"))
    print("normal limit of 0.95:", mpmath.nstr(normal, 17))


if __name__ == "__main__":
    main()
