/*
 * Lays out two children with a draggable bar between them. UpdateSplitItems picks the pair, and
 * SplitMode follows from the side item's alignment; with no pair the ordinary layout applies. The
 * calculator places the side item, PlaceSplitter cuts the bar's strip from the remaining rectangle
 * and the client item gets the rest. A drag goes the other way: DragValue turns the mouse position
 * into a split value, which is limited, stored and laid out again. FSplitValue holds unscaled
 * pixels beyond the side's minimal size in lsmSide, and a share in 200ths in lsmClients.
 */
#include "SkinEngine/Runtime/PYX.Layout.SplitView.h"

#include <algorithm>
#include <cmath>

#include "NUX/Base/NUX.FileFormats.INI.h"

IMPLEMENT_CLASS(TPYXLayoutSplitViewSplitter)
IMPLEMENT_CLASS(TPYXLayoutSplitView, [](TClassBuilder<TPYXLayoutSplitView>& c) {
    using V = TPYXLayoutSplitView;
    c.Property(u"TextureSplitter", &V::TextureSplitter, &V::SetTextureSplitter);
    c.Property(u"ShowSplitter", &V::ShowSplitter, &V::SetShowSplitter).Public();
    c.Property(u"SplitValue", &V::SplitValue, &V::SetSplitValue).Public();
})
IMPLEMENT_CLASS(TPYXLayoutSplitViewServiceSplitterVisibility,
                [](TClassBuilder<TPYXLayoutSplitViewServiceSplitterVisibility>& c) {
                    c.Implements<IPYXBindingServiceAction>();
                    c.Implements<IPYXBindingServiceDataBoolean>();
                })

const TUnit PYXLayoutSplitViewUnit{"PYX.Layout.SplitView",
                                   [] { RegisterClass(TPYXLayoutSplitView::StaticClass()); },
                                   [] { UnRegisterClass(TPYXLayoutSplitView::StaticClass()); }};

namespace {
const UnicodeString SSplitterVisibilityPin = u"SplitterVisibility";
constexpr Integer SplitterMinimalGrabThickness = 6;

Integer SplitMin(const TPYXConstraints& C, bool AVertical) { return AVertical ? C.MinH : C.MinW; }
Integer SplitMax(const TPYXConstraints& C, bool AVertical) { return AVertical ? C.MaxH : C.MaxW; }

// Nearest integer, halves to even.
Integer SplitRound(double AValue) { return Integer(std::nearbyint(AValue)); }

// Widened around its middle to AThickness when thinner.
void SplitWiden(Integer& ANear, Integer& AFar, Integer AThickness)
{
    if (AFar - ANear >= AThickness)
        return;
    // 10 to 13 widened to 6 gives 8.5, floored to 8, so the result is 8 to 14. The floor keeps the
    // rounding direction the same for negative coordinates.
    ANear = Integer(std::floor((ANear + AFar - AThickness) / 2.0));
    AFar = ANear + AThickness;
}
} // namespace

// --- Splitter -----------------------------------------------------------------------

TPYXLayoutSplitViewSplitter::TPYXLayoutSplitViewSplitter(TPYXLayoutSplitView* AView) : TPYXButtonLikeControl(nullptr)
{
    // Joins the view hidden; PlaceSplitter shows it once it has a strip.
    SetVisible(false);
    SetParent(AView);
}

TPYXLayoutSplitView* TPYXLayoutSplitViewSplitter::View() const { return static_cast<TPYXLayoutSplitView*>(Parent()); }

TRect TPYXLayoutSplitViewSplitter::GrabRect() const
{
    TRect r = FBoundsRect;
    if (View()->IsVerticalLayout())
        SplitWiden(r.Top, r.Bottom, SplitterMinimalGrabThickness);
    else
        SplitWiden(r.Left, r.Right, SplitterMinimalGrabThickness);
    return r;
}

void TPYXLayoutSplitViewSplitter::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXButtonLikeControl::MouseDown(AButton, AShift, X, Y);
    if (!Pressed())
        return;
    // In screen coordinates, because the splitter moves during the drag and its client coordinates
    // move with it. Each move is measured from these start values, so rounding does not add up.
    FCapturePoint = ClientToScreen(TPoint{X, Y});
    FCapturePosition = TPoint{Left(), Top()};
}

