/*
 * Shows skin forms as child windows of a scrolling desktop and lets the user pick, move, size and
 * create their elements with mouse and keys. The forms' messages come in through ProcessMessage,
 * which swallows mouse input in design mode and passes it on in live mode. A click runs HitTest,
 * then Select, then a drag by the drag helper. FSelection, FCurrentForm and FScrollPosition are
 * the shared state: code that changes one of them ends in UpdateSelection or RecalculateLayout,
 * which bring the frame, toolbar, guidelines and rulers back in line. The helper objects exist
 * only from AfterConstruction on.
 */
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"

#include <algorithm>
#include <functional>

#include "Common/Common.DesignDesktopHooks.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Layout.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEDesignDesktop, [](TClassBuilder<TORVOSEDesignDesktop>& c) {
    c.Implements<IPYXScene>();
    c.Implements<IPYXDesignDesktop>();
    c.Implements<IPYXDesignDesktopHook>();
    c.Implements<IPYXDesignDesktopNotifications>();
})

namespace {

// The delta Windows reports for one detent of a standard wheel; finer wheels send smaller steps,
// which DoMouseWheel rounds up to one.
constexpr Integer WheelNotch = 120;
// TColor keeps red in its lowest byte, so 255 is pure red.
constexpr TColor MasterSceneLineColor = TColor(255);

// Either Alt key held: clicks reach the skin controls.
bool IsAltKey(WPARAM AKey) { return AKey == VK_MENU || AKey == VK_LMENU || AKey == VK_RMENU; }
using TDesktopHooks = TDesignDesktopHooks<TORVOSEDesignDesktop, IsAltKey, &TORVOSEDesignDesktop::SetLiveMode>;

// Splits LParam into two signed 16-bit halves. The casts keep the sign: a low word of 0xFFF6 gives
// X = -10, not 65526, as happens left of the primary monitor or outside a window that holds the
// capture. The result is in screen coordinates for WM_NCHITTEST, but in client coordinates for the
// mouse messages.
TPoint MessagePoint(const TMessage& AMessage)
{
    return {Integer(int16_t(AMessage.LParam & 0xFFFF)), Integer(int16_t((AMessage.LParam >> 16) & 0xFFFF))};
}

// A form whose content is a layout: its frame is no element to move.
bool IsMasterScene(TObject* AObject)
{
    TComPtr<IPYXLayout> layout;
    return dynamic_cast<TPYXForm*>(AObject) && Supports(AObject, layout);
}

// Null when the object has no layout; HitTest then picks the window as a whole.
TPYXLayout* LayoutOf(TObject* AForm)
{
    TComPtr<IPYXLayout> layout;
    return Supports(AForm, layout) ? layout->GetLayout() : nullptr;
}

// A range test over the client-area messages for moves and the left, right and middle buttons.
// Wheel messages have higher numbers and non-client ones lower, so neither is caught.
bool IsMouseMessage(UINT AMsg) { return AMsg >= WM_MOUSEMOVE && AMsg <= WM_MBUTTONDBLCLK; }

} // namespace

// --- life -------------------------------------------------------------------------------

TORVOSEDesignDesktop::TORVOSEDesignDesktop(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    SetAutoScroll(true);
    SetDoubleBuffered(true);
    SetColor(clBlack);
    SetTabStop(true);
}

// Until this has run the helpers are null, which is why WndProc tests FGuidelines and
// UpdateSelection tests FSelectionFrame. The frame is hidden before it gets its parent, so it
// cannot flash up empty. The key hook comes last, because it may call SetLiveMode, which uses both
// drag helpers.
void TORVOSEDesignDesktop::AfterConstruction()
{
    TScrollingWinControl::AfterConstruction();
    FDragHelper = New<TORVOSEDesignDesktopDragHelper>(this);
    FGuidelines = New<TORVOSEDesignDesktopGuidelines>(this);
    FSelectionFrame = New<TORVOSEDesignDesktopSelection>(this);
    FSelectionFrame->SetVisible(false);
    FSelectionFrame->SetParent(this);
    FQuickAccessToolbar = New<TORVOSEDesignDesktopQuickAccessToolbar>(this);
    FApplicationEvents = New<TApplicationEvents>(this);
    FApplicationEvents->SetOnShortCut(TShortCutEvent(this, &TORVOSEDesignDesktop::ApplicationShortCut));
    TDesktopHooks::Hook(this);
}

// Takes the desktop apart while its helpers still exist. The hook goes first so that an Alt key
// can no longer switch the live mode, then running drags end before the selection they work on is
// dropped. The links are cleared through their setters, which also withdraw the free
// notifications.
void TORVOSEDesignDesktop::BeforeDestruction()
{
    TDesktopHooks::Unhook(this);
    FDragHelper->EndDrag();
    FSelectionFrame->DragHelper()->EndDrag();
    FGuidelines->Clear();
    Select(nullptr);
    SetCurrentForm(nullptr);
    SetComponentBar(nullptr);
    // A ruler's window procedure calls into this desktop, so it must be put back before the
    // desktop is gone.
    SetRulerHorz(nullptr);
    SetRulerVert(nullptr);
    SetPopupMenuForGuideline(nullptr);
    // The skin's windows belong to the skin engine, not to the desktop.
    for (Integer i = ControlCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TPYXForm*>(Controls(i)))
            form->SetParent(nullptr);
    TScrollingWinControl::BeforeDestruction();
}

TORVOSEDesignDesktop::~TORVOSEDesignDesktop()
{
    Free(FQuickAccessToolbar);
    Free(FGuidelines);
    Free(FDragHelper);
}

// --- settings ---------------------------------------------------------------------------

