// The button sub-controls: state, layout, drawing and clicks of one area.
#include "version3/Controls/NUX.Buttons.h"

#include <algorithm>

#include "platform/gfx/DrawText.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXCustomButtonSubControl,
                [](TClassBuilder<TNUXCustomButtonSubControl>& c) { c.Implements<INUXAnimateControl>(); })
IMPLEMENT_CLASS(TNUXButtonSubControl)
IMPLEMENT_CLASS(TNUXCheckBoxSubControl)

namespace {

// Used twice in GetArrowRect: as the arrow's width and as the gap between the arrow and the right
// edge.
constexpr Integer ArrowWidth = 7;

UINT HorizontalFlag(TAlignment AAlignment)
{
    switch (AAlignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

// A negative D grows the rectangle: the check box passes -2 to put its focus frame 2 pixels
// outside the text on each side.
TRect Deflated(const TRect& R, Integer D) { return RectInflate(R, -D, -D); }

} // namespace

// --- TNUXCustomButtonSubControl ----------------------------------------------------------

TNUXCustomButtonSubControl::TNUXCustomButtonSubControl(INUXButtonOwner* AOwner) : FOwner(AOwner) {}

// Fades are created with this object as their owner, so they have to go before it does.
TNUXCustomButtonSubControl::~TNUXCustomButtonSubControl() { GetAnimationManager()->RemoveOwner(this); }

// The look is worked out again only when ChangeButtonStateFlag returns true, and RefreshState
// still skips the repaint if the new flags lead to the same state.
void TNUXCustomButtonSubControl::SetFlag(TNUXButtonStateFlag AFlag, bool AValue)
{
    // Losing the focus releases a button held down by Space.
    if (ChangeButtonStateFlag(FFlags, AFlag, AValue))
        RefreshState();
}

void TNUXCustomButtonSubControl::SetAlignment(TAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    FAlignment = AValue;
    Invalidate();
}

void TNUXCustomButtonSubControl::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    // By default this makes the owner lay everything out again, which can move FBounds, so the
    // invalidation comes after it.
    CaptionChanged();
    Invalidate();
}

TNUXButtonState TNUXCustomButtonSubControl::GetState() { return ButtonStateOfFlags(FFlags); }

bool TNUXCustomButtonSubControl::IsAccelerator(Word ACharCode) { return IsAccel(ACharCode, FCaption); }

TRect TNUXCustomButtonSubControl::GetFocusRect()
{
    return RectShrinkByMargins(FBounds, Style()->GetContentOffsets());
}

TColor TNUXCustomButtonSubControl::GetTextColor() { return Style()->GetTextColor(Integer(FState)); }

bool TNUXCustomButtonSubControl::IsTransparent() { return Style()->GetTexture(0)->HasAlpha(); }

// A disabled or pressed area changes its look at once, without a fade.
bool TNUXCustomButtonSubControl::CanAnimate() { return HasFlag(bsfEnabled) && !HasFlag(bsfPressed); }

void TNUXCustomButtonSubControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TNUXCustomButtonSubControl::Invalidate() { FOwner->InvalidateRect(FBounds); }

// FState is the state last shown, GetState the one that the flags now give. Descendants mix more
// into GetState, so their setters have to call this themselves.
void TNUXCustomButtonSubControl::RefreshState()
{
    const TNUXButtonState state = GetState();
    if (state == FState)
        return;
    // Only leaving the hover look fades; every other change shows at once.
    if (CanAnimate() && FState == msbsHover && (state == msbsNormal || state == msbsActive)) {
        const TRect r = GetBackgroundRect();
        // The two frames are drawn from their own origin, while r keeps the place in the window: a
        // 100 x 30 background at 40, 10 is drawn into 0, 0, 100, 30.
        const TRect frame{0, 0, r.Width(), r.Height()};
        auto* fade = New<TNUXFadingAnimation>(this, ateLinear, FadingTime);
        DrawBackground(fade->AllocateFrame1(r)->Canvas(), frame);
        // DrawBackground reads State(), so this assignment must sit between the two frames: the
        // first shows the hover look, the second the new one.
        FState = state;
        DrawBackground(fade->AllocateFrame2(r)->Canvas(), frame);
        fade->Run();
    }
    FState = state;
    StateChanged();
    Invalidate();
}

void TNUXCustomButtonSubControl::Calculate(const TRect& ABounds, bool AEnabled)
{
    // The bounds go first, because a change of the enabled flag can invalidate FBounds straight
    // away. A change of the bounds alone invalidates nothing here.
    FBounds = ABounds;
    SetFlag(bsfEnabled, AEnabled);
}

UINT TNUXCustomButtonSubControl::TextFlags()
{
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top of its
    // rectangle.
    return GetWordWrap() ? DT_END_ELLIPSIS | DT_WORDBREAK : DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE;
}

void TNUXCustomButtonSubControl::Draw(TCanvas* ACanvas)
{
    ACanvas->Font()->Assign(FOwner->GetFont());
    HDC dc = ACanvas->Handle();
    const TRect background = GetBackgroundRect();
    // While the animation manager draws a frame of a fade for this object, that frame takes the
    // place of the normal background.
    if (!GetAnimationManager()->Draw(this, dc, background))
        DrawBackground(ACanvas, background);
    // Drawn before the content, so that the caption lies over the focus frame.
    if (HasFlag(bsfFocused))
        DrawFocusRect(dc, GetFocusRect(), GetTextColor());
    DrawContent(ACanvas);
}

void TNUXCustomButtonSubControl::DrawContent(TCanvas* ACanvas)
{
    if (FCaption.empty())
        return;
    ACanvas->Font()->SetColor(GetTextColor());
    // Neither the brush nor the text background may fill the caption's box, or it would cover the
    // background drawn before.
    ACanvas->Brush()->SetStyle(bsClear);
    HDC dc = ACanvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    RECT r = ToRECT(GetTextRect());
    DrawTextW(dc, FCaption.c_str(), int(FCaption.size()), &r, TextFlags() | HorizontalFlag(FAlignment));
}

bool TNUXCustomButtonSubControl::DialogChar(Word ACharCode)
{
    if (!HasFlag(bsfEnabled) || !IsAccelerator(ACharCode))
        return false;
    TComPtr<INUXFocusableControl> focusable;
    if (Supports(FOwner, focusable) && focusable->CanFocus())
        focusable->SetFocus();
    // The flag is read after SetFocus, so an area that gains the focus through that call is
    // clicked too. Without the focus nothing is clicked, yet the character still counts as
    // handled.
    if (HasFlag(bsfFocused))
        Click();
    return true;
}

void TNUXCustomButtonSubControl::KeyDown(Word AKey)
{
    // Space only presses; the click follows in KeyUp, just as the mouse clicks on release.
    if (AKey == VK_SPACE)
        SetFlag(bsfPressed, true);
}

void TNUXCustomButtonSubControl::KeyUp(Word AKey)
{
    if (AKey == VK_ESCAPE) {
        // Escape gives up a press: the release of Space that follows finds the flag cleared and
        // does not click.
        SetFlag(bsfPressed, false);
    } else if (AKey == VK_SPACE && HasFlag(bsfPressed)) {
        // The click handler runs while the pressed flag is still set.
        Click();
        SetFlag(bsfPressed, false);
    }
}

void TNUXCustomButtonSubControl::MouseDown(TMouseButton AButton, const TPoint& P)
{
    // Each press sets the flag anew, so a right press while the left button is held clears it, and
    // the left release then does not click.
    SetFlag(bsfPressed, HasFlag(bsfEnabled) && AButton == mbLeft && PtInRect(FBounds, P));
}

void TNUXCustomButtonSubControl::MouseMove(const TPoint& P)
{
    SetFlag(bsfActive, HasFlag(bsfEnabled) && PtInRect(FBounds, P));
}

void TNUXCustomButtonSubControl::MouseUp(TMouseButton AButton, const TPoint& P)
{
    // Press and release must both fall inside the bounds; a release elsewhere only clears the
    // flag.
    if (AButton == mbLeft && HasFlag(bsfPressed) && PtInRect(FBounds, P))
        Click();
    SetFlag(bsfPressed, false);
}

// --- TNUXButtonSubControl ------------------------------------------------------------------

TNUXButtonState TNUXButtonSubControl::GetState()
{
    // Down and default are not among the flags, so SetFlag never notices them; SetDown and
    // SetIsDefault call RefreshState for that reason.
    return PushButtonState(TNUXCustomButtonSubControl::GetState(), FDown, FIsDefault);
}

bool TNUXButtonSubControl::IsAccelerator(Word ACharCode)
{
    // Enter counts as an accelerator of the default or focused part, so DialogChar turns it into a
    // click.
    return TNUXCustomButtonSubControl::IsAccelerator(ACharCode) ||
           (ACharCode == VK_RETURN && (FIsDefault || HasFlag(bsfFocused)));
}

void TNUXButtonSubControl::SetIsDefault(bool AValue)
{
    if (FIsDefault == AValue)
        return;
    FIsDefault = AValue;
    RefreshState();
    Invalidate();
}

void TNUXButtonSubControl::SetDown(bool AValue)
{
    if (FDown == AValue)
        return;
    FDown = AValue;
    RefreshState();
    Invalidate();
}

void TNUXButtonSubControl::SetImageIndex(Integer AValue)
{
    if (FImageIndex == AValue)
        return;
    FImageIndex = AValue;
    // The image and text rectangles are worked out at each paint, so a repaint is enough even when
    // the index goes from -1 to 0 and an image appears.
    Invalidate();
}

// An index of -1 means no image. The arrow part of a split button shows none, though it shares the
// owner's image list.
bool TNUXButtonSubControl::HasImage() { return GetImages() && FImageIndex >= 0 && FPart != msbpDropRight; }

TRect TNUXButtonSubControl::GetArrowRect()
{
    if (!FHasArrow)
        return {};
    const TRect& b = Bounds();
    if (FPart == msbpDropRight)
        return b;
    // With a right edge of 100 the arrow spans 86 to 93, leaving 7 pixels free beside it.
    return {b.Right - ArrowWidth - ArrowWidth, b.Top, b.Right - ArrowWidth, b.Bottom};
}

TRect TNUXButtonSubControl::GetImageRect()
{
    if (!HasImage())
        return {};
    TCustomImageList* images = GetImages();
    return PushButtonImageRect(Bounds(), {images->Width(), images->Height()}, !Caption().empty(), FHasArrow,
                               GetArrowRect().Left, 2, 5);
}

TRect TNUXButtonSubControl::GetTextRect()
{
    // Without an image or an arrow these edges come from empty rectangles, so each is passed along
    // with the flag that says whether it counts.
    return PushButtonTextRect(RectShrinkByMargins(Bounds(), Style()->GetContentOffsets()), HasImage(),
                              GetImageRect().Right, FHasArrow, GetArrowRect().Left, 2);
}

void TNUXButtonSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    Style()->Draw(ACanvas->Handle(), R, Integer(State()), Integer(FPart));
}

