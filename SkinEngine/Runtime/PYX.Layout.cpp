/*
 * Lays out a tree of visual items: constraints are gathered from the leaves upward, and rectangles
 * are then handed from the root downward. An item's change drops its cached constraints and climbs
 * through its parents to the root, which merges changes while an update count is held and then
 * reports them once through OnChanged. Resize on the root starts a layout pass: it fits the
 * rectangle to the root's constraints and calls SetBoundsRect, which runs a calculator that does
 * the same for the children. Painting and hit testing read the resulting bounds, which are in
 * layout coordinates, not relative to the parent. BeginUpdate and EndUpdate must balance, or the
 * root stops reporting and resizing.
 */
#include "SkinEngine/Runtime/PYX.Layout.h"

#include <algorithm>
#include <limits>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/RtlMath.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"

IMPLEMENT_CLASS(TPYXCustomVisualItem, [](TClassBuilder<TPYXCustomVisualItem>& c) {
    c.Property(u"Visible", &TPYXCustomVisualItem::Visible, &TPYXCustomVisualItem::SetVisible).Default(true);
    c.Implements<IPYXSchemaNotify>();
    c.Implements<IPYXCoordsConverter>();
    c.Implements<INUXUpdateLock>();
    c.Implements<INUXScaleFactor>();
    c.Implements<INUXResourceProvider>();
})
IMPLEMENT_CLASS(TPYXLayoutCustomItem, [](TClassBuilder<TPYXLayoutCustomItem>& c) {
    using L = TPYXLayoutCustomItem;
    // These defaults match what ResetDefaults() assigns, so the two lists have to change together.
    c.Property(u"AllowResizeByHeight", &L::AllowResizeByHeight, &L::SetAllowResizeByHeight).Default(true);
    c.Property(u"AllowResizeByWidth", &L::AllowResizeByWidth, &L::SetAllowResizeByWidth).Default(true);
    c.Property(u"AutoSize", &L::AutoSize, &L::SetAutoSize).Default(true);
    c.Property(u"LayoutDirection", &L::LayoutDirection, &L::SetLayoutDirection).Default(ldDefault);
    c.Property(u"SizeMaximal", &L::SizeMaximal, &L::SetSizeMaximal);
    c.Property(u"SizeMinimal", &L::SizeMinimal, &L::SetSizeMinimal);
    c.Implements<IPYXSchemaStoring>();
})
IMPLEMENT_CLASS(TPYXLayoutItem, [](TClassBuilder<TPYXLayoutItem>& c) {
    using L = TPYXLayoutItem;
    c.Property(u"Alignment", &L::Alignment, &L::SetAlignment).Default(laTop);
    c.Property(u"AlignmentLevel", &L::AlignmentLevel, &L::SetAlignmentLevel).Default(0);
    c.Property(u"AlignmentMargins", &L::AlignmentMargins, &L::SetAlignmentMargins);
    c.Property(u"AutoHide", &L::AutoHide, &L::SetAutoHide).Default(false);
    c.Property(u"AutoHideParentSizeThreshold", &L::AutoHideParentSizeThreshold, &L::SetAutoHideParentSizeThreshold)
        .Default(0);
    c.Property(u"KeepAspectRatioOnResize", &L::KeepAspectRatioOnResize, &L::SetKeepAspectRatioOnResize)
        .Default(false);
    // Not stored, because the order of the children already carries it: LayoutSave() writes them
    // in list order and LayoutLoad() appends them in the order it reads them.
    c.Property(u"ZOrder", &L::ZOrder, &L::SetZOrder).Stored(false);
})
IMPLEMENT_CLASS(TPYXLayoutTexture, [](TClassBuilder<TPYXLayoutTexture>& c) {
    c.Property(u"Color", &TPYXLayoutTexture::Color, &TPYXLayoutTexture::SetColor);
    c.Property(u"Texture", &TPYXLayoutTexture::Texture, &TPYXLayoutTexture::SetTexture);
    c.Property(u"TextureDrawingState", &TPYXLayoutTexture::TextureDrawingState,
               &TPYXLayoutTexture::SetTextureDrawingState)
        .Public();
    c.Implements<INUXResourceChangeListener>();
})
IMPLEMENT_CLASS(TPYXLayout)

const TUnit PYXLayoutUnit{"PYX.Layout",
                          [] {
                              RegisterClass(TPYXLayoutItem::StaticClass());
                              RegisterClass(TPYXLayoutTexture::StaticClass());
                          },
                          [] {
                              UnRegisterClass(TPYXLayoutTexture::StaticClass());
                              UnRegisterClass(TPYXLayoutItem::StaticClass());
                          }};

