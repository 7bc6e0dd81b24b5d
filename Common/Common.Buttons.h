#pragma once
// What the push buttons and check boxes of both generations decide alike:
// the state a button area shows from its flags, and where a push button's
// image and caption and a check box's mark stand.
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"

DECLARE_ENUM(TNUXButtonPart, msbpButton, msbpDropMain, msbpDropRight)
DECLARE_ENUM(TNUXButtonState, msbsNormal, msbsHover, msbsPressed, msbsDisabled, msbsActive)
DECLARE_ENUM(TNUXButtonStateFlag, bsfPressed, bsfActive, bsfEnabled, bsfFocused)
DECLARE_ENUM(TNUXButtonKind, sbkNormal, sbkDropDown, sbkDropDownButton)
using TNUXButtonStateFlags = TSet<TNUXButtonStateFlag>;

// AFlag set or cleared; losing the focus releases a pressed area too.
// Answers whether the flags changed.
bool ChangeButtonStateFlag(TNUXButtonStateFlags& AFlags, TNUXButtonStateFlag AFlag, bool AValue);
// The first that holds: disabled, pressed, hover (the pointer on it, bsfActive),
// active (focused), normal.
TNUXButtonState ButtonStateOfFlags(TNUXButtonStateFlags AFlags);
// A push button's: held down it shows pressed unless disabled; a default
// button's normal look is the active one.
TNUXButtonState PushButtonState(TNUXButtonState AState, bool ADown, bool ADefault);

// A push button's image of AImage size, centred vertically in ABounds less
// AInset: AIndent after the content's left with a caption, else centred in
// the content, which ends AInset before the arrow (AArrowLeft) when there is
// one.
TRect PushButtonImageRect(const TRect& ABounds, TSize AImage, bool AHasCaption, bool AHasArrow, Integer AArrowLeft,
                          Integer AInset, Integer AIndent);
// A push button's caption: AContent, from AGap after the image and to AGap
// before the arrow.
TRect PushButtonTextRect(const TRect& AContent, bool AHasImage, Integer AImageRight, bool AHasArrow,
                         Integer AArrowLeft, Integer AGap);

// A check box's mark of ABox size at the left of ABounds: a pixel below the
// top when the caption wraps, else centred vertically.
TRect CheckMarkRect(const TRect& ABounds, TSize ABox, bool AWordWrap);
