#pragma once
// The rulers at the design desktop's edges. The desktop feeds each with an
// origin (where 0 is), the length of the active span, the selection band
// and the mouse position; the ruler draws ticks every 5 pixels, the
// distance at every 100 and the mouse position in a label at the far end.
#include "Common/Common.Geometry.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"

namespace v3 {

DECLARE_ENUM(TORVOSERulerOrientation, mroHorizontal, mroVertical)

class TORVOSERulerOptionStyle : public TPersistent {
    DECLARE_CLASS(TORVOSERulerOptionStyle, TPersistent)
public:
    void Assign(TPersistent* Source) override;

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders AValue) { Change(FBorders, AValue); }
    TColor ColorBackground() const { return FColorBackground; }
    void SetColorBackground(TColor AValue) { Change(FColorBackground, AValue); }
    TColor ColorBackgroundActive() const { return FColorBackgroundActive; }
    void SetColorBackgroundActive(TColor AValue) { Change(FColorBackgroundActive, AValue); }
    TColor ColorSeparator() const { return FColorSeparator; }
    void SetColorSeparator(TColor AValue) { Change(FColorSeparator, AValue); }
    TColor ColorBorder() const { return FColorBorder; }
    void SetColorBorder(TColor AValue) { Change(FColorBorder, AValue); }
    TColor ColorSelection() const { return FColorSelection; }
    void SetColorSelection(TColor AValue) { Change(FColorSelection, AValue); }
    TColor ColorCursor() const { return FColorCursor; }
    void SetColorCursor(TColor AValue) { Change(FColorCursor, AValue); }
    TColor ColorCursorLabel() const { return FColorCursorLabel; }
    void SetColorCursorLabel(TColor AValue) { Change(FColorCursorLabel, AValue); }

    TNotifyEvent OnChange;

private:
    template <class T>
    void Change(T& AField, const T& AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        if (OnChange)
            OnChange(this);
    }

    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    TColor FColorBackground = TColor(0xFCF4F3);
    TColor FColorBackgroundActive = TColor(0xFFFFFF);
    TColor FColorSeparator = TColor(0x808080);
    TColor FColorBorder = TColor(0x808080);
    TColor FColorSelection = TColor(0xD2E4FF);
    TColor FColorCursor = TColor(0xFF9933);
    TColor FColorCursorLabel = TColor(0xE1FFFF);
};

class TORVOSERuler : public TNUXCustomControl, public IORVOSEDesignDesktopRuler {
    DECLARE_CLASS(TORVOSERuler, TNUXCustomControl)
public:
    explicit TORVOSERuler(TComponent* AOwner);
    ~TORVOSERuler() override;

    // IORVOSEDesignDesktopRuler: the desktop's feed.
    TWinControl* RulerControl() override { return this; }
    void SetRulerState(const TORVOSERulerState& AState) override;

    TORVOSERulerOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TORVOSERulerOrientation AValue);
    TORVOSERulerOptionStyle* OptionsStyle() const { return FOptionsStyle; }
    void SetOptionsStyle(TORVOSERulerOptionStyle* AValue) { FOptionsStyle->Assign(AValue); }

    // Client coordinates along the ruler.
    Integer Origin() const { return FOrigin; }
    void SetOrigin(Integer AValue) { Change(FOrigin, AValue); }
    Integer Length() const { return FLength; }
    void SetLength(Integer AValue) { Change(FLength, AValue); }
    // Relative to the origin.
    Integer SelectionStart() const { return FSelectionStart; }
    Integer SelectionLength() const { return FSelectionLength; }
    void SetSelection(Integer AStart, Integer ALength);
    // Relative to the origin; -1 for none.
    Integer CursorPosition() const { return FCursorPosition; }
    void SetCursorPosition(Integer AValue) { Change(FCursorPosition, AValue); }

protected:
    void Paint() override;

private:
    template <class T>
    void Change(T& AField, const T& AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        UpdateHint();
        Invalidate();
    }
    void StyleChanged(TObject*) { Invalidate(); }
    void UpdateHint();
    // A rectangle given along and across the ruler, in client coordinates;
    // across 0 is the outer edge, away from the desktop.
    TRect Oriented(Integer AAlong1, Integer AAlong2, Integer AAcross1, Integer AAcross2) const;
    Integer RulerLength() const;
    Integer Thickness() const;

    TORVOSERulerOrientation FOrientation = mroHorizontal;
    TORVOSERulerOptionStyle* FOptionsStyle;
    Integer FOrigin = 0;
    Integer FLength = 0;
    Integer FSelectionStart = 0;
    Integer FSelectionLength = 0;
    Integer FCursorPosition = -1;
};

} // namespace v3
