#!/usr/bin/env bash
# Checks that a translation covers every text of the sources as they are now: lupdate brings a copy
# of the .ts file up to date, and the copy must have no message left unfinished.
#
#   check-translation-complete.sh LUPDATE TS_FILE SOURCE...
set -euo pipefail
lupdate=$1
ts=$2
shift 2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/translation-check-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/$(basename "$ts")"
cp "$ts" "$copy"
"$lupdate" -silent -locations none "$@" -ts "$copy"

total=$(grep -c '<message>' "$copy" || true)
unfinished=$(grep -c 'type="unfinished"' "$copy" || true)
echo "$(basename "$ts"): $total texts, $unfinished without a translation"
if [ "$total" -eq 0 ] || [ "$unfinished" -ne 0 ]; then
  grep -B2 'type="unfinished"' "$copy" | sed -n 's/.*<source>\(.*\)<\/source>.*/  untranslated: \1/p'
  exit 1
fi
