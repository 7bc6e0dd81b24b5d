// The dock site's tree, floating panels and layouts.
#include "platform/dock/DockSite.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "platform/os/Encoding.h"
#include "platform/os/Files.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

// Keeps docked panels in a tree of split and tab containers under FRoot, and floating panels in
// forms of their own. Docking, floating and removing change the tree through Replace and Detach,
// which dissolve a container left with one child, and end in LayoutChanged, which brings
// visibility and bounds up to date. FPanels lists the site's panels wherever they are, and
// FUpdating holds back refreshes while one is running or a layout is being rebuilt. Dragging asks
// DropTargetAt for a target and side in the terms that DockPanel takes. Layouts are saved by
// walking the tree into nodes and restored by checking the nodes, taking the old tree apart and
// building a new one.
IMPLEMENT_CLASS(TDockSite, [](TClassBuilder<TDockSite>& c) {
    c.Property(u"Images", &TDockSite::Images, &TDockSite::SetImages);
})

namespace {

// Layout files are small; anything this big is not one.
constexpr Int64 MaxLayoutBytes = 1 << 20;

// Gives nil for a control of another class and for a nil control alike, so a missing target or
// parent needs no test of its own before the cast.
template <class T>
T* DockCast(TControl* Control)
{
    return dynamic_cast<T*>(Control);
}

// The first panel of a subtree in layout order, or nil.
TDockPanel* FirstPanel(TDockControl* Control)
{
    if (auto* panel = DockCast<TDockPanel>(Control))
        return panel;
    if (auto* tabs = DockCast<TDockTabContainer>(Control))
        return tabs->PageCount() ? tabs->Pages(0) : nullptr;
    if (auto* split = DockCast<TDockSplitContainer>(Control)) {
        // The client part is searched before the edge, the same order in which SaveLayout writes
        // them.
        TDockPanel* panel = FirstPanel(split->ClientPart());
        return panel ? panel : FirstPanel(split->Edge());
    }
    return nullptr;
}

} // namespace

TDockSite::TDockSite(TComponent* AOwner) : TCustomControl(AOwner), FDefaultPainter(New<TDockCaptionPainter>())
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    SetColor(clBtnFace);
    SetParentColor(false);
}

TDockSite::~TDockSite()
{
    Free(FDefaultPainter);
}

void TDockSite::BeforeDestruction()
{
    // The floating forms go with the site, with their panels, as docked
    // panels go with the site's children; none of them looks back at the
    // site meanwhile.
    for (TDockPanel* panel : std::exchange(FPanels, {}))
        panel->FSite = nullptr;
    FRoot = nullptr;
    FActivePanel = nullptr;
    // The exchange empties FFloatForms before the first form is freed, so code reached during the
    // frees finds no dying form in the list.
    for (TDockFloatForm* form : std::exchange(FFloatForms, {}))
        Free(form);
    TCustomControl::BeforeDestruction();
}

TDockPanel* TDockSite::FindPanel(const UnicodeString& Name) const
{
    for (TDockPanel* p : FPanels)
        if (SameText(p->Name(), Name))
            return p;
    return nullptr;
}

// Adding a panel twice does nothing, which lets DockPanel and FloatPanel call this each time. A
// panel belongs to one site at a time and must be removed from the old one first.
void TDockSite::AddPanel(TDockPanel* Panel)
{
    if (std::find(FPanels.begin(), FPanels.end(), Panel) != FPanels.end())
        return;
    if (Panel->FSite && Panel->FSite != this)
        throw EInvalidOperation(u"Panel " + Panel->Name() + u" belongs to another dock site");
    Panel->FSite = this;
    FPanels.push_back(Panel);
}

void TDockSite::RemovePanel(TDockPanel* Panel)
{
    // Detach comes first, while the panel's parent still tells which container has to close up
    // around the gap.
    if (Panel->Parent())
        Detach(Panel);
    std::erase(FPanels, Panel);
    if (FActivePanel == Panel)
        FActivePanel = nullptr;
    Panel->FSite = nullptr;
    LayoutChanged();
}

// --- The tree --------------------------------------------------------------------------

