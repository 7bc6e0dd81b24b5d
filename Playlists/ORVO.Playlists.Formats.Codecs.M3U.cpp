#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"

#include <algorithm>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOM3UPlaylistReader)
IMPLEMENT_CLASS(TORVOM3UPlaylistWriter)
IMPLEMENT_CLASS(TORVOM3U8PlaylistWriter)

UnicodeString PlaylistEntryTitle(const TKUBCustomFileInfo* AItem)
{
    UnicodeString title = TKUBFileInfoUtils::GetFileTitle(AItem);
    ReplacePlaylistBreaks(title, false, u' ');
    return title;
}

void TORVOM3UPlaylistReader::ReadContent(TORVOPlaylistSummary&, IORVOPlaylistItemsReceiver* AReceiver)
{
    if (!AReceiver)
        return;
    // Durations above this many seconds do not fit the milliseconds kept.
    constexpr Int64 maxSeconds = 0xFFFFFFFF / 1000;
    const std::u16string_view text = FData;
    size_t position = 0;
    std::u16string_view token;
    Int64 seconds = 0;
    UnicodeString title;
    bool hasInfo = false;
    while (NextPlaylistLine(text, position, token)) {
        const size_t start = token.find_first_not_of(std::u16string_view(u" \t\0", 3));
        token = start == std::u16string_view::npos ? std::u16string_view() : token.substr(start);
        const size_t colon = token.find(u':');
        if (WideSameText(token, u"#EXTM3U"))
            continue;
        if (colon != std::u16string_view::npos && WideSameText(token.substr(0, colon), u"#EXTINF")) {
            hasInfo = true;
            const size_t comma = token.find(u',', colon);
            if (comma != std::u16string_view::npos) {
                seconds = std::clamp<Int64>(ParsePlaylistInteger(WideTrim(token.substr(colon + 1, comma - colon - 1)), 0),
                                            0, maxSeconds);
                title = UnicodeString(token.substr(comma + 1));
            }
            continue;
        }
        if (token.empty() || token[0] == u'#')
            continue;
        const UnicodeString name = ExpandFileName(token);
        if (!std::exchange(hasInfo, false)) {
            AReceiver->OnItem(name, nullptr, -1);
            continue;
        }
        auto* item = New<TORVOPlaylistCustomItem>();
        TComPtr<IKUBFileInfo> holder(New<TKUBFileInfoKeeper>(item));
        item->SetFileName(name);
        item->SetTitle(title);
        item->StreamInfo.Duration = Cardinal(seconds * 1000);
        AReceiver->OnItem(item->FileName(), holder.Get(), -1);
    }
}

void TORVOM3UPlaylistWriter::AfterConstruction()
{
    TORVOPlaylistFormatCustomTextWriter::AfterConstruction();
    WriteString(u"#EXTM3U");
}

void TORVOM3UPlaylistWriter::WriteItem(TKUBCustomFileInfo* AItem, Integer)
{
    const Cardinal duration = AItem->StreamInfo.Duration;
    WriteString(u"#EXTINF:" + IntToStr(duration ? Int64(duration / 1000) : -1) + u"," + PlaylistEntryTitle(AItem));
    WriteString(PrepareFileName(AItem->FileName()));
}

const TUnit ORVOPlaylistsFormatsCodecsM3UUnit{
    "ORVO.Playlists.Formats.Codecs.M3U",
    [] {
        PlaylistFormatManager()->Register(u"*.m3u;", u"M3U Playlists", PlaylistReaderClass<TORVOM3UPlaylistReader>(),
                                          PlaylistWriterClass<TORVOM3UPlaylistWriter>());
        PlaylistFormatManager()->Register(u"*.m3u8;", u"M3U Playlists (Unicode)",
                                          PlaylistReaderClass<TORVOM3UPlaylistReader>(),
                                          PlaylistWriterClass<TORVOM3U8PlaylistWriter>());
    },
    nullptr};
