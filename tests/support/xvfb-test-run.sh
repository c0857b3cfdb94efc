#!/usr/bin/env bash
# Runs a command under an X server of its own: Xvfb chooses a free display itself (-displayfd, under its
# own lock), so runs started at the same moment never share one. The run gets a private cookie, a private
# runtime folder and no session bus. Usage: xvfb-test-run.sh <command> [arguments...]
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 <command> [arguments...]" >&2
  exit 2
fi

limit=30
dir="$(mktemp -d "${TMPDIR:-/tmp}/zv-xvfb-XXXXXX")"
server=""
cleanup() {
  if [ -n "${server}" ]; then
    kill "${server}" 2>/dev/null || true
    wait "${server}" 2>/dev/null || true
  fi
  rm -rf "${dir}"
}
trap cleanup EXIT

cookie="$(mcookie)"
touch "${dir}/server-auth" "${dir}/Xauthority"
# The server accepts every cookie of its file, whatever display the entry names.
xauth -q -f "${dir}/server-auth" add ":0" . "${cookie}"
mkfifo "${dir}/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "${dir}/server-auth" \
  3>"${dir}/display" >"${dir}/xvfb.log" 2>&1 &
server=$!

number=""
if ! read -r -t "${limit}" number <"${dir}/display" || [ -z "${number}" ]; then
  echo "xvfb-test-run: Xvfb gave no display within ${limit} s:" >&2
  cat "${dir}/xvfb.log" >&2
  exit 1
fi

xauth -q -f "${dir}/Xauthority" add ":${number}" . "${cookie}"
mkdir -m 0700 "${dir}/runtime"

status=0
env DISPLAY=":${number}" XAUTHORITY="${dir}/Xauthority" XDG_RUNTIME_DIR="${dir}/runtime" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=${dir}/runtime/no-bus" "$@" || status=$?
exit "${status}"
