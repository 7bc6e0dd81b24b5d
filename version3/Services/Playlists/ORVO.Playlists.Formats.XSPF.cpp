/*
 * Turns the tracks of an XSPF document into playlist items. The loader finds the playlist element,
 * passes its title on and has each child of a track list read into a file information record,
 * whose name goes through the reader's own name expansion. The record itself is handed to the
 * receiver only when file information was asked for; otherwise just the name is.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Formats.XSPF.h"

#include <limits>

#include "Common/Common.UTF8.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOXSPFPlaylistReader)

namespace {

// Each "%XX" as that byte of UTF-8 text; empty without one, with a broken
// one, or when the bytes are no UTF-8.
UnicodeString PercentDecoded(std::u16string_view AName)
{
    if (AName.find(u'%') == std::u16string_view::npos)
        return {};
    // Bytes are gathered first and decoded together at the end, since one character may span
    // several escapes: "%C3%A9" is two bytes but one letter.
    AnsiString bytes;
    for (size_t i = 0; i < AName.size(); ++i) {
        if (AName[i] != u'%') {
            bytes += EncodeUTF8(AName.substr(i, 1));
            continue;
        }
        Byte byte = 0;
        // Both digits must lie inside the name: in "a%4" the escape starts at 1, and 1 + 2 reaches
        // the length 3, so the result is empty. "%00" is refused too.
        if (i + 2 >= AName.size() || !TNUXHexcode::Decode(AName[i + 1], AName[i + 2], byte) || byte == 0)
            return {};
        bytes += char(byte);
        i += 2;
    }
    return DecodeUTF8(bytes);
}

// Text that is no number, or a negative one, gives 0; 5000000000 is held at 4294967295 instead of
// wrapping.
Cardinal DurationOf(std::u16string_view AText)
{
    Int64 value = 0;
    if (!TryParsePlaylistInteger(AText, value) || value < 0)
        return 0;
    return Cardinal(std::min<Int64>(value, std::numeric_limits<Cardinal>::max()));
}

} // namespace

UnicodeString TORVOXSPFPlaylistReader::ExpandFileName(const UnicodeString& AName)
{
    UnicodeString name = AName;
    if (WideStartsText(name, u"file://"))
        name.erase(0, 7);
    else if (WideIsURL(name))
        return name;
    // The name as written wins when such a file exists, so a file really called "a%20b.mp3" is
    // still found. When neither form exists the written one is returned.
    const UnicodeString decoded = PercentDecoded(name);
    return !decoded.empty() && !WideFileExists(name) && WideFileExists(decoded) ? decoded : name;
}

void TORVOXSPFPlaylistReader::LoadFromStream(TStream* AStream)
{
    TNUXXMLDocument document;
    LoadDocument(AStream, document, TNUXXMLEncoding{0, 1});
    TNUXXMLNode* playlist = document.FindNode("playlist");
    if (!playlist)
        return;
    const UnicodeString base = playlist->Attributes()->GetValue("xml:base");
    // One record serves all tracks when only names are wanted, because each name is reported
    // before the next track overwrites it.
    TKUBFileInfo reused;
    for (Integer i = 0; i < playlist->Count(); ++i) {
        TNUXXMLNode* node = playlist->Nodes(i);
        if (SameAsciiText(node->Name, "title"))
            DoTitle(node);
        if (!SameAsciiText(node->Name, "trackList") || !ReadContent)
            continue;
        for (Integer j = 0; j < node->Count(); ++j) {
            if (!ReadFileInfo) {
                ReadTrack(node->Nodes(j), base, reused);
                DoItem(reused.FileName(), nullptr, -1);
                continue;
            }
            // Here the receiver gets the information object, so every track needs a record of its
            // own; a shared one would change under a receiver that holds on to it.
            auto* info = new TKUBFileInfo();
            TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(info));
            ReadTrack(node->Nodes(j), base, *info);
            DoItem(info->FileName(), keeper.Get(), -1);
        }
    }
}

void TORVOXSPFPlaylistReader::ReadTrack(TNUXXMLNode* ATrack, const UnicodeString& ABase, TKUBFileInfo& AInfo)
{
    AInfo.Clear();
    // A track without a location must not inherit the name of the track before it in the reused
    // record.
    AInfo.SetFileName({});
    UnicodeString trackNumber;
    for (Integer i = 0; i < ATrack->Count(); ++i) {
        TNUXXMLNode* node = ATrack->Nodes(i);
        const AnsiString field = SameAsciiText(node->Name, "meta") ? StringToUtf8(node->Attributes()->GetValue("rel"))
                                                                    : node->Name.str();
        const UnicodeString& text = node->Text();
        if (field == "location")
            AInfo.SetFileName(ExpandFileName(ABase + text));
        else if (field == "title")
            AInfo.SetTitle(text);
        else if (field == "creator")
            AInfo.SetArtist(text);
        else if (field == "album")
            AInfo.SetAlbum(text);
        else if (field == "duration")
            AInfo.StreamInfo.Duration = DurationOf(text);
        else if (field == "trackNum") {
            // Kept until the loop ends, since the location may come after the track number.
            trackNumber = text;
            AInfo.SetTrackNumber(text);
        } else if (field == "genre")
            AInfo.SetGenre(text);
        else if (field == "date")
            AInfo.SetDate(text);
    }
    // The virtual file of that track of the sheet.
    Int64 track = 0;
    // Track numbers count from 1 and the suffix from 0: "/a/x.cue" with track number 3 becomes
    // "/a/x.cue:2". Number 0, or text that is no number, leaves the sheet's own name.
    if (WideSameText(WideExtractFileExt(AInfo.FileName()), u".cue") && TryParsePlaylistInteger(trackNumber, track) &&
        track != 0 && track >= std::numeric_limits<Integer>::min() && track <= std::numeric_limits<Integer>::max())
        AInfo.SetFileName(AInfo.FileName() + u":" + IntToStr(track - 1));
}

const TUnit ORVOPlaylistsFormatsXSPFUnit = {
    "ORVO.Playlists.Formats.XSPF",
    [] {
        PlaylistFormats()->Register(u"*.xspf;", u"XSPF Playlist", nullptr,
                                    PlaylistReaderClass<TORVOXSPFPlaylistReader>);
    },
    nullptr,
};

} // namespace v3
