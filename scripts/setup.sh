#!/usr/bin/env bash
# Installs the Debian packages that building and testing swctt need, when
# they are missing, and generates the decimal-comma locale that the locale
# test runs under. Safe to run again: it installs nothing that is there.
set -euo pipefail

packages=(
  cmake g++ make
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libceres-dev libboost-dev
  libxml2-utils librsvg2-bin
  # SHA-256 digests in the result sets' manifests
  libssl-dev
  # the field model's schedule file
  libyaml-cpp-dev
  # PNG beside every chart, rendered in process from the SVG
  librsvg2-dev libcairo2-dev
  # the Python module (for Debian's python3) and its tests; numpy is optional
  # at run time, the tests use it when it is there
  pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pytest
  # the tests of the package's types: its stubs against the module, a script checked
  python3-mypy
  # data frames from Python, and campaigns (their file, a Dask cluster)
  python3-pandas python3-yaml python3-distributed
  # the HTML report's tests: headless Chromium and the printed PDF's text
  chromium poppler-utils
  # the fuzz target (libFuzzer, sanitizers), the static checks and the layout
  clang libclang-rt-14-dev clang-tidy-22 clang-format
  # de_DE.UTF-8, a locale whose decimal separator is a comma
  locales
)
test_locale=de_DE.UTF-8

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -q </dev/null
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

# `locale -a` lists de_DE.UTF-8 as de_DE.utf8.
if ! locale -a 2>/dev/null | grep -qx 'de_DE\.utf8'; then
  echo "setup: generating the locale $test_locale"
  "${sudo[@]}" localedef -i de_DE -f UTF-8 "$test_locale"
fi
