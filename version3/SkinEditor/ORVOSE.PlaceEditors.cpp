/*
 * Fills two modal dialogs with an object's current state and writes the user's choice back only
 * when the dialog closes with mrOk. For a control's place, Load copies anchors, offsets, size and
 * index into the edits, the handlers work on the edits alone, and Save writes them to the control.
 * The preview is computed from the same edits through a scratch TPYXPlaceInfo, so the real control
 * stays untouched while the user types. For a change of parent, an adapter hides whether a skin
 * control or a layout item is being moved: Fill asks it which items to offer, and
 * ChangeParentDialogExecute hands it the chosen one. The place dialog is reached through a
 * property info class registered at unit start.
 */
#include "version3/SkinEditor/ORVOSE.PlaceEditors.h"

#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEPlaceInfoPropertyEditor)
IMPLEMENT_CLASS(TORVOSEPlaceInfoPropertyInfo)
IMPLEMENT_CLASS(TORVOSEParentPropertyCustomAdapter,
                [](TClassBuilder<TORVOSEParentPropertyCustomAdapter>& c) { c.Implements<IORVOSEParentPropertyCustomAdapter>(); })
IMPLEMENT_CLASS(TORVOSEParentPropertyControlAdapter)
IMPLEMENT_CLASS(TORVOSEParentPropertyLayoutItemAdapter)
IMPLEMENT_CLASS(TORVOSEParentPropertyEditor)

namespace {

template <class T>
T* Place(TForm* AForm, TWinControl* AParent, Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // The form becomes the owner and AParent only the visual parent, which is why the dialog's
    // destructor does not free these controls.
    auto* control = New<T>(AForm);
    control->SetParent(AParent);
    control->SetBounds(ALeft, ATop, AWidth, AHeight);
    return control;
}

// Entry runs from 0 to AMax. The default of 3000 serves offsets and sizes; Load replaces the
// ceiling of the z-order edit with one taken from the container.
TNUXSpinEdit* PlaceSpin(TForm* AForm, TWinControl* AParent, Integer ALeft, Integer ATop, Integer AMax = 3000)
{
    auto* edit = Place<TNUXSpinEdit>(AForm, AParent, ALeft, ATop, 60, 21);
    edit->OptionsValue()->SetMinValue(0);
    edit->OptionsValue()->SetMaxValue(AMax);
    return edit;
}

// A fixed side: the maximum is set and not above the minimum.
bool IsFixed(Integer AMin, Integer AMax) { return AMax > 0 && AMax <= AMin; }

// Save and PreviewRect both build their anchors here, so what is previewed and what is stored come
// from the same reading of the four boxes.
TAnchors AnchorsOf(bool ALeft, bool ATop, bool ARight, bool ABottom)
{
    TAnchors anchors;
    if (ALeft)
        anchors.Include(akLeft);
    if (ATop)
        anchors.Include(akTop);
    if (ARight)
        anchors.Include(akRight);
    if (ABottom)
        anchors.Include(akBottom);
    return anchors;
}

// Its name, or "<" class name ">" when it has none.
UnicodeString DisplayName(TComponent* AComponent)
{
    return AComponent->Name().empty() ? u"<" + UnicodeString(AComponent->ClassName()) + u">" : AComponent->Name();
}

// Walks the layout depth first. ANode is the tree node that receives accepted items; when AItem is
// refused, current stays ANode and the children move up one level. With A > B > C and only B
// refused, the tree shows A > C. AItem must not be null.
void AddItems(TNUXTreeView* ATree, TNUXTreeViewNode* ANode, TPYXLayoutCustomItem* AItem,
              IORVOSEParentPropertyCustomAdapter* AAdapter)
{
    TNUXTreeViewNode* current = ANode;
    if (AAdapter->AcceptsAsParent(AItem)) {
        current = ATree->AddNode(DisplayName(AItem), ANode);
        // The node data is what the dialog later returns as the new parent. It is stored as
        // TPYXLayoutCustomItem*, and must be cast back to exactly that type.
        current->SetData(AItem);
    }
    for (Integer i = 0; i < AItem->Count(); ++i)
        AddItems(ATree, current, AItem->GetItem(i), AAdapter);
}

void InitializePlaceEditors()
{
    PropertyInfoRegistry()->Register(TORVOSEPropertyInfoClass::Of<TORVOSEPlaceInfoPropertyInfo>());
}

} // namespace

