#!/usr/bin/env bash
# One command for a newcomer: install the dependencies, build every format (the Windows files
# too), install the Linux plug-ins into the user's plug-in folders and render the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
source tools/env.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$JOBS"

artefacts=build/plugin/Glossolaria_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.vst"
rm -rf "$HOME/.vst3/Glossolaria.vst3" "$HOME/.lv2/Glossolaria.lv2"
cp -R "$artefacts/VST3/Glossolaria.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Glossolaria.lv2" "$HOME/.lv2/"
cp "$artefacts/VST/Glossolaria.so" "$HOME/.vst/"

echo
echo "Installed:"
echo "  VST3  $HOME/.vst3/Glossolaria.vst3"
echo "  LV2   $HOME/.lv2/Glossolaria.lv2"
echo "  VST2  $HOME/.vst/Glossolaria.so"
echo "  Standalone: $PWD/$artefacts/Standalone/Glossolaria"

echo
# The Windows files, cross-built (tools/windows/build.sh; the README's Windows section).
tools/windows/build.sh all

echo
build/tools/glossolaria-render --demo --output "$PWD/glossolaria-demo.wav"
echo "Listen to it: the demo sample analysed and played as four notes and a chord;"
echo "glossolaria-demo.png beside it shows the analysis."
