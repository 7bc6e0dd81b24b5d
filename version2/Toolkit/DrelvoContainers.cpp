/*
 * Provides a windowed base control for themed containers, with a panel and a group box built on
 * it. The base handles transparency, buffered painting, animation and notice of the mouse entering
 * and leaving; the derived classes add their own painting and the space they reserve for children.
 * Transparency follows from IsTransparent, so whatever changes its answer must call UpdateOpaque.
 * Painting runs from WMPaint through PaintWindow to Paint. A fill object describes the panel's
 * optional gradient and reports changes through OnChange.
 */
#include "version2/Toolkit/DrelvoContainers.h"

#include "platform/gfx/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Painting.h"
#include "platform/win/Timers.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoContainer, [](TClassBuilder<TDrelvoContainer>& c) {
    c.Implements<IDrelvoAnimateControl>();
    c.Implements<IDrelvoSkinDataListener>();
    c.Property(u"DoubleBuffered").Default(false);
    for (const char16_t* name :
         {u"Align", u"Anchors", u"Constraints", u"DragCursor", u"DragKind", u"DragMode", u"Enabled", u"Font",
          u"OnClick", u"OnContextPopup", u"OnEnter", u"OnExit", u"OnKeyDown", u"OnKeyPress", u"OnKeyUp",
          u"OnMouseDown", u"OnMouseMove", u"OnMouseUp", u"OnResize", u"ParentBiDiMode", u"ParentColor",
          u"ParentFont", u"ParentShowHint", u"PopupMenu", u"ShowHint", u"TabOrder", u"Visible"})
        c.Property(name);
})
IMPLEMENT_CLASS(TDrelvoFillInfo, [](TClassBuilder<TDrelvoFillInfo>& c) {
    using S = TDrelvoFillInfo;
    // One getter and setter serve four properties; the index is the position in FColors. Draw uses
    // 0 and 1 as the outer and inner frame, 2 and 3 as the fill.
    c.Property(u"Border", &S::GetColor, &S::SetColor).Index(0).Default(clDrelvoNone);
    c.Property(u"Border2", &S::GetColor, &S::SetColor).Index(1).Default(clDrelvoNone);
    c.Property(u"Color1", &S::GetColor, &S::SetColor).Index(2).Default(0xFFFFFF);
    c.Property(u"Color2", &S::GetColor, &S::SetColor).Index(3).Default(0xF0FBFF);
    c.Property(u"Gradient", &S::Gradient, &S::SetGradient).Default(false);
})
IMPLEMENT_CLASS(TDrelvoPanel, [](TClassBuilder<TDrelvoPanel>& c) {
    using S = TDrelvoPanel;
    c.Property(u"BorderSize", &S::BorderSize, &S::SetBorderSize).Default(2);
    c.Property(u"Color");
    c.Property(u"Gradient", &S::Gradient, &S::SetGradient);
    c.Property(u"OnPaint", &S::OnPaint);
    c.Property(u"Style", &S::Style, &S::SetStyle).Default(spsDefault);
    c.Property(u"Text").Stored(&S::IsTextStored);
})
IMPLEMENT_CLASS(TDrelvoGroupBox, [](TClassBuilder<TDrelvoGroupBox>& c) {
    c.Property(u"Anchors");
    c.Property(u"Caption");
})

namespace {

// Shared by SetTimer, KillTimer and Dispatch, which uses it to tell this timer from others of the
// same window.
constexpr UINT_PTR LeaveTimerId = 17;
constexpr UINT LeaveTimerInterval = 100;
constexpr UINT StatusTextFormat = 0x8825; // one centred line, end ellipsis, no prefix
constexpr Integer StatusTextInset = 4;
constexpr UINT GroupCaptionFormat = 0x8024; // one vertically centred line, end ellipsis, no prefix
constexpr Integer GroupCaptionIndent = 10;
constexpr Integer GroupCaptionGap = 5;
constexpr Integer GroupBoxInset = 2;
constexpr TColor clGroupOuterFrame = TColor(0xAEAEAE);

} // namespace

// --- Container ----------------------------------------------------------------------

TDrelvoContainer::TDrelvoContainer(TComponent* AOwner)
    : TMyCustomControl(AOwner), FSkinSource(std::make_unique<TDrelvoSource>(this))
{
}

TDrelvoContainer::~TDrelvoContainer() { ControlRemoved(this); }

