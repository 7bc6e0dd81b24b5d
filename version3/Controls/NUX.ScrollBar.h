#pragma once
// The skinned scroll bar. The engine is windowless: the view info lays out
// two arrow buttons and a thumb over the track and draws them, the
// controller tracks the thumb and repeats buttons and page areas; both reach
// their host only through INUXScrollBar, which the skin engine implements
// too. TNUXScrollBar hosts the engine with the textures of its style.
#include "Common/Common.ScrollBars.h"
#include "platform/vcl/Controls.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

using ::TNUXScrollBarPart;
using ::TNUXScrollInfo;

// Frame offsets of a part's look (ScrollBarPartLook).
enum : Byte { sbsNormal = 0, sbsHot = 1, sbsPressed = 2, sbsDisabled = 3 };

// What the engine asks of its host, in the host's client coordinates. The
// identifier is the version 4 interface's, with other slots: never asked of
// an object of the other generation.
struct INUXScrollBar : virtual IUnknown {
    DECLARE_INTERFACE(INUXScrollBar, IUnknown, "{1C60D02A-9DA5-41B9-A616-C57075B728F9}")
    virtual TPoint CalcCursorPos() = 0;
    // Lengths of the arrow buttons along the bar.
    virtual Integer GetLineDownButtonSize() = 0;
    virtual Integer GetLineUpButtonSize() = 0;
    virtual bool GetEnabled() = 0;
    // Thickness across the bar.
    virtual Integer GetScrollBarSize() = 0;
    // The thumb's minimum length, and its fixed one when the page is 0.
    virtual Integer GetThumbnailSize() = 0;
    // Margins by which the thumb is drawn larger than its layout rectangle.
    virtual TRect GetThumbnailMargins() = 0;
    virtual bool IsMouseCaptured() = 0;
    virtual void DrawBackground(TCanvas* ACanvas, const TRect& R) = 0;
    virtual void DrawPart(TCanvas* ACanvas, const TRect& R, TNUXScrollBarPart APart, Byte AState) = 0;
    virtual void InvalidateRect(const TRect& R, bool AUpdate) = 0;
    // The host sees, and may change, a new position before it is applied.
    virtual void Scroll(TScrollCode AScrollCode, Integer& APosition) = 0;
};

class TNUXScrollBarViewInfo;

// A button or the thumb; fades from hot back to normal. Not one with version
// 4's: the fade here waits for the animations switch and cuts no running one.
class TNUXScrollBarViewInfoItem : public TNUXUnknownObject, public virtual INUXAnimateControl {
    DECLARE_CLASS(TNUXScrollBarViewInfoItem, TNUXUnknownObject)
public:
    TNUXScrollBarViewInfoItem(TNUXScrollBarViewInfo* AOwner, TNUXScrollBarPart APart);
    // Its animations end with it.
    void BeforeDestruction() override;

    void Draw(TCanvas* ACanvas);
    // The bounds, for the thumb grown by the host's thumb margins.
    TRect DrawRect();
    // INUXAnimateControl.
    void Invalidate() override;
    // From the host's enabled state and the view info's hot and pressed parts.
    void UpdateState();

    const TRect& Bounds() const { return FBounds; }
    void SetBounds(const TRect& Value) { FBounds = Value; }
    TNUXScrollBarPart Part() const { return FPart; }
    Byte State() const { return FState; }

private:
    void SetState(Byte Value);

    TRect FBounds;
    TNUXScrollBarViewInfo* FOwner;
    TNUXScrollBarPart FPart;
    Byte FState = sbsNormal;
};

// Not one with version 4's: here the thumb stays at the start without a
// range, the range changes only with a redraw, and a drag never snaps back.
class TNUXScrollBarViewInfo : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXScrollBarViewInfo, TNUXUnknownObject)
public:
    TNUXScrollBarViewInfo(INUXScrollBar* AOwner, TScrollBarKind AKind);
    ~TNUXScrollBarViewInfo() override;

    // ARange scaled by the thumb's offset in its free track.
    virtual Integer CalculatePositionFromThumbnail(Integer ARange);
    virtual TRect CalculateLineDownButtonRect();
    virtual TRect CalculateLineUpButtonRect();
    virtual TRect CalculateThumbnailRect();
    virtual void CalculateParts();
    // Moves the thumb by the pointer's way from APressPoint, within the track.
    virtual void MoveThumbnail(const TPoint& APoint, const TPoint& APressPoint, const TPoint& AThumbAtPress);
    virtual TNUXScrollBarPart HitTest(const TPoint& P);
    virtual void Calculate(const TRect& ABounds);
    // The thickness across the bar becomes the host's.
    virtual void CheckScrollBarSizes(Integer& AWidth, Integer& AHeight);

    // True when the position changed.
    bool SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APage, bool ARedraw);
    // Min plus the position the thumb shows.
    Integer GetPositionFromThumbnail();
    void Draw(TCanvas* ACanvas);
    void Invalidate(bool AUpdate);
    void SetParts(TNUXScrollBarPart AHot, TNUXScrollBarPart APressed);
    void SetHotPart(TNUXScrollBarPart AHot) { SetParts(AHot, FPressedPart); }
    // The free track before and after the thumb; empty without a thumb.
    TRect GetPageUpRect() const;
    TRect GetPageDownRect() const;

    const TRect& Bounds() const { return FBounds; }
    TNUXScrollBarViewInfoItem* LineDownButton() const { return FLineDownButton; }
    TNUXScrollBarViewInfoItem* LineUpButton() const { return FLineUpButton; }
    TNUXScrollBarViewInfoItem* Thumbnail() const { return FThumbnail; }
    TNUXScrollBarPart HotPart() const { return FHotPart; }
    TNUXScrollBarPart PressedPart() const { return FPressedPart; }
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value) { FKind = Value; }
    INUXScrollBar* Owner() const { return FOwner.Get(); }
    const TNUXScrollInfo& ScrollInfo() const { return FScrollInfo; }
    void SetPosition(Integer Value) { FScrollInfo.Position = Value; }
    Word SmallChange() const { return FSmallChange; }
    // 0 is stored as 1.
    void SetSmallChange(Word Value) { FSmallChange = Value == 0 ? 1 : Value; }