void TDockSite::SetRoot(TDockControl* Control)
{
    // Changes the field without unparenting the former root; Replace and RestoreLayout take that
    // one out beforehand.
    FRoot = Control;
    if (Control) {
        // The root is laid out by AlignControls, not by an alignment of its own.
        Control->SetAlign(alNone);
        Control->SetParent(this);
    }
}

// Puts New into the exact slot that Old holds in the site, a split or a tab container. Old ends up
// without a parent but is not freed, so the caller either places it again, as DockPanel does, or
// frees it, as Detach does.
void TDockSite::Replace(TDockControl* Old, TDockControl* New)
{
    TWinControl* parent = Old->Parent();
    New->SetBoundsRect(Old->BoundsRect());
    if (parent == this) {
        Old->SetParent(nullptr);
        SetRoot(New);
    } else if (auto* split = DockCast<TDockSplitContainer>(parent)) {
        (split->FEdge == Old ? split->FEdge : split->FClientPart) = New;
        Old->SetParent(nullptr);
        New->SetParent(split);
    } else if (auto* tabs = DockCast<TDockTabContainer>(parent)) {
        // Only a panel replaces a page.
        tabs->FPages[size_t(tabs->IndexOf(DockCast<TDockPanel>(Old)))] = DockCast<TDockPanel>(New);
        Old->SetParent(nullptr);
        New->SetParent(tabs);
    }
}

// Takes a control out of whatever holds it and repairs what stays behind. The control itself
// survives without a parent; an emptied form, a split, or a tab container down to one page is
// freed. Callers refresh the display themselves.
void TDockSite::Detach(TDockControl* Control)
{
    TWinControl* parent = Control->Parent();
    if (parent == this) {
        Control->SetParent(nullptr);
        FRoot = nullptr;
    } else if (auto* split = DockCast<TDockSplitContainer>(parent)) {
        TDockControl* other = split->FEdge == Control ? split->FClientPart : split->FEdge;
        Control->SetParent(nullptr);
        split->FEdge = split->FClientPart = nullptr;
        // Replace moves the remaining part up to the split's own parent. It must happen before the
        // split is freed, or that part would still be its child.
        Replace(split, other);
        Free(split);
    } else if (auto* tabs = DockCast<TDockTabContainer>(parent)) {
        const Integer index = tabs->IndexOf(DockCast<TDockPanel>(Control));
        tabs->FPages.erase(tabs->FPages.begin() + index);
        Control->SetParent(nullptr);
        // Keeps the same page in front where possible. With pages A, B, C and C in front (2),
        // removing A gives 1, still C; removing C itself gives 1, now B. Removing A while A is in
        // front leaves 0, which is then B.
        if (tabs->FActivePageIndex > index || tabs->FActivePageIndex >= tabs->PageCount())
            tabs->FActivePageIndex = std::max(0, tabs->FActivePageIndex - 1);
        // A tab container exists for two or more pages; the last one takes over its place as a
        // plain panel.
        if (tabs->PageCount() == 1) {
            TDockPanel* last = tabs->FPages[0];
            tabs->FPages.clear();
            Replace(tabs, last);
            Free(tabs);
        }
    } else if (auto* form = DockCast<TDockFloatForm>(parent)) {
        auto* panel = DockCast<TDockPanel>(Control);
        // The form is about to go, so its last bounds are kept in the panel.
        panel->FFloatRect = form->BoundsRect();
        Control->SetParent(nullptr);
        // Undoes the alClient that FloatPanel set to make the panel fill its form.
        Control->SetAlign(alNone);
        std::erase(FFloatForms, form);
        form->FPanel = nullptr;
        Free(form);
    }
}

