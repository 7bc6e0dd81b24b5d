/*
 * Reads two kinds of XML playlist and hands the receiver expanded file names without any file
 * info. One reader looks at the start of the stream before it parses, then walks the tree
 * recursively and ignores the case of element names; the other looks under fixed element paths.
 * Both load the document before the first item is told, and a title found on the way becomes the
 * summary's name.
 */
#include "Playlists/ORVO.Playlists.Formats.Codecs.WMP.h"

#include <algorithm>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TORVOASXPlaylistReader)
IMPLEMENT_CLASS(TORVOWPLPlaylistReader)

namespace {

// The sizes are compared first because std::equal runs over AName's length and would read past a
// shorter AExpected. The Byte casts keep tolower from getting negative values.
bool SameXMLName(std::string_view AName, std::string_view AExpected)
{
    return AName.size() == AExpected.size() &&
           std::equal(AName.begin(), AName.end(), AExpected.begin(),
                      [](char a, char b) { return std::tolower(Byte(a)) == std::tolower(Byte(b)); });
}

} // namespace

void TORVOASXPlaylistReader::ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver)
{
    if (!AReceiver)
        return;
    std::unique_ptr<TNUXBufferedFileStream> file;
    TStream* stream = OpenInput(file, true);
    const Int64 start = stream->Position();
    std::string head(64, '\0');
    head.resize(size_t(stream->Read(head.data(), Int64(head.size()))));
    std::transform(head.begin(), head.end(), head.begin(), [](char c) { return char(std::toupper(Byte(c))); });
    if (head.find("<ASX") == std::string::npos)
        return;
    stream->SetPosition(start);
    // Checked only once the marker is found: a big media file that shares the extension has
    // already left quietly above.
    CheckPlaylistSize(stream);
    TNUXXMLDocument document;
    document.LoadFromStream(stream);
    if (document.Count() > 0)
        ReadNodes(document.Nodes(0), ASummary, AReceiver);
}

// An Entry is searched only for direct ref children with an href, so two such refs give two items,
// and a Title inside it never reaches the summary. Other elements are walked recursively; of
// several titles outside entries the last one read stays.
void TORVOASXPlaylistReader::ReadNodes(TNUXXMLNode* AParent, TORVOPlaylistSummary& ASummary,
                                       IORVOPlaylistItemsReceiver* AReceiver)
{
    for (Integer i = 0; i < AParent->Count(); ++i) {
        TNUXXMLNode* node = AParent->Nodes(i);
        if (SameXMLName(node->NodeName(), "Entry")) {
            for (Integer j = 0; j < node->Count(); ++j) {
                TNUXXMLNode* ref = node->Nodes(j);
                UnicodeString href;
                if (SameXMLName(ref->NodeName(), "ref") && ref->Attributes()->GetValue("href", href))
                    AReceiver->OnItem(ExpandFileName(href), nullptr, -1);
            }
        } else if (SameXMLName(node->NodeName(), "Title"))
            ASummary.Name = node->NodeValue();
        else
            ReadNodes(node, ASummary, AReceiver);
    }
}

void TORVOWPLPlaylistReader::ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver)
{
    if (!AReceiver)
        return;
    TNUXXMLDocument document;
    LoadDocument(document, TNUXXMLEncoding(mxeUTF8));
    document.Enum({"smil", "body", "seq"}, [&](TNUXXMLNode* AMedia) {
        if (AMedia->NodeName() == "media")
            AReceiver->OnItem(ExpandFileName(AMedia->Attributes()->GetValue("src")), nullptr, -1);
    });
    // Without a title the summary keeps the name it came with.
    if (TNUXXMLNode* title = document.FindNode({"smil", "head", "title"}, false))
        ASummary.Name = title->NodeValue();
}

const TUnit ORVOPlaylistsFormatsCodecsWMPUnit{"ORVO.Playlists.Formats.Codecs.WMP",
                                              [] {
                                                  PlaylistFormatManager()->Register(
                                                      u"*.wax;*.asx;*.asf;", u"WMP Playlists",
                                                      PlaylistReaderClass<TORVOASXPlaylistReader>(), nullptr);
                                                  PlaylistFormatManager()->Register(
                                                      u"*.wpl;", u"WMP Playlists",
                                                      PlaylistReaderClass<TORVOWPLPlaylistReader>(), nullptr);
                                              },
                                              nullptr};
