/*
 * Hosts the skin windows being edited and turns mouse and keyboard input on them into selecting,
 * moving, resizing and creating objects. Messages meant for skin windows come through
 * ProcessMessage, which handles them in design mode and lets most pass in test mode. The selected
 * object and the current form are the shared state: changing either runs through UpdateSelection,
 * which places the frame, toolbar, scene frame, guidelines and rulers. AdjustLayout positions the
 * form tree from the scroll position and then calls UpdateSelection too. Referenced components are
 * registered for notification, so a destroyed one is dropped before it can be used again.
 */
#include "SkinEditor/ORVOSE.DesignDesktop.h"

#include <algorithm>
#include <functional>

#include "Common/Common.DesignDesktopHooks.h"
#include "SkinEditor/ORVOSE.Helpers.h"

#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"
#include "platform/win/Painting.h"

IMPLEMENT_CLASS(TORVOSEDesignDesktop, [](TClassBuilder<TORVOSEDesignDesktop>& c) {
    c.Implements<IPYXRenderer>();
    c.Implements<IPYXDesignDesktop>();
    c.Implements<IPYXDesignDesktopHook>();
    c.Implements<IPYXDesignDesktopNotifications>();
})

namespace {

constexpr TColor DefaultDesktopColor = TColor(0x515151);
// Child forms without a dock site stand in a column this far right.
constexpr Integer ChildFormColumnGap = 10;
constexpr Integer WheelNotch = 120;

TPoint DesktopCursorPos()
{
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

// Where a client mouse message of the window happened, on the screen. The
// pointer may be elsewhere by the time the message is handled.
TPoint MessageScreenPoint(const TMessage& AMessage, TControl* AWindow)
{
    // The halves are signed: with the mouse captured, a pointer left of or above the window gives
    // negative coordinates, such as 0xFFFB for -5.
    const TPoint client{Integer(int16_t(AMessage.LParam & 0xFFFF)), Integer(int16_t((AMessage.LParam >> 16) & 0xFFFF))};
    return AWindow->ClientToScreen(client);
}

// Alt held: clicks reach the skin controls.
bool IsAltKey(WPARAM AKey) { return AKey == VK_MENU; }
using TDesktopHooks = TDesignDesktopHooks<TORVOSEDesignDesktop, IsAltKey, &TORVOSEDesignDesktop::SetTestMode>;

bool IsSceneForm(TObject* AObject)
{
    TComPtr<IPYXLayout> layoutWindow;
    // A null object fails the cast, so callers may pass the result of a dynamic_cast without
    // testing it.
    return dynamic_cast<TPYXForm*>(AObject) && Supports(AObject, layoutWindow);
}

// Child forms on the desktop: pinned ones follow their master's port, docked
// ones lie in their host; the others stand below a form that can take them
// or in a column beside it.
class TORVOSEDesignDesktopLayoutCalculator {
public:
    explicit TORVOSEDesignDesktopLayoutCalculator(const TPoint& AScroll) : FScroll(AScroll) {}

    // Works in unscrolled coordinates throughout and subtracts the scroll position just when
    // bounds are set. The used area, and with it the scroll ranges, therefore does not change as
    // the user scrolls.
    void Calculate(TPYXForm* AForm)
    {
        const TPoint origin = Origin(AForm);
        const TSize size = MinimumSize(AForm);
        AForm->SetBounds(origin.X - FScroll.X, origin.Y - FScroll.Y, size.cx, size.cy);
        FUsed = {origin.X, origin.Y, origin.X + size.cx, origin.Y + size.cy};
        PlaceChildren(AForm, FUsed);
    }
    // The area the forms take, unscrolled.
    const TRect& Used() const { return FUsed; }

private:
    static bool IsPinned(TPYXForm* AForm) { return AForm->Placement()->PinnedToMaster()->Active(); }
    static Byte PortOf(TPYXForm* AForm) { return AForm->Placement()->PinnedToMaster()->DefaultPort(); }
    static TRect PortsExtendOf(TPYXForm* AForm) { return AForm->Placement()->PinnedToMaster()->PortsExtend(); }

    static TSize MinimumSize(TPYXForm* AForm)
    {
        // A form without a minimum keeps its size rather than collapsing.
        const Integer w = AForm->Constraints()->MinWidth(), h = AForm->Constraints()->MinHeight();
        return {w > 0 ? w : AForm->Width(), h > 0 ? h : AForm->Height()};
    }

    // The room a form needs together with its docked and pinned children, their own children
    // included. Pinned ports 0 and 2 widen it, the others make it taller, less the part that
    // overlaps the form.
    static TSize RequiredSize(TPYXForm* AForm)
    {
        TSize size = MinimumSize(AForm);
        for (TPYXForm* child : AForm->Children()) {
            const TSize c = RequiredSize(child);
            if (child->Docked()) {
                size.cx = std::max(size.cx, c.cx);
                size.cy += MinimumSize(child).cy;
                continue;
            }
            if (!IsPinned(child))
                continue;
            const TRect e = PortsExtendOf(child);
            switch (PortOf(child)) {
            // A form of 300 by 200 with a child of 100 by 80 here, extends Left 10 and Top 150,
            // needs a height of max(200, 230) = 230 and a width of 300 + 100 - 10 = 390.
            case 0: size.cy = std::max(size.cy, e.Top + c.cy); size.cx += c.cx - e.Left; break;
            case 2: size.cy = std::max(size.cy, e.Top + c.cy); size.cx += c.cx - e.Right; break;
            case 1: size.cx = std::max(size.cx, e.Left + c.cx); size.cy += c.cy - e.Top; break;
            default: size.cx = std::max(size.cx, e.Left + c.cx); size.cy += c.cy - e.Bottom; break;
            }
        }
        return size;
    }

    // Finds where the form's corner must stand so that children pinned at port 0 fit to its left
    // and those at port 1 above it. Several children at one port share the space, so the largest
    // need counts.
    static TPoint Origin(TPYXForm* AForm)
    {
        TPoint p{0, 0};
        for (TPYXForm* child : AForm->Children()) {
            if (child->Docked()) {
                // The child's own origin already holds the margin, so it is taken off to leave
                // just the extra space the child's pinned forms ask for.
                p.X += Origin(child).X - ORVOSEDesignDesktopMargin;
                continue;
            }
            if (!IsPinned(child))
                continue;
            const TSize c = RequiredSize(child);
            const TRect e = PortsExtendOf(child);
            if (PortOf(child) == 0)
                p.X = std::max(p.X, c.cx - e.Left);
            else if (PortOf(child) == 1)
                p.Y = std::max(p.Y, c.cy - e.Top);
        }
        return {p.X + ORVOSEDesignDesktopMargin, p.Y + ORVOSEDesignDesktopMargin};
    }

    // Places the children of a form that already has its place, then theirs in turn. FUsed grows
    // along the way and ends as the area of the whole tree.
    void PlaceChildren(TPYXForm* AForm, const TRect& AFormArea)
    {
        Integer bottom = AFormArea.Bottom;
        // The column starts to the right of everything placed so far, not just of this form: a
        // used area ending at 400 puts it at 410.
        Integer columnLeft = FUsed.Right + ChildFormColumnGap, columnTop = AFormArea.Top;
        for (TPYXForm* child : AForm->Children()) {
            if (child->Docked()) {
                // A docked child already has its bounds from its host, but its own children still
                // need places.
                PlaceChildren(child, child->BoundsRect());
                continue;
            }
            if (IsPinned(child)) {
                child->Placement()->ApplyCalculatedBounds();
                continue;
            }
            const TSize size = MinimumSize(child);
            TComPtr<IPYXDockSite> site;
            TPoint at;
            // The site itself is not used. Its existence tells that the form could take the child,
            // which is then stacked below the form; other children go one under another in the
            // column.
            if (AForm->GetDockSite(child, site)) {
                at = {AFormArea.Left, bottom};
                bottom += size.cy;
            } else {
                at = {columnLeft, columnTop};
                columnTop += size.cy;
            }
            child->SetBounds(at.X - FScroll.X, at.Y - FScroll.Y, size.cx, size.cy);
            const TRect area{at.X, at.Y, at.X + size.cx, at.Y + size.cy};
            // Must happen before the recursion, so that the child's own column starts beyond the
            // child.
            FUsed = RectUnion(FUsed, area);
            PlaceChildren(child, area);
        }
    }

    TPoint FScroll;
    TRect FUsed;
};

} // namespace

// --- construction -------------------------------------------------------------------

TORVOSEDesignDesktop::TORVOSEDesignDesktop(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    SetDoubleBuffered(true);
    SetAutoScroll(true);
    SetColor(clBlack);
    SetTabStop(true);
}

// Builds the helper windows hidden, as children of the desktop; UpdateSelection shows them when
// there is something to mark. The hooks go in last, when every helper they may lead to exists.
void TORVOSEDesignDesktop::AfterConstruction()
{
    TScrollingWinControl::AfterConstruction();
    DesignDesktop = this;
    FDragDropHelper = New<TORVOSEDesignDesktopDragHelper>(this);
    FGuidelines = New<TORVOSEDesignDesktopGuidelines>(this);
    FSelection = New<TORVOSEDesignDesktopSelection>(this);
    FSelection->SetAlign(alCustom);
    FSelection->SetVisible(false);
    FSelection->SetParent(this);
    FQuickAccessToolbar = New<TORVOSEDesignDesktopQuickAccessToolbar>(this);
    FQuickAccessToolbar->SetVisible(false);
    FQuickAccessToolbar->SetParent(this);
    FSceneFrame = New<TORVOSEDesignDesktopSceneFrame>(this);
    FSceneFrame->SetColor(clWhite);
    FSceneFrame->SetVisible(false);
    FSceneFrame->SetParent(this);
    FApplicationEvents = New<TApplicationEvents>(this);
    FApplicationEvents->SetOnShortCut(TShortCutEvent(this, &TORVOSEDesignDesktop::ApplicationShortCut));
    TDesktopHooks::Hook(this);
}

void TORVOSEDesignDesktop::BeforeDestruction()
{
    // The hooks call SetTestMode on this object, so they are removed before anything it uses is
    // taken apart.
    TDesktopHooks::Unhook(this);
    FGuidelines->Clear();
    // Cleared just when it still points here, since another desktop may have put itself in the
    // global since.
    if (DesignDesktop == static_cast<IPYXDesignDesktop*>(this))
        DesignDesktop = nullptr;
    SetSelectedObject(nullptr);
    SetCurrentForm(nullptr);
    SetComponentBar(nullptr);
    SetRulerHorz(nullptr);
    SetRulerVert(nullptr);
    // The skin windows belong to the skin, not to the desktop.
    for (Integer i = ControlCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TPYXForm*>(Controls(i)))
            form->SetParent(nullptr);
    TScrollingWinControl::BeforeDestruction();
}

TORVOSEDesignDesktop::~TORVOSEDesignDesktop()
{
    // These two are freed by hand; the selection window goes as a child, and the toolbar, scene
    // frame and application events have the desktop as owner.
    Free(FGuidelines);
    Free(FDragDropHelper);
}

// --- settings -----------------------------------------------------------------------

void TORVOSEDesignDesktop::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // Values go through the setters, so the frame and toolbar follow at once. A missing entry
    // gives the default named in its call.
    SetAllowSelectElementsViaRMB(AConfig->ReadBool(ASection, u"AllowSelectElementsViaRMB", false));
    SetAllowUseShortcuts(AConfig->ReadBool(ASection, u"AllowUseShortcuts", true));
    SetAllowUseSizingPoints(AConfig->ReadBool(ASection, u"AllowUseSizingPoints", true));
    SetColor(TColor(AConfig->ReadColor(ASection, u"DesktopColor", Integer(DefaultDesktopColor))));
    FGuidelines->SetColor(
        TColor(AConfig->ReadColor(ASection, u"GuidelinesColor", Integer(ORVOSEDefaultGuidelinesColor))));
}

