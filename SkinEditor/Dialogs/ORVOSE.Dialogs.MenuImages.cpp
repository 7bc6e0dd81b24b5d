/*
 * Lets the user edit the menu icon strips of a skin image set and hands the result back when the
 * dialog ends with OK. Edit passes the property's set to Execute, Load copies it, and the commands
 * change that copy. A change of the copy comes back through ImageSetChanged to SelectImage, which
 * refills the list, gives the menu style the image's DPI and calls UpdateControls. That sets the
 * scroll range and invalidates the preview, whose Paint calls PaintPreview. FSelecting is the
 * shared flag that keeps these notifications from re-entering while the list or the set is being
 * changed by code.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.MenuImages.h"

#include <algorithm>

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.Adapters.h"
#include "SkinEditor/ORVOSE.ImagePreview.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOSEMenuImagesPreview)
IMPLEMENT_CLASS(TORVOSEPropertyEditorMenuImagesForm, [](TClassBuilder<TORVOSEPropertyEditorMenuImagesForm>& c) {
    using F = TORVOSEPropertyEditorMenuImagesForm;
    // Registered with getters alone, so these can be read by name but not set.
    c.Property(u"Image", &F::Image).Public();
    c.Property(u"ImageSet", &F::ImageSet).Public();
    c.Property(u"MenuItemCount", &F::MenuItemCount).Public();
    c.Property(u"MenuItemHeight", &F::MenuItemHeight).Public();
    c.Property(u"MenuStyle", &F::MenuStyle).Public();
})
IMPLEMENT_CLASS(TORVOSEMenuImageListPropertyEditor, [](TClassBuilder<TORVOSEMenuImageListPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
})

void TORVOSEMenuImagesPreview::Paint()
{
    // Form is null once BeforeDestruction has run, so a late paint draws nothing.
    if (Form)
        Form->PaintPreview(Canvas(), ClientRect());
}

void ORVOSERecomputeMenuImageFrames(TNUXSkinImage* AImage)
{
    // The size test also keeps the division below from dividing by zero.
    if (AImage->Empty() || AImage->Width() <= 0 || AImage->Height() <= 0) {
        AImage->SetFrameCount(1);
        return;
    }
    const Integer width = AImage->Width(), height = AImage->Height();
    // Layout and frame count belong together, so they change inside one update, and the catch
    // keeps the update count balanced when a setter throws.
    AImage->BeginUpdate();
    try {
        // An image 16 wide and 864 high becomes vertical with 864 / 16 = 54 frames; 16 by 16 is
        // vertical with one. The division drops a remainder: 16 by 100 gives 6 frames and leaves 4
        // pixels unused.
        AImage->SetLayout(height >= width ? ilVertical : ilHorizontal);
        AImage->SetFrameCount(std::max(width, height) / std::min(width, height));
    } catch (...) {
        AImage->EndUpdate();
        throw;
    }
    AImage->EndUpdate();
}

void ORVOSEResetMenuImage(TNUXSkinImage* AImage)
{
    AImage->LoadFromResource(HInstance, u"DEFAULT_IMAGE_LIST", RT_BITMAP);
    // The framing is derived from the loaded size, so this has to follow the load.
    ORVOSERecomputeMenuImageFrames(AImage);
}

namespace {
constexpr Integer MenuImagesBaseDPI = 96;
} // namespace

TORVOSEPropertyEditorMenuImagesForm::TORVOSEPropertyEditorMenuImagesForm(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOSEPropertyEditorMenuImagesForm", u"Context Menu", 400, 500, true);
    Constraints()->SetMinWidth(400);
    Constraints()->SetMinHeight(500);
    SetPosition(poMainFormCenter);

    FImageSet = New<TNUXSkinImageSet>(TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::ImageSetChanged));
    // Without a manager the style is built on a null theme and keeps its own defaults. With one
    // its menu style is copied, so the DPI that SelectImage sets later does not touch the running
    // theme.
    TPYXSkinTheme* theme = SkinEngineManager() ? SkinEngineManager()->SkinTheme() : nullptr;
    FMenuStyle = New<TPYXSkinThemeStyleMenu>(theme);
    if (theme)
        FMenuStyle->Assign(theme->StyleMenu());

    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    // Positions are worked out from the client size at this moment and the anchors take over
    // afterwards. At W = 400 the Remove button starts at 367 and, 25 wide, ends at 392, which
    // leaves the margin of 8.
    const Integer W = ClientWidth(), H = ClientHeight();
    const auto button = [&](TNUXButton*& AButton, const char16_t* ACaption, Integer X, Integer Y,
                            void (TORVOSEPropertyEditorMenuImagesForm::*AClick)(TObject*)) {
        AButton = ORVOSECreateDialogButton(this, client, ACaption, X, Y, 0);
        AButton->SetOnClick(TNotifyEvent(this, AClick));
    };
    // The tool bar: load, save, reset at the left, remove at the right, in
    // the main window's action images with their names as hints.
    button(btnLoad, u"Load", 8, 8, &TORVOSEPropertyEditorMenuImagesForm::LoadClick);
    button(btnSave, u"Save", 37, 8, &TORVOSEPropertyEditorMenuImagesForm::SaveClick);
    button(btnReset, u"Reset", 66, 8, &TORVOSEPropertyEditorMenuImagesForm::ResetClick);
    button(btnRemove, u"Remove", W - 33, 8, &TORVOSEPropertyEditorMenuImagesForm::RemoveClick);
    btnRemove->SetAnchors({akTop, akRight});
    TNUXImageList* actionImages = ORVOSEMainForm() ? ORVOSEMainForm()->ilActions : nullptr;
    for (auto [b, image] : {std::pair{btnLoad, 0}, {btnSave, 1}, {btnReset, 13}, {btnRemove, 4}}) {
        b->SetWidth(25);
        // The hint is taken from the caption before the caption is cleared for the image. Without
        // the main form there are no images and the captions stay visible.
        b->SetHint(b->Caption());
        b->SetShowHint(true);
        if (actionImages) {
            b->SetCaption(u"");
            b->SetImages(actionImages);
            b->SetImageIndex(image);
        }
    }

    cbImageSet = New<TNUXComboBox>(this);
    ORVOSEPlaceControl(cbImageSet, client, 8, 40, W - 16, 22);
    cbImageSet->SetAnchors({akLeft, akTop, akRight});
    cbImageSet->SetMode(cbmList);
    cbImageSet->SetOnSelect(TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::ImageSetSelect));
    // The order of the two Add calls matters: the loop below gives the images by index, 0 for add
    // and 1 for delete.
    cbImageSet->Buttons()->Add(u"+")->SetOnClick(
        TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::ImageSetAddClick));
    cbImageSet->Buttons()->Add(u"-")->SetOnClick(
        TNotifyEvent(this, &TORVOSEPropertyEditorMenuImagesForm::ImageSetDeleteClick));
    if (actionImages) {
        cbImageSet->SetButtonsImages(actionImages);
        for (auto [index, image] : {std::pair{0, 32}, {1, 33}}) {
            cbImageSet->Buttons()->GetItem(index)->SetCaption(u"");
            cbImageSet->Buttons()->GetItem(index)->SetImageIndex(image);
        }
    }

    pbPreview = New<TORVOSEMenuImagesPreview>(this);
    pbPreview->Form = this;
    // At 400 by 500 the preview runs from 8 to 374, where the scroll bar begins, and down to 459,
    // 8 pixels above the OK and Cancel buttons at 467.
    ORVOSEPlaceControl(pbPreview, client, 8, 70, W - 16 - 18, H - 70 - 41);
    pbPreview->SetAnchors({akLeft, akTop, akRight, akBottom});
    sbScroll = New<TNUXScrollBar>(this);
    sbScroll->SetKind(sbVertical);
    ORVOSEPlaceControl(sbScroll, client, W - 8 - 18, 70, 18, H - 70 - 41);
    sbScroll->SetAnchors({akTop, akRight, akBottom});
    sbScroll->SetOnScroll(TScrollEvent(this, &TORVOSEPropertyEditorMenuImagesForm::Scroll));

    btnOK = ORVOSECreateDialogButton(this, client, TNUXDialogsStrs::ButtonCaptions[mbOK], W - 172, H - 33, mrOk);
    btnOK->SetDefault(true);
    btnCancel =
        ORVOSECreateDialogButton(this, client, TNUXDialogsStrs::ButtonCaptions[mbCancel], W - 86, H - 33, mrCancel);
    for (TNUXButton* b : {btnOK, btnCancel})
        b->SetAnchors({akRight, akBottom});
    // Comes last because SelectImage uses the list, the preview, the scroll bar and the tool
    // buttons, which must all exist by then.
    SelectImage(FImageSet->Get(MenuImagesBaseDPI));
}

TORVOSEPropertyEditorMenuImagesForm::~TORVOSEPropertyEditorMenuImagesForm()
{
    // Neither object has an owner component, so they are freed here. FImage points into the set
    // and is not freed separately.
    Free(FMenuStyle);
    Free(FImageSet);
}

void TORVOSEPropertyEditorMenuImagesForm::BeforeDestruction()
{
    // Both links are cut before the destructor frees the style and the set: a notification or a
    // repaint arriving after that would use freed objects.
    FImageSet->OnChange = {};
    pbPreview->Form = nullptr;
    TNUXLocalizableForm::BeforeDestruction();
}

void TORVOSEPropertyEditorMenuImagesForm::Localize()
{
    TNUXLocalizableForm::Localize();
    // Set after the inherited call, so that the shared dialog captions win over whatever it gave
    // these two buttons.
    btnOK->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbOK]);
    btnCancel->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbCancel]);
}

bool TORVOSEPropertyEditorMenuImagesForm::Execute(TNUXSkinImageSet* AImageSet)
{
    TPYXObjectPtr<TORVOSEPropertyEditorMenuImagesForm> form(New<TORVOSEPropertyEditorMenuImagesForm>(nullptr));
    form->Load(AImageSet);
    if (form->ShowModal() != mrOk)
        return false;
    // The form and its set live until the smart pointer leaves the function, so the copy is still
    // valid here. Any other modal result leaves AImageSet untouched.
    AImageSet->Assign(form->ImageSet());
    return true;
}

void TORVOSEPropertyEditorMenuImagesForm::Load(TNUXSkinImageSet* AImageSet)
{
    FImageSet->Assign(AImageSet);
    // Edits must not reach the property's set through shared images.
    FImageSet->MakeUnique();
    // Selected after the copy and MakeUnique, so that FImage points into the set as it finally
    // stands.
    SelectImage(FImageSet->Get(MenuImagesBaseDPI));
}

Integer TORVOSEPropertyEditorMenuImagesForm::MenuItemHeight() const { return FMenuStyle->ItemHeight(); }

void TORVOSEPropertyEditorMenuImagesForm::ImageSetChanged(TObject*)
{
    // The image is looked up again by the DPI last shown, because the change may have deleted the
    // one FImage points to. While FSelecting is set, the code that set it makes the selection
    // itself.
    if (!FSelecting)
        SelectImage(FImageSet->Get(FMenuStyle->TargetDPI()));
}

void TORVOSEPropertyEditorMenuImagesForm::SelectImage(TNUXSkinImageSetImage* AImage)
{
    // Refilling the list and setting its index can raise the select event, which ImageSetSelect
    // ignores while this is set. The local struct clears the flag on an exception too.
    FSelecting = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FSelecting};
    FImage = AImage;
    // Has to precede UpdateControls, because the item height, and with it the scroll range,
    // depends on the style's DPI.
    if (FImage)
        FMenuStyle->SetTargetDPI(FImage->DPI());
    TORVOSETextureEditorHelper::PopulateImageSet(cbImageSet, FImageSet);
    // The list entries carry the images as their objects. When no entry holds FImage the first is
    // shown, and in an empty list none (-1).
    const Integer index = cbImageSet->IndexOfObject(FImage);
    cbImageSet->SetItemIndex(index >= 0 ? index : (cbImageSet->Items()->Count() > 0 ? 0 : -1));
    UpdateControls();
}

void TORVOSEPropertyEditorMenuImagesForm::UpdateControls()
{
    const bool hasImage = FImage && !FImage->Empty();
    btnSave->SetEnabled(hasImage);
    btnRemove->SetEnabled(hasImage);
    // With items 22 high the total is 54 * 22 = 1188, so a preview 389 high needs the bar. The old
    // position is kept across a change but cut to the new total; when everything fits it goes back
    // to 0.
    const Integer total = ORVOSEMenuItemCount * MenuItemHeight();
    const Integer page = pbPreview->Height();
    sbScroll->SetEnabled(page < total);
    if (page < total)
        sbScroll->SetScrollParams(0, total, std::min(sbScroll->ScrollInfo().Position, total), page);
    else
        sbScroll->SetScrollParams(0, total, 0, page);
    pbPreview->Invalidate();
}

void TORVOSEPropertyEditorMenuImagesForm::Resize()
{
    TNUXLocalizableForm::Resize();
    // The preview's height is the scroll page, so a new size means a new range.
    if (sbScroll && pbPreview)
        UpdateControls();
}

void TORVOSEPropertyEditorMenuImagesForm::PaintPreview(TCanvas* ACanvas, const TRect& R)
{
    HDC dc = ACanvas->Handle();
    const Integer scroll = sbScroll->Enabled() ? sbScroll->ScrollInfo().Position : 0;
    ACanvas->Font()->Assign(Font());
    // Room for three digits and a gap; the highest number, 54, needs two.
    const Integer numberWidth = ACanvas->TextWidth(u"000 ");
    const Integer itemHeight = MenuItemHeight();
    const TSize frame = FImage ? FImage->FrameSize() : TSize{};
    const Integer gutter = FMenuStyle->ItemGutterWidth() - 1;
    FillRectWithColor(dc, R, clWindow);
    // Rows start above the surface by the scrolled distance. With R.Top = 0, scroll = 100 and
    // items 22 high, row 4 ends at -12 and is skipped, while row 5 runs from -12 to 10 and is
    // drawn.
    Integer y = R.Top - scroll;
    for (Integer i = 1; i <= ORVOSEMenuItemCount; ++i, y += itemHeight) {
        if (y + itemHeight <= R.Top || y >= R.Bottom)
            continue;
        const TRect number{R.Left, y, R.Left + numberWidth, y + itemHeight};
        // Set again for every drawn row, since the style draws on the same canvas and may leave
        // another font or background mode behind.
        ACanvas->Font()->Assign(Font());
        SetBkMode(dc, TRANSPARENT);
        DrawSingleLineText(dc, IntToStr(i), number, taRightJustify, taVerticalCenter, false);
        const TRect row{R.Left + numberWidth, y, R.Right, y + itemHeight};
        FMenuStyle->DrawBackground(ACanvas, row, false);
        // The command names are looked up under the keys "1" to "54", with the number itself
        // passed as the default text.
        FMenuStyle->DrawItem(ACanvas, row, true, false, false, 0,
                             ReadLocalizedString(GetLangSection(), IntToStr(i), IntToStr(i)));
        // Items count from 1 and frames from 0. A strip of 10 frames gives icons to items 1 to 10,
        // and the rest show their text alone.
        if (FImage && !FImage->Empty() && i - 1 < FImage->FrameCount()) {
            // Centred in the gutter and in the row: a gutter of 24 and a frame of 16 give an
            // offset of (24 - 16) / 2 = 4.
            const Integer x = row.Left + (gutter - frame.cx) / 2;
            const Integer top = row.Top + (itemHeight - frame.cy) / 2;
            FImage->Draw(dc, {x, top, x + frame.cx, top + frame.cy}, i - 1);
        }
    }
    // The loop above advances y for skipped rows too, so here it stands just below the last item,
    // and the menu background fills what is left of the surface.
    for (; y < R.Bottom; y += itemHeight)
        FMenuStyle->DrawBackground(ACanvas, {R.Left + numberWidth, y, R.Right, y + itemHeight}, false);
}

void TORVOSEPropertyEditorMenuImagesForm::EditImage(void (*AEdit)(TNUXSkinImage*))
{
    if (!FImage)
        return;
    // The edit is bracketed so that the set reports it at EndUpdate, and the catch keeps a failed
    // edit from leaving the set locked. ImageSetChanged may then replace FImage, so do not hold on
    // to the old pointer past that call.
    FImageSet->BeginUpdate();
    try {
        AEdit(FImage);
    } catch (...) {
        FImageSet->EndUpdate();
        throw;
    }
    FImageSet->EndUpdate();
    UpdateControls();
}

void TORVOSEPropertyEditorMenuImagesForm::LoadPicture(TNUXSkinImage* APicture)
{
    if (!FImage)
        return;
    FImageSet->BeginUpdate();
    try {
        FImage->Assign(APicture);
        // Whatever framing the picture brought along is replaced by one derived from its size.
        ORVOSERecomputeMenuImageFrames(FImage);
    } catch (...) {
        FImageSet->EndUpdate();
        throw;
    }
    FImageSet->EndUpdate();
    UpdateControls();
}

void TORVOSEPropertyEditorMenuImagesForm::ResetImage() { EditImage(&ORVOSEResetMenuImage); }

void TORVOSEPropertyEditorMenuImagesForm::RemoveImage()
{
    // The entry stays in the set as an empty image with one frame; taking the entry out is the job
    // of DeleteSelectedImage.
    EditImage([](TNUXSkinImage* AImage) {
        AImage->Clear();
        ORVOSERecomputeMenuImageFrames(AImage);
    });
}

void TORVOSEPropertyEditorMenuImagesForm::AddImage(TPYXScalingFactor AFactor)
{
    TNUXSkinImageSetImage* image = nullptr;
    // Keeps ImageSetChanged from choosing an image by the old DPI while the set grows; the new
    // image is selected explicitly at the end.
    FSelecting = true;
    try {
        image = FImageSet->Add(ScalingFactorToDPI(AFactor));
    } catch (...) {
        FSelecting = false;
        throw;
    }
    FSelecting = false;
    SelectImage(image);
}

void TORVOSEPropertyEditorMenuImagesForm::DeleteSelectedImage()
{
    // The list index is used as the set index, so the list must show the images in the set's
    // order. FSelecting is clear here, so the set's notification picks the image shown next.
    const Integer index = cbImageSet->ItemIndex();
    if (index < 0)
        return;
    // The set refuses its last image and stays as it was.
    FImageSet->Delete(index);
}

void TORVOSEPropertyEditorMenuImagesForm::ImageSetSelect(TObject*)
{
    const Integer index = cbImageSet->ItemIndex();
    // The flag tells a choice by the user from one made by SelectImage.
    if (!FSelecting && index >= 0)
        SelectImage(static_cast<TNUXSkinImageSetImage*>(cbImageSet->Items()->Objects(index)));
}

void TORVOSEPropertyEditorMenuImagesForm::ImageSetAddClick(TObject*)
{
    const TORVOSEScaleFactorList factors = TORVOSETextureEditorHelper::GetUndefinedScaleFactors(FImageSet);
    if (factors.empty())
        return;
    // Filled in the order of factors, so that the index the query returns also picks the factor.
    TPYXObjectPtr<TNUXStringList> names(New<TNUXStringList>());
    for (const auto& [name, factor] : factors)
        names->Add(name);
    Integer index = 0;
    // The sign is tested before the cast, because -1 as size_t would be a huge number.
    if (TNUXSelectQueryDialog::Execute(Caption(), ReadLocalizedMessage(39), names.get(), index, this) && index >= 0 &&
        size_t(index) < factors.size())
        AddImage(factors[size_t(index)].second);
}

void TORVOSEPropertyEditorMenuImagesForm::LoadClick(TObject*)
{
    // A file that is not an image leaves the shown image as it was.
    TNUXSkinImage picture;
    if (PickTextureImageFile(&picture, Handle()))
        LoadPicture(&picture);
}

void TORVOSEPropertyEditorMenuImagesForm::SaveClick(TObject*)
{
    if (FImage && !FImage->Empty())
        SaveImageAsPNG(FImage, this);
}

// Nothing is moved here: PaintPreview reads the bar's position at the next paint.
void TORVOSEPropertyEditorMenuImagesForm::Scroll(TObject*, TScrollCode, Integer&) { pbPreview->Invalidate(); }

void TORVOSEMenuImageListPropertyEditor::Edit()
{
    // The set is changed in place, so no property value is written back and Modified reports the
    // edit after OK. A property that is null or of another class is ignored.
    if (auto* set = dynamic_cast<TNUXSkinImageSet*>(GetObjectProp(Owner(), Info())))
        if (TORVOSEPropertyEditorMenuImagesForm::Execute(set))
            Modified();
}