// Docks a new, docked or floating panel. A nil Target stands for the whole site: with dsRight the
// present root becomes the client part and the panel its right edge. The checks, including the one
// in AddPanel, come before the tree is touched, so a refused call leaves it as it was.
void TDockSite::DockPanel(TDockPanel* Panel, TDockControl* Target, TDockSide Side, Integer Size)
{
    if (!Panel || Panel == Target)
        throw EInvalidOperation(u"A panel cannot dock to itself");
    if (Target && Target->Site() != this)
        throw EInvalidOperation(u"The dock target is not on this site");
    if (Target && Target->Parent() == nullptr)
        throw EInvalidOperation(u"The dock target is not docked");
    if (Target && DockCast<TDockFloatForm>(Target->Parent()))
        throw EInvalidOperation(u"Panels dock only beside docked ones");
    if (Side == dsTab && !DockCast<TDockPanel>(Target) && !DockCast<TDockTabContainer>(Target))
        throw EInvalidOperation(u"Panels become tabs only beside panels");
    if (Side == dsClient && (Target || FRoot))
        throw EInvalidOperation(u"Only an empty site takes a panel as a whole");
    AddPanel(Panel);
    // The container the panel leaves goes when one child is left in it; that
    // child is the target then.
    if (Target && Target == Panel->Parent()) {
        // Detach will free a split, or a tab container with two pages, so the target moves to the
        // sibling that survives. A tab container with three or more pages stays and remains the
        // target.
        if (auto* split = DockCast<TDockSplitContainer>(Target))
            Target = split->Edge() == Panel ? split->ClientPart() : split->Edge();
        else if (auto* tabs = DockCast<TDockTabContainer>(Target); tabs->PageCount() == 2)
            Target = tabs->Pages(tabs->Pages(0) == Panel ? 1 : 0);
    }
    if (Panel->Parent())
        Detach(Panel);
    Panel->SetAlign(alNone);
    // FRoot is looked at after Detach because the panel may itself have been the root, which
    // leaves the site empty by now.
    if (!FRoot && !Target) {
        SetRoot(Panel);
    } else if (Side == dsTab) {
        auto* tabs = DockCast<TDockTabContainer>(Target);
        if (!tabs) {
            // A target that is already a page shares its container with the newcomer. Otherwise a
            // new container takes the target's slot, with the target as page 0 and the panel as
            // page 1.
            if (!(tabs = DockCast<TDockTabContainer>(Target->Parent()))) {
                tabs = New<TDockTabContainer>(this);
                tabs->FSite = this;
                Replace(Target, tabs);
                tabs->FPages.push_back(DockCast<TDockPanel>(Target));
                Target->SetParent(tabs);
            }
        }
        tabs->FPages.push_back(Panel);
        Panel->SetParent(tabs);
        // The docked panel goes last and comes to the front.
        tabs->FActivePageIndex = tabs->PageCount() - 1;
    } else {
        TDockControl* target = Target ? Target : FRoot;
        auto* split = New<TDockSplitContainer>(this);
        split->FSite = this;
        split->FSide = Side;
        // This is the range ReadNode accepts for Size, so a saved layout can be read back.
        split->FEdgeSize = std::clamp(Size, 0, DockLayoutMaxCoordinate);
        // Replace reads the target's parent and bounds, so it has to run before the target moves
        // into the split.
        Replace(target, split);
        split->FClientPart = target;
        split->FEdge = Panel;
        target->SetParent(split);
        Panel->SetParent(split);
    }
    LayoutChanged();
}

// Notes a neighbour, side and size by which ToggleFloating can dock the panel again. It reads the
// panel's parent, so it must run before Detach. For a panel that is the root the neighbour is
// cleared, while side and size keep their former values.
void TDockSite::RememberDockBack(TDockPanel* Panel)
{
    TWinControl* parent = Panel->Parent();
    Panel->FDockBackTarget.clear();
    if (auto* tabs = DockCast<TDockTabContainer>(parent)) {
        for (TDockPanel* p : tabs->FPages)
            if (p != Panel) {
                Panel->FDockBackTarget = p->Name();
                break;
            }
        Panel->FDockBackSide = dsTab;
    } else if (auto* split = DockCast<TDockSplitContainer>(parent)) {
        const bool isEdge = split->Edge() == Panel;
        if (TDockPanel* other = FirstPanel(isEdge ? split->ClientPart() : split->Edge()))
            Panel->FDockBackTarget = other->Name();
        // The client part goes back opposite the edge it shared.
        static constexpr TDockSide opposite[] = {dsRight, dsBottom, dsLeft, dsTop};
        // The table is indexed by dsLeft to dsBottom, 0 to 3. A client part beside a left edge 200
        // wide is noted as dsRight with size 200, next to the first panel of that edge.
        Panel->FDockBackSide = isEdge ? split->Side() : opposite[split->Side()];
        Panel->FDockBackSize = split->EdgeSize();
    }
}

