#pragma once
// The visual provider's full-screen window: a borderless top-level window
// on the whole monitor, on top, drawing the provider's layer. Esc or a
// double click leaves full screen through the core's property 4127; the
// cursor hides after two seconds without a mouse move.
#include "version3/Controls/NUX.Forms.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

class TPYXProviderVisual;

// The screen's cursor slot of "NOCURSOR".
inline constexpr TCursor crPYXNoCursor = -25;

class TPYXFullScreenVisualDisplay : public TNUXForm,
                                    public virtual IPYXBindingVisualClient,
                                    public virtual IPYXBindingClientDisplay,
                                    public virtual IPYXBindingClient,
                                    public virtual IPYXForm {
    DECLARE_CLASS(TPYXFullScreenVisualDisplay, TNUXForm)
public:
    static constexpr UInt64 CursorHideDelay = 2000;

    // Listens to the provider; AMonitor -1 is the main form's monitor.
    TPYXFullScreenVisualDisplay(TPYXProviderVisual* AProvider, Integer AMonitor);
    ~TPYXFullScreenVisualDisplay() override;

    void VisualDataChanged(const TPYXVisualData&) override { Invalidate(); }
    void VisualizationChanged() override {}
    void VisualActiveChanged(bool AActive) override;
    TSize GetDisplaySize() override { return {ClientWidth(), ClientHeight()}; }
    void PinChanged(TComponent*, const UnicodeString&) override {}

    TRect MonitorBounds() const { return FMonitorBounds; }
    TNUXTimer* CursorTimer() const { return FCursorTimer; }

protected:
    bool IsShortCut(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    void Resize() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void PlaceOnMonitor();
    void LeaveFullScreen();
    void CursorTimerTick(TObject*);

    TPYXProviderVisual* FProvider;
    Integer FMonitor;
    TRect FMonitorBounds{};
    TNUXTimer* FCursorTimer;
    UInt64 FLastMouseMove;
};

} // namespace v3