void TORVOSEDesignDesktop::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // The setters are used rather than the fields, so that loading also refreshes what is on
    // screen. The guideline colour is kept by the guidelines object, so this must not run before
    // AfterConstruction.
    SetAllowSelectElementsViaRMB(AConfig->ReadBool(ASection, u"AllowSelectElementsViaRMB", false));
    SetAllowUseShortcuts(AConfig->ReadBool(ASection, u"AllowUseShortcuts", true));
    SetAllowUseSizingPoints(AConfig->ReadBool(ASection, u"AllowUseSizingPoints", true));
    SetColor(AConfig->ReadColor(ASection, u"DesktopColor", clBlack));
    FGuidelines->SetColor(AConfig->ReadColor(ASection, u"GuidelinesColor", TORVOSEDesignDesktopGuidelines::DefaultColor()));
}

void TORVOSEDesignDesktop::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->WriteBool(ASection, u"AllowSelectElementsViaRMB", FAllowSelectElementsViaRMB);
    AConfig->WriteBool(ASection, u"AllowUseShortcuts", FAllowUseShortcuts);
    AConfig->WriteBool(ASection, u"AllowUseSizingPoints", FAllowUseSizingPoints);
    AConfig->WriteColor(ASection, u"DesktopColor", Color());
    AConfig->WriteColor(ASection, u"GuidelinesColor", FGuidelines->Color());
}

// UpdateSelection reads this flag to show or hide the quick access toolbar, so a change is seen at
// once, without a new selection.
void TORVOSEDesignDesktop::SetAllowUseShortcuts(bool AValue)
{
    if (AValue == FAllowUseShortcuts)
        return;
    FAllowUseShortcuts = AValue;
    UpdateSelection();
}

void TORVOSEDesignDesktop::SetAllowUseSizingPoints(bool AValue)
{
    if (AValue == FAllowUseSizingPoints)
        return;
    FAllowUseSizingPoints = AValue;
    UpdateSelection();
}

void TORVOSEDesignDesktop::CMColorChanged(TMessage& Message)
{
    TScrollingWinControl::CMColorChanged(Message);
    if (OnColorChanged)
        OnColorChanged(this);
}

// --- links ------------------------------------------------------------------------------

void TORVOSEDesignDesktop::SetReference(TComponent*& AField, TComponent* AValue)
{
    // Setting the same component again must leave its notification as it is.
    if (AField == AValue)
        return;
    if (AField)
        AField->RemoveFreeNotification(this);
    AField = AValue;
    // The free notification makes the component report its destruction to Notification, which then
    // clears the field.
    if (AField)
        AField->FreeNotification(this);
}

void TORVOSEDesignDesktop::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollingWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // The field is cleared directly and not through Select: the component is already being
    // destroyed, so there is no notification to withdraw, and UpdateSelection below must not reach
    // it any more.
    if (AComponent == FSelection) {
        FSelection = nullptr;
        // A drag still holding the control would go on moving a destroyed object with the next
        // mouse move.
        for (TORVOSEDesignDesktopDragHelper* helper : {FDragHelper, FSelectionFrame->DragHelper()})
            if (helper->Control() == AComponent)
                helper->EndDrag();
        UpdateSelection();
    }
    if (AComponent == FCurrentForm)
        FCurrentForm = nullptr;
    // The palette is held as an interface, so it is recognised by the component behind it.
    if (FComponentBar && AComponent == FComponentBar->PaletteComponent())
        FComponentBar = nullptr;
    if (AComponent == FPopupMenuForGuideline)
        FPopupMenuForGuideline = nullptr;
    for (TRulerLink* link : {&FRulerHorz, &FRulerVert})
        if (link->Ruler && AComponent == link->Ruler->RulerControl())
            *link = {};
}

void TORVOSEDesignDesktop::SetComponentBar(IORVOSEDesignDesktopPalette* AValue)
{
    // SetReference works on a TComponent pointer, but the palette is kept as an interface. A local
    // stands in for the field so that the notifications change hands, and the real field is set
    // afterwards.
    TComponent* field = FComponentBar ? FComponentBar->PaletteComponent() : nullptr;
    SetReference(field, AValue ? AValue->PaletteComponent() : nullptr);
    FComponentBar = AValue;
}

void TORVOSEDesignDesktop::SetPopupMenuForGuideline(TPopupMenu* AValue)
{
    // A TPopupMenu pointer cannot bind to a TComponent pointer reference, hence the local copy.
    TComponent* field = FPopupMenuForGuideline;
    SetReference(field, AValue);
    FPopupMenuForGuideline = AValue;
}

void TORVOSEDesignDesktop::SetRuler(TRulerLink& ALink, IORVOSEDesignDesktopRuler* AValue)
{
    if (AValue == ALink.Ruler)
        return;
    // The old ruler gets back the procedure saved when it was linked; otherwise its messages would
    // go on running through this desktop.
    if (ALink.Ruler) {
        ALink.Ruler->RulerControl()->SetWindowProc(ALink.SavedProc);
        ALink.Ruler->RulerControl()->RemoveFreeNotification(this);
    }
    ALink = {};
    if (!AValue)
        return;
    TWinControl* control = AValue->RulerControl();
    control->FreeNotification(this);
    // The ruler's own procedure is read before it is replaced. Read afterwards, SavedProc would be
    // the hook itself, and RulerWndProc would call itself without end.
    ALink = {AValue, control->WindowProc()};
    // The direction follows from which member was passed in. ALink must therefore be FRulerHorz or
    // FRulerVert itself and not a copy, also because the lambda keeps a reference to it.
    const bool horizontal = &ALink == &FRulerHorz;
    control->SetWindowProc(TWndMethod([this, &ALink, horizontal](TMessage& m) { RulerWndProc(ALink, horizontal, m); }));
    UpdateRulers();
}

// --- forms ------------------------------------------------------------------------------

