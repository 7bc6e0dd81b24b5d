// TControl: the windowless control every control derives from.
#include "platform/classes/Reader.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Docking.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Monitors.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

// What the class library publishes in TControl itself is published here; the
// rest is public, for descendants to publish.
IMPLEMENT_CLASS(TControl, [](TClassBuilder<TControl>& c) {
    c.Property(u"Left", &TControl::Left, &TControl::SetLeft);
    c.Property(u"Top", &TControl::Top, &TControl::SetTop);
    c.Property(u"Width", &TControl::Width, &TControl::SetWidth);
    c.Property(u"Height", &TControl::Height, &TControl::SetHeight);
    c.Property(u"Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
    c.Property(u"Hint", &TControl::Hint, &TControl::SetHint);
    c.Property(u"HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
    c.Property(u"Margins", &TControl::Margins, &TControl::SetMargins);
    c.Property(u"AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins).Default(false);
    c.Property(u"Action", &TControl::Action, &TControl::SetAction).Public();
    c.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone).Public();
    c.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Public();
    c.Property(u"AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(false).Public();
    c.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Public();
    c.Property(u"Caption", &TControl::Caption, &TControl::SetCaption).Public();
    c.Property(u"Color", &TControl::Color, &TControl::SetColor)
        .Type(TColorTypeInfo())
        .Stored(&TControl::IsColorStored)
        .Public();
    c.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints).Public();
    c.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Default(crDrag).Public();
    c.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag).Public();
    c.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual).Public();
    c.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Public();
    c.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored).Public();
    c.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true).Public();
    c.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true).Public();
    c.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true).Public();
    c.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true).Public();
    c.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu).Public();
    c.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored).Public();
    c.Property(u"Text", &TControl::Text, &TControl::SetText).Public();
    c.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Public();
    c.Property(u"OnCanResize", &TControl::FOnCanResize).Public();
    c.Property(u"OnClick", &TControl::FOnClick).Public();
    c.Property(u"OnContextPopup", &TControl::FOnContextPopup).Public();
    c.Property(u"OnDblClick", &TControl::FOnDblClick).Public();
    c.Property(u"OnDragDrop", &TControl::FOnDragDrop).Public();
    c.Property(u"OnDragOver", &TControl::FOnDragOver).Public();
    c.Property(u"OnEndDrag", &TControl::FOnEndDrag).Public();
    c.Property(u"OnMouseDown", &TControl::FOnMouseDown).Public();
    c.Property(u"OnMouseEnter", &TControl::FOnMouseEnter).Public();
    c.Property(u"OnMouseLeave", &TControl::FOnMouseLeave).Public();
    c.Property(u"OnMouseMove", &TControl::FOnMouseMove).Public();
    c.Property(u"OnMouseUp", &TControl::FOnMouseUp).Public();
    c.Property(u"OnMouseWheel", &TControl::FOnMouseWheel).Public();
    c.Property(u"OnMouseWheelDown", &TControl::FOnMouseWheelDown).Public();
    c.Property(u"OnMouseWheelUp", &TControl::FOnMouseWheelUp).Public();
    c.Property(u"OnResize", &TControl::FOnResize).Public();
    c.Property(u"OnStartDrag", &TControl::FOnStartDrag).Public();
})

using detail::ControlsGlobals;

// --- TControl ----------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    FFont = New<TFont>();
    // Changes inside the font, such as its size, arrive here as well as a whole new font. The
    // handlers of the constraints and margins work the same way.
    FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    FConstraints = New<TSizeConstraints>(this);
    FConstraints->OnChange = TNotifyEvent(this, &TControl::SizeConstraintsChanged);
    FMargins = New<TMargins>(this);
    FMargins->OnChange = TNotifyEvent(this, &TControl::MarginsChanged);
    // Starts from the system's resolution, as there is no window yet whose monitor could be asked.
    FCurrentPPI = Integer(GetDpiForSystem());
    // These flags steer the mouse handling further down: capture on a left press, Click on
    // release, double clicks passed on as such, and a caption that follows the name.
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Perform sends its messages through this function object, so whoever replaces it sees them
    // before WndProc does.
    FWindowProc = [this](TMessage& Message) { WndProc(Message); };
}

TControl::~TControl()
{
    // BeforeDestruction has normally taken the control out of its parent already; this covers a
    // parent that is still set.
    if (FParent)
        FParent->Remove(this);
    // SetParent keeps the dock record while csDocking is set, so it is erased here as well; the
    // map must not hold a key for a control that is gone.
    ForgetHostDockSite(this);
    FreeAndNil(FActionLink);
    Free(FMargins);
    Free(FConstraints);
    Free(FFont);
}

