#pragma once
// The preview's windowed elements drawn from their textures: the running
// text line, the level gauge, the skin panel that holds other elements and
// takes part in the layout, the equalizer curve and the visualization.
#include <array>

#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVO2SkinStatus.h"
#include "version2/SkinEditor/ORVOLayout.h"

namespace v2 {

DECLARE_ENUM(TRunStrAnimation, raNone, raScrollLR, raScrollTR, raScrollBR, raScroll)

// The text slides in, rests a second and then scrolls in two copies; a drag
// of the mouse scrolls it by hand.
class TORVORunStr : public TORVO2SkinCustomControl, public IORVOTimerClient {
    DECLARE_CLASS(TORVORunStr, TORVO2SkinCustomControl)
public:
    explicit TORVORunStr(TComponent* AOwner);
    ~TORVORunStr() override;

    const UnicodeString& Text() const { return FText; }
    // An equal text changes nothing; another one starts the animation again.
    void SetText(const UnicodeString& AText);
    TRunStrAnimation Animation() const { return FAnimation; }
    void SetAnimation(TRunStrAnimation AValue);
    TNotifyEvent OnEditInfo;
    TNotifyEvent OnShowInfo;

    // Where the two copies are, and what they know of the text.
    Integer X1() const { return FX1; }
    Integer X2() const { return FX2; }
    Integer Gap() const { return FGap; }
    bool Looping() const { return FLooping; }
    Integer Pause() const { return FPause; }
    TSize TextSize() const { return {FTextWidth, FTextHeight}; }

    void Restart();
    bool Tick() override;
    // d > 0 moves the text left.
    void ScrollBy(Integer ADelta);
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void ImageChanged() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void DrawText(TCanvas* ACanvas);

    UnicodeString FText;
    TRunStrAnimation FAnimation = raScrollLR;
    Integer FTextWidth = 0, FTextHeight = 0;
    Integer FX1 = 0, FX2 = 0, FGap = 0;
    bool FLooping = false;
    Integer FPause = 0;
    bool FDragArmed = false, FDragged = false;
    Integer FLastX = 0;
};

// The top half of the texture is the empty gauge, the bottom half the full
// one: style 0 fills from the left, 1 from the right, 2 from the bottom.
class TORVOGaugeV : public TORVO2SkinCustomControl {
    DECLARE_CLASS(TORVOGaugeV, TORVO2SkinCustomControl)
public:
    explicit TORVOGaugeV(TComponent* AOwner) : TORVO2SkinCustomControl(AOwner) {}

    Byte Style() const { return FStyle; }
    void SetStyle(Byte AValue);
    Integer Position() const { return FPosition; }
    // Clamped to 0..100.
    void SetPosition(Integer AValue);
    TRect FilledRect() const;

    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void ImageChanged() override;

protected:
    void Paint() override;

private:
    Byte FStyle = 0;
    Integer FPosition = 0;
};

DECLARE_ENUM(TORVODrawingType, adtCustom, adtSizeable)

// A container of elements; its smallest size in a layout is its texture's.
class TORVOPanel : public TORVO2SkinCustomContainer, public virtual IORVOLayoutMinSize {
    DECLARE_CLASS(TORVOPanel, TORVO2SkinCustomContainer)
public:
    explicit TORVOPanel(TComponent* AOwner);

    TORVODrawingType Drawing() const { return FDrawing; }
    void SetDrawing(TORVODrawingType AValue);
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    void GetMinSize(Integer& AWidth, Integer& AHeight) override;
    // The texture only; the layout places the panel.
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;

protected:
    void Paint() override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    TORVODrawingType FDrawing = adtCustom;
};

inline constexpr Integer EqualizerBandCount = 18;
using TORVOEqualizerHintMoveEvent = TEvent<void(TObject* Sender, Integer ANewPos, TMoveType AMoveType)>;

// The curve of the 18 bands over the texture, with the preamp as a dotted
// line; the mouse draws the curve.
class TORVOEqualizerDisplay : public TORVO2SkinCustomControl {
    DECLARE_CLASS(TORVOEqualizerDisplay, TORVO2SkinCustomControl)
public:
    explicit TORVOEqualizerDisplay(TComponent* AOwner);

    Integer Preamp() const { return FPreamp; }
    void SetPreamp(Integer AValue);
    // Bands 1 to 18; others are ignored (0 read).
    Byte GetBand(Integer ABand) const;
    void SetBand(Integer ABand, Byte AValue);
    TColor CurveColor = TColor(0);
    TColor LineColor = TColor(0x00FF00);
    TNotifyEvent OnChanged;
    TORVOEqualizerHintMoveEvent OnHintMove;

    // The band under x (none when 0 or below) and the value at y.
    Integer BandAt(Integer X) const;
    Byte ValueAt(Integer Y) const;
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void ImageChanged() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    std::array<Byte, EqualizerBandCount> FBands;
    Integer FPreamp = 0;
    bool FDrawingArmed = false;
};

using TORVOVisualDisplayDraw = TEvent<void(TCanvas* ACanvas, Integer AWidth, Integer AHeight)>;
using TORVOVisualDisplayEvent = TEvent<bool(TObject* Sender, TBitmap* ABuffer)>;

// The visualization's place; the preview only shows its texture.
class TORVOVisualDisplay : public TORVO2SkinCustomControl {
    DECLARE_CLASS(TORVOVisualDisplay, TORVO2SkinCustomControl)
public:
    explicit TORVOVisualDisplay(TComponent* AOwner);

    bool Animation = true;
    TORVOVisualDisplayDraw OnDraw;
    TORVOVisualDisplayEvent OnEvent;
    void ImageChanged() override;

protected:
    void Paint() override;
};

} // namespace v2
