#pragma once
// The skinned scroll bar. TNUXStyleScrollBox holds its seven textures (also
// drawn by the scroll bars inside compound controls and by size grips). The
// engine is a view info, which lays out two arrow buttons and a thumb over
// the track, and a controller, which tracks the thumb, repeats buttons and
// page areas and reports scroll codes; both reach their host only through
// INUXScrollBar, so windowless hosts other than TNUXScrollBar can use them.
#include "Common/Common.ScrollBars.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h" // TNUXButtonState, the fading duration

// --- Style ----------------------------------------------------------------------------

// Texture indexes: 0/1 background horizontal/vertical, 2/3 buttons (frames 0-3
// line-up in the four states, 4-7 line-down), 4/5 thumb (one frame per state),
// 6 size grip.
class TNUXStyleScrollBox : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleScrollBox, TNUXStyle)
public:
    explicit TNUXStyleScrollBox(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    // Frame 0, opaque.
    void DrawBackground(HDC DC, const TRect& R, TScrollBarKind AKind);
    // Page areas draw nothing.
    void DrawPart(HDC DC, const TRect& R, TScrollBarKind AKind, TNUXButtonState AState, TNUXScrollBarPart APart);
    // Nothing for an empty R.
    void DrawSizeGripArea(HDC DC, const TRect& R);
    // False only for a centred thumb texture without margins.
    bool IsThumbResizable(TScrollBarKind AKind);

    TNUXResourceTexture* GetTextureBackground(TScrollBarKind AKind) { return GetTexture(AKind == sbVertical ? 1 : 0); }
    TNUXResourceTexture* GetTextureButtons(TScrollBarKind AKind) { return GetTexture(AKind == sbVertical ? 3 : 2); }
    TNUXResourceTexture* GetTextureThumb(TScrollBarKind AKind) { return GetTexture(AKind == sbVertical ? 5 : 4); }
    TNUXResourceTexture* TextureSizeGripArea() { return GetTexture(6); }

protected:
    void InitializeResources() override;
};

// --- Engine ---------------------------------------------------------------------------

// What the engine asks of its host. Coordinates are the host's client ones.
struct INUXScrollBar : virtual IUnknown {
    DECLARE_INTERFACE(INUXScrollBar, IUnknown, "{1C60D02A-9DA5-41B9-A616-C57075B728F9}")
    virtual TPoint GetCursorPos() = 0;
    // Lengths of the arrow buttons along the axis.
    virtual Integer GetButtonDownSize() = 0;
    virtual Integer GetButtonUpSize() = 0;
    virtual bool GetEnabled() = 0;
    // Thickness across the axis.
    virtual Integer GetScrollBarSize() = 0;
    // Margins by which the thumb is drawn larger than its layout rectangle.
    virtual TRect GetThumbnailExtends() = 0;
    virtual bool IsThumbResizable() = 0;
    // Minimum thumb length (the fixed one when the page is 0).
    virtual Integer GetThumbnailSize() = 0;
    virtual bool IsCaptured() = 0;
    virtual void DrawBackground(TCanvas* ACanvas, const TRect& R) = 0;
    virtual void DrawPart(TCanvas* ACanvas, const TRect& R, TNUXButtonState AState, TNUXScrollBarPart APart) = 0;
    virtual void InvalidateRect(const TRect& R, bool AUpdateNow) = 0;
    // The host sees, and may change, a new position before it is applied.
    virtual void Scroll(TScrollCode AScrollCode, Integer& APosition) = 0;
};

class TNUXScrollBarViewInfo;

// A button or the thumb; fades from hover back to normal. Not one with
// version 3's: a new state here cuts a running fade, whatever the switch.
class TNUXScrollBarViewInfoItem : public TNUXUnknownObject, public virtual INUXAnimateControl {
    DECLARE_CLASS(TNUXScrollBarViewInfoItem, TNUXUnknownObject)
public:
    TNUXScrollBarViewInfoItem(TNUXScrollBarViewInfo* AOwner, TNUXScrollBarPart APart);
    // Its animations end with it.
    void BeforeDestruction() override;

    void Draw(TCanvas* ACanvas);
    // The bounds, for the thumb grown by the host's thumb extends.
    TRect DisplayBounds();
    void Invalidate() override;
    void UpdateState();