// --- Place dialog --------------------------------------------------------------------------------

TORVOSEPlaceInfoPropertyEditor::TORVOSEPlaceInfoPropertyEditor(TComponent* AOwner)
    : TORVOSEPropertyDialog(AOwner, u"Place Property", 380, 300), FPreviewPlaceInfo(New<TPYXPlaceInfo>())
{
    // Starting values only: PreviewRect overwrites size, anchors and margins before it aligns
    // anything.
    FPreviewPlaceInfo->SetMargins({4, 4, 4, 4});
    FPreviewPlaceInfo->SetSize({50, 20});
    auto* position = Place<TNUXGroupBox>(this, this, 8, 8, 364, 184);
    position->SetName(u"C1");
    position->SetCaption(u"Position");
    pbPreview = Place<TPaintBox>(this, position, 110, 50, 144, 84);
    pbPreview->SetOnPaint(TNotifyEvent(this, &TORVOSEPlaceInfoPropertyEditor::PreviewPaint));
    cbAnchorTop = Place<TNUXCheckBox>(this, position, 150, 22, 64, 18);
    seAnchorTop = PlaceSpin(this, position, 216, 20);
    cbAnchorLeft = Place<TNUXCheckBox>(this, position, 10, 60, 64, 18);
    seAnchorLeft = PlaceSpin(this, position, 10, 82);
    cbAnchorRight = Place<TNUXCheckBox>(this, position, 290, 60, 64, 18);
    seAnchorRight = PlaceSpin(this, position, 290, 82);
    cbAnchorBottom = Place<TNUXCheckBox>(this, position, 150, 146, 64, 18);
    seAnchorBottom = PlaceSpin(this, position, 216, 144);
    const std::pair<TNUXCheckBox*, const char16_t*> anchors[] = {
        {cbAnchorLeft, u"Left"}, {cbAnchorTop, u"Top"}, {cbAnchorRight, u"Right"}, {cbAnchorBottom, u"Bottom"}};
    for (const auto& [box, caption] : anchors) {
        box->SetCaption(caption);
        box->SetOnClick(TNotifyEvent(this, &TORVOSEPlaceInfoPropertyEditor::AnchorClick));
    }
    auto* sizes = Place<TNUXPanel>(this, this, 8, 198, 364, 30);
    auto* widthLabel = Place<TNUXLabel>(this, sizes, 0, 6, 40, 15);
    widthLabel->SetName(u"L2");
    widthLabel->SetCaption(u"Size:");
    seWidth = PlaceSpin(this, sizes, 44, 4);
    seHeight = PlaceSpin(this, sizes, 110, 4);
    auto* zLabel = Place<TNUXLabel>(this, sizes, 190, 6, 60, 15);
    zLabel->SetName(u"L3");
    zLabel->SetCaption(u"Z-order:");
    seZOrder = PlaceSpin(this, sizes, 254, 4);
    // Z-order is left out because PreviewRect does not read it, so a change there needs no
    // repaint.
    for (TNUXSpinEdit* edit : {seAnchorLeft, seAnchorTop, seAnchorRight, seAnchorBottom, seWidth, seHeight})
        edit->SetOnChange(TNotifyEvent(this, &TORVOSEPlaceInfoPropertyEditor::ValueChanged));
    W1 = Place<TNUXLabel>(this, this, 8, 236, 364, 15);
    W1->SetCaption(u"The size of this control is fixed.");
    W1->SetVisible(false);
    // mrNone keeps the dialog open after Reset, while the mrOk of Apply is what makes Execute call
    // Save.
    btnReset = AddButton(u"Reset", mrNone, 8, 266);
    btnReset->SetOnClick(TNotifyEvent(this, &TORVOSEPlaceInfoPropertyEditor::ResetClick));
    btnOk = AddButton(u"Apply", mrOk, 206, 266);
    SetDefaultButton(btnOk);
    btnCancel = AddButton(u"Cancel", mrCancel, 292, 266);
    NameComponents({{cbAnchorLeft, u"cbAnchorLeft"}, {cbAnchorTop, u"cbAnchorTop"}, {cbAnchorRight, u"cbAnchorRight"},
                    {cbAnchorBottom, u"cbAnchorBottom"}, {W1, u"W1"}, {btnReset, u"btnReset"}, {btnOk, u"btnOk"},
                    {btnCancel, u"btnCancel"}});
}

