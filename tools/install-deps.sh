#!/usr/bin/env bash
# Installs every build and test dependency (tools/packages.txt) from Debian's archive.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2046
$SUDO apt-get install -y -q --no-install-recommends $(cat tools/packages.txt)
# A decimal-comma locale: the tests check that saved numbers do not depend on the host's locale.
$SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
# 32-bit Wine and LMMS's 32-bit VST host, with the CPU emulator they need on a 64-bit-only kernel.
tools/windows/install-i386.sh
