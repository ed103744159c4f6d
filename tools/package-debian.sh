#!/usr/bin/env bash
# Packs the Linux build into glossolaria_VERSION_ARCH.deb: the VST3 bundle in /usr/lib/vst3, the
# LV2 bundle in /usr/lib/lv2, the VST2 plug-in in /usr/lib/vst and the render tool in /usr/bin,
# stripped, owned by root, with the libraries they need as dependencies (dpkg-shlibdeps).
# Usage: tools/package-debian.sh [OUT_DIR]   (default: dist/; needs the Release build in build/)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m -- "${1:-$repo/dist}")
cd "$repo"

identity() { sed -n "s/^set(GLOSSOLARIA_$1 \"\\(.*\\)\")\$/\\1/p" plugin/PluginIdentity.cmake | head -n 1; }
version=$(sed -n 's/^project(Glossolaria VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
company=$(identity COMPANY_NAME)
email=$(identity COMPANY_EMAIL)
website=$(identity COMPANY_WEBSITE)
if [ -z "$version" ] || [ -z "$email" ]; then
  echo "no version in CMakeLists.txt or e-mail in PluginIdentity.cmake" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$out/glossolaria_${version}_$arch.deb
# Same files in, same package out (dpkg-deb clamps its times to this too).
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}

artefacts=build/plugin/Glossolaria_artefacts/Release
vst3=$artefacts/VST3/Glossolaria.vst3
lv2=$artefacts/LV2/Glossolaria.lv2
vst2=$artefacts/VST/Glossolaria.so
render=build/tools/glossolaria-render
# The LV2 binary is whatever the bundle's manifest names (JUCE calls it libGlossolaria.so).
lv2_binary=$(sed -n 's/.*lv2:binary <\([^>]*\)>.*/\1/p' "$lv2/manifest.ttl" 2>/dev/null | head -n 1 || true)
missing=()
for f in "$vst3/Contents/x86_64-linux/Glossolaria.so" "$lv2/manifest.ttl" "$lv2/${lv2_binary:-binary named in manifest.ttl}" "$vst2" "$render"; do
  [ -f "$f" ] || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Cannot pack the Debian package; missing:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "Build the Linux files first: cmake --build build (tools/setup.sh)" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
install -d "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/lib/vst" "$root/usr/bin" \
  "$root/usr/share/doc/glossolaria" "$root/DEBIAN"
cp -R "$vst3" "$root/usr/lib/vst3/"
cp -R "$lv2" "$root/usr/lib/lv2/"
cp "$vst2" "$root/usr/lib/vst/Glossolaria.so"
cp "$render" "$root/usr/bin/glossolaria-render"
find "$root" -type d -exec chmod 755 {} +
find "$root/usr" -type f -exec chmod 644 {} +
chmod 755 "$root/usr/bin/glossolaria-render"
# Debian's own strip options: the plug-ins keep only what the dynamic loader needs.
find "$root/usr/lib" -name '*.so' -type f -exec strip --remove-section=.comment --remove-section=.note --strip-unneeded {} +
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/glossolaria-render"

{
  echo "Glossolaria $version"
  echo "$company <$email>, $website"
  echo
  echo "Glossolaria is free software: you can redistribute it and/or modify it under the terms of the"
  echo "GNU General Public License as published by the Free Software Foundation, either version 3 of"
  echo "the License, or (at your option) any later version. On Debian systems its text is in"
  echo "/usr/share/common-licenses/GPL-3."
  echo
  echo "Compiled into the plug-ins and the render tool:"
  echo "  JUCE 7 (GPL-3), from Debian's juce-modules-source; its copyright file follows below"
  echo "  FST, the VST 2 interface declarations (GPL-3 or later), from Debian's fst-dev"
  echo "  the Jura typeface (SIL Open Font License 1.1); its copyright and licence follow below"
  echo "They use FFTW (GPL-2 or later) and the other libraries they depend on as Debian installs them,"
  echo "each with its own copyright file."
  echo
  echo "---------------------------------------------------------------------------------------------"
  cat resources/display_font-LICENSE.txt
  echo
  echo "---------------------------------------------------------------------------------------------"
  echo "JUCE (/usr/share/doc/juce-modules-source/copyright):"
  echo
  cat /usr/share/doc/juce-modules-source/copyright
} >"$root/usr/share/doc/glossolaria/copyright"
# Debian wants every package to say what changed; the git history is the real account.
printf 'glossolaria (%s) unstable; urgency=medium\n\n  * Glossolaria %s.\n\n -- %s <%s>  %s\n' \
  "$version" "$version" "$company" "$email" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" |
  gzip -9n >"$root/usr/share/doc/glossolaria/changelog.gz"
chmod 644 "$root/usr/share/doc/glossolaria/copyright" "$root/usr/share/doc/glossolaria/changelog.gz"

# The libraries the binaries link, as Debian's shlibs and symbols files name them. JUCE opens the X
# libraries itself when an editor opens (dlopen), so no linker sees those: they are listed by hand.
mkdir "$tmp/shlibs" "$tmp/shlibs/debian"
printf 'Source: glossolaria\n\nPackage: glossolaria\nArchitecture: any\n' >"$tmp/shlibs/debian/control"
mapfile -t binaries < <(cd "$root" && find usr -type f \( -name '*.so' -o -path usr/bin/glossolaria-render \) | sort)
shlibs=$(cd "$tmp/shlibs" && dpkg-shlibdeps -O --warnings=0 "${binaries[@]/#/$root/}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "dpkg-shlibdeps found no libraries" >&2; exit 1; }
opened="libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2"

(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<EOF
Package: glossolaria
Version: $version
Architecture: $arch
Maintainer: $company <$email>
Installed-Size: $(du -sk "$root/usr" | cut -f1)
Depends: $shlibs, $opened
Provides: lv2-plugin, vst-plugin
Section: sound
Priority: optional
Homepage: $website
Description: sample-based instrument plug-in (VST3, LV2, VST2)
 Glossolaria estimates the pitch of one audio sample, analyses it into
 sinusoidal partials and plays them back polyphonically from MIDI with its
 own additive synthesizer, each note transposing the partials while the
 sample keeps its timing.
 .
 This package holds the plug-in as VST3 (/usr/lib/vst3), LV2 (/usr/lib/lv2)
 and VST2 (/usr/lib/vst), and glossolaria-render, which plays a sample or a
 saved state from the command line without a host.
EOF
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$out"
dpkg-deb --root-owner-group -Zxz --build "$root" "$tmp/package.deb" >/dev/null
mv "$tmp/package.deb" "$deb"
echo "$deb: $(du -h "$deb" | cut -f1), sha256 $(sha256sum "$deb" | cut -c1-16)"
echo "Depends: $shlibs, $opened"
