#!/usr/bin/env bash
# Makes the FLAC, Opus and Ogg Vorbis files of the older generation's tag
# tests with the formats' own encoders and taggers (flac, metaflac, opusenc,
# oggenc): a FLAC file with two pictures and padding, an Opus file with an
# output gain and R128_TRACK_GAIN, and an Ogg Vorbis file with a repeated
# ARTIST. Run it in this folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -ac 1 -map_metadata -1 -bitexact \
  "$work/tone.wav"
convert -seed 1 -size 16x16 xc: +noise Random -quality 90 "$work/front.jpg"
convert -size 8x8 xc:blue "$work/back.png"
# The new cover of the save tests: a JPEG of about 70 KB.
convert -seed 3 -size 200x200 xc: +noise Random -quality 92 v3-cover.jpg

flac -s -f --no-padding -o v3-pictures.flac "$work/tone.wav"
metaflac --set-tag=TITLE=Pictures --set-tag=ARTIST=Painter --set-tag=ALBUMARTIST=Gallery \
  --set-tag=TRACKNUMBER=2 --set-tag=TRACKTOTAL=9 \
  --import-picture-from="4|image/png|Back||$work/back.png" \
  --import-picture-from="3|image/jpeg|Front||$work/front.jpg" --add-padding=4096 v3-pictures.flac

opusenc --quiet --comment R128_TRACK_GAIN=-128 --title Gained --artist Loud "$work/tone.wav" v3-gain.opus
# An output gain of 256 (1 dB) in "OpusHead", the page's checksum made anew.
/usr/bin/python3 - v3-gain.opus <<'PY'
import struct, sys
def crc(data):
    value = 0
    for b in data:
        value ^= b << 24
        for _ in range(8):
            value = (value << 1 ^ 0x04C11DB7 if value & 0x80000000 else value << 1) & 0xFFFFFFFF
    return value
name = sys.argv[1]
data = bytearray(open(name, 'rb').read())
size = 27 + data[26] + sum(data[27:27 + data[26]])
head = 27 + data[26]
assert data[head:head + 8] == b'OpusHead'
data[head + 16:head + 18] = struct.pack('<h', 256)
data[22:26] = b'\0\0\0\0'
data[22:26] = struct.pack('<I', crc(data[:size]))
open(name, 'wb').write(data)
PY

oggenc --quiet -c ARTIST=Earlier -c TITLE=Repeated -c ARTIST=Later -o v3-repeated.ogg "$work/tone.wav"
