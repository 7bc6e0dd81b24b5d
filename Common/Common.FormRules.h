#pragma once
// What the forms of both editor generations do alike: the dialog keys and
// the topmost band of stay-on-top forms.
#include "platform/vcl/Forms.h"

// Ctrl+Enter on a modal form sets mrOk; Esc without Shift, Alt or Ctrl sets
// mrCancel on a modal form and closes a modeless one that ACanCloseByEscape.
// Whether the key was taken.
bool TakeFormDialogKey(TCustomForm* AForm, WPARAM AKey, bool ACanCloseByEscape);

// The window has the topmost style (false for 0).
bool IsWindowTopmost(HWND AHandle);
// A visible form with a window goes into the topmost band when its form
// style is stay-on-top, or when AStayOnTop and no modal loop runs, and out
// of it otherwise, keeping its size, place, activation and owner order.
// Whether it has just gone in.
bool RefreshTopmostBand(TCustomForm* AForm, bool AStayOnTop);
