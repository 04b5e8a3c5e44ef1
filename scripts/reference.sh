#!/bin/sh
# docs/reference/commands.md: every command's help as the program prints it.
#   scripts/reference.sh SWCTT           writes the page from the program SWCTT
#   scripts/reference.sh --check SWCTT   fails, with the difference, when the
#                                        committed page is not what SWCTT prints
set -eu

check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: scripts/reference.sh [--check] SWCTT" >&2
  exit 2
fi
swctt=$1
# The campaign's help is Python's, laid out for the terminal's width: the
# page's is 80 columns.
export COLUMNS=80
page="$(cd "$(dirname "$0")/.." && pwd)/docs/reference/commands.md"

block() {
  echo '```text'
  "$swctt" "$@"
  echo '```'
}

write_page() {
  cat <<'HEAD'
# Commands and their options

Every command's help, as the program prints it. This page is written by
`make reference` (`scripts/reference.sh`) from the program's own help, and a
test fails when it differs from what the program prints: change the help
texts in the sources, then run `make reference`.

HEAD
  echo '## `swctt --help`'
  echo
  block --help
  # The commands, in the order the list shows them: "  NAME   swctt ...".
  for name in $("$swctt" --help | sed -n 's/^  \([a-z]*\)   *swctt.*/\1/p'); do
    echo
    echo "## \`swctt help $name\`"
    echo
    block help "$name"
  done
}

new=$(mktemp)
trap 'rm -f "$new"' EXIT
write_page >"$new"
if $check; then
  if ! diff -u "$page" "$new"; then
    echo "docs/reference/commands.md is not what the program's help prints now: run make reference" >&2
    exit 1
  fi
else
  mkdir -p "$(dirname "$page")"
  cp "$new" "$page"
  echo "wrote docs/reference/commands.md"
fi
