// Styles and sub-controls of push buttons, check boxes and radio boxes.
#include "NUX/UI/NUX.UI.Buttons.h"

#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"

// Paints the button-like areas of a larger control and turns its mouse and keyboard input into
// clicks. The style classes supply text colours and texture frames, while the sub-controls hold
// flags, bounds and caption and reach fonts, styles and repainting through their owner. Input
// changes a flag, RefreshState derives the visual state from the flags, and Draw paints
// background, focus frame and content for that state. Calculate has to run before drawing or hit
// testing, because the rectangles and measured text size it stores are used by both. The push
// button adds arrow and image areas, and the check box adds a mark, wrapping text and a label
// line.
IMPLEMENT_CLASS(TNUXStyleButton, [](TClassBuilder<TNUXStyleButton>& c) {
    using S = TNUXStyle;
    c.Property(u"TextColor", &S::GetColor, &S::SetColor).Index(0).Stored(&S::IsColorStored);
    c.Property(u"TextColorHover", &S::GetColor, &S::SetColor).Index(1).Stored(&S::IsColorStored);
    c.Property(u"TextColorPressed", &S::GetColor, &S::SetColor).Index(2).Stored(&S::IsColorStored);
    c.Property(u"TextColorDisabled", &S::GetColor, &S::SetColor).Index(3).Stored(&S::IsColorStored);
    c.Property(u"Texture", &S::GetTexture, &S::SetTexture).Index(0).Stored(&S::IsTextureStored);
})
IMPLEMENT_CLASS(TNUXStyleCheckBox, [](TClassBuilder<TNUXStyleCheckBox>& c) {
    using S = TNUXStyle;
    c.Property(u"ColorLine1", &S::GetColor, &S::SetColor).Index(10).Stored(&S::IsColorStored);
    c.Property(u"ColorLine2", &S::GetColor, &S::SetColor).Index(11).Stored(&S::IsColorStored);
})
IMPLEMENT_CLASS(TNUXStyleRadioBox)
IMPLEMENT_CLASS(TNUXCustomButtonSubControl, [](TClassBuilder<TNUXCustomButtonSubControl>& c) {
    c.Implements<INUXObjectLinksSupport>();
    c.Implements<INUXAnimateControl>();
})
IMPLEMENT_CLASS(TNUXButtonSubControl)
IMPLEMENT_CLASS(TNUXCheckBoxSubControl)

namespace {

// Caption flags: end ellipsis with vertical centring or word break; the
// prefix stays on so that "&" marks the accelerator.
constexpr UINT SingleLineTextFlags = DT_END_ELLIPSIS | DT_VCENTER;
constexpr UINT MultiLineTextFlags = DT_END_ELLIPSIS | DT_WORDBREAK;
// Stride between groups of texture frames. State ordinals have to stay within 0 to 4, otherwise a
// state would pick a frame of the next group.
constexpr Integer StatesPerPart = 5;

TRect Shrink(const TRect& R, Integer D) { return {R.Left + D, R.Top + D, R.Right - D, R.Bottom - D}; }

// M holds four inset widths rather than a rectangle, so its Right and Bottom are subtracted from
// the far edges.
TRect ShrinkBy(const TRect& R, const TRect& M)
{
    return {R.Left + M.Left, R.Top + M.Top, R.Right - M.Right, R.Bottom - M.Bottom};
}

} // namespace

// --- Styles ----------------------------------------------------------------------------

void TNUXStyleButton::InitializeResources()
{
    TextColor()->InitailizeDefaults(u"Buttons.Colors.Text", false);
    TextColorHover()->InitailizeDefaults(u"Buttons.Colors.TextHover", false);
    TextColorPressed()->InitailizeDefaults(u"Buttons.Colors.TextPressed", false);
    TextColorDisabled()->InitailizeDefaults(u"Buttons.Colors.TextDisabled", false);
    Texture()->InitailizeDefaults(u"Buttons.Textures.Button");
}

// Frames are grouped by part, then by state: part ordinal 1 with state ordinal 3 selects frame 1 *
// 5 + 3 = 8. Reordering either enum would therefore change which picture appears.
void TNUXStyleButton::Draw(HDC DC, const TRect& R, TNUXButtonPart APart, TNUXButtonState AState)
{
    Texture()->Draw(DC, R, Integer(APart) * StatesPerPart + Integer(AState), 255);
}