void TControl::BeforeDestruction()
{
    inherited::BeforeDestruction();
    // The global references to the control are cleared one after another: hints and screen, the
    // control under the mouse, a drag under way and the capture. The parent is left last.
    auto& g = ControlsGlobals();
    if (g.App)
        g.App->ControlDestroyed(this);
    if (g.MouseControl == this)
        g.MouseControl = nullptr;
    detail::DragControlDestroyed(this);
    if (g.CaptureControl == this)
        SetCaptureControl(nullptr);
    SetParent(nullptr);
}

// Moves the control from one parent's list to another's; null takes it out of its parent without a
// new one.
void TControl::SetParent(TWinControl* AParent)
{
    if (FParent == AParent)
        return;
    if (static_cast<TControl*>(AParent) == this)
        throw EInvalidOperation(SControlParentSetToSelf);
    // A move outside DockControl ends the docking. During DockControl the flag keeps the record,
    // which is brought up to date once the move is done.
    if (!FControlState.Contains(csDocking))
        ForgetHostDockSite(this);
    // Leaves the old parent before entering the new one, so the control is never in two lists.
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        // The anchor distances depend on the parent's size and are measured afresh against the new
        // one.
        UpdateAnchorRules();
    }
}


// --- Docking -------------------------------------------------------------------

namespace {
// Maps a docked control to the site that DockControl put it in; a control that is not docked has
// no entry. The map owns neither of the two.
std::unordered_map<const TControl*, TWinControl*>& HostDockSites()
{
    // Never freed: controls may go after the static objects.
    static auto* sites = new std::unordered_map<const TControl*, TWinControl*>;
    return *sites;
}

// Does the move for ManualDock and ManualFloat. ARect is in client coordinates of the new site, or
// in screen coordinates when the site is null.
void DockControl(TControl* AControl, TWinControl* NewDockSite, const TRect& ARect)
{
    // A dock started from within another must leave the flag set for the outer one, so it is
    // cleared only by the call that set it.
    const bool wasDocking = AControl->ControlState().Contains(csDocking);
    auto setDocking = [&](bool AValue) {
        TControlState state = AControl->ControlState();
        if (AValue)
            state.Include(csDocking);
        else
            state.Exclude(csDocking);
        AControl->SetControlState(state);
    };
    setDocking(true);
    // The control receives the request by address; a rectangle it changes is the one that
    // DefaultDoDock uses.
    TDockRequest request{NewDockSite, ARect};
    try {
        // A result of zero means the control did not do the docking itself, and the default takes
        // over.
        if (AControl->Perform(CM_DODOCK, 0, LPARAM(&request)) == 0)
            DefaultDoDock(AControl, NewDockSite, request.Rect);
    } catch (...) {
        // Without this an exception would leave the control marked as docking, and later parent
        // changes would keep a stale record.
        if (!wasDocking)
            setDocking(false);
        throw;
    }
    if (!wasDocking)
        setDocking(false);
    // A DoDock that put the control elsewhere did not dock it.
    if (NewDockSite && AControl->Parent() == NewDockSite)
        HostDockSites()[AControl] = NewDockSite;
    else
        ForgetHostDockSite(AControl);
}
} // namespace

bool ManualDock(TControl* AControl, TWinControl* NewDockSite)
{
    TWinControl* parent = AControl->Parent();
    // The place on the screen is worked out before the move, so the control stays where the user
    // sees it. Without a parent, Left and Top are screen coordinates already.
    const TPoint screen = parent ? parent->ClientToScreen(TPoint{AControl->Left(), AControl->Top()})
                                 : TPoint{AControl->Left(), AControl->Top()};
    // No site means floating at the same place and size.
    if (!NewDockSite)
        return ManualFloat(AControl, {screen.X, screen.Y, screen.X + AControl->Width(), screen.Y + AControl->Height()});
    // Docking into a site inside the control itself would make a ring of parents.
    if (auto* self = dynamic_cast<TWinControl*>(AControl); self && self->ContainsControl(NewDockSite))
        throw EInvalidOperation(SDockSiteInsideControl);
    // Turns the screen position into the site's coordinates: a 200 by 100 control at {500, 300},
    // over a site whose client area starts at {450, 250}, gets {50, 50, 250, 150}.
    const TPoint P = NewDockSite->ScreenToClient(screen);
    DockControl(AControl, NewDockSite, {P.X, P.Y, P.X + AControl->Width(), P.Y + AControl->Height()});
    return true;
}

bool ManualFloat(TControl* AControl, const TRect& ScreenPos)
{
    // Floating means having no parent, and only a form can stand on the desktop by itself.
    if (!dynamic_cast<TCustomForm*>(AControl))
        throw EInvalidOperation(SOnlyFormsFloat);
    DockControl(AControl, nullptr, ScreenPos);
    return true;
}

