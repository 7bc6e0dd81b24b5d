#pragma once
// The styled hint window: every hint the controls show through the
// platform's hint mechanism, and the floating hints that controls place
// beside a rectangle themselves. It draws with the hint style of the default
// style source and the screen's hint font, and keeps inside the monitor it
// starts on.
#include "Common/Common.PlacedHintWindow.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

DECLARE_ENUM(TNUXHintWindowHorzAlignment, hwhaLeft, hwhaCenter, hwhaRight)
DECLARE_ENUM(TNUXHintWindowVertAlignment, hwvaAbove, hwvaOver, hwvaBelow)

// Double-buffered; only ActivateHint places and sizes it.
class TNUXHintWindow : public TPlacedHintWindow {
    DECLARE_CLASS(TNUXHintWindow, TPlacedHintWindow)
public:
    explicit TNUXHintWindow(TComponent* AOwner);

    // The wrapped text's size at the origin, 16 wider and 6 higher; AData is
    // not used.
    TRect CalcHintRect(Integer MaxWidth, const UnicodeString& AHint, void* AData) override;
    // Nothing while the same text shows; else the text in Rect (4 pixels
    // higher), moved inside the monitor of its top-left corner, shown topmost
    // without activation.
    void ActivateHint(TRect Rect, const UnicodeString& AHint) override;
    // Wrapped at a third of the screen width, aligned to the screen
    // rectangle.
    void ShowFloatHint(const UnicodeString& AHint, const TRect& AScreenRect, TNUXHintWindowHorzAlignment AHorz,
                       TNUXHintWindowVertAlignment AVert);
    // Aligned to the control's client area.
    void ShowFloatHint(const UnicodeString& AHint, TControl* AControl, TNUXHintWindowHorzAlignment AHorz,
                       TNUXHintWindowVertAlignment AVert);
    // The top-left corner at P.
    void ShowFloatHintAt(const UnicodeString& AHint, const TPoint& P);

protected:
    // The default style source's hint style.
    virtual TNUXStyleHint* GetStyle();
    void Paint() override;
    void Resize() override;

private:
    TRect FloatHintRect(const UnicodeString& AHint);
};

} // namespace v3
