/*
 * Turns a stream into an XML document under two limits, size and element count, both checked
 * before the parser sees a byte.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Formats.XML.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "version3/NUX/NUX.StreamUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOXMLPlaylistFormatReader)

void TORVOXMLPlaylistFormatReader::LoadDocument(TStream* AStream, TNUXXMLDocument& ADocument,
                                                const TNUXXMLEncoding& AEncoding)
{
    CheckPlaylistSize(AStream);
    const Int64 start = AStream->Position();
    AnsiString bytes(size_t(std::max<Int64>(AStream->Size() - start, 0)), '\0');
    StreamReadBuffer(AStream, bytes.data(), Int64(bytes.size()));
    // Each "<" but that of a closing tag makes at most one node.
    Integer elements = 0;
    // "<a><b/></a>" counts two. A "<" as the last byte counts as well, and testing for it first
    // keeps the look at the next byte in range.
    for (size_t at = bytes.find('<'); at != AnsiString::npos; at = bytes.find('<', at + 1))
        if ((at + 1 == bytes.size() || bytes[at + 1] != '/') && ++elements > MaxPlaylistXMLElements)
            throw EReadError(Format(SPlaylistTooManyElements, {MaxPlaylistXMLElements}));
    // Counting used up the stream, so the parser is sent back to read the same bytes.
    AStream->SetPosition(start);
    ADocument.LoadFromStream(AStream, AEncoding);
}

void TORVOXMLPlaylistFormatReader::DoTitle(TNUXXMLNode* ANode)
{
    if (ReadCustomData)
        DoCustomData(pcdName, ANode->Text());
}

} // namespace v3
