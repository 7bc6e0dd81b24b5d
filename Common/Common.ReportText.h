#pragma once
// A report shown in a read-only memo, as the editors' error dialogs show it:
// its lines break at word breaks to the memo's text width (a word wider than
// that, a long path, between characters), and the dialog grows to show the
// whole report as far as the screen lets it; beyond that the memo scrolls.
#include "platform/vcl/Forms.h"
#include "platform/vcl/Memo.h"

// AReport (its lines as given) broken to AMemo's width into its lines; the
// same lines leave the view where it is.
void WrapReportLines(TCustomMemo* AMemo, const UnicodeString& AReport);

// AForm made narrower than the main form's work area when it is wider, and
// taller until AMemo shows every line, up to four fifths of that height.
void FitReportForm(TCustomForm* AForm, TCustomMemo* AMemo);