void TNUXButtonSubControl::DrawContent(TCanvas* ACanvas)
{
    TNUXCustomButtonSubControl::DrawContent(ACanvas);
    if (FHasArrow)
        DrawDropDownArrow(ACanvas->Handle(), GetArrowRect(), GetTextColor());
    if (HasImage()) {
        const TRect r = GetImageRect();
        GetImages()->Draw(ACanvas, r.Left, r.Top, FImageIndex, HasFlag(bsfEnabled));
    }
}

// --- TNUXCheckBoxSubControl ----------------------------------------------------------------

TNUXCheckBoxSubControl::TNUXCheckBoxSubControl(INUXButtonOwner* AOwner) : TNUXCustomButtonSubControl(AOwner)
{
    // Set directly, as SetAlignment would also invalidate through the owner.
    FAlignment = taLeftJustify;
}

void TNUXCheckBoxSubControl::Calculate(const TRect& ABounds, bool AEnabled)
{
    // The base goes first: GetTextRect below depends on the new bounds.
    TNUXCustomButtonSubControl::Calculate(ABounds, AEnabled);
    TNUXScreenCanvas* canvas = ScreenCanvas();
    canvas->Font()->Assign(Owner()->GetFont());
    HDC dc = canvas->Handle();
    RECT r = ToRECT(GetTextRect());
    // DT_CALCRECT draws nothing and changes r to the size the text needs; the other flags match
    // those used for drawing, so wrapping is measured as it will appear.
    DrawTextW(dc, Caption().c_str(), int(Caption().size()), &r, TextFlags() | HorizontalFlag(FAlignment) | DT_CALCRECT);
    RECT sample{0, 0, 0, 0};
    DrawTextW(dc, u"Wg", 2, &sample, DT_CALCRECT | DT_SINGLELINE);
    FTextWidth = r.right - r.left;
    // The sample keeps the height at one line or more, even for an empty caption.
    FTextHeight = std::max<Integer>(r.bottom - r.top, sample.bottom - sample.top);
    canvas->Release();
}

