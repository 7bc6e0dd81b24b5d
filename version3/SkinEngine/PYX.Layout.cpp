/*
 * Arranges a tree of items inside a window: children are docked to the top, bottom, left and right
 * in that order, and client items take what is left. Size constraints are gathered from the leaves
 * up and cached per item, while bounds are handed down from the root by Realign, SetBounds,
 * BoundsChanged and Calculate. A change drops the caches on its way up to the root, which raises
 * OnChanged once no update lock is open. Paint draws nothing until the root has been given bounds
 * again.
 */
#include "version3/SkinEngine/PYX.Layout.h"

#include <algorithm>
#include <limits>

#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"
#include "version3/NUX/NUX.Geometry.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXLayoutCustomItem, [](TClassBuilder<TPYXLayoutCustomItem>& c) {
    using S = TPYXLayoutCustomItem;
    // The defaults given here and for TPYXLayoutItem repeat the values SetDefaults writes; change
    // both together.
    c.Property(u"AllowResizeByHeight", &S::AllowResizeByHeight, &S::SetAllowResizeByHeight).Default(true);
    c.Property(u"AllowResizeByWidth", &S::AllowResizeByWidth, &S::SetAllowResizeByWidth).Default(true);
    c.Property(u"AutoSize", &S::AutoSize, &S::SetAutoSize).Default(true);
    c.Property(u"SizeMaximal", &S::SizeMaximal, &S::SetSizeMaximal);
    c.Property(u"SizeMinimal", &S::SizeMinimal, &S::SetSizeMinimal).Stored(&S::IsSizeMinimalStored);
})
IMPLEMENT_CLASS(TPYXLayoutItem, [](TClassBuilder<TPYXLayoutItem>& c) {
    using S = TPYXLayoutItem;
    c.Property(u"Alignment", &S::Alignment, &S::SetAlignment).Default(laTop);
    c.Property(u"AlignmentLevel", &S::AlignmentLevel, &S::SetAlignmentLevel).Default(0);
    c.Property(u"AlignmentMargins", &S::AlignmentMargins, &S::SetAlignmentMargins);
    c.Property(u"AutoHide", &S::AutoHide, &S::SetAutoHide).Default(false);
    c.Property(u"AutoHideParentSizeThreshold", &S::AutoHideParentSizeThreshold, &S::SetAutoHideParentSizeThreshold)
        .Default(0);
    // Not stored, because SchemaSave writes the children in list order and SchemaLoad adds them
    // back in that order.
    c.Property(u"ZOrder", &S::ZOrder, &S::SetZOrder).Stored(false);
})
IMPLEMENT_CLASS(TPYXLayout)

namespace {

// Only the auto-hide step may show an item without making its stored size a
// minimum.
Integer GCalculating = 0;

constexpr TPYXLayoutAlignment AllAlignments[] = {laTop, laBottom, laLeft, laRight, laClient};

// 0 for the root, 2 for top and bottom items (a horizontal strip), 1 for
// left and right ones; a client item has its parent's.
Integer Direction(TPYXLayoutCustomItem* AItem)
{
    while (AItem->Parent() && AItem->Alignment() == laClient)
        AItem = AItem->Parent();
    if (!AItem->Parent())
        return 0;
    return AItem->Alignment() == laTop || AItem->Alignment() == laBottom ? 2 : 1;
}

// Sizes and margins come from skin files: sums are taken in 64 bits and
// kept to the 32-bit range.
Integer Sum(Int64 A, Int64 B, Int64 C = 0)
{
    return Integer(std::clamp<Int64>(A + B + C, std::numeric_limits<Integer>::min(),
                                     std::numeric_limits<Integer>::max()));
}
// The second operand is widened before it is negated, as the lowest 32-bit value has no 32-bit
// negative. Edges at -2,000,000,000 and 2,000,000,000 give 4,000,000,000, which is kept to
// 2,147,483,647.
Integer Width(const TRect& R) { return Sum(R.Right, -Int64(R.Left)); }
Integer Height(const TRect& R) { return Sum(R.Bottom, -Int64(R.Top)); }

TRect Deflated(const TRect& R, const TRect& AMargins)
{
    return {Sum(R.Left, AMargins.Left), Sum(R.Top, AMargins.Top), Sum(R.Right, -Int64(AMargins.Right)),
            Sum(R.Bottom, -Int64(AMargins.Bottom))};
}

// The constraints one group of children adds up to.
struct TGroup {
    bool HasItems = false;
    // Set when some item limits its size across the group; without it Max says nothing.
    bool Bounded = false;
    // Set when a client item has no maximum along the group, or AutoSize is off, so that SumMax is
    // no limit.
    bool Open = false;
    Integer Min = 0;    // across the group
    Integer Max = 0;    // across the group
    Integer SumMin = 0; // along the group
    Integer SumMax = 0; // along the group
};

} // namespace

// --- Items ----------------------------------------------------------------------------------

TPYXLayoutCustomItem::TPYXLayoutCustomItem(TComponent* AOwner) : TPYXComponent(AOwner) {}

void TPYXLayoutCustomItem::AfterConstruction()
{
    TPYXComponent::AfterConstruction();
    // Called here and not in the constructor, where a virtual call would not reach the SetDefaults
    // of a derived class.
    SetDefaults();
}

