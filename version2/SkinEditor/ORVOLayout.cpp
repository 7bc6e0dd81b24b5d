/*
 * Lays out a window as a tree of docked items: sizes are measured from the leaves up, then
 * rectangles are cut from the root down. A change in an item drops cached sizes and ends in
 * TORVOLayoutBox::Realign, which measures the tree, gives the host its minimum and bounds, reads
 * the bounds back and places the items. Realign does nothing while the box is disabled or its
 * update count is not 0, and it raises that count itself, so changes caused by the placement do
 * not start another pass. Controls belong to others: the box counts the items bound to each and
 * unbinds them when the control is freed first. The tree is loaded from and saved to XML without
 * its root.
 */
#include "version2/SkinEditor/ORVOLayout.h"

#include <algorithm>
#include <array>

#include "platform/rtl/NumberText.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Messages.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOLayoutCustomItem)
IMPLEMENT_CLASS(TORVOLayoutItem)
IMPLEMENT_CLASS(TORVOLayoutBox)

namespace {

// The order must match TORVOLayoutAlign, since both converters use the enum value as the index:
// laLeft is 2 and gives "left".
constexpr std::array<const char16_t*, 5> AlignNames{u"top", u"bottom", u"left", u"right", u"client"};

// Each child is visited once; hidden ones are skipped by the callers.
template <class F>
void ForEachDescendant(TORVOLayoutCustomItem* AItem, const F& AVisit)
{
    for (Integer i = 0; i < AItem->GetCount(); ++i) {
        AVisit(AItem->GetChild(i));
        ForEachDescendant(AItem->GetChild(i), AVisit);
    }
}

Integer LevelOf(TMyXMLNode* ANode)
{
    // A level that is not a number counts as 0.
    return StrToIntDef(ANode->ReadAttribute("Level"), 0);
}

AnsiString DocumentText(const TMyXMLDocument* ADocument, std::u16string_view AText)
{
    // Only control names need this choice of encoding; the other attributes written are plain
    // ASCII words and digits.
    return ADocument->IsUTF8 ? WideToUtf8(AText) : WideToAnsi(AText);
}

// Hears of bound controls that are freed before their items.
class TORVOLayoutWatcher : public TComponent {
    DECLARE_CLASS(TORVOLayoutWatcher, TComponent)
public:
    explicit TORVOLayoutWatcher(std::function<void(TControl*)> AOnFreed)
        : TComponent(nullptr), FOnFreed(std::move(AOnFreed))
    {
    }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override
    {
        TComponent::Notification(AComponent, AOperation);
        if (AOperation == opRemove)
            if (auto* control = dynamic_cast<TControl*>(AComponent))
                FOnFreed(control);
    }

private:
    std::function<void(TControl*)> FOnFreed;
};
IMPLEMENT_CLASS(TORVOLayoutWatcher)

} // namespace

UnicodeString LayoutAlignName(TORVOLayoutAlign AAlign)
{
    // A value past the enum is capped at the last index, so 9 gives "client".
    return AlignNames[std::min<size_t>(AAlign, laClient)];
}

TORVOLayoutAlign LayoutAlignFromName(std::u16string_view AName)
{
    for (size_t i = 0; i < AlignNames.size(); ++i)
        if (WideSameText(AName, AlignNames[i]))
            return TORVOLayoutAlign(i);
    return laClient;
}

// --- TORVOLayoutCustomItem ------------------------------------------------------------------

TORVOLayoutCustomItem::TORVOLayoutCustomItem(TORVOLayoutBox* ABox, TORVOLayoutCustomItem* AParent)
    : FBox(ABox), FParent(AParent)
{
}

TORVOLayoutCustomItem::~TORVOLayoutCustomItem()
{
    // Children are freed directly, not through RemoveFromParent, so FChildren does not change
    // under the loop and no realign is asked for.
    for (TORVOLayoutCustomItem* child : FChildren)
        Free(child);
}

