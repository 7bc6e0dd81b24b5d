/*
 * Shows how a skin control lies in its parent and lets the user change it. Load copies the
 * control's anchors, margins, size and Z-order into the editors, and Save writes them back. In
 * between, edits arrive in ValueChanged, which settles the anchors on a fixed axis, refreshes the
 * enabled states and repaints the preview. The preview aligns a place info owned by the form, so
 * painting does not touch the control. FLoading is a counter that mutes ValueChanged while code,
 * not the user, fills the editors.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.PlaceInfo.h"

#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Geometry.h"

IMPLEMENT_CLASS(TORVOSEPlaceInfoEditorForm)

namespace {
Integer PlaceSpinValue(TNUXSpinEdit* AEdit) { return AEdit->Value().AsInteger(); }
} // namespace

// The margins and size given here are only starting values: PreviewRect overwrites them from the
// editors before each alignment. The form owns this place info and frees it in the destructor.
TORVOSEPlaceInfoEditorForm::TORVOSEPlaceInfoEditorForm(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0), FPreviewPlaceInfo(New<TPYXPlaceInfo>())
{
    ORVOSESetUpDialog(this, u"ORVOSEPlaceInfoEditorForm", u"Place Property", 420, 300);
    FPreviewPlaceInfo->Margins()->SetValue(TRect{4, 4, 4, 4});
    FPreviewPlaceInfo->Size()->SetValue(TSize{50, 20});
    CreateControls();
}

TORVOSEPlaceInfoEditorForm::~TORVOSEPlaceInfoEditorForm() { Free(FPreviewPlaceInfo); }

void TORVOSEPlaceInfoEditorForm::CreateControls()
{
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    // Builds one side as a check box with its margin editor 22 pixels below. The pointers are
    // taken by reference, so the call fills the form's fields. Margins may be negative, and both
    // controls report to ValueChanged.
    auto anchor = [&](TNUXCheckBox*& ABox, TNUXSpinEdit*& AEdit, const char16_t* ACaption, Integer X, Integer Y) {
        ABox = New<TNUXCheckBox>(this);
        ABox->SetCaption(ACaption);
        ORVOSEPlaceControl(ABox, client, X, Y, 80, 20);
        ABox->SetOnClick(TNotifyEvent(this, &TORVOSEPlaceInfoEditorForm::ValueChanged));
        AEdit = New<TNUXSpinEdit>(this);
        AEdit->OptionsValue()->SetMinValue(-32767);
        AEdit->OptionsValue()->SetMaxValue(32767);
        ORVOSEPlaceControl(AEdit, client, X, Y + 22, 80, 22);
        AEdit->SetOnChange(TNotifyEvent(this, &TORVOSEPlaceInfoEditorForm::ValueChanged));
    };
    // The four sides around the preview.
    anchor(cbAnchorTop, seAnchorTop, u"Top", 170, 8);
    anchor(cbAnchorLeft, seAnchorLeft, u"Left", 8, 92);
    anchor(cbAnchorRight, seAnchorRight, u"Right", 332, 92);
    anchor(cbAnchorBottom, seAnchorBottom, u"Bottom", 170, 196);
    pbPreview = New<TNUXPanel>(this);
    ORVOSEPlaceControl(pbPreview, client, 96, 58, 228, 134);
    pbPreview->SetBorders({});
    pbPreview->SetOnPaint(TNotifyEvent(this, &TORVOSEPlaceInfoEditorForm::PreviewPaint));

    // Builds a 60 pixel label with its editor directly to the right. Unlike the margins, these
    // values have a lower limit chosen by the caller, which is 0 for width, height and Z-order.
    auto spin = [&](TNUXSpinEdit*& AEdit, const char16_t* ALabel, Integer X, Integer Y, Integer AMin) {
        auto* label = New<TNUXLabel>(this);
        label->SetCaption(ALabel);
        ORVOSEPlaceControl(label, client, X, Y, 60, 22);
        AEdit = New<TNUXSpinEdit>(this);
        AEdit->OptionsValue()->SetMinValue(AMin);
        AEdit->OptionsValue()->SetMaxValue(32767);
        ORVOSEPlaceControl(AEdit, client, X + 60, Y, 70, 22);
        AEdit->SetOnChange(TNotifyEvent(this, &TORVOSEPlaceInfoEditorForm::ValueChanged));
    };
    spin(seWidth, u"Width:", 8, 236, 0);
    spin(seHeight, u"Height:", 146, 236, 0);
    spin(seZOrder, u"Z-Order:", 284, 236, 0);
    W1 = New<TNUXLabel>(this);
    W1->SetCaption(u"The size of this control cannot be changed");
    ORVOSEPlaceControl(W1, client, 8, 8, 150, 40);
    // Stays hidden until UpdateStates finds that neither axis can be resized.
    W1->SetVisible(false);

    // Reset and Apply carry mrNone, so a click runs their handler and leaves the dialog open.
    btnReset = ORVOSECreateDialogButton(this, client, u"Reset", 8, 268, mrNone);
    btnReset->SetOnClick(TNotifyEvent(this, &TORVOSEPlaceInfoEditorForm::ResetClick));
    btnOk = ORVOSECreateDialogButton(this, client, u"OK", 168, 268, mrOk);
    btnOk->SetDefault(true);
    btnCancel = ORVOSECreateDialogButton(this, client, u"Cancel", 252, 268, mrCancel);
    btnApply = ORVOSECreateDialogButton(this, client, u"Apply", 336, 268, mrNone);
    btnApply->SetOnClick(TNotifyEvent(this, &TORVOSEPlaceInfoEditorForm::ApplyClick));
}

// --- Load and save ---------------------------------------------------------------------

void TORVOSEPlaceInfoEditorForm::Load(TPYXControl* AControl)
{
    // While the counter is above zero ValueChanged returns at once, so filling the editors neither
    // marks the form modified nor drops an anchor.
    ++FLoading;
    FControl = AControl;
    FSkinSize = AControl->Skin()->FrameSize();
    TPYXCustomVisualItem* parent = AControl->Parent();
    // Kept for the preview too, which aligns inside these bounds and scales by their width and
    // height.
    FParentBounds = parent->BoundsRect();
    TPYXPlaceInfo* info = AControl->PlaceInfo();
    const TAnchors anchors = info->Anchors();
    const TRect margins = info->Margins()->Value();
    // An unanchored side shows where the control actually is.
    TNUXScaleFactor* scale = AControl->ScaleFactor();
    // Distances run inwards from each parent edge. With a parent from 100 to 500 and a control
    // from 120 to 200, left is 20 and right is 300, before Revert takes them out of the control's
    // scale.
    const TRect bounds = AControl->BoundsRect();
    const TRect actual{scale->Revert(bounds.Left - FParentBounds.Left), scale->Revert(bounds.Top - FParentBounds.Top),
                       scale->Revert(FParentBounds.Right - bounds.Right),
                       scale->Revert(FParentBounds.Bottom - bounds.Bottom)};
    const std::tuple<TNUXCheckBox*, TNUXSpinEdit*, TAnchorKind, Integer, Integer> sides[] = {
        {cbAnchorLeft, seAnchorLeft, akLeft, margins.Left, actual.Left},
        {cbAnchorTop, seAnchorTop, akTop, margins.Top, actual.Top},
        {cbAnchorRight, seAnchorRight, akRight, margins.Right, actual.Right},
        {cbAnchorBottom, seAnchorBottom, akBottom, margins.Bottom, actual.Bottom}};
    // An anchored side shows its stored margin, since that is what places it. For a free side the
    // measured distance is shown instead.
    for (const auto& [box, edit, kind, margin, distance] : sides) {
        box->SetChecked(anchors.Contains(kind));
        edit->SetValue(anchors.Contains(kind) ? margin : distance);
    }
    const TPYXConstraints constraints = AControl->GetConstraints();
    FCanResizeByWidth = constraints.IsResizableByWidth();
    FCanResizeByHeight = constraints.IsResizableByHeight();
    seWidth->SetValue(AControl->ActualWidth());
    seHeight->SetValue(AControl->ActualHeight());
    TComPtr<IPYXControlContainer> container;
    // The Z-order is an index among the parent's controls, so with five controls the highest value
    // is 4. The limit is set before the value so that the editor already has the right range.
    seZOrder->OptionsValue()->SetMaxValue(Supports(parent, container) ? container->GetControls()->Count() - 1 : -1);
    seZOrder->SetValue(AControl->ZOrder());
    --FLoading;
    // Cleared after the editors are filled, then UpdateStates is called directly because
    // ValueChanged was muted and could not do it.
    FModified = false;
    UpdateStates();
}

// Writes what the editors hold, including the margins of sides that are not anchored. Clearing
// FModified before UpdateStates is what disables Apply again.
void TORVOSEPlaceInfoEditorForm::Save(TPYXControl* AControl)
{
    AControl->SetZOrder(PlaceSpinValue(seZOrder));
    TPYXPlaceInfo* info = AControl->PlaceInfo();
    info->SetAnchors(EditedAnchors());
    info->Margins()->SetValue(TRect{PlaceSpinValue(seAnchorLeft), PlaceSpinValue(seAnchorTop),
                                    PlaceSpinValue(seAnchorRight), PlaceSpinValue(seAnchorBottom)});
    info->Size()->SetValue(TSize{PlaceSpinValue(seWidth), PlaceSpinValue(seHeight)});
    FModified = false;
    UpdateStates();
}

// Used by both Save and PreviewRect, so the preview is aligned with the same anchors that would be
// stored.
TAnchors TORVOSEPlaceInfoEditorForm::EditedAnchors() const
{
    TAnchors anchors;
    if (cbAnchorLeft->Checked())
        anchors.Include(akLeft);
    if (cbAnchorTop->Checked())
        anchors.Include(akTop);
    if (cbAnchorRight->Checked())
        anchors.Include(akRight);
    if (cbAnchorBottom->Checked())
        anchors.Include(akBottom);
    return anchors;
}

// Changes only the editors; the control keeps its placement until Save. Margins and Z-order stay
// as they are.
void TORVOSEPlaceInfoEditorForm::Reset()
{
    ++FLoading;
    cbAnchorLeft->SetChecked(true);
    cbAnchorTop->SetChecked(true);
    cbAnchorRight->SetChecked(false);
    cbAnchorBottom->SetChecked(false);
    // A frame size of zero by zero means there is no size to go back to, so the current one stays.
    // Fixed axes are left alone as well.
    if (FSkinSize.cx != 0 || FSkinSize.cy != 0) {
        if (FCanResizeByHeight)
            seHeight->SetValue(FSkinSize.cy);
        if (FCanResizeByWidth)
            seWidth->SetValue(FSkinSize.cx);
    }
    --FLoading;
    // ValueChanged was muted above, so its closing steps are repeated here.
    FModified = true;
    UpdateStates();
    pbPreview->Invalidate();
}

// --- Edits -------------------------------------------------------------------------------

void TORVOSEPlaceInfoEditorForm::ValueChanged(TObject* Sender)
{
    if (FLoading)
        return;
    // On a fixed axis one anchor is all the control can have.
    auto* box = dynamic_cast<TNUXCheckBox*>(Sender);
    // Only ticking a box can give an axis two anchors. For a spin edit the cast yields null and
    // this step is skipped.
    if (box && box->Checked()) {
        ++FLoading;
        // If the height is fixed and Top is set, ticking Bottom clears Top. Two anchors would
        // stretch the control, which a fixed axis does not allow. The raised counter keeps the
        // second box from running this handler again.
        if (!FCanResizeByHeight && (box == cbAnchorTop || box == cbAnchorBottom))
            (box == cbAnchorTop ? cbAnchorBottom : cbAnchorTop)->SetChecked(false);
        if (!FCanResizeByWidth && (box == cbAnchorLeft || box == cbAnchorRight))
            (box == cbAnchorLeft ? cbAnchorRight : cbAnchorLeft)->SetChecked(false);
        --FLoading;
    }
    FModified = true;
    UpdateStates();
    pbPreview->Invalidate();
}

void TORVOSEPlaceInfoEditorForm::UpdateStates()
{
    const bool left = cbAnchorLeft->Checked(), right = cbAnchorRight->Checked();
    const bool top = cbAnchorTop->Checked(), bottom = cbAnchorBottom->Checked();
    btnApply->SetEnabled(FModified);
    // With both sides of an axis anchored the size follows from the parent and the margins, so it
    // cannot be typed.
    seWidth->SetEnabled(FCanResizeByWidth && !(left && right));
    seHeight->SetEnabled(FCanResizeByHeight && !(top && bottom));
    W1->SetVisible(!FCanResizeByWidth && !FCanResizeByHeight);
    // A margin is editable when its side is anchored or when both sides agree. With only Left
    // ticked, the left editor is on and the right one off; with both or neither ticked, both are
    // on.
    seAnchorLeft->SetEnabled(left || left == right);
    seAnchorRight->SetEnabled(right || left == right);
    seAnchorTop->SetEnabled(top || top == bottom);
    seAnchorBottom->SetEnabled(bottom || top == bottom);
}

void TORVOSEPlaceInfoEditorForm::ApplyClick(TObject*)
{
    // FControl is null until Load has run.
    if (FControl)
        Save(FControl);
}

// --- Preview -----------------------------------------------------------------------------

TRect TORVOSEPlaceInfoEditorForm::PreviewRect()
{
    // Refilled from the editors on each call, so the result follows edits that are not saved yet.
    FPreviewPlaceInfo->Size()->SetValue(TSize{PlaceSpinValue(seWidth), PlaceSpinValue(seHeight)});
    FPreviewPlaceInfo->SetAnchors(EditedAnchors());
    FPreviewPlaceInfo->Margins()->SetValue(TRect{PlaceSpinValue(seAnchorLeft), PlaceSpinValue(seAnchorTop),
                                                 PlaceSpinValue(seAnchorRight), PlaceSpinValue(seAnchorBottom)});
    // Equal minimum and maximum pin an axis to the size shown in its editor.
    TPYXConstraints constraints;
    if (!FCanResizeByHeight)
        constraints.MinH = constraints.MaxH = PlaceSpinValue(seHeight);
    if (!FCanResizeByWidth)
        constraints.MinW = constraints.MaxW = PlaceSpinValue(seWidth);
    const Integer pw = FParentBounds.Width(), ph = FParentBounds.Height();
    // The mapping below divides by the parent's size, so an empty parent gives an empty rectangle.
    if (pw <= 0 || ph <= 0)
        return {};
    TNUXScaleFactor scale;
    TRect r = TPYXPlaceHelper::AlignControl(FParentBounds, FPreviewPlaceInfo, constraints, &scale);
    // Moves the origin to the parent's corner, then scales each axis on its own. With a parent 400
    // wide and a preview 228 wide, left 100 becomes 57 and right 300 becomes 171.
    r = RectOffset(r, -FParentBounds.Left, -FParentBounds.Top);
    const Integer w = pbPreview->Width(), h = pbPreview->Height();
    return TRect{MulDiv(r.Left, w, pw), MulDiv(r.Top, h, ph), MulDiv(r.Right, w, pw), MulDiv(r.Bottom, h, ph)};
}

void TORVOSEPlaceInfoEditorForm::PreviewPaint(TObject*)
{
    TCanvas* canvas = pbPreview->Canvas();
    canvas->Brush()->SetColor(TColor(0x808080));
    canvas->FrameRect(pbPreview->ClientRect());
    if (!FControl)
        return;
    // The inset of two pixels keeps the control's outline apart from the parent's frame when their
    // edges meet.
    const TRect r = RectInflate(PreviewRect(), -2, -2);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(r);
    canvas->Brush()->SetColor(TColor(0xC0C0C0));
    canvas->FrameRect(r);
}
