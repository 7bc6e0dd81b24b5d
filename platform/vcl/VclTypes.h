#pragma once
// Small types that the class library's units share: shift state, mouse
// buttons, shortcuts and the events built on them.
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/System.h"

class TObject;

DECLARE_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen,
             ssCommand, ssHorizontal)
using TShiftState = TSet<TShiftStateItem>;

DECLARE_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)

// A key with its modifiers: virtual key in the low byte, scShift, scCtrl, scAlt.
using TShortCut = Word;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, char16_t& Key)>;
using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
