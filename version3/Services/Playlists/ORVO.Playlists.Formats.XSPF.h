#pragma once
// XSPF, read only: a "playlist" element with its "xml:base", a "title" that
// names the playlist and a "trackList" whose every child is a track
// ("location", "title", "creator", "album", "duration" in ms, "trackNum",
// "genre", "date", or "meta" elements whose "rel" names one of them). A
// track of a ".cue" with a track number names that track of the sheet. Without an
// encoding declaration the text is UTF-8, as in any XML.
#include "version3/Services/Playlists/ORVO.Playlists.Formats.XML.h"

namespace v3 {

class TORVOXSPFPlaylistReader : public TORVOXMLPlaylistFormatReader {
    DECLARE_CLASS(TORVOXSPFPlaylistReader, TORVOXMLPlaylistFormatReader)
public:
    // "file://" goes ("file:///home/a.mp3" is "/home/a.mp3"); a name that
    // names no file as written but does percent-decoded is taken decoded.
    // Names are never resolved against the playlist's folder.
    UnicodeString ExpandFileName(const UnicodeString& AName) override;
    void LoadFromStream(TStream* AStream) override;

private:
    void ReadTrack(TNUXXMLNode* ATrack, const UnicodeString& ABase, TKUBFileInfo& AInfo);
};

// Registers "*.xspf;" ("XSPF Playlist"), without writer.
extern const TUnit ORVOPlaylistsFormatsXSPFUnit;

} // namespace v3
