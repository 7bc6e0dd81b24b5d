#!/usr/bin/env bash
# Makes the MP3 files of the older generation's tag tests from cbr.mp3's
# audio: tagged by another tag library (mutagen, python3-mutagen) in ID3v2.4
# and 2.3 with two covers, replay gain, a rating and a described comment,
# and one with an ID3v1 tag and a Lyrics3 block in front of it. Run it in
# this folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -seed 1 -size 48x48 xc: +noise Random -quality 90 "$work/front.jpg"
convert -seed 2 -size 160x160 xc: +noise Random -quality 90 "$work/back.jpg"
/usr/bin/python3 - "$work" <<'PY'
import sys
from mutagen.id3 import ID3, APIC, COMM, POPM, TALB, TCON, TIT2, TPE1, TRCK, TXXX

work = sys.argv[1]
audio = open("cbr.mp3", "rb").read()

def cover(name, kind, desc):
    return APIC(encoding=3, mime="image/jpeg", type=kind, desc=desc, data=open(f"{work}/{name}.jpg", "rb").read())

for version, name in ((4, "covers24.mp3"), (3, "covers23.mp3")):
    open(name, "wb").write(audio)
    tags = ID3()
    tags.add(TIT2(encoding=3, text=["Two Covers", "Second Value"]))
    tags.add(TPE1(encoding=3, text=["Mutagen Artist"]))
    tags.add(TALB(encoding=3, text=["Album ä"]))
    tags.add(TRCK(encoding=3, text=["4/9"]))
    tags.add(TCON(encoding=3, text=["Jazz"]))
    tags.add(COMM(encoding=1, lang="eng", desc="Notes", text=["A described comment"]))
    tags.add(TXXX(encoding=3, desc="replaygain_track_gain", text=["-6.50 dB"]))
    tags.add(TXXX(encoding=3, desc="replaygain_album_gain", text=["+1.25 dB"]))
    tags.add(POPM(email="someone@example.org", rating=196, count=3))
    tags.add(cover("front", 3, "Front"))
    tags.add(cover("back", 4, "Back"))
    tags.save(name, v2_version=version)

# ID3v1 with a Lyrics3 version 2 block in front of it.
def field(text, size):
    return text.encode("latin-1")[:size].ljust(size, b"\0")

def lyrics_field(key, text):
    data = text.encode("latin-1")
    return key.encode() + b"%05d" % len(data) + data

block = b"LYRICSBEGIN" + lyrics_field("IND", "11") + lyrics_field("ETT", "A title longer than thirty characters") \
    + lyrics_field("EAR", "Lyrics Artist") + lyrics_field("LYR", "First line\r\nSecond line")
lyrics = block + b"%06d" % len(block) + b"LYRICS200"
id3v1 = b"TAG" + field("Short Title", 30) + field("Short Artist", 30) + field("Album", 30) + b"1999" \
    + field("Comment", 28) + b"\0\x05" + bytes([8])
open("lyrics3.mp3", "wb").write(audio + lyrics + id3v1)
PY
