/*
 * Expands text templates over a file's record, asking the file manager for audio sources, formats,
 * marks and statistics while one is assigned. Calls run either through the shared formatter, which
 * holds per-evaluation state and so works under a single lock, or through a preview formatter made
 * for one call over a sample record. The service puts both behind interfaces and opens the macro
 * legend on the main thread. Beside this stand the background removal of files and the loading of
 * the common dialogs' texts. The unit creates the lock and registers the service at start-up, and
 * at shutdown frees the legend, the formatter and the lock in that order.
 */
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"

#include <algorithm>
#include <mutex>

#include "platform/classes/Threads.h"
#include "platform/rtl/NumberText.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Bridge/Bridge.Shell.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.Legend.h"
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"
#include "version3/Services/Files/ORVO.FileManager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFileInfoFormatter)
IMPLEMENT_CLASS(TORVOFileInfoFormatterPreview)
IMPLEMENT_CLASS(TORVOFileInfoFormatterService, [](TClassBuilder<TORVOFileInfoFormatterService>& c) {
    c.Implements<IORVOServiceFileInfoFormatter>();
    c.Implements<IORVOServiceFileInfoFormatterUtils>();
})

namespace {
TUnitGlobal<TORVOFileInfoFormatter> GFormatter;
TUnitGlobal<TNUXCriticalSection> GFormatterLock;

// RegisterMacros hands over the formatter itself as the macro data, so this unchecked cast holds
// only for handlers registered there.
TORVOFileInfoFormatter* Self(TObject* AData) { return static_cast<TORVOFileInfoFormatter*>(AData); }

void MarkMacro(TObject* AData, UnicodeString& AResult)
{
    // GetMark is virtual, so the same handler prints the fixed 4.5 in the preview formatter.
    const Single mark = Self(AData)->GetMark();
    // The readable option turns the mark into a row of stars, as many as RatingFromFloat returns;
    // without it the mark is printed as a number.
    if (Self(AData)->Options & KUBFormatterReadable)
        AResult.append(size_t(RatingFromFloat(mark)), u'*');
    else
        AResult += FormatFloat2(mark);
}

void RatingMacro(TObject* AData, UnicodeString& AResult) { AResult += Self(AData)->GetRatingText(); }

// Lets std::unique_ptr release objects made with New through Free instead of delete, also when an
// evaluation throws.
template <class T>
struct TFreeLater {
    void operator()(T* A) const { Free(A); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreeLater<T>>;

bool OnMainThread() { return GetCurrentThreadId() == MainThreadID(); }
} // namespace

// --- Formatter ------------------------------------------------------------------------------

void TORVOFileInfoFormatter::RegisterMacros()
{
    TKUBFileInfoFormatter::RegisterMacros();
    RegisterMacro(u"M", &MarkMacro, this);
    RegisterMacro(u"rt", &RatingMacro, this);
}

const UnicodeString& TORVOFileInfoFormatter::GetFileName()
{
    // BeforeEvaluate clears the flag, so the macros of one evaluation share a single lookup. The
    // returned reference is to the field, which the first call of the next evaluation overwrites.
    if (!FHasFileName) {
        FFileName = TKUBFileInfoFormatter::GetFileName();
        // A URL keeps the name the base gives; only other names are mapped to their audio source.
        if (FileManagerAssigned() && !WideIsURL(FFileName))
            FFileName = FileManagerInstance()->GetAudioSourcePath(FFileName);
        FHasFileName = true;
    }
    return FFileName;
}

UnicodeString TORVOFileInfoFormatter::GetFileExt()
{
    // The format is asked for the name GetFileName resolved, so a record that maps to an audio
    // source reports the format of that source.
    return FileManagerAssigned() ? FileManagerInstance()->FileGetFormat(GetFileName())
                                 : TKUBFileInfoFormatter::GetFileExt();
}

UnicodeString TORVOFileInfoFormatter::GetFileDir(bool ANameOnly)
{
    static const UnicodeString none;
    // The tests below look at the record's own name, not at the audio source from GetFileName,
    // which need not show the container any more.
    const UnicodeString& name = FileInfo() ? FileInfo()->FileName() : none;
    if (WideIsURL(name))
        return u"Radio";
    UnicodeString container, part;
    // For "/m/a.cue:2", with "/m/a.cue" a regular file and no file of the whole name, the answer
    // is "a.cue" for the name only, else the container's folder.
    if (IsVirtualFileOnDisk(name) && SplitVirtualFile(name, container, part))
        return ANameOnly ? WideExtractFileName(container) : WideExtractFileDir(container);
    return TKUBFileInfoFormatter::GetFileDir(ANameOnly);
}

Single TORVOFileInfoFormatter::GetMark()
{
    return FileManagerAssigned() ? FileManagerInstance()->FileGetMark(GetFileName()) : 0;
}

UnicodeString TORVOFileInfoFormatter::GetRatingText()
{
    TORVOFileStatistics statistics;
    // No file manager and no statistics for the file give the same dash, so a template never shows
    // a made-up zero.
    if (!FileManagerAssigned() || !FileManagerInstance()->FileGetStats(GetFileName(), statistics))
        return u"-";
    // A stored rating of 0.5 becomes 2.5 and is shown with two decimals.
    return FormatFloat(u"0.00", statistics.Rating * 5);
}

// --- Shared and preview formatting ----------------------------------------------------------

void FileInfoFormat(const UnicodeString& ATemplate, TKUBCustomFileInfo* AFileInfo, Integer AFileNumber,
                    UnicodeString& AText)
{
    // The shared formatter keeps the record and the number per evaluation.
    std::lock_guard guard(*GFormatterLock.Get());
    // The lock is held for the whole evaluation, including the file manager lookups the macros
    // make, so formatting on several threads goes one at a time.
    GFormatter.Get()->Evaluate(ATemplate, AFileInfo, AFileNumber, AText);
}

void FileInfoFormatPreview(const UnicodeString& ATemplate, bool AAllowLineBreaks, UnicodeString& AText)
{
    // Formatter and record belong to this call alone, so no lock is taken and AllowLineBreaks
    // cannot leak into the shared formatter.
    TOwned<TORVOFileInfoFormatterPreview> formatter(New<TORVOFileInfoFormatterPreview>());
    formatter->AllowLineBreaks = AAllowLineBreaks;
    TOwned<TKUBFileInfoPreview> info(New<TKUBFileInfoPreview>());
    formatter->Evaluate(ATemplate, info.get(), 1, AText);
}

UnicodeString GetFileDisplayName(const UnicodeString& AFileName)
{
    if (WideIsURL(AFileName))
        return AFileName;
    const UnicodeString source =
        FileManagerAssigned() ? FileManagerInstance()->GetAudioSourcePath(AFileName) : AFileName;
    return WideExtractFileNameWithoutExt(source);
}

// --- Service --------------------------------------------------------------------------------

HRESULT TORVOFileInfoFormatterService::Format(IORVOString* ATemplate, IUnknown* AFileInfo, Integer AReserved,
                                              IUnknown*, IORVOString** AResult)
{
    if (AReserved != 0 || !ATemplate || !AResult)
        return E_INVALIDARG;
    return GuardedCall([&] {
        const UnicodeString templateText = TORVOStringHelper::ToString(ATemplate);
        UnicodeString text;
        if (AFileInfo) {
            TComPtr<IORVOFileInfoAdapter> adapter;
            // Only an adapter can give out the record the formatter reads, so any other object is
            // refused as an invalid argument.
            if (!Supports(AFileInfo, adapter))
                return E_INVALIDARG;
            // The record crosses alone: it carries no number in a list.
            FileInfoFormat(templateText, adapter->GetData(), 0, text);
        } else {
            FileInfoFormatPreview(templateText, false, text);
        }
        *AResult = CreateString(text).Detach();
        return S_OK;
    });
}

HRESULT TORVOFileInfoFormatterService::ShowMacrosLegend(const TRect& AScreenRect, Integer AReserved,
                                                        IUnknown* AEventsHandler)
{
    // The legend is a menu of the main thread; a call from another thread is refused before the
    // menu is created or touched.
    if (!OnMainThread())
        return E_ACCESSDENIED;
    return GuardedCall([&] {
        TComPtr<IORVOActionEvent> handler;
        // Without a usable handler there is nobody to receive the macro, so the call succeeds
        // without showing a menu.
        if (AReserved != 0 || !AEventsHandler || !Supports(AEventsHandler, handler))
            return S_OK;
        // Popup returns when the menu has closed, so this call lasts that long and the local
        // reference keeps the handler alive meanwhile.
        FormatterLegend()->Popup(AScreenRect, handler.Get());
        return S_OK;
    });
}

// --- Removing files -------------------------------------------------------------------------

void AsyncPhysicallyRemoveFiles(const UnicodeString& AFileNames)
{
    // The list travels as the task's argument, since the task function captures nothing and must
    // not refer to the caller's string.
    auto* list = New<TNUXStringList>();
    list->SetText(AFileNames);
    TaskDispatcher()->Run(
        [](TNUXStringList* AList) {
            UnicodeString existing;
            // Existence is tested on the worker, just before the removal. Of the names a, b and c
            // with b missing, "a", CR LF, "c" remains, without a trailing separator.
            for (Integer i = 0; i < AList->Count(); ++i)
                if (WideFileExists(AList->GetString(i)))
                    existing += (existing.empty() ? u"" : u"\r\n") + AList->GetString(i);
            if (!existing.empty())
                ShellDeleteToRecycleBin(existing);
        },
        list);
}

void LoadCommonDialogTexts()
{
    const struct {
        const char16_t* Key;
        UnicodeString& Text;
    } texts[] = {
        {u"B1", NUXDialogOKCaption},
        {u"B2", NUXDialogCancelCaption},
        {u"L1", NUXBrowseFolderCaption},
        {u"L2", NUXBrowseFolderSubFoldersCaption},
    };
    // Text refers to the global caption itself, so the assignment changes the caption, and passing
    // its present value as the default keeps it when the key is missing.
    for (const auto& t : texts)
        t.Text = ReadLocalizedString(u"CommonDialogs", t.Key, t.Text);
    // The message boxes' buttons in TMsgDlgBtn's order, "|" between them
    // ("BS"); a part left empty keeps the English text. OK and Cancel are
    // the dialogs' own.
    TMessageBoxCaptions& captions = MessageBoxCaptions();
    // Start from the defaults, because the loop skips empty parts; otherwise captions of the
    // previously loaded language would stay in those places.
    captions.Buttons = DefaultMessageBoxCaptions().Buttons;
    const UnicodeString buttons = ReadLocalizedString(u"CommonDialogs", u"BS", u"");
    size_t at = 0;
    // "Yes||No" sets the first caption from 0 to 3, leaves the second because its bar is at its
    // start (4), sets the third from 5 to the end (7), and stops when at becomes 8.
    for (UnicodeString& caption : captions.Buttons) {
        if (at > buttons.size())
            break;
        const size_t bar = std::min(buttons.find(u'|', at), buttons.size());
        if (bar > at)
            caption = buttons.substr(at, bar - at);
        at = bar + 1;
    }
    // Must follow both the loading of the dialog texts and the loop, so that the new OK and Cancel
    // replace whatever "BS" held in their places.
    captions.Buttons[size_t(mbOK)] = NUXDialogOKCaption;
    captions.Buttons[size_t(mbCancel)] = NUXDialogCancelCaption;
}

const TUnit ORVOFileInfoFormatterUnit = {
    "ORVO.FileInfo.Formatter",
    [] {
        // Get is called for its effect alone: the lock exists before the service is registered and
        // other threads can format.
        GFormatterLock.Get();
        TComPtr<IORVOServiceFileInfoFormatter> service(New<TORVOFileInfoFormatterService>());
        CoreRegisterService(service.Get());
    },
    [] {
        FreeFormatterLegend();
        GFormatter.Free();
        GFormatterLock.Free();
    },
};

} // namespace v3
