# Shared by the Windows scripts (sourced, not run): checks the one argument, the architecture, and
# sets arch, repo and root, the folder outside the clone that holds what they build.
usage() {
  echo "usage: $0 x86_64|i686" >&2
  exit 2
}
[ $# -eq 1 ] || usage
arch=$1
case "$arch" in x86_64 | i686) ;; *) usage ;; esac

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/tools/env.sh"
root=$GLOSSOLARIA_WINDOWS_ROOT