namespace {
// Stored sizes come from skins: sums are taken in 64 bits and brought back
// into the 32-bit range.
Integer ClampToInteger(Int64 AValue)
{
    // For example, 2147483647 + 10 comes back as 2147483647 instead of wrapping to a negative
    // coordinate.
    return Integer(std::clamp<Int64>(AValue, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

// R shrunk by margins as large as a skin may store, within the 32-bit range.
TRect ShrinkByStoredMargins(const TRect& R, const TRect& AMargins)
{
    // {0, 0, 100, 50} with margins of 5 gives {5, 5, 95, 45}. Margins larger than the extent yield
    // a right edge left of the left one; nothing here reorders the edges, and InvalidateRect()
    // treats such a rectangle as empty.
    return {ClampToInteger(Int64(R.Left) + AMargins.Left), ClampToInteger(Int64(R.Top) + AMargins.Top),
            ClampToInteger(Int64(R.Right) - AMargins.Right), ClampToInteger(Int64(R.Bottom) - AMargins.Bottom)};
}

Integer RoundLayout(double AValue)
{
    // The clamp comes before the conversion, since turning a double beyond the integer range into
    // an integer is undefined. A tiny aspect ratio can produce such a value.
    return ClampToInteger(Int64(Round(std::clamp(AValue, -2147483648.0, 2147483647.0))));
}

// A counter, not a flag, because layout passes nest: Calculate() on an item sets its children's
// bounds, which starts Calculate() on them. It is shared by the layouts of the whole process.
Integer GSizeRestoringLock = 0;
} // namespace

// --- Visual item --------------------------------------------------------------

TPYXCustomVisualItem::TPYXCustomVisualItem(TComponent* AOwner)
    : TPYXComponent(AOwner),
      FScaleFactor(New<TNUXScaleFactor>(TNotifyEvent(this, &TPYXCustomVisualItem::ScaleFactorChangeHandler)))
{
}

TPYXCustomVisualItem::~TPYXCustomVisualItem() { Free(FScaleFactor); }

TObject* TPYXCustomVisualItem::GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender)
{
    // Resources come from the active theme alone; without one the result is null, so callers need
    // to cope with that.
    TPYXSkinTheme* theme = ActiveSkinTheme();
    return theme ? theme->GetResource(ID, AResourceClass, ASender) : nullptr;
}

void TPYXCustomVisualItem::BeforeDestruction()
{
    // Dropping the handler through SetOnResize() also withdraws the free notification, so the
    // handler keeps no link to an item that is going away.
    TPYXComponent::BeforeDestruction();
    SetOnResize(nullptr);
}

void TPYXCustomVisualItem::InvalidateRect(const TRect& R, bool AUpdateNow)
{
    // The request climbs one parent at a time and ends at the first hidden item, so nothing is
    // repainted for an item inside a hidden branch. The root's override hands it to the renderer.
    TPYXCustomVisualItem* parent = GetParent();
    if (!FVisible || !parent || !parent->Visible())
        return;
    // An empty rectangle still passes when AUpdateNow is set, so an immediate update can be asked
    // for without adding an area.
    if ((R.Bottom <= R.Top || R.Right <= R.Left) && !AUpdateNow)
        return;
    parent->InvalidateRect(R, AUpdateNow);
}

void TPYXCustomVisualItem::MakeRectVisible(const TRect& R, bool ACentered)
{
    if (TPYXCustomVisualItem* parent = GetParent(); FVisible && parent)
        parent->MakeRectVisible(R, ACentered);
}

void TPYXCustomVisualItem::SetBoundsRect(const TRect& R)
{
    if (R == FBoundsRect)
        return;
    // The old area is invalidated before the bounds change and the new one after it; leaving out
    // the first would let the item's old image stay on screen after a move.
    TPYXUpdateLockScope lock(this);
    Invalidate();
    Integer changes = 0;
    // The size must be compared while FBoundsRect still holds the old rectangle. Moving {0, 0,
    // 100, 20} to {10, 0, 110, 20} sets no flag, so BoundsChanged() runs but DoResize() does not.
    if (R.Right - R.Left != Width())
        changes |= PYXResizeWidth;
    if (R.Bottom - R.Top != Height())
        changes |= PYXResizeHeight;
    FBoundsRect = R;
    BoundsChanged();
    if (changes)
        DoResize(changes);
    Invalidate();
}

void TPYXCustomVisualItem::BoundsChanged() { TPYXDesignHelper::NotifyBoundsChanged(this); }

void TPYXCustomVisualItem::SchemaNotify(Integer AStage)
{
    // Stage 0 opens an update that stage 1 closes, so the two have to come in pairs. The links are
    // cleared in between, before resources are replaced.
    if (AStage == 0) {
        BeginUpdate();
        Bindings()->LinksClear();
    } else if (AStage == 1)
        EndUpdate();
}

void TPYXCustomVisualItem::DoResize(Integer AChanges)
{
    if (FOnResize)
        FOnResize->Execute(this);
}

void TPYXCustomVisualItem::Invalidate(const TRect& AClientRect, bool AUpdateNow)
{
    // AClientRect counts from the item's own top left corner; the offset turns it into the layout
    // coordinates that InvalidateRect() passes up unchanged.
    InvalidateRect(RectOffset(AClientRect, Left(), Top()), AUpdateNow);
}

TPoint TPYXCustomVisualItem::ClientToScreen(const TPoint& P)
{
    TComPtr<IPYXCoordsConverter> converter;
    // The container maps content to screen, so the item's position is added first. Without a
    // container, or with one that offers no converter, the point comes back as given.
    if (TWinControl* window = GetContainer(); window && Supports(static_cast<TObject*>(window), converter))
        return converter->ContentToScreen(TPoint{P.X + Left(), P.Y + Top()});
    return P;
}

TRect TPYXCustomVisualItem::ClientToScreen(const TRect& R)
{
    const TPoint topLeft = ClientToScreen(TPoint{R.Left, R.Top});
    const TPoint bottomRight = ClientToScreen(TPoint{R.Right, R.Bottom});
    return TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

TPoint TPYXCustomVisualItem::ScreenToClient(const TPoint& P)
{
    TComPtr<IPYXCoordsConverter> converter;
    if (TWinControl* window = GetContainer(); window && Supports(static_cast<TObject*>(window), converter)) {
        // The inverse of ClientToScreen(): the item's position is taken off after the container's
        // conversion, not before.
        const TPoint content = converter->ScreenToContent(P);
        return TPoint{content.X - Left(), content.Y - Top()};
    }
    return P;
}

void TPYXCustomVisualItem::UpdateScaleFactor()
{
    // The assignment reaches ScaleFactorChangeHandler(), and from there ScaleFactorChanged()
    // updates the children, which is how a new factor spreads down the tree. An item without a
    // parent keeps its own factor.
    if (TPYXCustomVisualItem* parent = GetParent())
        FScaleFactor->Assign(parent->ScaleFactor());
}

TComponent* TPYXCustomVisualItem::GetParentComponent() const { return GetParent(); }

TPYXCustomVisualItem* TPYXCustomVisualItem::FindCommonParent(TPYXCustomVisualItem* AItem1,
                                                             TPYXCustomVisualItem* AItem2)
{
    auto climb = [](TPYXCustomVisualItem* from, TPYXCustomVisualItem* target) -> TPYXCustomVisualItem* {
        // An item that is the target, or holds it at any depth, is itself the answer.
        if (from == target || from->IsChild(target, true))
            return from;
        for (TPYXCustomVisualItem* p = from->GetParent(); p; p = p->GetParent())
            if (p == target || p->IsChild(target, false))
                return p;
        return nullptr;
    };
    if (!AItem1 || !AItem2)
        return nullptr;
    if (TPYXCustomVisualItem* found = climb(AItem1, AItem2))
        return found;
    // The climb looks for the target among a parent's direct children, so it succeeds from the
    // deeper item. With A in X, and X and B both in P, climbing from B finds nothing, while
    // climbing from A passes X and stops at P.
    return climb(AItem2, AItem1);
}

void TPYXCustomVisualItem::SetOnResize(TPYXEventHandler* AValue)
{
    if (FOnResize == AValue)
        return;
    // The free notification follows the pointer: it is withdrawn from the old handler and
    // requested from the new one, so Notification() can clear FOnResize when the handler is freed
    // first.
    if (FOnResize)
        FOnResize->RemoveFreeNotification(this);
    FOnResize = AValue;
    if (FOnResize)
        FOnResize->FreeNotification(this);
}

void TPYXCustomVisualItem::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FOnResize)
        FOnResize = nullptr;
}

void TPYXCustomVisualItem::ScaleFactorChangeHandler(TObject*)
{
    TPYXUpdateLockScope lock(this);
    ScaleFactorChanged();
}

// --- Layout item --------------------------------------------------------------

TPYXLayoutCustomItem::TPYXLayoutCustomItem(TComponent* AOwner)
    : TPYXCustomVisualItem(AOwner),
      FAlignmentMargins(New<TNUXRect>(TNotifyEvent(this, &TPYXLayoutCustomItem::SizeObjectChanged))),
      FSizeMaximal(New<TNUXSize>(TNotifyEvent(this, &TPYXLayoutCustomItem::SizeObjectChanged))),
      FSizeMinimal(New<TNUXSize>(TNotifyEvent(this, &TPYXLayoutCustomItem::SizeObjectChanged)))
{
    // A virtual call in a constructor stays at this class, so an override of ResetDefaults() is
    // not reached from here.
    ResetDefaults();
}

TPYXLayoutCustomItem::~TPYXLayoutCustomItem()
{
    // The children go first, while the list and the size objects still exist: each freed child
    // calls back into RemoveItem() on this item.
    Clear();
    Free(FSizeMinimal);
    Free(FSizeMaximal);
    Free(FAlignmentMargins);
}

void TPYXLayoutCustomItem::BeforeDestruction()
{
    // The item leaves its parent here and not in the destructor, while its virtual methods still
    // work in full. The parent then renumbers its levels and reports a structure change.
    TPYXCustomVisualItem::BeforeDestruction();
    if (FParent)
        SetParent(nullptr);
}

TPYXConstraints TPYXLayoutCustomItem::GetConstraints()
{
    // The result is cached until Changed() with lcSize or lcStruct, or Refresh(), clears the mark.
    // Anything that affects the constraints must go through one of these, or the old values stay
    // in use.
    if (!FState.Contains(lisConstraints)) {
        CalculateConstraints(FConstraints);
        FState.Include(lisConstraints);
    }
    return FConstraints;
}

TWinControl* TPYXLayoutCustomItem::GetContainer() const { return FParent ? FParent->GetContainer() : nullptr; }

bool TPYXLayoutCustomItem::GetRealVisible() const { return FVisible && (!FParent || FParent->GetRealVisible()); }

void TPYXLayoutCustomItem::SetBoundsRect(const TRect& R)
{
    // R is the outer rectangle with the alignment margins in it, while FBoundsRect is what remains
    // inside them. The constraints likewise include the margins, so the parent can place the item
    // by them directly.
    const TRect bounds = ShrinkByStoredMargins(R, ScaledAlignmentMargins());
    // Equal bounds are not enough to stop here: after a change below, the children need placing
    // again even if this item stays put, and a forced size has to be used up.
    if (bounds == FBoundsRect && FState.Contains(lisCalculated) && !FState.Contains(lisForceSize))
        return;
    TPYXUpdateLockScope lock(this);
    // Marked before the work starts, so that a change raised by a resize handler or a child during
    // the pass clears the mark again and is not covered up at the end.
    FState.Include(lisCalculated);
    // Read before the base call, because DoResize() may force a size itself. In a pass that was
    // not forced, that new request survives for the next pass; in a forced pass it is dropped
    // below, so the ratio correction does not go on repeating itself.
    const bool forced = FState.Contains(lisForceSize);
    TPYXCustomVisualItem::SetBoundsRect(bounds);
    CalculateChildren();
    if (forced) {
        FState.Exclude(lisForceSize);
        // A forced size counts for one pass. The cached constraints still contain it, so they are
        // dropped and a pass without it is requested.
        Changed({lcSize});
    }
}

void TPYXLayoutCustomItem::SetVisible(bool AValue)
{
    // The parent is told before the comparison, so it also hears of calls that leave the value as
    // it is.
    if (FParent)
        FParent->ItemVisibleChanging(this, AValue);
    if (AValue == FVisible)
        return;
    TPYXUpdateLockScope lock(this);
    FVisible = AValue;
    // Comes before Changed() because hiding has to store the current size, and showing has to
    // force the stored one, before a new layout is calculated. The parent's second notice comes
    // last, when the item is fully switched.
    VisibleChanged();
    Changed({lcStruct});
    if (FParent)
        FParent->ItemVisibleChanged(this);
}

void TPYXLayoutCustomItem::ScaleFactorChanged()
{
    // The children take over the new factor first; Changed() climbs but does not descend, so their
    // own caches would otherwise keep sizes of the old scale.
    for (TPYXLayoutCustomItem* child : FSubItems)
        child->UpdateScaleFactor();
    Changed({lcContent, lcSize});
}

void TPYXLayoutCustomItem::ResourceChanged(TObject*)
{
    Changed({lcContent, lcSize});
    Invalidate();
}

void TPYXLayoutCustomItem::DoResize(Integer AChanges)
{
    TPYXCustomVisualItem::DoResize(AChanges);
    double ratio;
    if (!FKeepAspectRatioOnResize || !AspectRatio(ratio))
        return;
    // The other extent follows the changed one, and width wins when both changed. With a ratio of
    // 2, a new width of 100 forces 100 x 50, and a new height of 30 alone forces 60 x 30.
    if (AChanges & PYXResizeWidth)
        ForceSize(TSize{Width(), RoundLayout(Width() / ratio)});
    else
        ForceSize(TSize{RoundLayout(Height() * ratio), Height()});
}

bool TPYXLayoutCustomItem::IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const
{
    for (TPYXLayoutCustomItem* child : FSubItems)
        if (child == AItem || (ARecursive && child->IsChild(AItem, true)))
            return true;
    return false;
}

void TPYXLayoutCustomItem::BeginUpdate()
{
    // The root is looked up in both calls, so an item must stay under the same root between
    // BeginUpdate() and EndUpdate(). A detached item locks nothing.
    if (TPYXLayout* root = GetRoot())
        root->BeginUpdate();
}

void TPYXLayoutCustomItem::EndUpdate()
{
    if (TPYXLayout* root = GetRoot())
        root->EndUpdate();
}

void TPYXLayoutCustomItem::SetName(const TComponentName& AValue)
{
    TPYXCustomVisualItem::SetName(AValue);
    if (FParent)
        FParent->ItemNameChanged(this);
}

void TPYXLayoutCustomItem::Changed(TPYXLayoutChanges AChanges)
{
    if (ComponentState().Contains(csDestroying))
        return;
    // Size and structure changes clear the caches here and, through the parent call below, in the
    // whole chain up to the root. A content change on its own leaves the layout valid and leads
    // just to repainting.
    if (AChanges.Contains(lcSize) || AChanges.Contains(lcStruct)) {
        FState.Exclude(lisConstraints);
        FState.Exclude(lisCalculated);
    }
    // An item under no form's layout (a paste's trial object) changes no design.
    if (AChanges.Contains(lcStruct) && GetRoot())
        TPYXDesignHelper::NotifyStructureChanged(this);
    if (FParent)
        FParent->Changed(AChanges);
    if (AChanges.Contains(lcContent))
        Invalidate();
}

TPYXLayout* TPYXLayoutCustomItem::GetRoot() const { return FParent ? FParent->GetRoot() : nullptr; }

void TPYXLayoutCustomItem::ResetDefaults()
{
    // The fields are written directly, so no setter compares or renumbers. The margin and size
    // objects may still notify through SizeObjectChanged(), which just clears marks while the item
    // has no parent.
    FAlignment = laTop;
    FAlignmentLevel = 0;
    FAlignmentMargins->SetValue(TRect{});
    FAllowResizeByHeight = FAllowResizeByWidth = true;
    FSizeMaximal->SetValue(TSize{});
    FSizeMinimal->SetValue(TSize{});
    FSizeForced = FSizeStored = TSize{};
    FAutoSize = true;
    FVisible = true;
}

void TPYXLayoutCustomItem::CalculateChildren() { GetCalculator().Calculate(this, GetBoundsRectForChildren()); }

void TPYXLayoutCustomItem::CalculateConstraints(TPYXConstraints& C)
{
    C.Reset();
    // The order matters: the children supply the base, the minimum is raised next with margins
    // added, and the maximum comes last because it is pinned to, or kept above, the finished
    // minimum.
    CalculateChildrenConstraints(C);
    ApplySizeMinimal(C);
    ApplySizeMaximal(C);
    // A forced size on an item that keeps its ratio is made exact in both directions, since
    // stretching one of them would break the ratio.
    if (FKeepAspectRatioOnResize && FState.Contains(lisForceSize)) {
        C.MaxH = C.MinH;
        C.MaxW = C.MinW;
    }
}

void TPYXLayoutCustomItem::CalculateChildrenConstraints(TPYXConstraints& C)
{
    struct TGroup {
        bool Limited = false, Unlimited = false, Present = false;
        Int64 MinW = 0, MinH = 0, MaxW = 0, MaxH = 0;
    } T, S, M;
    // T gathers the top and bottom items, S the left and right ones, M the clients. With a top
    // item of 80 x 20, a left one of 50 x 30 and a client of 100 x 40 as minimums, the left item
    // and the client form a row of 150 x 40 below the top one, so the minimum is 150 x 60.
    const TPYXLayoutDirection direction = TPYXLayoutCalculator::GetLayoutDirection(this);
    for (TPYXLayoutCustomItem* child : FSubItems) {
        if (!child->Visible())
            continue;
        TPYXConstraints c = child->GetConstraints();
        switch (child->Alignment()) {
        case laTop:
        case laBottom:
            // An auto-hiding item adds nothing to the minimum along its stack, so the parent can
            // become small enough for it to be hidden.
            if (child->AutoHide())
                c.MinH = 0;
            T.Present = true;
            T.Limited = T.Limited || c.MaxW != 0;
            T.MinW = std::max<Int64>(T.MinW, c.MinW);
            T.MaxW = std::max<Int64>(T.MaxW, c.MaxW);
            T.MinH += c.MinH;
            T.MaxH += c.MaxH;
            break;
        case laLeft:
        case laRight:
            if (child->AutoHide())
                c.MinW = 0;
            S.Present = true;
            S.Limited = S.Limited || c.MaxH != 0;
            S.MinH = std::max<Int64>(S.MinH, c.MinH);
            S.MaxH = std::max<Int64>(S.MaxH, c.MaxH);
            S.MinW += c.MinW;
            S.MaxW += c.MaxW;
            break;
        case laClient:
            if (child->AutoHide())
                c.MinW = c.MinH = 0;
            // A maximum of 0 means no limit. A client's height limits the row it shares with the
            // left and right items, its width limits the band of the top and bottom ones; a
            // missing limit frees the opposite group's sum.
            S.Limited = S.Limited || c.MaxH != 0;
            S.Unlimited = S.Unlimited || c.MaxW == 0;
            T.Limited = T.Limited || c.MaxW != 0;
            T.Unlimited = T.Unlimited || c.MaxH == 0;
            M.Present = true;
            // Along the layout direction the clients follow each other, so their sizes add up;
            // across it they share the extent, so the largest counts.
            if (direction == ldVertical) {
                M.MinW = std::max<Int64>(M.MinW, c.MinW);
                M.MaxW = std::max<Int64>(M.MaxW, c.MaxW);
                M.MinH += c.MinH;
                M.MaxH += c.MaxH;
            } else {
                M.MinH = std::max<Int64>(M.MinH, c.MinH);
                M.MaxH = std::max<Int64>(M.MaxH, c.MaxH);
                M.MinW += c.MinW;
                M.MaxW += c.MaxW;
            }
            break;
        }
    }
    // The clients stand between the left and right items, so they join that row: widths are added
    // and the larger height is kept.
    if (M.Present) {
        T.Present = S.Present = true;
        S.MinH = std::max(S.MinH, M.MinH);
        S.MaxH = std::max(S.MaxH, M.MaxH);
        S.MinW += M.MinW;
        S.MaxW += M.MaxW;
    }
    // Without automatic sizing the children's maximums no longer bound the item in the directions
    // it can be stretched: the width for top and bottom items, the height for left and right ones,
    // both for clients.
    if (!FAutoSize) {
        if (FAlignment == laTop || FAlignment == laBottom || FAlignment == laClient)
            S.Unlimited = true;
        if (FAlignment == laLeft || FAlignment == laRight || FAlignment == laClient)
            T.Unlimited = true;
    }
    // The row of side items lies between the top and bottom items, so heights add up, while the
    // width must satisfy the wider of the two.
    const Int64 minH = S.MinH + T.MinH;
    const Int64 minW = std::max(S.MinW, T.MinW);
    C.MinH = ClampToInteger(minH);
    C.MinW = ClampToInteger(minW);

    // With a top item of at most 20 and a client of at most 100, the maximum height is 120. If the
    // client has no limit, both parts are 0 and the height stays unlimited.
    Int64 a = S.Present && S.Limited ? S.MaxH : 0;
    Int64 b = T.Present && !T.Unlimited ? T.MaxH : 0;
    if (a > 0 || b > 0)
        C.MaxH = ClampToInteger(std::max(a + b, minH));

    // Both groups span the same width, so the tighter limit holds, but not below the minimum:
    // limits of 200 and 150 give 150, or 180 if the minimum is 180.
    a = T.Present && T.Limited ? T.MaxW : 0;
    b = S.Present && !S.Unlimited ? S.MaxW : 0;
    if (a > 0 || b > 0)
        C.MaxW = ClampToInteger(std::max(a > 0 && b > 0 ? std::min(a, b) : std::max(a, b), minW));

    // A forced size raises the minimum and cannot lower it. With the default direction both
    // extents are taken; otherwise just the one along the direction, and just while that extent is
    // unlimited. The margins are added afterwards, so the size refers to the bounds inside them.
    if (FState.Contains(lisForceSize)) {
        if (direction == ldDefault || (direction == ldVertical && T.Unlimited))
            C.MinH = std::max(C.MinH, FSizeForced.cy);
        if (direction == ldDefault || (direction == ldHorizontal && S.Unlimited))
            C.MinW = std::max(C.MinW, FSizeForced.cx);
    }
}

void TPYXLayoutCustomItem::ApplySizeMaximal(TPYXConstraints& C)
{
    // An item docked to a side does not grow away from that side: its maximum there starts from
    // its minimum.
    if (FAlignment == laLeft || FAlignment == laRight)
        C.MaxW = C.MinW;
    if (FAlignment == laTop || FAlignment == laBottom)
        C.MaxH = C.MinH;
    // The item's own maximum is used where the children set no limit; 0 in both leaves the extent
    // unlimited.
    if (C.MaxW == 0)
        C.MaxW = ScaleFactor()->Apply(FSizeMaximal->Width());
    if (C.MaxH == 0)
        C.MaxH = ScaleFactor()->Apply(FSizeMaximal->Height());
    const TRect margins = ScaledAlignmentMargins();
    // Margins are added so that the maximum is an outer size like the minimum. A maximum below the
    // minimum would be contradictory, so it is raised to it.
    if (C.MaxW > 0)
        C.MaxW = std::max(C.MinW, ClampToInteger(Int64(C.MaxW) + margins.Left + margins.Right));
    if (C.MaxH > 0)
        C.MaxH = std::max(C.MinH, ClampToInteger(Int64(C.MaxH) + margins.Top + margins.Bottom));
    // Comes last, so that neither the own maximum nor the margins reopen a direction in which
    // resizing is switched off.
    if (!FAllowResizeByHeight)
        C.MaxH = C.MinH;
    if (!FAllowResizeByWidth)
        C.MaxW = C.MinW;
}

void TPYXLayoutCustomItem::ApplySizeMinimal(TPYXConstraints& C)
{
    C.MinH = std::max(C.MinH, ScaleFactor()->Apply(FSizeMinimal->Height()));
    C.MinW = std::max(C.MinW, ScaleFactor()->Apply(FSizeMinimal->Width()));
    double ratio;
    if (FKeepAspectRatioOnResize && AspectRatio(ratio)) {
        // The width is raised to suit the height, then the height is derived from the width, so
        // neither falls short apart from rounding. With a ratio of 2, 50 x 30 becomes 60 x 30 and
        // 100 x 30 becomes 100 x 50.
        C.MinW = std::max(C.MinW, RoundLayout(C.MinH * ratio));
        C.MinH = RoundLayout(C.MinW / ratio);
    }
    const TRect margins = ScaledAlignmentMargins();
    // Added after the ratio step, because the ratio applies to the bounds without margins.
    C.MinH = ClampToInteger(Int64(C.MinH) + margins.Top + margins.Bottom);
    C.MinW = ClampToInteger(Int64(C.MinW) + margins.Left + margins.Right);
}

const TPYXLayoutCalculator& TPYXLayoutCustomItem::GetCalculator() const { return TPYXLayoutCalculator::Default(); }

bool TPYXLayoutCustomItem::SizeRestoringLocked() const
{
    // A lock on a running calculation or on an ancestor is enough to suspend storing and forcing
    // sizes.
    if (TPYXLayoutCalculator::IsSizeRestoringLocked())
        return true;
    return FParent && FParent->SizeRestoringLocked();
}

void TPYXLayoutCustomItem::StoreSize() { FSizeStored = TSize{Width(), Height()}; }

void TPYXLayoutCustomItem::LocalizationChanged()
{
    for (TPYXLayoutCustomItem* child : FSubItems)
        child->LocalizationChanged();
}

void TPYXLayoutCustomItem::SkinLoaded()
{
    for (TPYXLayoutCustomItem* child : FSubItems)
        child->SkinLoaded();
}

void TPYXLayoutCustomItem::VisibleChanged()
{
    // The calculator hides and shows auto-hiding items while it holds the lock. Without this test,
    // hiding in a shrunken parent would store a squeezed size, and showing would force it.
    if (SizeRestoringLocked())
        return;
    if (FVisible)
        ForceSize(FSizeStored);
    else
        StoreSize();
}

void TPYXLayoutCustomItem::DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    // List order is drawing order, so later children lie on top. HitTestChildren() walks the list
    // backwards to find the topmost one first.
    for (TPYXLayoutCustomItem* child : FSubItems)
        if (child->Visible())
            child->Draw(ACanvas, APass);
}

