#pragma once
// The magnifier below the design desktop: the screen around the mouse
// cursor, enlarged, with an optional pixel grid, a cross at the centre and
// the colour under the cursor.
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

class TORVOSEZoom : public TNUXCustomControl {
    DECLARE_CLASS(TORVOSEZoom, TNUXCustomControl)
public:
    static constexpr Integer ZoomMin = 2;
    static constexpr Integer ZoomMax = 50;
    static constexpr UINT RefreshInterval = 33;

    explicit TORVOSEZoom(TComponent* AOwner);
    ~TORVOSEZoom() override;

    TColor CellColor() const { return FCellColor; }
    void SetCellColor(TColor AValue);
    bool ShowCells() const { return FShowCells; }
    void SetShowCells(bool AValue);
    Integer Zoom() const { return FZoom; }
    // Below 3 gives 2, 50 and above give 50.
    void SetZoom(Integer AValue);
    // The colour under the cursor as of the last paint.
    TColor ColorAtCursor() const { return FColorAtCursor; }
    // The enlarged picture, the control's size rounded down to whole cells.
    TNUXAlphaLayer* Layer() const { return FLayer; }

    // Raised on every tick before repainting.
    TNotifyEvent OnUpdate;

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    void Paint() override;
    void Resize() override;
    void WndProc(TMessage& Message) override;

private:
    void RecreateLayer();
    void PaintLayer(const TPoint& ACursor);
    void DrawCells();

    TColor FCellColor = TColor(0);
    bool FShowCells = false;
    Integer FZoom = ZoomMin;
    TColor FColorAtCursor = TColor(0);
    TNUXAlphaLayer* FLayer;
};

} // namespace v3
