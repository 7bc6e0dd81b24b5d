/*
 * Turns format templates into text for one media record at a time, and uses the same templates as
 * sort orders. RegisterFunctions ties names to methods and field macros that read the record
 * attached by SetInfo, so one compiled template serves many records. Evaluate compiles and returns
 * the text; Compare and the sort key methods work on the tree already compiled, split into parts
 * by SortParts. Evaluate, Compare and SortKey detach the record again when they end.
 */
#include "Media/KUB.FileInfo.Formatter.h"

#include <algorithm>
#include <mutex>
#include <random>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TKUBFileInfoFormatterReverseMacro)
IMPLEMENT_CLASS(TKUBFileInfoFormatter)
IMPLEMENT_CLASS(TKUBFileInfoPreview)

// A macro that yields one stored text field of the record.
class TKUBFileInfoFieldMacro : public TNUXFormatStringMacroEvalFunction {
public:
    // One class serves the plain text fields; an instance differs from the others by its name and
    // field number.
    TKUBFileInfoFieldMacro(UnicodeString AName, Byte ACategory, TKUBFileInfoFormatter* AOwner, Integer AField)
        : TNUXFormatStringMacroEvalFunction(std::move(AName), ACategory, {}), FOwner(AOwner), FField(AField)
    {
        FMacroProc = TNUXFormatStringMacroProc(this, &TKUBFileInfoFieldMacro::AppendFieldText);
    }

private:
    // Asks the owner for the record at evaluation time, so a macro registered once follows each
    // SetInfo.
    void AppendFieldText(UnicodeString& AText) { AText += FOwner->Info()->GetFieldText(FField); }

    TKUBFileInfoFormatter* FOwner;
    Integer FField;
};

namespace {
constexpr Byte FileInfoTrackCategory = 10;
constexpr Byte FileInfoFileCategory = 11;
// Random without an argument gives 0 to 99.
constexpr Integer FileInfoRandomDefault = 100;

// The prefixes that sort behind the name, as the tail spells them.
constexpr std::u16string_view FileInfoPrefixes[] = {u"The ", u"A "};

// Which prefix X starts with, ignoring case; empty for none.
std::u16string_view FileInfoPrefixOf(std::u16string_view X)
{
    // The blank in the prefix keeps "Theatre" from matching, and the longer-than test keeps a text
    // that is nothing but a prefix whole, so trimming does not leave an empty name.
    for (std::u16string_view prefix : FileInfoPrefixes)
        if (X.size() > prefix.size() && WideStartsWith(X, prefix, true))
            return prefix;
    return {};
}

// Leaves the formatter without a record when the call ends, however it ends.
struct TFileInfoDetach {
    // A reference to the formatter's own pointer, so the destructor clears the member itself. It
    // runs on exceptions too, and the formatter does not keep a pointer to a record that its
    // caller may free.
    TKUBCustomFileInfo*& Info;
    ~TFileInfoDetach() { Info = nullptr; }
};

Integer FileInfoRandom(Integer ARange)
{
    // The generator is shared by the callers in the process and changes with each number drawn, so
    // the lock guards it. ARange must be at least 1, or the bounds of the distribution are
    // reversed.
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard guard(lock);
    return std::uniform_int_distribution<Integer>(0, ARange - 1)(generator);
}
} // namespace

TKUBFileInfoFormatterReverseMacro::TKUBFileInfoFormatterReverseMacro()
    : TNUXExpressionEvalFunction(u"!", {}, 0, false, 0)
{
    // The marker yields an empty text, so it adds nothing when the template is evaluated as text.
    // Its meaning lies in its class, which SortParts looks for.
    FProc = TNUXExpressionEvalProc(this, &TKUBFileInfoFormatterReverseMacro::Nothing);
}

void TKUBFileInfoFormatterReverseMacro::Nothing(TNUXExpressionElements*, Variant& AResult) { AResult = UnicodeString(); }

// --- Formatter --------------------------------------------------------------

TKUBFileInfoFormatter::TKUBFileInfoFormatter() : FEmptyInfo(New<TKUBCustomFileInfo>())
{
    FShowCompileErrors = false;
}

TKUBFileInfoFormatter::~TKUBFileInfoFormatter() { Free(FEmptyInfo); }

