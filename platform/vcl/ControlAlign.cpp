// Alignment, anchors, auto-size and scaling of controls.
#include <climits>

#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Controls.h"

namespace {

// The rectangle alignment works with: the bounds, plus the margins when the
// control aligns with them.
TRect OuterBounds(TControl* c)
{
    // Margins count only for a control that has a parent. With Left 10 and a left margin of 3, the
    // outer Left is 7.
    TRect r = c->BoundsRect();
    if (c->AlignWithMargins() && c->Parent()) {
        TMargins* m = c->Margins();
        r = {r.Left - m->Left(), r.Top - m->Top(), r.Right + m->Right(), r.Bottom + m->Bottom()};
    }
    return r;
}

// Falls back to the full Width and Height while the parent has no handle, so the frame is then
// part of the size that anchors are measured against.
TPoint ParentClientSize(TWinControl* parent)
{
    if (parent->HandleAllocated()) {
        const TRect r = parent->ClientRect();
        return {r.Right, r.Bottom};
    }
    return {parent->Width(), parent->Height()};
}

} // namespace

// --- Settings ----------------------------------------------------------------

void TControl::SetAlign(TAlign Value)
{
    if (FAlign == Value)
        return;
    FAlign = Value;
    // Replaces whatever anchors were set before, so a caller that wants its own anchors sets Align
    // first.
    FAnchors = AnchorAlign(Value);
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value)
{
    if (FAnchors == Value)
        return;
    FAnchors = Value;
    if (!ComponentState().Contains(csLoading))
        UpdateAnchorRules();
}

void TControl::SetAutoSize(bool Value)
{
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    // Switching auto-size off leaves the control at the size it has.
    if (Value)
        AdjustSize();
}

void TControl::SetAlignWithMargins(bool Value)
{
    if (FAlignWithMargins == Value)
        return;
    FAlignWithMargins = Value;
    RequestAlign();
}

void TControl::RequestAlign()
{
    if (FParent)
        FParent->AlignControl(this);
}

// Left+right anchors keep the width's distance to the right edge, right only
// keeps the left's distance to it, neither keeps the centre proportional; the
// same vertically.
void TControl::UpdateAnchorRules()
{
    // While FAnchorMove is set, alignment or scaling is moving the control, and the stored rules
    // must stay the reference rather than be measured anew from the result.
    if (FAnchorMove || ComponentState().Contains(csLoading))
        return;
    // A zero parent size marks a control that needs no anchoring; DoPosition returns early when it
    // sees it.
    if (FAnchors == TAnchors{akLeft, akTop}) {
        FOriginalParentSize = {0, 0};
        return;
    }
    // In a parent 400 wide, a control with Left 300 and Width 80 stores 80 for left+right, 300 for
    // right only and 340, its centre, for neither.
    if (FAnchors.Contains(akRight))
        FAnchorRules.X = FAnchors.Contains(akLeft) ? FWidth : FLeft;
    else
        FAnchorRules.X = FLeft + FWidth / 2;
    if (FAnchors.Contains(akBottom))
        FAnchorRules.Y = FAnchors.Contains(akTop) ? FHeight : FTop;
    else
        FAnchorRules.Y = FTop + FHeight / 2;
    if (FParent)
        FOriginalParentSize = ParentClientSize(FParent);
}

// --- Alignment ---------------------------------------------------------------

