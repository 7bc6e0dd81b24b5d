/*
 * Reads and writes playlists kept as numbered keys in an INI section. The reader decodes the
 * stream, lets the INI store split it into sections, gathers the keys of the playlist section in a
 * map and then asks for the file, title and length of each number from 1 up. The writer puts out
 * the section line on construction, three lines per item under a running number, and the total in
 * the trailer, which therefore has to come after the last item.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Formats.PLS.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOPLSPlaylistReader)
IMPLEMENT_CLASS(TORVOPLSPlaylistWriter)

namespace {

constexpr const char16_t* Section = u"playlist";

// The INI store over a text decoded as the other text playlists are.
class TPLSIniFile : public TNUXIniFile {
public:
    void LoadFromText(const UnicodeString& AText)
    {
        Clear();
        ParseText(AText.data(), Integer(AText.size()));
    }
};

// The keys of the first "playlist" section, found by name in one pass (a
// list of many entries asks for every key once). The first line of a key
// counts, as in the INI store.
class TPLSKeys {
public:
    explicit TPLSKeys(TNUXIniFile* AIni)
    {
        // Later sections of the same name are not looked at, and without such a section the map
        // stays empty and the count 0.
        for (Integer s = 0; s < AIni->GetSectionCount(); ++s) {
            if (!WideSameText(AIni->GetName(s), Section))
                continue;
            auto* section = static_cast<TNUXIniFileSection*>(AIni->Sections().GetItem(s));
            for (Integer i = 0; i < section->Count(); ++i) {
                const std::u16string_view line = section->Line(i);
                const size_t equals = line.find(u'=');
                if (equals == 0 || equals == std::u16string_view::npos)
                    continue;
                // Keys are stored in lower case, so "File1" and "FILE1" are the same and lookups
                // must pass lower-case names. try_emplace leaves an existing value alone, which
                // makes the first line win.
                FValues.try_emplace(WideLowerCase(line.substr(0, equals)), line.substr(equals + 1));
                // Counts repeated keys too: it is an upper limit for the reader's loop, not the
                // number of distinct keys.
                ++FCount;
            }
            break;
        }
    }
    Integer Count() const { return FCount; }
    UnicodeString Value(const UnicodeString& ALowerKey) const
    {
        const auto found = FValues.find(ALowerKey);
        return found == FValues.end() ? UnicodeString() : found->second;
    }
    // Blanks around the digits are allowed; anything else gives 0.
    Int64 Number(const UnicodeString& ALowerKey) const
    {
        const UnicodeString text = Value(ALowerKey);
        std::u16string_view digits = text;
        while (!digits.empty() && digits.front() == u' ')
            digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == u' ')
            digits.remove_suffix(1);
        Int64 value = 0;
        return TryParsePlaylistInteger(digits, value) ? value : 0;
    }

private:
    std::unordered_map<UnicodeString, UnicodeString> FValues;
    Integer FCount = 0;
};

} // namespace

void TORVOPLSPlaylistReader::LoadFromStream(TStream* AStream)
{
    std::unique_ptr<TPLSIniFile, TORVOPlaylistFormatFree> ini(New<TPLSIniFile>());
    ini->LoadFromText(ReadText(AStream));
    const TPLSKeys keys(ini.get());
    // The stated number is not relied on: a file of 8 key lines that claims 2000000000 entries is
    // walked 8 times at most. A negative, missing or unreadable number gives no entries.
    const Int64 count = std::clamp<Int64>(keys.Number(u"numberofentries"), 0, keys.Count());
    for (Int64 i = 1; i <= count; ++i) {
        const UnicodeString n = IntToStr(i);
        // Numbers start at 1. A gap in them does not end the loop; that entry is passed on with
        // what an empty name expands to.
        const UnicodeString name = ExpandFileName(keys.Value(u"file" + n));
        if (!ReadFileInfo) {
            DoItem(name, nullptr, -1);
            continue;
        }
        auto* item = new TORVOPlaylistCustomItem();
        TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(item));
        item->SetFileName(name);
        item->SetTitle(keys.Value(u"title" + n));
        item->StreamInfo.Duration = PlaylistSecondsToDuration(keys.Number(u"length" + n));
        DoItem(item->FileName(), keeper.Get(), -1);
    }
}

TORVOPLSPlaylistWriter::TORVOPLSPlaylistWriter(const UnicodeString& AFileName, bool AAbsolutePaths)
    : TORVOCustomPlaylistFormatWriter(AFileName, AAbsolutePaths)
{
    WriteLine(u"[playlist]");
}

void TORVOPLSPlaylistWriter::WriteItem(TKUBCustomFileInfo* AItem, Integer)
{
    // Raised before use, so the first item is number 1 and FCount ends as the total for the
    // trailer.
    const UnicodeString n = IntToStr(++FCount);
    // A line break inside a name or title would start a new line in the section, so both are
    // brought to a single line first.
    WriteLine(u"File" + n + u"=" + PlaylistSingleLine(MakeFileName(AItem->FileName())));
    // Whole seconds, the rest is cut off: a duration of 215900 is written as 215.
    WriteLine(u"Length" + n + u"=" + UIntToStr(AItem->StreamInfo.Duration / 1000));
    WriteLine(u"Title" + n + u"=" + PlaylistSingleLine(TKUBFileInfoUtils::GetFileTitle(AItem)));
}

void TORVOPLSPlaylistWriter::WriteTrailer()
{
    WriteLine(u"NumberOfEntries=" + IntToStr(FCount));
    WriteLine(u"Version=2");
}

const TUnit ORVOPlaylistsFormatsPLSUnit = {
    "ORVO.Playlists.Formats.PLS",
    [] {
        PlaylistFormats()->Register(u"*.pls;", u"Winamp Playlist", PlaylistWriterClass<TORVOPLSPlaylistWriter>,
                                    PlaylistReaderClass<TORVOPLSPlaylistReader>);
    },
    nullptr,
};

} // namespace v3