// The "!" marker is a sort direction and has no value to show, so it alone is reported as not
// visible.
bool TKUBFileInfoFormatter::IsMacroVisible(const TNUXExpressionEvalFunction* AFunction) const
{
    return !AFunction->InheritsFrom(TKUBFileInfoFormatterReverseMacro::StaticClass());
}

void TKUBFileInfoFormatter::RegisterFunctions()
{
    TNUXFormatString::RegisterFunctions();
    AddFunction(New<TKUBFileInfoFormatterReverseMacro>());

    using P = TNUXExpressionEvalProc;
    // Random and Today are registered with -1 arguments and test the count themselves. The two
    // prefix functions are registered with 1 and read their argument without a test, so the two
    // places must change together.
    RegisterFunction(u"Random", P(this, &TKUBFileInfoFormatter::DoRandom), -1, false, 0);
    RegisterFunction(u"Today", P(this, &TKUBFileInfoFormatter::DoToday), -1, false, 0);
    RegisterFunction(u"PrefixToTail", P(this, &TKUBFileInfoFormatter::DoPrefixToTail), 1, true, 3);
    RegisterFunction(u"PrefixTrim", P(this, &TKUBFileInfoFormatter::DoPrefixTrim), 1, true, 3);

    // Fields whose stored text is the result go through this helper. Values that are computed,
    // formatted or split into number and total have a method of their own and use the next one.
    auto field = [this](const char16_t* AName, Integer AField) {
        AddFunction(New<TKUBFileInfoFieldMacro>(AName, FileInfoTrackCategory, this, AField));
    };
    auto track = [this](const char16_t* AName, void (TKUBFileInfoFormatter::*AMacro)(UnicodeString&)) {
        RegisterMacro(AName, FileInfoTrackCategory, TNUXFormatStringMacroProc(this, AMacro));
    };
    auto file = [this](const char16_t* AName, void (TKUBFileInfoFormatter::*AMacro)(UnicodeString&)) {
        RegisterMacro(AName, FileInfoFileCategory, TNUXFormatStringMacroProc(this, AMacro));
    };
    field(u"Album", fiAlbum);
    field(u"AlbumArtist", fiAlbumArtist);
    field(u"AlbumGain", fiAlbumGain);
    field(u"Artist", fiArtist);
    track(u"Bitrate", &TKUBFileInfoFormatter::MacroBitrate);
    track(u"BitDepth", &TKUBFileInfoFormatter::MacroBitDepth);
    track(u"BPM", &TKUBFileInfoFormatter::MacroBPM);
    field(u"Catalog", fiCatalog);
    track(u"Channels", &TKUBFileInfoFormatter::MacroChannels);
    field(u"Comment", fiComment);
    field(u"Composer", fiComposer);
    field(u"Conductor", fiConductor);
    field(u"Copyright", fiCopyright);
    track(u"DiskNumber", &TKUBFileInfoFormatter::MacroDiskNumber);
    track(u"DiskTotal", &TKUBFileInfoFormatter::MacroDiskTotal);
    track(u"Duration", &TKUBFileInfoFormatter::MacroDuration);
    field(u"EncodedBy", fiEncodedBy);
    field(u"Genre", fiGenre);
    track(u"Index", &TKUBFileInfoFormatter::MacroIndex);
    field(u"ISRC", fiISRC);
    field(u"Link", fiLink);
    field(u"Lyricist", fiLyricist);
    field(u"Lyrics", fiLyrics);
    field(u"Mood", fiMood);
    field(u"Publisher", fiPublisher);
    track(u"SampleRate", &TKUBFileInfoFormatter::MacroSampleRate);
    track(u"Title", &TKUBFileInfoFormatter::MacroTitle);
    field(u"TrackGain", fiTrackGain);
    track(u"TrackNumber", &TKUBFileInfoFormatter::MacroTrackNumber);
    track(u"TrackTotal", &TKUBFileInfoFormatter::MacroTrackTotal);
    // Year reads the date field; there is no separate field for the year here.
    field(u"Year", fiDate);

    file(u"FileCreatedDate", &TKUBFileInfoFormatter::MacroFileCreatedDate);
    file(u"FileCreatedTime", &TKUBFileInfoFormatter::MacroFileCreatedTime);
    file(u"FileDir", &TKUBFileInfoFormatter::MacroFileDir);
    file(u"FileFormat", &TKUBFileInfoFormatter::MacroFileFormat);
    file(u"FileParentDir", &TKUBFileInfoFormatter::MacroFileParentDir);
    file(u"FileModifiedDate", &TKUBFileInfoFormatter::MacroFileModifiedDate);
    file(u"FileModifiedTime", &TKUBFileInfoFormatter::MacroFileModifiedTime);
    file(u"FileName", &TKUBFileInfoFormatter::MacroFileName);
    file(u"FileSize", &TKUBFileInfoFormatter::MacroFileSize);

    static constexpr std::pair<const char16_t*, const char16_t*> aliases[] = {
        {u"A", u"Album"}, {u"B", u"Bitrate"}, {u"C", u"Channels"}, {u"D", u"FileDir"},
        {u"E", u"FileFormat"}, {u"F", u"FileName"}, {u"G", u"Genre"}, {u"H", u"SampleRate"},
        {u"L", u"Duration"}, {u"R", u"Artist"}, {u"S", u"FileSize"}, {u"T", u"Title"},
        {u"Y", u"Year"}, {u"dc", u"FileCreatedDate"}, {u"dm", u"FileModifiedDate"}, {u"dn", u"DiskNumber"},
        {u"in", u"Index"}, {u"pd", u"FileParentDir"}, {u"tc", u"FileCreatedTime"}, {u"tm", u"FileModifiedTime"},
        {u"tn", u"TrackNumber"},
    };
    // The short names come last, and each target is one of the names registered above. A renamed
    // macro must be renamed in the table too.
    for (const auto& [alias, target] : aliases)
        RegisterFunctionRemap(alias, target);
}

