#pragma once
// What the XML playlist formats share: the file read as an XML document
// within the playlist file cap, with its elements bounded, since every
// element costs far more memory than its bytes.
#include "version3/NUX/NUX.XML.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"

namespace v3 {

inline constexpr Integer MaxPlaylistXMLElements = 1000000;
inline constexpr const char16_t* SPlaylistTooManyElements = u"The playlist file holds more than %d XML elements";

class TORVOXMLPlaylistFormatReader : public TORVOCustomPlaylistFormatReader {
    DECLARE_CLASS(TORVOXMLPlaylistFormatReader, TORVOCustomPlaylistFormatReader)

protected:
    // The rest of the stream into ADocument, decoded with AEncoding unless a
    // declaration names another. Above the caps EReadError; XML errors pass.
    void LoadDocument(TStream* AStream, TNUXXMLDocument& ADocument, const TNUXXMLEncoding& AEncoding);
    // The element's text with ReadCustomData.
    void DoTitle(TNUXXMLNode* ANode);
};

} // namespace v3