TWinControl* HostDockSite(const TControl* AControl)
{
    // Null means the control is not docked, or was moved since by other means.
    const auto it = HostDockSites().find(AControl);
    return it == HostDockSites().end() ? nullptr : it->second;
}

void ForgetHostDockSite(const TControl* AControl) { HostDockSites().erase(AControl); }

void DefaultDoDock(TControl* AControl, TWinControl* NewDockSite, TRect& ARect)
{
    // The parent comes first, because the bounds are given in the coordinates of the new one.
    AControl->SetParent(NewDockSite);
    AControl->SetBoundsRect(ARect);
    // Its window went with the old parent: a form that stays visible shows
    // again on the desktop.
    if (auto* w = dynamic_cast<TWinControl*>(AControl); w && !NewDockSite)
        w->UpdateControlState();
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value)
{
    // Null or a component that is no TWinControl is ignored; the control then keeps the parent it
    // has.
    if (auto* parent = dynamic_cast<TWinControl*>(Value))
        SetParent(parent);
}

void TControl::SetName(const TComponentName& Value)
{
    // A control whose caption is its name follows a new name.
    const bool follow = FControlStyle.Contains(csSetCaption) && FText == Name() &&
                        !ComponentState().Contains(csLoading) && (!Owner() || !Owner()->ComponentState().Contains(csLoading));
    // Whether to follow was settled above, against the old name: Button1 with the caption Button1,
    // renamed to OkButton, takes the new caption, while one that reads Save keeps it.
    inherited::SetName(Value);
    if (follow)
        SetText(Value);
}

TRect TControl::ClientRect() const
{
    // A control without a window has no border, so its client area is its full size, counted from
    // its own corner.
    return {0, 0, FWidth, FHeight};
}

void TControl::SetClientWidth(Integer Value)
{
    SetClientSizeCore(Value, ClientHeight());
}

void TControl::SetClientHeight(Integer Value)
{
    SetClientSizeCore(ClientWidth(), Value);
}

void TControl::SetClientSizeCore(Integer W, Integer H)
{
    // For the same reason the client size can be set as the outer size.
    SetBounds(FLeft, FTop, W, H);
}

TPoint TControl::ClientOrigin() const
{
    // A windowless control has a place on the screen only through its parent, so asking without
    // one is an error.
    if (!FParent)
        throw EInvalidOperation(Format(SParentRequired, {Name()}));
    // Adds up the offsets on the way to the control: a parent whose client area starts at {100,
    // 200} puts a control at {10, 20} to {110, 220}.
    TPoint origin = FParent->ClientOrigin();
    return {origin.X + FLeft, origin.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& Point) const
{
    TPoint origin = ClientOrigin();
    return {Point.X + origin.X, Point.Y + origin.Y};
}

TPoint TControl::ScreenToClient(const TPoint& Point) const
{
    TPoint origin = ClientOrigin();
    return {Point.X - origin.X, Point.Y - origin.Y};
}

TPoint TControl::ClientToParent(const TPoint& Point, TWinControl* AParent) const
{
    // Null stands for the direct parent.
    if (!AParent)
        AParent = FParent;
    TPoint result = Point;
    // Adds the offset of each control passed on the way up, the control itself included and
    // AParent left out.
    for (const TControl* c = this; c != AParent; c = c->FParent) {
        // The top was reached without meeting AParent, which is therefore no ancestor of this
        // control.
        if (!c)
            throw EInvalidOperation(Format(SParentRequired, {Name()}));
        result.X += c->FLeft;
        result.Y += c->FTop;
    }
    return result;
}

TPoint TControl::ParentToClient(const TPoint& Point, TWinControl* AParent) const
{
    // The reverse of ClientToParent: the control's corner is mapped once and then subtracted.
    TPoint origin = ClientToParent({0, 0}, AParent);
    return {Point.X - origin.X, Point.Y - origin.Y};
}

// The one place where position and size change: it settles the size, repaints the old and the new
// area, and lets the parent align again.
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // CheckNewSize may refuse the change or rewrite both sizes, so the comparison that follows
    // uses the final values.
    if (!CheckNewSize(AWidth, AHeight))
        return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // Marks the old place as not opaque, so that the parent's background is painted where the
    // control used to be; the call to Invalidate further down covers the new place.
    InvalidateControl(FVisible, false);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // Done before the parent aligns, as the new bounds are the ones the anchors must hold from now
    // on.
    UpdateAnchorRules();
    Invalidate();
    RequestAlign();
    // Runs after a mere move too, but not while the form is loading, when the other properties may
    // not be set yet.
    if (!ComponentState().Contains(csLoading))
        Resize();
}

bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight)
{
    bool result = true;
    // The handler may change the sizes through the references or refuse the change by setting the
    // result to false.
    if (FOnCanResize)
        FOnCanResize(this, NewWidth, NewHeight, result);
    return result;
}

