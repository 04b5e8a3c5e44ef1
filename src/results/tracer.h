#pragma once

namespace swctt {

/// The two tracers of a test: A, which partitions into the oil, and B.
enum class Tracer { kA, kB };

}  // namespace swctt