// The scratch place info was created without an owner, so it has to be freed here.
TORVOSEPlaceInfoPropertyEditor::~TORVOSEPlaceInfoPropertyEditor() { Free(FPreviewPlaceInfo); }

// AControl must have a container, since Load reads its bounds without a check. Cancelling leaves
// the control as it was. An exception from loading, showing or saving frees the dialog first and
// then travels on to the caller.
bool TORVOSEPlaceInfoPropertyEditor::Execute(TPYXControl* AControl)
{
    auto* dialog = New<TORVOSEPlaceInfoPropertyEditor>(nullptr);
    bool confirmed = false;
    try {
        dialog->Load(AControl);
        confirmed = dialog->ShowModal() == mrOk;
        if (confirmed)
            dialog->Save(AControl);
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
    return confirmed;
}

void TORVOSEPlaceInfoPropertyEditor::Load(TPYXControl* AControl)
{
    // Filling the boxes and edits can raise their events. The flag makes AnchorClick and
    // ValueChanged return at once, so they never act on a half-loaded dialog.
    FLoading = true;
    // An empty skin gives 0 x 0, which ResetClick takes as "no natural size" and then leaves the
    // size edits alone.
    FNaturalSize = AControl->Skin()->GetEmpty() ? TSize{} : AControl->Skin()->GetFrameSize();
    TPYXLayoutContainer* container = AControl->Container();
    FContainerRect = container->Bounds();
    TPYXPlaceInfo* place = AControl->PlaceInfo();
    const TAnchors anchors = place->Anchors();
    cbAnchorLeft->SetChecked(anchors.Contains(akLeft));
    cbAnchorTop->SetChecked(anchors.Contains(akTop));
    cbAnchorRight->SetChecked(anchors.Contains(akRight));
    cbAnchorBottom->SetChecked(anchors.Contains(akBottom));
    const TRect& offsets = place->Margins();
    const TRect& bounds = AControl->Bounds();
    // Example for unanchored sides: with a container from x = 10 to 210 and a control from 30 to
    // 80, the left edit shows 30 - 10 = 20 and the right edit 210 - 80 = 130.
    seAnchorLeft->SetValue(anchors.Contains(akLeft) ? offsets.Left : bounds.Left - FContainerRect.Left);
    seAnchorTop->SetValue(anchors.Contains(akTop) ? offsets.Top : bounds.Top - FContainerRect.Top);
    seAnchorRight->SetValue(anchors.Contains(akRight) ? offsets.Right : FContainerRect.Right - bounds.Right);
    seAnchorBottom->SetValue(anchors.Contains(akBottom) ? offsets.Bottom : FContainerRect.Bottom - bounds.Bottom);
    TPYXConstraints constraints;
    AControl->GetConstraints(constraints);
    // A minimum and maximum of 16 make the width fixed; a maximum of 0 counts as not set and
    // leaves it changeable.
    FWidthCanChange = !IsFixed(constraints.MinWidth, constraints.MaxWidth);
    FHeightCanChange = !IsFixed(constraints.MinHeight, constraints.MaxHeight);
    seWidth->SetValue(AControl->Width());
    seHeight->SetValue(AControl->Height());
    // The index runs from 0, so five controls allow 0 to 4. The lower bound of 0 keeps an empty
    // count from giving a maximum of -1.
    seZOrder->OptionsValue()->SetMaxValue(std::max(0, container->ControlCount() - 1));
    seZOrder->SetValue(AControl->Index());
    FLoading = false;
    // The handlers were silenced during loading, so the enabled states are brought up to date once
    // here.
    UpdateStates();
}

void TORVOSEPlaceInfoPropertyEditor::Save(TPYXControl* AControl)
{
    // The z-order belongs to the control itself; the other values go to its place info.
    AControl->SetIndex(SpinValue(seZOrder));
    TPYXPlaceInfo* place = AControl->PlaceInfo();
    place->SetAnchors(AnchorsOf(cbAnchorLeft->Checked(), cbAnchorTop->Checked(), cbAnchorRight->Checked(),
                                cbAnchorBottom->Checked()));
    // All four offsets are written whatever the anchors, including those in disabled edits. For an
    // unanchored side that is the distance Load measured, unless it was edited while the side was
    // anchored.
    place->SetMargins({SpinValue(seAnchorLeft), SpinValue(seAnchorTop), SpinValue(seAnchorRight),
                       SpinValue(seAnchorBottom)});
    place->SetSize({SpinValue(seWidth), SpinValue(seHeight)});
}

void TORVOSEPlaceInfoPropertyEditor::UpdateStates()
{
    // Anchoring both sides of an axis closes its size edit, as does a fixed size. With Left and
    // Right checked the width cannot be typed, while the height stays open unless Top and Bottom
    // are checked too.
    seWidth->SetEnabled(FWidthCanChange && !(cbAnchorLeft->Checked() && cbAnchorRight->Checked()));
    seHeight->SetEnabled(FHeightCanChange && !(cbAnchorTop->Checked() && cbAnchorBottom->Checked()));
    seAnchorLeft->SetEnabled(cbAnchorLeft->Checked());
    seAnchorTop->SetEnabled(cbAnchorTop->Checked());
    seAnchorRight->SetEnabled(cbAnchorRight->Checked());
    seAnchorBottom->SetEnabled(cbAnchorBottom->Checked());
    // The note appears only when both sizes are fixed; with one fixed side, the disabled edit is
    // the only sign.
    W1->SetVisible(!FWidthCanChange && !FHeightCanChange);
}

void TORVOSEPlaceInfoPropertyEditor::AnchorClick(TObject* Sender)
{
    if (FLoading)
        return;
    // A side that cannot stretch keeps one anchor of its pair.
    auto* box = static_cast<TNUXCheckBox*>(Sender);
    // Only checking a box can break the rule; unchecking may leave a pair with no anchor. With a
    // fixed width and Right checked, a click on Left clears Right. If clearing the partner raises
    // this handler again, the nested call finds an unchecked box and only refreshes, so it cannot
    // loop.
    if (box->Checked()) {
        if (!FHeightCanChange && box == cbAnchorTop)
            cbAnchorBottom->SetChecked(false);
        else if (!FHeightCanChange && box == cbAnchorBottom)
            cbAnchorTop->SetChecked(false);
        else if (!FWidthCanChange && box == cbAnchorLeft)
            cbAnchorRight->SetChecked(false);
        else if (!FWidthCanChange && box == cbAnchorRight)
            cbAnchorLeft->SetChecked(false);
    }
    UpdateStates();
    pbPreview->Invalidate();
}

void TORVOSEPlaceInfoPropertyEditor::ValueChanged(TObject*)
{
    if (FLoading)
        return;
    UpdateStates();
    pbPreview->Invalidate();
}

void TORVOSEPlaceInfoPropertyEditor::ResetClick(TObject*)
{
    // Holds back the handlers while several edits change, so states and preview are refreshed once
    // at the end. Reset touches only the dialog; the control changes on Apply. Offsets and z-order
    // keep their values.
    FLoading = true;
    cbAnchorLeft->SetChecked(true);
    cbAnchorTop->SetChecked(true);
    cbAnchorRight->SetChecked(false);
    cbAnchorBottom->SetChecked(false);
    // A fixed side keeps the size loaded from the control even when the skin has a natural size.
    if (FNaturalSize.cx != 0 || FNaturalSize.cy != 0) {
        if (FHeightCanChange)
            seHeight->SetValue(FNaturalSize.cy);
        if (FWidthCanChange)
            seWidth->SetValue(FNaturalSize.cx);
    }
    FLoading = false;
    UpdateStates();
    pbPreview->Invalidate();
}

// Copies the edits into the scratch place info, lets the engine's own alignment place it in the
// real container, then scales the result into ABox. On false, ARect is not written.
bool TORVOSEPlaceInfoPropertyEditor::PreviewRect(const TRect& ABox, TRect& ARect)
{
    const TSize size{SpinValue(seWidth), SpinValue(seHeight)};
    FPreviewPlaceInfo->SetSize(size);
    FPreviewPlaceInfo->SetAnchors(AnchorsOf(cbAnchorLeft->Checked(), cbAnchorTop->Checked(), cbAnchorRight->Checked(),
                                            cbAnchorBottom->Checked()));
    FPreviewPlaceInfo->SetMargins({SpinValue(seAnchorLeft), SpinValue(seAnchorTop), SpinValue(seAnchorRight),
                                   SpinValue(seAnchorBottom)});
    // Only fixed sides are constrained, pinned to the size in the edits. Other minimums and
    // maximums of the control do not reach the preview.
    TPYXConstraints constraints;
    if (!FHeightCanChange)
        constraints.MinHeight = constraints.MaxHeight = size.cy;
    if (!FWidthCanChange)
        constraints.MinWidth = constraints.MaxWidth = size.cx;
    const Integer width = FContainerRect.Width();
    const Integer height = FContainerRect.Height();
    // A collapsed container has nothing to scale from.
    if (width <= 0 || height <= 0)
        return false;
    TRect r;
    TPYXPlaceHelper::AlignControl(FContainerRect, FPreviewPlaceInfo, r, constraints);
    // Alignment works in the container's coordinates, so its origin is taken off before scaling.
    // For a container 200 wide starting at x = 10 and a box 144 wide at 0, a result from 30 to 80
    // becomes 20 to 70 and then 14 to 50. Each axis has its own factor, so proportions are not
    // kept.
    r = RectOffset(r, -FContainerRect.Left, -FContainerRect.Top);
    ARect = {ABox.Left + MulDiv(r.Left, ABox.Width(), width), ABox.Top + MulDiv(r.Top, ABox.Height(), height),
             ABox.Left + MulDiv(r.Right, ABox.Width(), width), ABox.Top + MulDiv(r.Bottom, ABox.Height(), height)};
    return true;
}

void TORVOSEPlaceInfoPropertyEditor::PaintPreview(TCanvas* ACanvas, const TRect& R)
{
    TNUXStyleContent style(nullptr);
    style.DrawBorder(ACanvas->Handle(), R, {mLeft, mTop, mRight, mBottom});
    TRect control;
    if (!PreviewRect(R, control))
        return;
    // Pulls the rectangle in by 2 pixels per side, which keeps a control that fills the container
    // off the border: 14 to 50 is drawn as 16 to 48.
    control = RectInflate(control, -2, -2);
    FillRectWithColor(ACanvas->Handle(), control, clWhite);
    FrameRectWithColor(ACanvas->Handle(), control, TColor(0xC0C0C0));
}

void TORVOSEPlaceInfoPropertyEditor::PreviewPaint(TObject*) { PaintPreview(pbPreview->Canvas(), pbPreview->ClientRect()); }

bool TORVOSEPlaceInfoPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    // The kind is tested first because GetObjectProp is meant for class properties. The current
    // value decides, so a property holding null is not supported.
    if (APropInfo->PropType->Kind != tkClass || !dynamic_cast<TPYXPlaceInfo*>(GetObjectProp(AInstance, APropInfo)))
        return false;
    auto* control = dynamic_cast<TPYXControl*>(AInstance);
    return !control || control->Container();
}

