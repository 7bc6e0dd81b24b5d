#pragma once
// The pixel ruler along the top and the left of the design desktop: the
// coordinate range of the selected object's parent, the selected object's
// extent, the mouse position as a line and as a "N px" label, and ticks
// every 5 pixels with numbers every 100. The desktop takes its button
// presses to drag guidelines out of it.
#include "platform/vcl/Controls.h"

struct TORVOSERulerRange {
    Integer Start = 0;
    Integer Length = 0;
    bool Compare(const TORVOSERulerRange& R) const { return Start == R.Start && Length == R.Length; }
};

DECLARE_ENUM(TORVOSERulerBorder, rbLeft, rbTop, rbRight, rbBottom)
using TORVOSERulerBorders = TSet<TORVOSERulerBorder>;
DECLARE_ENUM(TORVOSERulerOrientation, mroHorizontal, mroVertical)

class TORVOSERulerOptionStyle : public TPersistent {
    DECLARE_CLASS(TORVOSERulerOptionStyle, TPersistent)
public:
    static constexpr Integer ColorCount = 7;
    TORVOSERulerOptionStyle();
    // The seven colours and the borders, one change.
    void Assign(TPersistent* ASource) override;

    TORVOSERulerBorders Borders() const { return FBorders; }
    void SetBorders(TORVOSERulerBorders AValue);
    TColor Color(Integer AIndex) const { return FColors[AIndex]; }
    void SetColor(Integer AIndex, TColor AValue);
    TColor ColorBackground() const { return FColors[0]; }
    TColor ColorBackgroundActive() const { return FColors[1]; }
    TColor ColorSeparator() const { return FColors[2]; }
    TColor ColorBorder() const { return FColors[3]; }
    TColor ColorSelection() const { return FColors[4]; }
    TColor ColorCursor() const { return FColors[5]; }
    TColor ColorCursorLabel() const { return FColors[6]; }

    TNotifyEvent OnChange;

private:
    void Changed();

    TORVOSERulerBorders FBorders{rbLeft, rbTop, rbRight, rbBottom};
    TColor FColors[ColorCount];
};

class TORVOSERuler : public TCustomControl {
    DECLARE_CLASS(TORVOSERuler, TCustomControl)
public:
    explicit TORVOSERuler(TComponent* AOwner);
    ~TORVOSERuler() override;

    // The mouse position along the ruler; below 0: none.
    Integer RulerCursor() const { return FCursor; }
    void SetRulerCursor(Integer AValue);
    TORVOSERulerOptionStyle* OptionsStyle() const { return FOptionsStyle; }
    void SetOptionsStyle(TORVOSERulerOptionStyle* AValue) { FOptionsStyle->Assign(AValue); }
    TORVOSERulerOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TORVOSERulerOrientation AValue);
    const TORVOSERulerRange& Range() const { return FRange; }
    void SetRange(const TORVOSERulerRange& AValue);
    const TORVOSERulerRange& Selection() const { return FSelection; }
    // The hint shows "start - length"; none for an empty selection.
    void SetSelection(const TORVOSERulerRange& AValue);

protected:
    void Paint() override;
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }

private:
    void StyleChanged(TObject*) { Invalidate(); }
    // A rectangle given along and across the ruler's axis.
    TRect AxisRect(Integer AAlong1, Integer AAcross1, Integer AAlong2, Integer AAcross2) const;
    // The text's extent along the axis.
    Integer AxisTextLength(const UnicodeString& AText);
    // Text in AAxisRect (Left and Right along the axis, Top and Bottom across
    // it), left, centred or right.
    void DrawAxisText(const TRect& AAxisRect, const UnicodeString& AText, UINT AFormat);

    Integer FCursor = -1;
    TORVOSERulerOptionStyle* FOptionsStyle;
    TORVOSERulerOrientation FOrientation = mroHorizontal;
    TORVOSERulerRange FRange;
    TORVOSERulerRange FSelection;
};
