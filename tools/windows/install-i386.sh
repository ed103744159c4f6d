#!/usr/bin/env bash
# Installs what runs 32-bit Windows programs here: 32-bit Wine, and 32-bit LMMS with its VST server as
# a real 32-bit host. A kernel without 32-bit support runs them under user-mode CPU emulation
# (run-i386.sh), with a qemu-i386 newer than this release's. Emulator and LMMS are unpacked outside
# the clone; the system's apt sources stay as they are. Run again, it fetches only what is missing.
# Usage: tools/windows/install-i386.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/i386-env.sh"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
download=(apt-get download -q)
# Root downloads into a folder the sandbox user cannot write; apt would only warn and go on.
[ "$(id -u)" -ne 0 ] || download+=(-o APT::Sandbox::User=root)

log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$log" "$work"' EXIT
# Runs a command with its output in the log; on failure shows the log's end and stops.
step() {
  if ! "$@" >>"$log" 2>&1; then
    echo "install-i386: failed: $*" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-i386: adding the i386 architecture"
  step $sudo dpkg --add-architecture i386
fi
if ! apt-cache show wine32:i386 >/dev/null 2>&1; then
  step $sudo apt-get update -q
fi

# LMMS itself is unpacked, not installed: its i386 libraries that can sit beside the amd64 ones
# (Multi-Arch: same) are installed, the rest of its dependencies are not needed to render.
lmms_libraries() {
  local names
  names=$(apt-cache show --no-all-versions lmms:i386 | sed -n 's/^Depends: //p' | tr ',' '\n' \
    | sed 's/|.*//; s/(.*)//; s/[[:space:]]//g' | grep -v '^$' | sed 's/$/:i386/')
  # shellcheck disable=SC2086
  apt-cache show --no-all-versions $names 2>/dev/null | awk '
    /^Package:/ { name = $2 }
    /^Multi-Arch: same/ { print name ":i386" }' | sort -u
}
# shellcheck disable=SC2046
step $sudo apt-get install -y -q --no-install-recommends wine32:i386 lmms-vst-server:i386 $(lmms_libraries)

# qemu-i386 of Debian 13: older ones stop 32-bit Wine at start (they treat MAP_FIXED_NOREPLACE as a
# hint). Fetched through an apt configuration of its own, naming the machine's own archive.
fetch_emulator() {
  local uri keyring
  # The first entry that is not the security archive, in the deb822 list or the one-line one.
  uri=$(awk 'BEGIN { RS = "" } !/Suites:[^\n]*-security/ && match($0, /URIs:[ \t]*[^ \t\n]+/) {
      print substr($0, RSTART, RLENGTH); exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null | sed 's/^URIs:[ \t]*//' || true)
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /-security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z+]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "install-i386: no Debian archive in the apt sources" >&2; exit 1; }
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  # A configuration folder of its own: the list below and nothing else, its indexes kept apart.
  mkdir -p "$work/apt/etc/sources.list.d" "$work/apt/etc/preferences.d" "$work/apt/lists/partial" \
    "$work/apt/cache/archives/partial" "$work/debs"
  echo "deb [signed-by=$keyring] $uri trixie main" >"$work/apt/etc/sources.list"
  local private=(-o "Dir::Etc=$work/apt/etc" -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
    -o "APT::Architectures::=$(dpkg --print-architecture)")
  [ "$(id -u)" -ne 0 ] || private+=(-o APT::Sandbox::User=root)
  echo "install-i386: fetching qemu-user from $uri trixie"
  step apt-get -q "${private[@]}" update
  (cd "$work/debs" && step apt-get download -q "${private[@]}" qemu-user)
  rm -rf "$i386_emulation"
  mkdir -p "$i386_emulation"
  step dpkg -x "$work/debs"/qemu-user_*.deb "$i386_emulation"
  # The package has an emulator for each processor: 450 MB, of which one is used.
  find "$i386_emulation/usr/bin" ! -type d ! -name qemu-i386 -delete
}
if i386_runs_natively; then
  echo "install-i386: this kernel runs i386 programs itself: no emulator needed"
elif ! "$i386_qemu" --version >/dev/null 2>&1; then
  fetch_emulator
fi

# LMMS of the same version as the VST server, and its data, which it finds beside its binary.
version=$(dpkg-query -W -f '${Version}' lmms-vst-server:i386)
stamp=$i386_lmms/.version
if [ "$(cat "$stamp" 2>/dev/null)" != "$version" ]; then
  echo "install-i386: unpacking LMMS $version (i386)"
  mkdir -p "$work/lmms"
  (cd "$work/lmms" && step "${download[@]}" "lmms:i386=$version" "lmms-common=$version")
  rm -rf "$i386_lmms"
  mkdir -p "$i386_lmms"
  for deb in "$work/lmms"/*.deb; do step dpkg -x "$deb" "$i386_lmms"; done
  # VeSTige and its server come in their own package; LMMS 1.2.2 loads plug-ins, and starts that
  # server, only from its own plug-in folder.
  files=$(dpkg -L lmms-vst-server:i386 | grep '/lmms/[^/]*$' || true)
  echo "$files" | grep -q '/RemoteVstPlugin' || { echo "install-i386: lmms-vst-server:i386 has no RemoteVstPlugin" >&2; exit 1; }
  for file in $files; do
    [ -d "$i386_lmms$(dirname "$file")" ] || { echo "install-i386: lmms:i386 has no folder $(dirname "$file")" >&2; exit 1; }
    ln -sfn "$file" "$i386_lmms$file"
  done
  echo "$version" >"$stamp"
fi
echo "install-i386: ready (emulator: $([ -x "$i386_qemu" ] && echo "$i386_qemu" || echo none), LMMS: $i386_lmms/usr/bin/lmms)"