void TORVOSEDesignDesktop::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->WriteBool(ASection, u"AllowSelectElementsViaRMB", FAllowSelectElementsViaRMB);
    AConfig->WriteBool(ASection, u"AllowUseShortcuts", FAllowUseShortcuts);
    AConfig->WriteBool(ASection, u"AllowUseSizingPoints", FAllowUseSizingPoints);
    AConfig->WriteColor(ASection, u"DesktopColor", Integer(Color()));
    AConfig->WriteColor(ASection, u"GuidelinesColor", Integer(FGuidelines->Color()));
}

// --- references ---------------------------------------------------------------------

void TORVOSEDesignDesktop::SetReference(TComponent*& AField, TComponent* AValue)
{
    // Moves the removal notification from the old component to the new one. Without it a destroyed
    // component would leave a dangling pointer in the field.
    if (AField)
        AField->RemoveFreeNotification(this);
    AField = AValue;
    if (AField)
        AField->FreeNotification(this);
}

void TORVOSEDesignDesktop::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollingWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FSelectedObject) {
        // Cleared directly and not through SetSelectedObject, which would call into the component
        // being destroyed and raise OnSelectionChanged.
        FSelectedObject = nullptr;
        // Either helper may be in the middle of dragging this control. DragEnd forgets it without
        // touching it, whereas DragCancel would write to its placement.
        if (FDragDropHelper && FDragDropHelper->Control() == AComponent)
            FDragDropHelper->DragEnd();
        if (FSelection) {
            if (FSelection->DragHelper()->Control() == AComponent)
                FSelection->DragHelper()->DragEnd();
            FSelection->SetVisible(false);
            FQuickAccessToolbar->SetVisible(false);
        }
    }
    if (AComponent == FCurrentForm)
        FCurrentForm = nullptr;
    if (AComponent == FComponentBar)
        FComponentBar = nullptr;
    if (AComponent == FPopupMenuForGuideline)
        FPopupMenuForGuideline = nullptr;
    if (AComponent == FRulerHorz)
        FRulerHorz = nullptr;
    if (AComponent == FRulerVert)
        FRulerVert = nullptr;
    // The desktop's own helper windows also pass through here as they are destroyed;
    // UpdateSelection and UpdateSceneFrame test for the null set here.
    if (AComponent == FSelection)
        FSelection = nullptr;
    if (AComponent == FQuickAccessToolbar)
        FQuickAccessToolbar = nullptr;
    if (AComponent == FSceneFrame)
        FSceneFrame = nullptr;
    if (AComponent == FApplicationEvents)
        FApplicationEvents = nullptr;
}