void TDockSite::FloatPanel(TDockPanel* Panel, const TRect& ScreenRect)
{
    if (IsEmptyRect(ScreenRect))
        throw EInvalidOperation(u"A floating panel needs room");
    AddPanel(Panel);
    // A panel that floats already just moves; its dock-back place stays as noted when it left the
    // tree.
    if (auto* form = FloatFormOf(Panel)) {
        form->SetBoundsRect(ScreenRect);
        return;
    }
    RememberDockBack(Panel);
    if (Panel->Parent())
        Detach(Panel);
    auto* form = New<TDockFloatForm>(this, Panel);
    FFloatForms.push_back(form);
    form->SetBoundsRect(ScreenRect);
    Panel->FFloatRect = ScreenRect;
    Panel->SetAlign(alClient);
    Panel->SetParent(form);
    LayoutChanged();
}

void TDockSite::ToggleFloating(TDockPanel* Panel)
{
    if (!Panel->Floating()) {
        // The form opens where the panel was docked, at least 120 by 80. A panel 90 wide and 300
        // high floats at 120 by 300.
        const TPoint origin = Panel->ClientToScreen({0, 0});
        FloatPanel(Panel, {origin.X, origin.Y, origin.X + std::max(Panel->Width(), 120),
                           origin.Y + std::max(Panel->Height(), 80)});
        return;
    }
    // The neighbour may have been removed, undocked or floated meanwhile. Then the panel goes to
    // the right edge of the site, at least 200 wide, or fills the site when it is empty, since
    // DockPanel takes dsClient in that case alone.
    TDockPanel* target = FindPanel(Panel->FDockBackTarget);
    if (target && target != Panel && target->Parent() && !target->Floating())
        DockPanel(Panel, target, Panel->FDockBackSide, Panel->FDockBackSize);
    else
        DockPanel(Panel, nullptr, FRoot ? dsRight : dsClient, std::max(Panel->FDockBackSize, 200));
}

// Gives nil for a panel that is not floating, which is how FloatPanel decides between moving a
// form and creating one.
TDockFloatForm* TDockSite::FloatFormOf(const TDockPanel* Panel) const
{
    for (TDockFloatForm* form : FFloatForms)
        if (form->Panel() == Panel)
            return form;
    return nullptr;
}

// --- Dragging ----------------------------------------------------------------------------

