# Shared settings for the build scripts (sourced, not run).
# The compiler cache lives outside the checkout and survives between runs.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glossolaria-ccache}"
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros
JOBS="${JOBS:-$(nproc)}"
