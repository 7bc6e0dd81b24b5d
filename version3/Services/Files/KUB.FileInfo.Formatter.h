#pragma once
// Templates over one track's record: the format-string language with the
// file-information macros (tag fields, stream parameters, file name parts,
// file dates, the track's number in its list), and the demonstration record
// that template editors preview with.
#include "platform/rtl/DateTime.h"
#include "version3/Services/Files/KUB.FileInfo.h"
#include "version3/Services/Playlists/NUX.Expressions.FormatString.h"

namespace v3 {

// Options bits.
inline constexpr Byte KUBFormatterFolderNameOnly = 1; // "D" is the folder's name, not its path
inline constexpr Byte KUBFormatterReadable = 2;       // "S" readable, "M" stars

// Keeps per-evaluation state (the record, the number): one evaluation at a
// time.
class TKUBFileInfoFormatter : public TNUXFormatString {
    DECLARE_CLASS(TKUBFileInfoFormatter, TNUXFormatString)
public:
    using TNUXFormatString::Evaluate;
    TKUBFileInfoFormatter();
    void AfterConstruction() override;

    // The template's text for the record; any error, or no record, gives "".
    void Evaluate(const UnicodeString& ATemplate, TKUBCustomFileInfo* AFileInfo, Integer AFileNumber,
                  UnicodeString& AText);

    TKUBCustomFileInfo* FileInfo() const { return FFileInfo; }
    Integer FileNumber() const { return FFileNumber; }
    bool AllowLineBreaks = false;
    Byte Options = KUBFormatterReadable;

    // The macros' sources, for the formatters built on this one.
    virtual TDateTime GetFileCreationTime();
    // "" for a value of 0 or less.
    virtual void FormatDateTime(const UnicodeString& AFormat, UnicodeString& AText, TDateTime AValue);
    virtual UnicodeString GetFileExt();
    virtual Integer GetFileNumber();
    virtual UnicodeString GetFileDir(bool ANameOnly);
    virtual TDateTime GetFileModificationTime();
    virtual const UnicodeString& GetFileName();
    virtual UnicodeString GetTitle();
    // The title macro appends through this, so the record's title is not
    // copied on the way; a formatter that overrides GetTitle overrides this.
    virtual void AppendTitle(UnicodeString& AText);
    virtual void BeforeEvaluate() {}

protected:
    // The macros of the record, after the language's functions.
    virtual void RegisterMacros();

private:
    TKUBCustomFileInfo* FFileInfo = nullptr;
    Integer FFileNumber = 0;
};

// The record template editors preview with, field for field.
class TKUBFileInfoPreview : public TKUBFileInfo {
    DECLARE_CLASS(TKUBFileInfoPreview, TKUBFileInfo)
public:
    TKUBFileInfoPreview();
};

// The file's creation (birth) time where the file system keeps one, else
// its last write; 0 for a name that is no file.
TDateTime KUBFileCreationTime(const UnicodeString& AFileName);
// 0 for a name that is no file.
TDateTime KUBFileModificationTime(const UnicodeString& AFileName);

} // namespace v3
