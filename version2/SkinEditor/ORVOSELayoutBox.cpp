/*
 * Hosts a tree of layout items inside a window control and, in design mode, lets the mouse drag
 * them to other sides of their parent. A press is hit-tested by the engine, selects the item and
 * starts the drag helper, which rewrites the item's align and level while the pointer moves. Size
 * changes arrive through Dispatch and run the align helper, then the engine. The selected and
 * dragged items are plain pointers into the tree, so they are dropped before the code here removes
 * what they point at.
 */
#include "version2/SkinEditor/ORVOSELayoutBox.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/Stream.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/SystemSettings.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSELayoutItem)
IMPLEMENT_CLASS(TORVOSELayoutDragHelper)
IMPLEMENT_CLASS(TORVOSELayoutBox, [](TClassBuilder<TORVOSELayoutBox>& c) { c.Implements<IORVOLayoutControl>(); })

namespace {

constexpr Integer DesignMinSize = 60;
// Depth in pixels of the strip inside each edge of the parent that counts as that side during a
// drag.
constexpr Integer EdgeBand = 15;
constexpr TColor LeafColor = 14804712;

// Children come before their parent, so nested groups with a single child fold up in one pass of
// Collapse.
template <class F>
void ForEachItemChildrenFirst(TORVOLayoutCustomItem* AItem, const F& AFunction)
{
    // A copy: the function may take children out of the item.
    std::vector<TORVOLayoutCustomItem*> children;
    for (Integer i = 0; i < AItem->GetCount(); ++i)
        children.push_back(AItem->GetChild(i));
    for (TORVOLayoutCustomItem* child : children)
        ForEachItemChildrenFirst(child, AFunction);
    AFunction(AItem);
}

// Depth-first search that returns the first match. An item matches by control pointer or by name
// ignoring case, so one whose control is not attached is still found. AItem itself is not tested.
TORVOLayoutCustomItem* FindPlacing(TORVOLayoutCustomItem* AItem, TControl* AControl)
{
    for (Integer i = 0; i < AItem->GetCount(); ++i) {
        TORVOLayoutCustomItem* child = AItem->GetChild(i);
        if (auto* item = dynamic_cast<TORVOLayoutItem*>(child))
            if (item->Control() == AControl || WideSameText(item->GetControlName(), AControl->Name()))
                return child;
        if (TORVOLayoutCustomItem* found = FindPlacing(child, AControl))
            return found;
    }
    return nullptr;
}

UnicodeString DisplayName(TORVOLayoutCustomItem* AItem)
{
    auto* item = dynamic_cast<TORVOLayoutItem*>(AItem);
    return item ? item->GetControlName() : UnicodeString();
}

} // namespace

// --- Item -------------------------------------------------------------------------------------

TSize TORVOSELayoutItem::GetMinSize()
{
    // In design mode a 20 by 100 item reports 60 by 100, so a tiny or empty one can still be seen
    // and grabbed.
    const TSize size = TORVOLayoutItem::GetMinSize();
    if (!FOwner->DesignTimeMode())
        return size;
    return {std::max(size.cx, DesignMinSize), std::max(size.cy, DesignMinSize)};
}

// --- Drag helper ------------------------------------------------------------------------------

void TORVOSELayoutDragHelper::Start(TORVOLayoutCustomItem* AItem, const TPoint& AFrom)
{
    FItem = AItem;
    FFrom = AFrom;
    FMoved = false;
    FDragging = AItem != nullptr;
    FBox->Invalidate();
}

void TORVOSELayoutDragHelper::Stop()
{
    // MouseUp calls this on every release, so the box repaints only when a drag was really on.
    const bool was = FDragging;
    FDragging = false;
    FItem = nullptr;
    if (was)
        FBox->Invalidate();
}

