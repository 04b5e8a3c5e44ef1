#!/usr/bin/env bash
# Static checks over src/: clang-tidy with the project's .clang-tidy (its
# warnings are errors), one process per file, and a search for anything that
# would make number conversion follow the user's locale.
#   scripts/lint.sh BUILD_DIR [JOBS [PATH...]]
# BUILD_DIR holds compile_commands.json; PATHs (folders or files) are what
# clang-tidy checks, src/ when none is given. The locale search covers src/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder with compile_commands.json}
jobs=${2:-$(nproc)}
shift $(( $# < 2 ? $# : 2 ))
paths=("$@")
[ ${#paths[@]} -eq 0 ] && paths=(src)

status=0

# The program never sets a locale, so the C and C++ libraries convert numbers
# as in the "C" locale whatever LC_ALL says; numbers go through from_chars and
# to_chars. Setting a locale, or the conversions that follow it, is refused.
pattern='\bsetlocale\s*\(|locale::global|\.imbue\s*\(|\bstrto(f|d|ld)\s*\(|\bato(f|i|l|ll)\s*\(|\bsto(f|d|ld|i|l|ll|ul|ull)\s*\(|\bs?scanf\s*\('
if grep -rnE "$pattern" src; then
  echo "lint: locale-dependent number conversion in src/ (use std::from_chars / std::to_chars)" >&2
  status=1
fi

# clang-tidy 22 checks the project's own code and leaves the system headers
# (the standard library, GoogleTest, JSON, pybind11) unvisited: a third of the
# time of clang-tidy 14, which walks all of them for every file.
# Without clang's own warnings where g++ (the build's compiler, whose warnings
# are errors) has none: Google Benchmark's __COUNTER__ under -Wpedantic, and
# the C++20 deprecation inside libstdc++'s std::stable_sort.
tidy=(clang-tidy-22 --extra-arg=-Wno-c2y-extensions --extra-arg=-Wno-deprecated-declarations)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# clang-tidy prints "N warnings generated." for the headers it filters out.
files=$(find "${paths[@]}" -name '*.cpp' | sort)
if ! tr '\n' '\0' <<<"$files" |
    xargs -0 -P "$jobs" -n 1 "${tidy[@]}" -p "$build" --quiet >"$log" 2>&1; then
  grep -v ' warnings\? generated\.$' "$log" >&2 || true
  echo "lint: clang-tidy found problems" >&2
  status=1
fi
[ $status -eq 0 ] && echo "lint: clean ($(wc -l <<<"$files") files: ${paths[*]})"
exit $status