void TPYXLayoutSplitViewSplitter::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXButtonLikeControl::MouseMove(AShift, X, Y);
    if (!AShift.Contains(ssLeft))
        SetPressed(false);
    if (!Pressed())
        return;
    const TPoint point = ClientToScreen(TPoint{X, Y});
    TPYXLayoutSplitView* view = View();
    view->SetSplitValue(view->LimitSplitValue(DragValue(TPoint{point.X - FCapturePoint.X, point.Y - FCapturePoint.Y})));
}

Integer TPYXLayoutSplitViewSplitter::DragValue(const TPoint& ADelta) const
{
    TPYXLayoutSplitView* view = View();
    TPYXLayoutCustomItem* side = view->SplittedItemSide();
    if (!side)
        return 0;
    const TPYXConstraints s = side->GetConstraints();
    const TRect& bounds = view->BoundsRect();
    if (view->SplitMode() == lsmClients) {
        const bool vertical = view->IsVerticalLayout();
        const TPYXConstraints c = view->SplittedItemClient()->GetConstraints();
        // The wanted length of the side item, as the splitter begins where that item ends. The
        // limits that follow correspond to those in PlaceClients.
        const Integer p = vertical ? FCapturePosition.Y + ADelta.Y - bounds.Top : FCapturePosition.X + ADelta.X - bounds.Left;
        const Integer total = vertical ? view->Height() - Height() : view->Width() - Width();
        // No room to share: a share of nothing would divide by zero.
        if (total <= 0)
            return 0;
        Integer h = std::max(p, SplitMin(s, vertical));
        if (SplitMax(s, vertical) > 0)
            h = std::min(h, SplitMax(s, vertical));
        if (SplitMax(c, vertical) > 0)
            h = total - std::min(SplitMax(c, vertical), total - h);
        // The share the side gets at value 0, in proportion to the two minimal sizes. The 1 avoids
        // dividing by 0 when both are 0.
        const double minShare =
            double(SplitMin(s, vertical)) / std::max(SplitMin(s, vertical) + SplitMin(c, vertical), 1);
        // Turns round the formula in PlaceClients. With a total of 400 and minimal sizes of 50
        // each, a length of 300 is a share of 0.75, less 0.5, times 200: a value of 50.
        return SplitRound((double(h) / total - minShare) * 200);
    }
    // The value is the length beyond the side's minimal one; for bottom and right it falls as the
    // position grows. For laLeft in a view at 0, a start of 150 moved by 20 with a MinW of 100
    // gives 70.
    switch (side->Alignment()) {
    case laTop: return FCapturePosition.Y + ADelta.Y - bounds.Top - s.MinH;
    case laBottom: return bounds.Bottom - FCapturePosition.Y - Height() - s.MinH - ADelta.Y;
    case laLeft: return FCapturePosition.X + ADelta.X - bounds.Left - s.MinW;
    case laRight: return bounds.Right - FCapturePosition.X - Width() - s.MinW - ADelta.X;
    case laClient: break;
    }
    return 0;
}

void TPYXLayoutSplitViewSplitter::SkinChanged()
{
    TPYXButtonLikeControl::SkinChanged();
    if (View())
        View()->Changed({lcStruct});
}

// --- Split view ---------------------------------------------------------------------

TPYXLayoutSplitView::TPYXLayoutSplitView(TComponent* AOwner) : TPYXLayoutContainer(AOwner)
{
    FSplitter = New<TPYXLayoutSplitViewSplitter>(this);
    Provider()->RegisterService(SSplitterVisibilityPin, New<TPYXLayoutSplitViewServiceSplitterVisibility>(this));
}

TPYXLayoutSplitView::~TPYXLayoutSplitView() = default;

void TPYXLayoutSplitView::BeforeDestruction()
{
    // Done before the base class starts its own teardown. With both items null SplitMode returns
    // lsmNone, so a late layout would not reach for them.
    Free(FSplitter);
    FSplittedItemClient = FSplittedItemSide = nullptr;
    TPYXLayoutContainer::BeforeDestruction();
}

void TPYXLayoutSplitView::RegisterPins()
{
    TPYXLayoutContainer::RegisterPins();
    Bindings()->RegisterPin(SSplitterVisibilityPin, u"ShowSplitter", 0);
}

void TPYXLayoutSplitView::ControlAdd(TPYXControl* AControl)
{
    // The splitter comes here while the view is being made, before FSplitter is set.
    if (!dynamic_cast<TPYXLayoutSplitViewSplitter*>(AControl))
        TPYXLayoutContainer::ControlAdd(AControl);
}