void TORVOSELayoutDragHelper::MoveTo(const TPoint& APoint)
{
    // The root has no parent to move within, and a laClient item is never dragged to a side.
    TORVOLayoutCustomItem* parent = FItem ? FItem->Parent() : nullptr;
    if (!FDragging || !parent || FItem->Align() == laClient)
        return;
    // A click is no drag: the pointer must first leave the system's threshold.
    FMoved = FMoved || std::abs(APoint.X - FFrom.X) > GetSystemMetrics(SM_CXDRAG) ||
             std::abs(APoint.Y - FFrom.Y) > GetSystemMetrics(SM_CYDRAG);
    // FMoved stays set once the threshold is passed, so coming back near the starting point does
    // not suspend the drag.
    TORVOLayoutCustomItem* over = FBox->Engine()->ItemAt(APoint.X, APoint.Y);
    if (!FMoved || over == FItem)
        return;
    // Over a neighbour that has a side, the item takes that neighbour's align and level. Otherwise
    // the parent's edges decide and the level is 0.
    TORVOLayoutAlign align = FItem->Align();
    Integer level = 0;
    if (over && over != FBox->Engine()->Root() && over->Align() != laClient) {
        align = over->Align();
        level = over->Level();
    } else {
        // Later tests win in the corners. In a parent 200 wide and 100 high, (10, 50) gives
        // laLeft, (10, 5) gives laTop and (190, 90) gives laBottom; (100, 50) keeps the item's own
        // align.
        const TRect& r = parent->Rect;
        if (r.Left <= APoint.X && APoint.X <= r.Left + EdgeBand)
            align = laLeft;
        if (r.Top <= APoint.Y && APoint.Y <= r.Top + EdgeBand)
            align = laTop;
        if (r.Right - EdgeBand <= APoint.X && APoint.X <= r.Right)
            align = laRight;
        if (r.Bottom - EdgeBand <= APoint.Y && APoint.Y <= r.Bottom)
            align = laBottom;
    }
    // Mouse moves come in a stream; without this test each one would lay out again and raise
    // OnAlignmentChanged for nothing.
    if (align == FItem->Align() && level == FItem->Level())
        return;
    FBox->BeginUpdate();
    FItem->SetAlign(align);
    FItem->SetLevel(level);
    FBox->EndUpdate();
    if (FBox->OnAlignmentChanged)
        FBox->OnAlignmentChanged(FBox);
}

// --- Box --------------------------------------------------------------------------------------

TORVOSELayoutBox::TORVOSELayoutBox(TComponent* AOwner)
    : TCustomControl(AOwner), FDragHelper(New<TORVOSELayoutDragHelper>(this)),
      FAlignHelper(New<TORVOSkinAlignHelper>(this))
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    SetDoubleBuffered(true);
    SetShowHint(true);
    // The factory has the engine build TORVOSELayoutItem objects that know this box, which is how
    // the design-time minimum reaches the layout.
    FEngine = New<TORVOLayoutBox>(static_cast<IORVOLayoutControl*>(this),
                                  [](TORVOLayoutBox* ABox, TORVOLayoutCustomItem* AParent) -> TORVOLayoutCustomItem* {
                                      auto* owner = dynamic_cast<TORVOSELayoutBox*>(ABox->Host());
                                      return New<TORVOSELayoutItem>(ABox, AParent, owner);
                                  });
    FEngine->Enabled = true;
}

TORVOSELayoutBox::~TORVOSELayoutBox()
{
    // Leaves the registry first, so a lookup cannot return a box whose engine is already gone.
    LayoutBoxes()->Remove(this);
    FSelectedItem = nullptr;
    Free(FEngine);
    Free(FAlignHelper);
    Free(FDragHelper);
}

void TORVOSELayoutBox::Loaded()
{
    TCustomControl::Loaded();
    // Removing first keeps a single entry, under the current name, if Loaded runs more than once.
    LayoutBoxes()->Remove(this);
    LayoutBoxes()->Add(this, Name());
}