    const TRect& Bounds() const { return FBounds; }
    void SetBounds(const TRect& Value) { FBounds = Value; }
    TNUXScrollBarPart Part() const { return FPart; }
    TNUXButtonState State() const { return FState; }
    void SetState(TNUXButtonState Value);

private:
    TRect FBounds;
    TNUXScrollBarViewInfo* FOwner;
    TNUXScrollBarPart FPart;
    TNUXButtonState FState = msbsNormal;
};

// Not one with version 3's: here a thumb hides without a range, a fixed thumb
// takes the page off the range, and a drag far off the bar puts it back.
class TNUXScrollBarViewInfo : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXScrollBarViewInfo, TNUXUnknownObject)
public:
    TNUXScrollBarViewInfo(INUXScrollBar* AOwner, TScrollBarKind AKind);
    ~TNUXScrollBarViewInfo() override;

    // AThumbOffsetRange scaled by where the thumb stands in its free track.
    virtual Integer CalculatePosition(Integer AThumbOffsetRange);
    virtual TRect CalculateButtonDownBounds();
    virtual TRect CalculateButtonUpBounds();
    virtual TRect CalculateThumbnailBounds();
    virtual void CalculateParts();
    // Moves the thumb after the cursor (back to ASavedThumbPos when the
    // cursor is far from the bar); answers whether the position changed.
    virtual bool DragThumbnail(Integer X, Integer Y, const TPoint& ASavedThumbPos, const TPoint& ADownMousePos);
    virtual TNUXScrollBarPart HitTest(const TPoint& P);
    virtual void Calculate(const TRect& ABounds);
    // The host's thickness across the axis.
    virtual void CheckScrollBarSizes(Integer& AWidth, Integer& AHeight);

    // Answers whether the position changed.
    bool SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APageSize, bool ARedraw);
    bool SetScrollParams(const SCROLLINFO& AInfo, bool ARedraw);
    void Draw(TCanvas* ACanvas);
    void Invalidate(bool AUpdateNow);
    // Free track between the up button and the thumb, and between the thumb
    // and the down button; empty without a thumb.
    TRect PageUpBounds() const;
    TRect PageDownBounds() const;
    // Min plus the position the thumb shows.
    Integer GetPositionFromThumbnail();
    void SetHotPart(TNUXScrollBarPart Value) { SetParts(Value, FPressedPart); }
    void SetParts(TNUXScrollBarPart AHot, TNUXScrollBarPart APressed);

    const TRect& Bounds() const { return FBounds; }
    TNUXScrollBarViewInfoItem* ButtonDown() const { return FButtonDown; }
    TNUXScrollBarViewInfoItem* ButtonUp() const { return FButtonUp; }
    TNUXScrollBarViewInfoItem* Thumbnail() const { return FThumbnail; }
    TNUXScrollBarPart HotPart() const { return FHotPart; }
    TNUXScrollBarPart PressedPart() const { return FPressedPart; }
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value) { FKind = Value; }
    INUXScrollBar* Owner() const { return FOwner; }
    const TNUXScrollInfo& ScrollInfo() const { return FScrollInfo; }
    // Tracking stores the position without a new layout.
    void SetPosition(Integer Value) { FScrollInfo.Position = Value; }
    Word SmallChange() const { return FSmallChange; }
    // At least 1.
    void SetSmallChange(Word Value) { FSmallChange = Value < 2 ? 1 : Value; }

private:
    bool IsVertical() const { return FKind == sbVertical; }
    // Along the axis: the track's start and end, the thumb's start and length.
    Integer TrackStart() const;
    Integer TrackEnd() const;

    TRect FBounds;
    TNUXScrollBarViewInfoItem* FButtonDown;
    TNUXScrollBarViewInfoItem* FButtonUp;
    TNUXScrollBarViewInfoItem* FThumbnail;
    TNUXScrollBarPart FHotPart = sbpNone;
    TNUXScrollBarPart FPressedPart = sbpNone;
    TScrollBarKind FKind;
    INUXScrollBar* FOwner;
    TNUXScrollInfo FScrollInfo;
    Word FSmallChange = 1;
    Integer FThumbnailSize = 0;
};

