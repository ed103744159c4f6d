# Shared settings for the build scripts (sourced, not run).
# The compiler cache lives outside the checkout and survives between runs.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glossolaria-ccache}"
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros
JOBS="${JOBS:-$(nproc)}"
# What the Windows builds cross-build once (libraries, emulator, 32-bit LMMS), outside the checkout;
# the cross toolchains read it from here too.
export GLOSSOLARIA_WINDOWS_ROOT="${GLOSSOLARIA_WINDOWS_ROOT:-$HOME/.cache/glossolaria-windows}"
