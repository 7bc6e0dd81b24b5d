#pragma once
// The player's formatter: the record formatter with the file manager's view
// of names (audio sources, formats, virtual files, marks and statistics),
// the shared instance any thread formats through, the preview formatter of
// the template editors, the formatter service of the core, and the
// background removal of files.
#include "platform/classes/Units.h"
#include "platform/rtl/Types.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Files/KUB.FileInfo.Formatter.h"

namespace v3 {

struct IORVOActionEvent : virtual IUnknown {
    DECLARE_INTERFACE(IORVOActionEvent, IUnknown, "{4F52564F-4163-7469-6F6E-4576656E7400}")
    virtual void HandleEvent(IUnknown* AData) = 0;
};

struct IORVOServiceFileInfoFormatter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileInfoFormatter, IUnknown, "{4F52564F-5372-7646-6C49-6E66466D7400}")
    // AFileInfo: a file-info adapter, or nil for the demonstration record.
    virtual HRESULT Format(IORVOString* ATemplate, IUnknown* AFileInfo, Integer AReserved, IUnknown* AFormatArgs,
                           IORVOString** AResult) = 0;
};

struct IORVOServiceFileInfoFormatterUtils : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileInfoFormatterUtils, IUnknown, "{4F52564F-5372-7646-6C49-6E66466D7455}")
    // Main thread only; the chosen macro goes to the handler's IORVOActionEvent.
    virtual HRESULT ShowMacrosLegend(const TRect& AScreenRect, Integer AReserved, IUnknown* AEventsHandler) = 0;
};

class TORVOFileInfoFormatter : public TKUBFileInfoFormatter {
    DECLARE_CLASS(TORVOFileInfoFormatter, TKUBFileInfoFormatter)
public:
    void BeforeEvaluate() override { FHasFileName = false; }
    // The audio source of the record's name, once per evaluation.
    const UnicodeString& GetFileName() override;
    UnicodeString GetFileExt() override;
    UnicodeString GetFileDir(bool ANameOnly) override;
    // The formatters built on this one complete the title through GetTitle.
    void AppendTitle(UnicodeString& AText) override { AText += GetTitle(); }
    // 0 when the file has none.
    virtual Single GetMark();
    // The statistics' rating times 5 as "0.00", "-" without statistics.
    virtual UnicodeString GetRatingText();

protected:
    void RegisterMacros() override;

private:
    UnicodeString FFileName;
    bool FHasFileName = false;
};

// Dates are the current moment's, the mark and rating fixed samples.
class TORVOFileInfoFormatterPreview : public TORVOFileInfoFormatter {
    DECLARE_CLASS(TORVOFileInfoFormatterPreview, TORVOFileInfoFormatter)
public:
    TDateTime GetFileCreationTime() override { return Now(); }
    TDateTime GetFileModificationTime() override { return Now(); }
    Single GetMark() override { return 4.5f; }
    UnicodeString GetRatingText() override { return u"4.19"; }
};

// Through the shared formatter under its lock: any thread may format.
void FileInfoFormat(const UnicodeString& ATemplate, TKUBCustomFileInfo* AFileInfo, Integer AFileNumber,
                    UnicodeString& AText);
// Over the demonstration record, file number 1.
void FileInfoFormatPreview(const UnicodeString& ATemplate, bool AAllowLineBreaks, UnicodeString& AText);
// A URL as it is; otherwise the audio source's name without folder and
// extension.
UnicodeString GetFileDisplayName(const UnicodeString& AFileName);

class TORVOFileInfoFormatterService : public TNUXInterfacedObject,
                                      public virtual IORVOServiceFileInfoFormatter,
                                      public virtual IORVOServiceFileInfoFormatterUtils {
    DECLARE_CLASS(TORVOFileInfoFormatterService, TNUXInterfacedObject)
public:
    HRESULT Format(IORVOString* ATemplate, IUnknown* AFileInfo, Integer AReserved, IUnknown* AFormatArgs,
                   IORVOString** AResult) override;
    HRESULT ShowMacrosLegend(const TRect& AScreenRect, Integer AReserved, IUnknown* AEventsHandler) override;
};

// The existing files of the list (CR LF separated names) go to the trash on
// a background task; a file no trash takes stays.
void AsyncPhysicallyRemoveFiles(const UnicodeString& AFileNames);

// The common dialogs' texts from the language file's "CommonDialogs": "B1"
// OK, "B2" Cancel, "L1" the folder browser's caption, "L2" its sub-folders
// box, "BS" the message boxes' buttons; a key the file lacks keeps the
// text. The editor calls it when the language changes.
void LoadCommonDialogTexts();

// Start-up registers the service with the core; shutdown frees the shared
// formatter and the legend. Starts after the core's units and the file
// manager's.
extern const TUnit ORVOFileInfoFormatterUnit;

} // namespace v3