void TORVOSEDesignDesktop::SetPopupMenuForGuideline(TPopupMenu* AValue)
{
    // A typed pointer field cannot bind to the TComponent*& that SetReference takes. The local
    // carries the old value in, and the field is set afterwards.
    TComponent* field = FPopupMenuForGuideline;
    SetReference(field, AValue);
    FPopupMenuForGuideline = AValue;
}

void TORVOSEDesignDesktop::SetComponentBar(TORVOSEComponentBar* AValue)
{
    TComponent* field = FComponentBar;
    SetReference(field, AValue);
    FComponentBar = AValue;
}

// Puts a ruler's window procedure under the desktop's control so that a press on the ruler can
// create a guideline. ASavedProc keeps the ruler's own procedure, both for passing messages on and
// for putting it back later.
void TORVOSEDesignDesktop::SetRuler(TORVOSERuler*& ARuler, TWndMethod& ASavedProc, TORVOSERuler* AValue)
{
    if (AValue == ARuler)
        return;
    if (ARuler) {
        // The old ruler gets its own procedure back first, otherwise it would go on calling into
        // this desktop.
        ARuler->SetWindowProc(ASavedProc);
        ARuler->RemoveFreeNotification(this);
    }
    ARuler = AValue;
    if (!ARuler)
        return;
    ARuler->FreeNotification(this);
    ASavedProc = ARuler->WindowProc();
    // The address of the field tells which of the two rulers is being set; the ruler's value could
    // not.
    ARuler->SetWindowProc(&ARuler == &FRulerHorz ? TWndMethod([this](TMessage& m) { RulerHorzWndProc(m); })
                                                 : TWndMethod([this](TMessage& m) { RulerVertWndProc(m); }));
    UpdateRulers();
}

// --- properties ---------------------------------------------------------------------

void TORVOSEDesignDesktop::SetAllowedObjectTypes(TORVOSEDesignObjectTypes AValue)
{
    if (AValue == FAllowedObjectTypes)
        return;
    FAllowedObjectTypes = AValue;
    if (OnStructureChanged)
        OnStructureChanged(this);
}

void TORVOSEDesignDesktop::SetAllowUseShortcuts(bool AValue)
{
    if (AValue == FAllowUseShortcuts)
        return;
    FAllowUseShortcuts = AValue;
    // The quick-access toolbar is shown or hidden there, depending on this setting.
    UpdateSelection();
    Invalidate();
}

void TORVOSEDesignDesktop::SetAllowUseSizingPoints(bool AValue)
{
    if (AValue == FAllowUseSizingPoints)
        return;
    FAllowUseSizingPoints = AValue;
    // Places the selection again, which is where the sizing points are chosen.
    UpdateSelection();
    Invalidate();
}

void TORVOSEDesignDesktop::CMColorChanged(TMessage& Message)
{
    TScrollingWinControl::CMColorChanged(Message);
    if (OnColorChanged)
        OnColorChanged(this);
}

void TORVOSEDesignDesktop::SetTestMode(bool AValue)
{
    if (AValue == FTestMode)
        return;
    FTestMode = AValue;
    // A move under way ends with the placement it has reached, because in test mode the mouse
    // messages go to the skin controls and its release would not be seen here.
    if (AValue)
        FDragDropHelper->DragEnd();
    UpdateSelection();
}

void TORVOSEDesignDesktop::ShowFormTree(TPYXForm* AForm)
{
    // Forms made before the desktop come onto it with their tree; a window
    // made then, as a top-level popup, becomes a child.
    if (!AForm->Parent() && AForm != static_cast<TControl*>(this)) {
        AForm->SetParent(this);
        AForm->RecreateWnd();
    }
    AForm->SetVisible(true);
    for (TPYXForm* child : AForm->Children())
        ShowFormTree(child);
}

void TORVOSEDesignDesktop::SetCurrentForm(TPYXForm* AValue)
{
    // The layout starts from the root of a form tree, so a form with a master is refused before
    // anything has changed.
    if (AValue && AValue->MasterForm())
        throw Exception(u"Only master form can be set");
    if (AValue == FCurrentForm)
        return;
    // While this flag is set, NotifyStructureChanged stays silent; the many steps below are
    // reported by the single OnStructureChanged at the end.
    FState.Include(ddsChangingStructure);
    try {
        // The selected object belongs to the old tree, whose forms are about to be hidden.
        SetSelectedObject(nullptr);
        if (FCurrentForm)
            FCurrentForm->RemoveFreeNotification(this);
        FCurrentForm = AValue;
        // Every skin window lies here as it is made: only the edited tree shows.
        for (Integer i = ControlCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TPYXForm*>(Controls(i)); form && !form->IsDestroying()) {
                // Climbs to the root of the form's tree, so that children of the current form stay
                // visible along with it.
                TPYXForm* master = form;
                while (master->MasterForm())
                    master = master->MasterForm();
                if (!FCurrentForm || master != FCurrentForm)
                    form->SetVisible(false);
            }
        if (FCurrentForm) {
            FCurrentForm->FreeNotification(this);
            ShowFormTree(FCurrentForm);
        }
        FGuidelines->UpdateCurrentFormGuidelines();
        if (OnStructureChanged && !Destroying())
            OnStructureChanged(this);
    } catch (...) {
        // The flag has to go on failure as well, or later structure changes would never be
        // reported.
        FState.Exclude(ddsChangingStructure);
        throw;
    }
    FState.Exclude(ddsChangingStructure);
    // Runs after the flag is cleared. With no current form it returns at once and leaves the
    // scroll ranges as they were.
    AdjustLayout();
    Invalidate();
}