void TPYXLayoutCustomItem::BeforeDestruction()
{
    // Set before the children go, so that ItemsChanged does not renumber or report a tree that is
    // being taken down.
    FDestroying = true;
    // Each freed child takes itself out through RemoveItem in its own BeforeDestruction; that is
    // what lowers Count() and ends the loop.
    while (Count() > 0)
        Free(GetItem(Count() - 1));
    if (FParent)
        FParent->RemoveItem(this);
    FParent = nullptr;
    TPYXComponent::BeforeDestruction();
}

TPYXLayoutCustomItem::~TPYXLayoutCustomItem() { delete FItems; }

TWinControl* TPYXLayoutCustomItem::GetScene() { return FParent ? FParent->GetScene() : nullptr; }

TPYXLayout* TPYXLayoutCustomItem::GetLayout() { return FParent ? FParent->GetLayout() : nullptr; }

void TPYXLayoutCustomItem::Changed(TPYXLayoutChanges AChanges)
{
    // Both flags go here and, through FParent, on each ancestor up to the root. Siblings and
    // children keep their cached constraints, which do not depend on this item.
    FState.Exclude(lisConstraints);
    FState.Exclude(lisCalculated);
    if (FParent)
        FParent->Changed({lcSize});
    // Ancestors are told lcSize, so the structure notice goes out just for the item where the
    // change began.
    if (AChanges.Contains(lcStruct))
        TPYXDesignHelper::NotifyStructureChanged(this);
    Invalidate();
}

void TPYXLayoutCustomItem::SetDefaults()
{
    FAlignment = laTop;
    FAlignmentLevel = 0;
    FAlignmentMargins = {};
    FAutoSize = true;
    FVisible = true;
    FAllowResizeByHeight = true;
    FAllowResizeByWidth = true;
    // A zero maximum means no limit, a zero minimum no demand.
    FSizeMaximal = {};
    FSizeMinimal = {};
    FStoredSize = {};
}

bool TPYXLayoutCustomItem::CanStoreSize() { return FParent ? FParent->CanStoreSize() : true; }

void TPYXLayoutCustomItem::CalculateConstraints(TPYXConstraints& AConstraints)
{
    AConstraints.Clear();
    // Group v holds the items stacked by height (top, bottom, client), group h those side by side
    // (left, right, client). Client items are in both, as they border on both kinds.
    TGroup v, h;
    for (Integer i = 0; i < Count(); ++i) {
        TPYXLayoutCustomItem* child = GetItem(i);
        if (!child->Visible())
            continue;
        const TPYXConstraints& c = child->GetConstraints();
        const TPYXLayoutAlignment a = child->Alignment();
        // An auto-hide child asks for nothing, so that the parent can shrink below the child's
        // size and reach the threshold at which Calculate hides it.
        const Integer minH = child->AutoHide() ? 0 : c.MinHeight;
        const Integer minW = child->AutoHide() ? 0 : c.MinWidth;
        if (a == laTop || a == laBottom || a == laClient) {
            v.HasItems = true;
            v.Bounded = v.Bounded || c.MaxWidth != 0;
            v.Open = v.Open || (a == laClient && c.MaxHeight == 0);
            // A client's minimum is left to group h. The minimum height adds both groups, so
            // counting it here too would count it twice.
            if (a != laClient) {
                v.Min = std::max(v.Min, minW);
                v.Max = std::max(v.Max, c.MaxWidth);
                v.SumMin = Sum(v.SumMin, minH);
                v.SumMax = Sum(v.SumMax, c.MaxHeight);
            }
        }
        if (a == laLeft || a == laRight || a == laClient) {
            h.HasItems = true;
            h.Open = h.Open || (a == laClient && c.MaxWidth == 0);
            h.Bounded = h.Bounded || c.MaxHeight != 0;
            h.Min = std::max(h.Min, minH);
            h.Max = std::max(h.Max, c.MaxHeight);
            h.SumMax = Sum(h.SumMax, c.MaxWidth);
            h.SumMin = Sum(h.SumMin, minW);
        }
    }
    // Opening a group removes the limit its summed maxima would set. A client item opens both, so
    // a forced stored size further down can take effect whichever strip it lies in.
    if (!FAutoSize) {
        if (FAlignment == laTop || FAlignment == laBottom || FAlignment == laClient)
            h.Open = true;
        if (FAlignment == laLeft || FAlignment == laRight || FAlignment == laClient)
            v.Open = true;
    }
    // A top item of 30 above a left one of 80 and a client of 100 needs max(80, 100) + 30 = 130.
    // For the width the two groups lie over each other, so the wider one decides: left 50 and
    // client 200 under a top item of 300 need 300.
    AConstraints.MinHeight = Sum(h.Min, v.SumMin);
    AConstraints.MinWidth = std::max(h.SumMin, v.Min);

    // Zero stands for no limit. For a top item with maximum 30 and a client with maximum 200,
    // heightAlong is 30 and heightAcross 200, so the maximum is 230, raised to the minimum if that
    // is larger.
    const Integer heightAcross = h.HasItems && h.Bounded ? h.Max : 0;
    const Integer heightAlong = v.HasItems && !v.Open ? v.SumMax : 0;
    if (heightAcross > 0 || heightAlong > 0)
        AConstraints.MaxHeight = std::max(AConstraints.MinHeight, Sum(heightAcross, heightAlong));

    const Integer widthAcross = v.HasItems && v.Bounded ? v.Max : 0;
    const Integer widthAlong = h.HasItems && !h.Open ? h.SumMax : 0;
    if (widthAcross > 0 || widthAlong > 0) {
        // When both limits are set the smaller one holds; when one is 0, std::max picks the other.
        const Integer maxW = widthAcross > 0 && widthAlong > 0 ? std::min(widthAcross, widthAlong)
                                                               : std::max(widthAcross, widthAlong);
        AConstraints.MaxWidth = std::max(AConstraints.MinWidth, maxW);
    }

    // An item that has just been shown asks for the size it had when hidden. A left item with an
    // open client child, 250 wide when hidden and with a children's minimum of 100, gets 250 here.
    // The stored size comes from FBounds and so is without margins, which is why this precedes
    // ApplyMinConstraints.
    if (FState.Contains(lisForceSize)) {
        const Integer d = Direction(this);
        if (d == 0 || (d == 2 && v.Open))
            AConstraints.MinHeight = std::max(AConstraints.MinHeight, FStoredSize.cy);
        if (d == 0 || (d == 1 && h.Open))
            AConstraints.MinWidth = std::max(AConstraints.MinWidth, FStoredSize.cx);
    }
    ApplyMinConstraints(AConstraints);
    ApplyMaxConstraints(AConstraints);
}