bool TPYXLayoutCustomItem::CoversOpaquely(const TRect& R)
{
    // The item paints no background itself, so opacity has to come from its children. Clipping is
    // required because an item that may draw outside its bounds gives no dependable area.
    return FClipChildren && RectIntersect(R, FBoundsRect) == R && ChildrenCoverOpaquely(R);
}

bool TPYXLayoutCustomItem::ChildrenCoverOpaquely(const TRect& R)
{
    // Starts with R as uncovered and removes the bounds of one opaque child after another. Two
    // opaque children that each fill half of R leave nothing, so the answer is true; a gap or a
    // child that is not opaque over uncovered pixels gives false.
    TNUXRegion uncovered(R);
    for (TPYXLayoutCustomItem* child : FSubItems) {
        if (uncovered.Empty())
            break;
        if (!child->Visible())
            continue;
        const TRect& bounds = child->BoundsRect();
        // A child kept within its bounds draws there over coated pixels alone.
        if (child->ClipChildren() && IsEmptyRect(RectIntersect(bounds, uncovered.Bounds())))
            continue;
        if (!child->CoversOpaquely(RectIntersect(bounds, R)))
            return false;
        uncovered.Combine(bounds, rcmDiff);
    }
    return uncovered.Empty();
}

bool TPYXLayoutCustomItem::HitTestPoint(const TPoint& P) { return FVisible && PtInRect(FBoundsRect, P); }

