/*
 * Finds the files an ASX playlist refers to by walking its XML tree. Loading first peeks at the
 * head of the stream, and only a text with the signature is parsed. The walk then starts at the
 * first top-level node and reports entries and titles through the reader bases.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Formats.WMP.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOWMPPlaylistReader)

namespace {

constexpr Int64 SignatureBytes = 64;

bool HasSignature(TStream* AStream)
{
    const Int64 start = AStream->Position();
    AnsiString head(size_t(std::clamp<Int64>(AStream->Size() - start, 0, SignatureBytes)), '\0');
    // Read may deliver fewer bytes than asked; cutting the head to that count keeps the zero
    // filling out of the search.
    head.resize(size_t(AStream->Read(head.data(), Int64(head.size()))));
    // LoadDocument takes the stream from its position, so the peek has to be undone.
    AStream->SetPosition(start);
    std::transform(head.begin(), head.end(), head.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    return head.find("<ASX") != AnsiString::npos;
}

} // namespace

void TORVOWMPPlaylistReader::LoadFromStream(TStream* AStream)
{
    if (!HasSignature(AStream))
        return;
    TNUXXMLDocument document;
    LoadDocument(AStream, document, TNUXXMLEncoding());
    if (document.Count() > 0)
        ReadChildren(document.Nodes(0));
}

void TORVOWMPPlaylistReader::ReadChildren(TNUXXMLNode* ANode)
{
    for (Integer i = 0; i < ANode->Count(); ++i) {
        TNUXXMLNode* node = ANode->Nodes(i);
        if (SameAsciiText(node->Name, "Entry")) {
            // Without ReadContent an entry is skipped but still not descended into, so its own
            // title never passes for the playlist's.
            for (Integer j = 0; j < node->Count() && ReadContent; ++j) {
                TNUXXMLNode* ref = node->Nodes(j);
                UnicodeString href;
                if (SameAsciiText(ref->Name, "ref") && ref->Attributes()->GetValue("href", href))
                    DoItem(ExpandFileName(href), nullptr, -1);
            }
        } else if (SameAsciiText(node->Name, "Title"))
            DoTitle(node);
        else
            ReadChildren(node);
    }
}

const TUnit ORVOPlaylistsFormatsWMPUnit = {
    "ORVO.Playlists.Formats.WMP",
    [] {
        PlaylistFormats()->Register(u"*.wax;*.asx;*.asf;", u"Windows Media Playlists", nullptr,
                                    PlaylistReaderClass<TORVOWMPPlaylistReader>);
    },
    nullptr,
};

} // namespace v3
