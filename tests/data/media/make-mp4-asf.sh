#!/usr/bin/env bash
# Makes the MP4 and ASF files of the media tests with an encoder (ffmpeg) and
# another tag library (mutagen, python3-mutagen); run it in this folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 24x24 xc:red cover.jpg
cat >"$work/chapters.txt" <<'META'
;FFMETADATA1
[CHAPTER]
TIMEBASE=1/1000
START=0
END=1000
title=Intro
[CHAPTER]
TIMEBASE=1/1000
START=1000
END=2000
title=Middle
[CHAPTER]
TIMEBASE=1/1000
START=2000
END=3000
title=Ende ä
META
sine=(-f lavfi -i "sine=frequency=440:sample_rate=22050:duration=3")
# 'moov' after 'mdat', with a chapter list and a text chapter track.
ffmpeg -v error -y "${sine[@]}" -i "$work/chapters.txt" -map 0 -map_chapters 1 -ac 1 -c:a aac -b:a 16k \
  -metadata title="Chapter Song" -metadata artist="Some Artist" -metadata album="Some Album" \
  -metadata date=2020 -metadata track=3/12 -metadata genre=Rock -metadata comment="A comment" chapters.m4a
# 'moov' in front of 'mdat'.
ffmpeg -v error -y "${sine[@]}" -ac 2 -c:a aac -b:a 24k -movflags +faststart -metadata title="Fast" faststart.m4a
ffmpeg -v error -y "${sine[@]}" -ac 1 -c:a wmav2 -b:a 32k -metadata title="WMA Song" -metadata artist="Some Artist" \
  -metadata album="Some Album" tagged.wma
# Tagged by another tool, which also moves 'moov' in front of 'mdat'.
cp chapters.m4a atomicparsley.m4a
AtomicParsley atomicparsley.m4a --title "AP Title" --artist "AP Artist" --genre Blues --tracknum 2/5 --disk 1/3 \
  --bpm 90 --compilation true --artwork cover.jpg --overWrite >/dev/null
/usr/bin/python3 - cover.jpg <<'PY'
import sys
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm
from mutagen.asf import ASF, ASFByteArrayAttribute
import struct
cover = open(sys.argv[1], 'rb').read()
m = MP4('faststart.m4a')
m['\xa9nam'] = ['Fast Title']
m['\xa9ART'] = ['Fast Artist']
m['aART'] = ['Album Artist']
m['\xa9wrt'] = ['Composer']
m['trkn'] = [(5, 9)]
m['disk'] = [(1, 2)]
m['tmpo'] = [120]
m['cpil'] = True
m['covr'] = [MP4Cover(cover, MP4Cover.FORMAT_JPEG)]
m['----:com.apple.iTunes:replaygain_track_gain'] = [MP4FreeForm(b'-6.50 dB')]
m['----:com.apple.iTunes:PUBLISHER'] = [MP4FreeForm(b'Label')]
m.save()
a = ASF('tagged.wma')
a['WM/TrackNumber'] = ['4']
a['WM/Year'] = ['2019']
a['WM/Genre'] = ['Jazz']
a['WM/Composer'] = ['Composer']
mime = 'image/jpeg\0'.encode('utf-16-le')
a['WM/Picture'] = [ASFByteArrayAttribute(b'\x03' + struct.pack('<I', len(cover)) + mime + '\0'.encode('utf-16-le') + cover)]
a.save()
PY
# Two pictures (a small one among the attributes and one of about 70 KB,
# which only fits the Metadata Library) and a custom attribute in Cyrillic.
convert -seed 7 -size 200x200 plasma:red-blue -quality 100 cover70.jpg
ffmpeg -v error -y "${sine[@]}" -ac 1 -c:a wmav2 -b:a 32k -metadata title="Pictures" pictures.wma
# An M4A with two covers.
cp faststart.m4a covers.m4a
/usr/bin/python3 - cover.jpg cover70.jpg <<'PY'
import sys, struct
from mutagen.mp4 import MP4, MP4Cover
from mutagen.asf import ASF, ASFByteArrayAttribute, ASFUnicodeAttribute
small, large = (open(n, 'rb').read() for n in sys.argv[1:3])
def picture(kind, data):
    mime = 'image/jpeg\0'.encode('utf-16-le')
    return ASFByteArrayAttribute(bytes([kind]) + struct.pack('<I', len(data)) + mime + '\0'.encode('utf-16-le') + data)
a = ASF('pictures.wma')
a['WM/Picture'] = [picture(4, small), picture(3, large)]
a['Настроение'] = [ASFUnicodeAttribute('Весёлое')]
a.save()
m = MP4('covers.m4a')
m['covr'] = [MP4Cover(small, MP4Cover.FORMAT_JPEG), MP4Cover(large, MP4Cover.FORMAT_JPEG)]
m.save()
PY
