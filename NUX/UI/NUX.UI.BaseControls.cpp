// The two control bases and the container.
#include "NUX/UI/NUX.UI.BaseControls.h"

#include "Common/Common.Controls.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.HintWindow.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

// Implements scalable margins and padding, a windowless and a windowed control base, and a
// container with a styled background and borders. Each control keeps its margins unscaled and
// writes them, multiplied by its scale factor, into the platform's margins whenever they or the
// factor change. Mouse moves put a control into the tracking list, which reports back through
// MouseEnter and MouseLeave. Resource and font changes meet in ResourceChanged, which measures and
// repaints. Objects built in AfterConstruction must exist before sizing, scaling or painting, and
// BeforeDestruction detaches the control from the global lists while it is still whole.
IMPLEMENT_CLASS(TNUXPadding, [](TClassBuilder<TNUXPadding>& c) {
    c.Property(u"All", &TNUXPadding::All, &TNUXPadding::SetAll).Stored(&TNUXPadding::IsAllStored);
    // The index is the position in FData and must agree with SetMargins: 0 bottom, 1 left, 2
    // right, 3 top.
    c.Property(u"Bottom", &TNUXPadding::GetValue, &TNUXPadding::SetValue).Index(0).Stored(&TNUXPadding::IsValueStored);
    c.Property(u"Left", &TNUXPadding::GetValue, &TNUXPadding::SetValue).Index(1).Stored(&TNUXPadding::IsValueStored);
    c.Property(u"Right", &TNUXPadding::GetValue, &TNUXPadding::SetValue).Index(2).Stored(&TNUXPadding::IsValueStored);
    c.Property(u"Top", &TNUXPadding::GetValue, &TNUXPadding::SetValue).Index(3).Stored(&TNUXPadding::IsValueStored);
    c.Property(u"Scalable", &TNUXPadding::Scalable, &TNUXPadding::SetScalable).Default(true);
})
IMPLEMENT_CLASS(TNUXMargins)

IMPLEMENT_CLASS(TNUXGraphicControl, [](TClassBuilder<TNUXGraphicControl>& c) {
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"Enabled");
    c.Property(u"Hint");
    c.Property(u"Margins", &TNUXGraphicControl::Margins, &TNUXGraphicControl::SetMargins)
        .Stored(&TNUXGraphicControl::IsMarginsStored);
    c.Property(u"Visible");
    c.Property(u"OnBoundsChanged", &TNUXGraphicControl::FOnBoundsChanged);
    c.Property(u"OnGetHint", &TNUXGraphicControl::FOnGetHint);
    c.Property(u"Canvas", &TNUXGraphicControl::Canvas).Public();
    c.Implements<INUXResourceChangeListener, INUXObjectLinksSupport, INUXMouseTracking, INUXCursorProvider,
                 INUXScaleFactor, INUXControl>();
})

IMPLEMENT_CLASS(TNUXCustomControl, [](TClassBuilder<TNUXCustomControl>& c) {
    c.Property(u"Margins", &TNUXCustomControl::Margins, &TNUXCustomControl::SetMargins)
        .Stored(&TNUXCustomControl::IsMarginsStored);
    c.Property(u"OnGetHint", &TNUXCustomControl::FOnGetHint);
    c.Property(u"Padding", &TNUXCustomControl::Padding, &TNUXCustomControl::SetPadding)
        .Stored(&TNUXCustomControl::IsPaddingStored)
        .Public();
    c.Property(u"Transparent", &TNUXCustomControl::Transparent, &TNUXCustomControl::SetTransparent)
        .Default(false)
        .Public();
    c.Property(u"FocusOnClick", &TNUXCustomControl::FocusOnClick,
               static_cast<void (TNUXCustomControl::*)(bool)>(&TNUXCustomControl::SetFocusOnClick))
        .Default(false)
        .Public();
    c.Implements<INUXResourceChangeListener, INUXObjectLinksSupport, INUXMouseTracking, INUXLocalizableComponent,
                 INUXFocusableControl, INUXCursorProvider, INUXScaleFactor, INUXControl>();
})

