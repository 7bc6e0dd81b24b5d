/*
 * Edits the icon strip of a context menu on a private copy and shows it as menu rows meanwhile.
 * Execute copies the bitmap into FImage, runs the modal dialog and copies FImage back after OK.
 * Load, Remove and Reset change FImage and then go through RefreshState, which sets the buttons
 * and the scroll range and invalidates the paint box; painting reads FImage and the scroll
 * position afresh. The property info at the end connects the dialog to the object inspector.
 */
#include "version3/SkinEditor/ORVOSE.PropertyEditors.MenuImages.h"

#include <algorithm>

#include "platform/classes/Resources.h"
#include "platform/vcl/ExtCtrls.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEditor/ORVOSE.ContextMenuPreview.h"
#include "version3/SkinEditor/ORVOSE.ExportImport.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEPropertyEditorMenuImagesForm)
IMPLEMENT_CLASS(TORVOSEMenuImageListPropertyInfo)

namespace {

TNUXStyleMenu* MenuStyle() { return SkinEngineManager()->Theme()->GetMenuStyle(); }

} // namespace

// The integer division drops a partial icon at the right end: 70 by 16 pixels gives 4 icons, with
// 6 pixels left over. The height test keeps an empty image from dividing by zero.
Integer MenuImageCount(Integer AWidth, Integer AHeight) { return AHeight > 0 ? AWidth / AHeight : 0; }

TORVOSEPropertyEditorMenuImagesForm::TORVOSEPropertyEditorMenuImagesForm(TComponent* AOwner)
    // Original bits, so that OK can write the strip back as it was loaded.
    : TORVOSEPropertyDialog(AOwner, u"Context Menu", 300, 320), FImage(New<TNUXSkinImage>(iafOriginal))
{
    pnlPreview = New<TNUXPanel>(this);
    pnlPreview->SetParent(this);
    pnlPreview->SetBounds(8, 8, 200, 304);
    sbScroll = New<TNUXScrollBar>(this);
    sbScroll->SetParent(pnlPreview);
    sbScroll->SetKind(sbVertical);
    sbScroll->SetAlign(alRight);
    sbScroll->SetOnScroll(TScrollEvent(this, &TORVOSEPropertyEditorMenuImagesForm::ScrollChange));
    pbPreview = New<TPaintBox>(this);
    pbPreview->SetParent(pnlPreview);
    pbPreview->SetAlign(alClient);
    pbPreview->SetOnPaint(TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::PreviewPaint));
    bImlLoad = AddButton(u"Load...", mrNone, 216, 8, 76);
    bImlLoad->SetOnClick(TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::LoadClick));
    bImlSave = AddButton(u"Save...", mrNone, 216, 38, 76);
    bImlSave->SetOnClick(TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::SaveClick));
    bImlRemove = AddButton(u"Remove", mrNone, 216, 68, 76);
    bImlRemove->SetOnClick(TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::RemoveClick));
    bImlReset = AddButton(u"Reset", mrNone, 216, 98, 76);
    bImlReset->SetOnClick(TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::ResetClick));
    btnOk = AddButton(u"OK", mrNone, 216, 256, 76);
    btnOk->SetModalResult(mrOk);
    SetDefaultButton(btnOk);
    btnCancel = AddButton(u"Cancel", mrNone, 216, 287, 76);
    btnCancel->SetModalResult(mrCancel);
    NameComponents({{bImlLoad, u"bImlLoad"}, {bImlSave, u"bImlSave"}, {bImlRemove, u"bImlRemove"},
                    {bImlReset, u"bImlReset"}, {btnOk, u"btnOk"}, {btnCancel, u"btnCancel"}});
}

TORVOSEPropertyEditorMenuImagesForm::~TORVOSEPropertyEditorMenuImagesForm() { Free(FImage); }