// Idle, repeating (a button or page area held: 400 ms to the first repeat,
// then 60 ms, paused while the cursor is off the part) or tracking (the
// thumb held). Every exit goes through Cancel, which reports the end once.
// Not one with version 3's: the middle button presses here as Shift+left.
class TNUXScrollBarController : public TObject {
    DECLARE_CLASS(TNUXScrollBarController, TObject)
public:
    explicit TNUXScrollBarController(TNUXScrollBarViewInfo* AViewInfo);
    ~TNUXScrollBarController() override;

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void MouseMove(Integer X, Integer Y);
    void MouseUp(TMouseButton Button, Integer X, Integer Y);
    void MouseEnter();
    void MouseLeave();
    void Cancel();
    void Scroll(TScrollCode AScrollCode);
    void Scroll(TNUXScrollBarPart APart) { Scroll(ScrollCodeOfPart(APart)); }
    Integer GetPositionFromThumbnail() { return FViewInfo->GetPositionFromThumbnail(); }

    TNUXScrollBarViewInfo* ViewInfo() const { return FViewInfo; }

private:
    void DragThumbnail(Integer X, Integer Y);
    void TimerHandler(TObject* Sender);

    TPoint FDownMousePos;
    TPoint FSaveThumbnailPos;
    TNUXTimer* FTimer;
    TNUXScrollBarViewInfo* FViewInfo;
};

// --- Control --------------------------------------------------------------------------

// Not one with version 3's: its sizes come from seven textures by kind.
class TNUXScrollBar : public TNUXGraphicControl, public virtual INUXScrollBar {
    DECLARE_CLASS(TNUXScrollBar, TNUXGraphicControl)
public:
    explicit TNUXScrollBar(TComponent* AOwner);
    ~TNUXScrollBar() override;
    // 200 x 20.
    void AfterConstruction() override;

    // The thickness follows the textures (not while loading).
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    bool SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APageSize, bool ARedraw = true)
    {
        return FViewInfo->SetScrollParams(AMin, AMax, APosition, APageSize, ARedraw);
    }
    bool SetScrollParams(const SCROLLINFO& AInfo, bool ARedraw = true)
    {
        return FViewInfo->SetScrollParams(AInfo, ARedraw);
    }

    // INUXScrollBar.
    TPoint GetCursorPos() override;
    Integer GetButtonDownSize() override { return ButtonSize(); }
    Integer GetButtonUpSize() override { return ButtonSize(); }
    using TControl::GetEnabled;
    bool GetEnabled() override { return Enabled(); }
    Integer GetScrollBarSize() override;
    TRect GetThumbnailExtends() override { return {}; }
    bool IsThumbResizable() override { return FStyle->IsThumbResizable(FKind); }
    Integer GetThumbnailSize() override;
    bool IsCaptured() override { return GetCaptureControl() == this; }
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;
    void DrawPart(TCanvas* ACanvas, const TRect& R, TNUXButtonState AState, TNUXScrollBarPart APart) override;
    using TNUXGraphicControl::InvalidateRect;
    void InvalidateRect(const TRect& R, bool AUpdateNow) override;
    void Scroll(TScrollCode AScrollCode, Integer& APosition) override { DoScroll(AScrollCode, APosition); }
    void MouseEnter() override;
    void MouseLeave() override;

    TNUXScrollBarController* Controller() const { return FController; }
    TNUXScrollBarViewInfo* ViewInfo() const { return FViewInfo; }
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    const TNUXScrollInfo& ScrollInfo() const { return FViewInfo->ScrollInfo(); }
    Word SmallChange() const { return FViewInfo->SmallChange(); }
    void SetSmallChange(Word Value) { FViewInfo->SetSmallChange(Value); }
    TNUXStyleScrollBox* Style() const { return FStyle; }
    void SetStyle(TNUXStyleScrollBox* Value) { FStyle->Assign(Value); }
    const TScrollEvent& OnScroll() const { return FOnScroll; }
    void SetOnScroll(const TScrollEvent& e) { FOnScroll = e; }

protected:
    virtual void DoScroll(TScrollCode ScrollCode, Integer& ScrollPos);

    void Paint() override;
    void SetTargetDPI(Integer AValue) override { FStyle->SetTargetDPI(AValue); }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void WMCancelMode(TMessage& Message) override;

private:
    Integer ButtonSize();

    TNUXScrollBarController* FController = nullptr;
    TScrollBarKind FKind = sbHorizontal;
    TNUXStyleScrollBox* FStyle = nullptr;
    TNUXScrollBarViewInfo* FViewInfo = nullptr;
    TScrollEvent FOnScroll;
};