void TORVOLayoutCustomItem::ApplyFlags(Byte AValue)
{
    // A client item gets both flags whatever is passed; for the others unknown bits are dropped,
    // so 7 becomes 3. An item that stops being client keeps both flags until SetFlags changes
    // them.
    FFlags = FAlign == laClient ? Byte(lfResizeW | lfResizeH) : Byte(AValue & (lfResizeW | lfResizeH));
}

void TORVOLayoutCustomItem::SetAlign(TORVOLayoutAlign AValue)
{
    if (AValue == FAlign)
        return;
    FAlign = AValue;
    ApplyFlags(FFlags);
    // The old level meant a place among other siblings, so the item starts as the first of its new
    // alignment.
    if (FParent)
        FParent->SetChildLevel(this, 0);
    Changed();
}

void TORVOLayoutCustomItem::SetLevel(Integer AValue)
{
    if (!FParent || AValue == FLevel)
        return;
    FParent->SetChildLevel(this, AValue);
    Changed();
}

void TORVOLayoutCustomItem::SetFlags(Byte AValue)
{
    if (FAlign == laClient || AValue == FFlags)
        return;
    ApplyFlags(AValue);
    Changed();
}

TORVOLayoutCustomItem* TORVOLayoutCustomItem::AddChild(TORVOLayoutAlign AAlign)
{
    TORVOLayoutCustomItem* item = FBox->CreateItem(this);
    // The item is not in FChildren yet, but for an alignment other than the initial laTop its
    // future siblings are already renumbered to leave 0 free. That also means two realign requests
    // per child, so add several between BeginUpdate and EndUpdate.
    item->SetAlign(AAlign);
    FChildren.push_back(item);
    Changed();
    return item;
}

bool TORVOLayoutCustomItem::IsAncestorOf(const TORVOLayoutCustomItem* AItem) const
{
    // The walk starts at AItem itself, so an item counts as its own ancestor and MoveTo refuses it
    // as its own parent.
    for (const TORVOLayoutCustomItem* p = AItem; p; p = p->FParent)
        if (p == this)
            return true;
    return false;
}

bool TORVOLayoutCustomItem::MoveTo(TORVOLayoutCustomItem* ANewParent)
{
    if (!FParent || !ANewParent || IsAncestorOf(ANewParent))
        return false;
    auto& siblings = FParent->FChildren;
    // The siblings left behind are not renumbered. Levels 0, 1, 2 without the middle one stay 0,
    // 2, which still sorts correctly, and the next SetChildLevel for that alignment closes the
    // gap.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    FParent->Changed();
    FParent = ANewParent;
    ANewParent->FChildren.push_back(this);
    // The item keeps its level where it can: SetChildLevel caps it at the number of new siblings
    // of its alignment and moves the ones behind it up.
    ANewParent->SetChildLevel(this, FLevel);
    Changed();
    return true;
}

void TORVOLayoutCustomItem::RemoveFromParent()
{
    if (!FParent)
        return;
    // The parent is kept in a local because Free destroys this object, and no member may be used
    // after it. The item leaves the list first, so the realign does not meet a freed pointer.
    TORVOLayoutCustomItem* parent = FParent;
    auto& siblings = parent->FChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    Free(this);
    parent->Changed();
}

void TORVOLayoutCustomItem::Clear()
{
    std::vector<TORVOLayoutCustomItem*> children;
    // The list is emptied before anything is freed, so code that walks the tree meanwhile finds no
    // half-destroyed children.
    children.swap(FChildren);
    for (TORVOLayoutCustomItem* child : children)
        Free(child);
    Changed();
}

TORVOLayoutGrowing TORVOLayoutCustomItem::CountGrowing() const
{
    TORVOLayoutGrowing result;
    for (TORVOLayoutCustomItem* child : FChildren) {
        if (!child->IsVisible())
            continue;
        Byte flags = child->FFlags;
        // An item with children grows only in the directions in which something visible inside it
        // grows. With both flags set and a single child that grows in width, it counts
        // horizontally but not vertically. A leaf counts by its own flags alone.
        if (!child->FChildren.empty()) {
            TORVOLayoutGrowing inner = child->CountGrowing();
            if (inner.Horizontal == 0)
                flags &= ~lfResizeW;
            if (inner.Vertical == 0)
                flags &= ~lfResizeH;
        }
        result.Horizontal += (flags & lfResizeW) ? 1 : 0;
        result.Vertical += (flags & lfResizeH) ? 1 : 0;
    }
    return result;
}

