#!/usr/bin/env bash
# Makes the WavPack hybrid (lossy) file of the older generation's tag tests
# with an encoder (ffmpeg) and the WavPack tools, which write its APEv2 tag;
# run it in this folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -ac 1 -c:a pcm_s16le "$work/tone.wav"
wavpack -q -y -b128 -w "Title=Hybrid Tone" -w "Artist=Some Artist" -w "Album=Some Album" -w "Year=2022" \
  -w "Track=4" "$work/tone.wav" -o hybrid.wv
