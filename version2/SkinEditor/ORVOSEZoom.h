#pragma once
// The zoom lens: the screen around the pointer, magnified, with an optional
// cell grid and a cross on the pixel under the pointer, repainted about 30
// times a second; it also reads the colour under the pointer.
#include <vector>

#include "platform/vcl/Controls.h"

namespace v2 {

class TORVOSEZoom : public TCustomControl {
    DECLARE_CLASS(TORVOSEZoom, TCustomControl)
public:
    explicit TORVOSEZoom(TComponent* AOwner);
    ~TORVOSEZoom() override;

    Integer Zoom() const { return FZoom; }
    // Clamped to 2..10.
    void SetZoom(Integer AValue);
    void SetShowCells(bool AValue);
    TColor GetColorAtCursor();

    // Runs on every tick, before the lens repaints.
    TNotifyEvent OnUpdate;

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& AMessage) override;
    void Paint() override;

private:
    Integer FZoom = 2;
    bool FShowCells = false;
    // Kept between frames so that a frame allocates nothing.
    std::vector<uint32_t> FScreen;
    TBitmap* FSource;
};

} // namespace v2
