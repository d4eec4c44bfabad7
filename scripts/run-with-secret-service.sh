#!/usr/bin/env bash
# Runs a command against a Secret Service of its own: a private D-Bus session bus with
# gnome-keyring-daemon on it, whose keyring lives in a temporary folder, so the user's own keyring
# is never read or touched. Exits with the command's status. The keychain test runs in it, and so
# does the demo, whose settings profile lands in the temporary folder too.
#
#   run-with-secret-service.sh COMMAND [ARGUMENT...]
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi

# Bounded waits, in tenths of a second.
readonly start_limit=100
readonly stop_limit=50

if [ -z "${QUILLBOX_SECRET_SESSION:-}" ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-secrets-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  mkdir -m 700 "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
  status=0
  # The keyring goes to XDG_DATA_HOME; the daemon's sockets to XDG_RUNTIME_DIR.
  HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" QUILLBOX_SECRET_SESSION=1 \
    dbus-run-session -- bash "$0" "$@" || status=$?
  exit "$status"
fi

# From here on: inside the private session.
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK

# --unlock reads the keyring's password from standard input; a new keyring is created with it and
# becomes the default collection, so nothing ever prompts.
printf '%s' "quillbox-test-keyring" |
  gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
keyring_pid=$!

stop_keyring() {
  kill "$keyring_pid" 2>/dev/null || return 0
  for _ in $(seq "$stop_limit"); do
    kill -0 "$keyring_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$keyring_pid" 2>/dev/null || true
}
trap stop_keyring EXIT

service_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}

ready=0
for _ in $(seq "$start_limit"); do
  if service_ready; then
    ready=1
    break
  fi
  kill -0 "$keyring_pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then
  echo "$0: gnome-keyring-daemon did not offer the Secret Service" >&2
  exit 1
fi

status=0
"$@" || status=$?
exit "$status"