bool TORVOSEPlaceInfoPropertyInfo::Execute()
{
    auto* control = dynamic_cast<TPYXControl*>(Instance());
    // The container is tested again because the dialog cannot load without one.
    return control && control->Container() && TORVOSEPlaceInfoPropertyEditor::Execute(control);
}

// --- Parent dialog -------------------------------------------------------------------------------

bool TORVOSEParentPropertyControlAdapter::AcceptsAsParent(TPYXLayoutCustomItem* AItem)
{
    return dynamic_cast<TPYXLayoutContainer*>(AItem) != nullptr;
}

TPYXLayoutCustomItem* TORVOSEParentPropertyControlAdapter::CurrentParent() { return FControl->Container(); }

void TORVOSEParentPropertyControlAdapter::SetParent(TPYXLayoutCustomItem* AItem)
{
    // The cast relies on AcceptsAsParent: only items it accepted are put into the tree as node
    // data, and for this adapter those are containers.
    FControl->SetContainer(static_cast<TPYXLayoutContainer*>(AItem));
}

bool TORVOSEParentPropertyLayoutItemAdapter::AcceptsAsParent(TPYXLayoutCustomItem* AItem)
{
    // Moving an item under itself or a descendant would close a loop in the layout. In A > B > C,
    // moving B offers A and B's siblings but neither B nor C.
    return AItem == FItem->Parent() || (AItem != FItem && !FItem->IsParentOf(AItem, true));
}

