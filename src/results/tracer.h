#pragma once

namespace swctt {

/// The tracers of a test: A, which partitions into the oil; B, the product
/// of A's reaction; and C, a cover tracer injected with them that neither
/// partitions nor reacts. A run computes A and B; C's response is A's
/// response of a run without partitioning and reaction.
enum class Tracer { kA, kB, kC };

}  // namespace swctt