bool TORVOSEPropertyEditorMenuImagesForm::Execute(TBitmap* ABitmap)
{
    // Created without an owner, so it is freed by hand on both ways out: in the catch block before
    // the rethrow, and after the try block.
    auto* dialog = New<TORVOSEPropertyEditorMenuImagesForm>(nullptr);
    bool confirmed = false;
    try {
        dialog->FImage->LoadFromBitmap(ABitmap);
        dialog->RefreshState();
        confirmed = dialog->ShowModal() == mrOk;
        if (confirmed)
            dialog->FImage->SaveToBitmap(ABitmap);
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
    return confirmed;
}

void TORVOSEPropertyEditorMenuImagesForm::RefreshState()
{
    const bool hasIcons = !FImage->GetEmpty();
    bImlSave->SetEnabled(hasIcons);
    bImlRemove->SetEnabled(hasIcons);
    // Height of all rows in pixels: 4 icons at an item height of 22 need 88, so a preview 60 high
    // scrolls and one 100 high does not.
    const Integer rows = MenuStyle()->ItemHeight() * MenuImageCount(FImage->Width(), FImage->Height());
    const bool scrolls = hasIcons && pbPreview->Height() < rows;
    sbScroll->SetEnabled(scrolls);
    if (scrolls)
        sbScroll->SetScrollParams(0, rows, sbScroll->GetScrollInfo().Position, pbPreview->Height());
    else
        sbScroll->SetScrollParams(0, 0, 0, 0);
    pbPreview->Invalidate();
}

void TORVOSEPropertyEditorMenuImagesForm::ResetImages()
{
    FImage->LoadFromResource(HInstance, u"DEFAULT_IMAGE_LIST");
    RefreshState();
}

void TORVOSEPropertyEditorMenuImagesForm::PaintPreview(TCanvas* ACanvas, const TRect& R)
{
    TNUXStyleMenu* style = MenuStyle();
    const Integer itemHeight = style->ItemHeight();
    const Integer count = MenuImageCount(FImage->Width(), FImage->Height());
    const Integer edge = FImage->Height();
    // Draw takes a frame index below, so the strip is first split into its square icons. This is
    // repeated on each paint because Load or Reset may have changed the width.
    if (count > 0)
        FImage->SetFrameCount(count);
    Integer top = R.Top - (sbScroll->Enabled() ? sbScroll->GetScrollInfo().Position : 0);
    for (Integer i = 0; i < count; ++i, top += itemHeight) {
        const TRect row{R.Left, top, R.Right, top + itemHeight};
        style->DrawBackground(ACanvas, row, 0);
        const Integer column = style->GutterWidth();
        // Centred in the gutter and in the row: with a gutter of 24, an item height of 22 and an
        // edge of 16, the icon starts 4 pixels from the left and 3 from the top.
        const TRect icon{row.Left + (column - edge) / 2, row.Top + (itemHeight - edge) / 2,
                         row.Left + (column - edge) / 2 + edge, row.Top + (itemHeight - edge) / 2 + edge};
        FImage->Draw(ACanvas->Handle(), icon, i, 255);
    }
    // Rows without icons fill the rest of the preview. With an item height of 0, top would never
    // advance, so the height test keeps the loop from running forever.
    for (; itemHeight > 0 && top < R.Bottom; top += itemHeight)
        style->DrawBackground(ACanvas, {R.Left, top, R.Right, top + itemHeight}, 0);
}

void TORVOSEPropertyEditorMenuImagesForm::PreviewPaint(TObject*)
{
    PaintPreview(pbPreview->Canvas(), pbPreview->ClientRect());
}

void TORVOSEPropertyEditorMenuImagesForm::LoadClick(TObject*)
{
    if (LoadSkinImageFromFileDialog(FImage, Handle()))
        RefreshState();
}

void TORVOSEPropertyEditorMenuImagesForm::SaveClick(TObject*) { SaveSkinImageAsPngDialog(FImage, Handle()); }

void TORVOSEPropertyEditorMenuImagesForm::RemoveClick(TObject*)
{
    FImage->Clear();
    RefreshState();
}

void TORVOSEPropertyEditorMenuImagesForm::ResetClick(TObject*) { ResetImages(); }

void TORVOSEPropertyEditorMenuImagesForm::ScrollChange(TObject*, TScrollCode, Integer&) { pbPreview->Invalidate(); }

bool TORVOSEMenuImageListPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    // The kind is tested before the value is read as an object. A property that holds nil is
    // refused too, so Execute can cast the bitmap without a test.
    return dynamic_cast<TORVOSEContextMenu*>(AInstance) && APropInfo->PropType->Kind == tkClass &&
           dynamic_cast<TBitmap*>(GetObjectProp(AInstance, APropInfo));
}

bool TORVOSEMenuImageListPropertyInfo::Execute()
{
    return TORVOSEPropertyEditorMenuImagesForm::Execute(static_cast<TBitmap*>(GetObjectProp(Instance(), PropInfo())));
}

} // namespace v3
