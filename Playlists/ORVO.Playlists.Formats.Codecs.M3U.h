#pragma once
// Extended M3U: "#EXTM3U", then per entry "#EXTINF:" seconds "," title and
// the file name, lines ended by CR LF. ".m3u" is written in UTF-8 without a
// byte-order mark, ".m3u8" with one; the reader takes UTF-8 unless a
// byte-order mark says otherwise (text that is no UTF-8 reads as ANSI).
#include "Playlists/ORVO.Playlists.Formats.h"

class TORVOM3UPlaylistReader : public TORVOPlaylistFormatCustomTextReader {
    DECLARE_CLASS(TORVOM3UPlaylistReader, TORVOPlaylistFormatCustomTextReader)
public:
    using TORVOPlaylistFormatCustomTextReader::TORVOPlaylistFormatCustomTextReader;
    // Entries only; the summary stays as it is.
    void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) override;

protected:
    TEncoding* GetDefaultEncoding() override { return TEncoding::UTF8(); }
};

class TORVOM3UPlaylistWriter : public TORVOPlaylistFormatCustomTextWriter {
    DECLARE_CLASS(TORVOM3UPlaylistWriter, TORVOPlaylistFormatCustomTextWriter)
public:
    using TORVOPlaylistFormatCustomTextWriter::TORVOPlaylistFormatCustomTextWriter;
    void AfterConstruction() override;
    // Seconds truncated, -1 for an unknown duration.
    void WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackQueueIndex) override;

protected:
    TEncoding* GetEncoding() override { return PlaylistUTF8WithoutBOM(); }
};

class TORVOM3U8PlaylistWriter : public TORVOM3UPlaylistWriter {
    DECLARE_CLASS(TORVOM3U8PlaylistWriter, TORVOM3UPlaylistWriter)
public:
    using TORVOM3UPlaylistWriter::TORVOM3UPlaylistWriter;

protected:
    TEncoding* GetEncoding() override { return TEncoding::UTF8(); }
};

// The display title of an entry on one line: line breaks become blanks.
UnicodeString PlaylistEntryTitle(const TKUBCustomFileInfo* AItem);

// Registers ".m3u" ("M3U Playlists") and ".m3u8" ("M3U Playlists (Unicode)").
extern const TUnit ORVOPlaylistsFormatsCodecsM3UUnit;