// Same frame arithmetic, but the groups are check states, so a check box texture is laid out
// differently from a push button texture.
void TNUXStyleButton::Draw(HDC DC, const TRect& R, TCheckBoxState ACheckState, TNUXButtonState AState)
{
    Texture()->Draw(DC, R, Integer(ACheckState) * StatesPerPart + Integer(AState), 255);
}

// States without a colour of their own, such as normal and active, fall back to the plain text
// colour.
TColor TNUXStyleButton::GetTextColor(TNUXButtonState AState)
{
    switch (AState) {
    case msbsHover: return TextColorHover()->AsColor();
    case msbsPressed: return TextColorPressed()->AsColor();
    case msbsDisabled: return TextColorDisabled()->AsColor();
    default: return TextColor()->AsColor();
    }
}

void TNUXStyleCheckBox::InitializeResources()
{
    TNUXStyleButton::InitializeResources();
    ColorLine1()->InitailizeDefaults(u"Labels.Colors.Line1", false);
    ColorLine2()->InitailizeDefaults(u"Labels.Colors.Line2", false);
    // Set after the inherited call, which has already named the push button texture; the later
    // default is the one meant to apply.
    Texture()->InitailizeDefaults(u"Buttons.Textures.CheckBox");
}

void TNUXStyleRadioBox::InitializeResources()
{
    TNUXStyleCheckBox::InitializeResources();
    Texture()->InitailizeDefaults(u"Buttons.Textures.RadioBox");
}

// The text area plus 4 pixels on each side is cut out of the clip region, so one border call
// yields a line broken around the caption. Text from 50 to 90 leaves a gap from 46 to 94.
// Restoring the DC brings back the caller's clipping.
void DrawLabelLine(TCanvas* ACanvas, const TRect& ALineRect, const TRect& ATextRect, TColor AColor1, TColor AColor2)
{
    HDC dc = ACanvas->Handle();
    const Integer saved = SaveDC(dc);
    ExcludeClipRect(dc, ATextRect.Left - 4, ATextRect.Top, ATextRect.Right + 4, ATextRect.Bottom);
    DrawTwoColorBorders(dc, ALineRect, AColor1, AColor2, TNUXBorders{mTop});
    RestoreDC(dc, saved);
}

// --- TNUXCustomButtonSubControl ----------------------------------------------------------

TNUXCustomButtonSubControl::TNUXCustomButtonSubControl(INUXButtonOwner* AOwner) : FOwner(AOwner) {}

// Running fades refer to this object as their owner and links may point to it, so both are dropped
// before the inherited teardown. Releasing the links is also what lets ClickAndRelease notice that
// a click handler destroyed the object.
void TNUXCustomButtonSubControl::BeforeDestruction()
{
    GetAnimationManager()->RemoveOwner(this);
    TNUXObjectLinks::Release(this);
    TNUXUnknownObject::BeforeDestruction();
}

void TNUXCustomButtonSubControl::SetFlag(TNUXButtonStateFlag AFlag, bool AValue)
{
    // Losing the focus releases a pressed area.
    if (ChangeButtonStateFlag(FFlags, AFlag, AValue))
        RefreshState();
}

void TNUXCustomButtonSubControl::SetAlignment(TAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    FAlignment = AValue;
    FullRefresh();
}

void TNUXCustomButtonSubControl::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    FullRefresh();
}

TNUXButtonState TNUXCustomButtonSubControl::CalculateState() { return ButtonStateOfFlags(FFlags); }

bool TNUXCustomButtonSubControl::IsAccelerator(Word ACharCode) { return IsAccel(ACharCode, FCaption); }

bool TNUXCustomButtonSubControl::IsTextMultiLine(TCanvas*, const TRect&, const UnicodeString&) { return false; }

// Uses the stored state rather than a freshly calculated one, so text and background agree within
// one paint.
TColor TNUXCustomButtonSubControl::TextColor() { return Style()->GetTextColor(FState); }

bool TNUXCustomButtonSubControl::Transparent() { return Style()->Texture()->HasAlpha(); }

TSize TNUXCustomButtonSubControl::TextureSize() { return Style()->Texture()->FrameSize(); }