void TPYXLayoutCustomItem::ApplyMinConstraints(TPYXConstraints& AConstraints)
{
    // Margins are added last, so the constraints a parent reads describe the whole slot, the
    // rectangle SetBounds takes. A minimum of 30 with margins of 2 above and below becomes 34.
    const TSize minimal = GetSizeMinimal();
    AConstraints.MinWidth =
        Sum(std::max(minimal.cx, AConstraints.MinWidth), FAlignmentMargins.Left, FAlignmentMargins.Right);
    AConstraints.MinHeight =
        Sum(std::max(minimal.cy, AConstraints.MinHeight), FAlignmentMargins.Top, FAlignmentMargins.Bottom);
}

void TPYXLayoutCustomItem::ApplyMaxConstraints(TPYXConstraints& AConstraints)
{
    if (FParent) {
        // Needs the result of ApplyMinConstraints. Calculate gives a docked item exactly its
        // minimum width or height, so the maximum on that axis is derived from it.
        if (FAlignment == laLeft || FAlignment == laRight)
            AConstraints.MaxWidth = AConstraints.MinWidth;
        else if (FAlignment == laTop || FAlignment == laBottom)
            AConstraints.MaxHeight = AConstraints.MinHeight;
    }
    const TSize maximal = GetSizeMaximal();
    // The item's own maximum is a fallback, used on an axis where neither the children nor the
    // docking set a limit.
    if (AConstraints.MaxWidth == 0)
        AConstraints.MaxWidth = maximal.cx;
    if (AConstraints.MaxHeight == 0)
        AConstraints.MaxHeight = maximal.cy;
    // Zero has to stay zero: adding margins to it would turn "no limit" into a limit a few pixels
    // wide.
    if (AConstraints.MaxWidth > 0)
        AConstraints.MaxWidth =
            Sum(std::max(AConstraints.MinWidth, AConstraints.MaxWidth), FAlignmentMargins.Left, FAlignmentMargins.Right);
    if (AConstraints.MaxHeight > 0)
        AConstraints.MaxHeight =
            Sum(std::max(AConstraints.MinHeight, AConstraints.MaxHeight), FAlignmentMargins.Top, FAlignmentMargins.Bottom);
    // Comes last, so that a fixed axis overrides each maximum worked out above.
    if (!FAllowResizeByHeight)
        AConstraints.MaxHeight = AConstraints.MinHeight;
    if (!FAllowResizeByWidth)
        AConstraints.MaxWidth = AConstraints.MinWidth;
}

void TPYXLayoutCustomItem::StoreSize() { FStoredSize = {Width(FBounds), Height(FBounds)}; }

void TPYXLayoutCustomItem::BoundsChanged()
{
    TPYXLayoutCalculator::Calculate(this, FBounds);
    TPYXDesignHelper::NotifyBoundsChanged(this);
    // The forced size has served for this one layout. Dropping the flag and reporting a size
    // change discards the constraints built from it, so the next pass works with the normal
    // minimum again.
    if (FState.Contains(lisForceSize)) {
        FState.Exclude(lisForceSize);
        Changed({lcSize});
    }
}

void TPYXLayoutCustomItem::ResetStoredSize()
{
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->ResetStoredSize();
}

void TPYXLayoutCustomItem::VisibleChanged()
{
    if (!CanStoreSize())
        return;
    // SetVisible has already changed FVisible, but FBounds still holds the last layout, which is
    // the size to restore later.
    if (!FVisible)
        StoreSize();
    else if (!TPYXLayoutCalculator::IsCalculating())
        FState.Include(lisForceSize);
}

void TPYXLayoutCustomItem::DrawContent(TCanvas* ACanvas, Integer APass)
{
    for (Integer i = 0; i < Count(); ++i) {
        TPYXLayoutCustomItem* child = GetItem(i);
        if (child->Visible())
            child->PaintItem(ACanvas, APass);
    }
}

bool TPYXLayoutCustomItem::HitTestContent(const TPoint& APoint) { return FVisible && PtInRect(FBounds, APoint); }

