#pragma once

namespace swctt {

/// The program's version, as `swctt --version` shows it and the JSON
/// results record it: project(VERSION) of CMakeLists.txt.
inline constexpr const char* kVersion = SWCTT_VERSION;

}  // namespace swctt