bool TControl::CheckNewSize(Integer& NewWidth, Integer& NewHeight)
{
    // Works on copies, so the caller's values stay as they were when the change is refused.
    Integer w = NewWidth, h = NewHeight;
    if (!CanResize(w, h))
        return false;
    if (FAutoSize && !ComponentState().Contains(csLoading)) {
        Integer aw = w, ah = h;
        if (CanAutoSize(aw, ah)) {
            // Automatic sizing leaves alone what the alignment dictates: a control aligned to the
            // top keeps its width and adjusts its height.
            if (FAlign == alNone || FAlign == alLeft || FAlign == alRight)
                w = aw;
            if (FAlign == alNone || FAlign == alTop || FAlign == alBottom)
                h = ah;
        }
    }
    Integer minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
    Integer maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
    // The limits pass through here by reference, so a descendant can narrow them before they are
    // applied.
    ConstrainedResize(minW, minH, maxW, maxH);
    // Zero means no limit. The maximum is applied after the minimum and so wins: 50 with a minimum
    // of 100 and a maximum of 80 ends at 80.
    if (minW > 0 && w < minW)
        w = minW;
    if (maxW > 0 && w > maxW)
        w = maxW;
    if (minH > 0 && h < minH)
        h = minH;
    if (maxH > 0 && h > maxH)
        h = maxH;
    NewWidth = w;
    NewHeight = h;
    return true;
}

void TControl::AdjustSize()
{
    // Sets the bounds to themselves, which runs them through the automatic size and the limits
    // again; if nothing comes out different, SetBounds stops there.
    if (!ComponentState().Contains(csLoading))
        SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::Resize()
{
    if (FOnResize)
        FOnResize(this);
}

void TControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    // Called while FVisible still has its old value.
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, WPARAM(Value));
    // The parent aligns again, since a control that appears or disappears changes the space for
    // its siblings.
    RequestAlign();
}

void TControl::Show()
{
    SetVisible(true);
}

bool TControl::IsVisible() const
{
    for (const TControl* c = this; c; c = c->FParent) {
        if (!c->FVisible)
            return false;
        // At the top of the chain the flags are not enough: it must be a windowed control whose
        // window is really shown.
        if (!c->FParent) {
            auto* w = dynamic_cast<const TWinControl*>(c);
            return w && w->WindowHandle() && IsWindowVisible(w->WindowHandle());
        }
    }
    return false;
}

void TControl::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    // Stored before the message goes out, so handlers read the new state; the setters below keep
    // the same order.
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const UnicodeString& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    Perform(CM_TEXTCHANGED);
}

