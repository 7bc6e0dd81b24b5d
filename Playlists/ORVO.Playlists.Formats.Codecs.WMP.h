#pragma once
// The two XML playlists of the other desktop player, read only. ASX
// (".wax", ".asx", ".asf"): "ref" elements with "href" inside "Entry"
// elements anywhere in the document, and a "Title"; media files that share
// ".asf" are told apart by "<ASX" in their first 64 bytes. WPL: "media"
// elements with "src" under smil/body/seq, and smil/head/title.
#include "Playlists/ORVO.Playlists.Formats.h"

class TORVOASXPlaylistReader : public TORVOPlaylistFormatCustomReader {
    DECLARE_CLASS(TORVOASXPlaylistReader, TORVOPlaylistFormatCustomReader)
public:
    using TORVOPlaylistFormatCustomReader::TORVOPlaylistFormatCustomReader;
    // Only with a receiver. A file that cannot be opened raises its open
    // error; one without "<ASX" at its start reports nothing.
    void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) override;

private:
    void ReadNodes(TNUXXMLNode* AParent, TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver);
};

class TORVOWPLPlaylistReader : public TORVOPlaylistFormatCustomReader {
    DECLARE_CLASS(TORVOWPLPlaylistReader, TORVOPlaylistFormatCustomReader)
public:
    using TORVOPlaylistFormatCustomReader::TORVOPlaylistFormatCustomReader;
    // Only with a receiver; relative names resolve against the playlist.
    void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) override;
};

// Registers ".wax", ".asx", ".asf" and ".wpl" ("WMP Playlists").
extern const TUnit ORVOPlaylistsFormatsCodecsWMPUnit;