// Keeps the pointer, so the record must stay alive until it is detached or replaced. Resetting the
// format matters as well: MacroFileFormat stores its result there, and a leftover would show the
// previous record's format.
void TKUBFileInfoFormatter::SetInfo(TKUBCustomFileInfo* AInfo, Integer AFileNumber, const UnicodeString& AFileFormat)
{
    BeforeEvaluate();
    FInfo = AInfo;
    // Most callers give no format: clearing takes no call into the string's copy.
    if (AFileFormat.empty())
        FFileFormat.clear();
    else
        FFileFormat = AFileFormat;
    FFileNumber = AFileNumber;
}

UnicodeString TKUBFileInfoFormatter::Evaluate(const UnicodeString& ATemplate, TKUBCustomFileInfo* AInfo,
                                              Integer AFileNumber, const UnicodeString& AFileFormat)
{
    // Declared before the record is attached, so it also covers an exception from SetInfo.
    const TFileInfoDetach detach{FInfo};
    SetInfo(AInfo, AFileNumber, AFileFormat);
    // A template that does not compile or evaluate gives an empty text and no exception. Compare
    // and SortKey have no such handler and let exceptions through.
    try {
        Compile(ATemplate);
        // The text itself is the result: no second string is filled on the way.
        return EvaluateText();
    } catch (...) {
        return {};
    }
}

UnicodeString TKUBFileInfoFormatter::EvaluatePart(TNUXExpressionElement* APart)
{
    Variant value;
    APart->Evaluate(value);
    return VarToStr(value);
}

// Splits the compiled template into the parts that records are sorted by. Artist, "!" and Year in
// a row give Artist ascending and Year descending, since the marker turns round the part after it.
std::vector<TKUBFileInfoFormatter::TSortPart> TKUBFileInfoFormatter::SortParts()
{
    std::vector<TSortPart> parts;
    // Nothing is compiled here, so the template must have been compiled before. Without a tree
    // there are no parts, and records compare as equal.
    TNUXExpressionElement* tree = Compiled();
    if (!tree)
        return parts;
    auto* concatenation = dynamic_cast<TNUXFormatStringConcatenateFunction*>(tree);
    if (!concatenation) {
        // A template of one element has no concatenation around it, so the tree itself is the
        // single part.
        parts.push_back({tree, false});
        return parts;
    }
    bool reverse = false;
    for (Integer i = 0; i < concatenation->FParams.Count(); ++i) {
        // Elements that are not functions are left out, and a pending marker carries over them to
        // the next function.
        auto* part = dynamic_cast<TNUXExpressionElementFunction*>(concatenation->FParams.Items(i));
        if (!part)
            continue;
        if (part->FEvalFunc->InheritsFrom(TKUBFileInfoFormatterReverseMacro::StaticClass())) {
            reverse = true;
            continue;
        }
        parts.push_back({part, reverse});
        // The direction holds for one part. Two markers in a row act like one, and a marker at the
        // end has no effect.
        reverse = false;
    }
    return parts;
}