void TWinControl::EnableAlign()
{
    // Calls nest, and the level must be back at zero before anything happens. Realign then runs
    // only if a request came in meanwhile.
    if (--FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::AlignControl(TControl* AControl)
{
    // Without a handle the request is dropped, not remembered: csAlignmentNeeded is left as it
    // was.
    if (!FHandle || ComponentState().Contains(csDestroying))
        return;
    if (FAlignLevel != 0) {
        // Just the need is recorded, not which control asked, so the later pass has no control to
        // favour.
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    // Raising the level makes requests from children moved during this pass end in the flag above
    // instead of starting a nested pass.
    DisableAlign();
    FControlState.Include(csAligning);
    try {
        TRect r = ClientRect();
        AlignControls(AControl, r);
    } catch (...) {
        FControlState.Exclude(csAligning);
        FControlState.Exclude(csAlignmentNeeded);
        EnableAlign();
        throw;
    }
    FControlState.Exclude(csAligning);
    // Must come before EnableAlign. Otherwise the requests this pass caused itself would make
    // EnableAlign realign at once.
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
}

void TWinControl::AdjustClientRect(TRect& Rect)
{
    // The result can turn negative when the padding exceeds the client area; DoPosition copes with
    // that by using the control's own size.
    Rect.Left += FPadding->Left();
    Rect.Top += FPadding->Top();
    Rect.Right -= FPadding->Right();
    Rect.Bottom -= FPadding->Bottom();
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    AdjustClientRect(Rect);
    std::vector<TControl*> list;
    // The order decides who gets the room, since the edge-aligned kinds cut their strip off Rect.
    // In a 200x100 area, a 20 high alTop takes the full width, a 50 wide alLeft then gets the 80
    // below it, and alClient is left with 150x80. The anchored alNone controls ignore Rect.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone})
        DoAlign(align, AControl, Rect, list);
    ControlsAligned();
    if (FShowing)
        AdjustSize();
}

void TWinControl::DoAlign(TAlign AAlign, TControl* AControl, TRect& Rect, std::vector<TControl*>& AlignList)
{
    // In the order of their positions along the side they align to; the
    // control that asked wins ties, so a moved control lands where it was put.
    auto insertBefore = [this, AAlign](TControl* c1, TControl* c2) {
        const TRect r1 = OuterBounds(c1), r2 = OuterBounds(c2);
        switch (AAlign) {
        case alTop:
            return r1.Top < r2.Top;
        case alBottom:
            // With >= a later child goes before a listed one that has the same edge, so it is
            // placed first and lies further out. The strict comparison for top and left puts it
            // behind.
            return r1.Bottom >= r2.Bottom;
        case alLeft:
            return r1.Left < r2.Left;
        case alRight:
            return r1.Right >= r2.Right;
        case alCustom:
            return CustomAlignInsertBefore(c1, c2);
        default:
            return false;
        }
    };
    auto takesPart = [AAlign](TControl* c) {
        // Hidden alNone controls take part too, so their anchors keep up with the parent while
        // they are not shown.
        return c->Align() == AAlign &&
               (AAlign == alNone || c->Visible() ||
                (c->ComponentState().Contains(csDesigning) && !c->ControlStyle().Contains(csNoDesignVisible)));
    };
    AlignList.clear();
    if (AControl && takesPart(AControl))
        AlignList.push_back(AControl);
    for (Integer i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c == AControl || !takesPart(c))
            continue;
        // Stops at the first entry that c belongs before. Where insertBefore is false throughout,
        // as for alClient and alNone, c goes to the end and the list keeps child order behind
        // AControl.
        size_t j = 0;
        while (j < AlignList.size() && !insertBefore(c, AlignList[j]))
            ++j;
        AlignList.insert(AlignList.begin() + ptrdiff_t(j), c);
    }
    TAlignInfo info;
    info.AlignList = &AlignList;
    info.Align = AAlign;
    for (size_t i = 0; i < AlignList.size(); ++i) {
        info.ControlIndex = Integer(i);
        DoPosition(AlignList[i], AAlign, Rect, info);
    }
}

void TWinControl::DoPosition(TControl* Control, TAlign AAlign, TRect& Rect, const TAlignInfo& AlignInfo)
{
    if (AAlign == alNone) {
        const TPoint original = Control->FOriginalParentSize;
        // Besides skipping controls that need no anchoring, this keeps a zero divisor out of the
        // MulDiv calls below.
        if (original.X == 0 || original.Y == 0)
            return;
        const TPoint size = ParentClientSize(this);
        const TAnchors anchors = Control->Anchors();
        const TPoint rules = Control->FAnchorRules;
        Integer left = Control->Left(), top = Control->Top();
        Integer width = Control->Width(), height = Control->Height();
        // Works from the stored parent size, not the last one, so rounding does not add up over
        // many resizes. If the parent grows from 400 to 500, left+right with a stored 80 gives
        // width 500 - (400 - 80) = 180, and right only with a stored 300 gives left 400.
        if (anchors.Contains(akRight)) {
            if (anchors.Contains(akLeft))
                width = size.X - (original.X - rules.X);
            else
                left = rules.X + (size.X - original.X);
        } else if (!anchors.Contains(akLeft)) {
            // A stored centre of 340 in a parent that grew from 400 to 500 becomes 425; a width of
            // 80 then puts left at 385.
            left = MulDiv(rules.X, size.X, original.X) - width / 2;
        }
        if (anchors.Contains(akBottom)) {
            if (anchors.Contains(akTop))
                height = size.Y - (original.Y - rules.Y);
            else
                top = rules.Y + (size.Y - original.Y);
        } else if (!anchors.Contains(akTop)) {
            top = MulDiv(rules.Y, size.Y, original.Y) - height / 2;
        }
        // Keeps UpdateAnchorRules from replacing the rules this position was just computed from.
        Control->FAnchorMove = true;
        try {
            Control->SetBounds(left, top, width, height);
        } catch (...) {
            Control->FAnchorMove = false;
            throw;
        }
        Control->FAnchorMove = false;
        return;
    }

    const TRect outer = OuterBounds(Control);
    Integer width = Rect.Right - Rect.Left;
    // Left, right and custom controls keep their own outer width, the others are stretched to
    // Rect. A negative width means the room is used up, and the control's own is used instead.
    if (width < 0 || AAlign == alLeft || AAlign == alRight || AAlign == alCustom)
        width = outer.Width();
    Integer height = Rect.Bottom - Rect.Top;
    if (height < 0 || AAlign == alTop || AAlign == alBottom || AAlign == alCustom)
        height = outer.Height();
    Integer left = Rect.Left, top = Rect.Top;
    switch (AAlign) {
    case alTop:
        Rect.Top += height;
        break;
    case alBottom:
        // Rect shrinks first because its new edge is the control's top: with Bottom 100 and height
        // 20, both become 80.
        Rect.Bottom -= height;
        top = Rect.Bottom;
        break;
    case alLeft:
        Rect.Left += width;
        break;
    case alRight:
        Rect.Right -= width;
        left = Rect.Right;
        break;
    case alCustom:
        // Custom alignment starts from the present outer place, and no strip is cut off Rect here.
        left = outer.Left;
        top = outer.Top;
        CustomAlignPosition(Control, left, top, width, height, Rect, AlignInfo);
        break;
    default:
        break;
    }
    const bool oldMove = Control->FAnchorMove;
    Control->FAnchorMove = true;
    try {
        // The four values are outer ones, margins included, hence the call through Margins instead
        // of SetBounds.
        Control->Margins()->SetControlBounds(left, top, width, height);
    } catch (...) {
        Control->FAnchorMove = oldMove;
        throw;
    }
    Control->FAnchorMove = oldMove;
    // A control that did not take the size it was given keeps its own; the
    // room left for the others follows.
    const TRect now = OuterBounds(Control);
    // Positive when the control came out smaller than asked. An alTop control asked to be 20 high
    // that stays at 30 gives dh = -10, which moves Rect.Top down another 10.
    const Integer dw = width - now.Width(), dh = height - now.Height();
    if (dw == 0 && dh == 0)
        return;
    switch (AAlign) {
    case alTop:
        Rect.Top -= dh;
        break;
    case alBottom:
        Rect.Bottom += dh;
        break;
    case alLeft:
        Rect.Left -= dw;
        break;
    case alRight:
        Rect.Right += dw;
        break;
    case alClient:
        Rect.Right += dw;
        Rect.Bottom += dh;
        break;
    default:
        break;
    }
}

// Auto-size takes the right and bottom edges of the visible children (with
// their margins when they align with them), plus what lies outside the
// adjusted client area; the children keep their places.
bool TWinControl::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
    Integer right = INT_MIN, bottom = INT_MIN;
    for (Integer i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible() && !ComponentState().Contains(csDesigning))
            continue;
        const TRect r = OuterBounds(c);
        right = std::max(right, r.Right);
        bottom = std::max(bottom, r.Bottom);
    }
    // No child was counted, so the proposed size passes unchanged.
    if (right == INT_MIN)
        return true;
    TRect client = ClientRect();
    // Taken before AdjustClientRect shrinks client, so that the frame and the inner padding are
    // measured apart.
    const Integer frameW = FWidth - client.Right, frameH = FHeight - client.Bottom;
    AdjustClientRect(client);
    const Integer extraW = ClientRect().Right - client.Right, extraH = ClientRect().Bottom - client.Bottom;
    // With a rightmost edge of 60, right padding 4 and a frame of 10 the width becomes 74. Left
    // padding is not added, as the children's positions already contain it.
    NewWidth = right + extraW + frameW;
    NewHeight = bottom + extraH + frameH;
    return true;
}