void TControl::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    // A colour of its own ends the link to the parent. CMParentColorChanged also comes through
    // here and sets the flag again afterwards.
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    // Fetches the parent's colour at once when the link is turned on. While the control is being
    // read this waits, and ReadState sends the message at the end.
    if (FParent && !ComponentState().Contains(csReading))
        Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject* Sender)
{
    // A change to the font cuts the link to the parent's font, even when it comes from
    // CMParentFontChanged, which restores the flag itself.
    FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool Value)
{
    if (FParentFont == Value)
        return;
    FParentFont = Value;
    // With the flag turned off the message has no effect, since its handler checks the flag first.
    if (FParent && !ComponentState().Contains(csReading))
        Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetShowHint(bool Value)
{
    // The same value still counts as a change while the control follows its parent, because
    // setting it has to end the link.
    if (FShowHint == Value && !FParentShowHint)
        return;
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value)
{
    if (FParentShowHint == Value)
        return;
    FParentShowHint = Value;
    if (FParent && !ComponentState().Contains(csReading))
        Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode Value)
{
    if (FBiDiMode == Value)
        return;
    FBiDiMode = Value;
    // As with the colour, an explicit value ends the link to the parent, and
    // CMParentBiDiModeChanged restores it after copying.
    FParentBiDiMode = false;
    Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool Value)
{
    if (FParentBiDiMode == Value)
        return;
    FParentBiDiMode = Value;
    if (FParent && !ComponentState().Contains(csReading))
        Perform(CM_PARENTBIDIMODECHANGED);
}

void TControl::SetCursor(TCursor Value)
{
    if (FCursor == Value)
        return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value)
{
    if (FPopupMenu == Value)
        return;
    // Ends the notification from the old menu before the pointer to it is lost.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    // The menu may be freed before the control; the notice lets Notification clear the pointer.
    if (Value)
        Value->FreeNotification(this);
}

bool TControl::MouseCapture() const
{
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value)
{
    // Compares first, so that a control asking to release a capture it does not hold leaves the
    // real holder alone.
    if (MouseCapture() != Value)
        SetCaptureControl(Value ? this : nullptr);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (FPopupMenu && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
    // The link is of no use without its action, so SetAction with null frees it along with the
    // pointer it holds.
    if (FActionLink && AComponent == FActionLink->Action())
        SetAction(nullptr);
}

// --- Actions -----------------------------------------------------------------

TBasicAction* TControl::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

TControlActionLink* TControl::CreateActionLink()
{
    return New<TControlActionLink>(this);
}

void TControl::SetAction(TBasicAction* Value)
{
    // Null removes the link; the caption, hint and other values copied from the action stay in the
    // control.
    if (!Value) {
        FreeAndNil(FActionLink);
        FControlStyle.Exclude(csActionClient);
        return;
    }
    FControlStyle.Include(csActionClient);
    // The link is made for the first action and reused when another one is assigned.
    if (!FActionLink)
        FActionLink = CreateActionLink();
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TControl::DoActionChangeEvent);
    // Copies the action's values now. During loading only those still at their defaults are
    // filled, as the stream may bring others.
    ActionChange(Value, ComponentState().Contains(csLoading));
    Value->FreeNotification(this);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults)
{
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    // An action that is no TCustomAction has no caption, hint or similar to copy.
    if (!action)
        return;
    // With CheckDefaults a value is replaced only if it still looks untouched. For the caption
    // that means empty or equal to the name; for the flags below it means still true.
    if (!CheckDefaults || FText.empty() || FText == Name())
        SetCaption(action->Caption());
    if (!CheckDefaults || FEnabled)
        SetEnabled(action->Enabled());
    if (!CheckDefaults || FHint.empty())
        SetHint(action->Hint());
    if (!CheckDefaults || FVisible)
        SetVisible(action->Visible());
    if (!CheckDefaults || FHelpContext == 0)
        SetHelpContext(action->HelpContext());
}

void TControl::DoActionChange(TObject* Sender)
{
    // A late notice from an action that has since been replaced is ignored.
    if (Sender == Action())
        ActionChange(Sender, false);
}

void TControl::InitiateAction()
{
    // Gives the action the chance to refresh its state, which then comes back through
    // DoActionChange.
    if (FActionLink)
        FActionLink->Update();
}

void TControl::Click()
{
    // A handler of its own wins over the action.
    if (FOnClick)
        FOnClick(this);
    else if (FActionLink && !ComponentState().Contains(csDesigning))
        FActionLink->Execute(this);
}

// --- Painting ----------------------------------------------------------------

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque)
{
    // The control is painted on its parent's window, so without that window there is nothing to
    // mark. In the designer hidden controls are painted as well.
    if (!(IsVisible || ComponentState().Contains(csDesigning)) || !FParent || !FParent->HandleAllocated())
        return;
    // The bounds are in the parent's client coordinates, just what InvalidateRect expects for the
    // parent's window.
    RECT r = ToRECT(BoundsRect());
    InvalidateRect(FParent->WindowHandle(), &r,
                   !(IsOpaque || FControlStyle.Contains(csOpaque) || FParent->ControlStyle().Contains(csOpaque)));
}

