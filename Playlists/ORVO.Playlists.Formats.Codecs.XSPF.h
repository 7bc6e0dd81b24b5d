#pragma once
// XSPF, read only: the "playlist" element with its "xml:base", "title" and
// "trackList", whose children are the tracks; a track's "location",
// "title", "creator", "album", "genre", "date", "trackNum" and "duration"
// (milliseconds), each also as a "meta" element with that "rel".
//
// Locations are URI references: percent escapes are decoded as UTF-8,
// "file:///home/u/x" and "file://localhost/home/u/x" give "/home/u/x", and
// relative references resolve against xml:base, then the playlist's folder.
#include "Playlists/ORVO.Playlists.Formats.h"

class TORVOXSPFPlaylistReader : public TORVOPlaylistFormatCustomReader {
    DECLARE_CLASS(TORVOXSPFPlaylistReader, TORVOPlaylistFormatCustomReader)
public:
    using TORVOPlaylistFormatCustomReader::TORVOPlaylistFormatCustomReader;
    // A file URI becomes its path, another URL stays as it is, and a
    // relative reference is resolved as a name in the playlist.
    UnicodeString ExpandFileName(std::u16string_view AText) override;
    // The summary's name even without a receiver.
    void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) override;

private:
    class TWalker;
    // The units of the field text it writes; 0 when it writes none.
    size_t ReadTrackField(TKUBFileInfo* AInfo, std::string_view AName, std::u16string_view AValue);
    // The cue sheet's virtual file of the track's number.
    void EndTrack(TKUBFileInfo* AInfo);

    UnicodeString FPlaylistBase;
};

// "%41" and the like decoded; the bytes are taken as UTF-8 (ANSI when they
// are no UTF-8); a "%" without two hex digits stays.
UnicodeString DecodePlaylistURIEscapes(std::u16string_view AText);

// Registers ".xspf" ("XML Sharable Playlists").
extern const TUnit ORVOPlaylistsFormatsCodecsXSPFUnit;