bool TNUXCustomButtonSubControl::IsAnimationAllowed() { return IsEnabled() && !IsPressed(); }

void TNUXCustomButtonSubControl::PerformClick() { CallNotifyEvent(this, FOnClick); }

// Asks the owner for a full refresh, for changes that can affect layout. Changes that affect only
// pixels call Invalidate alone.
void TNUXCustomButtonSubControl::Changed() { FOwner->FullRefresh(); }

void TNUXCustomButtonSubControl::FullRefresh()
{
    Changed();
    Invalidate();
}

void TNUXCustomButtonSubControl::Invalidate() { FOwner->InvalidateRect(FBounds); }

// Brings FState in line with the flags. An unchanged state returns early, so calling this
// repeatedly costs no repaint.
void TNUXCustomButtonSubControl::RefreshState()
{
    const TNUXButtonState state = CalculateState();
    if (state == FState)
        return;
    const TRect r = ButtonRect();
    // Only leaving hover for normal or active fades; entering hover, pressing and disabling switch
    // at once. An empty button rectangle, such as a check box with its mark hidden, has nothing to
    // fade.
    if (IsAnimationAllowed() && FState == msbsHover && (state == msbsNormal || state == msbsActive) &&
        !IsEmptyRect(r)) {
        auto* animation = New<TNUXBitmapFadingAnimation>(this, NUXButtonFadingDuration, ateLinear);
        // Frames are separate bitmaps, so the background is drawn at the origin and not at the
        // button's position in the owner.
        const TRect frame{0, 0, r.Width(), r.Height()};
        DrawBackground(animation->AllocateFrame1(r)->Canvas(), frame);
        // DrawBackground reads the stored state, so the switch has to happen between the two
        // frames: the first shows the old look, the second the new one.
        FState = state;
        DrawBackground(animation->AllocateFrame2(r)->Canvas(), frame);
        animation->Run();
    }
    FState = state;
    StateChanged();
    Invalidate();
}

void TNUXCustomButtonSubControl::Calculate(const TRect& R, bool AEnabled)
{
    // Stored before the enabled flag changes, so that a repaint caused by that change covers the
    // new area.
    FBounds = R;
    SetIsEnabled(AEnabled);
}

void TNUXCustomButtonSubControl::Draw(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const RECT bounds = ToRECT(FBounds);
    if (IsEmptyRect(FBounds) || !RectVisible(dc, &bounds))
        return;
    ACanvas->Font()->Assign(Font());
    const Integer saved = SaveDC(dc);
    IntersectClipRectByRect(dc, FBounds);
    const TRect button = ButtonRect();
    // A running fade paints the background itself; otherwise it is drawn directly. Focus frame and
    // content go on top in both cases, so the caption is not part of the fade.
    if (!GetAnimationManager()->Draw(this, dc, button))
        DrawBackground(ACanvas, button);
    if (IsFocused())
        DrawDottedFrame(dc, FocusRect(), TextColor());
    DrawContent(ACanvas);
    RestoreDC(dc, saved);
}

void TNUXCustomButtonSubControl::DrawContent(TCanvas* ACanvas)
{
    if (!FCaption.empty())
        DrawCaption(ACanvas, IsTextMultiLine(ACanvas, TextRect(), FCaption));
}

void TNUXCustomButtonSubControl::DrawCaption(TCanvas* ACanvas, bool AMultiLine)
{
    ACanvas->Font()->SetColor(TextColor());
    ACanvas->Brush()->SetStyle(bsClear);
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    DrawTextInRect(ACanvas->Handle(), FCaption, TextRect(),
                   (AMultiLine ? MultiLineTextFlags : SingleLineTextFlags) | AlignmentFlags(FAlignment));
}

// Runs the click handler, which may destroy this object. The local pointer is bound as a link and
// becomes null in that case, after which no member may be touched. Returns false if the object is
// gone, true once the pressed flag has been cleared.
bool TNUXCustomButtonSubControl::ClickAndRelease()
{
    TNUXCustomButtonSubControl* alive = nullptr;
    TNUXObjectLinks::Bind(this, alive);
    try {
        PerformClick();
    } catch (...) {
        // A throwing handler must not leave the button looking pressed, but the flag can be
        // cleared only if the object survived. The exception then continues to the caller.
        if (alive) {
            TNUXObjectLinks::Unbind(alive);
            SetIsPressed(false);
        }
        throw;
    }
    if (!alive)
        return false;
    TNUXObjectLinks::Unbind(alive);
    SetIsPressed(false);
    return true;
}

