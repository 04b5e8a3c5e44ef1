#pragma once

namespace swctt::test {

/// Three data sets: the two-layer example (300 production steps, continued);
/// one refused by the storage check (TPROD / DT = 2000); one of a single
/// production step, which cannot be continued (R24, R25, R26).
inline constexpr const char* kThreeDataSets =
    "0.25  500.  500.  0.01\n"
    "0.5   1.0   5.0   3.0\n"
    "4.0   100.0\n"
    "10    1\n"
    "1  10.0  0.25  0.5  0.2   0.1\n"
    "0.6  0.6  0\n"
    "2   8.0  0.20  0.5  0.25  0.1\n"
    "0.4  0.4  1\n"
    "0.25  500.  500.  0.01\n"
    "0.5   1.0   5.0   20.0\n"
    "4.0   100.0\n"
    "10    1\n"
    "1  10.0  0.25  0.5  0.2   0.1\n"
    "1.0  1.0  1\n"
    "0.25  500.  500.  0.01\n"
    "0.5   0.5   5.0   0.01\n"
    "4.0   100.0\n"
    "1    0\n"
    "1  10.0  0.25  0.5  0.2   0.1\n"
    "1.0  1.0  1\n";

/// The production steps of the three data sets by the step-count rule:
/// TPROD / DT = 3.0 / 0.01 gives 300, 0.01 / 0.01 gives 1; the refused one none.
inline constexpr int kThreeDataSetsSteps[] = {300, 0, 1};

/// A data set announcing another (MORE = 1) with the deck ending after it:
/// the run fails reading the next deck record 1.
inline constexpr const char* kMoreThenEnd =
    "0.25  500.  500.  0.01\n"
    "0.5   1.0   5.0   3.0\n"
    "4.0   100.0\n"
    "10    1\n"
    "1  10.0  0.25  0.5  0.2   0.1\n"
    "1.0  1.0  1\n";

}  // namespace swctt::test
