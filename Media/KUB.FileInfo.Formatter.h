#pragma once
// The display text of one track from a template: one macro per field of the
// track record and its stream information, file macros (name, folder,
// format, size, dates), a few functions, the reverse marker "!" of sort
// templates, and the demo record that template editors preview.
#include <vector>

#include "Media/KUB.FileInfo.h"
#include "Media/NUX.Expressions.FormatString.h"
#include "platform/rtl/Set.h"

enum TKUBFileInfoFormatterSetting { fsShortPaths, fsFormatValues };
using TKUBFileInfoFormatterSettings = TSet<TKUBFileInfoFormatterSetting>;

// "!": sorts the next part in reverse; prints nothing.
class TKUBFileInfoFormatterReverseMacro : public TNUXExpressionEvalFunction {
    DECLARE_CLASS(TKUBFileInfoFormatterReverseMacro, TNUXExpressionEvalFunction)
public:
    TKUBFileInfoFormatterReverseMacro();

private:
    void Nothing(TNUXExpressionElements* AParams, Variant& AResult);
};

class TKUBFileInfoFormatter : public TNUXFormatString {
    DECLARE_CLASS(TKUBFileInfoFormatter, TNUXFormatString)
public:
    TKUBFileInfoFormatter();
    ~TKUBFileInfoFormatter() override;

    // Never raises: a bad template is cut at its first error, and any failure
    // gives the empty text.
    UnicodeString Evaluate(const UnicodeString& ATemplate, TKUBCustomFileInfo* AInfo, Integer AFileNumber,
                           const UnicodeString& AFileFormat);
    // By the template compiled last: its macro parts in turn, "!" reversing
    // the next one.
    Integer Compare(TKUBCustomFileInfo* AInfo1, TKUBCustomFileInfo* AInfo2, Integer AFileNumber1,
                    Integer AFileNumber2);
    // What Compare compares of one record, evaluated once: the texts of the
    // macro parts in turn. A sort of many records compares these keys with
    // CompareSortKeys instead of evaluating the template again and again.
    std::vector<UnicodeString> SortKey(TKUBCustomFileInfo* AInfo, Integer AFileNumber);
    // Per macro part: whether "!" reverses it.
    std::vector<bool> SortKeyReversed();
    static Integer CompareSortKeys(const std::vector<UnicodeString>& AKey1, const std::vector<UnicodeString>& AKey2,
                                   const std::vector<bool>& AReversed);
    void SetInfo(TKUBCustomFileInfo* AInfo, Integer AFileNumber, const UnicodeString& AFileFormat);

    const UnicodeString& FileName() { return Info()->FileName(); }
    const UnicodeString& RealFileName() { return GetRealFileName(); }
    TKUBFileInfoFormatterSettings Settings() const { return FSettings; }
    void SetSettings(TKUBFileInfoFormatterSettings AValue) { FSettings = AValue; }

protected:
    virtual UnicodeString FormatDateTimeValue(const UnicodeString& AFormat, TDateTime ADateTime);
    virtual UnicodeString GetFileDir();
    virtual UnicodeString GetFileFormat();
    virtual Integer GetFileNumber() { return FFileNumber; }
    virtual UnicodeString GetFileParentDir();
    // Valid while the record and the evaluation last.
    virtual const UnicodeString& GetRealFileName() { return FileName(); }
    // Appends what %Title shows.
    virtual void AppendTitle(UnicodeString& AText) { AText += Info()->Title(); }
    virtual void DoRandom(TNUXExpressionElements* P, Variant& R);
    virtual void BeforeEvaluate() {}

    bool IsMacroVisible(const TNUXExpressionEvalFunction* AFunction) const override;
    void RegisterFunctions() override;
    // The attached record, or an empty one between calls.
    TKUBCustomFileInfo* Info() const { return FInfo ? FInfo : FEmptyInfo; }

private:
    friend class TKUBFileInfoFieldMacro;

    UnicodeString EvaluatePart(TNUXExpressionElement* APart);
    struct TSortPart {
        TNUXExpressionElement* Part;
        bool Reversed;
    };
    // The macro parts of the template compiled last.
    std::vector<TSortPart> SortParts();
    void AppendFileDate(bool AModified, bool ATime, UnicodeString& AText);

    void DoToday(TNUXExpressionElements* P, Variant& R);
    void DoPrefixToTail(TNUXExpressionElements* P, Variant& R);
    void DoPrefixTrim(TNUXExpressionElements* P, Variant& R);

    void MacroBitrate(UnicodeString& AText);
    void MacroBitDepth(UnicodeString& AText);
    void MacroBPM(UnicodeString& AText);
    void MacroChannels(UnicodeString& AText);
    void MacroDiskNumber(UnicodeString& AText);
    void MacroDiskTotal(UnicodeString& AText);
    void MacroDuration(UnicodeString& AText);
    void MacroIndex(UnicodeString& AText);
    void MacroSampleRate(UnicodeString& AText);
    void MacroTitle(UnicodeString& AText);
    void MacroTrackNumber(UnicodeString& AText);
    void MacroTrackTotal(UnicodeString& AText);
    void MacroFileCreatedDate(UnicodeString& AText);
    void MacroFileCreatedTime(UnicodeString& AText);
    void MacroFileDir(UnicodeString& AText);
    void MacroFileFormat(UnicodeString& AText);
    void MacroFileParentDir(UnicodeString& AText);
    void MacroFileModifiedDate(UnicodeString& AText);
    void MacroFileModifiedTime(UnicodeString& AText);
    void MacroFileName(UnicodeString& AText);
    void MacroFileSize(UnicodeString& AText);

    TKUBFileInfoFormatterSettings FSettings{fsFormatValues};
    UnicodeString FFileFormat;
    Integer FFileNumber = 0;
    TKUBCustomFileInfo* FInfo = nullptr;
    TKUBCustomFileInfo* FEmptyInfo;
};

// The fixed demo track: "Artist - Title", 256 kbps, 44.1 kHz stereo, 5:20,
// "DemoTrack.mp3" in the user's music folder.
class TKUBFileInfoPreview : public TKUBFileInfo {
    DECLARE_CLASS(TKUBFileInfoPreview, TKUBFileInfo)
public:
    TKUBFileInfoPreview();
};