void TDrelvoContainer::AfterConstruction()
{
    TMyCustomControl::AfterConstruction();
    // Waits until the object is fully built, since the answer of IsTransparent depends on the
    // derived class, such as the panel's style.
    UpdateOpaque();
}

void TDrelvoContainer::SetSkinSource(TDrelvoSource* ASource)
{
    // Copies into the container's own source object, so ASource stays with the caller and
    // FSkinSource is never replaced.
    FSkinSource->Assign(ASource);
    Invalidate();
}

void TDrelvoContainer::UpdateOpaque()
{
    // An opaque control is not painted under by its parent, so a transparent one must not claim to
    // be opaque.
    SetControlOpaque(this, !IsTransparent());
    if (HandleAllocated())
        Invalidate();
}

void TDrelvoContainer::DrawBackground(TCanvas* ACanvas, const TRect& ARect)
{
    // With the earlier windowed siblings: they lie under the control too.
    if (IsTransparent())
        DrawParentBackground(this, ACanvas->Handle(), ARect, true);
}

void TDrelvoContainer::Notification(TComponent* AComponent, TOperation AOperation)
{
    TMyCustomControl::Notification(AComponent, AOperation);
    // The skin source is told as well, so that it hears of components that come and go.
    FSkinSource->Notification(AComponent, AOperation);
}

void TDrelvoContainer::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TMyCustomControl::MouseMove(Shift, X, Y);
    // Only the first move after an entry goes on; the flag stays set until LeaveTimer clears it,
    // so enter and leave are reported in pairs.
    if (FMouseInside)
        return;
    FMouseInside = true;
    TrackedMouseEnter();
    // Leaving is found by polling about ten times a second rather than from a message.
    SetTimer(Handle(), LeaveTimerId, LeaveTimerInterval, nullptr);
}

void TDrelvoContainer::LeaveTimer()
{
    const TPoint p = ScreenToClient(GetMousePos());
    // Only the client rectangle is tested, so a pointer over a child control still counts as
    // inside and the timer keeps running.
    if (PtInRect(ClientRect(), p))
        return;
    // The flag and the timer are settled before TrackedMouseLeave, so the next move starts a new
    // entry.
    FMouseInside = false;
    KillTimer(Handle(), LeaveTimerId);
    TrackedMouseLeave();
}

void TDrelvoContainer::PaintWindow(HDC DC)
{
    TRect animation;
    GetAnimationRect(animation);
    // If there is no animation, or DrawAnimation returns false, the whole control is painted in
    // the normal way.
    if (!IsEmptyRect(animation) && GetAnimationManager()->DrawAnimation(this, DC, animation)) {
        // Takes the animated part out of the clip region, or the normal painting would cover it.
        // If nothing else is left to paint, the rest is skipped.
        ExcludeClipRectR(DC, animation);
        RECT rest;
        if (GetClipBox(DC, &rest) == NULLREGION)
            return;
    }
    TMyCustomControl::PaintWindow(DC);
}