// --- Scaling -----------------------------------------------------------------

void TControl::ChangeScale(Integer M, Integer D, bool IsDpiChange)
{
    if (M != D && D != 0) {
        // During loading just the flagged values are scaled; afterwards position, size and font
        // all are.
        const TScalingFlags flags = ComponentState().Contains(csLoading)
                                        ? FScalingFlags
                                        : TScalingFlags{sfLeft, sfTop, sfWidth, sfHeight, sfFont};
        Integer x = FLeft, y = FTop, w = FWidth, h = FHeight;
        if (flags.Contains(sfLeft))
            x = MulDiv(FLeft, M, D);
        if (flags.Contains(sfTop))
            y = MulDiv(FTop, M, D);
        // Scales the right edge and subtracts the new left, so neighbours that touch still touch.
        // At 5/4, Left 3 and Width 10 give edges 4 and 16, hence width 12; a neighbour at 13 also
        // moves to 16.
        if (flags.Contains(sfWidth))
            w = flags.Contains(sfLeft) ? MulDiv(FLeft + FWidth, M, D) - x : MulDiv(FWidth, M, D);
        if (flags.Contains(sfHeight))
            h = flags.Contains(sfTop) ? MulDiv(FTop + FHeight, M, D) - y : MulDiv(FHeight, M, D);
        FConstraints->ChangeScale(M, D);
        FMargins->ChangeScale(M, D);
        // The anchor rules and the parent size they refer to scale along,
        // so that the parent's new size does not move the control again.
        FAnchorRules = {MulDiv(FAnchorRules.X, M, D), MulDiv(FAnchorRules.Y, M, D)};
        // Zero stays zero, so a control marked as needing no anchoring remains so.
        FOriginalParentSize = {MulDiv(FOriginalParentSize.X, M, D), MulDiv(FOriginalParentSize.Y, M, D)};
        const bool oldMove = FAnchorMove;
        // The parent may not have its new size yet, so measuring the rules again during SetBounds
        // would undo the scaling above.
        FAnchorMove = true;
        try {
            SetBounds(x, y, w, h);
        } catch (...) {
            FAnchorMove = oldMove;
            throw;
        }
        FAnchorMove = oldMove;
        if (!FParentFont && flags.Contains(sfFont)) {
            if (IsDpiChange)
                FFont->SetPixelsPerInch(MulDiv(FFont->PixelsPerInch(), M, D));
            FFont->SetHeight(MulDiv(FFont->Height(), M, D));
        }
    }
    if (IsDpiChange)
        FCurrentPPI = MulDiv(FCurrentPPI, M, D);
    // The flags serve one scaling; a further one during loading scales none of these values unless
    // they are set again.
    FScalingFlags = {};
}

