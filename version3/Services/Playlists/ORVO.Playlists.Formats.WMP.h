#pragma once
// Windows Media playlists (ASX), read only: "Entry" elements whose "ref"
// children name the files in "href", and a "Title" outside the entries that
// names the playlist. A file without "<ASX" in its first 64 bytes reads as
// nothing. Without an encoding declaration the text is ANSI.
#include "version3/Services/Playlists/ORVO.Playlists.Formats.XML.h"

namespace v3 {

class TORVOWMPPlaylistReader : public TORVOXMLPlaylistFormatReader {
    DECLARE_CLASS(TORVOWMPPlaylistReader, TORVOXMLPlaylistFormatReader)
public:
    void LoadFromStream(TStream* AStream) override;

private:
    void ReadChildren(TNUXXMLNode* ANode);
};

// Registers "*.wax;*.asx;*.asf;" ("Windows Media Playlists"), without writer.
extern const TUnit ORVOPlaylistsFormatsWMPUnit;

} // namespace v3
