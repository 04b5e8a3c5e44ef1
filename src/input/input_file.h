#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "input/deck_file.h"

namespace swctt {

/// The largest input read whole (measured data, the fit's base deck); a
/// larger one is refused rather than held in memory.
inline constexpr std::size_t kMostInputBytes = std::size_t{256} << 20;

/// Opens the input `path` for reading; `what` names it in messages ("deck",
/// "measured data"). Throws swctt::Error "<what> '<path>' cannot be opened:
/// <the system's reason>" when it cannot.
std::unique_ptr<DeckFile> open_input(const std::string& path, const std::string& what);

/// An input read whole, and the identity of the file it came from.
struct InputText {
  std::string text;
  FileIdentity identity;
};

/// Opens the input as open_input() does and reads it whole; throws
/// swctt::Error naming it when it holds more than kMostInputBytes (a device
/// without end, such as /dev/zero, included).
InputText read_input(const std::string& path, const std::string& what);

}  // namespace swctt