namespace {

TRect ScreenBounds(TControl* Control)
{
    const TPoint at = Control->ClientToScreen({0, 0});
    return {at.X, at.Y, at.X + Control->Width(), at.Y + Control->Height()};
}

// The strip along a side of the rectangle, Size wide or high.
TRect SideStrip(const TRect& R, TDockSide Side, Integer Size)
{
    // For a rectangle 0,0,400,300 and a size of 100, dsRight gives 300,0,400,300. Client and tab
    // sides get the whole rectangle.
    switch (Side) {
    case dsLeft:
        return {R.Left, R.Top, R.Left + Size, R.Bottom};
    case dsRight:
        return {R.Right - Size, R.Top, R.Right, R.Bottom};
    case dsTop:
        return {R.Left, R.Top, R.Right, R.Top + Size};
    case dsBottom:
        return {R.Left, R.Bottom - Size, R.Right, R.Bottom};
    default:
        return R;
    }
}

// The side of the rectangle the point lies nearest to, with its distance as
// a share of the rectangle's width or height.
TDockSide NearestSide(const TRect& R, const TPoint& P, double& Share)
{
    // At least 1, so that an empty rectangle does not divide by zero.
    const double w = std::max(1, R.Width()), h = std::max(1, R.Height());
    const std::pair<double, TDockSide> sides[] = {{(P.X - R.Left) / w, dsLeft},
                                                  {(R.Right - P.X) / w, dsRight},
                                                  {(P.Y - R.Top) / h, dsTop},
                                                  {(R.Bottom - P.Y) / h, dsBottom}};
    // Shares rather than pixels are compared. In a 400 by 200 rectangle the point 40,30 is 0.1
    // from the left and 0.15 from the top, so left wins although the top is nearer in pixels. On a
    // tie the side listed first wins.
    const auto nearest = *std::min_element(std::begin(sides), std::end(sides),
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
    Share = nearest.first;
    return nearest.second;
}

// The edge takes the dragged panel's extent, at most half the room.
Integer EdgeSizeFor(TDockPanel* Panel, const TRect& Room, TDockSide Side)
{
    const bool across = Side == dsLeft || Side == dsRight;
    const Integer room = across ? Room.Width() : Room.Height();
    const Integer own = across ? Panel->Width() : Panel->Height();
    // In a room of 600 a panel of 200 keeps 200, one of 400 is cut to 300, and one without extent
    // gets 300. The outer max keeps at least 1 when the room is tiny.
    return std::max(1, std::min(own > 0 ? own : room / 2, room / 2));
}

} // namespace

// Finds where a drop at the point would dock, going from the outside in: an empty site as a whole,
// a band along the site's border, then the panel under the point. Returning the untouched drop
// means there is no target. Nothing is changed in the tree.
TDockDropTarget TDockSite::DropTargetAt(TDockPanel* Panel, const TPoint& ScreenPoint)
{
    TDockDropTarget drop;
    const TRect site = ScreenBounds(this);
    if (!Showing() || !PtInRect(site, ScreenPoint))
        return drop;
    if (!FRoot) {
        drop = {true, nullptr, dsClient, 0, site};
        return drop;
    }
    double share = 0;
    TDockSide side = NearestSide(site, ScreenPoint, share);
    // Turns the share back into pixels along the axis of the side: 0.02 of a site 800 wide is 16.
    // A panel that is itself the root gets no border target, as there would be nothing left to
    // dock beside.
    const Integer band = (side == dsLeft || side == dsRight ? site.Width() : site.Height()) * share;
    if (band < SiteEdgeBand && !(FRoot == Panel)) {
        const Integer size = EdgeSizeFor(Panel, site, side);
        drop = {true, nullptr, side, size, SideStrip(site, side, size)};
        return drop;
    }
    // Docked panels do not overlap: the one shown under the point, whatever
    // windows float above it.
    TDockPanel* under = nullptr;
    for (TDockPanel* p : FPanels)
        if (!p->Floating() && p->IsVisible() && PtInRect(ScreenBounds(p), ScreenPoint))
            under = p;
    if (!under || under == Panel)
        return drop;
    const TRect panelRect = ScreenBounds(under);
    side = NearestSide(panelRect, ScreenPoint, share);
    // The outer quarter of a panel splits it and the middle adds a tab. With the left side nearest
    // in a panel 400 wide, 99 pixels in gives a left edge and 100 gives a tab.
    if (share >= 0.25) {
        if (!under->ShowCaption())
            return drop;
        drop = {true, under, dsTab, 0, panelRect};
        return drop;
    }
    // Tab containers hold panels and no splits, so an edge drop on a page splits the whole
    // container, and the size is measured against the container too.
    TDockControl* target = under->TabContainer() ? static_cast<TDockControl*>(under->TabContainer()) : under;
    const TRect room = ScreenBounds(target);
    const Integer size = EdgeSizeFor(Panel, room, side);
    drop = {true, target, side, size, SideStrip(room, side, size)};
    return drop;
}

void TDockSite::ShowDropMarker(const TRect& ScreenRect)
{
    if (IsEmptyRect(ScreenRect)) {
        if (FDropMarker)
            FDropMarker->Hide();
        return;
    }
    // The marker is created for the first drag that needs it and then hidden and reused.
    if (!FDropMarker)
        FDropMarker = New<TDockDropMarker>(this);
    FDropMarker->Place(ScreenRect);
}

// --- Showing ---------------------------------------------------------------------------

void TDockSite::LayoutChanged()
{
    // Showing or hiding controls below can lead back here, for example through CMShowingChanged;
    // the flag stops that. RestoreLayout sets it too, so a half-built tree is not shown.
    if (FUpdating)
        return;
    FUpdating = true;
    if (FRoot)
        UpdateNode(FRoot, true);
    for (TDockFloatForm* form : FFloatForms) {
        TDockPanel* panel = form->Panel();
        // Inside its form the panel's control stays visible, and the form is shown or hidden in
        // its place. The qualified call goes straight to the base class, whatever the panel
        // declares under the same name.
        panel->TControl::SetVisible(true);
        const bool shows = panel->Visible() && Showing();
        if (shows != form->Visible())
            shows ? form->Show() : form->Hide();
    }
    FUpdating = false;
    Realign();
    Invalidate();
}

// Containers show while they hold a visible panel; a tab container shows its
// front page only, the first visible one when the front one is hidden.
void TDockSite::UpdateNode(TDockControl* Control, bool Showing)
{
    if (auto* panel = DockCast<TDockPanel>(Control)) {
        panel->TControl::SetVisible(Showing && panel->Visible());
        panel->Invalidate();
        return;
    }
    Control->TControl::SetVisible(Showing && Control->HasVisibleContent());
    if (auto* split = DockCast<TDockSplitContainer>(Control)) {
        // The parts are updated as if shown even when the split is hidden, because a hidden parent
        // hides its children anyway.
        UpdateNode(split->Edge(), true);
        UpdateNode(split->ClientPart(), true);
    } else if (auto* tabs = DockCast<TDockTabContainer>(Control)) {
        // With A in front and hidden, B hidden and C visible, the index becomes 2. C then stays in
        // front even after A is shown again. With no visible page the index is left alone.
        if (TDockPanel* front = tabs->ActivePage(); !front || !front->Visible())
            for (Integer i = 0; i < tabs->PageCount(); ++i)
                if (tabs->Pages(i)->Visible()) {
                    tabs->FActivePageIndex = i;
                    break;
                }
        for (Integer i = 0; i < tabs->PageCount(); ++i)
            UpdateNode(tabs->Pages(i), i == tabs->ActivePageIndex());
    }
    Control->Realign();
    Control->Invalidate();
}

// Gives the root the full client area and leaves other children of the site where they are.
// Containers arrange their own parts when realigned.
void TDockSite::AlignControls(TControl* AControl, TRect& Rect)
{
    if (FRoot)
        FRoot->SetBoundsRect(ClientRect());
}

void TDockSite::CMShowingChanged(TMessage& Message)
{
    TCustomControl::CMShowingChanged(Message);
    // Floating forms are not children of the site, so they have to be shown and hidden along with
    // it from here.
    LayoutChanged();
}

void TDockSite::SetActivePanel(TDockPanel* Value)
{
    if (FActivePanel == Value)
        return;
    if (FActivePanel)
        FActivePanel->Invalidate();
    FActivePanel = Value;
    if (Value)
        Value->Invalidate();
}

void TDockSite::SetImages(TCustomImageList* Value)
{
    // The old list's notification is dropped before the new one's is requested, so Notification
    // hears about the current list and can clear FImages when that list is freed.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value)
        Value->FreeNotification(this);
    LayoutChanged();
}

void TDockSite::SetCaptionPainter(TDockCaptionPainter* Value)
{
    FCaptionPainter = Value;
    LayoutChanged();
}

void TDockSite::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FImages)
        FImages = nullptr;
}

