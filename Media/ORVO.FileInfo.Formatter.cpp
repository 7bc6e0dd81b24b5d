/*
 * Adds play statistics, marks and container-aware file names to the inherited template formatter,
 * and offers routines that expand a template for a track. What depends on the file is asked of a
 * replaceable files object, with a plain default when none is registered. BeforeEvaluate clears
 * the values held for one track, and the macros fetch them again on demand. FormatFileInfo shares
 * one formatter under a lock, while FormatFileInfoPreview builds its own for a demo track.
 */
#include "Media/ORVO.FileInfo.Formatter.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TORVOFileInfoFormatter)
IMPLEMENT_CLASS(TORVOFileInfoFormatterPreview)

namespace {
constexpr Byte PlayerFormatterCategory = 20;
constexpr Byte PlayerFileCategory = 11;
constexpr Byte PlayerFormatterCacheSize = 16;

TORVOFileInfoFormatterFiles PlainFormatterFiles;
// Not owned: nothing here frees the registered object, so whoever registers it must keep it alive
// while templates may be evaluated. Registering null brings the plain default back.
std::atomic<TORVOFileInfoFormatterFiles*> RegisteredFormatterFiles{nullptr};

// Guards SharedFormatter, both the pointer and the state it holds during an evaluation.
TNUXCriticalSection FormatterLock(nullptr, u"ORVO.FileInfo.FormatterLock");
TORVOFileInfoFormatter* SharedFormatter = nullptr;

TORVOFileInfoFormatter* NewPreviewFormatter() { return New<TORVOFileInfoFormatterPreview>(); }
} // namespace

// --- Files ------------------------------------------------------------------

bool TORVOFileInfoFormatterFiles::IsRemote(const UnicodeString& AFileName) { return WideIsURL(AFileName); }

bool TORVOFileInfoFormatterFiles::GetVirtualFileContainer(const UnicodeString&, UnicodeString& AContainer)
{
    // Cleared even though the answer is no, so a caller that reuses its string does not see an old
    // container.
    AContainer.clear();
    return false;
}

UnicodeString TORVOFileInfoFormatterFiles::GetAudioSource(const UnicodeString& AFileName) { return AFileName; }

UnicodeString TORVOFileInfoFormatterFiles::GetFileFormat(const UnicodeString& AFileName)
{
    // The tail of a URL says nothing reliable about a format, so remote names give an empty one.
    return WideIsURL(AFileName) ? UnicodeString() : WideExtractFileFormat(AFileName);
}

bool TORVOFileInfoFormatterFiles::GetStatistics(const UnicodeString&, TORVOFileStatistics&) { return false; }
Single TORVOFileInfoFormatterFiles::GetMark(const UnicodeString&) { return 0; }

void ORVOSetFileInfoFormatterFiles(TORVOFileInfoFormatterFiles* AFiles) { RegisteredFormatterFiles = AFiles; }

TORVOFileInfoFormatterFiles* ORVOFileInfoFormatterFiles()
{
    // Read once into a local: with two reads, another thread could register null between the test
    // and the return, and the caller would get null.
    TORVOFileInfoFormatterFiles* files = RegisteredFormatterFiles;
    return files ? files : &PlainFormatterFiles;
}

// --- Formatter --------------------------------------------------------------

void TORVOFileInfoFormatter::RegisterFunctions()
{
    TKUBFileInfoFormatter::RegisterFunctions();
    RegisterFunction(u"ExtractFileExt", TNUXExpressionEvalProc(this, &TORVOFileInfoFormatter::DoExtractFileExt), 1,
                     true, PlayerFileCategory);
    // Binds a member function to this formatter and files it under the player's category, which
    // becomes one submenu of the legend.
    auto macro = [this](const char16_t* AName, void (TORVOFileInfoFormatter::*AMacro)(UnicodeString&)) {
        RegisterMacro(AName, PlayerFormatterCategory, TNUXFormatStringMacroProc(this, AMacro));
    };
    macro(u"Mark", &TORVOFileInfoFormatter::MacroMark);
    macro(u"Rating", &TORVOFileInfoFormatter::MacroRating);
    macro(u"PlayCount", &TORVOFileInfoFormatter::MacroPlayCount);
    macro(u"LastPlayDate", &TORVOFileInfoFormatter::MacroLastPlayDate);
    macro(u"LastPlayTime", &TORVOFileInfoFormatter::MacroLastPlayTime);
    // Short aliases: %M yields what %Mark does, and %rt what %Rating does. FormatTemplateUsesMark
    // has to know them too.
    RegisterFunctionRemap(u"M", u"Mark");
    RegisterFunctionRemap(u"rt", u"Rating");
}