Integer TNUXCheckBoxSubControl::GetAutoHeight()
{
    // Relies on the text height of the last Calculate. A mark of 13 and a text of 16 give 18.
    return std::max(Style()->GetTexture(0)->FrameHeight(), FTextHeight) + 2;
}

TRect TNUXCheckBoxSubControl::GetBackgroundRect()
{
    if (!FShowCheckMark)
        return {};
    return CheckMarkRect(Bounds(), Style()->GetTexture(0)->GetFrameSize(), FWordWrap);
}

TRect TNUXCheckBoxSubControl::GetTextRect()
{
    TRect r = Bounds();
    // A mark ending at 16 puts the text at 21; without a mark the text takes the full width.
    if (FShowCheckMark)
        r.Left = GetBackgroundRect().Right + 5;
    r.Bottom -= 1;
    return r;
}

TRect TNUXCheckBoxSubControl::GetFocusRect()
{
    const TRect text = GetTextRect();
    // Without text to surround, the focus frame goes round the mark, or round the whole bounds if
    // there is no mark either.
    if (IsEmptyRect(text) || Caption().empty()) {
        const TRect box = GetBackgroundRect();
        return IsEmptyRect(box) ? Bounds() : box;
    }
    // The text rectangle is the whole column, so the left edge of the text itself follows from the
    // alignment: a 40 wide text in a column from 20 to 100 starts at 20, 60 or 40 for left, right
    // or centre.
    Integer left = text.Left;
    if (FAlignment == taRightJustify)
        left = text.Right - FTextWidth;
    else if (FAlignment == taCenter)
        left = (text.Left + text.Right - FTextWidth) / 2;
    Integer top = text.Top;
    if (!FWordWrap) {
        top = (text.Top + text.Bottom - FTextHeight) / 2;
        // Rounds an odd remainder up: a text of 15 in a column from 0 to 20 gives 5 / 2 = 2, then
        // 3.
        if ((FTextHeight - text.Height()) % 2 != 0)
            ++top;
    }
    const TRect r = Deflated(TRect{left, top, left + FTextWidth, top + FTextHeight}, -2);
    return RectIntersect(r, Bounds());
}

void TNUXCheckBoxSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    if (!IsEmptyRect(R))
        Style()->Draw(ACanvas->Handle(), R, Integer(State()), Integer(FCheckState));
}

void TNUXCheckBoxSubControl::SetCheckState(TCheckBoxState AValue)
{
    if (FCheckState == AValue)
        return;
    FCheckState = AValue;
    // The check state selects the texture part and not the button state, so it needs no
    // RefreshState and never fades.
    Invalidate();
}

void TNUXCheckBoxSubControl::SetShowCheckMark(bool AValue)
{
    if (FShowCheckMark == AValue)
        return;
    FShowCheckMark = AValue;
    // The mark takes room from the text, so the layout and the measured text are renewed before
    // the repaint.
    Owner()->FullRefresh();
    Invalidate();
}

void TNUXCheckBoxSubControl::SetWordWrap(bool AValue)
{
    if (FWordWrap == AValue)
        return;
    FWordWrap = AValue;
    Owner()->FullRefresh();
    Invalidate();
}

} // namespace v3