// --- Layouts -----------------------------------------------------------------------------

TDockLayout TDockSite::SaveLayout() const
{
    TDockLayout layout;
    Integer splits = 0, tabsCount = 0;
    std::function<void(TDockControl*, const UnicodeString&, TDockSide, Integer)> add =
        [&](TDockControl* control, const UnicodeString& container, TDockSide side, Integer index) {
            TDockLayoutNode node;
            node.Container = container;
            node.Side = side;
            node.TabIndex = index;
            auto* parentSplit = DockCast<TDockSplitContainer>(control->Parent());
            // The split holds the size of its edge, but the layout stores it with the child at
            // that edge; Build moves it back.
            node.Size = parentSplit && side != dsClient ? parentSplit->EdgeSize() : 0;
            if (auto* panel = DockCast<TDockPanel>(control)) {
                // Nodes are matched to panels by name when restoring, so a panel without one could
                // not be found again.
                if (panel->Name().empty())
                    throw EInvalidOperation(u"A docked panel without a name cannot be saved");
                node.Name = panel->Name();
                node.Visible = panel->Visible();
                node.FloatRect = panel->FloatRect();
                node.HasFloatRect = !IsEmptyRect(node.FloatRect);
                layout.Nodes.push_back(node);
            } else if (auto* split = DockCast<TDockSplitContainer>(control)) {
                node.Kind = dnkSplit;
                node.Name = u"Split." + IntToStr(++splits);
                layout.Nodes.push_back(node);
                add(split->ClientPart(), node.Name, dsClient, 0);
                add(split->Edge(), node.Name, split->Side(), 0);
            } else if (auto* tabs = DockCast<TDockTabContainer>(control)) {
                node.Kind = dnkTabs;
                node.Name = u"Tabs." + IntToStr(++tabsCount);
                node.ActiveTab = tabs->ActivePageIndex();
                layout.Nodes.push_back(node);
                for (Integer i = 0; i < tabs->PageCount(); ++i)
                    add(tabs->Pages(i), node.Name, dsTab, i);
            }
        };
    if (FRoot)
        add(FRoot, DockSiteContainer, dsClient, 0);
    for (TDockFloatForm* form : FFloatForms)
        add(form->Panel(), DockFloatContainer, dsClient, 0);
    // A saved layout places every panel of the site, or it would not restore.
    for (TDockPanel* panel : FPanels)
        if (!panel->Parent())
            throw EInvalidOperation(u"Panel " + panel->Name() + u" has no place to save");
    return layout;
}

