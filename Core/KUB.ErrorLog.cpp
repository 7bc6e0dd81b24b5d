/*
 * Keeps one error as a code and three texts, and joins those that are set into a report.
 */
#include "Core/KUB.ErrorLog.h"

#include "platform/rtl/Format.h"

void TKUBErrorLog::SetInfo(Integer ACode, const UnicodeString& AMessage, const UnicodeString& ADetails)
{
    FTexts[2] = ADetails;
    FCode = ACode;
    FTexts[1] = AMessage;
}

void TKUBErrorLog::Reset()
{
    FCode = 0;
    for (auto& text : FTexts)
        text.clear();
}

UnicodeString TKUBErrorLog::MakeReport() const
{
    // Each part that is empty or zero is skipped, so after Reset the report is empty.
    UnicodeString report;
    if (!FileName().empty())
        report += u"File: " + FileName() + u"\r\n";
    if (FCode != 0)
        report += Format(u"Code: %d (%.8X)\r\n", {FCode, Cardinal(FCode)});
    if (!Message().empty())
        report += u"Message: " + Message() + u"\r\n";
    if (!Details().empty()) {
        if (!report.empty())
            report += UnicodeString(25, u'-') + u"\r\n";
        report += Details();
    }
    return report;
}