bool TPYXLayoutCustomItem::HitTestChildren(TPYXHitTestInfo& AHitTest)
{
    bool result = false;
    // The walk stops at the first hit, so a child beneath another one does not receive the same
    // point.
    for (auto it = FSubItems.rbegin(); it != FSubItems.rend() && !result; ++it)
        result = (*it)->HitTest(AHitTest);
    return result;
}

void TPYXLayoutCustomItem::LayoutLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    struct TLoading {
        TPYXLayoutCustomItem* Item;
        // While the mark is set, alignment levels are stored as read and adding children does not
        // renumber them. The destructor ends this on early returns and exceptions too, and
        // Loaded() then puts the levels in order.
        explicit TLoading(TPYXLayoutCustomItem* AItem) : Item(AItem) { Item->FState.Include(lisLoading); }
        ~TLoading()
        {
            Item->FState.Exclude(lisLoading);
            Item->Loaded();
        }
    } loading(this);
    Clear();
    LayoutLoadProperties(ANode, ASchema);
    TNUXXMLNode* items = ANode->FindNode("items");
    if (!items)
        return;
    for (Integer i = 0; i < items->Count(); ++i) {
        TNUXXMLNode* node = items->Nodes(i);
        TClass cls;
        // A node whose class cannot be resolved is skipped together with its children; loading
        // goes on with the next one.
        if (!SchemaClassFromNode(node, cls, TPYXLayoutCustomItem::StaticClass()))
            continue;
        auto* item = static_cast<TPYXLayoutCustomItem*>(CreateObject(cls));
        // The item has no parent yet, so nobody else would free it if setting the name fails. Once
        // SetParent() has run, this item's Clear() takes care of it.
        try {
            UnicodeString room;
            item->SetName(node->AttributeValue("name").Get(room));
        } catch (...) {
            Free(item);
            throw;
        }
        // The parent is set before the properties are loaded, so the child has its scale factor
        // and its root by then.
        item->SetParent(this);
        item->LayoutLoad(node, ASchema);
    }
}