bool TNUXCustomButtonSubControl::DialogChar(Word ACharCode)
{
    if (!IsEnabled() || !IsAccelerator(ACharCode))
        return false;
    TComPtr<INUXFocusableControl> focusable;
    if (Supports(FOwner, focusable) && focusable->CanFocus())
        focusable->SetFocus();
    // The click depends on focus actually having arrived. If the owner cannot take it, the key
    // still counts as handled but nothing is clicked.
    if (IsFocused())
        PerformClick();
    return true;
}

void TNUXCustomButtonSubControl::KeyDown(Word& AKey, TShiftState AShift)
{
    (void)AShift;
    if (AKey == VK_SPACE)
        SetIsPressed(true);
}

// Escape cancels a press, so releasing Space afterwards finds the flag cleared and does not click.
void TNUXCustomButtonSubControl::KeyUp(Word& AKey, TShiftState AShift)
{
    (void)AShift;
    if (AKey == VK_ESCAPE)
        SetIsPressed(false);
    else if (AKey == VK_SPACE && IsPressed())
        ClickAndRelease();
}

// Assigns the flag either way, so pressing another button or pressing outside the bounds clears an
// earlier press.
void TNUXCustomButtonSubControl::MouseDown(TMouseButton AButton, const TPoint& P)
{
    SetIsPressed(IsEnabled() && AButton == mbLeft && PtInRect(FBounds, P));
}

// Leaves the pressed flag alone: dragging out and back in before releasing still clicks, while
// releasing outside cancels in MouseUp.
void TNUXCustomButtonSubControl::MouseMove(const TPoint& P) { SetIsActive(IsEnabled() && PtInRect(FBounds, P)); }

void TNUXCustomButtonSubControl::MouseUp(TMouseButton AButton, const TPoint& P)
{
    if (AButton == mbLeft && IsPressed() && PtInRect(FBounds, P))
        ClickAndRelease();
    else
        SetIsPressed(false);
}

// --- TNUXButtonSubControl ------------------------------------------------------------------

TNUXButtonState TNUXButtonSubControl::CalculateState()
{
    // Down and default are not among the shared flags, so they are merged in here, and their
    // setters have to call RefreshState themselves.
    return PushButtonState(TNUXCustomButtonSubControl::CalculateState(), FDown, FDefault);
}

bool TNUXButtonSubControl::IsAccelerator(Word ACharCode)
{
    return TNUXCustomButtonSubControl::IsAccelerator(ACharCode) ||
           (ACharCode == VK_RETURN && (FDefault || IsFocused()));
}

void TNUXButtonSubControl::SetDefault(bool AValue)
{
    if (FDefault == AValue)
        return;
    FDefault = AValue;
    RefreshState();
}

void TNUXButtonSubControl::SetDown(bool AValue)
{
    if (FDown == AValue)
        return;
    FDown = AValue;
    RefreshState();
}

void TNUXButtonSubControl::SetImageIndex(Integer AValue)
{
    if (FImageIndex == AValue)
        return;
    FImageIndex = AValue;
    Invalidate();
}

TNUXGlyph* TNUXButtonSubControl::GetGlyph()
{
    TComPtr<INUXGlyph> glyph;
    return Supports(Owner(), glyph) ? glyph->GetGlyph() : nullptr;
}

bool TNUXButtonSubControl::HasImage()
{
    // The right-hand drop part never carries an image. Elsewhere either a glyph or an image list
    // with a non-negative index is enough.
    return FPart != msbpDropRight && ((GetImages() && FImageIndex >= 0) || GetGlyph());
}

TSize TNUXButtonSubControl::ImageSize()
{
    // The glyph takes precedence over the image list, in the same order as in DrawContent, so the
    // measured size fits what is painted.
    if (TNUXGlyph* glyph = GetGlyph())
        return glyph->FrameSize();
    return ImageListSize(GetImages(), ScaleFactorToDPI(ScaleFactor()));
}

