#!/usr/bin/env bash
# --help and --version answer on a machine without any display: with no DISPLAY, WAYLAND_DISPLAY
# or QT_QPA_PLATFORM set, each prints its text and exits with 0. --help in German proves that the
# program's own translation and Qt's are loaded from the system's language.
#
#   check-command-line.sh PROGRAM "NAME VERSION" GERMAN-DESCRIPTION
set -uo pipefail
program=$1
version_line=$2
german_description=$3

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "a display is set; this check must run without one" >&2
  exit 2
fi

failures=0
# name, text the output must contain, command...
expect() {
  local name=$1 expected=$2
  shift 2
  local output status=0
  output=$(timeout 30 "$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    printf 'FAIL %s: exit status %s\n%s\n' "$name" "$status" "$output"
    failures=$((failures + 1))
  elif [[ "$output" != *"$expected"* ]]; then
    printf 'FAIL %s: "%s" not in\n%s\n' "$name" "$expected" "$output"
    failures=$((failures + 1))
  else
    printf 'ok   %s\n' "$name"
  fi
}

expect "--version" "$version_line" env LC_ALL=C LANGUAGE= "$program" --version
expect "--help" "--version" env LC_ALL=C LANGUAGE= "$program" --help
expect "--version after a window-system option" "$version_line" env LC_ALL=C LANGUAGE= "$program" -reverse --version
expect "--help in German" "$german_description" env LC_ALL=de_DE.UTF-8 LANGUAGE=de "$program" --help
expect "--help in German, Qt's own text" "Optionen:" env LC_ALL=de_DE.UTF-8 LANGUAGE=de "$program" --help
[ "$failures" -eq 0 ]