bool TPYXLayoutCustomItem::HitTestChildren(TPYXHitTestInfo& AInfo)
{
    // From the last item to the first, the reverse of the paint order, so that of overlapping
    // children the one on top is asked first.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->HitTest(AInfo))
            return true;
    return false;
}

void TPYXLayoutCustomItem::SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // While this is set, ItemsChanged does not renumber and SetAlignmentLevel writes the level as
    // read. Otherwise each added child would shift levels that are still to be loaded; Loaded()
    // settles them in one go.
    FState.Include(lisLoading);
    try {
        while (Count() > 0)
            Free(GetItem(Count() - 1));
        SchemaLoadProperties(ANode, ASchema);
        if (TNUXXMLNode* items = ANode->FindNode("items")) {
            for (Integer i = 0; i < items->Count(); ++i) {
                TNUXXMLNode* node = items->Nodes(i);
                TClass itemClass;
                // A node whose class is not found is skipped together with everything below it.
                if (!ASchema->FindClass(node, TPYXLayoutCustomItem::StaticClass(), itemClass))
                    continue;
                auto* item = static_cast<TPYXLayoutCustomItem*>(CreateObject(itemClass));
                // Until SetParent succeeds nobody else owns the new item, so a failure has to free
                // it here. After that the parent's list holds it, and an error in its own
                // SchemaLoad leaves it in the tree.
                try {
                    item->SetName(node->Attributes()->GetValue("name"));
                    item->SetParent(this);
                } catch (...) {
                    Free(item);
                    throw;
                }
                item->SchemaLoad(node, ASchema);
            }
        }
    } catch (...) {
        // The flag must not outlive a failed load, or later changes would go on bypassing the
        // renumbering. Loaded() puts the part that was read in order before the error goes on.
        FState.Exclude(lisLoading);
        Loaded();
        throw;
    }
    FState.Exclude(lisLoading);
    Loaded();
}

void TPYXLayoutCustomItem::SchemaLoadProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    ASchema->LoadObject(this, ANode);
}

void TPYXLayoutCustomItem::SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    SchemaSaveProperties(ANode, ASchema);
    // A leaf gets no "items" node, which SchemaLoad reads as having no children.
    if (Count() == 0)
        return;
    TNUXXMLNode* items = ANode->Add("items");
    for (Integer i = 0; i < Count(); ++i) {
        TPYXLayoutCustomItem* child = GetItem(i);
        TNUXXMLNode* node = items->Add("item");
        node->Attributes()->Add("class", SchemaGetClassName(child));
        node->Attributes()->Add("name", child->Name());
        child->SchemaSave(node, ASchema);
    }
}

void TPYXLayoutCustomItem::SchemaSaveProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    ASchema->SaveObject(this, ANode);
}

void TPYXLayoutCustomItem::AddItem(TPYXLayoutCustomItem* AItem)
{
    if (!FItems) {
        FItems = new TNUXObjectList(true);
        FItems->OnChanged = [this](TNUXList*) { ItemsChanged(); };
    }
    FItems->Add(AItem);
}

void TPYXLayoutCustomItem::RemoveItem(TPYXLayoutCustomItem* AItem)
{
    // Extract takes the item out without freeing it: the item may be in its own destruction or on
    // its way to another parent.
    if (!FItems || !FItems->Extract(AItem))
        return;
    if (FItems->Count() == 0) {
        // The list goes, but its change still counts.
        TNUXObjectList* items = FItems;
        FItems = nullptr;
        // The callback is cut before the list is deleted, so that the change is not reported from
        // a list on its way out.
        items->OnChanged = nullptr;
        delete items;
        ItemsChanged();
    }
}

void TPYXLayoutCustomItem::ItemsChanged()
{
    // Outside loading, each added or removed child leads to new consecutive levels, and Normalize
    // reports the change itself.
    if (FDestroying)
        return;
    if (FState.Contains(lisLoading))
        Changed({lcStruct});
    else
        TPYXLayoutAlignHelper::Normalize(this);
}

bool TPYXLayoutCustomItem::IsParentOf(TPYXLayoutCustomItem* AItem, bool ARecursive)
{
    if (!FItems)
        return false;
    if (FItems->IndexOf(AItem) >= 0)
        return true;
    if (ARecursive)
        for (Integer i = 0; i < Count(); ++i)
            if (GetItem(i)->IsParentOf(AItem, true))
                return true;
    return false;
}

void TPYXLayoutCustomItem::ResetCalculated()
{
    FState.Exclude(lisConstraints);
    FState.Exclude(lisCalculated);
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->ResetCalculated();
}

bool TPYXLayoutCustomItem::HitTest(TPYXHitTestInfo& AInfo)
{
    const bool hit = HitTestContent(AInfo.Point);
    // Without clipping, children may reach beyond the bounds, so a miss here still has to ask
    // them.
    if (!FVisible || (!hit && FClipChildrens))
        return hit;
    // Set before the children are asked, so that a hit further down replaces it and the deepest
    // item remains.
    if (hit)
        AInfo.HitObject = this;
    const bool childHit = HitTestChildren(AInfo);
    // An item without hit content of its own reports just its children's hits. Over its empty area
    // it returns false though HitObject names it, so the search goes on to the siblings below,
    // which may replace the entry.
    return HasHitContent() ? hit || childHit : childHit;
}