// Evaluates part by part and stops at the first difference, so later parts are not evaluated
// without need. Comparing the whole texts could not give the parts different directions.
Integer TKUBFileInfoFormatter::Compare(TKUBCustomFileInfo* AInfo1, TKUBCustomFileInfo* AInfo2, Integer AFileNumber1,
                                       Integer AFileNumber2)
{
    const TFileInfoDetach detach{FInfo};
    for (const TSortPart& part : SortParts()) {
        SetInfo(AInfo1, AFileNumber1, {});
        // Copied into a string of its own, because the record is exchanged before the second
        // evaluation.
        const UnicodeString s1 = EvaluatePart(part.Part);
        SetInfo(AInfo2, AFileNumber2, {});
        const Integer result = WideCompareLogical(s1, EvaluatePart(part.Part), true);
        if (result != 0)
            return part.Reversed ? -result : result;
    }
    return 0;
}

// For sorting many records: the parts are evaluated once per record and not again for each
// comparison. The keys fit together only if they come from the same compiled template, and so must
// the directions from SortKeyReversed.
std::vector<UnicodeString> TKUBFileInfoFormatter::SortKey(TKUBCustomFileInfo* AInfo, Integer AFileNumber)
{
    const TFileInfoDetach detach{FInfo};
    std::vector<UnicodeString> key;
    for (const TSortPart& part : SortParts()) {
        SetInfo(AInfo, AFileNumber, {});
        key.push_back(EvaluatePart(part.Part));
    }
    return key;
}

std::vector<bool> TKUBFileInfoFormatter::SortKeyReversed()
{
    std::vector<bool> reversed;
    for (const TSortPart& part : SortParts())
        reversed.push_back(part.Reversed);
    return reversed;
}

Integer TKUBFileInfoFormatter::CompareSortKeys(const std::vector<UnicodeString>& AKey1,
                                               const std::vector<UnicodeString>& AKey2,
                                               const std::vector<bool>& AReversed)
{
    // Entries beyond the shortest of the three lists are ignored, so keys that agree up to there
    // count as equal.
    const size_t count = std::min({AKey1.size(), AKey2.size(), AReversed.size()});
    for (size_t i = 0; i < count; ++i)
        if (const Integer result = WideCompareLogical(AKey1[i], AKey2[i], true))
            return AReversed[i] ? -result : result;
    return 0;
}

UnicodeString TKUBFileInfoFormatter::FormatDateTimeValue(const UnicodeString& AFormat, TDateTime ADateTime)
{
    // Zero or less stands for a date that is not set and gives an empty text, not the calendar's
    // first day.
    if (ADateTime <= 0)
        return {};
    return FormatDateTime(AFormat, ADateTime, DefaultFormatSettings());
}

UnicodeString TKUBFileInfoFormatter::GetFileDir()
{
    // Without fsShortPaths the whole directory is the result; with it, the name of the last
    // folder.
    if (!FSettings.Contains(fsShortPaths))
        return WideExtractFileDir(FileName());
    const UnicodeString folder = WideExtractFileDirName(FileName());
    if (folder.empty())
        return GetFileParentDir();
    // Album/CD1: the disc folder alone says too little.
    if (WideStartsWith(folder, u"CD", false) || WideStartsWith(folder, u"Disc", true)) {
        const UnicodeString above = WideExtractFileDirName(WideExtractFileDir(FileName()));
        if (!above.empty())
            return above + u"/" + folder;
    }
    return folder;
}

UnicodeString TKUBFileInfoFormatter::GetFileFormat()
{
    // An address has no file format, so the text stays empty. For files the real file name is
    // used, whereas the folder methods go by FileName.
    if (WideIsURL(FileName()))
        return {};
    return WideExtractFileFormat(RealFileName());
}

