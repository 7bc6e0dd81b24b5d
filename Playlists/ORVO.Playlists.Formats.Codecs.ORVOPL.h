#pragma once
// The playlist file of the previous player generation, read only: lines of
// key ":" value ("#Name", "#ID", "#Cursor", "#ReadOnly", "#SortBy",
// "#Group" name "|" flag, "#Track" 15 fields separated by "|"), keys
// ignoring case, up to the first empty line.
#include "Playlists/ORVO.Playlists.Formats.h"

class TORVOModernPlaylistFormatReader : public TORVOPlaylistFormatCustomTextReader {
    DECLARE_CLASS(TORVOModernPlaylistFormatReader, TORVOPlaylistFormatCustomTextReader)
public:
    using TORVOPlaylistFormatCustomTextReader::TORVOPlaylistFormatCustomTextReader;
    void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) override;

private:
    // A line that fails to become an item reports nothing.
    void ReadTrack(std::u16string_view AValue, IORVOPlaylistItemsReceiver* AReceiver);

    Integer FIndex = 0; // the tracks reported so far
};

// Registers ".orvopl" ("ORVO3 Playlists") with the format manager.
extern const TUnit ORVOPlaylistsFormatsCodecsORVOPLUnit;