void TControl::Invalidate()
{
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update()
{
    // Passes the request up until a parent with a window carries it out; Invalidate merely marks
    // the area.
    if (FParent)
        FParent->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::SetZOrder(bool TopMost)
{
    if (!FParent)
        return;
    // The order of the list is the painting order: the last entry lies on top, so the control is
    // moved to the end or to the beginning.
    auto& list = FParent->FControls;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    if (TopMost)
        list.push_back(this);
    else
        list.insert(list.begin(), this);
    Invalidate();
}

// --- Messages ----------------------------------------------------------------

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Calls the handler directly, without the message queue; the result is 0 unless a handler sets
    // it.
    TMessage message{Msg, WParam, LParam, 0};
    FWindowProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& Message)
{
    // A drag under way sees the message first and may keep it from the control.
    if (detail::DragFilterMessage(this, Message))
        return;
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        // A control that wants no double clicks sees two plain presses, so that fast clicking
        // still counts each click.
        if (!FControlStyle.Contains(csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
                // The distance is 2 for all three buttons, so one subtraction serves them:
                // WM_RBUTTONDBLCLK, 0x206, becomes WM_RBUTTONDOWN, 0x204.
                Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                break;
            }
        }
        switch (Message.Msg) {
        case WM_MOUSEMOVE: {
            auto& g = ControlsGlobals();
            if (g.App)
                g.App->HintMouseMessage(this, Message);
            // Only a control on a window can be under the mouse.
            TPoint pos{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            TControl* c = this;
            auto* window = dynamic_cast<TWinControl*>(c);
            // Climbs to the nearest control that has a window and moves the point into that
            // control's coordinates on the way.
            while (c && !(window && window->HandleAllocated())) {
                pos = {pos.X + c->FLeft, pos.Y + c->FTop};
                c = c->FParent;
                window = dynamic_cast<TWinControl*>(c);
            }
            // Looks the control up from the screen position instead of taking this one, since a
            // captured mouse sends its moves here even when it is over something else.
            if (c)
                detail::UpdateMouseControl(FindDragTarget(window->ClientToScreen(pos), false));
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Remembered so that WMCancelMode knows whether a release has to be made up.
            FControlState.Include(csLButtonDown);
            if (FDragMode == dmAutomatic && FDragKind == dkDrag) {
                // The press is handled in full before the drag begins, and the return keeps it
                // from being dispatched a second time below.
                Dispatch(Message);
                BeginAutoDrag();
                return;
            }
            break;
        case WM_LBUTTONUP:
            FControlState.Exclude(csLButtonDown);
            break;
        }
    }
    Dispatch(Message);
}

// Hands each known message to its own method and the rest to DefaultHandler. A new message method
// needs a case here before it is called.
void TControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        WMLButtonDown(Message);
        break;
    case WM_LBUTTONDBLCLK:
        WMLButtonDblClk(Message);
        break;
    case WM_LBUTTONUP:
        WMLButtonUp(Message);
        break;
    case WM_RBUTTONDOWN:
        WMRButtonDown(Message);
        break;
    case WM_RBUTTONDBLCLK:
        WMRButtonDblClk(Message);
        break;
    case WM_RBUTTONUP:
        WMRButtonUp(Message);
        break;
    case WM_MBUTTONDOWN:
        WMMButtonDown(Message);
        break;
    case WM_MBUTTONDBLCLK:
        WMMButtonDblClk(Message);
        break;
    case WM_MBUTTONUP:
        WMMButtonUp(Message);
        break;
    case WM_MOUSEMOVE:
        WMMouseMove(Message);
        break;
    case WM_MOUSEWHEEL:
        WMMouseWheel(Message);
        break;
    case WM_CONTEXTMENU:
        WMContextMenu(Message);
        break;
    case WM_CANCELMODE:
        WMCancelMode(Message);
        break;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(Message);
        break;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(Message);
        break;
    case CM_FONTCHANGED:
        CMFontChanged(Message);
        break;
    case CM_COLORCHANGED:
        CMColorChanged(Message);
        break;
    case CM_TEXTCHANGED:
        CMTextChanged(Message);
        break;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(Message);
        break;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(Message);
        break;
    case CM_PARENTSHOWHINTCHANGED:
        CMParentShowHintChanged(Message);
        break;
    case CM_PARENTBIDIMODECHANGED:
        CMParentBiDiModeChanged(Message);
        break;
    case CM_HITTEST:
        CMHitTest(Message);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(Message);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        break;
    case CM_MOUSEWHEEL:
        CMMouseWheel(Message);
        break;
    case CM_HINTSHOW:
        CMHintShow(Message);
        break;
    case CM_GESTURE:
        CMGesture(Message);
        break;
    default:
        DefaultHandler(Message);
        break;
    }
}

// The end of the line for a control without a window: there is no window procedure to pass the
// message to.
void TControl::DefaultHandler(TMessage& Message) {}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift)
{
    // The coordinates are read as signed values, since a captured mouse can be to the left of the
    // control or above it. The keys held come from WParam, and Shift adds ssDouble for a double
    // click.
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseDown(Button, MouseKeysToShiftState(Message.WParam) | Shift, GET_X_LPARAM(Message.LParam),
                  GET_Y_LPARAM(Message.LParam));
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button)
{
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseUp(Button, MouseKeysToShiftState(Message.WParam), GET_X_LPARAM(Message.LParam),
                GET_Y_LPARAM(Message.LParam));
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (FOnMouseDown)
        FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (FOnMouseMove)
        FOnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (FOnMouseUp)
        FOnMouseUp(this, Button, Shift, X, Y);
}

void TControl::DblClick()
{
    if (FOnDblClick)
        FOnDblClick(this);
}

