#pragma once

namespace swctt {

/// The program's version, as `swctt --version` shows it and the JSON
/// results record it; kept in step with project(VERSION) in CMakeLists.txt.
inline constexpr const char* kVersion = "0.1.0";

}  // namespace swctt
