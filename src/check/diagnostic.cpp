#include "check/diagnostic.h"

namespace swctt {

std::string diagnostic_place(const Diagnostic& d) {
  std::string place = "data set " + std::to_string(d.data_set);
  if (d.layer == 0) return place;
  place += ", layer " + std::to_string(d.layer);
  if (d.LAYER != d.layer) place += " (LAYER " + std::to_string(d.LAYER) + ")";
  return place;
}

}  // namespace swctt