void TORVOLayoutCustomItem::SortChildren()
{
    // Siblings of one alignment and level have no order of their own.
    std::sort(FChildren.begin(), FChildren.end(), [](const auto* A, const auto* B) {
        // The enum order puts client items last, so they receive what the docked ones have left.
        return A->FAlign != B->FAlign ? A->FAlign < B->FAlign : A->FLevel < B->FLevel;
    });
}

void TORVOLayoutCustomItem::SetChildLevel(TORVOLayoutCustomItem* AChild, Integer ALevel)
{
    // Sorting first puts the collected siblings in level order, so that an index in the list is a
    // level.
    SortChildren();
    std::vector<TORVOLayoutCustomItem*> same;
    for (TORVOLayoutCustomItem* child : FChildren)
        if (child->FAlign == AChild->FAlign)
            same.push_back(child);
    if (same.empty())
        return;
    same.erase(std::remove(same.begin(), same.end(), AChild), same.end());
    // The range is measured without AChild. With A, B, C and A sent to 5, two remain, 5 becomes 2,
    // and the new levels are B 0, C 1, A 2. FChildren itself takes this order at the next sort.
    same.insert(same.begin() + std::clamp<Integer>(ALevel, 0, Integer(same.size())), AChild);
    for (size_t i = 0; i < same.size(); ++i)
        same[i]->FLevel = Integer(i);
}

TORVOLayoutCustomItem* TORVOLayoutCustomItem::HitTest(const TPoint& APoint)
{
    // All rectangles are in the host's client coordinates, so the point goes down the tree
    // unchanged.
    for (TORVOLayoutCustomItem* child : FChildren)
        if (TORVOLayoutCustomItem* hit = child->HitTest(APoint))
            return hit;
    return PtInRect(Rect, APoint) ? this : nullptr;
}

void TORVOLayoutCustomItem::Place(TRect& ARemaining, Integer AExtraWidth, Integer AExtraHeight)
{
    // Arrange walks FChildren in its present order, so the sort has to come before it.
    SortChildren();
    const TSize m = GetMinSize();
    // A hidden item takes no room, growing or not.
    const bool visible = IsVisible();
    const Integer extraW = visible && (FFlags & lfResizeW) ? AExtraWidth : 0;
    const Integer extraH = visible && (FFlags & lfResizeH) ? AExtraHeight : 0;
    TRect& R = ARemaining;
    TRect S = R;
    switch (FAlign) {
    case laTop:
        // Each docked case cuts a strip from one side and moves that side of ARemaining inwards.
        // With 0 to 200 left, a left item of minimum 50 and extra 30 gets 0 to 80, and the next
        // one starts at 80. Across the docking direction the strip spans all that is left.
        S.Bottom = R.Top + m.cy + extraH;
        R.Top += S.Height();
        break;
    case laBottom:
        S.Top = R.Bottom - m.cy - extraH;
        R.Bottom -= S.Height();
        break;
    case laLeft:
        S.Right = R.Left + m.cx + extraW;
        R.Left += S.Width();
        break;
    case laRight:
        S.Left = R.Right - m.cx - extraW;
        R.Right -= S.Width();
        break;
    case laClient:
        // The client item has taken everything through the copy in S, so a second client item gets
        // an empty rectangle.
        R = TRect{};
        break;
    }
    // Rect must be set before Arrange, which divides it among the children.
    Rect = S;
    Arrange();
}

void TORVOLayoutCustomItem::Changed()
{
    // The ancestors' cached sizes also depend on this item; TORVOLayoutBox::GetMinSize drops those
    // of the whole tree before it measures.
    DropCachedSizes();
    FBox->Realign();
}