// Offers the whole movement to OnMouseWheel first; what that leaves is gathered into full notches
// for the up and down events.
bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    bool handled = false;
    if (FOnMouseWheel)
        FOnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled)
        return true;
    // Fine wheels send parts of a notch, which add up here between messages: 40 three times gives
    // one step at 120, and -300 gives two steps down with -60 left over.
    FWheelAccumulator += WheelDelta;
    while (FWheelAccumulator >= WHEEL_DELTA || FWheelAccumulator <= -WHEEL_DELTA) {
        const bool down = FWheelAccumulator < 0;
        // Moves the sum towards zero by one notch, so the loop ends once less than a notch
        // remains.
        FWheelAccumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
        handled = down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    }
    // A part of a notch that leads to no step counts as not handled, and CMMouseWheel then offers
    // it to the parent.
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos)
{
    bool handled = false;
    if (FOnMouseWheelDown)
        FOnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos)
{
    bool handled = false;
    if (FOnMouseWheelUp)
        FOnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::WMLButtonDown(TMessage& Message)
{
    DefaultHandler(Message);
    // The capture makes sure the release arrives here even if the mouse has left the control by
    // then.
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    // Arms the click; WMLButtonUp completes it, so a release without a press on this control does
    // not click.
    if (FControlStyle.Contains(csClickEvents))
        FControlState.Include(csClicked);
    DoMouseDown(Message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& Message)
{
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    // Does not arm csClicked, so the release after a double click brings no further Click.
    if (FControlStyle.Contains(csClickEvents))
        DblClick();
    DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& Message)
{
    DefaultHandler(Message);
    // Let go before Click, so that a handler which opens a menu or a dialog finds the mouse free.
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        // Cleared before the handler runs, so that messages it processes cannot bring about the
        // same click twice.
        FControlState.Exclude(csClicked);
        const Integer x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
        const TRect r = ClientRect();
        // A release outside the control calls the click off. Right and bottom edges are excluded:
        // in a control 75 wide, x = 74 clicks and x = 75 does not.
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            Click();
    }
    DoMouseUp(Message, mbLeft);
}

// The right button neither takes the capture nor arms a click; the same holds for the middle
// button.
void TControl::WMRButtonDown(TMessage& Message)
{
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, {});
}