void TORVOSEDesignDesktop::SetSelectedObject(TComponent* AValue)
{
    if (AValue == FSelectedObject)
        return;
    SetReference(FSelectedObject, AValue);
    // Listeners hear of the new selection before the frame moves. During destruction the event is
    // left out.
    if (OnSelectionChanged && !Destroying())
        OnSelectionChanged(this);
    UpdateSelection();
    Invalidate();
}

// The form that holds the selection: the form itself if it is selected, otherwise the container of
// the selected item. Null when nothing is selected or the container is not a form.
TPYXForm* TORVOSEDesignDesktop::SelectedForm() const
{
    if (auto* form = dynamic_cast<TPYXForm*>(FSelectedObject))
        return form;
    if (auto* item = dynamic_cast<TPYXCustomVisualItem*>(FSelectedObject))
        return dynamic_cast<TPYXForm*>(item->GetContainer());
    return nullptr;
}

void TORVOSEDesignDesktop::SetDockAllChildrenToMastersDockSite(bool AValue)
{
    if (AValue == FDockAllChildrenToMastersDockSite)
        return;
    FDockAllChildrenToMastersDockSite = AValue;
    // The selection is put aside while windows are docked and undocked, and restored once the
    // layout has settled.
    TComponent* selection = FSelectedObject;
    SetSelectedObject(nullptr);
    // The child forms are gathered first, so that the loop below does not depend on the desktop's
    // control list while docking rearranges windows.
    std::vector<TPYXForm*> forms;
    for (Integer i = 0; i < ControlCount(); ++i)
        if (auto* form = dynamic_cast<TPYXForm*>(Controls(i)); form && form->MasterForm())
            forms.push_back(form);
    // Undocks from the innermost child outwards, so a form leaves its host after its own children
    // have left it.
    const std::function<void(TPYXForm*)> undock = [&](TPYXForm* AForm) {
        for (TPYXForm* child : AForm->Children())
            undock(child);
        AForm->UndockFromMasterDockSite();
    };
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        TComPtr<IPYXDockSite> site;
        // A form whose master offers no site for it is left as it is when docking is turned on.
        if (AValue && (*it)->MasterForm()->GetDockSite(*it, site))
            (*it)->DockToDockSite(site.Get());
        else if (!AValue)
            undock(*it);
    }
    AdjustLayout();
    SetSelectedObject(selection);
}

// --- coordinates and scrolling ------------------------------------------------------

TPoint TORVOSEDesignDesktop::ContentToDesktop(TWinControl* AWindow, const TPoint& P) const
{
    if (!AWindow)
        return P;
    // Goes by way of the screen, since the window need not be a direct child of the desktop.
    // Layered windows have a content coordinate system of their own and need their own conversion.
    const TPoint screen = dynamic_cast<TPYXLayeredWindow*>(AWindow)
                              ? static_cast<TPYXLayeredWindow*>(AWindow)->ContentToScreen(P)
                              : AWindow->ClientToScreen(P);
    return ScreenToClient(screen);
}