void TPYXLayoutCustomItem::LayoutLoadProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    ASchema->LoadObject(this, ANode);
}

void TPYXLayoutCustomItem::LayoutSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    LayoutSaveProperties(ANode, ASchema);
    if (FSubItems.empty())
        return;
    TNUXXMLNode* items = ANode->Add("items");
    for (TPYXLayoutCustomItem* child : FSubItems)
        child->LayoutSave(items->Add("item"), ASchema);
}

void TPYXLayoutCustomItem::LayoutSaveProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // The class and the name are written by hand, since LayoutLoad() needs both before the object
    // that could load its properties exists.
    ANode->Attributes()->Add("class", SchemaClassName(ClassType()));
    ANode->Attributes()->Add("name", Name());
    ASchema->SaveObject(this, ANode);
}

void TPYXLayoutCustomItem::AddItem(TPYXLayoutCustomItem* AItem)
{
    FSubItems.push_back(AItem);
    ItemsChanged();
}

void TPYXLayoutCustomItem::RemoveItem(TPYXLayoutCustomItem* AItem)
{
    // Removing just takes the item off the list and does not free it. An item that is not in the
    // list changes nothing and reports nothing.
    auto it = std::find(FSubItems.begin(), FSubItems.end(), AItem);
    if (it == FSubItems.end())
        return;
    FSubItems.erase(it);
    ItemsChanged();
}

void TPYXLayoutCustomItem::ChangeItemZOrder(TPYXLayoutCustomItem* AItem, Integer ANewIndex)
{
    auto it = std::find(FSubItems.begin(), FSubItems.end(), AItem);
    if (it == FSubItems.end() || ANewIndex < 0 || ANewIndex >= Count())
        return;
    // ANewIndex is the position in the finished list. In A, B, C, moving A to 2 first leaves B, C
    // and then appends, giving B, C, A; after the removal the highest allowed index is exactly the
    // end.
    FSubItems.erase(it);
    FSubItems.insert(FSubItems.begin() + ANewIndex, AItem);
    Changed({lcStruct});
}

bool TPYXLayoutCustomItem::CanChangeParent(TPYXLayoutCustomItem* ANewValue) const
{
    // Refusing the item itself and its descendants keeps the tree free of cycles, which would make
    // the recursive walks endless. The same parent is refused too, so a repeated call does not
    // move the item to the end of the list.
    return ANewValue != FParent && ANewValue != this && !(ANewValue && IsChild(ANewValue, true));
}

void TPYXLayoutCustomItem::Refresh()
{
    // Clears the marks throughout the subtree without notifying anyone; callers follow it with
    // Changed(), as the root and SetLayoutDirection() do.
    FState.Exclude(lisConstraints);
    FState.Exclude(lisCalculated);
    for (TPYXLayoutCustomItem* child : FSubItems)
        child->Refresh();
}

bool TPYXLayoutCustomItem::HitTest(TPYXHitTestInfo& AHitTest)
{
    const bool inside = HitTestPoint(AHitTest.HitPoint);
    // A point outside still goes on to the children when they are not clipped, since they may
    // reach beyond this item.
    if (!FVisible || (!inside && FClipChildren))
        return false;
    // Set before the children are asked, so that a deeper hit replaces it.
    if (inside)
        AHitTest.HitObject = this;
    // An item that takes hits for itself keeps a point inside its bounds and does not offer it to
    // its children; just points outside are passed on.
    if (HitTestSelf())
        return inside || HitTestChildren(AHitTest);
    return HitTestChildren(AHitTest);
}

bool TPYXLayoutCustomItem::Find(const UnicodeString& AName, TPYXLayoutCustomItem*& AItem)
{
    // Searches depth first and ignores case. AItem is written on success alone, so it keeps its
    // earlier value when nothing is found.
    if (WideSameText(Name(), AName)) {
        AItem = this;
        return true;
    }
    for (TPYXLayoutCustomItem* child : FSubItems)
        if (child->Find(AName, AItem))
            return true;
    return false;
}

void TPYXLayoutCustomItem::Clear()
{
    // Each child leaves the list as it goes.
    while (!FSubItems.empty())
        Free(FSubItems.back());
}

void TPYXLayoutCustomItem::Draw(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    HDC dc = ACanvas->Handle();
    const int saved = SaveDC(dc);
    // The device context is restored by a destructor, so this item's clipping does not reach its
    // siblings even if drawing throws.
    struct TRestore {
        HDC DC;
        int Saved;
        ~TRestore() { RestoreDC(DC, Saved); }
    } restore{dc, saved};
    if (FClipChildren)
        IntersectClipRect(dc, FBoundsRect.Left, FBoundsRect.Top, FBoundsRect.Right, FBoundsRect.Bottom);
    DrawItem(ACanvas, APass);
}

void TPYXLayoutCustomItem::DrawTo(TCanvas* ACanvas, const TPoint& P)
{
    ACanvas->Lock();
    HDC dc = ACanvas->Handle();
    const int saved = SaveDC(dc);
    struct TRestore {
        TCanvas* Canvas;
        // The context is restored before the canvas is unlocked, so no other user of the canvas
        // sees the shifted origin.
        HDC DC;
        int Saved;
        ~TRestore()
        {
            RestoreDC(DC, Saved);
            Canvas->Unlock();
        }
    } restore{ACanvas, dc, saved};
    POINT origin;
    GetWindowOrgEx(dc, &origin);
    // Moves the window origin so that the item's top left corner lands on P: with Left() at 30,
    // P.X at 10 and an origin of 0, the new origin is 20 and logical 30 appears at 10.
    SetWindowOrgEx(dc, origin.x + Left() - P.X, origin.y + Top() - P.Y, nullptr);
    DrawItem(ACanvas, dpBackground);
    DrawItem(ACanvas, dpContent);
}