void TORVOSEDesignDesktop::SetCurrentForm(TPYXForm* AForm)
{
    // Checked before anything changes, so a refused form leaves the current form and the selection
    // as they were.
    if (AForm && AForm->MasterForm())
        throw EPYXException(u"Only master form can be set");
    if (AForm == FCurrentForm)
        return;
    // The selection goes while FCurrentForm still names the old form, so that nothing stays
    // selected in a form about to be hidden.
    Select(nullptr);
    TComponent* field = FCurrentForm;
    SetReference(field, AForm);
    FCurrentForm = AForm;
    FGuidelines->UpdateCurrentForm();
    if (OnStructureChanged && !ComponentState().Contains(csDestroying))
        OnStructureChanged(this);
    UpdateFormVisibility();
    RecalculateLayout();
    RedrawAll();
}

// Shows the current form with its descendants and hides the other skin forms. If A is the master
// of B and C stands alone, making A current shows A and B and hides C; without a current form all
// three are hidden.
void TORVOSEDesignDesktop::UpdateFormVisibility()
{
    // Climbs from a form through its masters until it meets the current form, and fails at the
    // top, where the master is null. Both lambdas are std::function objects because they call
    // themselves by name.
    const std::function<bool(TPYXForm*)> inCurrentTree = [&](TPYXForm* AForm) {
        return AForm && (AForm == FCurrentForm || inCurrentTree(AForm->MasterForm()));
    };
    const std::function<void(TPYXForm*)> update = [&](TPYXForm* AForm) {
        AForm->SetUserVisible(FCurrentForm && inCurrentTree(AForm));
        for (Integer i = 0; i < AForm->ChildForms()->Count(); ++i)
            update(AForm->ChildForms()->GetItem(i));
    };
    for (Integer i = ControlCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TPYXForm*>(Controls(i)); form && !form->ComponentState().Contains(csDestroying))
            update(form);
}

void TORVOSEDesignDesktop::RecalculateLayout()
{
    if (!FCurrentForm)
        return;
    // The layout is calculated with the desktop scrolled to its origin, since scrolling shifts the
    // forms' real positions. Without this step the scroll offset would end up in the calculated
    // places and ranges.
    const TPoint scroll = FScrollPosition;
    SetScrollPosition({0, 0});
    TORVOSEDesignDesktopLayoutCalculator calculator;
    calculator.Calculate(FCurrentForm);
    HorzScrollBar()->SetRange(calculator.Area().Right + ORVOSEDesignDesktopMargin);
    VertScrollBar()->SetRange(calculator.Area().Bottom + ORVOSEDesignDesktopMargin);
    // The old position is clamped to the new ranges: with a range cut to 1000, a client width of
    // 800 and an old X of 700, the desktop ends up at 200.
    SetScrollPosition(scroll);
    FGuidelines->AdjustSize();
}

void TORVOSEDesignDesktop::SetDockChildren(bool AValue)
{
    if (AValue == FDockChildren)
        return;
    FDockChildren = AValue;
    // Goes depth first, so a form's children are undocked before the form itself. It is started on
    // the children of each top form and not on the top form, which has no master to leave.
    const std::function<void(TPYXForm*)> undock = [&](TPYXForm* AForm) {
        for (Integer i = 0; i < AForm->ChildForms()->Count(); ++i)
            undock(AForm->ChildForms()->GetItem(i));
        AForm->UndockFromMasterDockSite();
    };
    for (Integer i = ControlCount() - 1; i >= 0; --i) {
        auto* form = dynamic_cast<TPYXForm*>(Controls(i));
        if (!form)
            continue;
        if (AValue)
            form->ChildForms()->DockToMasterDockSite();
        else
            for (Integer j = 0; j < form->ChildForms()->Count(); ++j)
                undock(form->ChildForms()->GetItem(j));
    }
    // Docking changes which forms take up room of their own, so places and scroll ranges are
    // worked out again.
    RecalculateLayout();
}

void TORVOSEDesignDesktop::SetScrollPosition(const TPoint& P)
{
    // The furthest position that still fills the client area: a range of 1000 in a width of 800
    // allows 0 to 200. If the content is smaller than the window, max keeps the limit at 0, which
    // clamp needs for a valid interval.
    const TPoint limit{std::max(0, HorzScrollBar()->Range() - ClientWidth()),
                       std::max(0, VertScrollBar()->Range() - ClientHeight())};
    const TPoint p{std::clamp(P.X, 0, limit.X), std::clamp(P.Y, 0, limit.Y)};
    if (p == FScrollPosition)
        return;
    // The forms move; the guidelines and the frame follow the new position.
    const TPoint delta{FScrollPosition.X - p.X, FScrollPosition.Y - p.Y};
    // Stored before the controls below are touched, so whatever reads FScrollPosition during the
    // move gets the new value.
    FScrollPosition = p;
    HorzScrollBar()->SetPosition(p.X);
    VertScrollBar()->SetPosition(p.Y);
    // Scrolling moves the forms against the position: going from 50 to 80 gives a delta of -30.
    // Only forms are shifted here; the frame is placed anew by UpdateSelection.
    for (Integer i = 0; i < ControlCount(); ++i)
        if (auto* form = dynamic_cast<TPYXForm*>(Controls(i)))
            form->SetBounds(form->Left() + delta.X, form->Top() + delta.Y, form->Width(), form->Height());
    FGuidelines->AdjustSize();
    UpdateSelection();
    Invalidate();
}

// Goes by way of screen coordinates, so it also holds for a form docked at some depth inside
// another. Without a form the point is taken as a desktop point already.
TPoint TORVOSEDesignDesktop::FormToDesktop(TPYXForm* AForm, const TPoint& P) const
{
    return AForm ? ScreenToClient(AForm->ClientToScreen(P)) : P;
}