TRect TORVOSEDesignDesktop::ContentToDesktop(TWinControl* AWindow, const TRect& R) const
{
    const TPoint topLeft = ContentToDesktop(AWindow, TPoint{R.Left, R.Top});
    const TPoint bottomRight = ContentToDesktop(AWindow, TPoint{R.Right, R.Bottom});
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

TPoint TORVOSEDesignDesktop::ScrollPosition() const
{
    return {HorzScrollBar()->Position(), VertScrollBar()->Position()};
}

void TORVOSEDesignDesktop::SetScrollPosition(const TPoint& P)
{
    // The furthest position that still fills the view: a range of 1000 in a client width of 600
    // allows 400, a range of 500 allows none.
    const Integer maxX = std::max(0, HorzScrollBar()->Range() - ClientWidth());
    const Integer maxY = std::max(0, VertScrollBar()->Range() - ClientHeight());
    const TPoint p{std::clamp(P.X, 0, maxX), std::clamp(P.Y, 0, maxY)};
    if (p == ScrollPosition())
        return;
    // While this is set, RealignForm repaints the desktop at once and does not wait for the next
    // paint message.
    FScrolling = true;
    HorzScrollBar()->SetPosition(p.X);
    VertScrollBar()->SetPosition(p.Y);
    // Changing the scroll bars' positions is not enough: the forms get their places from the
    // calculator, which subtracts the new position.
    AdjustLayout();
    Update();
    FScrolling = false;
}

// --- layout -------------------------------------------------------------------------

void TORVOSEDesignDesktop::AdjustLayout()
{
    // Setting a form's bounds can lead back here through RealignForm, and the flag stops that
    // second pass.
    if (!FCurrentForm || FAdjustingLayout)
        return;
    FAdjustingLayout = true;
    try {
        TORVOSEDesignDesktopLayoutCalculator calculator(ScrollPosition());
        calculator.Calculate(FCurrentForm);
        HorzScrollBar()->SetRange(calculator.Used().Right + ORVOSEDesignDesktopMargin);
        VertScrollBar()->SetRange(calculator.Used().Bottom + ORVOSEDesignDesktopMargin);
    } catch (...) {
        // Left set, the flag would block every later layout.
        FAdjustingLayout = false;
        throw;
    }
    FAdjustingLayout = false;
    if (CurrentFormGuidelines())
        CurrentFormGuidelines()->AdjustSize();
    // The frames, guidelines and rulers are placed from the forms' bounds, so they follow once all
    // forms stand.
    UpdateSelection();
}

void TORVOSEDesignDesktop::Resize()
{
    TScrollingWinControl::Resize();
    if (CurrentFormGuidelines())
        CurrentFormGuidelines()->AdjustSize();
    UpdateRulers();
}

void TORVOSEDesignDesktop::RealignForm(TObject* AForm)
{
    auto* form = dynamic_cast<TPYXForm*>(AForm);
    // A hidden form's change is ignored.
    if (form && form->Visible()) {
        AdjustLayout();
        UpdateSelection();
        if (FScrolling)
            Update();
    }
}

// --- selection ----------------------------------------------------------------------

bool TORVOSEDesignDesktop::GetSelectionInfo(TORVOSEDesignDesktopSelectionInfo& AInfo)
{
    // Fills the bounds of the selected object in the coordinates of its form's content. Returns
    // false when there is nothing to frame: no selection, a hidden item or control, or a scene
    // form, which the scene frame marks instead.
    AInfo.Reset();
    auto fromItem = [&](TPYXCustomVisualItem* AItem, Integer AZOrder) {
        AInfo.Bounds = AItem->BoundsRect();
        AInfo.BoundsParent = AItem->GetParent() ? AItem->GetParent()->BoundsRect() : AInfo.Bounds;
        // An item at 25 in a parent that starts at 10 gets 15, the number the rulers show.
        AInfo.BoundsRelateToParent = RectOffset(AInfo.Bounds, -AInfo.BoundsParent.Left, -AInfo.BoundsParent.Top);
        AInfo.ZOrder = AZOrder;
        return true;
    };
    if (auto* item = SelectedObjectAsLayoutItem(); item && item->GetRealVisible())
        return fromItem(item, item->ZOrder());
    if (auto* control = SelectedObjectAsControl(); control && control->GetRealVisible())
        return fromItem(control, control->ZOrder());
    if (auto* form = dynamic_cast<TPYXForm*>(FSelectedObject); form && !IsSceneForm(form)) {
        // A form serves as its own parent here, so all three rectangles are the same.
        AInfo.Bounds = AInfo.BoundsParent = AInfo.BoundsRelateToParent = form->ContentRect();
        return true;
    }
    return false;
}

// Brings every mark of the selection up to date and is the common end of selection, layout,
// visibility and mode changes. It may be called when nothing has changed, and does nothing once
// the frame is gone or destruction has begun.
void TORVOSEDesignDesktop::UpdateSelection()
{
    if (!FSelection || Destroying())
        return;
    TORVOSEDesignDesktopSelectionInfo info;
    TPYXForm* form = SelectedForm();
    // Layout items and forms give a null control here, so they get a frame without sizing points.
    if (!FTestMode && form && GetSelectionInfo(info))
        FSelection->PlaceFor(ContentToDesktop(form, info.Bounds), SelectedObjectAsControl());
    else
        FSelection->SetVisible(false);
    // Comes after the frame, because the toolbar is placed against the frame's new bounds.
    if (FQuickAccessToolbar) {
        if (FSelection->Visible() && FAllowUseShortcuts)
            FQuickAccessToolbar->PlaceFor(FSelection->BoundsRect());
        else
            FQuickAccessToolbar->SetVisible(false);
    }
    UpdateSceneFrame();
    if (OnUpdatePlaceInfo)
        OnUpdatePlaceInfo(this);
    if (CurrentFormGuidelines())
        CurrentFormGuidelines()->AdjustSize();
    UpdateRulers();
}

void TORVOSEDesignDesktop::UpdateSceneFrame()
{
    if (!FSceneFrame)
        return;
    auto* scene = dynamic_cast<TPYXForm*>(FSelectedObject);
    if (FTestMode || !IsSceneForm(scene) || !scene->Visible()) {
        FSceneFrame->SetVisible(false);
        return;
    }
    // The scene's content rectangle is converted to desktop coordinates, as the frame is a child
    // of the desktop and not of the scene.
    FSceneFrame->PlaceFor(ContentToDesktop(scene, scene->ActualMagnetContentRect()), scene->CaptionAreaHeight(),
                          scene->SizingHitTestAreaWidth());
}

void TORVOSEDesignDesktop::UpdateRulers()
{
    if (Destroying())
        return;
    TORVOSEDesignDesktopSelectionInfo info;
    TPYXForm* form = SelectedForm();
    const bool hasInfo = form && GetSelectionInfo(info);
    // Zero on the rulers is the form area's corner without a selection, the parent's corner for a
    // visible item, and the form's content corner when the selection has no bounds to show.
    if (!form) {
        const TPoint scroll = ScrollPosition();
        FRulersOrigin = {ORVOSEDesignDesktopMargin - scroll.X, ORVOSEDesignDesktopMargin - scroll.Y};
    } else if (hasInfo)
        FRulersOrigin = ContentToDesktop(form, TPoint{info.BoundsParent.Left, info.BoundsParent.Top});
    else
        FRulersOrigin = ContentToDesktop(form, TPoint{0, 0});
    // Returns after the origin is stored, so that it stays current even without rulers.
    if (!FRulerHorz || !FRulerVert || !HandleAllocated())
        return;
    // The rulers are separate windows, so the origin is carried over to each by screen
    // coordinates.
    const TPoint originOnScreen = ClientToScreen(FRulersOrigin);
    const Integer startX = FRulerHorz->ScreenToClient(originOnScreen).X;
    const Integer startY = FRulerVert->ScreenToClient(originOnScreen).Y;
    FRulerHorz->SetRange({startX, ClientWidth() - FRulersOrigin.X});
    FRulerVert->SetRange({startY, ClientHeight() - FRulersOrigin.Y});
    FRulerHorz->SetSelection(hasInfo ? TORVOSERulerRange{info.BoundsRelateToParent.Left, info.BoundsRelateToParent.Width()}
                                     : TORVOSERulerRange{});
    FRulerVert->SetSelection(hasInfo ? TORVOSERulerRange{info.BoundsRelateToParent.Top, info.BoundsRelateToParent.Height()}
                                     : TORVOSERulerRange{});
    TPoint mouse = ScreenToClient(DesktopCursorPos());
    const TRect area = form ? ContentToDesktop(form, form->ContentRect()) : ClientRect();
    // Outside the form's content or the visible desktop both cursors get -1; inside, the position
    // counts from the rulers' origin.
    if (!PtInRect(area, mouse) || !PtInRect(ClientRect(), mouse))
        mouse = {-1, -1};
    else
        mouse = {mouse.X - FRulersOrigin.X, mouse.Y - FRulersOrigin.Y};
    FRulerHorz->SetRulerCursor(mouse.X);
    FRulerVert->SetRulerCursor(mouse.Y);
}

void TORVOSEDesignDesktop::RulerWndProc(TORVOSERuler* ARuler, const TWndMethod& ASavedProc, TMessage& Message)
{
    if (Message.Msg == WM_LBUTTONDOWN) {
        const TPoint screen = MessageScreenPoint(Message, ARuler);
        const TPoint p = ScreenToClient(screen);
        const TPoint scroll = ScrollPosition();
        TORVOSEDesignDesktopFormGuidelines* guidelines = CurrentFormGuidelines();
        if (guidelines) {
            const bool horizontal = ARuler == FRulerHorz;
            // Turns the press into an offset from the unscrolled margin: at y 100 with the desktop
            // scrolled by 30, the result is 130 less the margin. The horizontal ruler makes
            // horizontal guidelines, so it uses y.
            const Integer offset = horizontal ? p.Y - (ORVOSEDesignDesktopMargin - scroll.Y)
                                              : p.X - (ORVOSEDesignDesktopMargin - scroll.X);
            // The new guideline is dragged from the same press, and the ruler does not receive the
            // message. Without a current set of guidelines the press goes to the ruler as usual.
            guidelines->Add(offset, horizontal ? sbHorizontal : sbVertical)->StartDrag(screen);
            return;
        }
    }
    ASavedProc(Message);
}

// --- the engine's notifications -----------------------------------------------------

void TORVOSEDesignDesktop::Invalidate(const TRect& R, bool AUpdateNow)
{
    if (!HandleAllocated())
        return;
    // Skin windows on the desktop hand their invalidations up here: each
    // one under the rectangle repaints its layer and shows it.
    for (Integer i = 0; i < ControlCount(); ++i) {
        auto* window = dynamic_cast<TPYXLayeredWindow*>(Controls(i));
        if (!window || !window->HandleAllocated() || !window->Visible() ||
            IsEmptyRect(RectIntersect(window->BoundsRect(), R)))
            continue;
        // The layer's picture is renewed first, then its window is marked for painting, so the
        // paint shows the new content.
        window->UpdateLayer(true);
        InvalidateRect(window->WindowHandle(), nullptr, false);
        if (AUpdateNow)
            UpdateWindow(window->WindowHandle());
    }
    const RECT r = ToRECT(R);
    InvalidateRect(WindowHandle(), &r, false);
    if (AUpdateNow)
        UpdateWindow(WindowHandle());
}

void TORVOSEDesignDesktop::NotifyBoundsChanged(TObject* AObject)
{
    // Other objects may change freely without moving the frame.
    if (AObject && AObject == FSelectedObject) {
        UpdateSelection();
        Invalidate();
    }
}

void TORVOSEDesignDesktop::NotifyNameChanged(TObject* AObject)
{
    if (OnRename)
        OnRename(this, dynamic_cast<TComponent*>(AObject));
}

void TORVOSEDesignDesktop::NotifyStructureChanged(TObject* AObject)
{
    // Showing or hiding an object arrives as a structure change too. During ChangeVisibility it is
    // passed on as a visibility change, and during SetCurrentForm it is dropped.
    if (FState.Contains(ddsChangingVisibility))
        NotifyVisibilityChanged(AObject);
    else if (!FState.Contains(ddsChangingStructure) && OnStructureChanged)
        OnStructureChanged(this);
}

void TORVOSEDesignDesktop::NotifyVisibilityChanged(TObject* AObject)
{
    if (OnVisibleChanged)
        OnVisibleChanged(this, dynamic_cast<TComponent*>(AObject));
    UpdateSelection();
    Invalidate();
}

void TORVOSEDesignDesktop::ChangeVisibility(TComponent* AObject, TORVOSEDesignDestkopChangeVisibilityMode AMode)
{
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(AObject);
    // Lets just controls and layout items through; a null object, which the space key sends when
    // nothing is selected, ends here, before item is used.
    if (!dynamic_cast<TPYXControl*>(AObject) && !dynamic_cast<TPYXLayoutCustomItem*>(AObject))
        return;
    FState.Include(ddsChangingVisibility);
    try {
        // Hide mode falls through both conditions and gives false; toggle gives the opposite of
        // the present state.
        item->SetVisible(AMode == cvmShow || (AMode == cvmToggle && !item->Visible()));
    } catch (...) {
        FState.Exclude(ddsChangingVisibility);
        throw;
    }
    FState.Exclude(ddsChangingVisibility);
    if (OnVisibleChanged)
        OnVisibleChanged(this, AObject);
    UpdateSelection();
    Invalidate();
}

// --- redraw lock --------------------------------------------------------------------

void TORVOSEDesignDesktop::LockRedraw()
{
    // Calls may be nested, and the first one alone switches redrawing off.
    if (FLockRedraw++ == 0 && HandleAllocated())
        SendMessage(WindowHandle(), WM_SETREDRAW, 0, 0);
}

void TORVOSEDesignDesktop::UnlockRedraw()
{
    // An unlock without a lock is ignored, and an inner unlock just lowers the count.
    if (FLockRedraw == 0 || --FLockRedraw != 0)
        return;
    if (HandleAllocated())
        SendMessage(WindowHandle(), WM_SETREDRAW, 1, 0);
    // Switching redrawing on again does not repaint what changed meanwhile, so everything is
    // marked for painting, child windows included.
    RedrawAll();
}

void TORVOSEDesignDesktop::RedrawAll()
{
    if (HandleAllocated())
        RedrawWindow(WindowHandle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// --- painting -----------------------------------------------------------------------

void TORVOSEDesignDesktop::WMPaint(TMessage& Message)
{
    // The desktop paints itself even without windowless children.
    FControlState.Include(csCustomPaint);
    TScrollingWinControl::WMPaint(Message);
    FControlState.Exclude(csCustomPaint);
}

void TORVOSEDesignDesktop::PaintWindow(HDC DC)
{
    TCanvas canvas;
    canvas.SetHandle(DC);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    // The device context belongs to the caller, so it is detached before the canvas goes out of
    // scope.
    canvas.SetHandle(0);
    PaintSceneLines(DC);
}

void TORVOSEDesignDesktop::PaintSceneLines(HDC DC)
{
    // Along the edges of the selected scene's body, across the desktop; its
    // dotted frames lie over its window (FSceneFrame).
    auto* scene = dynamic_cast<TPYXForm*>(FSelectedObject);
    if (!IsSceneForm(scene) || !scene->Visible())
        return;
    TCanvas canvas;
    canvas.SetHandle(DC);
    canvas.Brush()->SetColor(clRed);
    const TRect content = ContentToDesktop(scene, scene->ActualMagnetContentRect());
    const TRect client = ClientRect();
    canvas.FillRect({client.Left, content.Top, client.Right, content.Top + 1});
    // The right and bottom of a rectangle lie just outside it: for content from 50 to 150 the
    // lines fall on 50 and 149.
    canvas.FillRect({client.Left, content.Bottom - 1, client.Right, content.Bottom});
    canvas.FillRect({content.Left, client.Top, content.Left + 1, client.Bottom});
    canvas.FillRect({content.Right - 1, client.Top, content.Right, client.Bottom});
    canvas.SetHandle(0);
}

// --- messages of skin windows -------------------------------------------------------

TComponent* TORVOSEDesignDesktop::ObjectAtPoint(TControl* AWindow, const TPoint& AScreenPoint)
{
    auto* window = dynamic_cast<TPYXLayeredWindow*>(AWindow);
    TComPtr<IPYXLayout> layoutWindow;
    // A window without a layout to search is itself the object found.
    if (!window || !Supports(static_cast<TObject*>(window), layoutWindow) || !layoutWindow->GetLayout())
        return AWindow;
    TPYXHitTestInfo hit;
    hit.HitPoint = window->ScreenToContent(AScreenPoint);
    hit.Mode = {htmCheckDisabled};
    layoutWindow->GetLayout()->HitTest(hit);
    // A type the user may not select gives null, and the press then clears the selection.
    if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(hit.HitObject))
        return FAllowedObjectTypes.Contains(dotLayoutItem) ? item : nullptr;
    if (auto* control = dynamic_cast<TPYXControl*>(hit.HitObject)) {
        if (FAllowedObjectTypes.Contains(dotControl))
            return control;
        // When controls may not be selected, a press on one selects the nearest layout item around
        // it, if those are allowed.
        for (TPYXCustomVisualItem* parent = control->Parent(); parent; parent = parent->GetParent())
            if (auto* holder = dynamic_cast<TPYXLayoutCustomItem*>(parent))
                return FAllowedObjectTypes.Contains(dotLayoutItem) ? holder : nullptr;
        return nullptr;
    }
    return AWindow;
}

// Returns true when the desktop has dealt with a message itself and false to let the skin window
// have it. In test mode the mouse cases return false, which is what brings the skin controls to
// life.
bool TORVOSEDesignDesktop::ProcessMessage(TMessage& AMessage, TControl* ATarget)
{
    const UINT msg = AMessage.Msg;
    const bool mouse = msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK;
    // Test mode is meant to last while Alt is held. A mouse message with Alt up ends it even when
    // the key's release was not noticed.
    if (mouse && FTestMode && GetKeyState(VK_MENU) >= 0)
        SetTestMode(false);
    switch (msg) {
    case WM_NCHITTEST: {
        TORVOSEDesignDesktopFormGuidelines* guidelines = CurrentFormGuidelines();
        const TPoint p = ScreenToClient({Integer(int16_t(AMessage.LParam & 0xFFFF)),
                                         Integer(int16_t((AMessage.LParam >> 16) & 0xFFFF))});
        if (guidelines && guidelines->Visible() && guidelines->HitTest(p)) {
            // Makes the skin window transparent over a guideline, so the press reaches the
            // desktop, where WndProc starts the drag.
            AMessage.Result = HTTRANSPARENT;
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE:
        if (FTestMode)
            return false;
        if (FDragDropHelper->Active()) {
            FDragDropHelper->DragMove(MessageScreenPoint(AMessage, ATarget));
            // Paints the window and the desktop at once, so the control keeps up with the pointer
            // during the drag.
            if (auto* window = dynamic_cast<TWinControl*>(ATarget))
                window->Update();
            Update();
        }
        UpdateRulers();
        return true;
    case WM_LBUTTONDOWN: {
        if (FTestMode)
            return false;
        // With capture the moves keep coming to this window after the pointer has left it; the
        // button's release gives it up.
        if (auto* window = dynamic_cast<TWinControl*>(ATarget))
            SetCapture(window->Handle());
        if (CanFocus())
            SetFocus();
        const TPoint p = MessageScreenPoint(AMessage, ATarget);
        // The selection must be made first: the drag takes its control from it, and DropNewControl
        // looks there for a parent.
        SetSelectedObject(ObjectAtPoint(ATarget, p));
        if (FComponentBar && FComponentBar->Selected())
            DropNewControl(p);
        else
            FDragDropHelper->DragStart(p, ddmMove, SelectedObjectAsControl(), false);
        return true;
    }
    case WM_LBUTTONUP:
        if (FTestMode)
            return false;
        FDragDropHelper->DragEnd();
        ReleaseCapture();
        return true;
    case WM_LBUTTONDBLCLK:
        if (FTestMode)
            return false;
        if (OnDblClick())
            OnDblClick()(this);
        return true;
    case WM_RBUTTONDOWN:
        if (FTestMode)
            return false;
        if (FAllowSelectElementsViaRMB) {
            if (CanFocus())
                SetFocus();
            SetSelectedObject(ObjectAtPoint(ATarget, MessageScreenPoint(AMessage, ATarget)));
        }
        return true;
    case WM_RBUTTONUP: {
        if (FTestMode)
            return false;
        const TPoint p = MessageScreenPoint(AMessage, ATarget);
        // The menu message carries screen coordinates, packed into two 16-bit halves as the system
        // would send them.
        if (HandleAllocated())
            SendMessage(WindowHandle(), WM_CONTEXTMENU, WPARAM(WindowHandle()),
                        LPARAM((p.X & 0xFFFF) | ((p.Y & 0xFFFF) << 16)));
        return true;
    }
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return !FTestMode;
    // A nonzero result tells the hint code not to show the hint.
    case CM_HINTSHOW: AMessage.Result = 1; return true;
    default: return false;
    }
}

// --- dropping from the palette -----------------------------------------------------

void TORVOSEDesignDesktop::DropNewControl(const TPoint& AScreenPoint)
{
    // Read before the palette's choice is cleared, since Selected() is what leads to it.
    TORVOSEComponentInfoClass info = FComponentBar->Selected()->Info();
    // The palette's choice is used once, whatever happens.
    FComponentBar->SetSelected(nullptr);
    TPYXCustomVisualItem* parent = dynamic_cast<TPYXCustomVisualItem*>(FSelectedObject);
    TComPtr<IPYXControlContainer> container;
    // Climbs from the pressed object to the nearest one that can hold controls. If none is found,
    // nothing is created.
    while (parent && !Supports(static_cast<TObject*>(parent), container))
        parent = parent->GetParent();
    auto* window = parent ? dynamic_cast<TPYXLayeredWindow*>(parent->GetContainer()) : nullptr;
    if (!info || !parent || !window)
        return;
    const TPoint content = window->ScreenToContent(AScreenPoint);
    const TRect area = parent->GetBoundsRectForChildren();
    // The position is relative to the parent's area for children: content point (120, 80) in an
    // area starting at (100, 50) gives (20, 30).
    TPYXControl* control = info->CreateControl(parent, {content.X - area.Left, content.Y - area.Top});
    if (!control)
        return;
    // Named before listeners hear of it and before it is selected, so both see the final name.
    control->SetName(ORVOSEGetUniqueName(control));
    if (OnStructureChanged)
        OnStructureChanged(this);
    SetSelectedObject(control);
}

// --- keys and wheel -----------------------------------------------------------------

void TORVOSEDesignDesktop::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    // Asks for the arrow keys, which dialog navigation would otherwise use to move the focus.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    // PaintWindow fills the whole client area, so erasing first would just add flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case ORVOSE_WM_DELETEGUIDELINE:
        FGuidelines->Delete(reinterpret_cast<TORVOSEDesignDesktopFormGuideline*>(Message.WParam));
        return;
    case WM_LBUTTONDOWN:
        // Presses beside a guideline's line, passed on by the skin windows.
        if (TORVOSEDesignDesktopFormGuidelines* guidelines = CurrentFormGuidelines(); guidelines && guidelines->Visible()) {
            const TPoint press = MessageScreenPoint(Message, this);
            if (TORVOSEDesignDesktopFormGuideline* guideline = guidelines->HitTest(ScreenToClient(press))) {
                guideline->StartDrag(press);
                return;
            }
        }
        break;
    case WM_SETCURSOR:
        // Beside a guideline's line the mouse is the desktop's, which drags it.
        TControl::SetCursor(GuidelineCursor());
        break;
    case WM_MOUSEMOVE:
    // The base class handles the message first; the rulers then drop or move their cursor marks.
    case WM_MOUSELEAVE: TScrollingWinControl::WndProc(Message); UpdateRulers(); return;
    default: break;
    }
    TScrollingWinControl::WndProc(Message);
}

TCursor TORVOSEDesignDesktop::GuidelineCursor() const
{
    TORVOSEDesignDesktopFormGuidelines* guidelines = CurrentFormGuidelines();
    if (!guidelines || !guidelines->Visible())
        return crDefault;
    // WM_SETCURSOR carries no position, so the pointer is asked for its present one.
    TORVOSEDesignDesktopFormGuideline* guideline = guidelines->HitTest(ScreenToClient(DesktopCursorPos()));
    return guideline ? guideline->Cursor() : crDefault;
}

void TORVOSEDesignDesktop::SelectParent()
{
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(FSelectedObject);
    if (!item)
        return;
    TPYXCustomVisualItem* parent = item->GetParent();
    if (!parent)
        return;
    // The layout itself is never selected from here; its form is chosen in its place.
    if (dynamic_cast<TPYXLayout*>(parent))
        SetSelectedObject(SelectedForm());
    else
        SetSelectedObject(parent);
}

// Plays a key press as a complete drag, so it obeys the same constraints and snapping as the
// mouse. Shift resizes by the right or bottom edge and does not move the control.
void TORVOSEDesignDesktop::MoveSelectedControl(Word AKey, TShiftState AShift)
{
    TPYXControl* control = SelectedObjectAsControl();
    if (!control)
        return;
    const Integer step = AShift.Contains(ssCtrl) ? 5 : 1;
    TPoint delta{0, 0};
    switch (AKey) {
    case VK_LEFT: delta.X = -step; break;
    case VK_RIGHT: delta.X = step; break;
    case VK_UP: delta.Y = -step; break;
    default: delta.Y = step; break;
    }
    TORVOSEDesignerDragMode mode = ddmMove;
    if (AShift.Contains(ssShift))
        mode = delta.X != 0 ? ddmRight : ddmBottom;
    // Any start would do, as the helper uses the difference: Ctrl and Right from (40, 30) drag to
    // (45, 30).
    const TPoint start{control->BoundsRect().Left, control->BoundsRect().Top};
    FDragDropHelper->DragStart(start, mode, control, true);
    FDragDropHelper->DragMove({start.X + delta.X, start.Y + delta.Y});
    FDragDropHelper->DragEnd();
}

void TORVOSEDesignDesktop::ApplicationShortCut(TMessage& Msg, bool& Handled)
{
    // The desktop takes its own keys; elsewhere in its window only arrows
    // with a modifier move the selection, so that lists keep their arrows.
    const Word key = Word(Msg.WParam);
    // The four arrow codes are consecutive, so a range test covers them. A focused desktop is left
    // out because its KeyDown handles the key, and the control would otherwise move twice.
    if (key < VK_LEFT || key > VK_DOWN || !SelectedObjectAsControl() || ActiveDragHelper() ||
        !FocusInDesignDesktop(this) || Focused())
        return;
    const TShiftState shift = KeyboardStateToShiftState();
    if (!shift.Contains(ssShift) && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl))
        return;
    MoveSelectedControl(key, shift);
    Handled = true;
}

TORVOSEDesignDesktopDragHelper* TORVOSEDesignDesktop::ActiveDragHelper() const
{
    // A move drags through the desktop's helper, a resize by a sizing point
    // through the selection's.
    if (FDragDropHelper->Active())
        return FDragDropHelper;
    if (FSelection && FSelection->DragHelper()->Active())
        return FSelection->DragHelper();
    return nullptr;
}

void TORVOSEDesignDesktop::KeyDown(Word& Key, TShiftState Shift)
{
    TScrollingWinControl::KeyDown(Key, Shift);
    if (TORVOSEDesignDesktopDragHelper* helper = ActiveDragHelper()) {
        helper->KeyDown(Key);
        // During a drag every key goes to the helper and is used up, so Escape cancels the drag
        // and does not select the parent.
        Key = 0;
        return;
    }
    switch (Key) {
    case VK_ESCAPE: SelectParent(); break;
    case VK_SPACE: ChangeVisibility(FSelectedObject, cvmToggle); break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: MoveSelectedControl(Key, Shift); break;
    // Returns with Key unchanged, so a key that means nothing here stays available to others.
    default: return;
    }
    Key = 0;
}

void TORVOSEDesignDesktop::KeyUp(Word& Key, TShiftState Shift)
{
    TScrollingWinControl::KeyUp(Key, Shift);
    if (TORVOSEDesignDesktopDragHelper* helper = ActiveDragHelper())
        helper->KeyUp(Key);
}

bool TORVOSEDesignDesktop::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (Shift.Contains(ssCtrl))
        return TScrollingWinControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    // Fine wheels send less than a full notch: 30 / 120 is 0 and counts as one notch, while -240
    // gives -2.
    const Integer notches = WheelDelta / WheelNotch != 0 ? WheelDelta / WheelNotch : (WheelDelta > 0 ? 1 : -1);
    const TPoint scroll = ScrollPosition();
    if (Shift.Contains(ssShift))
        SetScrollPosition({scroll.X - notches * HorzScrollBar()->Increment(), scroll.Y});
    else
        SetScrollPosition({scroll.X, scroll.Y - notches * VertScrollBar()->Increment()});
    return true;
}
