#pragma once
// The visual provider: it keeps the current embedded visualization of its
// visualization service, pulls a frame of visual data every 33 ms while
// something listens, renders the visualization into an off-screen layer and
// hands the frame to every visual client; levels and the core's
// visualization commands too.
#include <vector>

#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEditor/ORVO.Visualization.Service.h"
#include "version3/SkinEngine/PYX.Providers.h"

namespace v3 {

class TPYXFullScreenVisualDisplay;

using TPYXProviderVisualGetDataEvent = TEvent<void(TObject* ASender, TORVOVisualData& AData)>;

class TPYXProviderVisual : public TPYXCustomProvider,
                           public virtual IPYXBindingVisualService,
                           public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXProviderVisual, TPYXCustomProvider)
public:
    static constexpr Cardinal FrameInterval = 33;

    explicit TPYXProviderVisual(TComponent* AOwner);
    ~TPYXProviderVisual() override;

    bool ImageIsAvailable() override { return FVisualization != nullptr; }
    void ImageDisplaySizeChanged() override { UpdateDisplaySize(); }
    void ImageDraw(HDC DC, const TRect& R) override { Draw(DC, R, false); }
    // Toggles the player's full screen (4127).
    void VisualToggleMode() override;
    void VisualClick(TMouseButton AButton, Single X, Single Y) override;

    // 1 (12, 13, 57, 58 available), 12/13 next and previous, 57 on, 58 off,
    // 4127 full screen, 8211 the visualization dropped at once.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    void ActiveChanged(bool AActive) override;

    // While full screen, an unforced draw only fills black.
    void Draw(HDC DC, const TRect& R, bool AForced);
    void SetVisualization(TORVOEmbeddedVisualization* AValue);
    // On only while a visualization is current: the full-screen window is
    // made and shown; event 8199 for 4127 after.
    void SetFullScreen(bool AValue);
    // One frame: data, rendering (when drawn on every frame), the external
    // visualizations and the clients, then the levels.
    void Tick();

    TORVOServiceVisual* Service() const { return FService; }
    TORVOEmbeddedVisualization* Visualization() const { return FVisualization; }
    TORVOVisualData& Data() { return FData; }
    TNUXAlphaLayer* Layer() const { return FLayer; }
    TSize DisplaySize() const { return FDisplaySize; }
    TNUXTimer* Timer() const { return FTimer; }
    bool FullScreen() const { return FFullScreen; }
    TPYXFullScreenVisualDisplay* FullScreenWindow() const { return FFullScreenWindow; }
    // -1: the main form's monitor.
    Integer FullScreenMonitor() const { return FFullScreenMonitor; }
    void SetFullScreenMonitor(Integer AValue) { FFullScreenMonitor = AValue; }

    TPYXProviderVisualGetDataEvent OnGetData;

protected:
    // Started, stopped or replaced, as the clients hear it.
    virtual void NotifyClients(TORVOEmbeddedVisualization* AOld, TORVOEmbeddedVisualization* ANew);

private:
    void Render();
    void UpdateDisplaySize();
    void UpdateTimer();
    void DropLayer();
    void TimerTick(TObject*) { Tick(); }
    void ServiceRemoving(TObject* AVisual);
    void ServiceListChanged(TObject*) { UpdateTimer(); }

    TORVOVisualData FData{};
    TORVOServiceVisual* FService;
    TORVOEmbeddedVisualization* FVisualization = nullptr;
    UnicodeString FLastName;
    TSize FDisplaySize{};
    TNUXAlphaLayer* FLayer = nullptr;
    bool FRenderOnPaint = true;
    bool FDrawPending = false;
    // Not counted: a display leaves the list as its links go, also while it
    // is being destroyed, when a release would reach a half-freed object.
    std::vector<IPYXBindingVisualClient*> FClients;
    TNUXTimer* FTimer;
    bool FFullScreen = false;
    TPYXFullScreenVisualDisplay* FFullScreenWindow = nullptr;
    Integer FFullScreenMonitor = -1;
    TNUXCriticalSection FLock;
    bool FHooked = false;
};

} // namespace v3