// Asks for a known panel behind each panel node and for as many nodes as the site has panels. With
// the distinct names that ReadDockLayout enforces, this pairs them one to one; two nodes for three
// panels raise.
void TDockSite::CheckLayoutPanels(const TDockLayout& Layout) const
{
    Integer panels = 0;
    for (const TDockLayoutNode& node : Layout.Nodes) {
        if (node.Kind != dnkPanel)
            continue;
        ++panels;
        if (!FindPanel(node.Name))
            throw EDockLayoutError(u"Invalid docking layout: no panel " + node.Name);
    }
    if (panels != PanelCount())
        throw EDockLayoutError(u"Invalid docking layout: it does not place every panel");
}

// Builds the subtree under a node by looking for nodes that name it as their container. It relies
// on checks made before: the panels exist, a split has one client part and one edge, and tab
// indices run without gaps.
TDockControl* TDockSite::Build(const TDockLayout& Layout, const TDockLayoutNode& Node)
{
    std::vector<const TDockLayoutNode*> children;
    for (const TDockLayoutNode& n : Layout.Nodes)
        if (SameText(n.Container, Node.Name))
            children.push_back(&n);
    if (Node.Kind == dnkPanel) {
        TDockPanel* panel = FindPanel(Node.Name);
        panel->SetAlign(alNone);
        return panel;
    }
    if (Node.Kind == dnkSplit) {
        auto* split = New<TDockSplitContainer>(this);
        split->FSite = this;
        for (const TDockLayoutNode* child : children) {
            TDockControl* control = Build(Layout, *child);
            if (child->Side == dsClient) {
                split->FClientPart = control;
            } else {
                split->FEdge = control;
                split->FSide = child->Side;
                split->FEdgeSize = child->Size;
            }
            control->SetParent(split);
        }
        return split;
    }
    auto* tabs = New<TDockTabContainer>(this);
    tabs->FSite = this;
    // The slots are made first because pages may be listed in any order; TabIndex decides where
    // each one goes.
    tabs->FPages.resize(children.size());
    for (const TDockLayoutNode* child : children) {
        TDockControl* control = Build(Layout, *child);
        tabs->FPages[size_t(child->TabIndex)] = DockCast<TDockPanel>(control);
        control->SetParent(tabs);
    }
    // A stored index beyond the pages falls back to the last one: 7 with three pages gives 2.
    tabs->FActivePageIndex = std::min(Node.ActiveTab, tabs->PageCount() - 1);
    return tabs;
}

