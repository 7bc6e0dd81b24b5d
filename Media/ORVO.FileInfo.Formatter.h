#pragma once
// The player's file-info formatter: virtual files and streams resolved
// through the file manager, the play statistics and the user's mark as
// macros, one shared formatter behind a named lock for every thread, and
// the preview formatter that template editors show.
#include "Media/KUB.FileInfo.Formatter.h"
#include "Media/ORVO.FileManager.Types.h"

// What the formatter asks of the file manager. Without one registered a
// name is a plain local file or a URL, with no statistics and no mark.
class TORVOFileInfoFormatterFiles {
public:
    virtual ~TORVOFileInfoFormatterFiles() = default;
    virtual bool IsRemote(const UnicodeString& AFileName);
    // The container of a virtual file (container:part); False for other names.
    virtual bool GetVirtualFileContainer(const UnicodeString& AFileName, UnicodeString& AContainer);
    // The real file that holds the audio.
    virtual UnicodeString GetAudioSource(const UnicodeString& AFileName);
    virtual UnicodeString GetFileFormat(const UnicodeString& AFileName);
    virtual bool GetStatistics(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics);
    virtual Single GetMark(const UnicodeString& AFileName);
};

// The file manager registers itself (nullptr: the plain rules); the object stays its own.
void ORVOSetFileInfoFormatterFiles(TORVOFileInfoFormatterFiles* AFiles);
TORVOFileInfoFormatterFiles* ORVOFileInfoFormatterFiles();

class TORVOFileInfoFormatter : public TKUBFileInfoFormatter {
    DECLARE_CLASS(TORVOFileInfoFormatter, TKUBFileInfoFormatter)
protected:
    void RegisterFunctions() override;
    UnicodeString GetFileDir() override;
    UnicodeString GetFileFormat() override;
    UnicodeString GetFileParentDir() override;
    const UnicodeString& GetRealFileName() override;
    void BeforeEvaluate() override;
    virtual bool GetFileStatistics(TORVOFileStatistics& AStatistics);
    virtual Single GetFileMark();

    TORVOFileStatistics FFileStatistics;
    UnicodeString FRealFileName;

private:
    bool HasStatistics();
    void DoExtractFileExt(TNUXExpressionElements* P, Variant& R);
    void MacroMark(UnicodeString& AText);
    void MacroRating(UnicodeString& AText);
    void MacroPlayCount(UnicodeString& AText);
    void MacroLastPlayDate(UnicodeString& AText);
    void MacroLastPlayTime(UnicodeString& AText);
};

// Every date shows now; fixed statistics (Rating 20.95, PlayCount 3).
class TORVOFileInfoFormatterPreview : public TORVOFileInfoFormatter {
    DECLARE_CLASS(TORVOFileInfoFormatterPreview, TORVOFileInfoFormatter)
protected:
    UnicodeString FormatDateTimeValue(const UnicodeString& AFormat, TDateTime ADateTime) override;
    bool GetFileStatistics(TORVOFileStatistics& AStatistics) override;
};

using TORVOFileInfoFormatterClass = TORVOFileInfoFormatter* (*)();

// The shared formatter (16 cached templates) under the lock
// "ORVO.FileInfo.FormatterLock"; any thread.
UnicodeString FormatFileInfo(const UnicodeString& ATemplate, TKUBCustomFileInfo* AInfo, Integer AFileNumber,
                             const UnicodeString& AFileFormat);
// A private formatter (nullptr: the preview formatter) over the demo record.
UnicodeString FormatFileInfoPreview(const UnicodeString& ATemplate, TORVOFileInfoFormatterClass AFormatterClass = nullptr);
// The URI of a remote file, else the name of its audio source without folder and extension.
UnicodeString FileNameToTitle(const UnicodeString& AFileURI);
// Whether texts from the template change with the user's mark.
bool FormatTemplateUsesMark(const UnicodeString& ATemplate);
// Frees the shared formatter (at shutdown).
void FinalizeFileInfoFormatter();