TPYXLayoutCustomItem* TORVOSEParentPropertyLayoutItemAdapter::CurrentParent() { return FItem->Parent(); }

void TORVOSEParentPropertyLayoutItemAdapter::SetParent(TPYXLayoutCustomItem* AItem) { FItem->SetParent(AItem); }

TORVOSEParentPropertyEditor::TORVOSEParentPropertyEditor(TComponent* AOwner)
    : TORVOSEPropertyDialog(AOwner, u"Change Parent...", 300, 360)
{
    tvParents = Place<TNUXTreeView>(this, this, 8, 8, 284, 310);
    tvParents->OnSelect = TNUXTreeViewItemState(this, &TORVOSEParentPropertyEditor::NodeSelected);
    tvParents->OnNodeDblClick = TNUXTreeViewNodeDblClick(this, &TORVOSEParentPropertyEditor::NodeDblClick);
    btnOk = AddButton(u"OK", mrOk, 126, 326);
    SetDefaultButton(btnOk);
    btnCancel = AddButton(u"Cancel", mrCancel, 212, 326);
    NameComponents({{btnOk, u"btnOk"}, {btnCancel, u"btnCancel"}});
}

void TORVOSEParentPropertyEditor::Fill(IORVOSEParentPropertyCustomAdapter* AAdapter)
{
    tvParents->BeginUpdate();
    tvParents->Clear();
    TPYXFormList* forms = SkinEngineManager()->Forms();
    for (Integer i = 0; i < forms->Count(); ++i) {
        TPYXForm* form = forms->GetItem(i);
        // A form node carries no data, so it groups items but cannot be chosen. A form that is no
        // scene, or has no layout, remains a bare node.
        TNUXTreeViewNode* node = tvParents->AddNode(form->Name());
        if (auto* scene = dynamic_cast<TPYXScene*>(form); scene && scene->Layout())
            AddItems(tvParents, node, scene->Layout(), AAdapter);
    }
    tvParents->EndUpdate();
    // Starts on the present parent, so confirming at once changes nothing.
    if (TNUXTreeViewNode* current = tvParents->FindNodeByData(AAdapter->CurrentParent())) {
        tvParents->SetSelected(current);
        tvParents->MakeVisible(current);
    }
    // Called directly because no node may have been selected above, and OK must then be disabled.
    UpdateStates();
}

