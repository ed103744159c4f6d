#!/usr/bin/env bash
# Installs every build and test dependency from Debian's archive.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config ccache \
  juce-modules-source fst-dev lv2-dev \
  libfftw3-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev \
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev \
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev \
  libcurl4-openssl-dev \
  libgtest-dev googletest libgmock-dev libbenchmark-dev \
  lilv-utils xvfb xauth python3 python3-numpy
