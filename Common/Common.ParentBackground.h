#pragma once
// What a transparent control shows through: its parent's picture painted into
// the control's DC.
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Controls.h"

// Paints a windowed control into DC at the DC's window origin (flagged as
// painting a copy), with its windowed children at their places when asked.
void PaintCopy(TWinControl* AControl, HDC DC, bool AWithChildren);

// The parent's picture under the control, moved so that the control's corner
// falls on AOrigin of DC and clipped to AClip (DC coordinates); with
// ADrawSiblings the parent's windowed children before the control as well. A
// control without parent takes the control of its parent window, without
// siblings.
void DrawParentBackground(TControl* AControl, HDC DC, const TRect& AClip, bool ADrawSiblings, TPoint AOrigin = {0, 0});