void TORVOLayoutCustomItem::DropCachedSizes()
{
    for (TORVOLayoutCustomItem* child : FChildren)
        child->DropCachedSizes();
}

// --- TORVOLayoutItem ------------------------------------------------------------------------

TORVOLayoutItem::~TORVOLayoutItem()
{
    // Both calls need a live control. One that was freed earlier has been cleared by
    // ReleaseControl, so they are skipped for it.
    Unhook();
    if (FControl)
        Box()->Unwatch(FControl);
}

void TORVOLayoutItem::Unhook()
{
    if (FHooked && FControl)
        FControl->SetWindowProc(FSavedWndProc);
    FHooked = false;
    FSavedWndProc = nullptr;
}

void TORVOLayoutItem::SetControl(TControl* AControl)
{
    if (AControl == FControl)
        return;
    if (FControl) {
        // Unhook works on FControl, so it has to run before the new control is stored.
        Unhook();
        Box()->Unwatch(FControl);
    }
    FControl = AControl;
    if (FControl) {
        Box()->Watch(FControl);
        // Without a control ControlName keeps its text, so a name the host could not find at
        // loading is still there when the layout is saved.
        ControlName = FControl->Name();
        // Only controls that report their own minimum are hooked; size and visibility changes of
        // others do not start a realign from here.
        if (Supports<IORVOLayoutMinSize>(FControl)) {
            FSavedWndProc = FControl->WindowProc();
            FControl->SetWindowProc([this](TMessage& AMessage) { HookedWndProc(AMessage); });
            FHooked = true;
        }
    }
    Changed();
}

void TORVOLayoutItem::HookedWndProc(TMessage& AMessage)
{
    // The control's own handling always comes first.
    if (FSavedWndProc)
        FSavedWndProc(AMessage);
    // Read only now, because the control's own handling may have led to ReleaseControl.
    TControl* control = FControl;
    if (!control)
        return;
    const TSize size{control->Width(), control->Height()};
    if (AMessage.Msg == WM_WINDOWPOSCHANGED) {
        if (!control->Visible())
            SavedSize = size;
        else if (control->Parent() && size != TSize{Rect.Width(), Rect.Height()})
            Box()->Realign();
    } else if (AMessage.Msg == CM_VISIBLECHANGED) {
        // WParam is nonzero when the control is being shown. Hidden at 300 by 200, it is
        // remembered with that size; shown again, it becomes pending and is measured at no less
        // than 300 by 200 in one pass.
        if (AMessage.WParam != 0) {
            Box()->SetPendingControl(control);
        } else {
            SavedSize = size;
            Box()->SetPendingControl(nullptr);
        }
    }
}

void TORVOLayoutItem::ReleaseControl()
{
    // No Unwatch here: ControlFreed, the caller, has already erased the control's entry.
    // ControlName stays, so the item can still be saved under it.
    Unhook();
    FControl = nullptr;
    DropCachedSizes();
}

UnicodeString TORVOLayoutItem::GetControlName() const
{
    return FControl ? UnicodeString(FControl->Name()) : ControlName;
}

bool TORVOLayoutItem::IsVisible()
{
    // An item without a control is a mere container and always counts as visible.
    return !FControl || FControl->Visible();
}

void TORVOLayoutItem::Arrange()
{
    if (!IsVisible())
        return;
    Integer extra = 0;
    // A visible client child absorbs the surplus by itself; only without one is the width shared
    // out.
    const bool hasClient = std::any_of(FChildren.begin(), FChildren.end(), [](TORVOLayoutCustomItem* AChild) {
        return AChild->Align() == laClient && AChild->IsVisible();
    });
    if (!FChildren.empty() && !hasClient) {
        const Integer growing = CountGrowing().Horizontal;
        // Narrower than the minimum (a host's correction) shares nothing.
        if (growing != 0)
            extra = std::max(0, (Rect.Width() - GetCachedMinSize().cx) / growing);
    }
    TRect remaining = Rect;
    for (TORVOLayoutCustomItem* child : FChildren)
        child->Place(remaining, extra, 0);
    if (FControl)
        FControl->SetBoundsRect(Rect);
}