void TControl::WMRButtonDblClk(TMessage& Message)
{
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMRButtonUp(TMessage& Message)
{
    DefaultHandler(Message);
    DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonDown(TMessage& Message)
{
    DefaultHandler(Message);
    DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMMButtonDblClk(TMessage& Message)
{
    DefaultHandler(Message);
    DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMMButtonUp(TMessage& Message)
{
    DefaultHandler(Message);
    DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TMessage& Message)
{
    // The default handling comes before the event, as in the button methods above.
    DefaultHandler(Message);
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseMove(MouseKeysToShiftState(Message.WParam), GET_X_LPARAM(Message.LParam),
                  GET_Y_LPARAM(Message.LParam));
}

void TControl::WMMouseWheel(TMessage& Message)
{
    // CM_MOUSEWHEEL has been up the parent controls already; only the top
    // one hands the turn on to the windows beyond.
    Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    if (Message.Result == 0 && !FParent)
        DefaultHandler(Message);
}

void TControl::DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options)
{
    // Reports the settings stored in the control.
    Gestures = FTouch.InteractiveGestures;
    Options = FTouch.InteractiveGestureOptions;
}

void TControl::CMGesture(TMessage& Message)
{
    bool handled = false;
    // LParam carries the address of the gesture data, which has to stay valid for the length of
    // the call.
    DoGesture(*reinterpret_cast<const TGestureEventInfo*>(Message.LParam), handled);
    Message.Result = handled ? 1 : 0;
}

void TControl::CMMouseWheel(TMessage& Message)
{
    Message.Result = 0;
    // The low word of WParam holds the keys and the high word the movement.
    const TShiftState shift = MouseKeysToShiftState(GET_KEYSTATE_WPARAM(Message.WParam));
    const TPoint pos{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    // The first control that handles the wheel ends the search. The position is in screen
    // coordinates, so the message can go to the parent unchanged.
    if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(Message.WParam), pos))
        Message.Result = 1;
    else if (FParent)
        Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled)
{
    if (FOnContextPopup)
        FOnContextPopup(this, MousePos, Handled);
}

void TControl::WMContextMenu(TMessage& Message)
{
    // A result already set means that the request has been dealt with.
    if (Message.Result != 0)
        return;
    TPoint pt{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    // Windows reports a request from the keyboard with both coordinates at -1. The handler gets
    // that pair as it is, for there is no mouse position to convert.
    const bool fromKeyboard = pt.X == -1 && pt.Y == -1;
    bool handled = false;
    DoContextPopup(fromKeyboard ? pt : ScreenToClient(pt), handled);
    if (handled) {
        Message.Result = 1;
        return;
    }
    TPopupMenu* menu = GetPopupMenu();
    if (menu && menu->AutoPopup()) {
        // Set before the menu opens, so that its handlers can find out which control it was opened
        // for.
        menu->SetPopupComponent(this);
        // With no mouse position to go by, the menu opens at the control's upper left corner.
        if (fromKeyboard)
            pt = ClientToScreen({0, 0});
        menu->Popup(pt.X, pt.Y);
        Message.Result = 1;
        return;
    }
    // No handler and no menu took the request, so the default handling gets it.
    DefaultHandler(Message);
}

void TControl::WMCancelMode(TMessage& Message)
{
    if (MouseCapture()) {
        SetMouseCapture(false);
        // Makes up the release that will not come. The point {-1, -1} lies outside the client
        // area, so WMLButtonUp disarms the click without calling Click.
        if (FControlState.Contains(csLButtonDown))
            Perform(WM_LBUTTONUP, 0, MAKELPARAM(WORD(-1), WORD(-1)));
    } else {
        DefaultHandler(Message);
    }
}

void TControl::CMVisibleChanged(TMessage& Message)
{
    // Passes true even for a control just hidden, as its area has to be painted over; it counts as
    // opaque only while it is visible.
    InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMEnabledChanged(TMessage& Message)
{
    Invalidate();
}

void TControl::CMFontChanged(TMessage& Message)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage& Message)
{
    Invalidate();
}

void TControl::CMTextChanged(TMessage& Message) {}

void TControl::CMParentFontChanged(TMessage& Message)
{
    // A control that does not follow its parent ignores the message, so a parent can send it
    // without checking.
    if (!FParentFont || !FParent)
        return;
    // A sender may supply the font in LParam by setting WParam; otherwise it is fetched from the
    // parent.
    SetFont(Message.WParam ? reinterpret_cast<TFont*>(Message.LParam) : FParent->Font());
    // SetFont runs FontChanged, which cleared the flag; without this line the control would follow
    // its parent just once.
    FParentFont = true;
}

void TControl::CMParentColorChanged(TMessage& Message)
{
    if (!FParentColor || !FParent)
        return;
    // Works like the font, with the colour itself in LParam. SetColor clears the flag when the
    // colour changes, so it is set again.
    SetColor(Message.WParam ? TColor(Message.LParam) : FParent->Color());
    FParentColor = true;
}

void TControl::CMParentShowHintChanged(TMessage& Message)
{
    if (!FParentShowHint || !FParent)
        return;
    // The parent's value is read directly here; this message carries none. The reading direction
    // below is handled alike.
    SetShowHint(FParent->ShowHint());
    FParentShowHint = true;
}

void TControl::CMParentBiDiModeChanged(TMessage& Message)
{
    if (!FParentBiDiMode || !FParent)
        return;
    SetBiDiMode(FParent->BiDiMode());
    FParentBiDiMode = true;
}

void TControl::CMHitTest(TMessage& Message)
{
    // The whole rectangle counts as part of the control; a control of another shape has to answer
    // differently for points outside it.
    Message.Result = HTCLIENT;
}

void TControl::CMMouseEnter(TMessage& Message)
{
    // Parents are told first, with the control that was entered in LParam: for a label on a panel,
    // the panel gets the label's address and passes it further up.
    if (FParent)
        FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : LPARAM(this));
    // Zero marks the control that was itself entered, and that one alone raises the event; parents
    // just pass the notice along.
    if (Message.LParam == 0) {
        MouseEnter();
        if (FOnMouseEnter)
            FOnMouseEnter(this);
    }
}

void TControl::CMMouseLeave(TMessage& Message)
{
    if (FParent)
        FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : LPARAM(this));
    // As on entering, the notice to the parents carries the control and raises no event of theirs.
    if (Message.LParam == 0) {
        MouseLeave();
        if (FOnMouseLeave)
            FOnMouseLeave(this);
    }
}

// --- Streams -----------------------------------------------------------------

void TControl::ReadState(TReader* Reader)
{
    // Marks the time during which the properties come from the stream; it is taken off again on an
    // exception as well.
    FControlState.Include(csReadingState);
    // The parent is set before the properties are read, so that they meet a control already in its
    // place.
    if (auto* parent = dynamic_cast<TWinControl*>(Reader->Parent()))
        SetParent(parent);
    try {
        inherited::ReadState(Reader);
    } catch (...) {
        FControlState.Exclude(csReadingState);
        throw;
    }
    FControlState.Exclude(csReadingState);
    // The setters held these messages back during reading. Now that the flags have their final
    // values, the control takes over what it shares with its parent.
    if (FParent) {
        Perform(CM_PARENTCOLORCHANGED);
        Perform(CM_PARENTFONTCHANGED);
        Perform(CM_PARENTSHOWHINTCHANGED);
        Perform(CM_PARENTBIDIMODECHANGED);
    }
}

void TControl::Loaded()
{
    inherited::Loaded();
    // Values that came from the stream win; the action fills in what is still at its default.
    if (FActionLink)
        ActionChange(FActionLink->Action(), true);
    // The bounds are final only now, so the anchor distances are measured here.
    UpdateAnchorRules();
}

void TControl::SizeConstraintsChanged(TObject* Sender)
{
    // Brings the present size within the new limits.
    AdjustSize();
}

void TControl::MarginsChanged(TObject* Sender)
{
    // Margins take part in the layout only when the control is aligned with them.
    if (FAlignWithMargins)
        RequestAlign();
}