void TControl::ScaleForPPI(Integer NewPPI)
{
    // A current value of zero or less gives no ratio to scale by.
    if (NewPPI == FCurrentPPI || FCurrentPPI <= 0)
        return;
    ChangeScale(NewPPI, FCurrentPPI, true);
    FCurrentPPI = NewPPI;
}

void TControl::ScaleBy(Integer M, Integer D)
{
    // Passing false leaves FCurrentPPI and the font's pixels per inch as they are.
    ChangeScale(M, D, false);
}

void TWinControl::ChangeScale(Integer M, Integer D, bool IsDpiChange)
{
    // Children are scaled before their parent. Holding alignment back until both are done avoids
    // fitting scaled children into an unscaled area.
    DisableAlign();
    try {
        for (Integer i = 0; i < ControlCount(); ++i)
            Controls(i)->ChangeScale(M, D, IsDpiChange);
        TControl::ChangeScale(M, D, IsDpiChange);
        if (M != D && D != 0)
            FPadding->ChangeScale(M, D);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::ScaleForPPI(Integer NewPPI)
{
    // This outer level delays a pending alignment until FCurrentPPI has its new value as well.
    DisableAlign();
    try {
        TControl::ScaleForPPI(NewPPI);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::ScaleControlsForDpi(Integer NewPPI)
{
    DisableAlign();
    try {
        // Scales the children but not this control's own bounds, padding or font. Each child
        // starts from its own FCurrentPPI, so one already at NewPPI is left alone.
        for (Integer i = 0; i < ControlCount(); ++i)
            Controls(i)->ScaleForPPI(NewPPI);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}
