#pragma once
// What the full-screen visual display of both generations does alike with
// its form: a borderless window pinned to a monitor's bounds at the top of
// the topmost band.
#include <functional>

#include "platform/vcl/Forms.h"

// Borderless, placed by its bounds, with double clicks; the screen's cursor
// slot ANoCursor holds the resource "NOCURSOR".
void PrepareFullScreenForm(TForm* AForm, TCursor ANoCursor);

// The messages both displays answer alike: no background erase; WM_PAINT
// without a DC through APaint (a form without child controls gets no
// PaintWindow of its own); every window position pinned to ABounds and the
// top of the topmost band (the message then goes on); the wheel handed to the
// main form when that is another one. Whether the message is done.
bool HandleFullScreenMessage(TForm* AForm, TMessage& Message, const TRect& ABounds,
                             const std::function<void(HDC)>& APaint);