void TPYXLayoutCustomItem::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    struct TRestoring {
        TPYXLayoutItemState& State;
        explicit TRestoring(TPYXLayoutItemState& AState) : State(AState) { State.Include(lisRestoring); }
        ~TRestoring() { State.Exclude(lisRestoring); }
    } restoring(FState);
    // Walks a copy, because applying settings can change the list. The children are restored
    // before the item itself.
    for (TPYXLayoutCustomItem* child : std::vector(FSubItems))
        child->ConfigLoad(AConfig, ASection);
    if (!Name().empty()) {
        // Sections are not nested: the children receive ASection without this item's name, so an
        // item named Side under Main uses Main.Side at whatever depth it stands. Two items with
        // the same name would share a section, and an unnamed one has no settings.
        DoConfigLoad(AConfig, ASection + u"." + Name());
        Bindings()->FullRefresh();
    }
}

void TPYXLayoutCustomItem::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    for (TPYXLayoutCustomItem* child : FSubItems)
        child->ConfigSave(AConfig, ASection);
    if (!Name().empty())
        DoConfigSave(AConfig, ASection + u"." + Name());
}

void TPYXLayoutCustomItem::ForceSize(const TSize& ASize)
{
    // The size takes effect as a minimum in the next constraint calculation, and SetBoundsRect()
    // removes the request after one pass. A stored size of zero therefore forces nothing.
    FSizeForced = ASize;
    FState.Include(lisForceSize);
    Changed({lcSize});
}

void TPYXLayoutCustomItem::ClearStoredSizes()
{
    FSizeStored = TSize{};
    for (TPYXLayoutCustomItem* child : FSubItems)
        child->ClearStoredSizes();
}

void TPYXLayoutCustomItem::SetParent(TPYXLayoutCustomItem* AValue)
{
    if (!CanChangeParent(AValue))
        return;
    // The old parent is left before FParent changes and reports its own structure change; the
    // final Changed() goes to the new parent. An item set to null keeps its last scale factor.
    if (FParent)
        FParent->RemoveItem(this);
    FParent = AValue;
    if (FParent) {
        FParent->AddItem(this);
        UpdateScaleFactor();
    }
    Changed({lcStruct});
}

Integer TPYXLayoutCustomItem::ZOrder() const
{
    if (!FParent)
        return -1;
    const auto& siblings = FParent->FSubItems;
    return Integer(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TPYXLayoutCustomItem::SetZOrder(Integer AValue)
{
    if (FParent)
        FParent->ChangeItemZOrder(this, AValue);
}

void TPYXLayoutCustomItem::SetAlignment(TPYXLayoutAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    FAlignment = AValue;
    // A level is a rank among siblings with the same alignment, so the old one has no meaning in
    // the new group. A level set before the alignment is lost here.
    FAlignmentLevel = 0;
    Changed({lcStruct});
}

void TPYXLayoutCustomItem::SetAlignmentLevel(Integer AValue)
{
    if (FAlignmentLevel == AValue)
        return;
    // While this item or its parent is loading, not all siblings are there yet, so the level is
    // kept as read. Later it is a move within the group, which also renumbers the siblings.
    if (FState.Contains(lisLoading) || (FParent && FParent->State().Contains(lisLoading)))
        FAlignmentLevel = AValue;
    else
        TPYXLayoutAlignHelper::ChangeLevel(this, AValue);
}

void TPYXLayoutCustomItem::SetAutoHideParentSizeThreshold(Integer AValue)
{
    AValue = std::max(AValue, 0);
    if (FAutoHideParentSizeThreshold == AValue)
        return;
    FAutoHideParentSizeThreshold = AValue;
    Changed({lcSize});
}

void TPYXLayoutCustomItem::SetLayoutDirection(TPYXLayoutDirection AValue)
{
    if (FLayoutDirection == AValue)
        return;
    FLayoutDirection = AValue;
    // Client items take their direction from the parent, so cached constraints further down can be
    // wrong as well. Changed() reaches upward alone, hence the refresh of the whole subtree.
    Refresh();
    Changed({lcStruct});
}

void TPYXLayoutCustomItem::Loaded()
{
    TPYXCustomVisualItem::Loaded();
    // Stored levels can have gaps or duplicates; they become consecutive once the children are
    // present.
    TPYXLayoutAlignHelper::UpdateLevelIndexes(this);
}

void TPYXLayoutCustomItem::SetSizeFlag(bool& AField, bool AValue)
{
    if (AField == AValue)
        return;
    AField = AValue;
    Changed({lcSize});
}

void TPYXLayoutCustomItem::SizeObjectChanged(TObject*) { Changed({lcSize}); }

void TPYXLayoutCustomItem::ItemsChanged()
{
    // Renumbering during loading would overwrite levels just read while later siblings are still
    // to come.
    if (!FState.Contains(lisLoading))
        TPYXLayoutAlignHelper::UpdateLevelIndexes(this);
    Changed({lcStruct});
}

bool TPYXLayoutCustomItem::AspectRatio(double& ARatio) const
{
    // The minimal size doubles as the ratio's definition: 40 x 20 gives 2. If either side is 0
    // there is no ratio, which also keeps callers from dividing by zero.
    if (FSizeMinimal->Width() == 0 || FSizeMinimal->Height() == 0)
        return false;
    ARatio = double(FSizeMinimal->Width()) / FSizeMinimal->Height();
    return true;
}

// --- Layout texture -----------------------------------------------------------

TPYXLayoutTexture::TPYXLayoutTexture(TComponent* AOwner)
    : TPYXLayoutItem(AOwner),
      FColor(New<TNUXResourceColor>(this)),
      FTexture(New<TPYXTexture>(this, TNotifyEvent(this, &TPYXLayoutTexture::TextureChanged)))
{
    FTexture->SetCapabilities({ataCover, ataHitTest});
}

TPYXLayoutTexture::~TPYXLayoutTexture()
{
    Free(FTexture);
    Free(FColor);
}

void TPYXLayoutTexture::BoundsChanged()
{
    const TSize frame = FrameSize96();
    // The minimum is raised to the texture's frame but not reduced, so a larger minimum chosen for
    // the item stays.
    SizeMinimal()->SetValue(TSize{std::max(SizeMinimal()->Width(), frame.cx), std::max(SizeMinimal()->Height(), frame.cy)});
    TPYXLayoutItem::BoundsChanged();
}

void TPYXLayoutTexture::ResourceChanged(TNUXResource* AResource)
{
    // A colour changes what is drawn, never the layout.
    if (AResource == FColor) {
        Changed({lcContent});
        Invalidate();
    }
}

void TPYXLayoutTexture::ScaleFactorChanged()
{
    // The texture follows the scale factor, so 150 percent gives 144. This precedes the base call,
    // which reports the size change, so the frame size is already the new one when the layout is
    // recalculated.
    FTexture->SetTargetDPI(ScaleFactor()->Apply(96));
    TPYXLayoutItem::ScaleFactorChanged();
}

void TPYXLayoutTexture::DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    HDC dc = ACanvas->Handle();
    if (APass == dpBackground) {
        // The background pass paints from back to front: colour, texture, children. In the content
        // pass the order turns round, and the cover frame goes over the children.
        const TAlphaColor color = FColor->Value();
        if (color != TAlphaColorDefault && color != TAlphaColorNone)
            FillRectGdip(dc, FBoundsRect, color);
        FTexture->Draw(dc, FBoundsRect, FTextureDrawingState, 255);
        TPYXLayoutItem::DrawItem(ACanvas, APass);
    } else {
        TPYXLayoutItem::DrawItem(ACanvas, APass);
        const Integer cover = FTexture->CoverFrameIndex();
        if (FTexture->HasFrame(cover))
            FTexture->Draw(dc, FBoundsRect, cover, 255);
    }
}

bool TPYXLayoutTexture::CoversOpaquely(const TRect& R)
{
    if (!ClipChildren() || RectIntersect(R, FBoundsRect) != R)
        return false;
    if (FColor->Value() >> 24 == 0xFF) // neither the default nor none
        return true;
    // A texture with frames is not relied on to be opaque, so without a solid colour it takes an
    // empty texture and covering children to give true.
    return FTexture->Empty() && ChildrenCoverOpaquely(R);
}

bool TPYXLayoutTexture::CanAutoHide()
{
    bool visible;
    // A value supplied through the Visibility pin takes precedence: the calculator then leaves the
    // item alone, and the two do not switch Visible against each other.
    return !Bindings()->DataGetAsBoolean(u"Visibility", visible);
}

bool TPYXLayoutTexture::HitTestPoint(const TPoint& P)
{
    return TPYXLayoutItem::HitTestPoint(P) && FTexture->HitTest(FBoundsRect, P.X, P.Y);
}

void TPYXLayoutTexture::SetTextureDrawingState(Integer AValue)
{
    if (FTextureDrawingState == AValue)
        return;
    FTextureDrawingState = AValue;
    Changed({lcContent});
}

void TPYXLayoutTexture::RegisterPins()
{
    TPYXLayoutItem::RegisterPins();
    // The second name is a property registered at the top, so renaming the property means changing
    // it here too.
    Bindings()->RegisterPin(u"State", u"TextureDrawingState", 0);
    Bindings()->RegisterPin(u"Visibility", u"Visible", 0);
}

void TPYXLayoutTexture::TextureChanged(TObject*)
{
    const TSize frame = FrameSize96();
    // The frame becomes the default minimum as well, so a minimum equal to the frame counts as not
    // set by the user.
    SizeMinimal()->SetDefaultValue(frame);
    SizeMinimal()->SetValue(TSize{std::max(SizeMinimal()->Width(), frame.cx), std::max(SizeMinimal()->Height(), frame.cy)});
    // The item's resource change, not the listener's (which takes the colour).
    ResourceChanged(static_cast<TObject*>(FTexture));
}

TSize TPYXLayoutTexture::FrameSize96() const
{
    // The frame size is measured at the texture's current resolution and is converted back,
    // because SizeMinimal holds unscaled values that ApplySizeMinimal() scales again.
    return FTexture->Empty() ? TSize{} : ScaleFactor()->Revert(FTexture->FrameSize());
}

// --- Root layout --------------------------------------------------------------

TPYXLayout::TPYXLayout(TWinControl* AContainer) : TPYXLayoutCustomItem(nullptr), FContainer(AContainer)
{
    // Called again because the base constructor ran its own version; without it the root would
    // stay aligned to the top.
    ResetDefaults();
}

void TPYXLayout::Changed(TPYXLayoutChanges AChanges)
{
    if (ComponentState().Contains(csDestroying))
        return;
    TPYXLayoutCustomItem::Changed(AChanges);
    // Changes are collected as a set, so several changes of one kind within an update lead to a
    // single report.
    FChanges |= AChanges;
    Flush();
}

void TPYXLayout::ResetDefaults()
{
    TPYXLayoutCustomItem::ResetDefaults();
    // As a client the root has neither its width nor its height pinned to the minimum, so it can
    // fill its container.
    SetAlignment(laClient);
}

void TPYXLayout::InvalidateRect(const TRect& R, bool AUpdateNow)
{
    if ((R.Bottom <= R.Top || R.Right <= R.Left) && !AUpdateNow)
        return;
    // The renderer is looked up at first use and kept. Before the container offers one, requests
    // are dropped and the lookup is tried again next time.
    if (!FRenderer) {
        TComPtr<IPYXRenderer> renderer;
        if (!FContainer || !Supports(static_cast<TObject*>(FContainer), renderer))
            return;
        FRenderer = renderer.Get();
    }
    FRenderer->Invalidate(R, AUpdateNow);
}

void TPYXLayout::LayoutLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // The lock joins the many changes of a load into one report. Resetting comes first, so a
    // property that the node does not mention gets its default and not the value of the previous
    // layout.
    TPYXUpdateLockScope lock(this);
    ResetDefaults();
    TPYXLayoutCustomItem::LayoutLoad(ANode, ASchema);
}