void TORVOSELayoutBox::SetDesignTimeMode(bool AValue)
{
    if (AValue == FDesignTimeMode)
        return;
    FDesignTimeMode = AValue;
    if (!AValue)
        FDragHelper->Stop();
    // The items' minimum changes with the mode.
    Realign();
    Invalidate();
}

void TORVOSELayoutBox::LoadLayout(const AnsiString& AText)
{
    TMyXMLDocument document;
    document.LoadFromString(AText);
    // Both the selection and the drag point into the old tree, so they go before the engine loads.
    FSelectedItem = nullptr;
    FDragHelper->Stop();
    FEngine->LoadFromXML(&document);
    if (OnLoaded)
        OnLoaded(this);
}

AnsiString TORVOSELayoutBox::SaveLayout()
{
    TMyXMLDocument document;
    FEngine->SaveToXML(&document);
    TMemoryStream stream;
    document.SaveToStream(&stream);
    // The stream's memory has no terminating zero, so the length is passed along.
    return AnsiString(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void TORVOSELayoutBox::Clear()
{
    FSelectedItem = nullptr;
    FDragHelper->Stop();
    FEngine->Root()->Clear();
}

void TORVOSELayoutBox::Realign()
{
    // The engine runs last, so its placement stands over the base class's own alignment.
    TCustomControl::Realign();
    FEngine->Realign();
}

void TORVOSELayoutBox::Collapse()
{
    ForEachItemChildrenFirst(FEngine->Root(), [this](TORVOLayoutCustomItem* AItem) {
        TORVOLayoutCustomItem* parent = AItem->Parent();
        // Only groups with exactly one child fold; the root has no parent and stays.
        if (!parent || AItem->GetCount() != 1)
            return;
        if (AItem == FSelectedItem)
            FSelectedItem = nullptr;
        if (AItem == FDragHelper->Item())
            FDragHelper->Stop();
        // The child takes the group's place among its parent's items.
        TORVOLayoutCustomItem* child = AItem->GetChild(0);
        // Say a laTop group of level 1 holds only item A: A moves up to the group's parent as
        // laTop, level 1. The child must leave before the group is removed, or it would go with
        // it.
        const TORVOLayoutAlign align = AItem->Align();
        const Integer level = AItem->Level();
        child->MoveTo(parent);
        child->SetAlign(align);
        child->SetLevel(level);
        AItem->RemoveFromParent();
    });
    Realign();
}

void TORVOSELayoutBox::RemoveControl(TControl* AControl)
{
    if (!AControl)
        return;
    if (TORVOLayoutCustomItem* item = FindPlacing(FEngine->Root(), AControl)) {
        if (item == FSelectedItem)
            FSelectedItem = nullptr;
        if (item == FDragHelper->Item())
            FDragHelper->Stop();
        item->RemoveFromParent();
    }
    // Taking an item out may leave its group with one child. This also runs when nothing was
    // found, so the box is realigned either way.
    Collapse();
}

void TORVOSELayoutBox::SelectItem(TORVOLayoutCustomItem* AItem)
{
    // Null clears the selection, and the handler is told of that too.
    FSelectedItem = AItem;
    if (OnSelectItem)
        OnSelectItem(this, AItem);
    Invalidate();
}

bool TORVOSELayoutBox::IsEditable()
{
    // Editable unless a handler says otherwise.
    bool editable = true;
    if (OnIsEditable)
        OnIsEditable(this, editable);
    return editable;
}

void TORVOSELayoutBox::EndUpdate()
{
    // Updates nest; only the outermost end repaints.
    FEngine->EndUpdate();
    if (FEngine->UpdateCount() == 0)
        Invalidate();
}

TControl* TORVOSELayoutBox::FindControl(const UnicodeString& AName)
{
    // The box's own children win over a component of the same name in the owner.
    for (Integer i = 0; i < ControlCount(); ++i)
        if (WideSameText(Controls(i)->Name(), AName))
            return Controls(i);
    // A design-time box is an editor's copy: its owner's components are the
    // editor's own controls, never the skin's, whatever their names.
    TComponent* owner = FDesignTimeMode ? nullptr : Owner();
    return owner ? dynamic_cast<TControl*>(owner->FindComponent(AName)) : nullptr;
}

void TORVOSELayoutBox::SetMinSize(const TSize& ASize)
{
    // A maximum of 0 means no limit. With a size of 300 by 200 and only horizontal growing, the
    // width runs from 300 upwards and the height is fixed at 200.
    const TORVOLayoutGrowing growing = FEngine->Root()->CountGrowing();
    TSizeConstraints* c = Constraints();
    c->SetMinHeight(ASize.cy);
    c->SetMinWidth(ASize.cx);
    c->SetMaxHeight(growing.Vertical > 0 ? 0 : ASize.cy);
    c->SetMaxWidth(growing.Horizontal > 0 ? 0 : ASize.cx);
}

void TORVOSELayoutBox::Dispatch(TMessage& AMessage)
{
    // The base class goes first, so Width and Height already hold the new size below.
    TCustomControl::Dispatch(AMessage);
    if (AMessage.Msg != WM_WINDOWPOSCHANGED)
        return;
    const TSize size{Width(), Height()};
    // The message also comes for moves and changes of stacking order, which need no new layout.
    if (size == FLastSize)
        return;
    // Growing from 300 by 200 to 320 by 190 hands the align helper 20 and -10. FLastSize is
    // updated before the realigns, so a nested message of the same size stops at the test above.
    const Integer dw = size.cx - FLastSize.cx, dh = size.cy - FLastSize.cy;
    FLastSize = size;
    FAlignHelper->Realign(dw, dh);
    FEngine->Realign();
}

void TORVOSELayoutBox::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(ClientRect());
    if (!FDesignTimeMode)
        return;
    PaintItems(FEngine->Root());
    if (FDragHelper->Dragging()) {
        canvas->Brush()->SetColor(clBlack);
        TRect r = FDragHelper->Item()->Rect;
        // Three nested one-pixel frames make a border three pixels thick.
        for (Integer i = 0; i < 3; ++i) {
            canvas->FrameRect(r);
            r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        }
    } else if (FSelectedItem) {
        TORVOSEDesignHelper::DrawSelectionFrame(canvas, FSelectedItem->Rect);
    }
}

void TORVOSELayoutBox::PaintItems(TORVOLayoutCustomItem* AItem)
{
    for (Integer i = 0; i < AItem->GetCount(); ++i)
        PaintItems(AItem->GetChild(i));
    // Only leaves are drawn; groups and the root show through their children.
    if (AItem->GetCount() > 0 || AItem == FEngine->Root())
        return;
    TCanvas* canvas = Canvas();
    TRect r = AItem->Rect;
    // The inset of one pixel leaves a gap of two between touching leaves.
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(LeafColor);
    canvas->FillRect(r);
    canvas->Brush()->SetColor(clBlack);
    canvas->FrameRect(r);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clBlack);
    RECT text = ToRECT(r);
    const UnicodeString caption = u"(" + DisplayName(AItem) + u")";
    DrawTextW(canvas->Handle(), caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TORVOSELayoutBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    TORVOLayoutCustomItem* item = FEngine->ItemAt(X, Y);
    // A press on the bare root keeps the current selection. Any button selects an item, in either
    // mode, but only the left one in design mode starts a drag.
    if (item == FEngine->Root())
        item = nullptr;
    if (item)
        SelectItem(item);
    if (Button == mbLeft && FDesignTimeMode && item)
        FDragHelper->Start(item, {X, Y});
}

void TORVOSELayoutBox::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDragHelper->Dragging())
        FDragHelper->MoveTo(TPoint{X, Y});
}

void TORVOSELayoutBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    // MoveTo has already changed the layout along the way, so releasing the button has nothing
    // left to apply.
    FDragHelper->Stop();
}

} // namespace v2
