#include "Playlists/ORVO.Playlists.Formats.Codecs.XSPF.h"

#include <algorithm>
#include <string>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOXSPFPlaylistReader)

namespace {

bool IsXSPFDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The path of a file URI without its "file:": "//" and an empty or
// "localhost" authority go; another host stays as a network name.
std::u16string_view XSPFFileURIPath(std::u16string_view AText)
{
    if (!AText.starts_with(u"//"))
        return AText;
    const size_t slash = AText.find(u'/', 2);
    const std::u16string_view authority = AText.substr(2, slash == std::u16string_view::npos ? slash : slash - 2);
    if (!authority.empty() && !WideSameText(authority, u"localhost"))
        return AText;
    return slash == std::u16string_view::npos ? std::u16string_view() : AText.substr(slash);
}

// WideTrim's text as a view of the value.
std::u16string_view XSPFTrimmed(std::u16string_view AText)
{
    while (!AText.empty() && AText.front() < 33)
        AText.remove_prefix(1);
    while (!AText.empty() && AText.back() < 33)
        AText.remove_suffix(1);
    return AText;
}

} // namespace

UnicodeString DecodePlaylistURIEscapes(std::u16string_view AText)
{
    UnicodeString result;
    result.reserve(AText.size());
    // A run of escaped bytes is UTF-8. Most are single ASCII bytes ("%20"),
    // which start no sequence and so go straight in.
    std::string bytes;
    auto flush = [&] {
        if (!bytes.empty())
            result += Utf8ToString(bytes);
        bytes.clear();
    };
    size_t i = 0;
    for (size_t escape = AText.find(u'%'); escape != std::u16string_view::npos; escape = AText.find(u'%', i)) {
        const Integer high = escape + 2 < AText.size() ? PlaylistHexDigit(AText[escape + 1]) : -1;
        const Integer low = high >= 0 ? PlaylistHexDigit(AText[escape + 2]) : -1;
        if (escape > i || low < 0)
            flush();
        result.append(AText.substr(i, escape - i));
        if (low < 0) {
            result.push_back(u'%');
            i = escape + 1;
            continue;
        }
        const Byte byte = Byte(high << 4 | low);
        if (byte < 0x80 && bytes.empty())
            result.push_back(char16_t(byte));
        else
            bytes.push_back(char(byte));
        i = escape + 3;
    }
    flush();
    result.append(AText.substr(i));
    return result;
}

UnicodeString TORVOXSPFPlaylistReader::ExpandFileName(std::u16string_view AText)
{
    const std::u16string_view text = AText;
    if (text.size() >= 5 && WideSameText(text.substr(0, 5), u"file:")) {
        UnicodeString path = DecodePlaylistURIEscapes(XSPFFileURIPath(text.substr(5)));
        // A drive path written by another system: "file:///C:/Music/a.mp3".
        if (path.size() >= 3 && path[0] == u'/' && IsXSPFDriveLetter(path[1]) && path[2] == u':')
            path.erase(0, 1);
        return path;
    }
    if (WideIsURL(text))
        return UnicodeString(text);
    return TORVOPlaylistFormatCustomReader::ExpandFileName(DecodePlaylistURIEscapes(text));
}

void TORVOXSPFPlaylistReader::ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver)
{
    TNUXXMLDocument document;
    LoadDocument(document);
    TNUXXMLNode* playlist = document.FindNode("playlist");
    if (!playlist)
        return;
    FPlaylistBase = playlist->Attributes()->GetValue("xml:base");
    if (TNUXXMLNode* title = playlist->FindNode("title"))
        ASummary.Name = title->NodeValue();
    TNUXXMLNode* tracks = playlist->FindNode("trackList");
    if (!tracks || !AReceiver)
        return;
    for (Integer i = 0; i < tracks->Count(); ++i)
        ReadTrack(tracks->Nodes(i), AReceiver);
}

void TORVOXSPFPlaylistReader::ReadTrack(TNUXXMLNode* ATrack, IORVOPlaylistItemsReceiver* AReceiver)
{
    auto* info = new TKUBFileInfo();
    TComPtr<IKUBFileInfo> holder(New<TKUBFileInfoKeeper>(info));
    for (Integer i = 0; i < ATrack->Count(); ++i) {
        TNUXXMLNode* node = ATrack->Nodes(i);
        const UnicodeString& value = node->NodeValue();
        AnsiString rel;
        if (SamePlaylistXMLName(node->NodeName(), "meta"))
            rel = StringToUtf8(node->Attributes()->GetValue("rel"));
        const std::string_view name = rel.empty() ? std::string_view(node->NodeName()) : std::string_view(rel);
        if (name == "location") {
            // A relative reference continues the base's folder.
            const size_t baseEnd = FPlaylistBase.rfind(u'/');
            const bool relative = baseEnd != UnicodeString::npos && !value.starts_with(u'/') &&
                                  WideExtractURLScheme(value).empty() &&
                                  !WideSameText(std::u16string_view(value).substr(0, 5), u"file:");
            const std::u16string_view location = XSPFTrimmed(value);
            info->SetFileName(relative ? ExpandFileName(FPlaylistBase.substr(0, baseEnd + 1).append(location))
                                       : ExpandFileName(location));
        } else if (name == "title")
            info->SetTitle(value);
        else if (name == "creator")
            info->SetArtist(value);
        else if (name == "album")
            info->SetAlbum(value);
        else if (name == "genre")
            info->SetGenre(value);
        else if (name == "date")
            info->SetDate(value);
        else if (name == "trackNum")
            info->SetTrackNumber(value);
        else if (name == "duration")
            info->StreamInfo.Duration = Cardinal(std::max<Int64>(ParsePlaylistInteger(XSPFTrimmed(value), 0), 0));
    }
    // The n-th track of a cue sheet is its virtual file n - 1.
    const Int64 track = ParsePlaylistInteger(TKUBFileInfoTrackNumbersHelper::NumberOf(info->Track()), 0);
    if (track != 0 && WideSameText(PlaylistFileExt(info->FileName()), u".cue"))
        info->SetFileName(info->FileName() + u":" + IntToStr(track - 1));
    AReceiver->OnItem(info->FileName(), holder.Get(), -1);
}

const TUnit ORVOPlaylistsFormatsCodecsXSPFUnit{"ORVO.Playlists.Formats.Codecs.XSPF",
                                               [] {
                                                   PlaylistFormatManager()->Register(
                                                       u"*.xspf;", u"XML Sharable Playlists",
                                                       PlaylistReaderClass<TORVOXSPFPlaylistReader>(), nullptr);
                                               },
                                               nullptr};
