/*
 * Turns the program's own line-based playlist text into items, groups and header values, and
 * writes them back. On reading, one walk over the text hands each line to a handler chosen by the
 * key before its first colon, and the results go out through DoItem, DoCustomData and the
 * receiver's OnGroup. The writer builds the same lines and replaces beforehand the characters that
 * would end a line or shift a field. Both sides share the header key table and rely on the same
 * order of track fields, so a change to either has to be made for reading and writing together.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"

#include <array>
#include <iterator>
#include <limits>

#include "Common/Common.PlaylistText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOModernPlaylistFormatReader)
IMPLEMENT_CLASS(TORVOModernPlaylistFormatWriter)

namespace {

// The position in this table is the custom-data index that DoCustomData reports and
// WriteCustomData takes, so reordering it would give values another meaning.
constexpr std::array<const char16_t*, PlaylistCustomDataCount> HeaderKeys = {
    u"#Name", u"#Cursor", u"#ReadOnly", u"#Summary", u"#Flags", u"#Preimage",
    u"#FormatGroup", u"#FormatLine1", u"#FormatLine2", u"#SortBy", u"#ID"};

// The fields of a "#Track" value, in file order.
enum TTrackField {
    // The order is the file format itself: ParseTrack picks fields by these numbers, while
    // WriteItem follows them only through the sequence of its calls. A new field needs a change in
    // both.
    tfSwitch, tfFileName, tfArtist, tfAlbum, tfGenre, tfTitle, tfDuration, tfFileSize, tfTrack, tfDate,
    tfSampleRate, tfBitRate, tfChannels, tfDisk, tfPlaybackIndex, tfCount
};

// A decimal field kept within T's range; anything else gives 0.
template <class T>
T NumberField(std::u16string_view AText)
{
    Int64 value = 0;
    if (!TryParsePlaylistInteger(AText, value))
        return 0;
    // For an unsigned T the first test has already dropped negatives. "4294967296" read as
    // Cardinal is one above the maximum and becomes 0 instead of wrapping.
    if (value < Int64(std::numeric_limits<T>::min()) || UInt64(value) > UInt64(std::numeric_limits<T>::max()))
        return 0;
    return T(value);
}

// AText with every line break, and with ABars every "|", as AReplacement,
// appended to ALine.
void AppendEscaped(UnicodeString& ALine, std::u16string_view AText, bool ABars, char16_t AReplacement)
{
    const size_t start = ALine.size();
    ALine.append(AText);
    // Only the part just appended is scanned, so the key and colon already in ALine stay as they
    // are. The replacement is one character for one, in place.
    ReplacePlaylistBreaks(std::span(ALine).subspan(start), ABars, AReplacement);
}

// A track's line is written through a cursor into room made for it at once.
// A digit count of 64 bits, with its sign, fits in this.
constexpr size_t NumberRoom = 20;

// The decimal digits written where they go, without a text of their own.
char16_t* PutNumber(char16_t* AOut, Int64 AValue)
{
    char16_t digits[24];
    char16_t* first = std::end(digits);
    // Negating as unsigned also works for the lowest Int64, whose positive counterpart does not
    // fit in Int64. The digits are then filled in from the end of the buffer backwards.
    UInt64 rest = AValue < 0 ? 0 - UInt64(AValue) : UInt64(AValue);
    do
        *--first = char16_t(u'0' + rest % 10);
    while ((rest /= 10) != 0);
    if (AValue < 0)
        *--first = u'-';
    return std::copy(first, std::end(digits), AOut);
}

} // namespace

// An index outside the table raises an exception here, whereas WriteCustomData ignores it.
const char16_t* ModernPlaylistHeaderKey(Integer AIndex) { return HeaderKeys.at(size_t(AIndex)); }

// --- Reader ---------------------------------------------------------------------------------

void TORVOModernPlaylistFormatReader::LoadFromStream(TStream* AStream)
{
    const bool cut = !ReadContent && AStream->Size() - AStream->Position() > HeaderBytes;
    UnicodeString text = ReadText(AStream, ReadContent ? 0 : HeaderBytes);
    // The last line may be cut: a shortened value is no value.
    if (cut) {
        // Everything after the last line break is dropped. If the first HeaderBytes hold no break
        // at all, nothing is left to parse.
        const size_t end = text.find_last_of(u"\r\n");
        text.resize(end == UnicodeString::npos ? 0 : end + 1);
    }
    ParseText(text);
}

void TORVOModernPlaylistFormatReader::ParseText(std::u16string_view AText)
{
    size_t position = 0;
    std::u16string_view line;
    // A track's fields come with its line, from the one walk over the text.
    std::array<std::u16string_view, tfCount> fields;
    while (NextPlaylistLine(AText, position, line, fields) && !line.empty()) {
        // Only the first colon separates, so a value may hold more of them, as the drive letter in
        // "#Track:1|C:\a.mp3" does. Lines without a key or without a colon are skipped.
        const size_t colon = line.find(u':');
        if (colon == 0 || colon == std::u16string_view::npos)
            continue;
        const std::u16string_view key = line.substr(0, colon);
        const std::u16string_view value = line.substr(colon + 1);
        if (WideSameText(key, u"#Track")) {
            if (ReadContent && !value.empty())
                try {
                    // The key has no "|": the first field starts with it.
                    fields[tfSwitch].remove_prefix(colon + 1);
                    ParseTrack(fields);
                } catch (const Exception&) {
                    // A line that cannot become an item is skipped.
                }
        } else if (WideSameText(key, u"#Group")) {
            if (ReadContent) {
                // The last bar separates the flag, since a name may hold bars itself: "A|B|1" is
                // the expanded group "A|B". Without a bar the whole value is the flag and the name
                // is empty.
                const size_t bar = value.rfind(u'|');
                const bool split = bar != std::u16string_view::npos;
                const std::u16string_view name = split ? value.substr(0, bar) : std::u16string_view();
                const std::u16string_view flag = split ? value.substr(bar + 1) : value;
                if (Receiver)
                    Receiver->OnGroup(UnicodeString(name), NumberField<Integer>(flag) != 0);
            }
        } else if (ReadCustomData)
            ParseCustomData(key, value);
    }
}

void TORVOModernPlaylistFormatReader::ParseTrack(std::span<const std::u16string_view> AFields)
{
    // Without file information only the name is passed on, with no playback index, and FItemCount
    // does not move.
    if (!ReadFileInfo) {
        DoItem(ExpandFileName(UnicodeString(AFields[tfFileName])), nullptr, -1);
        return;
    }
    auto* item = new TORVOPlaylistCustomItem();
    TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(item));
    // Only an exact "0" switches the item off; an empty or unknown value leaves it on.
    item->SetFlag(pifSwitch, AFields[tfSwitch] != u"0");
    item->SetFileName(ExpandFileName(UnicodeString(AFields[tfFileName])));
    item->SetArtist(AFields[tfArtist]);
    item->SetAlbum(AFields[tfAlbum]);
    item->SetGenre(AFields[tfGenre]);
    item->SetTitle(AFields[tfTitle]);
    item->SetTrack(AFields[tfTrack]);
    item->SetDate(AFields[tfDate]);
    item->SetDisk(AFields[tfDisk]);
    item->StreamInfo.Duration = NumberField<Cardinal>(AFields[tfDuration]);
    item->SetFileSize(NumberField<Int64>(AFields[tfFileSize]));
    item->StreamInfo.Size = item->FileSize();
    item->StreamInfo.SampleRate = NumberField<Cardinal>(AFields[tfSampleRate]);
    item->StreamInfo.BitRate = NumberField<Cardinal>(AFields[tfBitRate]);
    item->StreamInfo.Channels = NumberField<Cardinal>(AFields[tfChannels]);
    Int64 index = 0;
    // A playback index that is missing or does not fit in Integer is replaced by the item's
    // position among those read so far, so the first such item of a list gets 0.
    const bool hasIndex = TryParsePlaylistInteger(AFields[tfPlaybackIndex], index) &&
                          index >= std::numeric_limits<Integer>::min() && index <= std::numeric_limits<Integer>::max();
    DoItem(item->FileName(), keeper.Get(), hasIndex ? Integer(index) : FItemCount);
    ++FItemCount;
}

void TORVOModernPlaylistFormatReader::ParseCustomData(std::u16string_view AKey, std::u16string_view AValue)
{
    // The extra pass at -1 tries the key matched last before the table is searched from its start.
    // The keys differ from each other, so this affects only the speed, not the result. A key not
    // in the table is ignored.
    for (Integer i = -1; i < PlaylistCustomDataCount; ++i) {
        const Integer index = i < 0 ? FLastHeaderKey : i;
        if (WideSameText(AKey, HeaderKeys[size_t(index)])) {
            FLastHeaderKey = index;
            DoCustomData(index, UnicodeString(AValue));
            return;
        }
    }
}

// --- Writer ---------------------------------------------------------------------------------

void TORVOModernPlaylistFormatWriter::WriteCustomData(Integer AIndex, const UnicodeString& AValue)
{
    if (AIndex < 0 || AIndex >= PlaylistCustomDataCount)
        return;
    UnicodeString line = UnicodeString(HeaderKeys[size_t(AIndex)]) + u":";
    // Bars may stay, because the reader takes all that follows the colon as one value.
    AppendEscaped(line, AValue, false, u' ');
    WriteLine(line);
}

void TORVOModernPlaylistFormatWriter::WriteGroup(const UnicodeString& AName, bool AExpanded)
{
    UnicodeString line = u"#Group:";
    AppendEscaped(line, AName, false, u'_');
    WriteLine(line + (AExpanded ? u"|1" : u"|0"));
}

void TORVOModernPlaylistFormatWriter::WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackIndex)
{
    // An item of another class has no switch flag to ask for and is written as switched on.
    const auto* item = dynamic_cast<const TORVOPlaylistCustomItem*>(AItem);
    PrefetchPlaylistTexts({AItem->FileName(), AItem->Artist(), AItem->Album(), AItem->Genre(), AItem->Title(),
                           AItem->Track(), AItem->Date(), AItem->Disk()});
    // Holds the relative name for as long as the view below points into it; it has to live until
    // the text has been copied into the line.
    UnicodeString relativeName;
    const std::u16string_view name =
        AbsolutePaths() ? std::u16string_view(AItem->FileName()) : (relativeName = MakeFileName(AItem->FileName()));
    const std::array<std::u16string_view, 8> texts = {name, AItem->Artist(), AItem->Album(), AItem->Genre(),
                                                     AItem->Title(), AItem->Track(), AItem->Date(), AItem->Disk()};
    constexpr std::u16string_view key = u"#Track:1";
    // An upper bound: 8 for the key, 14 bars and 6 numbers of 20 characters make 142, plus the
    // texts. The code below writes through a bare pointer without checks, so a further field must
    // be counted here too.
    size_t room = key.size() + tfCount - 1 + 6 * NumberRoom;
    for (std::u16string_view text : texts)
        room += text.size();
    const TKUBStreamInfo& stream = AItem->StreamInfo;
    // The line is made where it goes in the text, then cut to what it took.
    UnicodeString& line = BeginLine();
    const size_t start = line.size();
    // From here until the final cut the line must not grow, since out, fields and bars point into
    // its buffer.
    line.resize(start + room);
    char16_t* out = std::copy(key.begin(), key.end(), line.data() + start);
    // Overwrites the "1" that ends the key, which is the first field's value.
    if (item && !item->HasFlag(pifSwitch))
        out[-1] = u'0';
    // The fields' own "|" are put after one scan of the whole line makes
    // what would end the line or a field "_" (the numbers hold none).
    char16_t* const fields = out;
    std::array<char16_t*, tfCount - 1> bars;
    auto bar = bars.begin();
    // Each helper leaves one place free for the bar before its field and remembers where it is.
    // There must be exactly as many calls as bars has room for, 14.
    auto putText = [&](std::u16string_view AText) {
        *bar++ = out++;
        out = std::copy(AText.begin(), AText.end(), out);
    };
    auto putNumber = [&](Int64 AValue) {
        *bar++ = out++;
        out = PutNumber(out, AValue);
    };
    // The calls follow TTrackField, not the order of texts: track, date and disk stand between the
    // numbers.
    putText(texts[0]);
    putText(texts[1]);
    putText(texts[2]);
    putText(texts[3]);
    putText(texts[4]);
    putNumber(stream.Duration);
    putNumber(AItem->FileSize());
    putText(texts[5]);
    putText(texts[6]);
    putNumber(stream.SampleRate);
    putNumber(stream.BitRate);
    putNumber(stream.Channels);
    putText(texts[7]);
    putNumber(APlaybackIndex);
    // This has to come before the bars are set, or they would be replaced as well. An artist "A|B"
    // becomes "A_B" and the line keeps its 15 fields.
    ReplacePlaylistBreaks(std::span(fields, out), true, u'_');
    for (char16_t* at : bars)
        *at = u'|';
    line.resize(size_t(out - line.data()));
    EndLine();
}

const TUnit ORVOPlaylistsFormatsORVOPLUnit = {
    "ORVO.Playlists.Formats.ORVOPL",
    [] {
        PlaylistFormats()->Register(u"*.orvopl;", u"ORVO3 Playlist",
                                    PlaylistWriterClass<TORVOModernPlaylistFormatWriter>,
                                    PlaylistReaderClass<TORVOModernPlaylistFormatReader>);
    },
    nullptr,
};

} // namespace v3