void TPYXLayout::EndUpdate()
{
    // Just the call that brings the count back to 0 reports the collected changes; inner ones of
    // nested updates do nothing in Flush().
    --FUpdateCount;
    Flush();
}

void TPYXLayout::Refresh()
{
    TPYXLayoutCustomItem::Refresh();
    Changed({lcStruct});
}

void TPYXLayout::Paint(TCanvas* ACanvas)
{
    // Until the first complete pass, and after a change that awaits one, the bounds are out of
    // date, so nothing is drawn. The two passes each cover the whole tree, which puts content
    // above the backgrounds of neighbouring items.
    if (!FState.Contains(lisCalculated))
        return;
    Draw(ACanvas, dpBackground);
    Draw(ACanvas, dpContent);
}

bool TPYXLayout::CoversOpaquely(const TRect& R)
{
    return FState.Contains(lisCalculated) && TPYXLayoutCustomItem::CoversOpaquely(R);
}

void TPYXLayout::Resize(const TRect& R)
{
    // During an update the constraints may still change, so no pass is made.
    if (FUpdateCount != 0)
        return;
    const TPYXConstraints c = GetConstraints();
    // Just the right and bottom edges move. A width of 300 from 0 becomes 400 with a minimum of
    // 400, or 250 with a maximum of 250.
    TRect bounds = R;
    if (c.MinW > 0)
        bounds.Right = ClampToInteger(std::max<Int64>(bounds.Right, Int64(bounds.Left) + c.MinW));
    if (c.MinH > 0)
        bounds.Bottom = ClampToInteger(std::max<Int64>(bounds.Bottom, Int64(bounds.Top) + c.MinH));
    if (c.MaxW > 0)
        bounds.Right = ClampToInteger(std::min<Int64>(bounds.Right, Int64(bounds.Left) + c.MaxW));
    if (c.MaxH > 0)
        bounds.Bottom = ClampToInteger(std::min<Int64>(bounds.Bottom, Int64(bounds.Top) + c.MaxH));
    SetBoundsRect(bounds);
}

void TPYXLayout::LoadFromSkin(TPYXSchema* ASchema)
{
    TNUXXMLDocument document;
    // The layout is kept under the container's name, and SaveToSkin() uses the same one, so
    // renaming the container loses the connection. If the document has no node, the present layout
    // stays.
    ASchema->Resources()->LoadSchema(FContainer ? FContainer->Name() : UnicodeString(), &document);
    if (TNUXXMLNode* top = document.Nodes(0))
        LayoutLoad(top, ASchema);
}

void TPYXLayout::SaveToSkin(TPYXSchema* ASchema)
{
    TNUXXMLDocument document;
    LayoutSave(document.Add("layout"), ASchema);
    ASchema->Resources()->SaveSchema(FContainer ? FContainer->Name() : UnicodeString(), &document);
}

void TPYXLayout::Flush()
{
    if (FChanges.Empty() || FUpdateCount != 0)
        return;
    // The set is copied and cleared before the handler runs, so changes made by the handler are
    // collected and reported anew instead of being wiped afterwards.
    const TPYXLayoutChanges changes = FChanges;
    FChanges = {};
    if (OnChanged)
        OnChanged(this, changes);
}

// --- Alignment levels ---------------------------------------------------------

void TPYXLayoutAlignHelper::Populate(TPYXLayoutItemList& AList, TPYXLayoutCustomItem* AItem,
                                     TPYXLayoutAlignment AAlignment, bool ASkipHidden)
{
    // Sorting is confined to what this call adds, so a caller can append one alignment after
    // another and keep the groups in that order.
    const size_t start = AList.size();
    for (Integer i = 0; i < AItem->Count(); ++i) {
        TPYXLayoutCustomItem* child = AItem->GetItem(i);
        if (child->Alignment() != AAlignment || (ASkipHidden && !child->Visible()))
            continue;
        // Inserted before the first higher level, so equal levels keep their child order: A, B, C
        // with levels 1, 0, 1 come out as B, A, C.
        auto at = std::find_if(AList.begin() + start, AList.end(), [&](TPYXLayoutCustomItem* entry) {
            return entry->AlignmentLevel() > child->AlignmentLevel();
        });
        AList.insert(at, child);
    }
}

namespace {
void RenumberLevels(const TPYXLayoutItemList& AList)
{
    for (size_t i = 0; i < AList.size(); ++i)
        AList[i]->StoreAlignmentLevel(Integer(i));
}
} // namespace