void TDrelvoContainer::WMPaint(TMessage& Message)
{
    // A non-zero WParam carries a DC to paint into, so the caller already has a target and no
    // second buffer is needed.
    if (!DoubleBuffered() || Message.WParam) {
        TMyCustomControl::WMPaint(Message);
        return;
    }
    // What the screen shows goes under the painting, so parts left unpainted
    // keep it.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Handle(), &ps);
    const TRect client = ClientRect();
    TMyDoubleBuffer buffer(client.Width(), client.Height());
    BitBlt(buffer.Handle(), 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
    // Hands the buffer to the inherited handler, which then paints into it by the same convention
    // as above.
    Message.WParam = WPARAM(buffer.Handle());
    TMyCustomControl::WMPaint(Message);
    // The buffer ends with this method, so its handle must not leave in the message.
    Message.WParam = 0;
    // The DC from BeginPaint is clipped to the update region, so only the invalid part of the
    // window changes.
    BitBlt(dc, 0, 0, client.Width(), client.Height(), buffer.Handle(), 0, 0, SRCCOPY);
    EndPaint(Handle(), &ps);
}

void TDrelvoContainer::Dispatch(TMessage& Message)
{
    // Handled completely here; timers with other ids go to the inherited Dispatch.
    if (Message.Msg == WM_TIMER && Message.WParam == LeaveTimerId) {
        LeaveTimer();
        return;
    }
    TMyCustomControl::Dispatch(Message);
}

// --- Fill info ----------------------------------------------------------------------

void TDrelvoFillInfo::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TDrelvoFillInfo::SetColor(Integer AIndex, TColor AValue)
{
    // AIndex must be 0 to 3, as the class registration passes it. OnChange fires even if the
    // colour stays the same.
    FColors[AIndex] = AValue;
    Changed();
}

void TDrelvoFillInfo::SetGradient(bool AValue)
{
    FGradient = AValue;
    Changed();
}

void TDrelvoFillInfo::Draw(TCanvas* ACanvas, const TRect& R)
{
    const TColor color1 = FColors[2], color2 = FColors[3];
    HDC dc = ACanvas->Handle();
    // A second colour that is equal, none or default means a plain fill with the first. FGradient
    // is not looked at here; the panel tests it before it calls Draw.
    if (color2 == color1 || color2 == clDrelvoNone || color2 == clDrelvoDefault)
        FillRectWithColor(dc, R, color1);
    else
        FillGradientV(ACanvas, R, color1, color2);
    if (FColors[0] != clDrelvoNone)
        FrameRectSolid(dc, R, FColors[0]);
    if (FColors[1] != clDrelvoNone)
        FrameRectSolid(dc, RectInflate(R, -1, -1), FColors[1]);
}

void TDrelvoFillInfo::Assign(TPersistent* ASource)
{
    if (auto* source = dynamic_cast<TDrelvoFillInfo*>(ASource)) {
        // Copies the fields directly to fire one notice instead of one per property. OnChange is
        // not copied, so the target keeps its own listener.
        FColors = source->FColors;
        FGradient = source->FGradient;
        Changed();
        return;
    }
    TPersistent::Assign(ASource);
}

// --- Panel --------------------------------------------------------------------------

TDrelvoPanel::TDrelvoPanel(TComponent* AOwner)
    : TDrelvoContainer(AOwner), FGradient(std::make_unique<TDrelvoFillInfo>())
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    // Lets a change made directly on the fill object reach the panel that shows it.
    FGradient->OnChange = TNotifyEvent(this, &TDrelvoPanel::GradientChanged);
}

TDrelvoPanel::~TDrelvoPanel() = default;

void TDrelvoPanel::SetBorders(TMyBorders AValue)
{
    if (FBorders == AValue)
        return;
    FBorders = AValue;
    // AdjustClientRect depends on the borders, so aligned children have to be placed again.
    Realign();
    Invalidate();
}

void TDrelvoPanel::SetBorderSize(Integer AValue)
{
    if (FBorderSize == AValue)
        return;
    FBorderSize = AValue;
    // The size only moves the children inwards; Paint does not use it.
    Realign();
}

void TDrelvoPanel::SetStyle(TDrelvoPanelStyle AValue)
{
    if (FStyle == AValue)
        return;
    FStyle = AValue;
    // The new style may change the answer of IsTransparent, so this must follow the assignment.
    UpdateOpaque();
    Invalidate();
}

bool TDrelvoPanel::IsTransparent()
{
    switch (FStyle) {
    case spsCustom:
        // Paint fills the whole area in this style unless OnPaint or the gradient takes over; the
        // other styles are transparent if their theme element has alpha.
        return false;
    case spsStatus:
        return GetTheme()->ElementHasAlpha(13);
    case spsToolBar:
        return GetTheme()->ElementHasAlpha(11);
    default:
        return GetTheme()->ElementHasAlpha(6);
    }
}

void TDrelvoPanel::AdjustClientRect(TRect& Rect)
{
    TDrelvoContainer::AdjustClientRect(Rect);
    // With all four borders of size 2, a rectangle of 100 x 50 becomes (2, 2) to (98, 48). A side
    // without a border keeps its edge.
    if (FBorders.Contains(mLeft))
        Rect.Left += FBorderSize;
    if (FBorders.Contains(mTop))
        Rect.Top += FBorderSize;
    if (FBorders.Contains(mRight))
        Rect.Right -= FBorderSize;
    if (FBorders.Contains(mBottom))
        Rect.Bottom -= FBorderSize;
}

void TDrelvoPanel::CMTextChanged(TMessage& Message)
{
    TDrelvoContainer::CMTextChanged(Message);
    Invalidate();
}

