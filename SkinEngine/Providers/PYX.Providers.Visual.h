#pragma once
// "prvVisual": the visualizations of the skin. The provider owns the
// visualization service, renders the current visualization into a buffer
// that its display clients draw, refreshes the visual data record every
// 33 ms while anyone listens, answers the core's visualization commands and
// the full-screen property, and shows the full-screen display.
#include <vector>

#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Plugins.Types.h"
#include "Core/ORVO.Visualization.Service.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Providers/PYX.Providers.h"

class TNUXAlphaLayer;
class TPYXFullScreenVisualDisplay;

// Core messages of the visualizations.
inline constexpr Cardinal ORVO_CMD_VISUAL_NEXT = 12;
inline constexpr Cardinal ORVO_CMD_VISUAL_PREV = 13;
inline constexpr Cardinal ORVO_CMD_VISUAL_START = 57;
inline constexpr Cardinal ORVO_CMD_VISUAL_STOP = 58;
inline constexpr Cardinal ORVO_PROP_VISUAL_FULLSCREEN = 4127;
inline constexpr Cardinal ORVO_EVENT_VISUAL_CHANGED = 8203;
inline constexpr Cardinal ORVO_EVENT_VISUAL_DROP = 8211;
// Flags bit of a visualization that wants a frame on every data tick.
inline constexpr Integer ORVO_VISUAL_FLAG_RENDER_ON_TICK = 4;
// The invisible cursor of the full-screen display.
inline constexpr TCursor crPYXNoCursor = -25;

using TPYXProviderVisualGetDataEvent = TEvent<void(TObject* Sender, TORVOVisualData& AData)>;

class TPYXProviderVisual : public TPYXCustomProvider,
                           public virtual IPYXBindingServiceVisual,
                           public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXProviderVisual, TPYXCustomProvider)
public:
    explicit TPYXProviderVisual(TComponent* AOwner);
    ~TPYXProviderVisual() override;
    // Registers the pins, then hooks the core.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // IPYXBindingServiceVisual and its parents.
    bool IsAccessible() override { return FVisualization != nullptr; }
    void ImageClientDisplaySizeChanged() override { UpdateBufferSize(); }
    void ImageDraw(HDC ADC, const TRect& ARect) override { Draw(ADC, ARect, false); }
    TSize ImageGetSize() override { return FBufferSize; }
    // Through the core's property, whose hook switches.
    void SwitchFullScreen() override;
    void ClickAt(TMouseButton AButton, Single AX, Single AY) override;

    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    void ListenersChanged(bool AHasListeners) override;

    // Clears the menu and lists none and the visualizations as radio items.
    void BuildMenu(TMenuItem* AMenu);
    // Section "Player".
    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    bool HasVisualizations() const { return FService->EmbeddedVisualCount() > 0; }

    // Skin controls paint black while the full-screen display shows the picture.
    void Draw(HDC ADC, const TRect& ARect, bool AFromFullScreen);
    // On only with a current visualization (the first is chosen when none is).
    void SetFullScreenMode(bool AValue);
    // From the display clients' sizes, fitted into the visualization's maximum.
    void UpdateBufferSize();
    // One data tick: what the 33 ms timer runs.
    void VisualTimerTick(TObject* ASender);
    // One automatic switch.
    void AutoSwitchTimerTick(TObject* ASender);

    TORVOEmbeddedVisualization* Visualization() const { return FVisualization; }
    void SetVisualization(TORVOEmbeddedVisualization* AValue);
    bool AutoSwitch() const;
    void SetAutoSwitch(bool AValue);
    // Minutes, 1 to 60.
    Integer AutoSwitchInterval() const;
    void SetAutoSwitchInterval(Integer AValue);
    Integer FullScreenMonitorNumber() const { return FFullScreenMonitorNumber; }
    void SetFullScreenMonitorNumber(Integer AValue) { FFullScreenMonitorNumber = AValue; }
    bool SmoothStretch() const { return FSmoothStretch; }
    void SetSmoothStretch(bool AValue) { FSmoothStretch = AValue; }
    // Fills the record on every data tick.
    TPYXProviderVisualGetDataEvent OnGetData;

    TORVOServiceVisual* Service() const { return FService; }
    const TORVOVisualData& VisualData() const { return FVisualData; }
    TORVOVisualData& VisualData() { return FVisualData; }
    bool FullScreenMode() const { return FFullScreenMode; }
    TPYXFullScreenVisualDisplay* FullScreenForm() const { return FFullScreenForm; }
    TNUXAlphaLayer* Buffer() const { return FBuffer; }
    bool VisualTimerEnabled() const { return FVisualTimer->Enabled(); }
    bool BuildVisualFrameOnDrawing() const { return FBuildVisualFrameOnDrawing; }
    const UnicodeString& PrevVisualizationName() const { return FPrevVisualizationName; }
    TNUXCriticalSection& Lock() { return FLock; }