IMPLEMENT_CLASS(TNUXContainer, [](TClassBuilder<TNUXContainer>& c) {
    c.Property(u"Borders", &TNUXContainer::Borders, &TNUXContainer::SetBorders)
        .Default(TNUXBorders{mLeft, mTop, mRight, mBottom}.Bits())
        .Public();
    c.Property(u"Style", &TNUXContainer::Style, &TNUXContainer::SetStyle);
})

namespace {

// Takes a dying control out of the tracking list, the object links and the running animations,
// which would otherwise keep pointers to it.
void ReleaseControl(TControl* control, INUXMouseTracking* tracking)
{
    // Asks for the existing list only, so that destroying a control after shutdown does not create
    // a new one.
    if (TNUXMouseTracking* list = detail::MouseTrackingIfExists())
        list->Remove(tracking);
    TNUXObjectLinks::Release(control);
    // GetAnimationManager creates the manager on demand; the test avoids that when the animation
    // unit is not started.
    if (IsUnitStarted(&NUXUIAnimationUnit))
        GetAnimationManager()->RemoveOwner(control);
}

} // namespace

// --- TNUXPadding ---------------------------------------------------------------

TNUXPadding::TNUXPadding(Integer ADefaultValue)
    : FData{ADefaultValue, ADefaultValue, ADefaultValue, ADefaultValue}, FDefaultValue(ADefaultValue)
{
}

// Copies the four values but neither Scalable nor the default value. A source of another class is
// ignored; otherwise one notification follows, even when nothing differs.
void TNUXPadding::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXPadding*>(Source);
    if (!source)
        return;
    for (Integer i = 0; i < 4; ++i)
        FData[i] = source->FData[i];
    DoChanged();
}

TRect TNUXPadding::GetScaledMargins(const TNUXScaleFactor* AScaleFactor) const
{
    // A missing or unassigned factor, or Scalable switched off, yields the plain values.
    const TRect r = Margins();
    if (!FScalable || !AScaleFactor || !AScaleFactor->Assigned())
        return r;
    const double k = double(AScaleFactor->Numerator()) / AScaleFactor->Denominator();
    // Each side is rounded by itself: 3 at a factor of 5/4 is 3.75 and becomes 4.
    auto scale = [k](Integer v) { return Integer(Round(v * k)); };
    return {scale(r.Left), scale(r.Top), scale(r.Right), scale(r.Bottom)};
}

bool TNUXPadding::IsStored() const
{
    // Scalable is True by default, so False alone is reason enough to write the object.
    if (IsAllStored() || !FScalable)
        return true;
    for (Integer i = 0; i < 4; ++i)
        if (IsValueStored(i))
            return true;
    return false;
}

Integer TNUXPadding::All() const
{
    // 0 has two meanings: all sides are 0, or they differ.
    return AllEqual() ? FData[0] : 0;
}

void TNUXPadding::SetAll(Integer Value)
{
    // AllEqual is tested as well because All() also reports 0 for mixed sides: setting 0 on 1, 2,
    // 3, 4 must still write.
    if (AllEqual() && FData[0] == Value)
        return;
    // Writes the fields directly, so that listeners get one notification instead of one for each
    // side.
    for (Integer& v : FData)
        v = Value;
    DoChanged();
}

void TNUXPadding::SetValue(Integer Index, Integer Value)
{
    // Index must be 0..3; it is not checked.
    if (FData[Index] == Value)
        return;
    FData[Index] = Value;
    DoChanged();
}

void TNUXPadding::SetScalable(bool Value)
{
    if (FScalable == Value)
        return;
    // The stored values stay the same, but the scaled result changes, so listeners are told.
    FScalable = Value;
    DoChanged();
}

void TNUXPadding::SetMargins(const TRect& Value)
{
    if (Value == Margins())
        return;
    FData[0] = Value.Bottom;
    FData[1] = Value.Left;
    FData[2] = Value.Right;
    FData[3] = Value.Top;
    DoChanged();
}

void TNUXPadding::DoChanged()
{
    FOnChanged(this);
}

// --- TNUXGraphicControl -----------------------------------------------------------