private:
    bool IsVertical() const { return FKind == sbVertical; }
    Integer TrackStart() const;
    Integer TrackEnd() const;
    void UpdateItemStates();

    TRect FBounds;
    TNUXScrollBarViewInfoItem* FLineDownButton;
    TNUXScrollBarViewInfoItem* FLineUpButton;
    TNUXScrollBarPart FHotPart = sbpNone;
    TScrollBarKind FKind;
    TComPtr<INUXScrollBar> FOwner;
    TNUXScrollBarPart FPressedPart = sbpNone;
    TNUXScrollInfo FScrollInfo;
    Word FSmallChange = 1;
    TNUXScrollBarViewInfoItem* FThumbnail;
    Integer FThumbnailMinSize = 0;
};

// Not one with version 4's: only the left button presses here.
class TNUXScrollBarController : public TObject {
    DECLARE_CLASS(TNUXScrollBarController, TObject)
public:
    explicit TNUXScrollBarController(TNUXScrollBarViewInfo* AViewInfo);
    ~TNUXScrollBarController() override;

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void MouseMove(Integer X, Integer Y);
    void MouseUp(Integer X, Integer Y);
    void MouseEnter();
    void MouseLeave();
    // Ends a press or a drag, reporting its end.
    void Cancel();
    void Scroll(TScrollCode AScrollCode);
    Integer GetPositionFromThumbnail() { return FViewInfo->GetPositionFromThumbnail(); }

    TNUXScrollBarViewInfo* ViewInfo() const { return FViewInfo; }

private:
    void DragThumbnail(const TPoint& P);
    void TimerHandler(TObject* Sender);

    TPoint FPressPoint;
    Integer FPositionAtPress = 0;
    TPoint FThumbAtPress;
    TNUXTimer* FTimer;
    TNUXScrollBarViewInfo* FViewInfo;
};

// --- Control -------------------------------------------------------------------------------

// Not one with version 4's: one set of style textures serves both kinds.
class TNUXScrollBar : public TNUXGraphicControl, public virtual INUXScrollBar {
    DECLARE_CLASS(TNUXScrollBar, TNUXGraphicControl)
public:
    explicit TNUXScrollBar(TComponent* AOwner);
    ~TNUXScrollBar() override;
    // 200 x 20, then the thickness of the style.
    void AfterConstruction() override;

    // The thickness follows the background texture (not while loading).
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    // True when the position changed.
    bool SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APage, bool ARedraw = true)
    {
        return FViewInfo->SetScrollParams(AMin, AMax, APosition, APage, ARedraw);
    }
    bool SetScrollInfo(const SCROLLINFO& AInfo, bool ARedraw = true);
    const TNUXScrollInfo& GetScrollInfo() const { return FViewInfo->ScrollInfo(); }

    // INUXScrollBar.
    TPoint CalcCursorPos() override;
    Integer GetLineDownButtonSize() override;
    Integer GetLineUpButtonSize() override;
    using TControl::GetEnabled;
    bool GetEnabled() override { return Enabled(); }
    Integer GetScrollBarSize() override;
    Integer GetThumbnailSize() override;
    TRect GetThumbnailMargins() override { return {}; }
    bool IsMouseCaptured() override { return GetCaptureControl() == this; }
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;
    void DrawPart(TCanvas* ACanvas, const TRect& R, TNUXScrollBarPart APart, Byte AState) override;
    using TNUXGraphicControl::InvalidateRect;
    void InvalidateRect(const TRect& R, bool AUpdate) override;
    void Scroll(TScrollCode AScrollCode, Integer& APosition) override { DoScroll(AScrollCode, APosition); }
    void MouseEnter() override;
    void MouseLeave() override;

    TNUXScrollBarController* Controller() const { return FController; }
    TNUXScrollBarViewInfo* ViewInfo() const { return FViewInfo; }
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    Word SmallChange() const { return FViewInfo->SmallChange(); }
    void SetSmallChange(Word Value) { FViewInfo->SetSmallChange(Value); }
    TNUXStyleScrollBar* Style() const { return FStyle; }
    void SetStyle(TNUXStyleScrollBar* Value) { FStyle->Assign(Value); }
    const TScrollEvent& OnScroll() const { return FOnScroll; }
    void SetOnScroll(const TScrollEvent& e) { FOnScroll = e; }

protected:
    virtual void DoScroll(TScrollCode ScrollCode, Integer& ScrollPos);

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void WMCancelMode(TMessage& Message) override;

private:
    TNUXScrollBarController* FController = nullptr;
    TScrollBarKind FKind = sbHorizontal;
    TNUXStyleScrollBar* FStyle = nullptr;
    TNUXScrollBarViewInfo* FViewInfo = nullptr;
    TScrollEvent FOnScroll;
};

} // namespace v3