UnicodeString TKUBFileInfoFormatter::GetFileParentDir()
{
    const UnicodeString folder = WideExtractFileDirName(FileName());
    if (!folder.empty())
        return folder;
    if (WideIsURL(FileName()))
        return WideExtractFileDir(FileName());
    // A file in the root: the root has no volume label here.
    return WideExtractFileDir(FileName());
}

void TKUBFileInfoFormatter::DoRandom(TNUXExpressionElements* P, Variant& R)
{
    const Integer range = P->Count() > 0 ? P->Value(0).AsInteger() : FileInfoRandomDefault;
    // A range below 2 leaves 0 as the answer, and the test keeps zero and negative ranges away
    // from the distribution in FileInfoRandom.
    R = range < 2 ? 0 : FileInfoRandom(range);
}

void TKUBFileInfoFormatter::DoToday(TNUXExpressionElements* P, Variant& R)
{
    // The first argument, if given, replaces the default format.
    const UnicodeString format = P->Count() > 0 ? VarToStr(P->Value(0)) : UnicodeString(u"yyyy.MM.dd hh:mm:ss");
    R = FormatDateTime(format, Now(), DefaultFormatSettings());
}

// "The Album" becomes "Album, The". The tail takes its spelling from the prefix table, so "the
// album" becomes "album, The"; the last character of the prefix, its blank, is dropped.
void TKUBFileInfoFormatter::DoPrefixToTail(TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString x = VarToStr(P->Value(0));
    const std::u16string_view prefix = FileInfoPrefixOf(x);
    if (prefix.empty())
        R = x;
    else
        R = x.substr(prefix.size()) + u", " + UnicodeString(prefix.substr(0, prefix.size() - 1));
}

void TKUBFileInfoFormatter::DoPrefixTrim(TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString x = VarToStr(P->Value(0));
    // Without a prefix the view is empty, so substr(0) returns the whole text.
    R = x.substr(FileInfoPrefixOf(x).size());
}

// --- Macros -----------------------------------------------------------------

void TKUBFileInfoFormatter::MacroBitrate(UnicodeString& AText)
{
    AText += UIntToStr(Info()->StreamInfo.BitRate);
    AText += u" kbps";
}

void TKUBFileInfoFormatter::MacroBitDepth(UnicodeString& AText)
{
    FormatStringAppend(AText, Info()->StreamInfo.BitDepth.ToString());
}

void TKUBFileInfoFormatter::MacroBPM(UnicodeString& AText) { AText += IntToStr(Info()->BPM()); }

void TKUBFileInfoFormatter::MacroChannels(UnicodeString& AText)
{
    const Integer channels = Info()->StreamInfo.Channels;
    // fsFormatValues chooses between readable text and the bare number, here as in MacroDuration
    // and MacroFileSize. The bare values are the channel count, milliseconds and bytes.
    FormatStringAppend(AText, FSettings.Contains(fsFormatValues) ? ChannelsToString(channels) : IntToStr(channels));
}

void TKUBFileInfoFormatter::MacroDiskNumber(UnicodeString& AText) { FormatStringAppend(AText, Info()->DiskNumber()); }
void TKUBFileInfoFormatter::MacroDiskTotal(UnicodeString& AText) { FormatStringAppend(AText, Info()->DiskTotal()); }

void TKUBFileInfoFormatter::MacroDuration(UnicodeString& AText)
{
    const Cardinal duration = Info()->StreamInfo.Duration;
    if (!FSettings.Contains(fsFormatValues))
        AText += UIntToStr(duration);
    else
        FormatStringAppend(AText, TNUXTimeFormat::Format(duration, {ftpSeconds, ftpMinutes, ftpHours}, true));
}

void TKUBFileInfoFormatter::MacroIndex(UnicodeString& AText)
{
    const Integer number = GetFileNumber();
    // Numbers start at 1; anything lower means no position, and nothing is appended.
    if (number >= 1)
        AText += IntToStrLeadingZero(number);
}

void TKUBFileInfoFormatter::MacroSampleRate(UnicodeString& AText)
{
    // Whole kilohertz, rounded down: 44,100 gives "44 kHz".
    AText += UIntToStr(Info()->StreamInfo.SampleRate / 1000);
    AText += u" kHz";
}

