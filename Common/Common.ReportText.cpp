/*
 * Breaks a report into a memo's lines and sizes the dialog around them. WrapReportLines has to run
 * before FitReportForm, which measures the lines the memo already holds.
 */
#include "Common/Common.ReportText.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"

void WrapReportLines(TCustomMemo* AMemo, const UnicodeString& AReport)
{
    // An empty report leaves the lines already shown, rather than clearing them.
    if (AReport.empty())
        return;
    std::vector<std::u16string> lines = WordBreakLines(AMemo->Font(), AReport, AMemo->TextArea().Width());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back(); // after the last line's break
    TStrings* shown = AMemo->Lines();
    bool same = shown->Count() == Integer(lines.size());
    for (Integer i = 0; same && i < shown->Count(); ++i)
        same = shown->Strings(i) == lines[size_t(i)];
    if (same)
        return;
    shown->BeginUpdate();
    shown->Clear();
    for (const std::u16string& line : lines)
        shown->Add(line);
    shown->EndUpdate();
}

void FitReportForm(TCustomForm* AForm, TCustomMemo* AMemo)
{
    TForm* main = Application->MainForm();
    TMonitor* monitor = Screen->MonitorFromWindow(main && main->HandleAllocated() ? main->Handle() : 0);
    const TRect work = monitor ? monitor->WorkareaRect() : Screen->WorkAreaRect();
    // Width goes before height, since a narrower memo may need more lines and the height is
    // computed from their count.
    if (AForm->Width() > work.Width())
        AForm->SetWidth(work.Width()); // the memo's resize wraps the report again
    const Integer missing = AMemo->Lines()->Count() * AMemo->LineHeight() - AMemo->TextArea().Height();
    // Some of the screen left around it, as a message leaves.
    const Integer most = work.Height() * 4 / 5;
    // With a work area 1000 high the limit is 800: a form of 500 that lacks 400 stops at 800, and
    // one already that high is not shrunk.
    if (missing > 0 && AForm->Height() < most)
        AForm->SetHeight(std::min(AForm->Height() + missing, most));
}
