#!/usr/bin/env bash
# Runs a command in a desktop session of its own: a private D-Bus session bus (with a
# configuration of its own, so that no service starts on demand), a virtual X display (Xvfb) and
# a real notification daemon on both (dunst, which keeps every notification on screen until it is
# closed). The user's own bus, display and notification daemon are never touched. Exits with the
# command's status; everything it started is ended by its process id.
#
#   run-with-desktop-session.sh [--without-notifications] COMMAND [ARGUMENT...]
#
# --without-notifications leaves dunst out: a desktop with no notification service.
set -euo pipefail

notifications=1
if [ "${1:-}" = "--without-notifications" ]; then
  notifications=0
  shift
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [--without-notifications] COMMAND [ARGUMENT...]" >&2
  exit 2
fi

# Bounded waits, in tenths of a second.
readonly start_limit=100
readonly stop_limit=50

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-desktop-XXXXXX")
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq "$stop_limit"); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap stop_all EXIT

# Waits until a command succeeds, within the limit.
wait_for() {
  for _ in $(seq "$start_limit"); do
    if "$@"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

cat >"$scratch/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$scratch/bus.conf" --nofork --print-address=3 3>"$scratch/address" &
pids+=($!)
if ! wait_for test -s "$scratch/address"; then
  echo "$0: the private D-Bus session bus did not start" >&2
  exit 1
fi
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$scratch/address")
export DBUS_SESSION_BUS_ADDRESS

# Xvfb writes the number of the display it found free.
Xvfb -displayfd 4 -nolisten tcp -screen 0 1280x800x24 4>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
if ! wait_for test -s "$scratch/display"; then
  echo "$0: Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$scratch/display")"
export DISPLAY

if [ "$notifications" -eq 1 ]; then
  cat >"$scratch/dunstrc" <<EOF
[global]
    markup = full
    # The context menu (dunstctl context) picks a notification's "open" action, as a person
    # choosing Open in it would.
    dmenu = /bin/grep -F ,open]
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
EOF
  dunst -config "$scratch/dunstrc" >"$scratch/dunst.log" 2>&1 &
  pids+=($!)
  service_ready() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true'
  }
  if ! wait_for service_ready; then
    echo "$0: dunst did not offer the notification service: $(cat "$scratch/dunst.log")" >&2
    exit 1
  fi
fi

unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
status=0
"$@" || status=$?
exit "$status"