void TKUBFileInfoFormatter::MacroTitle(UnicodeString& AText) { AppendTitle(AText); }
void TKUBFileInfoFormatter::MacroTrackNumber(UnicodeString& AText) { FormatStringAppend(AText, Info()->TrackNumber()); }
void TKUBFileInfoFormatter::MacroTrackTotal(UnicodeString& AText) { FormatStringAppend(AText, Info()->TrackTotal()); }

void TKUBFileInfoFormatter::AppendFileDate(bool AModified, bool ATime, UnicodeString& AText)
{
    const TDateTime value = AModified ? Info()->FileDateOfModification() : Info()->FileDateOfCreation();
    // A date has one format whatever the settings are. A time shows milliseconds when
    // fsFormatValues is off.
    const char16_t* format = u"yyyy.MM.dd";
    if (ATime)
        format = FSettings.Contains(fsFormatValues) ? u"hh:mm:ss" : u"hh:mm:ss:zzz";
    FormatStringAppend(AText, FormatDateTimeValue(format, value));
}

void TKUBFileInfoFormatter::MacroFileCreatedDate(UnicodeString& AText) { AppendFileDate(false, false, AText); }
void TKUBFileInfoFormatter::MacroFileCreatedTime(UnicodeString& AText) { AppendFileDate(false, true, AText); }
void TKUBFileInfoFormatter::MacroFileModifiedDate(UnicodeString& AText) { AppendFileDate(true, false, AText); }
void TKUBFileInfoFormatter::MacroFileModifiedTime(UnicodeString& AText) { AppendFileDate(true, true, AText); }
void TKUBFileInfoFormatter::MacroFileDir(UnicodeString& AText) { FormatStringAppend(AText, GetFileDir()); }
void TKUBFileInfoFormatter::MacroFileParentDir(UnicodeString& AText) { FormatStringAppend(AText, GetFileParentDir()); }

void TKUBFileInfoFormatter::MacroFileFormat(UnicodeString& AText)
{
    // Worked out at first use and kept until the next SetInfo, so a template that names the format
    // twice asks once. A format passed to SetInfo takes precedence. For an address the result is
    // empty and is asked for again.
    if (FFileFormat.empty())
        FFileFormat = GetFileFormat();
    AText += FFileFormat;
}

void TKUBFileInfoFormatter::MacroFileName(UnicodeString& AText)
{
    // An address is shown whole, as cutting off folder and extension makes sense for file names
    // only.
    if (WideIsURL(FileName()))
        AText += FileName();
    else
        FormatStringAppend(AText, WideExtractFileNameWithoutExt(RealFileName()));
}

void TKUBFileInfoFormatter::MacroFileSize(UnicodeString& AText)
{
    const Int64 size = Info()->FileSize();
    FormatStringAppend(AText, FSettings.Contains(fsFormatValues) ? FormatFileSize(size, true) : IntToStr(size));
}

// --- Demo record ------------------------------------------------------------

TKUBFileInfoPreview::TKUBFileInfoPreview()
{
    // Fixed sample values that agree with one another, so that a template can be shown without a
    // real file.
    StreamInfo.Channels = 2;
    StreamInfo.BitRate = 256;
    StreamInfo.BitDepth.Put(16, false);
    StreamInfo.Duration = 320000;
    StreamInfo.SampleRate = 44100;
    // Kilobits per second times milliseconds are bits: 256 * 320,000 / 8 = 10,240,000 bytes. The
    // file size below adds 4,096, so the size of the file and that of the audio differ.
    StreamInfo.Size = Int64(StreamInfo.BitRate) * StreamInfo.Duration / 8;
    SetFileSize(StreamInfo.Size + 4096);
    SetFileName(WideIncludeTrailingPathDelimiter(ShellGetMyMusic()) + u"DemoTrack.mp3");
    SetAlbum(u"Album");
    SetAlbumArtist(u"AlbumArtist");
    SetArtist(u"Artist");
    SetDate(u"2007");
    // Number and total share one value, as in the track below, which gives the macros for both
    // something to show.
    SetDisk(u"01/02");
    SetGenre(u"Genre");
    SetTitle(u"Title");
    SetTrack(u"10/21");
    SetComment(u"Very very long comment");
    SetComposer(u"Composer");
    SetCopyright(u"Copyright");
    SetEncodedBy(u"Encoded By");
    SetLink(u"https://www.example.com/");
    SetLyrics(u"Lyrics");
    SetPublisher(u"Publisher");
    SetBPM(90);
}
