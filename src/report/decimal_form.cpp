#include "report/decimal_form.h"

#include <algorithm>
#include <charconv>

namespace swctt {

DecimalForm decimal_form(float value) {
  DecimalForm form;
  if (value == 0.0F) {  // either sign
    form.size = 1;
    form.digits[0] = '0';
    return form;
  }
  // A float widens to double exactly; to_chars with 15 decimals in scientific
  // form gives the first 16 significant digits of the exact value, correctly
  // rounded: "d.ddddddddddddddde[+-]xx".
  char text[32];
  const double exact = static_cast<double>(value);
  const auto result = std::to_chars(text, text + sizeof text, exact < 0 ? -exact : exact,
                                    std::chars_format::scientific, 15);
  // 32 characters always hold the 22 that this form needs.
  const char* end = result.ptr;
  form.negative = value < 0.0F;
  form.digits[0] = text[0];
  std::copy(text + 2, text + 17, form.digits + 1);
  form.size = 16;
  while (form.size > 1 && form.digits[form.size - 1] == '0') --form.size;

  // Exponent of d.ddd form, after the 'e' at text[17].
  const char* p = text + 18;
  const bool exponent_negative = *p == '-';
  ++p;
  int e = 0;
  for (; p < end; ++p) e = e * 10 + (*p - '0');
  form.exponent = (exponent_negative ? -e : e) + 1;
  return form;
}

RoundedDigits round_half_up(const DecimalForm& form, int wanted) {
  RoundedDigits rounded;
  if (wanted < 0 || (form.size == 1 && form.digits[0] == '0')) return rounded;
  const int taken = std::min(wanted, kMaxPrintedDigits);
  const int kept = std::min(taken, form.size);
  std::copy(form.digits, form.digits + kept, rounded.digits);
  rounded.size = kept;
  rounded.exponent = form.exponent;
  rounded.negative = form.negative;

  if (form.size > taken && form.digits[taken] >= '5') {
    int i = kept - 1;
    while (i >= 0 && rounded.digits[i] == '9') {
      rounded.digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++rounded.digits[i];
    } else {  // carry out of the first digit (or a round-up from no digit)
      rounded.digits[0] = '1';
      rounded.size = 1;
      ++rounded.exponent;
    }
  }
  while (rounded.size > 0 && rounded.digits[rounded.size - 1] == '0') --rounded.size;
  if (rounded.size == 0) rounded = RoundedDigits{};  // no negative zero
  return rounded;
}

}  // namespace swctt