private:
    void RenderFrame();
    void UpdateVisualTimerState();
    void ServiceListChanged(TObject* ASender);
    void ServiceRemove(TObject* ASender);
    void MenuItemClick(TObject* ASender);

    TNUXTimer* FAutoSwitchTimer = nullptr;
    TNUXAlphaLayer* FBuffer = nullptr;
    TSize FBufferSize{};
    bool FBuildVisualFrameOnDrawing = true;
    TPYXFullScreenVisualDisplay* FFullScreenForm = nullptr;
    bool FFullScreenMode = false;
    Integer FFullScreenMonitorNumber = -1;
    TNUXCriticalSection FLock{this, u"TPYXProviderVisual"};
    UnicodeString FPrevVisualizationName;
    TORVOServiceVisual* FService = nullptr;
    bool FSmoothStretch = true;
    std::vector<IPYXBindingClientVisual*> FVisualClients;
    bool FVisualFrameChanged = false;
    TORVOEmbeddedVisualization* FVisualization = nullptr;
    TNUXTimer* FVisualTimer = nullptr;
    TORVOVisualData FVisualData{};
};

// Pin "ContextMenu": the menu of visualizations.
class TPYXProviderVisualServiceMenu : public TPYXBindingProviderCustomService,
                                      public virtual IPYXBindingServiceHint,
                                      public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TPYXProviderVisualServiceMenu, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    ~TPYXProviderVisualServiceMenu() override;

    void GetHint(UnicodeString& AHint) override;
    bool MenuCanShow(bool) override { return true; }
    bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect) override;

    TNUXPopupMenu* VisualsMenu() const { return FVisualsMenu; }

private:
    TPYXProviderVisual* Provider() const { return static_cast<TPYXProviderVisual*>(FOwner); }
    TNUXPopupMenu* FVisualsMenu = nullptr;
};

// Pin "FullScreen".
class TPYXProviderVisualServiceFullScreenState : public TPYXBindingProviderCustomService,
                                                 public virtual IPYXBindingServiceDataBoolean,
                                                 public virtual IPYXBindingServiceAccessibility,
                                                 public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXProviderVisualServiceFullScreenState, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    bool DataGetAsBoolean() override { return Provider()->FullScreenMode(); }
    bool IsAccessible() override { return Provider()->IsAccessible(); }
    void Execute() override { Provider()->SetFullScreenMode(!Provider()->FullScreenMode()); }

private:
    TPYXProviderVisual* Provider() const { return static_cast<TPYXProviderVisual*>(FOwner); }
};

// Pins "LevelL" (0) and "LevelR" (1): the peak as a percentage.
class TPYXProviderVisualServiceLevel : public TPYXBindingProviderCustomService,
                                       public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderVisualServiceLevel, TPYXBindingProviderCustomService)
public:
    TPYXProviderVisualServiceLevel(TObject* AOwner, Integer ALevelIndex)
        : TPYXBindingProviderCustomService(AOwner), FLevelIndex(ALevelIndex)
    {
    }
    Integer DataGetAsInteger() override;

private:
    Integer FLevelIndex;
};

// The borderless topmost form that shows the visualization over a whole
// monitor; it cannot be moved, and the cursor hides after two seconds
// without movement. Leaving goes through the core's property.
class TPYXFullScreenVisualDisplay : public TNUXForm,
                                    public virtual IPYXBindingClientVisual,
                                    public virtual IPYXBindingClientDisplay,
                                    public virtual IPYXBindingClient,
                                    public virtual IPYXForm {
    DECLARE_CLASS(TPYXFullScreenVisualDisplay, TNUXForm)
public:
    explicit TPYXFullScreenVisualDisplay(TPYXProviderVisual* AProvider);
    ~TPYXFullScreenVisualDisplay() override;

    void GetDisplaySize(Integer& AWidth, Integer& AHeight) override;
    void VisualDataChanged(const TORVOVisualData&) override { Invalidate(); }
    void VisualizationChanged() override {}
    void VisualizationModeChanged(Integer AMode) override;
    void PinChanged(TComponent*, const UnicodeString&) override {}
    bool IsShortCut(TMessage& Message) override;
    void WndProc(TMessage& Message) override;

    // Stops listening to the provider (before a delayed release).
    void Detach();
    // Bounds of the chosen monitor.
    void PlaceOnMonitor();
    void HideCursorTimerTick(TObject* ASender);
    // The property write that makes the provider leave full screen.
    static void ExitFromFullScreen();

    TPYXProviderVisual* Provider() const { return FProvider; }
    const TRect& DisplayBounds() const { return FDisplayBounds; }
    TNUXPopupMenu* DisplayPopupMenu() const { return FPopupMenu; }
    TNUXTimer* HideCursorTimer() const { return FHideCursorTimer; }

protected:
    void PaintWindow(HDC DC) override;
    void Resize() override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

private:
    void PopupMenuPopup(TObject* ASender);
    void ExitItemClick(TObject*) { ExitFromFullScreen(); }

    TPYXProviderVisual* FProvider;
    TRect FDisplayBounds{};
    Integer FMonitorNumber;
    TNUXPopupMenu* FPopupMenu = nullptr;
    TNUXTimer* FHideCursorTimer = nullptr;
};

// Registers the provider class.
extern const TUnit PYXProvidersVisualUnit;