TSize TORVOLayoutItem::GetMinSize()
{
    if (!IsVisible())
        return {};
    Integer rowWidth = 0, rowHeight = 0, stackWidth = 0, stackHeight = 0;
    for (TORVOLayoutCustomItem* child : FChildren) {
        if (!child->IsVisible())
            continue;
        const TSize size = child->GetCachedMinSize();
        // Top and bottom children add up in height and share the widest width; left, right and
        // client ones add up in width and share the tallest height. Top 100x20, left 50x60 and
        // client 80x40 give a stack of 100x20 and a row of 130x60, together 130x80. The item's own
        // control can only raise that.
        if (child->Align() == laTop || child->Align() == laBottom) {
            stackHeight += size.cy;
            stackWidth = std::max(stackWidth, size.cx);
        } else {
            rowWidth += size.cx;
            rowHeight = std::max(rowHeight, size.cy);
        }
    }
    const TSize control = GetControlSize();
    return {std::max({rowWidth, stackWidth, control.cx}), std::max(rowHeight + stackHeight, control.cy)};
}

TSize TORVOLayoutItem::GetCachedMinSize()
{
    if (!FCachedValid) {
        FCachedMinSize = GetMinSize();
        FCachedValid = true;
        // The saved size enters only when the cache is filled, so it takes effect or wears off
        // only after DropCachedSizes.
        if (FControl && Box()->IsPending(FControl)) {
            FCachedMinSize.cx = std::max(FCachedMinSize.cx, SavedSize.cx);
            FCachedMinSize.cy = std::max(FCachedMinSize.cy, SavedSize.cy);
        }
    }
    return FCachedMinSize;
}

void TORVOLayoutItem::DropCachedSizes()
{
    FCachedValid = false;
    TORVOLayoutCustomItem::DropCachedSizes();
}

TSize TORVOLayoutItem::GetControlSize()
{
    if (!FControl)
        return {};
    try {
        TComPtr<IORVOLayoutMinSize> minSize;
        if (Supports(FControl, minSize)) {
            TSize size;
            minSize->GetMinSize(size.cx, size.cy);
            return size;
        }
        // Without the interface the control's current size serves as its minimum.
        return {FControl->Width(), FControl->Height()};
    } catch (const std::exception&) {
        throw Exception(FControl->ClassName() + FControl->Name());
    }
}

// --- TORVOLayoutBox -------------------------------------------------------------------------


TORVOLayoutBox::TORVOLayoutBox(IORVOLayoutControl* AHost, TORVOLayoutItemMaker AItemMaker)
    : FHost(AHost), FItemMaker(AItemMaker),
      FWatcher(New<TORVOLayoutWatcher>([this](TControl* AControl) { ControlFreed(AControl); }))
{
    // The root has no parent, so it cannot be moved or removed. SetAlign asks for a realign, which
    // is refused because Enabled is still false, so the host is not called from here.
    FRoot = CreateItem(nullptr);
    FRoot->SetAlign(laClient);
}

TORVOLayoutBox::~TORVOLayoutBox()
{
    // The order matters: disabling stops realigns over a half-freed tree, and the watcher goes
    // last because the items' destructors call Unwatch, which uses it.
    Enabled = false;
    Free(FRoot);
    Free(FWatcher);
}

TORVOLayoutCustomItem* TORVOLayoutBox::CreateItem(TORVOLayoutCustomItem* AParent)
{
    return FItemMaker ? FItemMaker(this, AParent) : New<TORVOLayoutItem>(this, AParent);
}

bool TORVOLayoutBox::CanRealign() const
{
    return FRoot && Enabled && FUpdateCount == 0;
}