TPYXLayoutSplitMode TPYXLayoutSplitView::SplitMode() const
{
    if (!FSplittedItemSide)
        return lsmNone;
    return FSplittedItemSide->Alignment() == laClient ? lsmClients : lsmSide;
}

void TPYXLayoutSplitView::UpdateSplitItems()
{
    // Cleared first, so each early return leaves lsmNone: not two children, one hidden, or neither
    // aligned to laClient.
    FSplittedItemClient = FSplittedItemSide = nullptr;
    if (Count() != 2)
        return;
    TPYXLayoutCustomItem* first = GetItem(0);
    TPYXLayoutCustomItem* second = GetItem(1);
    if (!first->Visible() || !second->Visible() || (first->Alignment() != laClient && second->Alignment() != laClient))
        return;
    // Also swaps when both are laClient, which makes the first child the side item. PlaceClients
    // puts that one at the top or left, so the order of the children is kept.
    if (second->Alignment() == laClient)
        std::swap(first, second);
    FSplittedItemClient = first;
    FSplittedItemSide = second;
    // SplitMode reads FSplittedItemSide, so the items have to be set by now. Two clients have no
    // edge that tells the direction, hence the question to the calculator.
    if (SplitMode() == lsmClients)
        FIsVerticalLayout = TPYXLayoutCalculator::GetLayoutDirection(this) == ldVertical;
    else
        FIsVerticalLayout = second->Alignment() == laTop || second->Alignment() == laBottom;
}

void TPYXLayoutSplitView::Changed(TPYXLayoutChanges AChanges)
{
    if (AChanges.Contains(lcStruct) && !ComponentState().Contains(csDestroying))
        UpdateSplitItems();
    TPYXLayoutContainer::Changed(AChanges);
}

void TPYXLayoutSplitView::ItemVisibleChanged(TPYXLayoutCustomItem* AItem)
{
    UpdateSplitItems();
    TPYXLayoutContainer::ItemVisibleChanged(AItem);
}

Integer TPYXLayoutSplitView::SplitValue() const
{
    return SplitMode() == lsmSide ? ScaleFactor()->Apply(FSplitValue) : FSplitValue;
}

void TPYXLayoutSplitView::SetSplitValue(Integer AValue)
{
    if (AValue == SplitValue())
        return;
    TPYXUpdateLockScope lock(this);
    // Only pixels are scaled; a share is the same at every scale. At 150% a side value of 30 is
    // stored as 20 and read back as 30.
    FSplitValue = SplitMode() == lsmSide ? ScaleFactor()->Revert(AValue) : AValue;
    CalculateChildren();
    Changed({lcContent});
}

Integer TPYXLayoutSplitView::LimitSplitValue(Integer AValue)
{
    switch (SplitMode()) {
    case lsmNone: return AValue;
    case lsmClients: return std::clamp(AValue, -100, 100);
    case lsmSide: break;
    }
    const TPYXConstraints s = FSplittedItemSide->GetConstraints();
    const TPYXConstraints c = FSplittedItemClient->GetConstraints();
    const Integer extent = FIsVerticalLayout ? Height() : Width();
    const Integer free = extent - SplitMin(s, FIsVerticalLayout) - SplitterThickness() - SplitMin(c, FIsVerticalLayout);
    // A shortage is returned as it is, so the side item gives way and not the client. An extent of
    // 200 with minimal sizes of 120 and 100 and a splitter of 5 gives -25, and PlaceSide then asks
    // for a side of 95.
    return free < 0 ? free : std::clamp(AValue, 0, free);
}

void TPYXLayoutSplitView::SetShowSplitter(bool AValue)
{
    if (FShowSplitter == AValue)
        return;
    FShowSplitter = AValue;
    Provider()->NotifyPinChanged(SSplitterVisibilityPin);
    Changed({lcStruct});
}

Integer TPYXLayoutSplitView::SplitterThickness() const
{
    if (!FShowSplitter || SplitMode() == lsmNone || TextureSplitter()->Empty())
        return 0;
    return FIsVerticalLayout ? TextureSplitter()->FrameHeight() : TextureSplitter()->FrameWidth();
}

void TPYXLayoutSplitView::CalculateChildren()
{
    // Stays hidden unless the layout run by the base class comes to PlaceSplitter.
    FSplitter->SetVisible(false);
    TPYXLayoutContainer::CalculateChildren();
}

