#!/usr/bin/env bash
# Checks the Debian package that `make package` wrote into BUILD_DIR: it holds exactly the files of
# installed-files.txt (with their folders), under /usr; it is named and versioned as the AppStream
# data inside it says; and it depends on the Qt libraries that dpkg-shlibdeps found and on the
# plug-in package that it cannot find.
#
#   check-deb.sh BUILD_DIR
set -euo pipefail
here=$(dirname "$0")
build=$1

shopt -s nullglob
packages=("$build"/quillbox_*.deb)
if [ ${#packages[@]} -ne 1 ]; then
  echo "check-deb: expected one quillbox_*.deb in $build, found ${#packages[@]}" >&2
  exit 1
fi
deb=${packages[0]}
echo "check-deb: $deb"

diff -u "$here/installed-files.txt" <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)
echo "files: as listed"

field() { dpkg-deb -f "$deb" "$1"; }
failures=0
expect() {   # what, condition...
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
released=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/metainfo/org.quillbox.Quillbox.metainfo.xml |
  sed -n 's/.*<release version="\([^"]*\)".*/\1/p')
depends=$(field Depends)
expect "Package is quillbox" [ "$(field Package)" = quillbox ]
expect "Version $(field Version) is the released ${released:-(none)}" test "$(field Version)" = "${released:-(none)}"
expect "a Maintainer" [ -n "$(field Maintainer)" ]
expect "a Description" [ -n "$(field Description)" ]
for library in libqt6widgets6 libqt6network6 libqt6keychain1 libc6 libqt6svg6; do
  expect "depends on $library" grep -q "\b$library\b" <<< "$depends"
done
[ "$failures" -eq 0 ]
