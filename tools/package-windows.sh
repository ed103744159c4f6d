#!/usr/bin/env bash
# Packs the Windows download: Glossolaria-VERSION-windows.zip with the 64-bit and 32-bit plug-ins
# (VST 3 bundle and VST 2 DLL), the 64-bit application, an install note and the licences, all in
# one folder of that name:
#   64-bit/VST3/Glossolaria.vst3/...   64-bit/VST2/Glossolaria.dll   64-bit/Standalone/Glossolaria.exe
#   32-bit/VST3/Glossolaria.vst3/...   32-bit/VST2/Glossolaria.dll
#   INSTALL.txt   licences/*.txt   licences/third-party/*.txt
# The same files in give the same zip, byte for byte: every entry carries the last commit's time
# (or SOURCE_DATE_EPOCH), in name order.
# Usage: tools/package-windows.sh [OUT_DIR]   (default: dist/; needs tools/windows/build.sh all)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m -- "${1:-$repo/dist}")
cd "$repo"
source tools/env.sh

version=$(sed -n 's/^project(Glossolaria VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
website=$(sed -n 's/^set(GLOSSOLARIA_COMPANY_WEBSITE "\(.*\)")$/\1/p' plugin/PluginIdentity.cmake)
if [ -z "$version" ] || [ -z "$website" ]; then
  echo "no version in CMakeLists.txt or website in PluginIdentity.cmake" >&2
  exit 1
fi
top=Glossolaria-$version-windows
zip=$out/$top.zip
# The build time would make every zip differ; the commit's time names what was built.
stamp=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
deps=$GLOSSOLARIA_WINDOWS_ROOT

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
manifest=$tmp/manifest
missing=()
# add NAME_IN_ZIP SOURCE binary|text   (text is given CRLF line ends, for Notepad)
add() {
  [ -f "$2" ] || missing+=("$2")
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$manifest"
}

for bits in 64 32; do
  dir=build-win$bits/windows
  inner=$([ $bits = 64 ] && echo x86_64-win || echo x86-win)
  add "$bits-bit/VST3/Glossolaria.vst3/Contents/$inner/Glossolaria.vst3" "$dir/Glossolaria.vst3/Contents/$inner/Glossolaria.vst3" binary
  add "$bits-bit/VST2/Glossolaria.dll" "$dir/Glossolaria.dll" binary
  # The bundle holds a copy of the DLL made at link time; a difference means a stale bundle.
  if [ -f "$dir/Glossolaria.dll" ] && [ -f "$dir/Glossolaria.vst3/Contents/$inner/Glossolaria.vst3" ] &&
    ! cmp -s "$dir/Glossolaria.dll" "$dir/Glossolaria.vst3/Contents/$inner/Glossolaria.vst3"; then
    echo "$dir: the VST 3 bundle's file differs from Glossolaria.dll; build again (tools/windows/build.sh all)" >&2
    exit 1
  fi
done
add 64-bit/Standalone/Glossolaria.exe build-win64/windows/Glossolaria.exe binary

sed -e "s|@VERSION@|$version|g" -e "s|@WEBSITE@|$website|g" tools/windows/download-INSTALL.txt >"$tmp/INSTALL.txt"
add INSTALL.txt "$tmp/INSTALL.txt" text
add licences/Glossolaria-GPL-3.txt LICENSE text
add licences/display-font-Jura.txt resources/display_font-LICENSE.txt text
# The libraries linked into the DLLs (tools/windows/build-deps.sh), by the Debian source versions
# built; the copyright file of each comes from its Debian source package.
declare -A built
for arch in x86_64 i686; do
  record=$deps/$arch/prefix/.source-versions
  [ -f "$record" ] || { missing+=("$record"); continue; }
  while read -r name v; do
    [ "$name" != recipe ] || continue
    if [ -n "${built[$name]:-}" ] && [ "${built[$name]}" != "$v" ]; then
      echo "$name is $v for $arch but ${built[$name]} for the other: build again (tools/windows/build.sh all)" >&2
      exit 1
    fi
    built[$name]=$v
  done <"$record"
done
mkdir "$tmp/third-party"
for name in "${!built[@]}"; do
  v=${built[$name]}
  sources=$deps/sources/${name}_${v#*:}.debian.tar.xz
  if [ -f "$sources" ]; then
    tar -xJOf "$sources" debian/copyright >"$tmp/third-party/$name.txt"
    add "licences/third-party/$name.txt" "$tmp/third-party/$name.txt" text
  else
    missing+=("$sources")
  fi
done
add licences/third-party/JUCE.txt /usr/share/doc/juce-modules-source/copyright text
# The C runtime start-up code and winpthreads are linked in from MinGW-w64.
add licences/third-party/mingw-w64.txt /usr/share/doc/mingw-w64-common/copyright text

{
  echo "What Glossolaria $version for Windows is made of"
  echo
  echo "Glossolaria itself: GNU GPL version 3 or later (Glossolaria-GPL-3.txt)."
  echo
  echo "Compiled into Glossolaria.dll, Glossolaria.vst3 and Glossolaria.exe:"
  echo "  JUCE 7 (GPL-3; the GPL text is Glossolaria-GPL-3.txt), third-party/JUCE.txt"
  echo "  FST, the VST 2 interface declarations (GPL-3 or later)"
  echo "  the Jura typeface (SIL Open Font License 1.1), display-font-Jura.txt"
  echo "  the GCC runtime (GPL-3 with the GCC Runtime Library Exception)"
  echo "  the MinGW-w64 runtime and winpthreads, third-party/mingw-w64.txt"
  echo "  these libraries, built from Debian's source packages of the versions given:"
  for name in $(printf '%s\n' "${!built[@]}" | sort); do
    line="    $name ${built[$name]}, third-party/$name.txt"
    [ "$name" != fftw3 ] || line+=" (GPL-2 or later, used here under GPL-3)"
    echo "$line"
  done
  echo
  echo "The files in third-party/ are Debian's; where they point to /usr/share/common-licenses/GPL-3,"
  echo "the text is the one in Glossolaria-GPL-3.txt."
} >"$tmp/NOTICE.txt"
add licences/NOTICE.txt "$tmp/NOTICE.txt" text

if [ ${#missing[@]} -gt 0 ]; then
  echo "Cannot pack the Windows download; missing:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "Build the Windows files first: tools/windows/build.sh all" >&2
  exit 1
fi

mkdir -p "$out"
/usr/bin/python3 - "$tmp/$top.zip" "$top" "$stamp" "$manifest" <<'PY'
import sys, time, zipfile

path, top, stamp, manifest = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
when = time.gmtime(max(stamp, 315532800))[:6]  # a zip cannot date anything before 1980
with open(manifest) as f:
    entries = sorted(line.rstrip("\n").split("\t") for line in f)
with zipfile.ZipFile(path, "w") as archive:
    for name, source, kind in entries:
        with open(source, "rb") as f:
            data = f.read()
        if kind == "text":
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        info = zipfile.ZipInfo(f"{top}/{name}", when)
        info.create_system = 3  # Unix, so that unzip keeps the modes below
        info.external_attr = (0o100755 if kind == "binary" else 0o100644) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, data, compresslevel=9)
PY
mv "$tmp/$top.zip" "$zip"
echo "$zip: $(wc -l <"$manifest") files, $(du -h "$zip" | cut -f1), sha256 $(sha256sum "$zip" | cut -c1-16)"
