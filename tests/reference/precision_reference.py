#!/usr/bin/env python3
"""Reference values for the precision tests of the cell tables, the three
phases and the response analysis.

Every formula is evaluated in exact rational arithmetic and rounded where the
documented rules say a value is kept: to the 64-bit mantissa of the extended
intermediates (each operation of a formula) and to a real (24-bit float) when
a result is stored, both to nearest with ties to even. Nothing here reads the
simulator's source; the formulas are those of the documented rules, written
out once more in this independent form.

For every precision rule a test checks, the script also works out the wrong
chain (an intermediate rounded that must stay unrounded, or the other way
round) and asserts that the chosen inputs tell the two apart, so that the test
fails when the chain is wrong.

The tests hold the printed values as literals; this script is not needed to
run them. Run it with `python3 tests/reference/precision_reference.py` (the
tail section needs Debian's python3-mpmath for a correctly rounded logarithm).
"""

from fractions import Fraction as Q
import math
import sys


# --- Rounding --------------------------------------------------------------

def round_to(x, bits, min_exponent):
    """x rounded to `bits` significant bits, to nearest, ties to even; below
    2^min_exponent the quantum stays that of 2^min_exponent (gradual
    underflow)."""
    x = Q(x)
    if x == 0:
        return Q(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Q(2) ** e > a:
        e -= 1
    e = max(e, min_exponent)
    quantum = Q(2) ** (e - bits + 1)
    n = a / quantum
    whole = n.numerator // n.denominator
    rest = n - whole
    if rest > Q(1, 2) or (rest == Q(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole * quantum


def X(x):
    """An extended intermediate: 64-bit mantissa."""
    return round_to(x, 64, -16382)


def F(x):
    """A stored real: IEEE single precision."""
    r = round_to(x, 24, -126)
    assert abs(r) < Q(2) ** 128, "overflow"
    return r


def real(decimal):
    """The real nearest to a decimal literal (the constants and deck values)."""
    return F(Q(decimal))


def hexf(r):
    """A real as a C++ hex-float literal."""
    if r == 0:
        return "0.0f"
    h = float(r).hex()  # every real is a double: exact
    mantissa, exponent = h.split("p")
    mantissa = mantissa.rstrip("0").rstrip(".")
    if "." not in mantissa:
        mantissa += ".0"
    return f"{mantissa}p{exponent}f"


def show(r):
    return f"{hexf(r)} /* {float(r):.9g} */"


FT3_PER_BBL = real("5.614583")
FT3_PER_BBL_AVERAGES = real("5.615")
TWO_PI = real("6.283185")


def section(title):
    print()
    print("// " + "-" * 70)
    print("// " + title)


# --- Cell tables -------------------------------------------------------------

def cell_rule(RI, ri_in_sum, ALPHA, DTAU, TWOB, ADT, wrong=None):
    """The five weights of one cell. `ri_in_sum` is the radius factor as it
    enters TMP1 = RI + ALPHA. `wrong` names one wrong chain."""
    tmp1 = X(ri_in_sum + ALPHA)
    TMP1 = F(tmp1)
    denominator = X(TWOB + (TMP1 if wrong == "denominator from the stored TMP1" else tmp1))
    qa_numerator = X(TWOB - (tmp1 if wrong == "QA numerator from the unrounded TMP1" else TMP1))
    pa_numerator = ri_in_sum if wrong == "PA numerator from the unrounded quotient" else RI
    tmp3 = X(RI * DTAU)
    TMP3 = F(tmp3)
    tmp2 = X((tmp3 if wrong == "TMP2 from the unrounded TMP3" else TMP3) + 2)
    TMP2 = F(tmp2)
    n3 = tmp3 if wrong == "TB and RB numerators from the unrounded TMP3" else TMP3
    d2 = tmp2 if wrong == "TB, RB and SB over the unrounded TMP2" else TMP2
    return {
        "PA": F(X(pa_numerator / denominator)),
        "QA": F(X(qa_numerator / denominator)),
        "RB": F(X(n3 / d2)),
        "SB": F(X(ADT / d2)),
        "TB": F(X(X(2 - n3) / d2)),
    }


BUILD_FAULTS = [
    "stored RI in the sum",
    "denominator from the stored TMP1",
    "QA numerator from the unrounded TMP1",
    "PA numerator from the unrounded quotient",
    "TMP2 from the unrounded TMP3",
    "TB and RB numerators from the unrounded TMP3",
    "TB, RB and SB over the unrounded TMP2",
]
REBUILD_FAULTS = [
    "unrounded quotient again in the sum",
    "denominator from the stored TMP1",
    "QA numerator from the unrounded TMP1",
    "TMP2 from the unrounded TMP3",
    "TB and RB numerators from the unrounded TMP3",
    "TB, RB and SB over the unrounded TMP2",
]


def radius_quotient(I, RWL):
    return X(1 / X(X(I + RWL) - Q(1, 2)))


def cover(faults, cells_of):
    """A few cells that between them show every fault that can show: the
    first cell of each fault, in cell order."""
    chosen = []
    for fault in faults:
        cells = cells_of[fault]
        if cells and not any(c in cells for c in chosen):
            chosen.append(cells[0])
    return sorted(chosen)


def tables():
    section("tables_test.cpp")
    RWL = real("0.3")  # RW = 0.3, XLMIX = 1
    print("// Radius factors of a well of no radius (RWL = 0):")
    for I in (1, 2, 250):
        print(f"//   RI({I}) = {show(F(radius_quotient(I, Q(0))))}")
    rows = [("0.447", "0.0224", "7.83"), ("30.0", "0.01", "0.1167"), ("0.05", "90.0", "40.0")]
    for DTAU_text, ALPHA_text, TWOB_text in rows:
        DTAU, ALPHA, TWOB = real(DTAU_text), real(ALPHA_text), real(TWOB_text)
        ADT = F(X(ALPHA * DTAU))
        print(f"// Scales DTAU {DTAU_text}, ALPHA {ALPHA_text}, TWOB {TWOB_text}:"
              f" ADT = {show(ADT)}")
        quotient = {I: radius_quotient(I, RWL) for I in range(1, 251)}
        RI = {I: F(quotient[I]) for I in range(1, 251)}

        def build(I, wrong=None):
            ri_in_sum = RI[I] if wrong == "stored RI in the sum" else quotient[I]
            return cell_rule(RI[I], ri_in_sum, ALPHA, DTAU, TWOB, ADT, wrong)

        TWOB2 = F(TWOB * Q(3, 2))  # the rebuild's TWOB: TWOB x 1.5 as a real

        def rebuild(I, wrong=None):
            ri_in_sum = quotient[I] if wrong == "unrounded quotient again in the sum" else RI[I]
            return cell_rule(RI[I], ri_in_sum, ALPHA, DTAU, TWOB2, ADT, wrong)

        for name, rule, faults in (("build", build, BUILD_FAULTS),
                                   ("rebuild", rebuild, REBUILD_FAULTS)):
            cells_of = {f: [I for I in range(1, 251) if rule(I, f) != rule(I)] for f in faults}
            chosen = cover(faults, cells_of)
            print(f"//   {name}: cells telling each wrong chain apart:")
            for f in faults:
                print(f"//     {f}: {len(cells_of[f])} cells, first {cells_of[f][:6]}")
            for I in chosen:
                w = rule(I)
                shows = [f for f in faults if I in cells_of[f]]
                print(f"    {{{I}, {hexf(RI[I])}, {hexf(w['PA'])}, {hexf(w['QA'])}, "
                      f"{hexf(w['RB'])}, {hexf(w['SB'])}, {hexf(w['TB'])}}},"
                      f"  // {'; '.join(shows)}")
                for f in shows:
                    bad = rule(I, f)
                    diff = {k: hexf(bad[k]) for k in bad if bad[k] != w[k]}
                    print(f"    //   {f}: {diff}")

    print("// Rebuild with hand-set radius factors, DTAU 0.25, ADT 0.5:")
    for RI in (8, 4, 2, 1, Q(1, 2)):
        TMP3 = F(X(Q(RI) * Q(1, 4)))
        TMP2 = F(X(TMP3 + 2))
        SB = F(X(Q(1, 2) / TMP2))
        assert SB == F(Q(1, 2) / (Q(RI) / 4 + 2))  # the exact quotient rounded once
        print(f"//   RI {RI}: TMP3 {TMP3}, TMP2 {TMP2}, SB = {show(SB)}")


# --- Phases ------------------------------------------------------------------

def elapsed_volumes(title, rate_text, DT_text, steps):
    """TIME (or TINJ_T) = N x DT and BBLS = N x DT x rate from the unrounded
    N x DT; the wrong chain multiplies the stored time."""
    rate, DT = real(rate_text), real(DT_text)
    print(f"// {title}: rate {rate_text} as a real, DT {DT_text}")
    rows = []
    for N in range(1, steps + 1):
        t = X(N * DT)
        right = F(X(t * rate))
        wrong = F(X(F(t) * rate))
        rows.append((N, F(t), right, wrong))
    differing = [r for r in rows if r[2] != r[3]]
    print(f"//   {len(differing)} of {steps} steps tell the chains apart")
    assert differing
    chosen = [rows[0]] + differing[:4] + [rows[-1]]
    for N, time, right, wrong in chosen:
        note = (f"the stored time would give {hexf(wrong)}" if right != wrong
                else "both chains agree")
        print(f"    {{{N}, {hexf(time)}, {hexf(right)}}},  // {note}")


def injection():
    section("injection_test.cpp")
    elapsed_volumes("Injection", "137.3", "0.013", 100)


def soak():
    section("soak_test.cpp")
    TWOB, ALPHA, BETA1 = Q(4), Q(1), Q(7, 4)
    DECAY = F(X(X(TWOB - ALPHA) / X(TWOB + ALPHA)))
    print(f"// DECAY = (4 - 1) / (4 + 1) = {show(DECAY)}; BETA1 = 1.75")
    found = []
    for a in range(1, 100):
        for b in (0, 25, 50):
            CA, CB = real(f"0.{a:02d}"), real(f"0.{b:02d}")
            product = X(CA * DECAY)
            right = F(X(CB + X(X(CA - product) * BETA1)))
            wrong = F(X(CB + X(X(CA - F(product)) * BETA1)))
            if right != wrong and len(found) < 6 and all(f[0] != a for f in found):
                found.append((a, b, F(product), right, wrong))
    assert found
    for a, b, CAN, right, wrong in found:
        print(f"    {{0.{a:02d}f, 0.{b:02d}f, {hexf(CAN)}, {hexf(right)}}},"
              f"  // stored product: {hexf(wrong)}")


def layer_start_beta(PARTK, SOR):
    return F(X(X(PARTK * SOR) / X(1 - SOR)))


def production():
    section("production_test.cpp")
    # The plain layer with XLMIX 1.3: H 10, POR 0.25, SOR 0.2, DT 0.01,
    # RATEK 0.2, PARTK 3, FPROD 1.
    H, POR, SOR, DT, RATEK = real("10"), real("0.25"), real("0.2"), real("0.01"), real("0.2")
    XLMIX = real("1.3")
    BETA = layer_start_beta(real("3"), SOR)
    print(f"// BETA from the layer start: {show(BETA)}")

    def rescale(QPROD, wrong=None):
        flux = X(X(QPROD * FT3_PER_BBL) / X(X(X(X(1 - SOR) * H) * POR) * TWO_PI))
        FLUX = F(flux)
        area = X(XLMIX * XLMIX)
        dtau = X(X((FLUX if wrong == "DTAU from the stored FLUX" else flux) * DT) / area)
        DTAU = F(dtau)
        over = dtau if wrong == "TWOB over the unrounded DTAU" else DTAU
        TWOB = F(X(X(X(BETA + 1) / over) * 2))
        alpha = X(X(X(RATEK * XLMIX) * XLMIX) /
                  (flux if wrong == "ALPHA over the unrounded FLUX" else FLUX))
        ALPHA = F(alpha)
        ADT = F(X((ALPHA if wrong == "ADT from the stored ALPHA" else alpha) * DTAU))
        dvol = X(QPROD * DT)
        DVOL = F(dvol)
        DV2 = F(X(X((dvol if wrong == "DV2 from the unrounded DVOL" else DVOL) / 2) * FT3_PER_BBL))
        return {"FLUX": FLUX, "DTAU": DTAU, "TWOB": TWOB, "ALPHA": ALPHA, "ADT": ADT,
                "DVOL": DVOL, "DV2": DV2}

    faults = ["DTAU from the stored FLUX", "TWOB over the unrounded DTAU",
              "ALPHA over the unrounded FLUX", "ADT from the stored ALPHA",
              "DV2 from the unrounded DVOL"]
    rates = [f"{n / 10:.1f}" for n in range(30, 3000)]
    rates_of = {f: [r for r in rates if rescale(real(r), f) != rescale(real(r))] for f in faults}
    chosen = []
    for f in faults:
        print(f"//   {f}: {len(rates_of[f])} of {len(rates)} rates")
        assert rates_of[f]
        if not any(r in rates_of[f] for r in chosen):
            chosen.append(rates_of[f][0])
    for r in chosen:
        v = rescale(real(r))
        shows = [f for f in faults if r in rates_of[f]]
        print(f"    {{{r}f, {hexf(v['FLUX'])}, {hexf(v['DTAU'])}, {hexf(v['TWOB'])}, "
              f"{hexf(v['ALPHA'])}, {hexf(v['ADT'])}, {hexf(v['DVOL'])}, {hexf(v['DV2'])}}},")
        for f in shows:
            bad = rescale(real(r), f)
            changed = (f"{k} {hexf(bad[k])}" for k in bad if bad[k] != v[k])
            print(f"    //   {f}: " + ", ".join(changed))

    # The plain layer: 100 bbl/day over DT 0.01.
    dvol = X(real("100") * real("0.01"))
    print(f"// Plain layer: 100 x 0.01 = {dvol} ({float(dvol)!r}), DVOL = {show(F(dvol))},"
          f" DV2 = {show(F(X(X(F(dvol) / 2) * FT3_PER_BBL)))}")
    elapsed_volumes("Production", "71.9", "0.013", 100)


# --- Response analysis ---------------------------------------------------------

def ln(x):
    """The natural logarithm of a positive rational, correctly rounded to the
    64-bit mantissa; also the neighbours one unit away, for robustness."""
    import mpmath
    mpmath.mp.prec = 256
    value = mpmath.log(mpmath.mpf(x.numerator) / x.denominator)
    man, exp = abs(value).man_exp  # man_exp drops the sign
    exact = (1 if value > 0 else -1) * Q(int(man)) * Q(2) ** int(exp)
    nearest = X(exact)
    e = abs(nearest).numerator.bit_length() - abs(nearest).denominator.bit_length()
    if Q(2) ** e > abs(nearest):
        e -= 1
    unit = Q(2) ** (e - 63)
    return nearest, (nearest - unit, nearest + unit)


def fit(before, last, total, moment, wrong=None, log=None):
    """The tail fit of one tracer over ten steps of 10 bbl (QCUM 90 and 100)."""
    C1 = F(X(Q(last) / 10))
    C0 = F(X(Q(before) / 10))
    quotient = X(C0 / C1)
    logarithm = log if log is not None else ln(quotient)[0]
    xlam = X(X(Q(100) - 90) / logarithm)
    XLAM = F(xlam)
    tail = X((XLAM if wrong == "TAIL from the stored XLAM" else xlam) * C1)
    TAIL = F(tail)
    total = F(X(total + (TAIL if wrong == "zeroth moment adds the stored TAIL" else tail)))
    unrounded = wrong == "first moment from the unrounded XLAM and TAIL"
    weight = X(100 + (xlam if unrounded else XLAM))
    moment = F(X(moment + X(weight * (tail if unrounded else TAIL))))
    return {"C0": C0, "C1": C1, "XLAM": XLAM, "TAIL": TAIL, "sum": total, "moment": moment,
            "quotient": quotient}


def robust(before, last, total, moment):
    """The fit, checked to be the same with a logarithm one unit off."""
    f = fit(before, last, total, moment)
    for neighbour in ln(f["quotient"])[1]:
        g = fit(before, last, total, moment, log=neighbour)
        assert all(g[k] == f[k] for k in f), "a logarithm one unit off changes the fit"
    return f


def mean_volumes(SUMQA, SUMA, SUMQB, SUMB):
    QBARA = F(X(SUMQA / SUMA))
    QBARB = F(X(SUMQB / SUMB))
    return QBARA, QBARB, F(X(X(QBARA / QBARB) - 1))


def print_fit(name, f):
    print(f"// {name}: C0 {show(f['C0'])}, C1 {show(f['C1'])}")
    print(f"//   XLAM {show(f['XLAM'])}, TAIL {show(f['TAIL'])}")
    print(f"//   sum {show(f['sum'])}, moment {show(f['moment'])}")


def tail():
    section("tail_test.cpp")
    a21 = robust(2, 1, Q(3), Q(280))
    b41 = robust(4, 1, Q(5), Q(400))
    a72 = robust(7, 2, Q(9), Q(90))
    a12 = robust(1, 2, Q(3), Q(280))
    print_fit("A 2, 1 with sums 3, 280", a21)
    print_fit("B 4, 1 with sums 5, 400", b41)
    print_fit("A 7, 2 with sums 9, 90", a72)
    for wrong in ("TAIL from the stored XLAM", "zeroth moment adds the stored TAIL",
                  "first moment from the unrounded XLAM and TAIL"):
        bad = fit(7, 2, Q(9), Q(90), wrong)
        diff = {k: show(bad[k]) for k in ("TAIL", "sum", "moment") if bad[k] != a72[k]}
        assert diff, wrong
        print(f"//   {wrong}: {diff}")
    print_fit("A 1, 2 with sums 3, 280", a12)
    print("// Mean volumes and continued BETA:")
    for name, volumes in (
            ("A continued, B not", (a21["moment"], a21["sum"], Q(400), Q(5))),
            ("both continued", (a21["moment"], a21["sum"], b41["moment"], b41["sum"])),
            ("B continued, A not", (Q(280), Q(3), b41["moment"], b41["sum"]))):
        QBARA, QBARB, BETA = mean_volumes(*volumes)
        print(f"//   {name}: QBARA {show(QBARA)}, QBARB {show(QBARB)}, BETA {show(BETA)}")


def cumulative():
    section("cumulative_test.cpp")

    def mean(amount, volume):
        return F(X(X(Q(amount) / volume) / FT3_PER_BBL_AVERAGES))

    for amount in (1, 2):
        right = mean(amount, 7)
        wrong = F(X(F(X(Q(amount, 7))) / FT3_PER_BBL_AVERAGES))
        print(f"// {amount} / 7 / 5.615: {show(right)}; rounding {amount} / 7 first: {show(wrong)}")
    assert mean(1, 7) != F(X(F(X(Q(1, 7))) / FT3_PER_BBL_AVERAGES))
    for K in (10, 3, 12, 1):
        print(f"// {K} / 10 / 5.615: {show(mean(K, 10))}")


if __name__ == "__main__":
    sections = {"tables": tables, "injection": injection, "soak": soak,
                "production": production, "tail": tail, "cumulative": cumulative}
    for name in sys.argv[1:] or sections:
        sections[name]()
