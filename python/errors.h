#pragma once

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <utility>

#include "state/error.h"

namespace swctt::python {

/// The library's failures as the module raises them: swctt.DeckError,
/// swctt.RunError and swctt.FitError, all subclasses of swctt.Error.
struct DeckFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct RunFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct FitFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Registers swctt.Error and its subclasses in `m`.
void register_errors(pybind11::module_& m);

/// Exit status of the program's usage errors (a bad option value).
inline constexpr int kUsageStatus = 2;

/// Calls `work`; a swctt::Error from it leaves as `Failure`, with the
/// program's message, or as ValueError for a usage error (status 2).
template <class Failure, class Work>
decltype(auto) raising(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const Error& error) {
    if (error.status() == kUsageStatus) throw pybind11::value_error(error.what());
    throw Failure(error.what());
  }
}

}  // namespace swctt::python