TNUXGraphicControl::TNUXGraphicControl(TComponent* AOwner)
    : TGraphicControl(AOwner), FMargins(New<TNUXMargins>(3)), FScaleFactor(New<TNUXScaleFactor>())
{
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse});
    FMargins->SetOnChanged(TNotifyEvent(this, &TNUXGraphicControl::MarginsChanged));
    // The initial value of 3 was set before the handler was attached, so it is brought to the
    // platform's margins by hand.
    MarginsChanged(nullptr);
}

TNUXGraphicControl::~TNUXGraphicControl()
{
    Free(FScaleFactor);
    Free(FMargins);
}

void TNUXGraphicControl::AfterConstruction()
{
    TGraphicControl::AfterConstruction();
    // Done here because calls made in a constructor do not reach overrides in descendants.
    UpdateTransparency();
}

void TNUXGraphicControl::BeforeDestruction()
{
    // Comes before destruction starts, since the animation manager asks the object for its
    // interfaces, which a partly destroyed object could no longer answer in full.
    ReleaseControl(this, this);
    TGraphicControl::BeforeDestruction();
}

void TNUXGraphicControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Fires after the base has taken the bounds, also when they are the same as before.
    FOnBoundsChanged(this);
}

void TNUXGraphicControl::SetParent(TWinControl* AParent)
{
    if (!TNUXControlsHelper::CanSetParent(this, AParent))
        return;
    TGraphicControl::SetParent(AParent);
    // Needs the new parent in place, as it compares the two scale factors through Parent().
    TNUXControlsHelper::UpdateScaleFactorOnParentChange(this);
}

void TNUXGraphicControl::InvalidateRect(const TRect& R)
{
    if (!Parent() || !Parent()->HandleAllocated())
        return;
    // The control has no window of its own, so the rectangle is moved into the parent's
    // coordinates: (0, 0, 10, 10) at Left 5, Top 7 becomes (5, 7, 15, 17).
    const RECT r{R.Left + Left(), R.Top + Top(), R.Right + Left(), R.Bottom + Top()};
    ::InvalidateRect(Parent()->Handle(), &r, 1);
}

bool TNUXGraphicControl::IsMouseAtControl()
{
    if (!Parent() || !Parent()->HandleAllocated())
        return false;
    // Holding the mouse capture counts as hovering, so dragging outside the bounds does not
    // trigger MouseLeave.
    return GetCaptureControl() == this || IsCursorAtControl(this);
}

void TNUXGraphicControl::MouseEnter()
{
    FMouseInControl = true;
    CallNotifyEvent(this, TControl::OnMouseEnter());
}

void TNUXGraphicControl::MouseLeave()
{
    // The event comes before the flag is cleared; handlers of both enter and leave therefore see
    // FMouseInControl as True.
    CallNotifyEvent(this, TControl::OnMouseLeave());
    FMouseInControl = false;
}

TCursor TNUXGraphicControl::GetCursor(const TPoint& P)
{
    (void)P;
    return Cursor();
}

void TNUXGraphicControl::ResourceChanged(TNUXResource* AResource)
{
    (void)AResource;
    // No measuring or repainting once destruction has begun.
    if (ComponentState().Contains(csDestroying))
        return;
    AdjustSize();
    UpdateTransparency();
    Invalidate();
}

void TNUXGraphicControl::UpdateTransparency()
{
    const bool opaque = !GetTransparent();
    // Without a change of opacity there is no repaint.
    if (ControlStyle().Contains(csOpaque) == opaque)
        return;
    SetOpaqueStyle(this, opaque);
    Invalidate();
}

void TNUXGraphicControl::ChangeScale(Integer M, Integer D, bool IsDpiChange)
{
    // A zero denominator leaves the factor untouched. The factor changes first because the target
    // DPI and the margins below are derived from it.
    if (D != 0)
        FScaleFactor->Change(M, D);
    TGraphicControl::ChangeScale(M, D, IsDpiChange);
    SetTargetDPI(ScaleFactorToDPI(FScaleFactor));
    // Computed afresh from the unscaled FMargins, so rounding does not build up over repeated
    // scale changes.
    MarginsChanged(nullptr);
}

