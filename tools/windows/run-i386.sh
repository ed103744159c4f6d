#!/usr/bin/env bash
# Runs a command, and everything it starts, with i386 Linux programs working, so that 32-bit Wine
# does: directly on a kernel that runs them, else in a user and mount namespace of its own whose
# private binfmt_misc hands them to qemu-i386 (tools/windows/install-i386.sh fetches it). Nothing
# outside that namespace changes. The command's exit status is this script's.
# Usage: tools/windows/run-i386.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/i386-env.sh"

if i386_runs_natively; then
  exec "$@"
fi
if ! [ -x "$i386_qemu" ]; then
  echo "run-i386.sh: this kernel runs no i386 programs and $i386_qemu is missing: run tools/windows/install-i386.sh" >&2
  exit 1
fi

# The rule of qemu's own qemu-binfmt-conf.sh for i386 ELF programs. Flag F opens the emulator now,
# so that it is found from any mount namespace or root the command's processes move to.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
# Linux 6.7 and later give each user namespace a binfmt_misc of its own once mounted there.
# shellcheck disable=SC2016
exec unshare --user --map-root-user --mount --propagation private -- /bin/bash -c '
  set -euo pipefail
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  echo ":qemu-i386:M::$1:$2:$3:F" >/proc/sys/fs/binfmt_misc/register
  shift 3
  exec "$@"
' run-i386 "$magic" "$mask" "$i386_qemu" "$@"