void TNUXButtonSubControl::Calculate(const TRect& R, bool AEnabled)
{
    TNUXCustomButtonSubControl::Calculate(R, AEnabled);
    const TNUXScaleFactor* sf = ScaleFactor();
    if (!FHasArrow)
        FArrowRect = {};
    else if (FPart == msbpDropRight)
        FArrowRect = R;
    else {
        // At 100% scale with R.Right = 100, the arrow ends at 100 - 2 - 5 = 93 and starts at 93 -
        // 7 = 86.
        const Integer right = R.Right - sf->Apply(2) - sf->Apply(5);
        FArrowRect = {right - sf->Apply(7), R.Top, right, R.Bottom};
    }
    // Needs the arrow rectangle from above, since its left edge limits the image. An empty result
    // tells TextRect and DrawContent that there is no image.
    FImageRect = HasImage() ? PushButtonImageRect(R, ImageSize(), !Caption().empty(), FHasArrow, FArrowRect.Left,
                                                  sf->Apply(2), sf->Apply(5))
                            : TRect{};
}

TRect TNUXButtonSubControl::TextRect()
{
    return PushButtonTextRect(ShrinkBy(Bounds(), Style()->ContentOffsets()), !IsEmptyRect(FImageRect),
                              FImageRect.Right, FHasArrow, FArrowRect.Left, ScaleFactor()->Apply(2));
}

TRect TNUXButtonSubControl::FocusRect() { return ShrinkBy(Bounds(), Style()->ContentOffsets()); }

bool TNUXButtonSubControl::Transparent() { return Style()->Texture()->HasAlpha(); }

void TNUXButtonSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    Style()->Draw(ACanvas->Handle(), R, FPart, State());
}

void TNUXButtonSubControl::DrawContent(TCanvas* ACanvas)
{
    TNUXCustomButtonSubControl::DrawContent(ACanvas);
    HDC dc = ACanvas->Handle();
    if (!IsEmptyRect(FArrowRect))
        FillDownTriangle(dc, FArrowRect, TextColor(), ScaleFactor()->Apply(TSize{7, 3}));
    if (IsEmptyRect(FImageRect))
        return;
    if (TNUXGlyph* glyph = GetGlyph())
        glyph->Draw(dc, FImageRect, IsEnabled(), 255);
    else
        ImageListDraw(ACanvas, FImageRect, GetImages(), IsEnabled(), FImageIndex);
}

// --- TNUXCheckBoxSubControl ------------------------------------------------------------------

TNUXCheckBoxSubControl::TNUXCheckBoxSubControl(INUXButtonOwner* AOwner) : TNUXCustomButtonSubControl(AOwner)
{
    FAlignment = taLeftJustify;
}

// The cast is unchecked, so an owner of this sub-control must return a check box style or a
// descendant from GetStyle.
TNUXStyleCheckBox* TNUXCheckBoxSubControl::Style()
{
    return static_cast<TNUXStyleCheckBox*>(Owner()->GetStyle());
}

void TNUXCheckBoxSubControl::SetCheckState(TCheckBoxState AValue)
{
    if (FCheckState == AValue)
        return;
    FCheckState = AValue;
    Invalidate();
}

void TNUXCheckBoxSubControl::SetShowCheckMark(bool AValue)
{
    if (FShowCheckMark == AValue)
        return;
    FShowCheckMark = AValue;
    FullRefresh();
}

// Line and word wrap exclude each other. The other field is written directly rather than through
// its setter, so one refresh covers both changes.
void TNUXCheckBoxSubControl::SetShowLine(bool AValue)
{
    if (FShowLine == AValue)
        return;
    FShowLine = AValue;
    if (AValue)
        FWordWrap = false;
    FullRefresh();
}

void TNUXCheckBoxSubControl::SetWordWrap(bool AValue)
{
    if (FWordWrap == AValue)
        return;
    FWordWrap = AValue;
    if (AValue)
        FShowLine = false;
    FullRefresh();
}

bool TNUXCheckBoxSubControl::IsTextMultiLine(TCanvas*, const TRect&, const UnicodeString&) { return FWordWrap; }