void TORVOFileInfoFormatter::BeforeEvaluate()
{
    // The shared formatter goes from track to track; without this reset the next one would show
    // the statistics and the audio source of the one before.
    FFileStatistics = TORVOFileStatistics();
    FRealFileName.clear();
}

const UnicodeString& TORVOFileInfoFormatter::GetRealFileName()
{
    // Empty means not asked yet, so the lookup runs once per track unless it returns an empty
    // name. The reference handed out holds its value until BeforeEvaluate clears the string.
    if (FRealFileName.empty())
        FRealFileName = ORVOFileInfoFormatterFiles()->GetAudioSource(FileName());
    return FRealFileName;
}

UnicodeString TORVOFileInfoFormatter::GetFileFormat() { return ORVOFileInfoFormatterFiles()->GetFileFormat(FileName()); }

UnicodeString TORVOFileInfoFormatter::GetFileDir()
{
    TORVOFileInfoFormatterFiles* files = ORVOFileInfoFormatterFiles();
    if (files->IsRemote(FileName()))
        return u"Radio";
    UnicodeString container;
    // A track inside a container file reports the container in place of a folder: the full path,
    // or just its file name with fsShortPaths.
    if (files->GetVirtualFileContainer(FileName(), container))
        return Settings().Contains(fsShortPaths) ? WideExtractFileName(container) : container;
    return TKUBFileInfoFormatter::GetFileDir();
}

UnicodeString TORVOFileInfoFormatter::GetFileParentDir()
{
    TORVOFileInfoFormatterFiles* files = ORVOFileInfoFormatterFiles();
    if (files->IsRemote(FileName()))
        return u"Radio";
    UnicodeString container;
    // Here the container's bare file name is the answer whatever fsShortPaths says.
    if (files->GetVirtualFileContainer(FileName(), container))
        return WideExtractFileName(container);
    return TKUBFileInfoFormatter::GetFileParentDir();
}

bool TORVOFileInfoFormatter::GetFileStatistics(TORVOFileStatistics& AStatistics)
{
    return ORVOFileInfoFormatterFiles()->GetStatistics(FileName(), AStatistics);
}

Single TORVOFileInfoFormatter::GetFileMark() { return ORVOFileInfoFormatterFiles()->GetMark(FileName()); }

bool TORVOFileInfoFormatter::HasStatistics()
{
    // AddingTime doubles as the lookup state: 0 is not asked, -1 is asked without success, above 0
    // is found. For a track without statistics the first macro stores -1, and the next one skips
    // the lookup and still gets false.
    if (FFileStatistics.AddingTime == 0 && !GetFileStatistics(FFileStatistics))
        FFileStatistics.AddingTime = -1.0;
    return FFileStatistics.AddingTime > 0;
}

void TORVOFileInfoFormatter::DoExtractFileExt(TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString name = VarToStr(P->Value(0));
    UnicodeString container;
    // For a track inside a container the extension is the container's, not that of the inner name.
    R = WideExtractFileExt(ORVOFileInfoFormatterFiles()->GetVirtualFileContainer(name, container) ? container : name);
}

void TORVOFileInfoFormatter::MacroMark(UnicodeString& AText)
{
    const Single mark = GetFileMark();
    if (!Settings().Contains(fsFormatValues))
        AText += FormatFloat(u"0.00", mark);
    else
        AText.append(size_t(std::clamp<Int64>(Round(mark), 0, 5)), u'*');
}

void TORVOFileInfoFormatter::MacroRating(UnicodeString& AText)
{
    AText += HasStatistics() ? FormatFloat(u"0.00", 5 * FFileStatistics.Rating) : UnicodeString(u"-");
}

