#pragma once
// The small error record that long operations (file management, playlists)
// fill while they work, and its text report.
#include "platform/rtl/System.h"

class TKUBErrorLog {
public:
    Integer Code() const { return FCode; }
    void SetCode(Integer AValue) { FCode = AValue; }
    const UnicodeString& FileName() const { return FTexts[0]; }
    void SetFileName(const UnicodeString& AValue) { FTexts[0] = AValue; }
    const UnicodeString& Message() const { return FTexts[1]; }
    void SetMessage(const UnicodeString& AValue) { FTexts[1] = AValue; }
    const UnicodeString& Details() const { return FTexts[2]; }
    void SetDetails(const UnicodeString& AValue) { FTexts[2] = AValue; }
    // No code and no message.
    bool Empty() const { return FCode == 0 && FTexts[1].empty(); }

    // Clears the details.
    void SetInfo(Integer ACode, const UnicodeString& AMessage) { SetInfo(ACode, AMessage, {}); }
    void SetInfo(Integer ACode, const UnicodeString& AMessage, const UnicodeString& ADetails);
    void Reset();
    // "File: ", "Code: -2147467259 (80004005)", "Message: " lines (CR LF),
    // then a line of 25 "-" and the details when anything came before them.
    UnicodeString MakeReport() const;

private:
    Integer FCode = 0;
    UnicodeString FTexts[3]; // file name, message, details
};