void TORVOSEParentPropertyEditor::UpdateStates()
{
    btnOk->SetEnabled(tvParents->Selected() && tvParents->Selected()->Data());
}

void TORVOSEParentPropertyEditor::NodeDblClick(TObject*, TNUXTreeViewNode* ANode, bool& AHandled)
{
    // Applies the same condition as the OK button, so a double click on a form node does not close
    // the dialog.
    if (ANode && ANode->Data()) {
        AHandled = true;
        SetModalResult(mrOk);
    }
}

bool ChangeParentDialogExecute(HWND, TObject* AObject)
{
    // The reference held here keeps the adapter alive until the function returns, past the last
    // use after the dialog closes.
    TComPtr<IORVOSEParentPropertyCustomAdapter> adapter;
    if (auto* control = dynamic_cast<TPYXControl*>(AObject))
        adapter = New<TORVOSEParentPropertyControlAdapter>(control);
    else if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AObject))
        adapter = New<TORVOSEParentPropertyLayoutItemAdapter>(item);
    else
        return false;
    auto* dialog = New<TORVOSEParentPropertyEditor>(nullptr);
    bool applied = false;
    try {
        dialog->Fill(adapter.Get());
        // An enabled OK button means UpdateStates found a selected node with data, so the next
        // line can dereference both.
        if (dialog->ShowModal() == mrOk && dialog->btnOk->Enabled()) {
            auto* parent = static_cast<TPYXLayoutCustomItem*>(dialog->tvParents->Selected()->Data());
            // Choosing the present parent is not a change: nothing is set and the result stays
            // false.
            if (parent != adapter->CurrentParent()) {
                adapter->SetParent(parent);
                applied = true;
            }
        }
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
    return applied;
}

const TUnit ORVOSEPlaceEditorsUnit{"ORVOSE.PlaceEditors", InitializePlaceEditors, nullptr};

} // namespace v3
