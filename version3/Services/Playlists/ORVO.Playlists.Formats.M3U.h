#pragma once
// M3U and M3U8: "#EXTM3U", then per entry "#EXTINF:" seconds (-1 for none)
// "," title and the name. Read as UTF-8 unless the bytes are no UTF-8 (then
// ANSI); every line that is neither the header nor an info line is an
// entry, also one starting with "#". M3U is written in ANSI, or in UTF-8
// without signature when the page cannot hold a line; M3U8 in UTF-8 with
// its signature.
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"

namespace v3 {

class TORVOM3UPlaylistReader : public TORVOCustomPlaylistFormatReader {
    DECLARE_CLASS(TORVOM3UPlaylistReader, TORVOCustomPlaylistFormatReader)
public:
    TNUXTextEncoding GetDefaultEncoding() override { return teUTF8; }
    void ParseText(std::u16string_view AText) override;
};

class TORVOM3UPlaylistWriter : public TORVOCustomPlaylistFormatWriter {
    DECLARE_CLASS(TORVOM3UPlaylistWriter, TORVOCustomPlaylistFormatWriter)
public:
    TORVOM3UPlaylistWriter(const UnicodeString& AFileName, bool AAbsolutePaths);
    void WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackIndex) override;
};

class TORVOM3U8PlaylistWriter : public TORVOM3UPlaylistWriter {
    DECLARE_CLASS(TORVOM3U8PlaylistWriter, TORVOM3UPlaylistWriter)
public:
    using TORVOM3UPlaylistWriter::TORVOM3UPlaylistWriter;
    TNUXTextEncoding GetEncoding() override { return teUTF8; }
};

// Registers "*.m3u;" ("M3U Playlist") and "*.m3u8;" ("M3U8 Playlist").
extern const TUnit ORVOPlaylistsFormatsM3UUnit;

} // namespace v3