const TPYXLayoutCalculator& TPYXLayoutSplitView::GetCalculator() const
{
    static const TPYXLayoutSplitViewCalculator calculator;
    return calculator;
}

void TPYXLayoutSplitView::ApplySizeMinimal(TPYXConstraints& C)
{
    TPYXLayoutContainer::ApplySizeMinimal(C);
    (FIsVerticalLayout ? C.MinH : C.MinW) += SplitterThickness();
}

void TPYXLayoutSplitView::ApplySizeMaximal(TPYXConstraints& C)
{
    TPYXLayoutContainer::ApplySizeMaximal(C);
    Integer& max = FIsVerticalLayout ? C.MaxH : C.MaxW;
    // A maximum of 0 means no limit; adding the thickness would turn it into one.
    if (max > 0)
        max += SplitterThickness();
}

void TPYXLayoutSplitView::StoreSize()
{
    TPYXLayoutContainer::StoreSize();
    TSize stored = SizeStored();
    (FIsVerticalLayout ? stored.cy : stored.cx) -= SplitterThickness();
    SetSizeStored(stored);
}

void TPYXLayoutSplitView::ScaleFactorChanged()
{
    TPYXLayoutContainer::ScaleFactorChanged();
    // ControlAdd keeps the splitter from the container, so the view itself passes scale changes,
    // painting and hits on to it.
    FSplitter->UpdateScaleFactor();
}

void TPYXLayoutSplitView::PlaceSplitter(TRect& R)
{
    // In lsmClients the first item is already taken off R, so the strip comes from R's top or
    // left. Otherwise it is cut from the edge where the side item lies. R at 105 to 400 with a
    // frame 5 wide gives a strip of 105 to 110 for laLeft.
    const TPYXLayoutAlignment edge =
        SplitMode() == lsmClients ? (FIsVerticalLayout ? laTop : laLeft) : FSplittedItemSide->Alignment();
    const Integer frameH = TextureSplitter()->FrameHeight();
    const Integer frameW = TextureSplitter()->FrameWidth();
    TRect strip = R;
    switch (edge) {
    case laTop:
        strip.Bottom = R.Top + frameH;
        R.Top = strip.Bottom;
        break;
    case laBottom:
        strip.Top = R.Bottom - frameH;
        R.Bottom = strip.Top;
        break;
    case laLeft:
        strip.Right = R.Left + frameW;
        R.Left = strip.Right;
        break;
    case laRight:
        strip.Left = R.Right - frameW;
        R.Right = strip.Left;
        break;
    case laClient: break;
    }
    FSplitter->UpdateScaleFactor();
    TPYXPlaceHelper::CalculatePlaceInfo(FSplitter->PlaceInfo(), FBoundsRect, TPoint{strip.Left, strip.Top},
                                        TSize{strip.Right - strip.Left, strip.Bottom - strip.Top},
                                        FSplitter->GetConstraints(), ScaleFactor());
    FSplitter->SetCursor(FIsVerticalLayout ? crVSplit : crHSplit);
    FSplitter->SetVisible(true);
    // Exactly on the strip: the place info's 96-DPI values may round.
    FSplitter->SetBoundsRect(strip);
}

void TPYXLayoutSplitView::DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    if (APass == dpContent && FSplitter->Visible())
        FSplitter->Paint(ACanvas);
    TPYXLayoutContainer::DrawItem(ACanvas, APass);
}

bool TPYXLayoutSplitView::HitTestChildren(TPYXHitTestInfo& AHitTest)
{
    const bool hit = TPYXLayoutContainer::HitTestChildren(AHitTest);
    // The grab area reaches over the neighbours and wins there: in a horizontal layout a splitter
    // at 100 to 102 takes hits from 98 to 103. In design mode the items keep their hits.
    if (TPYXDesignHelper::IsDesigning() || !FSplitter->Visible() || !PtInRect(FSplitter->GrabRect(), AHitTest.HitPoint))
        return hit;
    AHitTest.HitObject = FSplitter;
    return true;
}

void TPYXLayoutSplitView::DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    TPYXLayoutContainer::DoConfigLoad(AConfig, ASection);
    // Read into the field as it is, unscaled, so a saved value fits every scale.
    FSplitValue = AConfig->ReadInteger(ASection, u"SplitValue", 0);
    SetShowSplitter(AConfig->ReadBool(ASection, u"Splitter", true));
    // SetShowSplitter returns early when its value is the same, but the new split value still
    // needs a layout.
    Changed({lcSize});
}