void TNUXGraphicControl::Loaded()
{
    TGraphicControl::Loaded();
    AdjustSize();
}

void TNUXGraphicControl::Dispatch(TMessage& Message)
{
    // Reports the background as erased without painting anything.
    if (Message.Msg == WM_ERASEBKGND)
        Message.Result = 1;
    else
        TGraphicControl::Dispatch(Message);
}

void TNUXGraphicControl::WMMouseMove(TMessage& Message)
{
    TGraphicControl::WMMouseMove(Message);
    // This is where hover starts: the list's adding hook calls MouseEnter, and its timer later
    // notices that the cursor has left.
    GetMouseTracking()->Add(this);
}

void TNUXGraphicControl::CMEnabledChanged(TMessage& Message)
{
    TGraphicControl::CMEnabledChanged(Message);
    Invalidate();
}

void TNUXGraphicControl::CMFontChanged(TMessage& Message)
{
    TGraphicControl::CMFontChanged(Message);
    // The resource argument is not used there, so null is enough; a new font may alter the size.
    ResourceChanged(nullptr);
}

void TNUXGraphicControl::CMTextChanged(TMessage& Message)
{
    TGraphicControl::CMTextChanged(Message);
    Invalidate();
}

// Hover is the tracking list's business: the enter and leave messages only
// travel up to the parent.
void TNUXGraphicControl::CMMouseEnter(TMessage& Message)
{
    // LParam carries the control where the message began: a zero is replaced by this control,
    // anything else is passed on, so outer parents still learn the innermost one.
    if (Parent())
        Parent()->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : LPARAM(this));
}

void TNUXGraphicControl::CMMouseLeave(TMessage& Message)
{
    if (Parent())
        Parent()->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : LPARAM(this));
}

void TNUXGraphicControl::CMHintShow(TMessage& Message)
{
    TGraphicControl::CMHintShow(Message);
    PrepareHintShow(this, Message, TNUXHintWindow::StaticClass(), FOnGetHint);
}

void TNUXGraphicControl::MarginsChanged(TObject* Sender)
{
    (void)Sender;
    const TRect r = FMargins->GetScaledMargins(FScaleFactor);
    TControl::Margins()->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
}

// --- TNUXCustomControl ---------------------------------------------------------------

TNUXCustomControl::TNUXCustomControl(TComponent* AOwner)
    : TCustomControl(AOwner), FMargins(New<TNUXMargins>(3)), FScaleFactor(New<TNUXScaleFactor>())
{
    FMargins->SetOnChanged(TNotifyEvent(this, &TNUXCustomControl::MarginsChanged));
    ApplyMargins();
}

TNUXCustomControl::~TNUXCustomControl()
{
    Free(FPadding);
    Free(FScaleFactor);
    Free(FMargins);
}

void TNUXCustomControl::AfterConstruction()
{
    // Assigned before the inherited call because AdjustClientRect uses FPadding without a null
    // test.
    FPadding = CreatePadding();
    FPadding->SetOnChanged(TNotifyEvent(this, &TNUXCustomControl::PaddingChanged));
    TCustomControl::AfterConstruction();
    UpdateTransparency();
}

void TNUXCustomControl::BeforeDestruction()
{
    // While the control still has its parent, the form is told to drop it as active control, so
    // that it keeps no pointer to it.
    if (Parent())
        if (TCustomForm* form = GetParentForm(this, false))
            form->DefocusControl(this, true);
    ReleaseControl(this, this);
    TCustomControl::BeforeDestruction();
}

TNUXPadding* TNUXCustomControl::CreatePadding()
{
    return New<TNUXPadding>(0);
}

void TNUXCustomControl::SetParent(TWinControl* AParent)
{
    if (!TNUXControlsHelper::CanSetParent(this, AParent))
        return;
    TCustomControl::SetParent(AParent);
    TNUXControlsHelper::UpdateScaleFactorOnParentChange(this);
}

void TNUXCustomControl::Invalidate()
{
    InvalidateRect(ClientRect());
}

