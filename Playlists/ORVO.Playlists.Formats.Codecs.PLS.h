#pragma once
// PLS: the INI section "[playlist]" with FileN, LengthN (seconds) and TitleN
// per entry, then "NumberOfEntries" and "Version=2"; written in UTF-8
// without a byte-order mark, read as UTF-8 unless a byte-order mark says
// otherwise.
#include "Playlists/ORVO.Playlists.Formats.h"

// Loads its text as the text readers do, so that a huge file is refused and
// UTF-8 is tried first, then reads it as INI.
class TORVOPLSPlaylistReader : public TORVOPlaylistFormatCustomTextReader {
    DECLARE_CLASS(TORVOPLSPlaylistReader, TORVOPlaylistFormatCustomTextReader)
public:
    using TORVOPlaylistFormatCustomTextReader::TORVOPlaylistFormatCustomTextReader;
    // The entries 1 to "NumberOfEntries" that have a "File" key, in number
    // order; the summary stays as it is.
    void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) override;

protected:
    TEncoding* GetDefaultEncoding() override { return TEncoding::UTF8(); }
};

class TORVOPLSPlaylistWriter : public TORVOPlaylistFormatCustomTextWriter {
    DECLARE_CLASS(TORVOPLSPlaylistWriter, TORVOPlaylistFormatCustomTextWriter)
public:
    using TORVOPlaylistFormatCustomTextWriter::TORVOPlaylistFormatCustomTextWriter;
    void AfterConstruction() override;
    void WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackQueueIndex) override;

protected:
    TEncoding* GetEncoding() override { return PlaylistUTF8WithoutBOM(); }
    // "NumberOfEntries" and "Version=2".
    void WriteTrailer() override;

private:
    Integer FCount = 0;
};

// Registers ".pls" ("Winamp Playlists").
extern const TUnit ORVOPlaylistsFormatsCodecsPLSUnit;