void TPYXLayoutSplitView::DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    TPYXLayoutContainer::DoConfigSave(AConfig, ASection);
    AConfig->WriteInteger(ASection, u"SplitValue", FSplitValue, 0);
    AConfig->WriteBool(ASection, u"Splitter", FShowSplitter, true);
}

// --- Calculator ---------------------------------------------------------------------

void TPYXLayoutSplitViewCalculator::CalculateCore(TPYXLayoutCustomItem* AItem, TRect& R) const
{
    auto* view = static_cast<TPYXLayoutSplitView*>(AItem);
    switch (view->SplitMode()) {
    // Must not go on to the client item below, which is null in this mode.
    case lsmNone: TPYXLayoutCalculator::CalculateCore(AItem, R); return;
    case lsmSide: PlaceSide(view, R); break;
    case lsmClients: PlaceClients(view, R); break;
    }
    view->SplittedItemClient()->SetBoundsRect(R);
}

void TPYXLayoutSplitViewCalculator::PlaceSide(TPYXLayoutSplitView* AView, TRect& R) const
{
    TPYXLayoutCustomItem* side = AView->SplittedItemSide();
    // Limited again at each layout without touching the stored value, so a side squeezed in a
    // small view gets its length back when the view grows.
    const Integer v = AView->LimitSplitValue(AView->SplitValue());
    const TPYXConstraints s = side->GetConstraints();
    Integer w = s.MinW + v, h = s.MinH + v;
    const TRect margins = side->ScaledAlignmentMargins();
    // The maximal size is unscaled and without margins, while w is scaled and includes them. 200
    // at 150% with margins of 4 and 4 gives 308.
    if (side->SizeMaximal()->Width() > 0)
        w = std::min(w, side->ScaleFactor()->Apply(side->SizeMaximal()->Width()) + margins.Left + margins.Right);
    if (side->SizeMaximal()->Height() > 0)
        h = std::min(h, side->ScaleFactor()->Apply(side->SizeMaximal()->Height()) + margins.Top + margins.Bottom);
    PlaceSideItem(side, w, R, h);
    if (AView->ShowSplitter())
        AView->PlaceSplitter(R);
}

void TPYXLayoutSplitViewCalculator::PlaceClients(TPYXLayoutSplitView* AView, TRect& R) const
{
    const bool vertical = AView->IsVerticalLayout();
    TPYXLayoutCustomItem* side = AView->SplittedItemSide();
    const TPYXConstraints s = side->GetConstraints();
    const TPYXConstraints c = AView->SplittedItemClient()->GetConstraints();
    const TPYXConstraints own = AView->GetConstraints();
    const Integer total = vertical ? R.Bottom - R.Top : R.Right - R.Left;
    const Integer splitter = AView->SplitterThickness();
    const Integer v = AView->LimitSplitValue(AView->SplitValue());
    const Integer sMin = SplitMin(s, vertical);
    // For a total of 405, a splitter of 5, minimal sizes of 50 each and a value of 50, this is
    // (0.25 + 0.5) * 400 = 300.
    Integer h = SplitRound((v / 200.0 + double(sMin) / std::max(sMin + SplitMin(c, vertical), 1)) * (total - splitter));
    h = std::max(h, sMin);
    // The view's own minimum holds both items and the splitter, so this keeps room for the client
    // and the splitter. In the same example 405 - 105 + 50 allows the side 350 at most.
    h = std::min(h, total - SplitMin(own, vertical) + sMin);
    if (SplitMax(s, vertical) > 0)
        h = std::min(h, SplitMax(s, vertical));
    // Applied last, so what the client can't take goes to the side item, even past its own
    // maximum.
    if (SplitMax(c, vertical) > 0)
        h = total - std::min(total - h, SplitMax(c, vertical));
    const TRect margins = side->ScaledAlignmentMargins();
    if (vertical) {
        side->SetBoundsRect(TRect{R.Left, R.Top, R.Right, R.Top + h});
        // Taken from the item's bounds and its margin, not from h, so that the splitter or the
        // client starts after both.
        R.Top = side->BoundsRect().Bottom + margins.Bottom;
    } else {
        side->SetBoundsRect(TRect{R.Left, R.Top, R.Left + h, R.Bottom});
        R.Left = side->BoundsRect().Right + margins.Right;
    }
    if (AView->ShowSplitter())
        AView->PlaceSplitter(R);
}