void TNUXCustomControl::InvalidateRect(const TRect& R)
{
    // A window is not created merely to be invalidated, and a control being destroyed no longer
    // asks for painting.
    if (!HandleAllocated() || ComponentState().Contains(csDestroying))
        return;
    const RECT r = ToRECT(R);
    ::InvalidateRect(WindowHandle(), &r, 1);
}

// Brackets f with the two scale messages. The closing one is sent on an exception too; otherwise
// alignment would stay disabled and AutoSize switched off. Brackets may nest, as Dispatch counts
// them.
template <class F>
void TNUXCustomControl::InScaleChange(F&& f)
{
    Perform(WM_NUX_SCALECHANGING);
    try {
        f();
    } catch (...) {
        Perform(WM_NUX_SCALECHANGED);
        throw;
    }
    Perform(WM_NUX_SCALECHANGED);
}

void TNUXCustomControl::ScaleForPPI(Integer NewPPI)
{
    InScaleChange([&] { TCustomControl::ScaleForPPI(NewPPI); });
}

void TNUXCustomControl::ChangeScale(Integer M, Integer D, bool IsDpiChange)
{
    InScaleChange([&] {
        if (D != 0)
            FScaleFactor->Change(M, D);
        TCustomControl::ChangeScale(M, D, IsDpiChange);
        // Reads the factor just changed, so it has to follow Change; the margins after it depend
        // on the same factor.
        SetTargetDPI(ScaleFactorToDPI(FScaleFactor));
        ApplyMargins();
    });
}

