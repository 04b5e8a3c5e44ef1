/*
 * Puts a finding into one line of text: its place first, then code, message and any advice.
 */
#include "check/diagnostic.h"

namespace swctt {

std::string diagnostic_place(const Diagnostic& d) {
  std::string place = "data set " + std::to_string(d.data_set);
  // Layer 0 marks a finding of the whole data set, so LAYER is ignored.
  if (d.layer == 0) return place;
  place += ", layer " + std::to_string(d.layer);
  if (d.LAYER != d.layer) place += " (LAYER " + std::to_string(d.LAYER) + ")";
  return place;
}

std::string warning_line(const Diagnostic& d) {
  std::string line = diagnostic_place(d) + ": " + d.code + ": " + d.message;
  if (!d.advice.empty()) line += "; what to change: " + d.advice;
  return line;
}

}  // namespace swctt