void TDrelvoPanel::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    DrawBackground(canvas, client);
    // The first match wins: a handler replaces all further drawing, then an enabled gradient
    // replaces the style. The background is already there in both cases.
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    if (FGradient->Gradient()) {
        FGradient->Draw(canvas, client);
        return;
    }
    TDrelvoCustomTheme* theme = GetTheme();
    switch (FStyle) {
    case spsCustom:
        // The standard button colour means "not chosen" and gives way to the theme's content
        // colour.
        FillRectWithColor(canvas->Handle(), client, Color() == clBtnFace ? theme->GetColor(tcContent) : Color());
        break;
    case spsStatus:
        theme->DrawStatusPanel(canvas, client, Enabled());
        canvas->Font()->Assign(Font());
        // Keeps the text from covering the status panel just drawn with a solid box.
        canvas->Brush()->SetStyle(bsClear);
        WideDrawText(canvas->Handle(), Text(), RectInflate(client, -StatusTextInset, 0), StatusTextFormat);
        break;
    default:
        theme->DrawPanel(canvas, client, FStyle == spsToolBar);
        break;
    }
}

// --- Group box ----------------------------------------------------------------------

TDrelvoGroupBox::TDrelvoGroupBox(TComponent* AOwner) : TDrelvoContainer(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
}

TSize TDrelvoGroupBox::CaptionSize()
{
    // An empty caption has height 0, which makes Paint skip the caption and AdjustClientRect
    // reserve no line. Measuring from the font handle needs no canvas, so layout can ask before
    // any painting.
    TSize size{0, 0};
    if (!Caption().empty())
        MeasureTextWithFont(Font()->Handle(), Caption(), size);
    return size;
}

void TDrelvoGroupBox::AdjustClientRect(TRect& Rect)
{
    TDrelvoContainer::AdjustClientRect(Rect);
    Rect = RectInflate(Rect, -GroupBoxInset, -GroupBoxInset);
    // With a caption 13 pixels high, a client area of 100 x 60 leaves the children (2, 15) to (98,
    // 58).
    Rect.Top += CaptionSize().cy;
}

void TDrelvoGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    TDrelvoCustomTheme* theme = GetTheme();
    const TRect client = ClientRect();
    FillRectWithColor(dc, client, theme->GetColor(tcContent));
    const TSize size = CaptionSize();
    const Integer textHeight = size.cy;
    if (textHeight > 0) {
        // The caption ends 10 pixels before the right edge at the latest; longer text is cut with
        // an ellipsis.
        const Integer right = std::min(client.Left + GroupCaptionIndent + size.cx, client.Right - GroupCaptionIndent);
        const TRect strip{client.Left + GroupCaptionIndent, client.Top, right, client.Top + textHeight};
        // Asked for after the font changed, the handle carries it.
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetStyle(bsClear);
        dc = canvas->Handle();
        // The standard window text colour stands for "not chosen" and is replaced by the theme's
        // caption colour.
        SetTextColor(dc, ColorToRGB(Font()->Color() == clWindowText ? theme->GetColor(tcGroupCaption)
                                                                    : Font()->Color()));
        WideDrawText(dc, Caption(), strip, GroupCaptionFormat);
        // Cuts a gap for the frames drawn below: a caption from x = 10 to 50 keeps them out from 5
        // to 55. The frames must therefore come after this step.
        ExcludeClipRectR(dc, RectInflate(strip, GroupCaptionGap, 0));
    }
    // The top line runs through the middle of the caption, at y = 6 for a height of 13, or along
    // the top edge without a caption.
    const TRect frame{client.Left, client.Top + textHeight / 2, client.Right, client.Bottom};
    FrameRectSolid(dc, frame, clGroupOuterFrame);
    FrameRectSolid(dc, RectInflate(frame, -1, -1), theme->GetColor(tcWindowContent));
}

void TDrelvoGroupBox::CMTextChanged(TMessage& Message)
{
    TDrelvoContainer::CMTextChanged(Message);
    // A caption that appears or disappears changes the height reserved above the children, so a
    // repaint alone would leave them in the wrong place.
    Realign();
    Invalidate();
}

void TDrelvoGroupBox::CMEnabledChanged(TMessage& Message)
{
    TDrelvoContainer::CMEnabledChanged(Message);
    Invalidate();
}

} // namespace v2