void TNUXCustomControl::ApplyMargins()
{
    const TRect r = FMargins->GetScaledMargins(FScaleFactor);
    // Holds back realigning while the margins are written. The catch branch keeps the disable
    // count balanced.
    DisableAlign();
    try {
        TControl::Margins()->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TNUXCustomControl::MarginsChanged(TObject* Sender)
{
    (void)Sender;
    ApplyMargins();
}

bool TNUXCustomControl::IsMouseAtControl()
{
    // A window that is hidden under the cursor counts as left, so the next timer check calls
    // MouseLeave.
    return HandleAllocated() && IsWindowVisible(WindowHandle()) && IsCursorAtControl(this);
}

void TNUXCustomControl::MouseEnter()
{
    FIsHovered = true;
    // Imitates the cursor query Windows sends on a move over the client area (hit code in the low
    // word, mouse message in the high word), so the cursor is updated at once.
    if (HandleAllocated())
        Perform(WM_SETCURSOR, WPARAM(WindowHandle()), MAKELPARAM(WORD(HTCLIENT), WORD(WM_MOUSEMOVE)));
}

void TNUXCustomControl::MouseLeave()
{
    FIsHovered = false;
}

TCursor TNUXCustomControl::GetCursor(const TPoint& P)
{
    (void)P;
    return Cursor();
}

void TNUXCustomControl::ResourceChanged(TNUXResource* AResource)
{
    (void)AResource;
    if (ComponentState().Contains(csDestroying))
        return;
    UpdateTransparency();
    AdjustSize();
    Invalidate();
    // Child controls are laid out again too, as the client area available to them may have
    // changed.
    Realign();
}

void TNUXCustomControl::Localize(const UnicodeString& ASection)
{
    FLangSection = ASection;
}

void TNUXCustomControl::Localize()
{
    const UnicodeString section = LangSection();
    const auto dot = section.rfind(u'.');
    // Passes on the section up to its last dot: "Main.Panel.Button" gives "Main.Panel", and a name
    // without a dot gives an empty one.
    ApplyLocalizationToComponent(dot == UnicodeString::npos ? UnicodeString() : section.substr(0, dot), this);
}

UnicodeString TNUXCustomControl::LangSection()
{
    // Looked up on first use and then kept, unless Localize has already set a section. While the
    // result is empty, the next call looks again.
    if (FLangSection.empty())
        FLangSection = GetComponentLanguageSection(this);
    return FLangSection;
}

void TNUXCustomControl::SetTransparent(bool Value)
{
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    UpdateTransparency();
}

void TNUXCustomControl::UpdateTransparency()
{
    // Unlike the graphic control, this sets the style and repaints even if the opacity is
    // unchanged.
    SetOpaqueStyle(this, !GetTransparent());
    if (HandleAllocated())
        Invalidate();
}

void TNUXCustomControl::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    FillRectWithColor(ACanvas->Handle(), R, Color());
}

void TNUXCustomControl::DrawTransparentBackground(HDC DC, const TRect& R)
{
    DrawParentBackground(this, DC, R, false);
}

void TNUXCustomControl::SetFocusOnClick()
{
    // SetFocus raises an exception in the VCL for a control that cannot take the focus, such as a
    // disabled one.
    if (CanFocus())
        SetFocus();
}

void TNUXCustomControl::AdjustClientRect(TRect& Rect)
{
    TCustomControl::AdjustClientRect(Rect);
    TRect offsets;
    GetContentOffsets(offsets);
    // Takes off the content offsets first, then the scaled padding. From (0, 0, 100, 50), offsets
    // of 2 and a padding of 5 on each side leave (7, 7, 93, 43).
    Rect = RectShrinkByMargins(RectShrinkByMargins(Rect, offsets), FPadding->GetScaledMargins(FScaleFactor));
}

void TNUXCustomControl::Loaded()
{
    TCustomControl::Loaded();
    AdjustSize();
}

void TNUXCustomControl::PaintWindow(HDC DC)
{
    const TRect client = ClientRect();
    // The background is painted here because WM_ERASEBKGND paints nothing; the inherited call then
    // draws the control's content over it.
    if (GetTransparent()) {
        DrawTransparentBackground(DC, client);
    } else {
        TCanvas* canvas = New<TCanvas>();
        try {
            canvas->SetHandle(DC);
            DrawOpaqueBackground(canvas, client);
            // The DC belongs to the caller, so the temporary canvas lets go of it before being
            // freed.
            canvas->SetHandle(0);
        } catch (...) {
            Free(canvas);
            throw;
        }
        Free(canvas);
    }
    TCustomControl::PaintWindow(DC);
}

void TNUXCustomControl::WndProc(TMessage& Message)
{
    // Cursor handling comes first; a message it has dealt with does not reach the base.
    if (!TNUXControlsHelper::ProcessMessage(this, Message))
        TCustomControl::WndProc(Message);
}

void TNUXCustomControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NUX_SCALECHANGING:
        // Only the outermost bracket saves and switches off the layout state. A nested one would
        // store the already cleared AutoSize and lose the real value.
        if (++FScaleChangeCount == 1)
            TNUXControlsHelper::ScaleChanging(this, FScaleChangeState);
        break;
    case WM_NUX_SCALECHANGED:
        // An end without a start: the counter goes back to 0, so that later pairs still work, and
        // the error is raised.
        if (--FScaleChangeCount < 0) {
            FScaleChangeCount = 0;
            throw EInvalidOperation(ClassName());
        }
        // The layout returns once the last open bracket is closed.
        if (FScaleChangeCount == 0)
            TNUXControlsHelper::ScaleChanged(this, FScaleChangeState);
        break;
    default: TCustomControl::Dispatch(Message);
    }
}

void TNUXCustomControl::WMPaint(TMessage& Message)
{
    // By VCL convention a nonzero WParam is a DC supplied by the caller; painting goes straight to
    // it, without another buffer.
    if (!DoubleBuffered() || Message.WParam) {
        TCustomControl::WMPaint(Message);
        return;
    }
    PaintDoubleBuffered(this);
}

void TNUXCustomControl::WMEraseBkgnd(TMessage& Message)
{
    // Claims the erasing as done, which avoids flicker; PaintWindow covers the whole client area.
    Message.Result = 1;
}

void TNUXCustomControl::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
    // An auto-sized parent depends on its children's sizes, so it measures itself again.
    if (Parent() && Parent()->AutoSize())
        Parent()->AdjustSize();
}

void TNUXCustomControl::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
    // Called after the base has processed the message, so FocusChanged finds the new state.
    FocusChanged();
}

void TNUXCustomControl::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
    FocusChanged();
}

