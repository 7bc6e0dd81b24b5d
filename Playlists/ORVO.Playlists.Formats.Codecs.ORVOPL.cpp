#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL.h"

#include <array>

#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TORVOModernPlaylistFormatReader)

namespace {

// The fields of a "#Track" value, in file order.
enum TORVOPLField : Integer {
    oplActive, oplFileName, oplArtist, oplAlbum, oplGenre, oplTitle, oplDuration, oplFileSize, oplTrackNumber,
    oplDate, oplSampleRate, oplBitRate, oplChannels, oplDiskNumber, oplQueueIndex, oplFieldCount
};

} // namespace

void TORVOModernPlaylistFormatReader::ReadContent(TORVOPlaylistSummary& ASummary,
                                                  IORVOPlaylistItemsReceiver* AReceiver)
{
    const std::u16string_view text = FData;
    size_t position = 0;
    std::u16string_view line;
    while (NextPlaylistLine(text, position, line) && !line.empty()) {
        const size_t colon = line.find(u':');
        const std::u16string_view key = line.substr(0, colon);
        const std::u16string_view value = colon == std::u16string_view::npos ? std::u16string_view() : line.substr(colon + 1);
        if (key.empty())
            continue;
        if (WideSameText(key, u"#Name"))
            ASummary.Name = UnicodeString(value);
        else if (WideSameText(key, u"#ID"))
            ASummary.ID = UnicodeString(value);
        else if (WideSameText(key, u"#Cursor"))
            ASummary.PlaybackCursor = Integer(ParsePlaylistInteger(value, 0));
        else if (WideSameText(key, u"#ReadOnly"))
            ASummary.ReadOnly = ParsePlaylistInteger(value, 0) != 0;
        else if (WideSameText(key, u"#SortBy"))
            ASummary.SortingTemplate = UnicodeString(value);
        else if (!AReceiver)
            continue;
        else if (WideSameText(key, u"#Group")) {
            const size_t bar = value.rfind(u'|');
            const std::u16string_view name = bar == std::u16string_view::npos ? std::u16string_view() : value.substr(0, bar);
            const std::u16string_view flag = bar == std::u16string_view::npos ? value : value.substr(bar + 1);
            AReceiver->OnGroup(UnicodeString(name), ParsePlaylistInteger(flag, 0) != 0);
        } else if (WideSameText(key, u"#Track") && !value.empty())
            ReadTrack(value, AReceiver);
    }
}

void TORVOModernPlaylistFormatReader::ReadTrack(std::u16string_view AValue, IORVOPlaylistItemsReceiver* AReceiver)
{
    std::array<std::u16string_view, oplFieldCount> fields;
    SplitPlaylistFields(AValue, fields);
    TComPtr<IKUBFileInfo> holder;
    TORVOPlaylistCustomItem* item = nullptr;
    try {
        item = New<TORVOPlaylistCustomItem>();
        holder = New<TKUBFileInfoKeeper>(item);
        item->SetIsActive(fields[oplActive] != u"0");
        item->SetFileName(ExpandFileName(fields[oplFileName]));
        item->SetArtist(UnicodeString(fields[oplArtist]));
        item->SetAlbum(UnicodeString(fields[oplAlbum]));
        item->SetGenre(UnicodeString(fields[oplGenre]));
        item->SetTitle(UnicodeString(fields[oplTitle]));
        item->StreamInfo.Duration = Cardinal(ParsePlaylistInteger(fields[oplDuration], 0));
        item->SetFileSize(ParsePlaylistInteger(fields[oplFileSize], 0));
        item->StreamInfo.Size = item->FileSize();
        item->SetTrackNumber(UnicodeString(fields[oplTrackNumber]));
        item->SetDate(UnicodeString(fields[oplDate]));
        item->StreamInfo.SampleRate = Cardinal(ParsePlaylistInteger(fields[oplSampleRate], 0));
        item->StreamInfo.BitRate = Cardinal(ParsePlaylistInteger(fields[oplBitRate], 0));
        item->StreamInfo.Channels = Integer(ParsePlaylistInteger(fields[oplChannels], 0));
        item->SetDiskNumber(UnicodeString(fields[oplDiskNumber]));
    } catch (const Exception&) {
        return;
    }
    AReceiver->OnItem(item->FileName(), holder.Get(), Integer(ParsePlaylistInteger(fields[oplQueueIndex], FIndex)));
    ++FIndex;
}

const TUnit ORVOPlaylistsFormatsCodecsORVOPLUnit{"ORVO.Playlists.Formats.Codecs.ORVOPL",
                                                 [] {
                                                     PlaylistFormatManager()->Register(
                                                         u"*.orvopl;", u"ORVO3 Playlists",
                                                         PlaylistReaderClass<TORVOModernPlaylistFormatReader>(),
                                                         nullptr);
                                                 },
                                                 nullptr};
