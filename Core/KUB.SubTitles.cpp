/*
 * Reads, holds, searches and writes timed lyrics and subtitles. A load clears the model, lets a
 * format parse the text into parts through Add, and sorts the parts; a save lets the format write
 * them into a borrowed string builder. Files pick their format by extension from a shared list,
 * which has to be filled by the unit's start function before files are loaded or saved. Times are
 * in milliseconds, and a negative finish means an open end. Parts are kept in order of start time,
 * which both Add and the closing of open LRC ends depend on.
 */
#include "Core/KUB.SubTitles.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "NUX/Base/NUX.Utils.Stream.h"
#include "platform/os/Encoding.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

// Only the descriptive fields and the offset are registered as properties; the parts are not among
// them.
IMPLEMENT_CLASS(TKUBSubTitles, [](TClassBuilder<TKUBSubTitles>& c) {
    c.Property(u"Album", &TKUBSubTitles::Album);
    c.Property(u"Creator", &TKUBSubTitles::Creator);
    c.Property(u"CreatorApp", &TKUBSubTitles::CreatorApp);
    c.Property(u"CreatorAppVersion", &TKUBSubTitles::CreatorAppVersion);
    c.Property(u"Lyricist", &TKUBSubTitles::Lyricist);
    c.Property(u"Offset", &TKUBSubTitles::Offset);
    c.Property(u"Title", &TKUBSubTitles::Title);
})