void TPYXLayoutCustomItem::InvalidateRect(const TRect& R, bool AUpdateNow)
{
    if (FVisible && FParent)
        FParent->InvalidateRect(R, AUpdateNow);
}

void TPYXLayoutCustomItem::SetParent(TPYXLayoutCustomItem* AItem)
{
    // Refusing itself and its own descendants keeps the tree free of cycles, in which calls such
    // as Changed and GetLayout would not end.
    if (AItem == FParent || AItem == this || (AItem && IsParentOf(AItem, true)))
        return;
    // Leaving the old parent first means the item is in one list at most, and the old parent
    // renumbers what remains.
    if (FParent)
        FParent->RemoveItem(this);
    FParent = AItem;
    if (FParent)
        FParent->AddItem(this);
    Changed({lcStruct});
}

bool TPYXLayoutCustomItem::FindItem(const UnicodeString& AName, TPYXLayoutCustomItem*& AItem)
{
    // Depth first, ignoring case: the first match wins, and AItem is left alone when there is
    // none.
    if (WideSameText(Name(), AName)) {
        AItem = this;
        return true;
    }
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->FindItem(AName, AItem))
            return true;
    return false;
}

Integer TPYXLayoutCustomItem::Count() const { return FItems ? FItems->Count() : 0; }

TPYXLayoutCustomItem* TPYXLayoutCustomItem::GetItem(Integer AIndex) const
{
    return FItems ? static_cast<TPYXLayoutCustomItem*>(FItems->GetItem(AIndex)) : nullptr;
}

const TPYXConstraints& TPYXLayoutCustomItem::GetConstraints()
{
    // The reference returned stays valid, but its contents change at the next call after Changed
    // has dropped the flag.
    if (!FState.Contains(lisConstraints)) {
        CalculateConstraints(FConstraints);
        FState.Include(lisConstraints);
    }
    return FConstraints;
}

template <class F>
void TPYXLayoutCustomItem::InUpdateLock(F AWork)
{
    // An item in no layout has nothing to lock. Otherwise the lock must be released on an
    // exception too: with FUpdateCount left above zero, OnChanged would stay silent and Realign
    // would do nothing.
    TPYXLayout* layout = GetLayout();
    if (layout)
        layout->BeginUpdate();
    try {
        AWork();
    } catch (...) {
        if (layout)
            layout->EndUpdate();
        throw;
    }
    if (layout)
        layout->EndUpdate();
}

void TPYXLayoutCustomItem::SetBounds(const TRect& ARect)
{
    // ARect is the slot including margins, FBounds what remains. A slot of 0, 0, 200, 30 with
    // margins of 4 gives 4, 4, 196, 26.
    const TRect r = Deflated(ARect, FAlignmentMargins);
    // The same rectangle is not enough to skip the work. A cleared lisCalculated means something
    // below has changed, and lisForceSize has to reach BoundsChanged to be removed.
    if (r == FBounds && FState.Contains(lisCalculated) && !FState.Contains(lisForceSize))
        return;
    InUpdateLock([&] {
        // Set before BoundsChanged, because a change reported in there must be able to clear it
        // again and so ask for another pass.
        FState.Include(lisCalculated);
        FBounds = r;
        BoundsChanged();
    });
}

void TPYXLayoutCustomItem::SetVisible(bool AValue)
{
    // The parent is consulted before the comparison, so it hears of the request even when the
    // value stays the same.
    if (FParent)
        FParent->CheckChildVisible(this, AValue);
    if (FVisible == AValue)
        return;
    InUpdateLock([&] {
        FVisible = AValue;
        // Stores the old size or asks for it back before Changed drops the constraints. The lock
        // holds OnChanged until the parent has been told as well.
        VisibleChanged();
        Changed({lcStruct});
        if (FParent)
            FParent->ChildVisibleChanged(this);
    });
}

bool TPYXLayoutCustomItem::IsReallyVisible() const { return FVisible && (!FParent || FParent->IsReallyVisible()); }

