#!/usr/bin/env bash
# Checks the two downloads as a musician gets them. The Windows zip holds exactly the files it
# should, its plug-ins and application are the very files tested here, its text files open in
# Notepad, and packing again gives the same zip. The Debian package installs (after removing an
# earlier install), lilv finds the LV2 plug-in in the system folder, the render tool plays from
# /usr/bin, and removing the package leaves none of its files behind.
# Usage: tests/packaging/check-downloads.sh   (as root, or with sudo; after the Linux and Windows builds)
set -euo pipefail
cd "$(dirname "$0")/../.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
started=$SECONDS
version=$(sed -n 's/^project(Glossolaria VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
uri=$(sed -n 's/^set(GLOSSOLARIA_LV2_URI "\(.*\)")$/\1/p' plugin/PluginIdentity.cmake)
work=$(mktemp -d)
ours=""
cleanup() {
  # A failed check must not leave the package behind on the machine.
  [ -z "$ours" ] || run_dpkg --purge glossolaria || true
  rm -rf "$work"
}
trap cleanup EXIT
# dpkg does not wait for a lock; an install already running on the machine is waited for here.
run_dpkg() {
  local tries=0
  until $sudo dpkg "$@" >/dev/null 2>"$work/dpkg.err"; do
    if grep -q 'locked by another process' "$work/dpkg.err" && [ $((tries += 1)) -le 120 ]; then
      sleep 5
      continue
    fi
    cat "$work/dpkg.err" >&2
    return 1
  done
}

# --- Windows -------------------------------------------------------------------------------------
tools/package-windows.sh "$work/zip1" >/dev/null
tools/package-windows.sh "$work/zip2" >/dev/null
zip=Glossolaria-$version-windows.zip
cmp "$work/zip1/$zip" "$work/zip2/$zip" || { echo "packing the same files twice gave two different zips" >&2; exit 1; }
/usr/bin/python3 - "$work/zip1/$zip" "$version" <<'PY'
import sys, zipfile

path, version = sys.argv[1:]
top = f"Glossolaria-{version}-windows/"
# What the musician installs, and the tested file each must be.
built = {
    "64-bit/VST3/Glossolaria.vst3/Contents/x86_64-win/Glossolaria.vst3":
        "build-win64/windows/Glossolaria.vst3/Contents/x86_64-win/Glossolaria.vst3",
    "64-bit/VST2/Glossolaria.dll": "build-win64/windows/Glossolaria.dll",
    "64-bit/Standalone/Glossolaria.exe": "build-win64/windows/Glossolaria.exe",
    "32-bit/VST3/Glossolaria.vst3/Contents/x86-win/Glossolaria.vst3":
        "build-win32/windows/Glossolaria.vst3/Contents/x86-win/Glossolaria.vst3",
    "32-bit/VST2/Glossolaria.dll": "build-win32/windows/Glossolaria.dll",
}
# A library added to tools/windows/build-deps.sh needs its licence here, and this list told.
texts = ["INSTALL.txt", "licences/NOTICE.txt", "licences/Glossolaria-GPL-3.txt", "licences/display-font-Jura.txt"] + [
    f"licences/third-party/{name}.txt"
    for name in ("JUCE", "mingw-w64", "zlib", "libogg", "flac", "libvorbis", "libpng1.6", "libjpeg-turbo", "fftw3")]

problems = []
archive = zipfile.ZipFile(path)
names = [info.filename for info in archive.infolist()]
expected = sorted(top + name for name in list(built) + texts)
if names != expected:
    problems.append("the zip's files differ from the list:\n"
                    + "".join(f"  extra: {n}\n" for n in sorted(set(names) - set(expected)))
                    + "".join(f"  missing: {n}\n" for n in sorted(set(expected) - set(names)))
                    + ("  (or not in name order)\n" if sorted(names) == expected else ""))
for name, source in built.items():
    if top + name in names and archive.read(top + name) != open(source, "rb").read():
        problems.append(f"{name} is not the tested {source}")
for name in texts:
    if top + name in names:
        data = archive.read(top + name)
        if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
            problems.append(f"{name} does not have Windows (CRLF) line ends throughout")
install = archive.read(top + "INSTALL.txt").decode() if top + "INSTALL.txt" in names else ""
if f"Glossolaria {version} for Windows" not in install:
    problems.append(f"INSTALL.txt does not name version {version}")
for folder in ("64-bit\\VST3\\Glossolaria.vst3", "64-bit\\VST2\\Glossolaria.dll", "32-bit\\VST3\\Glossolaria.vst3",
               "32-bit\\VST2\\Glossolaria.dll", "64-bit\\Standalone\\Glossolaria.exe"):
    if folder not in install:
        problems.append(f"INSTALL.txt does not say where {folder} goes")
if len({info.date_time for info in archive.infolist()}) != 1:
    problems.append("the zip's entries carry different times")

for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "Windows download: $zip holds exactly the expected files, the tested ones, packed the same twice"

# --- Debian --------------------------------------------------------------------------------------
tools/package-debian.sh "$work/deb" >/dev/null
deb=$work/deb/glossolaria_${version}_$(dpkg --print-architecture).deb
[ "$(dpkg-deb -f "$deb" Package Version)" = $'Package: glossolaria\nVersion: '"$version" ] ||
  { echo "$deb: wrong name or version in its control file" >&2; exit 1; }
if dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep .; then
  echo "the files above are not owned by root" >&2
  exit 1
fi
allowed='^\./(|usr/|usr/bin/|usr/lib/|usr/lib/vst/|usr/lib/vst3/|usr/lib/lv2/|usr/share/|usr/share/doc/|usr/share/doc/glossolaria/'
allowed+='|usr/lib/vst3/Glossolaria\.vst3/.*|usr/lib/lv2/Glossolaria\.lv2/.*|usr/lib/vst/Glossolaria\.so'
allowed+='|usr/bin/glossolaria-render|usr/share/doc/glossolaria/copyright|usr/share/doc/glossolaria/changelog\.gz)$'
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -Ev "$allowed"; then
  echo "the package holds the files above, which it should not" >&2
  exit 1
fi

# An earlier install (a previous run, or by hand) goes first; its removal is not what is tested.
if dpkg-query -W glossolaria >/dev/null 2>&1; then
  run_dpkg --purge glossolaria
fi
ours=yes
run_dpkg -i "$deb"
dpkg -L glossolaria >"$work/listed"
for f in /usr/lib/vst3/Glossolaria.vst3/Contents/x86_64-linux/Glossolaria.so /usr/lib/lv2/Glossolaria.lv2/manifest.ttl \
  /usr/lib/vst/Glossolaria.so /usr/bin/glossolaria-render /usr/share/doc/glossolaria/copyright; do
  grep -qxF "$f" "$work/listed" || { echo "the package does not install $f" >&2; exit 1; }
done
while read -r f; do
  if [ -f "$f" ] && readelf -S "$f" 2>/dev/null | grep ' \.symtab ' >/dev/null; then
    echo "$f is not stripped" >&2
    exit 1
  fi
done <"$work/listed"

# lilv's own default path, with a home of no plug-ins: only /usr/lib/lv2 (or /usr/local) can answer.
# Outputs are read whole: grep -q would end a pipe early, and pipefail call that a failure.
mkdir "$work/home"
lv2() { env -u LV2_PATH HOME="$work/home" "$@"; }
grep -qxF "$uri" <<<"$(lv2 lv2ls)" || { echo "lv2ls does not list $uri after installing" >&2; exit 1; }
grep -qE '^[[:space:]]*Bundle:[[:space:]]+file:///usr/lib/lv2/Glossolaria\.lv2/$' <<<"$(lv2 lv2info "$uri")" ||
  { echo "lilv does not find $uri in /usr/lib/lv2" >&2; exit 1; }

# Stripped plug-ins must still load and show their hosts' entry points.
/usr/bin/python3 - <<'PY'
import ctypes
for path, entry in (("/usr/lib/vst3/Glossolaria.vst3/Contents/x86_64-linux/Glossolaria.so", "GetPluginFactory"),
                    ("/usr/lib/lv2/Glossolaria.lv2/libGlossolaria.so", "lv2_descriptor"),
                    ("/usr/lib/vst/Glossolaria.so", "VSTPluginMain")):
    getattr(ctypes.CDLL(path), entry)
PY

mkdir "$work/render"
report=$(cd "$work/render" && env PATH=/usr/bin:/bin HOME="$work/home" glossolaria-render --demo --notes 60 --output demo.wav 2>&1) ||
  { echo "$report" >&2; echo "glossolaria-render from /usr/bin failed" >&2; exit 1; }
grep -q 'Wrote .*demo\.wav .*peak 0\.[1-9]' <<<"$report" ||
  { echo "$report" >&2; echo "glossolaria-render from /usr/bin played no demo" >&2; exit 1; }

run_dpkg -r glossolaria
ours=""
left=()
while read -r f; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  # A folder other packages share stays; one of ours alone, or any file, must be gone.
  if [ -d "$f" ] && { [ -n "$(ls -A "$f")" ] || dpkg -S "$f" >/dev/null 2>&1; }; then continue; fi
  left+=("$f")
done <"$work/listed"
if [ ${#left[@]} -gt 0 ]; then
  echo "removing the package left these behind:" >&2
  printf '  %s\n' "${left[@]}" >&2
  exit 1
fi
if grep -qxF "$uri" <<<"$(lv2 lv2ls)"; then
  echo "lv2ls still lists $uri after removing the package" >&2
  exit 1
fi
echo "Debian package: installs, lilv lists $uri, glossolaria-render plays from /usr/bin, removal leaves nothing"
echo "Downloads checked in $((SECONDS - started)) s"
