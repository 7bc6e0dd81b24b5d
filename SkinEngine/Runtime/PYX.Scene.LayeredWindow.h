#pragma once
// The window under every skin window. It paints its whole content into one
// premultiplied layer and shows it in per-pixel mode (a layered window with
// per-pixel alpha; only while the manager allows it and a compositing
// manager runs) or in region mode (the layer copied in the paint cycle, the
// window shaped by the layer's alpha). Adds a content zoom, a content offset
// for slides, invalidation by content rectangles, and docking into another
// layered window, which then draws it.
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Runtime/PYX.Scene.Mask.h"

// wParam is a DC: the window paints its content into it.
inline constexpr UINT PYX_WM_PAINTTODC = 0x2400;

DECLARE_ENUM(TPYXLayerState, lsMasked, lsLayered, lsBlurBehind)
using TPYXLayerStates = TSet<TPYXLayerState>;

class TPYXLayeredWindow : public TNUXForm, public virtual IPYXRenderer, public virtual IPYXCoordsConverter {
    DECLARE_CLASS(TPYXLayeredWindow, TNUXForm)
public:
    explicit TPYXLayeredWindow(TComponent* AOwner, Integer Dummy = 0);
    ~TPYXLayeredWindow() override;

    // The whole content, painted when the loop comes round.
    void Invalidate() override;
    // Paints what is pending now.
    void Update() override;
    // R in content coordinates; a docked window passes it to its host.
    void Invalidate(const TRect& R, bool AUpdateNow) override;
    void InvalidateAndUpdate();
    // The top window of the docking chain re-evaluates the cursor now.
    void UpdateCursor();

    // Client and content space differ by the zoom; both raise
    // EPYXInvalidOperation on a docked window.
    TPoint ClientToContent(const TPoint& P);
    TPoint ClientToContent(LPARAM APackedPoint);
    TPoint ContentToClient(const TPoint& P);
    // Through the host while docked.
    TPoint ClientToScreen(const TPoint& P);
    TPoint ScreenToClient(const TPoint& P);
    TPoint ContentToScreen(const TPoint& P) override;
    TPoint ScreenToContent(const TPoint& P) override;
    TPoint ScreenToContent(LPARAM APackedPoint);

    // Output is held while locked; the last EndOutput shows the layer.
    void BeginOutput() { ++FOutputLockCount; }
    void EndOutput();
    // Repaints the dirty part of the layer (all of it when forced).
    void UpdateLayer(bool AForce);
    // Drops the layer's pixels until the next UpdateLayer.
    void ReleaseLayerMemory();
    // The first window up the docking chain that is not docked; AOffset grows
    // by the position of each window walked.
    TPYXLayeredWindow* GetRootWindow(TPoint* AOffset = nullptr);

    void SetParent(TWinControl* AParent) override;
    void WndProc(TMessage& Message) override;
    void ScaleForPPI(Integer ADPI, const TRect* AWindowRect) override;
    using TNUXBasicScalableForm::ScaleForPPI;

    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(Byte AValue);
    TRect ContentRect() { return GetContentRect(); }
    const TPoint& ContentOffset() const { return FContentOffset; }
    void SetContentOffset(const TPoint& P);
    bool Docked() const { return FDocked; }
    TNUXScaleFactor* Zoom() const { return FZoom; }
    TNUXAlphaLayer* Layer() const { return FLayer; }
    // The zoom layer while the zoom is not 1/1, else the layer.
    TNUXAlphaLayer* GetOutputLayer() const { return FLayerForZoom ? FLayerForZoom : FLayer; }
    TPYXLayerStates LayerState() const { return FLayerState; }
    // The manager allows per-pixel semitransparency and a compositing
    // manager shows it.
    static bool PerPixelMode();

protected:
    void BeforeCreate() override;
    void CreateParams(TCreateParams& Params) override;
    void DPIChanged() override;
    void ScaleForCurrentDpi() override;

    virtual void AlphaBlendValueChanged() { InvalidateAndUpdate(); }
    virtual TRect GetContentRect();
    virtual bool CanUpdateLayer();
    // Whether the paint gives each pixel of R (in paint coordinates) an
    // opaque first coat, so that R needs no clearing before it; false when
    // that is not known.
    virtual bool PaintCoversOpaquely(const TRect&) { return false; }
    virtual void UpdateLayerState();

    void UpdateDockedStyle();
    void UpdateWindowRegion();

private:
    // The layer's client rectangle once it fits the content.
    TRect LayerRectForContent();
    void OutputLayer();
    void PaintMessage(TMessage& Message);
    void PostLayerUpdate();
    void UpdateBlurBehind();
    void UpdateLayeredStyle();

    Byte FAlphaBlendValue = 255;
    TPoint FContentOffset{0, 0};
    bool FDocked = false;
    TNUXAlphaLayer* FLayer = nullptr;
    TNUXAlphaLayer* FLayerForZoom = nullptr;
    bool FLayerOutputted = false;
    // The window whose region was made from the output layer as it is now.
    HWND FRegionOfLayer = 0;
    TPYXLayerStates FLayerState;
    Integer FOutputLockCount = 0;
    TNUXRegion* FUpdateRegion = nullptr;
    TNUXScaleFactor* FZoom = nullptr;
    bool FLayerUpdatePosted = false;
};