void TPYXLayoutCustomItem::PaintItem(TCanvas* ACanvas, Integer APass)
{
    HDC dc = ACanvas->Handle();
    // The clip region is part of the saved state, so the clipping set here ends with this item and
    // does not cut its siblings.
    const int saved = SaveDC(dc);
    try {
        if (FClipChildrens)
            IntersectClipRect(dc, FBounds.Left, FBounds.Top, FBounds.Right, FBounds.Bottom);
        DrawContent(ACanvas, APass);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

void TPYXLayoutCustomItem::ConfigLoadTree(TNUXIniFile* AIni, const UnicodeString& APrefix)
{
    // The prefix goes down unchanged: an item's section is prefix and name, whatever its depth, so
    // two items of one name would share a section. An unnamed item has none, but its children are
    // still visited.
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->ConfigLoadTree(AIni, APrefix);
    if (Name().empty())
        return;
    ConfigLoad(AIni, APrefix + u"." + Name());
    Bindings()->FullRefresh();
}

void TPYXLayoutCustomItem::ConfigSaveTree(TNUXIniFile* AIni, const UnicodeString& APrefix)
{
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->ConfigSaveTree(AIni, APrefix);
    if (!Name().empty())
        ConfigSave(AIni, APrefix + u"." + Name());
}

void TPYXLayoutCustomItem::SetAlignment(TPYXLayoutAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    // Changed first, so that resetting the level places the item among the siblings of its new
    // side and not the old one.
    FAlignment = AValue;
    SetAlignmentLevel(0);
    Changed({lcStruct});
}

void TPYXLayoutCustomItem::SetAlignmentLevel(Integer AValue)
{
    if (FAlignmentLevel == AValue)
        return;
    // While loading, siblings may still be missing, so placing the item among them now would give
    // wrong numbers.
    if (FState.Contains(lisLoading))
        FAlignmentLevel = AValue;
    else
        TPYXLayoutAlignHelper::SetLevel(this, AValue);
}

namespace {
template <class T>
bool Store(T& AField, const T& AValue)
{
    // The setters report a change just when this returns true, which spares a new layout for an
    // equal value.
    if (AField == AValue)
        return false;
    AField = AValue;
    return true;
}
} // namespace

void TPYXLayoutCustomItem::SetAlignmentMargins(TRect AValue)
{
    if (Store(FAlignmentMargins, AValue))
        Changed({lcSize});
}

void TPYXLayoutCustomItem::SetAllowResizeByHeight(bool AValue)
{
    if (Store(FAllowResizeByHeight, AValue))
        Changed({lcSize});
}

void TPYXLayoutCustomItem::SetAllowResizeByWidth(bool AValue)
{
    if (Store(FAllowResizeByWidth, AValue))
        Changed({lcSize});
}

void TPYXLayoutCustomItem::SetAutoHide(bool AValue)
{
    if (Store(FAutoHide, AValue))
        Changed({lcSize});
}

void TPYXLayoutCustomItem::SetAutoHideParentSizeThreshold(Integer AValue)
{
    // A negative threshold is stored as 0.
    if (Store(FAutoHideParentSizeThreshold, std::max(AValue, 0)))
        Changed({lcSize});
}

void TPYXLayoutCustomItem::SetAutoSize(bool AValue)
{
    if (Store(FAutoSize, AValue))
        Changed({lcSize});
}

void TPYXLayoutCustomItem::SetSizeMaximal(TSize AValue)
{
    if (Store(FSizeMaximal, AValue))
        Changed({lcSize});
}

void TPYXLayoutCustomItem::SetSizeMinimal(TSize AValue)
{
    if (Store(FSizeMinimal, AValue))
        Changed({lcSize});
}

// Position in the parent's list, or -1 without a parent; a higher index paints later.
Integer TPYXLayoutCustomItem::ZOrder() const { return FParent ? FParent->FItems->IndexOf(const_cast<TPYXLayoutCustomItem*>(this)) : -1; }

void TPYXLayoutCustomItem::SetZOrder(Integer AValue)
{
    if (FParent && FParent->FItems->Move(ZOrder(), AValue))
        FParent->Changed({lcStruct});
}

void TPYXLayoutCustomItem::Loaded()
{
    TPYXComponent::Loaded();
    TPYXLayoutAlignHelper::Normalize(this);
}

// --- Root -----------------------------------------------------------------------------------

TPYXLayout::TPYXLayout(TWinControl* AScene) : TPYXLayoutCustomItem(nullptr), FScene(AScene) {}

void TPYXLayout::Changed(TPYXLayoutChanges AChanges)
{
    TPYXLayoutCustomItem::Changed(AChanges);
    // The request is remembered while an update lock is open, so many changes between BeginUpdate
    // and EndUpdate lead to one OnChanged.
    FChangedPending = true;
    CheckChanged();
}

void TPYXLayout::SetDefaults()
{
    TPYXLayoutCustomItem::SetDefaults();
    SetAlignmentField(laClient);
}

void TPYXLayout::ResetCalculated()
{
    // The recursion clears flags without reporting; one Changed at the end asks for the new layout
    // of the whole tree.
    TPYXLayoutCustomItem::ResetCalculated();
    Changed({lcStruct});
}

void TPYXLayout::InvalidateRect(const TRect& R, bool AUpdateNow)
{
    if (!FScene || !FScene->HandleAllocated() || !Visible())
        return;
    // Climbs to the nearest window that is a scene, moving the rectangle into each parent's
    // coordinates. At 10, 10 in a window placed at 100, 50 it becomes 110, 60 in the parent.
    TRect r = R;
    for (TWinControl* window = FScene; window; window = window->Parent()) {
        TComPtr<IPYXScene> scene;
        if (SupportsObjectEx(window, scene)) {
            scene->Invalidate(r, AUpdateNow);
            return;
        }
        r = RectOffset(r, window->Left(), window->Top());
    }
    // No scene was found, so the root's own window is invalidated, with the original R and not the
    // shifted r.
    const RECT area = ToRECT(R);
    ::InvalidateRect(FScene->Handle(), &area, AUpdateNow);
    if (AUpdateNow)
        UpdateWindow(FScene->Handle());
}

void TPYXLayout::SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    BeginUpdate();
    try {
        // Properties the schema does not mention fall back to defaults instead of keeping values
        // from the layout loaded before.
        SetDefaults();
        TPYXLayoutCustomItem::SchemaLoad(ANode, ASchema);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TPYXLayout::EndUpdate()
{
    --FUpdateCount;
    CheckChanged();
}

void TPYXLayout::CheckChanged()
{
    if (!FChangedPending || FUpdateCount != 0)
        return;
    // Cleared before the call, so that a change made by the handler counts as new and is not lost.
    FChangedPending = false;
    if (OnChanged)
        OnChanged(this);
}

void TPYXLayout::Realign(const TRect& AClientRect)
{
    // Sizes in the middle of an update may be half set. A caller has to come back after the last
    // EndUpdate, which OnChanged announces when something changed.
    if (FUpdateCount > 0)
        return;
    const TPYXConstraints& c = GetConstraints();
    TRect r = AClientRect;
    // The top left corner stays and the right and bottom edges move. With a minimum width of 400,
    // a client area 300 wide gives a layout 400 wide that reaches 100 past it.
    if (c.MinWidth > 0 && Width(r) < c.MinWidth)
        r.Right = Sum(r.Left, c.MinWidth);
    if (c.MinHeight > 0 && Height(r) < c.MinHeight)
        r.Bottom = Sum(r.Top, c.MinHeight);
    if (c.MaxWidth > 0 && Width(r) > c.MaxWidth)
        r.Right = Sum(r.Left, c.MaxWidth);
    if (c.MaxHeight > 0 && Height(r) > c.MaxHeight)
        r.Bottom = Sum(r.Top, c.MaxHeight);
    SetBounds(r);
}

void TPYXLayout::Paint(TCanvas* ACanvas)
{
    // After a change the old bounds no longer fit the tree, so nothing is painted until Realign
    // has set new ones.
    if (!State().Contains(lisCalculated))
        return;
    // Pass 1 starts after the whole tree has finished pass 0, so what is drawn in it lies over the
    // pass 0 content of all items.
    PaintItem(ACanvas, 0);
    PaintItem(ACanvas, 1);
}

void TPYXLayout::LoadFromResources(TPYXSchema* ASchema)
{
    if (!FScene || !ASchema->Resources())
        return;
    // The scene's name is the key under which SaveToResources stores the layout; of the document,
    // the first node is read.
    std::unique_ptr<TNUXXMLDocument> document = ASchema->Resources()->LoadSchema(FScene->Name());
    if (document && document->Count() > 0)
        SchemaLoad(document->Nodes(0), ASchema);
}

void TPYXLayout::SaveToResources(TPYXSchema* ASchema)
{
    if (!FScene || !ASchema->Resources())
        return;
    TNUXXMLDocument document;
    SchemaSave(document.Add("layout"), ASchema);
    ASchema->Resources()->SaveSchema(FScene->Name(), &document);
}

// --- Alignment levels -----------------------------------------------------------------------

std::vector<TPYXLayoutCustomItem*> TPYXLayoutAlignHelper::Collect(TPYXLayoutCustomItem* AParent,
                                                                  TPYXLayoutAlignment AAlignment, bool AVisibleOnly)
{
    std::vector<TPYXLayoutCustomItem*> collected;
    for (Integer i = 0; i < AParent->Count(); ++i) {
        TPYXLayoutCustomItem* child = AParent->GetItem(i);
        if (child->Alignment() != AAlignment || (AVisibleOnly && !child->Visible()))
            continue;
        // Inserting before the first higher level sorts by level and keeps list order among
        // equals: A, B, C with levels 1, 0, 1 come out as B, A, C.
        const auto after = std::find_if(collected.begin(), collected.end(), [&](TPYXLayoutCustomItem* AOther) {
            return AOther->AlignmentLevel() > child->AlignmentLevel();
        });
        collected.insert(after, child);
    }
    return collected;
}

void TPYXLayoutAlignHelper::Normalize(TPYXLayoutCustomItem* AItem)
{
    for (TPYXLayoutAlignment alignment : AllAlignments) {
        // Hidden items are numbered too, so that they keep their place for when they are shown.
        // Levels 0, 0, 5 become 0, 1, 2.
        const auto collected = Collect(AItem, alignment, false);
        for (size_t i = 0; i < collected.size(); ++i)
            collected[i]->FAlignmentLevel = Integer(i);
    }
    AItem->Changed({lcStruct});
}

void TPYXLayoutAlignHelper::SetLevel(TPYXLayoutCustomItem* AItem, Integer AValue)
{
    TPYXLayoutCustomItem* parent = AItem->Parent();
    if (!parent)
        return;
    // The request is dropped when the item is alone on its side, where its level makes no
    // difference.
    auto siblings = Collect(parent, AItem->Alignment(), false);
    if (siblings.size() < 2)
        return;
    siblings.erase(std::find(siblings.begin(), siblings.end(), AItem));
    // The index counts among the others, with the item taken out, and is kept in range. For A, B,
    // C, setting C to 0 gives C, A, B, and setting A to 99 puts it last.
    const size_t index = std::min(size_t(std::max(AValue, 0)), siblings.size());
    siblings.insert(siblings.begin() + std::ptrdiff_t(index), AItem);
    // Written straight to the fields, because SetAlignmentLevel would lead back here for each
    // sibling.
    for (size_t i = 0; i < siblings.size(); ++i)
        siblings[i]->FAlignmentLevel = Integer(i);
    parent->Changed({lcStruct});
}

// --- Calculation ----------------------------------------------------------------------------

bool TPYXLayoutCalculator::IsCalculating() { return GCalculating > 0; }

void TPYXLayoutCalculator::Calculate(TPYXLayoutCustomItem* AItem, const TRect& ARect)
{
    if (AItem->Count() == 0)
        return;
    // A count and not a flag, since SetBounds on a child runs Calculate again inside this call.
    // The destructor lowers it on an exception too.
    struct TCounter {
        TCounter() { ++GCalculating; }
        ~TCounter() { --GCalculating; }
    } counter;

    const TRect& bounds = AItem->Bounds();
    // Must precede the docking below, which collects visible children. The test uses the parent's
    // size and not the space left: with a threshold of 200, a top item is hidden at a height of
    // 199 and shown at 200. Client items are not hidden this way.
    for (Integer i = 0; i < AItem->Count(); ++i) {
        TPYXLayoutCustomItem* child = AItem->GetItem(i);
        if (!child->AutoHide())
            continue;
        const Integer threshold = child->AutoHideParentSizeThreshold();
        switch (child->Alignment()) {
        case laTop:
        case laBottom: child->SetVisible(Height(bounds) >= threshold); break;
        case laLeft:
        case laRight: child->SetVisible(Width(bounds) >= threshold); break;
        case laClient: break;
        }
    }

    // r is the space still free. Top and bottom items take the full width, left and right ones the
    // height between them, and on each side the lowest level lies outermost.
    TRect r = ARect;
    for (TPYXLayoutCustomItem* child : TPYXLayoutAlignHelper::Collect(AItem, laTop, true)) {
        child->SetBounds({r.Left, r.Top, r.Right, Sum(r.Top, child->GetConstraints().MinHeight)});
        // Bounds exclude margins, so the margin is added back. From 0, a slot of 34 with margins
        // of 2 gives bounds from 2 to 32, and the next item starts at 34.
        r.Top = Sum(child->Bounds().Bottom, child->AlignmentMargins().Bottom);
    }
    for (TPYXLayoutCustomItem* child : TPYXLayoutAlignHelper::Collect(AItem, laBottom, true)) {
        child->SetBounds({r.Left, Sum(r.Bottom, -Int64(child->GetConstraints().MinHeight)), r.Right, r.Bottom});
        r.Bottom = Sum(child->Bounds().Top, -Int64(child->AlignmentMargins().Top));
    }
    for (TPYXLayoutCustomItem* child : TPYXLayoutAlignHelper::Collect(AItem, laLeft, true)) {
        child->SetBounds({r.Left, r.Top, Sum(r.Left, child->GetConstraints().MinWidth), r.Bottom});
        r.Left = Sum(child->Bounds().Right, child->AlignmentMargins().Right);
    }
    for (TPYXLayoutCustomItem* child : TPYXLayoutAlignHelper::Collect(AItem, laRight, true)) {
        child->SetBounds({Sum(r.Right, -Int64(child->GetConstraints().MinWidth)), r.Top, r.Right, r.Bottom});
        r.Right = Sum(child->Bounds().Left, -Int64(child->AlignmentMargins().Left));
    }

    // A single client gets all that is left, without regard to its own maximum.
    const auto clients = TPYXLayoutAlignHelper::Collect(AItem, laClient, true);
    if (clients.size() == 1) {
        clients[0]->SetBounds(r);
        return;
    }
    if (clients.empty())
        return;
    // Several clients are stacked inside a left or right strip, and stand side by side in a
    // horizontal one or directly under the root.
    const bool heights = Direction(AItem) == 1;
    TNUXAutoSizeCalculator calculator;
    for (TPYXLayoutCustomItem* child : clients) {
        const TPYXConstraints& c = child->GetConstraints();
        if (heights)
            calculator.Add(c.MinHeight, c.MaxHeight, child->AllowResizeByHeight());
        else
            calculator.Add(c.MinWidth, c.MaxWidth, child->AllowResizeByWidth());
    }
    calculator.AvailableSize = heights ? Height(r) : Width(r);
    calculator.Calculate();
    Integer offset = heights ? r.Top : r.Left;
    for (size_t i = 0; i < clients.size(); ++i) {
        // The calculator's items were added in the order of clients, so both share one index. The
        // sizes are whole slots, margins included, and can be summed for the offset.
        const Integer size = calculator.Item(Integer(i))->Size;
        if (heights)
            clients[i]->SetBounds({r.Left, offset, r.Right, Sum(offset, size)});
        else
            clients[i]->SetBounds({offset, r.Top, Sum(offset, size), r.Bottom});
        offset = Sum(offset, size);
    }
}

// --- Unit -----------------------------------------------------------------------------------

const TUnit PYXLayoutUnit{"PYX.Layout",
                          [] {
                              // The root class is left out: it is built around a scene, and
                              // SchemaLoad fills the existing root instead of creating one.
                              RegisterClass(TPYXLayoutItem::StaticClass());
                              RegisterClass(TPYXLayoutTexture::StaticClass());
                              RegisterClass(TPYXLayoutContainer::StaticClass());
                              RegisterClass(TPYXLayoutTabbedGroup::StaticClass());
                              RegisterClass(TPYXLayoutDockSite::StaticClass());
                          },
                          [] {
                              UnRegisterClass(TPYXLayoutDockSite::StaticClass());
                              UnRegisterClass(TPYXLayoutTabbedGroup::StaticClass());
                              UnRegisterClass(TPYXLayoutContainer::StaticClass());
                              UnRegisterClass(TPYXLayoutTexture::StaticClass());
                              UnRegisterClass(TPYXLayoutItem::StaticClass());
                          }};

} // namespace v3
