#include "version3/Services/Playlists/ORVO.Playlists.Formats.M3U.h"

#include "Common/Common.PlaylistText.h"
#include "platform/rtl/NumberText.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOM3UPlaylistReader)
IMPLEMENT_CLASS(TORVOM3UPlaylistWriter)
IMPLEMENT_CLASS(TORVOM3U8PlaylistWriter)

namespace {

std::u16string_view TrimBlanks(std::u16string_view AText)
{
    while (!AText.empty() && (AText.front() == u' ' || AText.front() == u'\t'))
        AText.remove_prefix(1);
    while (!AText.empty() && (AText.back() == u' ' || AText.back() == u'\t'))
        AText.remove_suffix(1);
    return AText;
}

} // namespace

void TORVOM3UPlaylistReader::ParseText(std::u16string_view AText)
{
    bool pending = false;
    Cardinal duration = 0;
    // A view of the text, which outlives the walk: the title is copied once, into the item.
    std::u16string_view title;
    size_t position = 0;
    std::u16string_view line;
    // The lines' ends are found 16 units at a time (no fields are asked for).
    while (NextPlaylistLine(AText, position, line, std::span<std::u16string_view>())) {
        while (!line.empty() && (line.front() == u' ' || line.front() == u'\t'))
            line.remove_prefix(1);
        if (line.empty() || WideSameText(line, u"#EXTM3U"))
            continue;
        // The key before the first colon (or the whole line) is "#EXTINF":
        // it has no colon itself, so the line starts with it and the colon,
        // if any, follows at once. An entry's name is not searched through.
        constexpr size_t colon = 7;
        if (line.size() >= colon && (line.size() == colon || line[colon] == u':') &&
            WideSameText(line.substr(0, colon), u"#EXTINF")) {
            const size_t comma = line.find(u',', colon);
            if (comma != std::u16string_view::npos) {
                Int64 seconds = 0;
                duration = TryParsePlaylistInteger(TrimBlanks(line.substr(colon + 1, comma - colon - 1)), seconds)
                               ? PlaylistSecondsToDuration(seconds)
                               : 0;
                title = line.substr(comma + 1);
            }
            pending = true;
            continue;
        }
        UnicodeString name = ExpandFileName(UnicodeString(line));
        if (pending && ReadFileInfo) {
            auto* item = new TORVOPlaylistCustomItem();
            TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(item));
            item->SetFileName(std::move(name));
            item->SetTitle(title);
            item->StreamInfo.Duration = duration;
            pending = false;
            DoItem(item->FileName(), keeper.Get(), -1);
        } else
            DoItem(name, nullptr, -1);
    }
}

TORVOM3UPlaylistWriter::TORVOM3UPlaylistWriter(const UnicodeString& AFileName, bool AAbsolutePaths)
    : TORVOCustomPlaylistFormatWriter(AFileName, AAbsolutePaths)
{
    WriteLine(u"#EXTM3U");
}

void TORVOM3UPlaylistWriter::WriteItem(TKUBCustomFileInfo* AItem, Integer)
{
    // The record's texts lie apart from it: asked for together, they arrive
    // together rather than one after another.
    PrefetchPlaylistTexts({AItem->Artist(), AItem->Title(), AItem->FileName()});
    const Cardinal duration = AItem->StreamInfo.Duration;
    UnicodeString& info = BeginLine();
    info.append(u"#EXTINF:").append(duration != 0 ? UIntToStr(duration / 1000) : UnicodeString(u"-1")).append(u",");
    TKUBFileInfoUtils::AppendFileTitle(AItem, info);
    EndSingleLine();
    AppendFileName(AItem->FileName(), BeginLine());
    EndSingleLine();
}

const TUnit ORVOPlaylistsFormatsM3UUnit = {
    "ORVO.Playlists.Formats.M3U",
    [] {
        PlaylistFormats()->Register(u"*.m3u;", u"M3U Playlist", PlaylistWriterClass<TORVOM3UPlaylistWriter>,
                                    PlaylistReaderClass<TORVOM3UPlaylistReader>);
        PlaylistFormats()->Register(u"*.m3u8;", u"M3U8 Playlist", PlaylistWriterClass<TORVOM3U8PlaylistWriter>,
                                    PlaylistReaderClass<TORVOM3UPlaylistReader>);
    },
    nullptr,
};

} // namespace v3
