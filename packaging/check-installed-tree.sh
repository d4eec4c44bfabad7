#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree with the desktop's own tools:
# every file of installed-files.txt is there and nothing else, desktop-file-validate accepts the
# desktop entries, and appstreamcli accepts the AppStream data, alone and with the entries and
# icons it points to.
#
#   check-installed-tree.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
here=$(dirname "$0")

root=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-install-XXXXXX")
trap 'rm -rf "$root"' EXIT
"$cmake" --install "$build" --prefix "$root/usr" >/dev/null

diff -u "$here/installed-files.txt" <(cd "$root" && find . -type f -printf '%P\n' | sort)
echo "installed: $(wc -l < "$here/installed-files.txt") files, as listed"

desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "desktop-file-validate: accepted"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
appstreamcli validate-tree --no-net "$root"