void TNUXCheckBoxSubControl::Calculate(const TRect& R, bool AEnabled)
{
    TNUXCustomButtonSubControl::Calculate(R, AEnabled);
    if (FWordWrap) {
        // Seeded with the full bounds because TextRect limits its width to FTextSize.cx. Without
        // this, the width left from the previous layout would restrict the new wrapping.
        FTextSize = {R.Width(), R.Height()};
        MeasureTextWithFontEx(Font(), Caption(), MultiLineTextFlags | AlignmentFlags(Alignment()), TextRect().Width(),
                              FTextSize);
    } else {
        MeasureTextWithFontEx(Font(), Caption(), DT_SINGLELINE, 0, FTextSize);
    }
    // Gives an empty caption, and wrapped text at the least, the height of one line of the font.
    if (FWordWrap || FTextSize.cy == 0)
        FTextSize.cy = std::max(FTextSize.cy, MeasureFontTextHeight(Font()));
    if (FShowLine) {
        // Centres a two-pixel line vertically: for R from 0 to 17, top is 15 / 2 = 7 and the line
        // covers 7 to 9.
        const Integer top = (R.Top + R.Bottom - 2) / 2;
        FLineRect = {ButtonRect().Right + ScaleFactor()->Apply(5), top, R.Right, top + 2};
    } else {
        FLineRect = {};
    }
}

// An empty rectangle stands for a hidden mark; drawing, fading and the focus frame all test for
// it.
TRect TNUXCheckBoxSubControl::ButtonRect()
{
    if (!FShowCheckMark)
        return {};
    return CheckMarkRect(Bounds(), TextureSize(), FWordWrap);
}

// Places the measured text in the space beside the mark. With bounds 0 to 100, a mark ending at
// 13, a gap of 5 and text 40 wide, left alignment gives 18 to 58, centred 39 to 79 and right 60 to
// 100. Wider text is cut to the space available. Single-line text is centred vertically, wrapped
// text starts at the top.
TRect TNUXCheckBoxSubControl::TextRect()
{
    TRect r = Bounds();
    if (FShowCheckMark)
        r.Left = ButtonRect().Right + ScaleFactor()->Apply(5);
    const Integer width = std::min(FTextSize.cx, r.Width());
    if (Alignment() == taRightJustify)
        r.Left = r.Right - width;
    else if (Alignment() == taCenter)
        r.Left = (r.Left + r.Right - width) / 2;
    r.Right = r.Left + width;
    if (!FWordWrap)
        r.Top = (r.Top + r.Bottom - FTextSize.cy) / 2;
    r.Bottom = r.Top + FTextSize.cy - 1;
    return r;
}

// Surrounds the caption with a small margin kept within the bounds. Without a caption it falls
// back to the inside of the mark, and without a mark to the whole bounds.
TRect TNUXCheckBoxSubControl::FocusRect()
{
    const TRect text = TextRect();
    if (!IsEmptyRect(text) && !Caption().empty()) {
        const Integer d = ScaleFactor()->Apply(2);
        const TRect& b = Bounds();
        return {std::max(text.Left - d, b.Left), std::max(text.Top - d, b.Top), std::min(text.Right + d, b.Right),
                std::min(text.Bottom + d, b.Bottom)};
    }
    const TRect button = ButtonRect();
    return IsEmptyRect(button) ? Bounds() : Shrink(button, 2);
}

// Relies on the text size from the last Calculate: a mark 13 high and text 15 high give 17.
Integer TNUXCheckBoxSubControl::CalculateAutoHeight() { return std::max(TextureSize().cy, FTextSize.cy) + 2; }

// A mark 13 wide with text 40 wide gives 42 + 13 + 5 = 60 at 100% scale; without text only the 13
// remain.
Integer TNUXCheckBoxSubControl::CalculateAutoWidth()
{
    Integer width = FTextSize.cx >= 1 ? FTextSize.cx + 2 : 0;
    if (FShowCheckMark)
        width += TextureSize().cx;
    if (FTextSize.cx > 0)
        width += ScaleFactor()->Apply(5);
    return width;
}

void TNUXCheckBoxSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    if (!IsEmptyRect(R))
        Style()->Draw(ACanvas->Handle(), R, FCheckState, State());
}

void TNUXCheckBoxSubControl::DrawContent(TCanvas* ACanvas)
{
    TNUXCustomButtonSubControl::DrawContent(ACanvas);
    if (FShowLine)
        DrawLabelLine(ACanvas, FLineRect, TextRect(), Style()->ColorLine1()->AsColor(),
                      Style()->ColorLine2()->AsColor());
}
