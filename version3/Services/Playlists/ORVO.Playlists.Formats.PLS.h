#pragma once
// PLS: an INI text with the section "playlist" holding File<n>, Title<n> and
// Length<n> (seconds) per entry, then NumberOfEntries and Version=2. Read as
// UTF-8 unless the bytes are no UTF-8 (then ANSI), a signature deciding
// first. Written in ANSI; when the page cannot hold a name, in UTF-8 with its
// signature (for readers that take a text without one as ANSI).
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"

namespace v3 {

class TORVOPLSPlaylistReader : public TORVOCustomPlaylistFormatReader {
    DECLARE_CLASS(TORVOPLSPlaylistReader, TORVOCustomPlaylistFormatReader)
public:
    TNUXTextEncoding GetDefaultEncoding() override { return teUTF8; }
    // NumberOfEntries counts, but never more entries than the section has
    // keys.
    void LoadFromStream(TStream* AStream) override;
};

class TORVOPLSPlaylistWriter : public TORVOCustomPlaylistFormatWriter {
    DECLARE_CLASS(TORVOPLSPlaylistWriter, TORVOCustomPlaylistFormatWriter)
public:
    TORVOPLSPlaylistWriter(const UnicodeString& AFileName, bool AAbsolutePaths);
    void WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackIndex) override;

protected:
    void WriteTrailer() override;
    bool MarksUTF8Fallback() override { return true; }

private:
    Integer FCount = 0;
};

// Registers "*.pls;" ("Winamp Playlist").
extern const TUnit ORVOPlaylistsFormatsPLSUnit;

} // namespace v3