void TPYXLayoutAlignHelper::ChangeLevel(TPYXLayoutCustomItem* ALayoutItem, Integer ANewLevel)
{
    TPYXLayoutCustomItem* parent = ALayoutItem->Parent();
    if (!parent)
        return;
    TPYXLayoutItemList siblings;
    // Hidden siblings are included, so they keep their rank and reappear in the same place.
    Populate(siblings, parent, ALayoutItem->Alignment(), false);
    if (siblings.size() < 2)
        return;
    std::erase(siblings, ALayoutItem);
    // The position counts without the moved item. In A, B, C, moving A to 5 is limited to 2, the
    // end of B, C, and gives B, C, A with levels 0, 1, 2.
    const Integer at = std::min(std::max(ANewLevel, 0), Integer(siblings.size()));
    siblings.insert(siblings.begin() + at, ALayoutItem);
    RenumberLevels(siblings);
    parent->Changed({lcStruct});
}

void TPYXLayoutAlignHelper::UpdateLevelIndexes(TPYXLayoutCustomItem* ALayoutItem)
{
    for (TPYXLayoutAlignment alignment : {laTop, laBottom, laLeft, laRight, laClient}) {
        TPYXLayoutItemList list;
        // Each alignment has its own numbering from 0. Existing levels decide the order, so
        // running this again on an ordered group changes no level.
        Populate(list, ALayoutItem, alignment, false);
        RenumberLevels(list);
    }
    ALayoutItem->Changed({lcStruct});
}

// --- Calculator ---------------------------------------------------------------

const TPYXLayoutCalculator& TPYXLayoutCalculator::Default()
{
    static const TPYXLayoutCalculator calculator;
    return calculator;
}

void TPYXLayoutCalculator::Calculate(TPYXLayoutCustomItem* AItem, TRect R) const
{
    if (AItem->Count() == 0)
        return;
    // Held before the loop, because SetVisible() below would otherwise store and force sizes as if
    // a user had hidden or shown the item. The destructor releases it even if placing a child
    // throws.
    LockSizeRestoring(true);
    struct TUnlock {
        ~TUnlock() { LockSizeRestoring(false); }
    } unlock;
    for (Integer i = 0; i < AItem->Count(); ++i) {
        TPYXLayoutCustomItem* child = AItem->GetItem(i);
        if (!child->AutoHide() || !child->CanAutoHide())
            continue;
        // Thresholds are unscaled, while the parent's extent is in scaled pixels. A threshold of
        // 200 at 150 percent is 300, so a left item disappears at a parent width of 299 and shows
        // at 300.
        const Integer threshold = AItem->ScaleFactor()->Apply(child->AutoHideParentSizeThreshold());
        switch (child->Alignment()) {
        case laTop:
        case laBottom: child->SetVisible(AItem->Height() >= threshold); break;
        case laLeft:
        case laRight: child->SetVisible(AItem->Width() >= threshold); break;
        case laClient: break;
        }
    }
    // Runs after the visibility is settled, since placing skips hidden children and gives their
    // room to the others.
    CalculateCore(AItem, R);
}

TPYXLayoutDirection TPYXLayoutCalculator::GetLayoutDirection(const TPYXLayoutCustomItem* AItem)
{
    if (!AItem)
        return ldDefault;
    if (AItem->LayoutDirection() != ldDefault)
        return AItem->LayoutDirection();
    switch (AItem->Alignment()) {
    // Clients pass the question up to their parent, so a client inside a left-docked item stacks
    // its own clients vertically. A chain of clients up to the root ends in the default.
    case laClient: return GetLayoutDirection(AItem->Parent());
    case laTop:
    case laBottom: return ldHorizontal;
    case laLeft:
    case laRight: return ldVertical;
    }
    return ldDefault;
}

void TPYXLayoutCalculator::LockSizeRestoring(bool AValue) { GSizeRestoringLock += AValue ? 1 : -1; }

bool TPYXLayoutCalculator::IsSizeRestoringLocked() { return GSizeRestoringLock > 0; }

void TPYXLayoutCalculator::CalculateCore(TPYXLayoutCustomItem* AItem, TRect& R) const
{
    // Top and bottom items come first and take the full width; left and right ones share the
    // height that remains. In 300 x 200, a top item of 20 and a left one of 50 leave {50, 20, 300,
    // 200} for the clients.
    TPYXLayoutItemList sides;
    for (TPYXLayoutAlignment alignment : {laTop, laBottom, laLeft, laRight})
        TPYXLayoutAlignHelper::Populate(sides, AItem, alignment, true);
    for (TPYXLayoutCustomItem* child : sides) {
        const TPYXConstraints c = child->GetConstraints();
        PlaceSideItem(child, c.MinW, R, c.MinH);
    }
    TPYXLayoutItemList clients;
    TPYXLayoutAlignHelper::Populate(clients, AItem, laClient, true);
    // A single client takes the whole remainder, whatever its own limits say.
    if (clients.size() == 1)
        clients[0]->SetBoundsRect(R);
    else if (clients.size() > 1)
        CalculateClientItems(AItem, clients, R);
}

void TPYXLayoutCalculator::CalculateClientItems(TPYXLayoutCustomItem* AItem, const TPYXLayoutItemList& AList,
                                                TRect& R) const
{
    // The default direction counts as horizontal here, as it does when the constraints are added
    // up.
    const bool vertical = GetLayoutDirection(AItem) == ldVertical;
    TNUXAutoSizeCalculator calculator;
    // Entries are added in list order, because the sizes are read back below by the same index.
    for (TPYXLayoutCustomItem* child : AList) {
        const TPYXConstraints c = child->GetConstraints();
        if (vertical)
            calculator.Add(c.MinH, c.MaxH, child->AllowResizeByHeight());
        else
            calculator.Add(c.MinW, c.MaxW, child->AllowResizeByWidth());
    }
    calculator.SetAvailableSize(vertical ? R.Bottom - R.Top : R.Right - R.Left);
    calculator.Calculate();
    for (size_t i = 0; i < AList.size(); ++i) {
        const Integer size = calculator.Items(Integer(i))->Size;
        // A size near the limits ends at the edge of the coordinate range.
        if (vertical) {
            const Integer bottom = ClampToInteger(Int64(R.Top) + size);
            // Each client takes its piece from the start of R, and the next one begins at the edge
            // it leaves, so rounding cannot open gaps between them.
            AList[i]->SetBoundsRect(TRect{R.Left, R.Top, R.Right, bottom});
            R.Top = bottom;
        } else {
            const Integer right = ClampToInteger(Int64(R.Left) + size);
            AList[i]->SetBoundsRect(TRect{R.Left, R.Top, right, R.Bottom});
            R.Left = right;
        }
    }
}

void TPYXLayoutCalculator::PlaceSideItem(TPYXLayoutCustomItem* AItem, Integer AWidth, TRect& R,
                                         Integer AHeight) const
{
    const TRect margins = AItem->ScaledAlignmentMargins();
    // Sizes and margins near the limits end at the edge of the coordinate range.
    auto moved = [](Integer AValue, Int64 ADistance) { return ClampToInteger(AValue + ADistance); };
    switch (AItem->Alignment()) {
    case laTop:
        AItem->SetBoundsRect(TRect{R.Left, R.Top, R.Right, moved(R.Top, AHeight)});
        // The bounds come back without margins, so the far margin is added to reach the outer
        // edge. With a height of 30 and margins of 5, the item covers 5 to 25 and R.Top moves to
        // 30. Reading the bounds back also honours a rectangle the item itself adjusted.
        R.Top = moved(AItem->BoundsRect().Bottom, margins.Bottom);
        break;
    case laBottom:
        // The height is widened to 64 bits before the sign changes, because the lowest 32-bit
        // value has no positive counterpart.
        AItem->SetBoundsRect(TRect{R.Left, moved(R.Bottom, -Int64(AHeight)), R.Right, R.Bottom});
        R.Bottom = moved(AItem->BoundsRect().Top, -Int64(margins.Top));
        break;
    case laLeft:
        AItem->SetBoundsRect(TRect{R.Left, R.Top, moved(R.Left, AWidth), R.Bottom});
        R.Left = moved(AItem->BoundsRect().Right, margins.Right);
        break;
    case laRight:
        AItem->SetBoundsRect(TRect{moved(R.Right, -Int64(AWidth)), R.Top, R.Right, R.Bottom});
        R.Right = moved(AItem->BoundsRect().Left, -Int64(margins.Left));
        break;
    case laClient: break;
    }
}