TSize TORVOLayoutBox::GetMinSize()
{
    // An item drops only its own and its descendants' sizes when it changes, so its ancestors are
    // brought up to date here.
    FRoot->DropCachedSizes();
    TSize size = FRoot->GetCachedMinSize();
    TRect padding{};
    FHost->GetPadding(padding);
    return {size.cx + padding.Left + padding.Right, size.cy + padding.Top + padding.Bottom};
}

void TORVOLayoutBox::GetSizes(TSize& AMinimum, TSize& AConstraint, Byte& AGrowing)
{
    AMinimum = GetMinSize();
    AConstraint = AMinimum;
    const TORVOLayoutGrowing growing = FRoot->CountGrowing();
    AGrowing = (growing.Horizontal > 0 ? lfResizeW : 0) | (growing.Vertical > 0 ? lfResizeH : 0);
    if (!FPendingControls.empty()) {
        // A control just shown gets its earlier size back once; the window's
        // constraints do not keep it.
        FPendingControls.clear();
        // Measuring again also refills the caches without the saved sizes. Arrange subtracts these
        // smaller minimums, so the width regained becomes surplus to share.
        AConstraint = GetMinSize();
    }
}

TRect TORVOLayoutBox::CalcBounds(const TSize& AMinimum, Byte AGrowing)
{
    TRect bounds{};
    FHost->GetBoundsRect(bounds);
    // A growing direction keeps the host's size if it is large enough, a fixed one takes exactly
    // the minimum. A host 500 wide with a minimum of 300 stays at 500 or shrinks to 300.
    const Integer width = AGrowing & lfResizeW ? std::max(bounds.Width(), AMinimum.cx) : AMinimum.cx;
    const Integer height = AGrowing & lfResizeH ? std::max(bounds.Height(), AMinimum.cy) : AMinimum.cy;
    return {bounds.Left, bounds.Top, bounds.Left + width, bounds.Top + height};
}

void TORVOLayoutBox::PlaceItems(const TRect& ABounds)
{
    TRect client{0, 0, ABounds.Width(), ABounds.Height()};
    FHost->AdjustClientRect(client);
    // The root is a client item and takes the whole rectangle the host has left after its
    // adjustment.
    FRoot->Place(client, 0, 0);
    FHost->AfterRealign();
}