void TDockSite::FreeContainers(TDockControl* Control)
{
    // Panels leave first, so freeing a container frees none of them.
    if (auto* split = DockCast<TDockSplitContainer>(Control)) {
        FreeContainers(std::exchange(split->FEdge, nullptr));
        FreeContainers(std::exchange(split->FClientPart, nullptr));
    } else if (auto* tabs = DockCast<TDockTabContainer>(Control)) {
        for (TDockPanel* page : std::exchange(tabs->FPages, {}))
            page->SetParent(nullptr);
    }
    // Panels end here without a parent, ready to be placed again; a container is empty by now and
    // is freed.
    Control->SetParent(nullptr);
    if (!DockCast<TDockPanel>(Control))
        Free(Control);
}

void TDockSite::RestoreLayout(const TDockLayout& Layout)
{
    // Must come before the old tree is taken apart, so that a layout for other panels leaves the
    // site as it is.
    CheckLayoutPanels(Layout);
    FUpdating = true;
    // The old tree goes: containers freed, panels taken out.
    if (TDockControl* root = std::exchange(FRoot, nullptr))
        FreeContainers(root);
    // Works on a copy of the list, since Detach erases the form from FFloatForms.
    for (TDockFloatForm* form : std::vector<TDockFloatForm*>(FFloatForms))
        Detach(form->Panel());
    for (const TDockLayoutNode& node : Layout.Nodes) {
        if (node.Kind != dnkPanel)
            continue;
        TDockPanel* panel = FindPanel(node.Name);
        panel->FDockVisible = node.Visible;
        // Set after the forms are gone, because Detach stores the form's bounds in the same field
        // and would overwrite the saved rectangle.
        panel->FFloatRect = node.HasFloatRect ? node.FloatRect : TRect{};
    }
    for (const TDockLayoutNode& node : Layout.Nodes)
        if (SameText(node.Container, DockSiteContainer))
            SetRoot(Build(Layout, node));
    // Cleared before the floating panels are placed, as FloatPanel refreshes the site itself. The
    // last LayoutChanged covers layouts in which nothing floats.
    FUpdating = false;
    for (const TDockLayoutNode& node : Layout.Nodes)
        if (SameText(node.Container, DockFloatContainer))
            FloatPanel(FindPanel(node.Name), node.FloatRect);
    LayoutChanged();
}

void TDockSite::SaveLayoutToStream(TStream* Stream) const
{
    const TBytes bytes = TEncoding::UTF8()->GetBytes(WriteDockLayout(SaveLayout()));
    Stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
}

void TDockSite::LoadLayoutFromStream(TStream* Stream)
{
    // No length is stored with the text, so everything from the position to the end of the stream
    // is taken as the layout. The size is checked before the buffer is allocated.
    const Int64 count = Stream->Size() - Stream->Position();
    if (count < 0 || count > MaxLayoutBytes)
        throw EDockLayoutError(u"Invalid docking layout: " + IntToStr(count) + u" bytes");
    TBytes bytes(size_t(count), Byte(0));
    Stream->ReadBuffer(bytes.data(), count);
    UnicodeString text;
    try {
        text = TEncoding::UTF8()->GetString(bytes);
    } catch (const EEncodingError&) {
        // Bad encoding is reported as a layout error, so callers have one exception for unusable
        // content.
        throw EDockLayoutError(u"Invalid docking layout: not UTF-8 text");
    }
    // Editors may have put a byte order mark in front.
    if (!text.empty() && text[0] == u'\uFEFF')
        text.erase(0, 1);
    // The text is read and checked in full before RestoreLayout starts, so text that is refused
    // leaves the present layout alone.
    RestoreLayout(ReadDockLayout(text));
}

void TDockSite::SaveLayoutToFile(const UnicodeString& FileName) const
{
    // The text is complete before the file is touched, so a panel that cannot be saved raises
    // while the old file is still intact.
    const TBytes bytes = TEncoding::UTF8()->GetBytes(WriteDockLayout(SaveLayout()));
    SaveFileAtomically(FileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Gives false for a file that is missing, cannot be read or holds no valid layout, so a caller can
// go on with the layout it has. Exceptions of other kinds pass through.
bool TDockSite::LoadLayoutFromFile(const UnicodeString& FileName)
{
    if (!FileExists(FileName))
        return false;
    try {
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        LoadLayoutFromStream(&file);
        return true;
    } catch (const EDockLayoutError&) {
        return false;
    } catch (const EStreamError&) {
        return false;
    } catch (const EOSError&) {
        return false;
    }
}