// Only the corner is converted; the size carries over, as the two coordinate systems differ by a
// shift alone.
TRect TORVOSEDesignDesktop::FormToDesktop(TPYXForm* AForm, const TRect& R) const
{
    const TPoint topLeft = FormToDesktop(AForm, TPoint{R.Left, R.Top});
    return {topLeft.X, topLeft.Y, topLeft.X + R.Width(), topLeft.Y + R.Height()};
}

void TORVOSEDesignDesktop::RedrawAll()
{
    // The children are included because the skin forms are windows of their own, and a selected
    // master scene is marked inside its form. The windows are only invalidated; they paint when
    // their paint messages come.
    if (HandleAllocated())
        RedrawWindow(WindowHandle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// --- selection --------------------------------------------------------------------------

void TORVOSEDesignDesktop::Select(TComponent* AObject)
{
    if (AObject == FSelection)
        return;
    // Listeners hear of the new selection before the frame and toolbar are placed for it, so a
    // handler must not rely on their position.
    SetReference(FSelection, AObject);
    if (OnSelectionChanged && !ComponentState().Contains(csDestroying))
        OnSelectionChanged(this);
    UpdateSelection();
    RedrawAll();
}

// The form itself when one is selected, otherwise the form whose layout holds the item. A control
// has no scene of its own here and is looked up through its container. Null when nothing is
// selected or the scene is no form.
TPYXForm* TORVOSEDesignDesktop::GetSelectedForm() const
{
    if (auto* form = dynamic_cast<TPYXForm*>(FSelection))
        return form;
    TPYXLayoutCustomItem* item = SelectedLayoutItem();
    if (TPYXControl* control = SelectedControl())
        item = control->Container();
    return item ? dynamic_cast<TPYXForm*>(item->GetScene()) : nullptr;
}

// Fills the place of the selected item, control or form, in the form's client coordinates. On
// false the record is left in its default state: nothing selected, an element not really visible,
// or a master scene.
bool TORVOSEDesignDesktop::GetPlaceInfo(TORVOSEDesignDesktopPlaceInfo& AInfo) const
{
    AInfo = {};
    // While a skin is cleared its items go parents first: the selection
    // still named may stand in freed ones until its own notification.
    if (SkinEngineManager()->ClearingSkin())
        return false;
    auto fill = [&](const TRect& ABounds, TPYXLayoutCustomItem* AContainer, Integer AZOrder) {
        AInfo.Bounds = ABounds;
        AInfo.ContainerBounds = AContainer ? AContainer->Bounds() : ABounds;
        // The place measured from the container's corner: left 30 in a container starting at 10
        // becomes 20. With no container the bounds serve as their own, so the relative corner is
        // 0, 0.
        AInfo.RelativeBounds = RectOffset(ABounds, -AInfo.ContainerBounds.Left, -AInfo.ContainerBounds.Top);
        AInfo.ZOrder = AZOrder;
        return true;
    };
    if (TPYXLayoutCustomItem* item = SelectedLayoutItem(); item && item->IsReallyVisible())
        return fill(item->Bounds(), item->Parent(), item->ZOrder());
    if (TPYXControl* control = SelectedControl(); control && control->IsReallyVisible())
        return fill(control->Bounds(), control->Container(), control->Index());
    if (auto* form = dynamic_cast<TPYXForm*>(FSelection); form && !IsMasterScene(form)) {
        // A form stands in no container, so its client rectangle serves as all three.
        AInfo.Bounds = AInfo.ContainerBounds = AInfo.RelativeBounds = form->ClientRect();
        return true;
    }
    return false;
}

// Brings everything that shows the selection up to date. It is called after changes of selection,
// bounds, scroll position, visibility and live mode, and it may be repeated freely, as it works
// from the current state alone.
void TORVOSEDesignDesktop::UpdateSelection()
{
    if (!FSelectionFrame || ComponentState().Contains(csDestroying))
        return;
    TORVOSEDesignDesktopPlaceInfo info;
    // GetSelectedForm walks through the element's container, which may already be gone while a
    // skin is being cleared, so it is not called then.
    TPYXForm* form = SkinEngineManager()->ClearingSkin() ? nullptr : GetSelectedForm();
    if (!FLiveMode && form && GetPlaceInfo(info))
        FSelectionFrame->Show(FormToDesktop(form, info.Bounds), FSelection);
    else {
        FSelectionFrame->Show({}, nullptr);
        FSelectionFrame->SetVisible(false);
    }
    // Must follow the frame's Show, because the toolbar is placed by the frame's new bounds.
    if (FSelectionFrame->Visible() && FAllowUseShortcuts)
        FQuickAccessToolbar->PlaceFor(FSelectionFrame->BoundsRect());
    else
        FQuickAccessToolbar->Hide();
    // Raised without a selection too, so that listeners can empty their display.
    if (OnUpdatePlaceInfo)
        OnUpdatePlaceInfo(this);
    FGuidelines->AdjustSize();
    UpdateRulers();
}

// Finds the element under a desktop point in two steps: first the innermost form window, then the
// object in that form's layout. FHitTestMode decides whether controls and layout items may be
// picked. Null means the bare desktop or nothing that may be picked.
TComponent* TORVOSEDesignDesktop::HitTest(const TPoint& P) const
{
    // The deepest window under the point: a docked form lies in its master.
    TWinControl* window = const_cast<TORVOSEDesignDesktop*>(this);
    TPoint local = P;
    for (bool found = true; found;) {
        found = false;
        // Runs from the last child to the first, because later children lie on top. The selection
        // frame is passed over, or it would hide the element it surrounds. Below the desktop
        // itself only forms are entered.
        for (Integer i = window->ControlCount() - 1; i >= 0; --i) {
            auto* child = dynamic_cast<TWinControl*>(window->Controls(i));
            if (child && child->Visible() && child != FSelectionFrame && PtInRect(child->BoundsRect(), local) &&
                (window == this || dynamic_cast<TPYXForm*>(child))) {
                // The point is carried into the child: X 50 over a child at left 20 becomes 30,
                // ready for comparison with that child's own children.
                local = {local.X - child->Left(), local.Y - child->Top()};
                window = child;
                found = true;
                break;
            }
        }
    }
    if (window == this)
        return nullptr;
    TPYXLayout* layout = LayoutOf(window);
    if (!layout)
        return window;
    TPYXHitTestInfo hit;
    hit.Point = window->ScreenToClient(ClientToScreen(P));
    // A pick points at an object as a hover does: a text display, which
    // lets clicks through to what lies below it, is picked all the same.
    hit.ForHint = 1;
    layout->HitTest(hit);
    if (auto* control = dynamic_cast<TPYXControl*>(hit.HitObject)) {
        if (FHitTestMode & ORVOSEHitControls)
            return control;
        // With controls switched off, a click on a control picks the container it stands in.
        return control->Container();
    }
    if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(hit.HitObject); item && (FHitTestMode & ORVOSEHitLayoutItems))
        return item;
    return nullptr;
}

// Hiding the element takes away its frame, since GetPlaceInfo fails for it, but it stays selected,
// so a second call brings it back. A selected form is left alone.
void TORVOSEDesignDesktop::ToggleVisible()
{
    if (TPYXControl* control = SelectedControl())
        control->SetVisible(!control->Visible());
    else if (TPYXLayoutCustomItem* item = SelectedLayoutItem())
        item->SetVisible(!item->Visible());
    else
        return;
    UpdateSelection();
    Invalidate();
}

void TORVOSEDesignDesktop::SelectParent()
{
    if (TPYXControl* control = SelectedControl())
        Select(control->Container());
    else if (TPYXLayoutCustomItem* item = SelectedLayoutItem(); item && item->Parent()) {
        // The root layout is not selected itself; its form takes its place. Repeated calls thus
        // lead from a control through its groups to the form and stop there.
        if (dynamic_cast<TPYXLayout*>(item->Parent()))
            Select(GetSelectedForm());
        else
            Select(item->Parent());
    }
}

bool TORVOSEDesignDesktop::GuidelinesShown() const { return FCurrentForm && FGuidelines->Visible(); }

// --- live mode --------------------------------------------------------------------------

void TORVOSEDesignDesktop::SetLiveMode(bool AValue)
{
    if (AValue == FLiveMode)
        return;
    FLiveMode = AValue;
    // In live mode the mouse messages go to the skin, so the button release that would end a
    // running drag would not arrive here.
    if (AValue) {
        FDragHelper->EndDrag();
        FSelectionFrame->DragHelper()->EndDrag();
    }
    UpdateSelection();
}

// --- the skin windows' messages -------------------------------------------------------------

bool TORVOSEDesignDesktop::ProcessMessage(TMessage& AMessage, TObject* AForm)
{
    // True means that the desktop has dealt with the message; false leaves it to the form.
    auto* form = dynamic_cast<TPYXForm*>(AForm);
    if (!form)
        return false;
    // GetKeyState is negative while a key is down. If Alt was released where the hook did not see
    // it, the first mouse message without Alt ends the live mode.
    if (IsMouseMessage(AMessage.Msg) && FLiveMode && GetKeyState(VK_MENU) >= 0)
        SetLiveMode(false);
    if (AMessage.Msg == WM_PAINT && form->IsInDesignContainer()) {
        PaintForm(form);
        return true;
    }
    if (AMessage.Msg == WM_NCHITTEST) {
        // A guideline lies above the skin: the mouse goes through to it.
        if (!FGuidelines->HitTestAny(ScreenToClient(MessagePoint(AMessage))))
            return false;
        // HTTRANSPARENT makes Windows offer the mouse to the window beneath, of the same thread,
        // and so on until one accepts it.
        AMessage.Result = HTTRANSPARENT;
        return true;
    }
    if (!IsMouseMessage(AMessage.Msg))
        return false;
    return ProcessMouseMessage(AMessage, form);
}

void TORVOSEDesignDesktop::PaintForm(TPYXForm* AForm)
{
    // A child window cannot show a layer pushed to it: the desktop draws
    // the form's layer over its own colour in the form's window, and marks a
    // selected master scene inside its sizing border. A docked form has no
    // layer of its own: it shows its part of its host's.
    TPYXForm* host = AForm;
    // Adds up the positions on the way to the undocked host: a form at 5, 10 inside one docked at
    // 100, 0 gets the offset 105, 10. The layer is later drawn shifted back by that much, which
    // brings the form's own part into its window.
    TPoint offset{0, 0};
    while (host->IsDocked()) {
        offset = {offset.X + host->Left(), offset.Y + host->Top()};
        host = dynamic_cast<TPYXForm*>(host->Parent());
    }
    PAINTSTRUCT ps;
    // Must be matched by EndPaint; without this pair the update region stays invalid and Windows
    // keeps sending WM_PAINT.
    HDC dc = BeginPaint(AForm->WindowHandle(), &ps);
    host->UpdateLayer(false);
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    // The layer is blended, so a solid ground has to lie beneath it, or earlier pixels would shine
    // through.
    canvas.FillRect({ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
    // The canvas lets go of the device context before the layer is drawn straight to it.
    canvas.SetHandle(0);
    host->Layer()->DrawAlphaBlend(dc, RectOffset(host->ClientRect(), -offset.X, -offset.Y), host->AlphaBlendValue());
    if (AForm == FSelection && IsMasterScene(AForm)) {
        const Integer inset = AForm->SizingHitTestAreaWidth();
        canvas.SetHandle(dc);
        canvas.Brush()->SetColor(MasterSceneLineColor);
        canvas.FrameRect(RectInflate(AForm->ClientRect(), -inset, -inset));
        canvas.SetHandle(0);
    }
    EndPaint(AForm->WindowHandle(), &ps);
}

// In design mode every message that comes here counts as handled, also those without an action, so
// the skin's controls do not react to clicks while they are edited.
bool TORVOSEDesignDesktop::ProcessMouseMessage(TMessage& AMessage, TPYXForm* AForm)
{
    if (FLiveMode)
        return false;
    const TPoint screen = AForm->ClientToScreen(MessagePoint(AMessage));
    switch (AMessage.Msg) {
    case WM_MOUSEMOVE:
        if (FDragHelper->State() != dsIdle) {
            FDragHelper->DragTo(screen);
            // The preview keeps animating while the control follows.
            MSG msg{};
            // Windows delivers timer messages only when nothing more urgent waits, so a steady
            // stream of mouse moves would hold them back. They are fetched by hand here, and the
            // two updates below likewise do not wait for paint messages.
            while (PeekMessage(&msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE))
                DispatchMessage(&msg);
            AForm->Update();
            Update();
        }
        UpdateRulers();
        return true;
    case WM_LBUTTONDOWN:
        // Keeps the moves and the release coming to this form when the pointer leaves it during a
        // drag.
        SetCapture(AForm->WindowHandle());
        if (CanFocus())
            SetFocus();
        // The selection must come first: both the drop from the palette and the drag work on the
        // element just picked.
        Select(HitTest(ScreenToClient(screen)));
        // A click that used up a palette choice starts no drag. Otherwise the button press only
        // prepares one, and without a selected control the helper stays idle.
        if (!DropFromPalette(ScreenToClient(screen)))
            FDragHelper->BeginDrag(screen, dkMove, false, SelectedControl());
        return true;
    case WM_LBUTTONUP:
        FDragHelper->EndDrag();
        ReleaseCapture();
        return true;
    case WM_LBUTTONDBLCLK:
        if (OnDblClick())
            OnDblClick()(this);
        return true;
    case WM_RBUTTONDOWN:
        if (FAllowSelectElementsViaRMB) {
            if (CanFocus())
                SetFocus();
            Select(HitTest(ScreenToClient(screen)));
        }
        return true;
    case WM_RBUTTONUP:
        // The menu message expects screen coordinates packed into 16 bits each; negative ones
        // survive when the receiver extends the sign again.
        if (HandleAllocated())
            SendMessage(WindowHandle(), WM_CONTEXTMENU, WPARAM(WindowHandle()),
                        MAKELPARAM(WORD(screen.X), WORD(screen.Y)));
        return true;
    default: return true;
    }
}

// Creates the component chosen in the palette at the clicked point. True means that a choice was
// pending, even if nothing could be created, so the caller must not go on to start a drag.
bool TORVOSEDesignDesktop::DropFromPalette(const TPoint& ADesktopPoint)
{
    if (!FComponentBar || !FComponentBar->HasPendingComponent())
        return false;
    TPYXLayoutContainer* container = nullptr;
    if (TPYXControl* control = SelectedControl())
        container = control->Container();
    // Climbs from the selected item to the nearest one that is a container; the item itself may be
    // it.
    for (TPYXLayoutCustomItem* item = SelectedLayoutItem(); item && !container; item = item->Parent())
        container = dynamic_cast<TPYXLayoutContainer*>(item);
    TPYXControl* created = nullptr;
    if (auto* form = container ? dynamic_cast<TPYXForm*>(container->GetScene()) : nullptr) {
        // The new component's place is measured from its container: a click at 60, 45 in the form
        // with a container at 10, 5 gives 50, 40.
        const TPoint p = form->ScreenToClient(ClientToScreen(ADesktopPoint));
        created = FComponentBar->CreatePendingComponent(
            container, {p.X - container->Bounds().Left, p.Y - container->Bounds().Top});
    }
    // The palette's choice is used once, whatever came of it.
    FComponentBar->ClearPending();
    if (!created)
        return true;
    // Named before the event, so listeners that rebuild their lists already find the final name.
    created->SetName(SkinEngineManager()->GetUniqueName(created));
    if (OnStructureChanged)
        OnStructureChanged(this);
    Select(created);
    return true;
}

// --- the engine's calls -----------------------------------------------------------------

void TORVOSEDesignDesktop::Invalidate(const TRect& R, bool AUpdateNow)
{
    if (!HandleAllocated())
        return;
    const RECT r{R.Left, R.Top, R.Right, R.Bottom};
    // No erasing is asked for, as PaintWindow fills the whole ground itself.
    InvalidateRect(WindowHandle(), &r, false);
    if (AUpdateNow)
        UpdateWindow(WindowHandle());
}

void TORVOSEDesignDesktop::RealignContainer(TObject* AForm)
{
    // Hidden forms take no part in the layout shown, so their changes need no new calculation.
    auto* form = dynamic_cast<TPYXForm*>(AForm);
    if (!form || !form->Visible() || !FCurrentForm)
        return;
    RecalculateLayout();
    UpdateSelection();
}

void TORVOSEDesignDesktop::BoundsChanged(TObject* AObject)
{
    // Only the selected element has a frame and ruler marks to follow its bounds.
    if (!AObject || AObject != FSelection)
        return;
    UpdateSelection();
    Invalidate();
}

void TORVOSEDesignDesktop::NameChanged(TObject* AObject)
{
    if (OnRename)
        OnRename(this, dynamic_cast<TComponent*>(AObject));
}

void TORVOSEDesignDesktop::ReferenceNotFound(TObject* AObject, const UnicodeString& APropertyName,
                                             const UnicodeString& AComponentName)
{
    if (OnReferenceNotFound)
        OnReferenceNotFound(this, AObject, AComponentName, APropertyName);
}

void TORVOSEDesignDesktop::StructureChanged(TObject*)
{
    if (OnStructureChanged)
        OnStructureChanged(this);
}

// --- rulers -----------------------------------------------------------------------------

void TORVOSEDesignDesktop::UpdateRulers()
{
    if (ComponentState().Contains(csDestroying))
        return;
    // The rulers' zero point is the corner of the selected element's container, or the form's
    // corner when the element has no place. Without a form it is where the forms' area begins,
    // shifted by the scroll position.
    TORVOSEDesignDesktopPlaceInfo info;
    TPYXForm* form = GetSelectedForm();
    const bool placed = form && GetPlaceInfo(info);
    if (placed)
        FRulersOrigin = FormToDesktop(form, TPoint{info.ContainerBounds.Left, info.ContainerBounds.Top});
    else if (form)
        FRulersOrigin = FormToDesktop(form, TPoint{0, 0});
    else
        FRulersOrigin = {ORVOSEDesignDesktopMargin - FScrollPosition.X, ORVOSEDesignDesktopMargin - FScrollPosition.Y};
    // The origin is kept even without a window; the screen coordinates needed from here on require
    // one.
    if (!HandleAllocated())
        return;
    const TPoint originOnScreen = ClientToScreen(FRulersOrigin);
    // The mouse counts over the origin's form (the desktop without one).
    const TPoint mouse = MouseCursorPos();
    const bool over = form ? PtInRect(form->BoundsRect(), form->Parent()->ScreenToClient(mouse))
                           : PtInRect(ClientRect(), ScreenToClient(mouse));
    for (bool horizontal : {true, false}) {
        IORVOSEDesignDesktopRuler* ruler = horizontal ? FRulerHorz.Ruler : FRulerVert.Ruler;
        if (!ruler || !ruler->RulerControl()->HandleAllocated())
            continue;
        // Each ruler is a window with coordinates of its own, so the origin reaches it by way of
        // the screen.
        const TPoint origin = ruler->RulerControl()->ScreenToClient(originOnScreen);
        TORVOSERulerState state;
        state.Origin = horizontal ? origin.X : origin.Y;
        // What is left of the client area after the origin: a width of 800 with the origin at 120
        // gives 680.
        state.Length = horizontal ? ClientWidth() - FRulersOrigin.X : ClientHeight() - FRulersOrigin.Y;
        if (placed) {
            // The relative bounds fit here because the origin is the container's corner.
            state.SelectionStart = horizontal ? info.RelativeBounds.Left : info.RelativeBounds.Top;
            state.SelectionLength = horizontal ? info.RelativeBounds.Width() : info.RelativeBounds.Height();
        }
        // Away from the form the cursor field keeps its default value.
        if (over)
            state.Cursor = horizontal ? mouse.X - originOnScreen.X : mouse.Y - originOnScreen.Y;
        ruler->SetRulerState(state);
    }
}

void TORVOSEDesignDesktop::RulerWndProc(TRulerLink& ALink, bool AHorizontal, TMessage& Message)
{
    if (Message.Msg == WM_LBUTTONDOWN && FCurrentForm) {
        // Out of the horizontal ruler comes a vertical line, and back.
        const TPoint screen = ALink.Ruler->RulerControl()->ClientToScreen(MessagePoint(Message));
        const TPoint p = ScreenToClient(screen);
        // The offset is measured from the start of the forms' area with the scrolling taken out,
        // so a line keeps its place in the skin when the desktop is scrolled.
        const Integer offset = AHorizontal ? p.X - (ORVOSEDesignDesktopMargin - FScrollPosition.X)
                                           : p.Y - (ORVOSEDesignDesktopMargin - FScrollPosition.Y);
        FGuidelines->AddAndDrag({!AHorizontal, offset}, screen);
        // The ruler itself does not see this click; other messages, and clicks without a current
        // form, go on to its own procedure.
        return;
    }
    ALink.SavedProc(Message);
}

// --- keys and wheel ---------------------------------------------------------------------

void TORVOSEDesignDesktop::HandleKey(Word AKey, TShiftState AShift)
{
    switch (AKey) {
    case VK_ESCAPE: SelectParent(); break;
    case VK_SPACE: ToggleVisible(); break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: StepSelectedControl(AKey, AShift); break;
    default: break;
    }
}

// Moves the selected control by one pixel, or by five with Ctrl. With Shift it sizes instead, at
// the right or bottom edge: Ctrl+Shift+Left draws the right edge in by five, Shift+Down lowers the
// bottom edge by one.
void TORVOSEDesignDesktop::StepSelectedControl(Word AKey, TShiftState AShift)
{
    TPYXControl* control = SelectedControl();
    if (!control)
        return;
    const Integer step = AShift.Contains(ssCtrl) ? 5 : 1;
    const bool horizontal = AKey == VK_LEFT || AKey == VK_RIGHT;
    const Integer delta = (AKey == VK_LEFT || AKey == VK_UP) ? -step : step;
    TORVOSEDragKind kind = dkMove;
    if (AShift.Contains(ssShift))
        kind = horizontal ? dkRight : dkBottom;
    // Both points of this drag are in the control's own coordinates, not on the screen as with the
    // mouse, so they must not be mixed with pointer positions.
    const TPoint start{control->Bounds().Left, control->Bounds().Top};
    // One immediate drag: snapping and size limits apply as to the mouse.
    FDragHelper->BeginDrag(start, kind, true, control);
    FDragHelper->DragTo(horizontal ? TPoint{start.X + delta, start.Y} : TPoint{start.X, start.Y + delta});
    FDragHelper->EndDrag();
}

void TORVOSEDesignDesktop::KeyDown(Word& Key, TShiftState Shift)
{
    TScrollingWinControl::KeyDown(Key, Shift);
    // The desktop and the frame each have a drag helper, and either may be running. Meanwhile no
    // key may change the selection, so each key is consumed here.
    for (TORVOSEDesignDesktopDragHelper* helper : {FDragHelper, FSelectionFrame->DragHelper()})
        if (helper->State() != dsIdle) {
            // A running drag only follows Shift, and Esc cancels it.
            if (Key == VK_ESCAPE)
                helper->CancelDrag();
            else
                helper->UpdateShiftState();
            Key = 0;
            return;
        }
    // The four arrow keys have consecutive codes in the order left, up, right, down, so one range
    // covers them. Setting Key to 0 marks the key as used.
    if (Key == VK_ESCAPE || Key == VK_SPACE || (Key >= VK_LEFT && Key <= VK_DOWN)) {
        HandleKey(Key, Shift);
        Key = 0;
    }
}

void TORVOSEDesignDesktop::KeyUp(Word& Key, TShiftState Shift)
{
    TScrollingWinControl::KeyUp(Key, Shift);
    // Letting go of Shift must release the axis lock at once, even if the mouse does not move.
    for (TORVOSEDesignDesktopDragHelper* helper : {FDragHelper, FSelectionFrame->DragHelper()})
        if (helper->State() != dsIdle)
            helper->UpdateShiftState();
}

void TORVOSEDesignDesktop::ApplicationShortCut(TMessage& Msg, bool& Handled)
{
    // Elsewhere in the desktop's window only arrows with a modifier move the
    // selection, so that lists and trees keep their plain arrows.
    const Word key = Word(Msg.WParam);
    // With the focus on the desktop itself KeyDown handles the arrows, so they are left alone
    // here; otherwise one press could move the control twice. A running drag must not be disturbed
    // by a second one.
    if (key < VK_LEFT || key > VK_DOWN || !SelectedControl() || Focused() || !FocusInDesignDesktop(this) ||
        FDragHelper->State() != dsIdle || FSelectionFrame->DragHelper()->State() != dsIdle)
        return;
    // The message carries only the key, so the modifiers are read from the keyboard state.
    const TShiftState shift = KeyboardStateToShiftState();
    if (!shift.Contains(ssShift) && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl))
        return;
    StepSelectedControl(key, shift);
    Handled = true;
}

bool TORVOSEDesignDesktop::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (Shift.Contains(ssCtrl))
        return TScrollingWinControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    // A delta of 240 gives two notches. A fine wheel's 30 divides to 0 and is raised to 1, and -30
    // to -1, so small turns still scroll.
    Integer notches = WheelDelta / WheelNotch;
    if (notches == 0)
        notches = WheelDelta >= 0 ? 1 : -1;
    if (Shift.Contains(ssShift))
        SetScrollPosition({FScrollPosition.X - notches * HorzScrollBar()->Increment(), FScrollPosition.Y});
    else
        SetScrollPosition({FScrollPosition.X, FScrollPosition.Y - notches * VertScrollBar()->Increment()});
    return true;
}

void TORVOSEDesignDesktop::Resize()
{
    TScrollingWinControl::Resize();
    // The length of the rulers depends on the client size, and the guidelines are fitted to it as
    // well.
    FGuidelines->AdjustSize();
    UpdateRulers();
}

// --- painting and the desktop's own messages ------------------------------------------------

void TORVOSEDesignDesktop::WndProc(TMessage& Message)
{
    // Messages already arrive before AfterConstruction has made the guidelines. Once they exist
    // they come first, so a message they handle goes no further.
    if (FGuidelines && FGuidelines->HandleMessage(Message))
        return;
    switch (Message.Msg) {
    // Without this answer a dialog would use the arrow keys to move the focus, and they would not
    // reach KeyDown.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    // Reports the ground as erased, although nothing is drawn: PaintWindow covers the whole client
    // area, and erasing first would only flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        TScrollingWinControl::WndProc(Message);
        // The rulers mark the pointer, so they follow it here too, and on leaving as well, so that
        // the mark does not stay behind.
        UpdateRulers();
        return;
    default: TScrollingWinControl::WndProc(Message);
    }
}

void TORVOSEDesignDesktop::WMPaint(TMessage& Message)
{
    // A window control paints itself only when it says so.
    FControlState.Include(csCustomPaint);
    TScrollingWinControl::WMPaint(Message);
    FControlState.Exclude(csCustomPaint);
}

void TORVOSEDesignDesktop::PaintWindow(HDC DC)
{
    TCanvas canvas;
    canvas.SetHandle(DC);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    PaintMasterSceneLines(&canvas);
    // The device context belongs to the caller, so the canvas must let go of it before it is
    // destroyed.
    canvas.SetHandle(0);
}

// Draws one-pixel lines along the selected master scene's edges across the whole desktop. Within
// the form's window PaintForm marks the scene instead.
void TORVOSEDesignDesktop::PaintMasterSceneLines(TCanvas* ACanvas)
{
    auto* scene = dynamic_cast<TPYXForm*>(FSelection);
    if (!IsMasterScene(scene) || !scene->Visible())
        return;
    const TRect r = FormToDesktop(scene, scene->ClientRect());
    const TRect client = ClientRect();
    ACanvas->Brush()->SetColor(MasterSceneLineColor);
    ACanvas->FillRect({client.Left, r.Top, client.Right, r.Top + 1});
    // Right and bottom lie just outside a rectangle, so the last row or column is one less: a
    // scene from 100 to 500 gets its lines at 100 and 499.
    ACanvas->FillRect({client.Left, r.Bottom - 1, client.Right, r.Bottom});
    ACanvas->FillRect({r.Left, client.Top, r.Left + 1, client.Bottom});
    ACanvas->FillRect({r.Right - 1, client.Top, r.Right, client.Bottom});
}

} // namespace v3