void TORVOFileInfoFormatter::MacroPlayCount(UnicodeString& AText)
{
    // A known track that was not played yet prints 0; the dash is for tracks without statistics.
    AText += HasStatistics() ? IntToStr(FFileStatistics.PlayCount) : UnicodeString(u"-");
}

void TORVOFileInfoFormatter::MacroLastPlayDate(UnicodeString& AText)
{
    // A track can have statistics and no play yet. Its time of 0 would otherwise print as the
    // TDateTime base date, 1899.12.30.
    if (!HasStatistics() || FFileStatistics.LastPlayTime <= 0)
        AText += u"-";
    else
        AText += FormatDateTimeValue(u"yyyy.MM.dd", FFileStatistics.LastPlayTime);
}

void TORVOFileInfoFormatter::MacroLastPlayTime(UnicodeString& AText)
{
    if (!HasStatistics() || FFileStatistics.LastPlayTime <= 0)
        AText += u"-";
    else
        AText += FormatDateTimeValue(u"hh:mm:ss", FFileStatistics.LastPlayTime);
}

UnicodeString TORVOFileInfoFormatterPreview::FormatDateTimeValue(const UnicodeString& AFormat, TDateTime)
{
    // The date passed in is ignored, so each date that goes through here shows the current moment.
    return TORVOFileInfoFormatter::FormatDateTimeValue(AFormat, Now());
}

bool TORVOFileInfoFormatterPreview::GetFileStatistics(TORVOFileStatistics& AStatistics)
{
    // Has to be above 0, or HasStatistics would treat the demo track as one without statistics.
    AStatistics.AddingTime = Now();
    AStatistics.LastPlayTime = AStatistics.AddingTime;
    AStatistics.Mark = 5;
    AStatistics.PlayCount = 3;
    AStatistics.Rating = 4.19;
    return true;
}

// --- Routines ---------------------------------------------------------------

UnicodeString FormatFileInfo(const UnicodeString& ATemplate, TKUBCustomFileInfo* AInfo, Integer AFileNumber,
                             const UnicodeString& AFileFormat)
{
    // Held for the whole evaluation, not just the creation, because the formatter keeps the
    // current track's values in its fields. Two threads inside at once would mix their tracks.
    std::lock_guard guard(FormatterLock);
    if (!SharedFormatter) {
        SharedFormatter = New<TORVOFileInfoFormatter>();
        SharedFormatter->SetCacheSize(PlayerFormatterCacheSize);
    }
    return SharedFormatter->Evaluate(ATemplate, AInfo, AFileNumber, AFileFormat);
}

UnicodeString FormatFileInfoPreview(const UnicodeString& ATemplate, TORVOFileInfoFormatterClass AFormatterClass)
{
    // Formatter and demo track belong to this call alone, so the shared lock is not taken. Both
    // are freed even when the evaluation throws.
    std::unique_ptr<TORVOFileInfoFormatter, void (*)(TObject*)> formatter(
        (AFormatterClass ? AFormatterClass : &NewPreviewFormatter)(), &Free);
    std::unique_ptr<TKUBFileInfoPreview, void (*)(TObject*)> demo(New<TKUBFileInfoPreview>(), &Free);
    return formatter->Evaluate(ATemplate, demo.get(), 1, {});
}

UnicodeString FileNameToTitle(const UnicodeString& AFileURI)
{
    TORVOFileInfoFormatterFiles* files = ORVOFileInfoFormatterFiles();
    // Tested first, since cutting path and extension off would mangle a URL; it is returned whole
    // as the title.
    if (files->IsRemote(AFileURI))
        return AFileURI;
    return WideExtractFileNameWithoutExt(files->GetAudioSource(AFileURI));
}

bool FormatTemplateUsesMark(const UnicodeString& ATemplate)
{
    // "%M" covers "%Mark".
    return WidePos(u"%M", ATemplate, true) > 0 || WidePos(u"%Rating", ATemplate, true) > 0 ||
           WidePos(u"%Rt", ATemplate, true) > 0;
}

void FinalizeFileInfoFormatter()
{
    // Waits for an evaluation running in another thread before freeing. A later FormatFileInfo
    // would create the formatter anew, so this belongs after the last use.
    std::lock_guard guard(FormatterLock);
    FreeAndNil(SharedFormatter);
}
