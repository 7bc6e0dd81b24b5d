#pragma once
// Atoms written by hand for the MP4 tests.
#include <string>

#include "Media/KUB.FileFormats.MP4.h"
#include "platform/classes/Stream.h"

inline std::string MP4BE32(Cardinal v)
{
    std::string s;
    MP4PutBE32(s, v);
    return s;
}

inline std::string MP4BE16(Word v)
{
    std::string s;
    MP4PutBE16(s, v);
    return s;
}

inline std::string MP4Atom(const std::string& type, const std::string& content)
{
    return MP4BE32(static_cast<Cardinal>(content.size() + 8)) + type + content;
}

// Version and flags (zero), then the rest.
inline std::string MP4FullAtom(const std::string& type, const std::string& content)
{
    return MP4Atom(type, std::string(4, '\0') + content);
}

inline std::string MP4DataAtom(Cardinal type, const std::string& value)
{
    return MP4Atom("data", MP4BE32(type) + MP4BE32(0) + value);
}

inline std::string MP4Ftyp(const std::string& brand = "M4A ")
{
    return MP4Atom("ftyp", brand + MP4BE32(0) + "M4A mp42isom");
}

// The tree's bytes as written.
inline std::string MP4SavedTree(TMP4Container& tree)
{
    TMemoryStream out;
    tree.Save(&out);
    return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

inline void MP4LoadTree(TMP4Container& tree, const std::string& bytes)
{
    TBytesStream in(TBytes(bytes.begin(), bytes.end()));
    tree.Load(&in);
}

// An audio track: one 'mp4a' entry of the given channels and sample size,
// time scale 1000, the data in this file, samples in chunks as given.
inline std::string MP4AudioTrak(Cardinal id, Word channels, Word sampleSize, const std::string& stbl,
                             const std::string& tref = {}, const std::string& handler = "soun",
                             const std::string& entry = "mp4a")
{
    const std::string tkhd = MP4FullAtom("tkhd", MP4BE32(0) + MP4BE32(0) + MP4BE32(id) + std::string(68, '\0'));
    const std::string mdhd = MP4FullAtom("mdhd", MP4BE32(0) + MP4BE32(0) + MP4BE32(1000) + MP4BE32(3000) + MP4BE32(0));
    const std::string hdlr = MP4FullAtom("hdlr", MP4BE32(0) + handler + std::string(12, '\0') + "x");
    const std::string sampleEntry =
        MP4Atom(entry, std::string(6, '\0') + MP4BE16(1) + std::string(8, '\0') + MP4BE16(channels) + MP4BE16(sampleSize) +
                        std::string(8, '\0'));
    const std::string stsd = MP4FullAtom("stsd", MP4BE32(1) + sampleEntry);
    const std::string dref = MP4FullAtom("dref", MP4BE32(1) + MP4FullAtom("url ", ""));
    // The 'url ' entry's flags: self-contained.
    std::string drefSelf = dref;
    drefSelf[drefSelf.size() - 1] = '\1';
    const std::string minf = MP4Atom("minf", MP4Atom("dinf", drefSelf) + MP4Atom("stbl", stsd + stbl));
    return MP4Atom("trak", tkhd + tref + MP4Atom("mdia", mdhd + hdlr + minf));
}