namespace {
constexpr char16_t SubTitlesCR = u'\r';
constexpr std::u16string_view SubTitlesLineBreak = u"\r\n";

// The list is built on the first call, so it exists whenever a registration needs it. It holds
// plain pointers and owns no format.
std::vector<const TKUBSubTitlesFormat*>& SubTitlesFormats()
{
    static std::vector<const TKUBSubTitlesFormat*> formats;
    return formats;
}

// Digits only; nothing when empty, not decimal or beyond 32 bits.
std::optional<Int64> SubTitlesDecimal(std::u16string_view AText)
{
    // Ten digits are enough for every 32-bit number and reach at most 9999999999, so the sum below
    // cannot overflow an Int64. The callers check the 32-bit range themselves, after they have
    // multiplied by their units.
    if (AText.empty() || AText.size() > 10)
        return std::nullopt;
    Int64 value = 0;
    for (char16_t c : AText) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Folds ASCII letters only; other characters must match exactly.
char16_t SubTitlesLowerLetter(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Pads to a minimum width and does not cut: 7 with two digits gives "07", while 125 stays "125".
// Callers pass no negative values, since zeros would land before the sign.
UnicodeString SubTitlesPadded(Int64 AValue, size_t ADigits)
{
    UnicodeString text = IntToStr(AValue);
    if (text.size() < ADigits)
        text.insert(0, ADigits - text.size(), u'0');
    return text;
}

// --- LRC -------------------------------------------------------------------------------

// "mm:ss", "mm:ss.hh" (hundredths) or "mm:ss.mmm"; a time beyond 32 bits is none.
std::optional<Integer> LrcTime(std::u16string_view ATag)
{
    // "01:23.45" gives 1 * 60000 + 23 * 1000 + 45 * 10 = 83450. The split is at the first colon,
    // so "01:02:03" leaves "02:03" as seconds, which is not decimal, and the tag is no time. A dot
    // with nothing after it fails in the same way.
    const size_t colon = ATag.find(u':');
    if (colon == std::u16string_view::npos)
        return std::nullopt;
    const std::u16string_view rest = ATag.substr(colon + 1);
    const size_t dot = rest.find(u'.');
    const auto minutes = SubTitlesDecimal(ATag.substr(0, colon));
    const auto seconds = SubTitlesDecimal(rest.substr(0, dot));
    std::optional<Int64> fraction = Int64(0);
    if (dot != std::u16string_view::npos) {
        const std::u16string_view digits = rest.substr(dot + 1);
        fraction = SubTitlesDecimal(digits);
        if (fraction && digits.size() == 2)
            *fraction *= 10;
    }
    if (!minutes || !seconds || !fraction || *seconds > 59 || *fraction > 999)
        return std::nullopt;
    const Int64 time = *minutes * 60000 + *seconds * 1000 + *fraction;
    if (time > std::numeric_limits<Integer>::max())
        return std::nullopt;
    return Integer(time);
}

bool LrcNamedTag(std::u16string_view ATag, std::u16string_view& AName, std::u16string_view& AValue)
{
    // The name must be one or more ASCII letters, which keeps times such as "12:30" from counting
    // as names. Only the first colon splits, so the value may be empty or hold colons of its own.
    const size_t colon = ATag.find(u':');
    if (colon == 0 || colon == std::u16string_view::npos)
        return false;
    AName = ATag.substr(0, colon);
    for (char16_t c : AName)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    AValue = ATag.substr(colon + 1);
    return true;
}

void LrcStoreTag(TKUBSubTitles* ASubTitles, std::u16string_view AName, std::u16string_view AValue)
{
    // Names are compared exactly, in lower case. An unknown name stores nothing, but the reader
    // still consumes its tag, so it does not turn up in the lyrics. An offset that is not a number
    // becomes 0.
    const UnicodeString value(AValue);
    if (AName == u"ti")
        ASubTitles->Title = value;
    else if (AName == u"al")
        ASubTitles->Album = value;
    else if (AName == u"ar")
        ASubTitles->Lyricist = value;
    else if (AName == u"by")
        ASubTitles->Creator = value;
    else if (AName == u"re")
        ASubTitles->CreatorApp = value;
    else if (AName == u"ve")
        ASubTitles->CreatorAppVersion = value;
    else if (AName == u"offset") {
        Integer offset = 0;
        ASubTitles->Offset = TryStrToInt(value, offset) ? offset : 0;
    }
}

// A single pass over LRC text. Times that open a line wait in FPending while the text after them
// runs on, over line breaks too, until the next tag that is accepted at a line start, or the end
// of the text, flushes it. So in "[00:01.00][00:05.00]La" followed by a line "[00:07.00]Lo", the
// second line's tag adds "La" at 1000 and at 5000, and the end adds "Lo" at 7000.
class TLrcReader {
public:
    TLrcReader(TKUBSubTitles* ASubTitles, std::u16string_view AText) : FSubTitles(ASubTitles), FText(AText) {}

    void Run()
    {
        size_t i = 0;
        while (i < FText.size()) {
            const char16_t c = FText[i];
            // A line break only changes the state and stays in the run, so a line without a tag
            // continues the text of the part before it.
            if (c == u'\r' || c == u'\n') {
                FState = LineStart;
                ++i;
                continue;
            }
            if (c == u'[') {
                const size_t close = NextClose(i + 1);
                if (close != std::u16string_view::npos && HandleTag(i, close)) {
                    i = close + 1;
                    FRunStart = i;
                    continue;
                }
            }
            // A "[" that opened no accepted tag is plain text. Moving on by one character lets a
            // tag that starts inside it still be found.
            FState = InsideLine;
            ++i;
        }
        Flush(FText.size());
    }

private:
    enum TState { InsideLine, LineStart, AfterTime };

    // The first "]" at or after AFrom. Each character is searched once, so
    // a text of many "[" reads in linear time.
    size_t NextClose(size_t AFrom)
    {
        // The first "]" at or after an earlier position is also the first
        // after AFrom while it lies there; searches never overlap.
        if (!FCloseKnown || (FClose != std::u16string_view::npos && FClose < AFrom)) {
            FClose = FText.find(u']', AFrom);
            FCloseKnown = true;
        }
        return FClose;
    }

    bool HandleTag(size_t AOpen, size_t AClose)
    {
        const std::u16string_view tag = FText.substr(AOpen + 1, AClose - AOpen - 1);
        // A time counts as a start only at the line start or straight after another time. The
        // first one flushes the text before it; those that follow share the coming text and must
        // not flush, or each would end up with an empty part.
        if (FState != InsideLine) {
            if (const auto time = LrcTime(tag)) {
                if (FState == LineStart)
                    Flush(AOpen);
                FPending.push_back(*time);
                FState = AfterTime;
                return true;
            }
        }
        std::u16string_view name, value;
        if (FState == LineStart && LrcNamedTag(tag, name, value)) {
            // The text so far belongs to earlier times, so it is added before the tag is stored. A
            // name tag after a time on the same line does not get here and stays text.
            Flush(AOpen);
            LrcStoreTag(FSubTitles, name, value);
            FState = InsideLine;
            return true;
        }
        // Word timing inside a line leaves the text.
        if (FState == InsideLine && LrcTime(tag))
            FRemoved.emplace_back(AOpen, AClose + 1);
        return false;
    }

    // Adds the run from FRunStart to AEnd once for each waiting time. Spaces, control characters
    // and line breaks are trimmed at its end only; those at its front are kept.
    void Flush(size_t AEnd)
    {
        size_t end = AEnd;
        while (end > FRunStart && FText[end - 1] <= u' ')
            --end;
        UnicodeString text;
        size_t from = FRunStart;
        for (const auto& [first, last] : FRemoved) {
            if (first >= end)
                break;
            if (first > from)
                text.append(FText.substr(from, first - from));
            from = std::max(from, last);
        }
        if (end > from)
            text.append(FText.substr(from, end - from));
        FRemoved.clear();
        // With times waiting, even an empty text is added, because such a part marks where the one
        // before it stops. Without times, text becomes a part at 0 and an empty run is dropped.
        if (!FPending.empty()) {
            for (Integer time : FPending)
                FSubTitles->Add(text, time, -1);
            FPending.clear();
        } else if (!text.empty())
            FSubTitles->Add(text, 0, -1);
        FRunStart = AEnd;
    }

    TKUBSubTitles* FSubTitles;
    std::u16string_view FText;
    TState FState = LineStart;
    size_t FRunStart = 0;
    std::vector<Integer> FPending;
    std::vector<std::pair<size_t, size_t>> FRemoved; // [first, last) in text order
    size_t FClose = std::u16string_view::npos;
    // Tells "not searched yet" from "searched and none left", as FClose is npos in both cases.
    bool FCloseKnown = false;
};

void LrcAppendTime(TStringBuilder& AText, Integer ATime)
{
    // Negative times are written as 0. The last digit of the milliseconds is dropped, not rounded:
    // 83456 gives "[01:23.45]".
    const Int64 time = std::max(ATime, 0);
    AText.Append(u'[')
        .Append(SubTitlesPadded(time / 60000, 2))
        .Append(u':')
        .Append(SubTitlesPadded(time % 60000 / 1000, 2))
        .Append(u'.')
        .Append(SubTitlesPadded(time % 1000 / 10, 2))
        .Append(u']');
}

// --- SRT -------------------------------------------------------------------------------

// "hh:mm:ss,mmm"; 0 when it is not four numbers or lies beyond 32 bits.
Integer SrtTime(std::u16string_view AText)
{
    Int64 pieces[4];
    size_t count = 0, from = 0;
    // The loop runs one step past the end so that the last piece is closed as well. "00:01:02,345"
    // gives 60000 + 2000 + 345 = 62345. Colon and comma both separate, wherever they stand.
    for (size_t i = 0; i <= AText.size(); ++i) {
        if (i < AText.size() && AText[i] != u':' && AText[i] != u',')
            continue;
        // A fifth piece must stop here, before it is written beyond the array.
        if (count == 4)
            return 0;
        // A piece that is not a number counts as 0 while the others keep their value:
        // "01:xx:03,500" gives 3603500.
        pieces[count++] = SubTitlesDecimal(Trim(UnicodeString(AText.substr(from, i - from)))).value_or(0);
        from = i + 1;
    }
    if (count != 4)
        return 0;
    const Int64 time = pieces[0] * 3600000 + pieces[1] * 60000 + pieces[2] * 1000 + pieces[3];
    return time > std::numeric_limits<Integer>::max() ? 0 : Integer(time);
}

void SrtAppendTime(TStringBuilder& AText, Integer ATime)
{
    const Int64 time = std::max(ATime, 0);
    AText.Append(SubTitlesPadded(time / 3600000, 2))
        .Append(u':')
        .Append(SubTitlesPadded(time % 3600000 / 60000, 2))
        .Append(u':')
        .Append(SubTitlesPadded(time % 60000 / 1000, 2))
        .Append(u',')
        .Append(SubTitlesPadded(time % 1000, 3));
}

// The result is a view into the caller's text and must not outlive it.
std::u16string_view SrtTrimmed(std::u16string_view AText)
{
    while (!AText.empty() && AText.front() < 33)
        AText.remove_prefix(1);
    while (!AText.empty() && AText.back() < 33)
        AText.remove_suffix(1);
    return AText;
}
} // namespace

// The first function registers the three formats in the order that GetFormat's indexes, GetExts
// and the extension search then follow. The second empties the list, after which every extension
// is refused.
const TUnit KUBSubTitlesUnit{"KUB.SubTitles",
                             [] {
                                 TKUBSubTitlesFormatRepository::Register(KUBSubTitlesFormatLRC());
                                 TKUBSubTitlesFormatRepository::Register(KUBSubTitlesFormatSRT());
                                 TKUBSubTitlesFormatRepository::Register(KUBSubTitlesFormatTXT());
                             },
                             [] { SubTitlesFormats().clear(); }};

// The static object lives on after the call, so the address that Register keeps stays valid. The
// same holds for the two functions below.
const TKUBSubTitlesFormat& KUBSubTitlesFormatTXT()
{
    static const TKUBSubTitlesFormatTXT format;
    return format;
}

const TKUBSubTitlesFormat& KUBSubTitlesFormatLRC()
{
    static const TKUBSubTitlesFormatLRC format;
    return format;
}

const TKUBSubTitlesFormat& KUBSubTitlesFormatSRT()
{
    static const TKUBSubTitlesFormatSRT format;
    return format;
}

// --- The model --------------------------------------------------------------------------

void TKUBSubTitles::Add(const UnicodeString& AText, Integer ATimeStart, Integer ATimeFinish)
{
    // The new part has the highest tag: it goes after every part that does
    // not start later, where sorting would put it.
    const auto place = std::upper_bound(FParts.begin(), FParts.end(), ATimeStart,
                                        [](Integer start, const auto& part) { return start < part->TimeStart; });
    // The search needs parts already sorted by start, so after changing a TimeStart directly, call
    // ValidateOrder before adding. With starts 1000 and 3000, a new part at 1000 goes between
    // them.
    FParts.insert(place, std::make_unique<TKUBSubTitlesPart>(TKUBSubTitlesPart{ATimeStart, AText, ATimeFinish, Count()}));
}

void TKUBSubTitles::Delete(Integer AIndex)
{
    // An index out of range is ignored. The tags of the remaining parts are not renumbered.
    if (AIndex >= 0 && AIndex < Count())
        FParts.erase(FParts.begin() + AIndex);
}

void TKUBSubTitles::Clear()
{
    FParts.clear();
    Album.clear();
    Creator.clear();
    CreatorApp.clear();
    CreatorAppVersion.clear();
    Lyricist.clear();
    Title.clear();
    Offset = 0;
}

void TKUBSubTitles::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TKUBSubTitles*>(ASource);
    // Another type, null and the object itself are left without effect; for the object itself, the
    // clearing below would destroy the parts before they were copied.
    if (!source || source == this)
        return;
    FParts.clear();
    // Tags are numbered anew by position, so parts with equal starts keep the order they have in
    // the source.
    for (Integer i = 0; i < source->Count(); ++i) {
        const TKUBSubTitlesPart& part = source->Part(i);
        FParts.push_back(std::make_unique<TKUBSubTitlesPart>(
            TKUBSubTitlesPart{part.TimeStart, part.Text, part.TimeFinish, i}));
    }
    Album = source->Album;
    Creator = source->Creator;
    CreatorApp = source->CreatorApp;
    CreatorAppVersion = source->CreatorAppVersion;
    Lyricist = source->Lyricist;
    Offset = source->Offset;
    Title = source->Title;
}

Integer TKUBSubTitles::Find(Integer ATime) const
{
    // The sum is made in 64 bits, since a large time plus the offset could overflow an Integer.
    const Int64 time = Int64(ATime) + Offset;
    // Searching from the back lets the latest start win where parts overlap. Both ends count as
    // inside: at 5000, a part ending at 5000 gives way to one that starts there. An open end
    // covers every later time.
    for (Integer i = Count() - 1; i >= 0; --i) {
        const TKUBSubTitlesPart& part = *FParts[size_t(i)];
        if (time >= part.TimeStart && (part.TimeFinish < 0 || part.TimeFinish >= time))
            return i;
    }
    return -1;
}

// A single part that starts at 0 is what plain text loads as, so it does not count as synced.
bool TKUBSubTitles::IsSynced() const { return Count() > 1 || (Count() == 1 && FParts[0]->TimeStart > 0); }

UnicodeString TKUBSubTitles::ToString() const
{
    UnicodeString text;
    for (const auto& part : FParts)
        text.append(part->Text).append(SubTitlesLineBreak);
    return text;
}

void TKUBSubTitles::ValidateOrder()
{
    // Equal starts fall back to the order of adding. Tags can repeat when parts were deleted
    // before others were added, and the stable sort then leaves those parts as they stand.
    std::stable_sort(FParts.begin(), FParts.end(), [](const auto& a, const auto& b) {
        return a->TimeStart != b->TimeStart ? a->TimeStart < b->TimeStart : a->Tag < b->Tag;
    });
}

void TKUBSubTitles::LoadFromText(const UnicodeString& AText, const TKUBSubTitlesFormat& AFormat)
{
    Clear();
    AFormat.Load(this, AText);
    ValidateOrder();
}

void TKUBSubTitles::LoadFromStream(TStream* AStream, const TKUBSubTitlesFormat& AFormat)
{
    // Counts from the current position and is checked before anything is read, so too large a text
    // leaves the model unchanged.
    if (AStream->Size() - AStream->Position() > KUBSubTitlesMaxTextSize)
        throw EReadError(u"Subtitles text larger than 16 MiB");
    UnicodeString text;
    StreamReadText(AStream, TEncoding::UTF8(), text);
    LoadFromText(text, AFormat);
}

void TKUBSubTitles::LoadFromFile(const UnicodeString& AFileName)
{
    // The format is chosen before the file is opened, so an unknown extension throws first.
    const TKUBSubTitlesFormat& format = TKUBSubTitlesFormatRepository::GetFormatByExt(ExtractFileExt(AFileName));
    LoadFromStream(OpenBufferedFileForReading(AFileName).get(), format);
}

UnicodeString TKUBSubTitles::SaveToText(const TKUBSubTitlesFormat& AFormat)
{
    TStringBuilder* builder = TNUXStringBuilderManager::Get(4096);
    // Gives the builder back when Save throws too. On a normal return the result string is made
    // before this destructor runs.
    struct TGiveBack {
        TStringBuilder*& Builder;
        ~TGiveBack() { TNUXStringBuilderManager::Release(Builder); }
    } giveBack{builder};
    AFormat.Save(this, *builder);
    return builder->ToString();
}

void TKUBSubTitles::SaveToStream(TStream* AStream, const TKUBSubTitlesFormat& AFormat)
{
    StreamWriteText(AStream, SaveToText(AFormat), TEncoding::UTF8(), true);
}

void TKUBSubTitles::SaveToFile(const UnicodeString& AFileName)
{
    // An unsupported extension throws here, before the saving of the file begins.
    const TKUBSubTitlesFormat& format = TKUBSubTitlesFormatRepository::GetFormatByExt(ExtractFileExt(AFileName));
    SaveBufferedFile(AFileName, [&](TStream* stream) { SaveToStream(stream, format); });
}

// --- Formats ----------------------------------------------------------------------------

void TKUBSubTitlesFormatTXT::Load(TKUBSubTitles* ASubTitles, const UnicodeString& AText) const
{
    // The whole text becomes one part from 0 to 0, which Find returns only when the time plus the
    // offset is 0.
    ASubTitles->Add(AText, 0, 0);
}

void TKUBSubTitlesFormatTXT::Save(TKUBSubTitles* ASubTitles, TStringBuilder& AText) const
{
    AText.Append(ASubTitles->ToString());
}

void TKUBSubTitlesFormatLRC::Load(TKUBSubTitles* ASubTitles, const UnicodeString& AText) const
{
    // Open ends reach to the next part, also when reading stopped early.
    struct TCloseEnds {
        TKUBSubTitles* SubTitles;
        ~TCloseEnds()
        {
            // "Next" has to mean next in time, so sorting comes first. Parts at 1000 and 5000 give
            // the first an end of 5000, and the last part keeps its open end.
            SubTitles->ValidateOrder();
            for (Integer i = 0; i + 1 < SubTitles->Count(); ++i)
                if (SubTitles->Part(i).TimeFinish < 0)
                    SubTitles->Part(i).TimeFinish = SubTitles->Part(i + 1).TimeStart;
        }
    } closeEnds{ASubTitles};
    TLrcReader(ASubTitles, AText).Run();
}

void TKUBSubTitlesFormatLRC::Save(TKUBSubTitles* ASubTitles, TStringBuilder& AText) const
{
    // Brackets in a value become "_", because the reader ends a tag at the first "]". Empty values
    // write no tag.
    const auto tag = [&](const char16_t* AName, const UnicodeString& AValue) {
        if (AValue.empty())
            return;
        UnicodeString value = AValue;
        std::replace(value.begin(), value.end(), u'[', u'_');
        std::replace(value.begin(), value.end(), u']', u'_');
        AText.Append(u'[').Append(AName).Append(u':').Append(value).Append(u']').Append(SubTitlesLineBreak);
    };
    tag(u"ti", ASubTitles->Title);
    tag(u"al", ASubTitles->Album);
    tag(u"ar", ASubTitles->Lyricist);
    if (ASubTitles->Offset != 0)
        tag(u"offset", IntToStr(ASubTitles->Offset));
    tag(u"by", ASubTitles->Creator);
    tag(u"re", ASubTitles->CreatorApp);
    tag(u"ve", ASubTitles->CreatorAppVersion);
    for (Integer i = 0; i < ASubTitles->Count(); ++i) {
        const TKUBSubTitlesPart& part = ASubTitles->Part(i);
        LrcAppendTime(AText, part.TimeStart);
        AText.Append(part.Text).Append(SubTitlesLineBreak);
        const bool last = i + 1 == ASubTitles->Count();
        // An end is written only where loading would not derive it from the next start. For a part
        // from 1000 to 3000 with the next at 5000, a line "[00:03.00]" follows, which loads as an
        // empty part that closes the one before it. With an end of 5000 nothing is written.
        if (part.TimeFinish >= 0 && (last || part.TimeFinish < ASubTitles->Part(i + 1).TimeStart)) {
            LrcAppendTime(AText, part.TimeFinish);
            AText.Append(SubTitlesLineBreak);
        }
    }
}

void TKUBSubTitlesFormatSRT::Load(TKUBSubTitles* ASubTitles, const UnicodeString& AText) const
{
    // Pairs must be joined before single line feeds are replaced. Otherwise each CR LF would
    // become two CRs, which the loop below takes for the empty line that ends a text.
    UnicodeString text = StringReplace(AText, u"\r\n", u"\r", {rfReplaceAll});
    std::replace(text.begin(), text.end(), u'\n', SubTitlesCR);
    // Each entry passes through the three states in turn: a counter line, a time line, then text
    // up to an empty line. Lines within a text stay parted by single CRs.
    enum { Counter, Time, Text } state = Counter;
    Integer start = 0, finish = 0;
    size_t from = 0;
    while (from < text.size()) {
        const std::u16string_view delimiter = state == Text ? u"\r\r" : u"\r";
        size_t end = text.find(delimiter, from);
        std::u16string_view piece;
        if (end == UnicodeString::npos) {
            // The last piece reaches to the end of the text, less its line breaks.
            end = text.size();
            piece = std::u16string_view(text).substr(from);
            while (!piece.empty() && piece.back() == SubTitlesCR)
                piece.remove_suffix(1);
        } else
            piece = std::u16string_view(text).substr(from, end - from);
        // For the last piece, the end plus the delimiter would pass the text, so it is held to the
        // size and the loop ends.
        from = std::min(end + delimiter.size(), text.size());
        switch (state) {
        case Counter:
            // Blank lines before an entry are skipped. Any other line passes as the counter, as
            // its value is not used.
            if (!SrtTrimmed(piece).empty())
                state = Time;
            break;
        case Time: {
            const size_t arrow = piece.find(u" --> ");
            // Without an arrow both times are 0 and the text is still kept. The 5 below is the
            // length of " --> ", spaces included.
            start = arrow == std::u16string_view::npos ? 0 : SrtTime(piece.substr(0, arrow));
            finish = arrow == std::u16string_view::npos ? 0 : SrtTime(piece.substr(arrow + 5));
            state = Text;
            break;
        }
        case Text:
            ASubTitles->Add(UnicodeString(piece), start, finish);
            state = Counter;
            break;
        }
    }
}

void TKUBSubTitlesFormatSRT::Save(TKUBSubTitles* ASubTitles, TStringBuilder& AText) const
{
    for (Integer i = 0; i < ASubTitles->Count(); ++i) {
        const TKUBSubTitlesPart& part = ASubTitles->Part(i);
        // Counters start at 0; the loader accepts them, since it only needs a line that is not
        // blank.
        AText.Append(IntToStr(i)).Append(SubTitlesLineBreak);
        SrtAppendTime(AText, part.TimeStart);
        AText.Append(u" --> ");
        // An open end is written as the start.
        SrtAppendTime(AText, part.TimeFinish < 0 ? part.TimeStart : part.TimeFinish);
        // Line breaks at either end of the text are cut, because the loader would take an empty
        // line for the end of the entry.
        AText.Append(SubTitlesLineBreak).Append(SrtTrimmed(part.Text)).Append(SubTitlesLineBreak);
        AText.Append(SubTitlesLineBreak);
    }
}

// --- Repository ---------------------------------------------------------------------------

void TKUBSubTitlesFormatRepository::Register(const TKUBSubTitlesFormat& AFormat)
{
    // Keeps the address only, so the format must outlive the list. Duplicates are not checked, and
    // for equal extensions the one registered first is found.
    SubTitlesFormats().push_back(&AFormat);
}

Integer TKUBSubTitlesFormatRepository::Count() { return Integer(SubTitlesFormats().size()); }

const TKUBSubTitlesFormat& TKUBSubTitlesFormatRepository::GetFormat(Integer AIndex)
{
    // An index out of range throws; a negative one turns into a huge size_t and throws as well.
    return *SubTitlesFormats().at(size_t(AIndex));
}

UnicodeString TKUBSubTitlesFormatRepository::GetExts()
{
    UnicodeString exts;
    // Each pattern is followed by ";", so the list ends with one too, and is empty when nothing is
    // registered.
    for (const TKUBSubTitlesFormat* format : SubTitlesFormats())
        exts += u"*" + format->GetExt() + u";";
    return exts;
}

const TKUBSubTitlesFormat& TKUBSubTitlesFormatRepository::GetFormatByExt(const UnicodeString& AExt)
{
    for (const TKUBSubTitlesFormat* format : SubTitlesFormats()) {
        const UnicodeString ext = format->GetExt();
        // The sizes are compared first because std::equal reads as many characters from AExt as
        // ext has.
        if (ext.size() == AExt.size() &&
            std::equal(ext.begin(), ext.end(), AExt.begin(),
                       [](char16_t a, char16_t b) { return SubTitlesLowerLetter(a) == SubTitlesLowerLetter(b); }))
            return *format;
    }
    throw ENotSupportedException(Format(u"The %s was not supported", {AExt}));
}