void TORVOLayoutBox::Realign()
{
    if (!CanRealign())
        return;
    // Moving the host and the controls can send messages that call Realign again; the raised count
    // makes those calls return.
    ++FUpdateCount;
    try {
        TSize minimum, constraint;
        Byte growing = 0;
        GetSizes(minimum, constraint, growing);
        FHost->SetMinSize(constraint);
        TRect bounds = CalcBounds(minimum, growing);
        FHost->SetBoundsRect(bounds);
        // The host may have settled on other bounds than those asked for, and the items must fit
        // the real ones.
        FHost->GetBoundsRect(bounds);
        PlaceItems(bounds);
    } catch (...) {
        // Lowered directly and not by EndUpdate, which would realign again without end. If the
        // count stayed up, later realigns would be refused.
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
}

void TORVOLayoutBox::BeginUpdate()
{
    ++FUpdateCount;
}

void TORVOLayoutBox::EndUpdate()
{
    // Each call must match a BeginUpdate. Below 0 CanRealign refuses just as it does above.
    if (--FUpdateCount == 0)
        Realign();
}

void TORVOLayoutBox::SetPendingControl(TControl* AControl)
{
    FPendingControls.clear();
    if (AControl)
        FPendingControls.push_back(AControl);
    // If the realign is refused now, the control stays pending until a later one runs.
    Realign();
}

bool TORVOLayoutBox::IsPending(TControl* AControl) const
{
    return std::find(FPendingControls.begin(), FPendingControls.end(), AControl) != FPendingControls.end();
}

TORVOLayoutCustomItem* TORVOLayoutBox::ItemAt(Integer X, Integer Y)
{
    return FRoot->HitTest({X, Y});
}

void TORVOLayoutBox::Watch(TControl* AControl)
{
    // Several items may bind one control; the first registers the notification and the last one in
    // Unwatch removes it.
    if (++FWatched[AControl] == 1)
        AControl->FreeNotification(FWatcher);
}

void TORVOLayoutBox::Unwatch(TControl* AControl)
{
    auto it = FWatched.find(AControl);
    // A control that ControlFreed has already erased is not found, and nothing happens.
    if (it != FWatched.end() && --it->second == 0) {
        FWatched.erase(it);
        AControl->RemoveFreeNotification(FWatcher);
    }
}

void TORVOLayoutBox::ControlFreed(TControl* AControl)
{
    // The entry goes whatever its count, since the control is lost to all items at once.
    FWatched.erase(AControl);
    FPendingControls.erase(std::remove(FPendingControls.begin(), FPendingControls.end(), AControl),
                           FPendingControls.end());
    // The control is on its way out: no realign now, the next change does it.
    ForEachDescendant(FRoot, [&](TORVOLayoutCustomItem* AItem) {
        if (auto* item = dynamic_cast<TORVOLayoutItem*>(AItem); item && item->Control() == AControl)
            item->ReleaseControl();
    });
}

void TORVOLayoutBox::LoadFromXML(TMyXMLDocument* ADocument)
{
    BeginUpdate();
    try {
        FRoot->Clear();
        LoadItems(FRoot, ADocument->Root);
    } catch (...) {
        // The old items are already gone, so a failed load leaves the part read so far, and that
        // part is laid out.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TORVOLayoutBox::LoadItems(TORVOLayoutCustomItem* AParent, TMyXMLNode* ANode)
{
    // The reader caps the document's depth, so this recursion is bounded.
    std::vector<std::pair<Integer, TMyXMLNode*>> elements;
    for (Integer i = 0; i < ANode->GetCount(); ++i)
        elements.emplace_back(LevelOf(ANode->GetChild(i)), ANode->GetChild(i));
    // Levels must arrive in ascending order because SetLevel is capped by the siblings present. If
    // 2 came before 1, the first item would be set to 0 and the second to place 1, behind it.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    for (const auto& [level, element] : elements) {
        auto* item = AParent->AddChild(LayoutAlignFromName(element->ReadAttribute("Align")));
        item->SetLevel(level);
        if (auto* bound = dynamic_cast<TORVOLayoutItem*>(item)) {
            // Set before the lookup, so the name survives when the host finds no such control.
            bound->ControlName = element->ReadAttribute("Control");
            bound->SetControl(FHost->FindControl(bound->ControlName));
        }
        // The alignment is already set, so for a client item this has no effect.
        item->SetFlags((element->ReadAttribute("ResizeW") == u"1" ? lfResizeW : 0) |
                       (element->ReadAttribute("ResizeH") == u"1" ? lfResizeH : 0));
        LoadItems(item, element);
    }
}

void TORVOLayoutBox::SaveToXML(TMyXMLDocument* ADocument)
{
    SaveItems(FRoot, ADocument->Root, ADocument);
}

void TORVOLayoutBox::SaveItems(TORVOLayoutCustomItem* AItem, TMyXMLNode* ANode, TMyXMLDocument* ADocument)
{
    for (Integer i = 0; i < AItem->GetCount(); ++i) {
        TORVOLayoutCustomItem* child = AItem->GetChild(i);
        TMyXMLNode* element = ANode->AddChild("item");
        element->WriteAttribute("Align", WideToAnsi(LayoutAlignName(child->Align())));
        // The level carries the order among siblings of one alignment; the order of the elements
        // need not, because LoadItems sorts them.
        element->WriteAttribute("Level", WideToAnsi(IntToStr(child->Level())));
        if (child->Flags() & lfResizeW)
            element->WriteAttribute("ResizeW", "1");
        if (child->Flags() & lfResizeH)
            element->WriteAttribute("ResizeH", "1");
        if (auto* bound = dynamic_cast<TORVOLayoutItem*>(child); bound && !bound->GetControlName().empty())
            element->WriteAttribute("Control", DocumentText(ADocument, bound->GetControlName()));
        SaveItems(child, element, ADocument);
    }
}

} // namespace v2
