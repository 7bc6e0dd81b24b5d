/*
 * Turns PLS text into playlist items and items back into PLS text. Reading first gathers the entry
 * numbers that have a key and lie within the declared count, then looks up the values of each
 * number and hands the receiver one item at a time. Writing depends on call order: construction
 * puts out the section line, each item raises the shared counter, and the trailer writes that
 * counter last.
 */
#include "Playlists/ORVO.Playlists.Formats.Codecs.PLS.h"

#include <algorithm>
#include <set>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOPLSPlaylistReader)
IMPLEMENT_CLASS(TORVOPLSPlaylistWriter)

void TORVOPLSPlaylistReader::ReadContent(TORVOPlaylistSummary&, IORVOPlaylistItemsReceiver* AReceiver)
{
    if (!AReceiver)
        return;
    std::unique_ptr<TNUXIniFile, TORVOPlaylistFormatFree> ini(New<TNUXIniFile>());
    ini->LoadFromString(FData);
    const Int64 count = ParsePlaylistInteger(WideTrim(ini->ReadString(u"playlist", u"NumberOfEntries", {})), 0);
    // The numbers that have a "File" key: a count the file does not back
    // makes no entries.
    std::set<Int64> numbers;
    // The set drops repeated numbers and sorts them, so items come out by number whatever the
    // order of the keys: File3 before File1 with a count of 2 gives just entry 1.
    ini->ReadKeys(u"playlist", [&](const UnicodeString& AKey) {
        if (AKey.size() > 4 && WideSameText(std::u16string_view(AKey).substr(0, 4), u"File")) {
            const Int64 n = ParsePlaylistInteger(std::u16string_view(AKey).substr(4), 0);
            if (n >= 1 && n <= count)
                numbers.insert(n);
        }
    });
    for (Int64 n : numbers) {
        const UnicodeString number = IntToStr(n);
        const UnicodeString name = ExpandFileName(ini->ReadString(u"playlist", u"File" + number, {}));
        const Int64 length = ParsePlaylistInteger(WideTrim(ini->ReadString(u"playlist", u"Length" + number, {})), 0);
        auto* item = New<TORVOPlaylistCustomItem>();
        TComPtr<IKUBFileInfo> holder(New<TKUBFileInfoKeeper>(item));
        item->SetFileName(name);
        item->SetTitle(ini->ReadString(u"playlist", u"Title" + number, {}));
        // Seconds become milliseconds in 32 bits. The upper clamp is 4294967, whose product
        // 4294967000 still fits; a length of -1 becomes 0.
        item->StreamInfo.Duration = Cardinal(std::clamp<Int64>(length, 0, 0xFFFFFFFF / 1000) * 1000);
        AReceiver->OnItem(name, holder.Get(), -1);
    }
}

void TORVOPLSPlaylistWriter::AfterConstruction()
{
    TORVOPlaylistFormatCustomTextWriter::AfterConstruction();
    WriteString(u"[playlist]");
}

void TORVOPLSPlaylistWriter::WriteItem(TKUBCustomFileInfo* AItem, Integer)
{
    // Raised before use, so numbering starts at 1, the lowest number the reader accepts, and
    // FCount ends as the number of entries.
    const UnicodeString number = IntToStr(++FCount);
    WriteString(u"File" + number + u"=" + PrepareFileName(AItem->FileName()));
    // Whole seconds, rounded down: 215999 ms is written as 215.
    WriteString(u"Length" + number + u"=" + IntToStr(Int64(AItem->StreamInfo.Duration / 1000)));
    WriteString(u"Title" + number + u"=" + PlaylistEntryTitle(AItem));
}

void TORVOPLSPlaylistWriter::WriteTrailer()
{
    WriteString(u"NumberOfEntries=" + IntToStr(FCount));
    WriteString(u"Version=2");
}

const TUnit ORVOPlaylistsFormatsCodecsPLSUnit{"ORVO.Playlists.Formats.Codecs.PLS",
                                              [] {
                                                  PlaylistFormatManager()->Register(
                                                      u"*.pls;", u"Winamp Playlists",
                                                      PlaylistReaderClass<TORVOPLSPlaylistReader>(),
                                                      PlaylistWriterClass<TORVOPLSPlaylistWriter>());
                                              },
                                              nullptr};