void TNUXCustomControl::WMMouseMove(TMessage& Message)
{
    // Added before the inherited call, so the hover state is set by the time mouse-move handlers
    // run; the graphic control does it the other way round.
    GetMouseTracking()->Add(this);
    TCustomControl::WMMouseMove(Message);
}

void TNUXCustomControl::WMLButtonDown(TMessage& Message)
{
    // The focus moves before the base handles the click, so mouse-down handlers already find the
    // control focused. The right and middle buttons follow the same order.
    if (FFocusOnClick)
        SetFocusOnClick();
    TCustomControl::WMLButtonDown(Message);
}

void TNUXCustomControl::WMRButtonDown(TMessage& Message)
{
    if (FFocusOnClick)
        SetFocusOnClick();
    TCustomControl::WMRButtonDown(Message);
}

void TNUXCustomControl::WMMButtonDown(TMessage& Message)
{
    if (FFocusOnClick)
        SetFocusOnClick();
    TCustomControl::WMMButtonDown(Message);
}

void TNUXCustomControl::CMEnabledChanged(TMessage& Message)
{
    TCustomControl::CMEnabledChanged(Message);
    Invalidate();
}

void TNUXCustomControl::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    ResourceChanged(nullptr);
}

// Hover is the tracking list's business; the platform's enter and leave
// events still fire.
void TNUXCustomControl::CMMouseEnter(TMessage& Message)
{
    if (Parent())
        Parent()->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : LPARAM(this));
    // Zero means the message is meant for this control; one passed up by a child carries that
    // child and raises no event here.
    if (Message.LParam == 0)
        CallNotifyEvent(this, OnMouseEnter());
}

void TNUXCustomControl::CMMouseLeave(TMessage& Message)
{
    if (Parent())
        Parent()->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : LPARAM(this));
    if (Message.LParam == 0)
        CallNotifyEvent(this, OnMouseLeave());
}

void TNUXCustomControl::CMHintShow(TMessage& Message)
{
    TCustomControl::CMHintShow(Message);
    PrepareHintShow(this, Message, TNUXHintWindow::StaticClass(), FOnGetHint);
}

// --- TNUXContainer -----------------------------------------------------------------------

TNUXContainer::TNUXContainer(TComponent* AOwner) : TNUXCustomControl(AOwner) {}

TNUXContainer::~TNUXContainer()
{
    Free(FStyle);
}

void TNUXContainer::AfterConstruction()
{
    // Must precede the inherited call, which goes on to update transparency; painting and
    // SetTargetDPI use FStyle without a null test.
    FStyle = CreateStyle();
    TNUXCustomControl::AfterConstruction();
}

TNUXStyleContent* TNUXContainer::CreateStyle()
{
    return New<TNUXStyleContent>(this);
}

bool TNUXContainer::IsHighlighted()
{
    return IsHovered() || Focused();
}

void TNUXContainer::SetBorders(TNUXBorders Value)
{
    if (FBorders == Value)
        return;
    FBorders = Value;
    // Borders take room from the content through GetContentOffsets, so size and child layout are
    // renewed as well as the picture.
    AdjustSize();
    Realign();
    Invalidate();
}

void TNUXContainer::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    // Reached from PaintWindow only when the container is not transparent; the border is drawn
    // separately in Paint, in both cases.
    FStyle->DrawContent(ACanvas, R);
}

void TNUXContainer::GetContentOffsets(TRect& R)
{
    // R receives four side widths, not corners. At a factor of 2 a bordered side reserves 4
    // pixels, a side without border none.
    const Integer width = ScaleFactor()->Apply(2);
    R = {FBorders.Contains(mLeft) ? width : 0, FBorders.Contains(mTop) ? width : 0,
         FBorders.Contains(mRight) ? width : 0, FBorders.Contains(mBottom) ? width : 0};
}

void TNUXContainer::Paint()
{
    FStyle->DrawBorder(Canvas(), ClientRect(), FBorders);
}

void TNUXContainer::SetTargetDPI(Integer AValue)
{
    TNUXCustomControl::SetTargetDPI(AValue);
    // The style follows the control's DPI. It is created in AfterConstruction, so this must not be
    // called earlier.
    FStyle->SetTargetDPI(AValue);
}
