/*
 * Lets the user edit a texture-like value through an adapter's private copy and writes it back on
 * OK or Apply. LoadValue takes over an adapter, shows or hides groups by its capabilities and
 * fills the controls from the texture's current image. Most control handlers go through EditImage,
 * which unlinks the texture from its resource, makes the change and refreshes the image list; the
 * adapter's change event then runs LoadControls. FLoadingLock is above zero while code fills the
 * controls, so their events are not taken for user edits. FModified decides whether Apply is
 * enabled.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.h"

#include <algorithm>

#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.ScrollBox.h"
#include "NUX/Graphics/KUB.Images.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"
#include "SkinEditor/ORVOSE.ImagePreview.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "platform/classes/Stream.h"

IMPLEMENT_CLASS(TORVOSETextureEditorForm)

namespace {
// DPI of the 100 % image: a first picture at this DPI has its frames worked out from its shape,
// and images for other DPIs take their settings from it.
constexpr Integer TextureEditorBaseDPI = 96;

Integer SpinValue(TNUXSpinEdit* AEdit) { return AEdit->Value().AsInteger(); }


// Runs while a counter is raised, and lowers it on every way out.
template <class F>
void WithTextureEditorLock(Integer& ALock, F&& AProc)
{
    // A counter instead of a flag lets locked steps nest: handlers stay quiet until the outermost
    // step has ended.
    ++ALock;
    try {
        AProc();
    } catch (...) {
        --ALock;
        throw;
    }
    --ALock;
}
} // namespace

// --- Creation ---------------------------------------------------------------------------

TORVOSETextureEditorForm::TORVOSETextureEditorForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(SConfigSection);
    SetCaption(u"Texture Property");
    SetBorderStyle(bsSizeable);
    SetPosition(poMainFormCenter);
    Constraints()->SetMinWidth(960);
    Constraints()->SetMinHeight(680);
    // The size must be set before CreateControls, which computes positions from the client width
    // and height and lets the anchors take over from there.
    SetClientWidth(960);
    SetClientHeight(680);
    CreateControls();
    // Without a settings store the check boxes and the position keep their initial values, and
    // nothing is saved later. The controls must already exist at this point.
    if (TNUXIniFile* config = ORVOSEDialogSettings()) {
        cbShowGrid->SetChecked(config->ReadBool(SConfigSection, u"PreviewShowGrid", true));
        cbPreviewAllFrames->SetChecked(config->ReadBool(SConfigSection, u"PreviewShowAllFrames", false));
        LoadPosition(config);
    }
    // Called in either case, so the preview agrees with the check boxes even when no settings were
    // read.
    UpdatePreviewToolbar();
}

// The form owns the adapter it was given by LoadValue and frees it with itself.
TORVOSETextureEditorForm::~TORVOSETextureEditorForm() { Free(FValue); }

void TORVOSETextureEditorForm::BeforeDestruction()
{
    // While the controls still exist.
    if (TNUXIniFile* config = ORVOSEDialogSettings()) {
        SavePosition(config);
        config->WriteBool(SConfigSection, u"PreviewShowGrid", cbShowGrid->Checked());
        config->WriteBool(SConfigSection, u"PreviewShowAllFrames", cbPreviewAllFrames->Checked());
    }
    // The preview shows an image that belongs to the adapter's texture, so it lets go of it before
    // the adapter is freed.
    siPreview->SetImage(nullptr);
    // The adapter outlives this step and is freed in the destructor; without its handler it can no
    // longer call LoadControls on controls that are going away.
    if (FValue)
        FValue->SetOnChanged({});
    TNUXLocalizableForm::BeforeDestruction();
}

// Builds the whole form in code. The small lambdas create a control, store it in its field and
// hook its handler; item and button order matters, because other methods address both by index.
void TORVOSETextureEditorForm::CreateControls()
{
    // Takes the field by reference and deduces the control class from it. R holds edges, not
    // sizes, so {8, 8, 120, 30} makes a control 112 wide and 22 high.
    auto make = [this]<class T>(T*& AControl, TWinControl* AParent, const TRect& R) {
        AControl = New<T>(this);
        AControl->SetParent(AParent);
        AControl->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    };
    // Sets just the lower limit; for frame-related spins LoadFrames adds the upper limit when an
    // image is known. The handler is attached last, so setting up the control does not call it.
    auto spin = [&](TNUXSpinEdit*& AEdit, TWinControl* AParent, Integer X, Integer Y, Integer AMin,
                    void (TORVOSETextureEditorForm::*AHandler)(TObject*)) {
        make(AEdit, AParent, {X, Y, X + 80, Y + 22});
        AEdit->OptionsValue()->SetMinValue(AMin);
        AEdit->SetOnChange(TNotifyEvent(this, AHandler));
    };
    // The order of AItems is part of the contract: handlers turn the item index into an enum
    // value, and the loading methods use enum values as item indexes.
    auto combo = [&](TNUXComboBox*& ABox, TWinControl* AParent, const TRect& R,
                     std::initializer_list<const char16_t*> AItems,
                     void (TORVOSETextureEditorForm::*AHandler)(TObject*)) {
        make(ABox, AParent, R);
        ABox->SetMode(cbmList);
        for (const char16_t* item : AItems)
            ABox->Items()->Add(item);
        ABox->SetOnSelect(TNotifyEvent(this, AHandler));
    };
    // AHandler may be null, as for OK and Cancel, which act through their modal result alone.
    auto button = [&](TNUXButton*& AButton, TWinControl* AParent, const TRect& R, const char16_t* ACaption,
                      void (TORVOSETextureEditorForm::*AHandler)(TObject*)) {
        make(AButton, AParent, R);
        AButton->SetCaption(ACaption);
        if (AHandler)
            AButton->SetOnClick(TNotifyEvent(this, AHandler));
    };
    auto check = [&](TNUXCheckBox*& ABox, TWinControl* AParent, const TRect& R, const char16_t* ACaption,
                     void (TORVOSETextureEditorForm::*AHandler)(TObject*)) {
        make(ABox, AParent, R);
        ABox->SetCaption(ACaption);
        ABox->SetOnClick(TNotifyEvent(this, AHandler));
    };
    auto group = [&](TNUXGroupBox*& ABox, TWinControl* AParent, const TRect& R, const char16_t* ACaption) {
        make(ABox, AParent, R);
        ABox->SetCaption(ACaption);
    };
    const Integer W = ClientWidth(), H = ClientHeight();
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);

    // OK has no click handler: it closes the dialog with mrOk, and Execute then calls Apply. The
    // Apply button does the same work with the dialog left open.
    button(btnOk, client, {W - 264, H - 33, W - 184, H - 8}, u"OK", nullptr);
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);
    button(btnCancel, client, {W - 176, H - 33, W - 96, H - 8}, u"Cancel", nullptr);
    btnCancel->SetModalResult(mrCancel);
    button(btnApply, client, {W - 88, H - 33, W - 8, H - 8}, u"Apply", &TORVOSETextureEditorForm::ApplyClick);
    for (TNUXButton* b : {btnOk, btnCancel, btnApply})
        b->SetAnchors({akRight, akBottom});

    // The preview and its toolbar.
    check(cbShowGrid, client, {8, 8, 120, 30}, u"Show grid", &TORVOSETextureEditorForm::PreviewToolbarChange);
    check(cbPreviewAllFrames, client, {128, 8, 260, 30}, u"All frames", &TORVOSETextureEditorForm::PreviewToolbarChange);
    spin(seFrame, client, 268, 8, 1, &TORVOSETextureEditorForm::FrameChange);
    make(sbPreview, client, {8, 38, 548, H - 41});
    sbPreview->SetAnchors({akLeft, akTop, akRight, akBottom});
    // The initial size is a placeholder inside the scroll box. Margins and tile areas edited in
    // the preview come back through the two events below.
    make(siPreview, sbPreview, {0, 0, 10, 10});
    siPreview->SetOnEditMargins(TORVOSEEditMarginsEvent(this, &TORVOSETextureEditorForm::PreviewEditMargins));
    siPreview->SetOnEditTilePoint(
        TORVOSEEditTilePointEvent(this, &TORVOSETextureEditorForm::PreviewEditTilePoint));

    // The "Texture" category.
    const Integer x = 556, cw = 200;
    check(cbAllowColoration, client, {x, 8, x + cw, 30}, u"Allow coloration",
          &TORVOSETextureEditorForm::AllowColorationClick);
    // The gray state shows an image that allows coloration in a skin whose manifest does not; see
    // LoadFlags.
    cbAllowColoration->SetAllowGrayed(true);
    group(gbFrames, client, {x, 36, x + cw, 116}, u"Frames");
    spin(seFramesTotal, gbFrames, 8, 22, 1, &TORVOSETextureEditorForm::FramesTotalChange);
    combo(cbFrameLayout, gbFrames, {8, 50, cw - 8, 72}, {u"Horz", u"Vert"},
          &TORVOSETextureEditorForm::FrameLayoutSelect);
    // Button 0 of this box is the swap button; Localize and LoadControls reach it by that index.
    cbFrameLayout->Buttons()->Add(u"\u21C4")->SetOnClick(TNotifyEvent(this, &TORVOSETextureEditorForm::SwapClick));

    // Five buttons share the 200 pixel column: starts are 40 apart, so with x = 556 they lie at
    // 556, 596, 636, 676 and 716, and Clear runs to the column's edge at 756.
    const Integer ty = 122, bw = 38;
    button(bOpen, client, {x, ty, x + bw, ty + 24}, u"Open", &TORVOSETextureEditorForm::OpenClick);
    button(bPaste, client, {x + bw + 2, ty, x + 2 * bw + 2, ty + 24}, u"Paste", &TORVOSETextureEditorForm::PasteClick);
    button(bCopy, client, {x + 2 * (bw + 2), ty, x + 3 * bw + 4, ty + 24}, u"Copy", &TORVOSETextureEditorForm::CopyClick);
    button(bSave, client, {x + 3 * (bw + 2), ty, x + 4 * bw + 6, ty + 24}, u"Save", &TORVOSETextureEditorForm::SaveClick);
    button(btnClear, client, {x + 4 * (bw + 2), ty, x + cw, ty + 24}, u"Clear", &TORVOSETextureEditorForm::ClearClick);
    combo(cbImageSet, client, {x, 152, x + cw, 174}, {}, &TORVOSETextureEditorForm::ImageSetSelect);
    // Add must stay at index 0 and delete at index 1, since the helper's PopulateImageSet enables
    // them by position.
    cbImageSet->Buttons()->Add(u"+")->SetOnClick(TNotifyEvent(this, &TORVOSETextureEditorForm::ImageSetAddClick));
    cbImageSet->Buttons()->Add(u"-")->SetOnClick(TNotifyEvent(this, &TORVOSETextureEditorForm::ImageSetDeleteClick));

    group(gbContentOffsets, client, {x, 180, x + cw, 264}, u"Content offsets");
    // Content offsets may be negative, unlike the margins and tile areas below, which start at 0.
    spin(seContentOffsetLeft, gbContentOffsets, 8, 22, -32767, &TORVOSETextureEditorForm::ContentOffsetChange);
    spin(seContentOffsetTop, gbContentOffsets, 100, 22, -32767, &TORVOSETextureEditorForm::ContentOffsetChange);
    spin(seContentOffsetRight, gbContentOffsets, 8, 50, -32767, &TORVOSETextureEditorForm::ContentOffsetChange);
    spin(seContentOffsetBottom, gbContentOffsets, 100, 50, -32767, &TORVOSETextureEditorForm::ContentOffsetChange);
    button(btnReset1, gbContentOffsets, {cw - 14, 4, cw - 2, 18}, u"0",
           &TORVOSETextureEditorForm::ResetContentOffsetsClick);

    group(gbSizingParams, client, {x, 270, x + cw, 440}, u"Sizing");
    combo(cbSizeMode, gbSizingParams, {8, 22, cw - 8, 44}, {u"Margins", u"Tile Areas"},
          &TORVOSETextureEditorForm::SizeModeSelect);
    combo(cbStretchMode, gbSizingParams, {8, 50, cw - 8, 72}, {u"Stretch", u"Tile", u"Center"},
          &TORVOSETextureEditorForm::StretchModeSelect);
    // Shares its bounds with pTilePoint; LoadSizing shows one of the two, depending on the sizing
    // mode.
    make(pMargins, gbSizingParams, {4, 78, cw - 4, 164});
    spin(seMargineLeft, pMargins, 4, 4, 0, &TORVOSETextureEditorForm::MarginChange);
    spin(seMargineTop, pMargins, 96, 4, 0, &TORVOSETextureEditorForm::MarginChange);
    spin(seMargineRight, pMargins, 4, 32, 0, &TORVOSETextureEditorForm::MarginChange);
    spin(seMargineBottom, pMargins, 96, 32, 0, &TORVOSETextureEditorForm::MarginChange);
    button(btnReset2, pMargins, {4, 60, 84, 82}, u"Reset", &TORVOSETextureEditorForm::ResetSizingClick);
    make(pTilePoint, gbSizingParams, {4, 78, cw - 4, 164});
    combo(cbTileMode, pTilePoint, {4, 0, 110, 22}, {u"Horizontal", u"Vertical"},
          &TORVOSETextureEditorForm::TileModeSelect);
    spin(seTile1, pTilePoint, 4, 26, 0, &TORVOSETextureEditorForm::TileChange);
    spin(seTile1Width, pTilePoint, 96, 26, 0, &TORVOSETextureEditorForm::TileChange);
    spin(seTile2, pTilePoint, 4, 54, 0, &TORVOSETextureEditorForm::TileChange);
    spin(seTile2Width, pTilePoint, 96, 54, 0, &TORVOSETextureEditorForm::TileChange);
    button(btnReset3, pTilePoint, {116, 0, 188, 22}, u"Reset", &TORVOSETextureEditorForm::ResetSizingClick);
    check(cbScalable, client, {x, 446, x + cw, 468}, u"Scalable", &TORVOSETextureEditorForm::ScalableClick);
    cbScalable->SetAllowGrayed(true);

    group(gbResources, client, {x, 474, x + cw, 530}, u"Resource");
    combo(cbResources, gbResources, {8, 22, cw - 8, 44}, {}, &TORVOSETextureEditorForm::ResourcesSelect);
    // Button 0 creates a new resource; UpdateStates enables it by this index.
    cbResources->Buttons()->Add(u"*")->SetOnClick(
        TNotifyEvent(this, &TORVOSETextureEditorForm::ResourcesCreateClick));

    // The "Content" category.
    make(pnlRight, client, {764, 8, W - 8, 300});
    // The panel is placed from the current client width and then stays at the right edge as the
    // form grows.
    pnlRight->SetAnchors({akRight, akTop});
    group(gbHitTest, pnlRight, {0, 0, 188, 84}, u"Hit test");
    combo(cbbHitTestMode, gbHitTest, {8, 22, 180, 44}, {u"Opaque", u"Mask", u"Transparent"},
          &TORVOSETextureEditorForm::HitTestModeSelect);
    make(L1, gbHitTest, {8, 54, 60, 72});
    // Frame numbers on the form start at 1, while the image counts from 0; loading adds 1 and the
    // handlers subtract it.
    spin(seHitTestMask, gbHitTest, 64, 50, 1, &TORVOSETextureEditorForm::HitTestMaskChange);
    group(gbMask, pnlRight, {0, 90, 188, 174}, u"Mask");
    // The check box in the group's title switches the layer on or off; off is stored as frame
    // index -1.
    gbMask->SetCheckBoxMode(msgcbNormal);
    gbMask->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOSETextureEditorForm::LayersChange));
    spin(seMaskLayer, gbMask, 8, 22, 1, &TORVOSETextureEditorForm::LayersChange);
    combo(ccbMaskMode, gbMask, {8, 50, 180, 72}, {u"Apply to all", u"Apply to content"},
          &TORVOSETextureEditorForm::LayersChange);
    group(gbCover, pnlRight, {0, 180, 188, 236}, u"Cover");
    gbCover->SetCheckBoxMode(msgcbNormal);
    gbCover->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOSETextureEditorForm::LayersChange));
    spin(seCoverLayer, gbCover, 8, 22, 1, &TORVOSETextureEditorForm::LayersChange);
}

void TORVOSETextureEditorForm::Localize()
{
    TNUXLocalizableForm::Localize();
    const UnicodeString section = GetLangSection();
    // An empty message keeps the caption set in CreateControls, so the box is not left without
    // text.
    cbAllowColoration->SetCaption(ReadLocalizedMessage(38).empty() ? cbAllowColoration->Caption()
                                                                   : ReadLocalizedMessage(38));
    cbFrameLayout->Buttons()->GetItem(0)->SetHint(ReadLocalizedString(section, u"M1", u"Swap frame order"));
    for (TNUXButton* reset : {btnReset1, btnReset2, btnReset3})
        reset->SetHint(ReadLocalizedString(section, u"M2", u"Reset"));
    L1->SetCaption(ReadLocalizedString(section, u"M3", u"Frame:"));
}

// --- Execute and loading -------------------------------------------------------------------

bool TORVOSETextureEditorForm::Execute(TPersistent* AValue)
{
    // The factory throws EInvalidArgument for an unsupported value, before a form is made. The new
    // adapter is passed on together with its ownership.
    return Execute(TORVOSETextureEditorValueAdapters::Get(AValue));
}

bool TORVOSETextureEditorForm::Execute(TORVOSETextureEditorValueAdapter* AValue)
{
    // Takes ownership of AValue. Until LoadValue has stored it in the form, a failure in the
    // form's constructor must free it here; afterwards the form frees it, and the guard frees the
    // form.
    TORVOSETextureEditorForm* dialog = nullptr;
    try {
        dialog = New<TORVOSETextureEditorForm>(nullptr);
    } catch (...) {
        Free(AValue);
        throw;
    }
    TPYXObjectPtr<TORVOSETextureEditorForm> guard(dialog);
    dialog->LoadValue(AValue);
    if (dialog->ShowModal() != mrOk)
        return false;
    // Runs while the guard still holds the form and its adapter. Any other way of closing skips
    // this write, though an earlier click on Apply has already stored its changes.
    dialog->Apply();
    return true;
}

void TORVOSETextureEditorForm::LoadValue(TORVOSETextureEditorValueAdapter* AValue)
{
    // Loading the adapter already held is allowed and does not free it. For a new one the preview
    // drops its image first, because that image belongs to the old adapter. AValue must not be
    // null.
    if (FValue != AValue) {
        siPreview->SetImage(nullptr);
        Free(FValue);
        FValue = AValue;
    }
    FValue->SetOnChanged(TNotifyEvent(this, &TORVOSETextureEditorForm::LoadControls));
    // Visibility and the lists come before LoadControls, which writes the resource name into a box
    // whose items should be ready by then.
    UpdateCapabilities();
    PopulateResources();
    PopulateImageSet();
    LoadControls();
    // LoadControls ends by marking the form as modified, so the flag is cleared after it, and
    // UpdateStates then turns Apply off for a freshly loaded value.
    FModified = false;
    UpdateStates();
}

// The image for the texture's target DPI, so SetTargetDPI changes the answer. Ask again after
// PrepareToEdit instead of keeping an earlier pointer.
TNUXSkinImageSetImage* TORVOSETextureEditorForm::CurrentImage() const
{
    return FValue ? FValue->Data()->Image() : nullptr;
}

TPYXTextureImageSet* TORVOSETextureEditorForm::CurrentImageSet() const
{
    // Cover, mask and mask mode are kept on this set and not on the single image.
    return FValue ? FValue->Data()->ImageSetEx() : nullptr;
}

void TORVOSETextureEditorForm::UpdateCapabilities()
{
    const TORVOSETextureValueCapabilities caps = FValue->Capabilities();
    const bool frames = caps.Contains(tvcMultiFrames);
    // The multi-frame capability also governs coloration and the list of per-DPI images. A bitmap
    // adapter reports no capabilities, so all of these are hidden for it.
    for (TControl* c : std::initializer_list<TControl*>{cbAllowColoration, cbImageSet, gbFrames, cbPreviewAllFrames, seFrame})
        c->SetVisible(frames);
    gbSizingParams->SetVisible(caps.Contains(tvcSizingParams));
    gbContentOffsets->SetVisible(caps.Contains(tvcContentOffsets));
    gbCover->SetVisible(caps.Contains(tvcCover));
    gbHitTest->SetVisible(caps.Contains(tvcHitTest));
    gbMask->SetVisible(caps.Contains(tvcMask));
    // The right panel holds nothing but these three groups and disappears when none of them
    // applies.
    pnlRight->SetVisible(caps.Contains(tvcMask) || caps.Contains(tvcCover) || caps.Contains(tvcHitTest));
    cbScalable->SetVisible(caps.Contains(tvcScalable));
    // Linking to a theme resource makes sense only for a value that is a resource itself; a bare
    // bitmap has no resource class.
    gbResources->SetVisible(FValue->ResourceClass() != nullptr);
}

void TORVOSETextureEditorForm::PopulateResources()
{
    TORVOSEResourcesEditor::Populate(cbResources->Items(), FValue->ResourceClass());
}

void TORVOSETextureEditorForm::PopulateImageSet()
{
    // The lock keeps ImageSetSelect from taking the new item index for a choice by the user.
    WithTextureEditorLock(FLoadingLock, [this] {
        TORVOSETextureEditorHelper::PopulateImageSet(cbImageSet, FValue->Data()->ImageSet());
        // Found by object, because the items carry the images themselves; refilling the list may
        // have moved the current one to another index.
        cbImageSet->SetItemIndex(cbImageSet->IndexOfObject(CurrentImage()));
    });
}

// Also the adapter's OnChanged handler, so it runs after edits as well as on loading. The lock
// stops the assigned values from coming back as edits through the controls' events.
void TORVOSETextureEditorForm::LoadControls(TObject*)
{
    ++FLoadingLock;
    try {
        if (TNUXSkinImageSetImage* image = CurrentImage()) {
            // Must come first: it sets the upper limits of the frame spins that LoadLayers fills
            // next.
            LoadFrames(image);
            seContentOffsetLeft->SetValue(image->ContentOffsets().Left);
            seContentOffsetTop->SetValue(image->ContentOffsets().Top);
            seContentOffsetRight->SetValue(image->ContentOffsets().Right);
            seContentOffsetBottom->SetValue(image->ContentOffsets().Bottom);
            LoadLayers(image);
            cbFrameLayout->SetItemIndex(image->Layout());
            // Swapping needs at least two frames. The arrow on the button follows the present
            // layout, sideways for horizontal and up-down otherwise.
            cbFrameLayout->Buttons()->GetItem(0)->SetEnabled(TORVOSETextureEditorHelper::CanSwapOrder(image));
            cbFrameLayout->Buttons()->GetItem(0)->SetCaption(image->Layout() == ilHorizontal ? u"\u21C4" : u"\u21C5");
            LoadFlags(image);
            LoadSizing(image);
        }
        // Outside the image test, so the link and the preview are brought up to date even when
        // there is no image.
        cbResources->SetText(FValue->Data()->ID());
        siPreview->SetImage(CurrentImage());
        // The image may be the same object as before with new content, so the preview is told
        // explicitly.
        siPreview->ImageChanged();
    } catch (...) {
        --FLoadingLock;
        SetModifiedState();
        throw;
    }
    --FLoadingLock;
    // Any refill counts as a modification, including one caused by SelectImage; LoadValue resets
    // the flag afterwards.
    SetModifiedState();
}

void TORVOSETextureEditorForm::LoadFrames(TNUXSkinImageSetImage* AImage)
{
    // A frame needs at least one pixel along the strip, so a horizontal image 120 pixels wide
    // allows up to 120 frames. The lower bound of 1 keeps the range valid for an empty image.
    const Integer along = AImage->Layout() == ilHorizontal ? AImage->Width() : AImage->Height();
    seFramesTotal->OptionsValue()->SetMaxValue(std::max(1, along));
    seFramesTotal->SetValue(AImage->FrameCount());
    for (TNUXSpinEdit* e : {seCoverLayer, seFrame, seHitTestMask, seMaskLayer})
        e->OptionsValue()->SetMaxValue(AImage->FrameCount());
    // Whether the preview's frame spin is usable depends on the maximum just set.
    UpdatePreviewToolbar();
}

void TORVOSETextureEditorForm::LoadLayers(TNUXSkinImageSetImage* AImage)
{
    if (TPYXTextureImageSet* set = CurrentImageSet()) {
        // An index of -1 means no such layer and clears the group's check box. Otherwise the spin
        // shows the index plus 1, so index 2 appears as frame 3.
        gbCover->SetCheckBoxState(set->CoverFrameIndex() >= 0);
        seCoverLayer->SetValue(set->CoverFrameIndex() + 1);
        ccbMaskMode->SetItemIndex(set->MaskMode());
        gbMask->SetCheckBoxState(set->MaskFrameIndex() >= 0);
        seMaskLayer->SetValue(set->MaskFrameIndex() + 1);
    }
    // The frame number matters only when hit testing uses a mask frame, so the spin and its label
    // are disabled in the other modes.
    const bool mask = AImage->HitTestMask() == ihtmMask;
    seHitTestMask->SetEnabled(mask);
    L1->SetEnabled(mask);
    seHitTestMask->SetValue(AImage->HitTestMaskFrameIndex() + 1);
    cbbHitTestMode->SetItemIndex(AImage->HitTestMask());
}

// Coloration depends on two settings: unchecked when the image forbids it, checked when image and
// skin both allow it, gray when the image allows it but the skin's manifest does not. With no
// runtime or manifest the image alone decides.
void TORVOSETextureEditorForm::LoadFlags(TNUXSkinImageSetImage* AImage)
{
    IORVOSESkinRuntime* runtime = ORVOSESkinRuntime();
    TPYXSkinManifest* manifest = runtime ? runtime->SkinManifest() : nullptr;
    if (!AImage->AllowColoration())
        cbAllowColoration->SetState(cbUnchecked);
    else
        cbAllowColoration->SetState(!manifest || manifest->AllowColoration() ? cbChecked : cbGrayed);
    // Scalable has three values, and gray stands for the default. ScalableClick maps the states
    // back the same way.
    switch (FValue->Data()->Scalable()) {
    case nuxFalse: cbScalable->SetState(cbUnchecked); break;
    case nuxTrue: cbScalable->SetState(cbChecked); break;
    default: cbScalable->SetState(cbGrayed); break;
    }
}

void TORVOSETextureEditorForm::LoadSizing(TNUXSkinImageSetImage* AImage)
{
    // A default mode is resolved to the mode actually in effect, so the form shows what the image
    // does.
    const TNUXSkinImageSizingMode mode =
        AImage->SizingMode() == ismDefault ? AImage->ActualSizingMode() : AImage->SizingMode();
    // The box knows two choices; a mode other than ismTilePoint is shown as margins.
    const Integer index = mode == ismTilePoint ? 1 : 0;
    cbSizeMode->SetItemIndex(index);
    cbStretchMode->SetItemIndex(AImage->StretchMode());
    pTilePoint->SetVisible(index == 1);
    pMargins->SetVisible(index == 0);
    cbTileMode->SetItemIndex(AImage->TilePointMode());
    const TNUXSkinImageTilePoint& tp = AImage->TilePoint();
    seTile1->SetValue(tp.Part1TileStart);
    seTile1Width->SetValue(tp.Part1TileWidth);
    seTile2->SetValue(tp.Part2TileStart);
    seTile2Width->SetValue(tp.Part2TileWidth);
    seMargineLeft->SetValue(AImage->Margins().Left);
    seMargineTop->SetValue(AImage->Margins().Top);
    seMargineRight->SetValue(AImage->Margins().Right);
    seMargineBottom->SetValue(AImage->Margins().Bottom);
}

void TORVOSETextureEditorForm::SetModifiedState()
{
    FModified = true;
    UpdateStates();
}

void TORVOSETextureEditorForm::UpdateStates()
{
    TNUXSkinImageSetImage* image = CurrentImage();
    // Copy, save and clear need pixels, so an existing but empty image disables them too.
    const bool hasImage = image && !image->Empty();
    bCopy->SetEnabled(hasImage);
    bSave->SetEnabled(hasImage);
    btnClear->SetEnabled(hasImage);
    btnApply->SetEnabled(FModified);
    // A new resource can be created only while no resource name is shown. EditImage clears the
    // name, so the button becomes available once a linked texture has been edited.
    cbResources->Buttons()->GetItem(0)->SetEnabled(cbResources->Text().empty());
}

void TORVOSETextureEditorForm::UpdatePreviewToolbar()
{
    siPreview->SetShowAllFrames(cbPreviewAllFrames->Checked());
    siPreview->SetShowGrid(cbShowGrid->Checked());
    const auto& options = seFrame->OptionsValue();
    // A single frame leaves nothing to choose, and the all-frames view ignores the choice, so the
    // spin is disabled in both cases.
    seFrame->SetEnabled(!cbPreviewAllFrames->Checked() && options->MaxValue().AsInteger() > options->MinValue().AsInteger());
}

// --- Editing ---------------------------------------------------------------------------------

void TORVOSETextureEditorForm::EditImage(const std::function<void(TNUXSkinImageSetImage* AImage)>& AProc)
{
    // Common path for changes to the image or its set. Calls made while controls are being filled
    // are dropped here, which is why most handlers need no test of their own.
    if (FLoadingLock > 0 || !FValue)
        return;
    // Groups unlinking and the change itself into one update of the adapter; EndUpdate has to
    // follow on failure too, or the adapter would stay locked.
    FValue->BeginUpdate();
    try {
        // An edited texture no longer follows its resource, so the name goes. The lock keeps this
        // from acting as a choice in the resource box.
        WithTextureEditorLock(FLoadingLock, [this] { cbResources->SetText(UnicodeString()); });
        FValue->PrepareToEdit();
        // The image is fetched after PrepareToEdit, which gives the texture images of its own. A
        // pointer taken earlier could still lead to the resource's image, so procedures should use
        // AImage.
        AProc(CurrentImage());
    } catch (...) {
        FValue->EndUpdate();
        // The list is rebuilt after a failure as well, since the procedure may already have
        // changed the set.
        PopulateImageSet();
        throw;
    }
    FValue->EndUpdate();
    PopulateImageSet();
}

void TORVOSETextureEditorForm::EditMargins(TRect AMargins)
{
    TNUXSkinImageSetImage* image = CurrentImage();
    if (!image)
        return;
    // Limits are those of one frame, and left and top win over right and bottom. With a frame 20
    // wide, left 15 and right 10 become 15 and 5, so the margins never overlap.
    const Integer fw = image->FrameWidth(), fh = image->FrameHeight();
    AMargins.Top = std::clamp(AMargins.Top, 0, fh);
    AMargins.Left = std::clamp(AMargins.Left, 0, fw);
    AMargins.Right = std::clamp(AMargins.Right, 0, fw - AMargins.Left);
    AMargins.Bottom = std::clamp(AMargins.Bottom, 0, fh - AMargins.Top);
    // The adapter's report refills the sizing controls.
    EditImage([&](TNUXSkinImageSetImage* AImage) { AImage->SetMargins(AMargins); });
}

void TORVOSETextureEditorForm::EditTilePoint(TNUXSkinImageTilePoint ATilePoint)
{
    TNUXSkinImageSetImage* image = CurrentImage();
    if (!image)
        return;
    // The two tile areas lie along one axis, picked by the tile mode. The steps below build on
    // each other and must keep their order.
    const Integer extent = image->TilePointMode() == tpmVertical ? image->Height() : image->Width();
    ATilePoint.Part1TileStart = std::clamp(ATilePoint.Part1TileStart, 0, extent);
    // With an extent of 30, a first area at 10 of width 25 is cut to 20. A second area asked for
    // at 5 then moves to 30, behind the first, and its width drops to 0.
    ATilePoint.Part1TileWidth = std::min(ATilePoint.Part1TileWidth, extent - ATilePoint.Part1TileStart);
    ATilePoint.Part2TileStart =
        std::min(std::max(ATilePoint.Part2TileStart, ATilePoint.Part1TileStart + ATilePoint.Part1TileWidth), extent);
    ATilePoint.Part2TileWidth = std::min(ATilePoint.Part2TileWidth, extent - ATilePoint.Part2TileStart);
    EditImage([&](TNUXSkinImageSetImage* AImage) { AImage->SetTilePoint(ATilePoint); });
}

void TORVOSETextureEditorForm::LoadImageFile(const UnicodeString& AFileName)
{
    // The file is read into a separate picture first, so a file that fails to load raises its
    // error before the texture is touched or unlinked.
    TNUXSkinImage picture;
    picture.LoadFromImageFile(AFileName);
    LoadPicture(&picture);
}

void TORVOSETextureEditorForm::LoadPicture(TNUXSkinImage* APicture)
{
    EditImage([&](TNUXSkinImageSetImage* AImage) {
        // Noted before the pixels arrive: frames and layout are chosen only for an image that had
        // none, and replacing a picture keeps the settings.
        const bool wasEmpty = AImage->Empty();
        AImage->BeginUpdate();
        try {
            // The picture's pixels only: the image keeps its frames and sizing.
            APicture->CheckBitsState(ibsUnpremultiplied);
            AImage->LoadFromBits(APicture->Bits(), APicture->Width(), APicture->Height());
            if (wasEmpty && AImage->DPI() == TextureEditorBaseDPI) {
                // Guesses square frames along the longer side. A 64 x 16 picture becomes 4
                // horizontal frames; 70 x 16 gets the horizontal layout but keeps its frame count;
                // a square one is vertical with 1 frame.
                const bool wide = AImage->Width() > AImage->Height();
                AImage->SetLayout(wide ? ilHorizontal : ilVertical);
                const Integer along = wide ? AImage->Width() : AImage->Height();
                const Integer across = wide ? AImage->Height() : AImage->Width();
                // The first test protects the remainder from a division by zero.
                if (across > 0 && along % across == 0)
                    AImage->SetFrameCount(along / across);
            } else if (wasEmpty) {
                // An image for another DPI copies the settings of the 96 dpi image. The DPI is
                // compared because Get may return some other image, possibly AImage itself.
                if (TNUXSkinImageSetImage* base = CurrentImageSet()->Get(TextureEditorBaseDPI);
                    base && base != AImage && base->DPI() == TextureEditorBaseDPI)
                    AImage->AssignParams(base);
            }
        } catch (...) {
            AImage->EndUpdate();
            throw;
        }
        AImage->EndUpdate();
    });
}

void TORVOSETextureEditorForm::AddImageForScaleFactor(TPYXScalingFactor AFactor, bool AAutoAdjust)
{
    EditImage([&](TNUXSkinImageSetImage*) {
        TNUXSkinImageSet* set = FValue->Data()->ImageSet();
        // Fetched before Add, so that the new, still empty image cannot be returned as the base.
        TNUXSkinImageSetImage* base = set->Get(TextureEditorBaseDPI);
        const Integer dpi = ScalingFactorToDPI(AFactor);
        TNUXSkinImageSetImage* image = set->Add(dpi);
        // Makes the new image the current one, so the controls and later edits refer to it.
        FValue->Data()->SetTargetDPI(dpi);
        if (AAutoAdjust && base) {
            // Scales from the DPI the base really has, which need not be 96. From 96 to 120 dpi a
            // 16 x 16 frame becomes 20 x 20, and content offsets and margins are scaled by the
            // same ratio.
            const Integer baseDPI = base->DPI();
            image->BeginUpdate();
            try {
                // Copies the base first; the sizes set below then replace the copied ones.
                image->CopyFrom(base);
                const TSize size = base->FrameSize();
                image->SetFrameSize({MulDiv(size.cx, dpi, baseDPI), MulDiv(size.cy, dpi, baseDPI)});
                image->SetContentOffsets(ScaleRect(base->ContentOffsets(), dpi, baseDPI));
                image->SetMargins(ScaleRect(base->Margins(), dpi, baseDPI));
            } catch (...) {
                image->EndUpdate();
                throw;
            }
            image->EndUpdate();
        }
    });
}

void TORVOSETextureEditorForm::SelectImage(Integer AIndex)
{
    // Switches the image by changing the target DPI, without EditImage, so merely looking at
    // another image does not unlink the texture. An index outside the set, such as -1 for no
    // selection, is ignored.
    TNUXSkinImageSet* set = FValue->Data()->ImageSet();
    if (AIndex < 0 || AIndex >= set->Count())
        return;
    FValue->Data()->SetTargetDPI(set->Items(AIndex)->DPI());
    LoadControls();
}

void TORVOSETextureEditorForm::SwapFrameOrder()
{
    // The helper leaves an empty image unchanged, but the edit still unlinks the texture.
    EditImage([](TNUXSkinImageSetImage* AImage) { TORVOSETextureEditorHelper::SwapOrder(AImage); });
}

void TORVOSETextureEditorForm::CopyToClipboard()
{
    TNUXSkinImageSetImage* image = CurrentImage();
    if (!image || image->Empty())
        return;
    // The image travels as PNG through memory. The stream has to be rewound before the clipboard
    // picture reads it, as writing leaves the position at the end.
    TMemoryStream stream;
    image->SaveToImageStream(&stream, ifPNG);
    stream.SetPosition(0);
    TComPtr<IKUBImage> picture(New<TKUBImage>(&stream));
    TKUBImageClipboardHelper::Copy(picture.Get());
}

void TORVOSETextureEditorForm::PasteFromClipboard()
{
    TComPtr<IKUBImageContainer> container;
    TKUBImageClipboardHelper::Paste(container);
    // Leaving before EditImage keeps the resource link when the clipboard offers no image.
    if (!container)
        return;
    EditImage([&](TNUXSkinImageSetImage* AImage) {
        // The locked data must be released on both ways out. The stream is loaded straight into
        // the image, so the frame guess made in LoadPicture does not take place here.
        TMemoryStream* data = container->LockData();
        try {
            data->SetPosition(0);
            AImage->LoadFromImageStream(data);
        } catch (...) {
            container->UnlockData();
            throw;
        }
        container->UnlockData();
    });
}

void TORVOSETextureEditorForm::Apply()
{
    // Every edit unlinks the texture from its theme resource, so a texture
    // that is still linked has its frame indexes as they came: it keeps the
    // link, and no copy of the resource's images is made.
    if (FModified && FValue->Data()->ID().empty())
        EditImage([this](TNUXSkinImageSetImage* AImage) {
            // Lowers frame indexes left behind by a smaller frame count: with 3 frames, index 4
            // becomes 2. An index of -1, meaning no layer, is below the limit and stays.
            const Integer last = AImage->FrameCount() - 1;
            AImage->SetHitTestMaskFrameIndex(std::min(AImage->HitTestMaskFrameIndex(), last));
            if (TPYXTextureImageSet* set = CurrentImageSet()) {
                set->SetCoverFrameIndex(std::min(set->CoverFrameIndex(), last));
                set->SetMaskFrameIndex(std::min(set->MaskFrameIndex(), last));
            }
        });
    // If writing to the value throws, the two lines below are skipped, so the form still counts as
    // modified and Apply stays enabled.
    FValue->Apply();
    FModified = false;
    UpdateStates();
}

// --- Control handlers --------------------------------------------------------------------------

void TORVOSETextureEditorForm::AllowColorationClick(TObject*)
{
    // Gray counts as not allowed; only the checked state turns coloration on.
    const bool allow = cbAllowColoration->State() == cbChecked;
    EditImage([allow](TNUXSkinImageSetImage* AImage) { AImage->SetAllowColoration(allow); });
}

void TORVOSETextureEditorForm::ScalableClick(TObject*)
{
    // Scalable is set on the texture directly, without EditImage and its unlinking, so the loading
    // test has to be repeated here.
    if (FLoadingLock > 0 || !FValue)
        return;
    // Indexed by the check box state: unchecked, checked, gray.
    static constexpr TNUXBoolean values[] = {nuxFalse, nuxTrue, nuxDefault};
    FValue->Data()->SetScalable(values[cbScalable->State()]);
    SetModifiedState();
}

void TORVOSETextureEditorForm::FramesTotalChange(TObject*)
{
    const Integer count = SpinValue(seFramesTotal);
    EditImage([count](TNUXSkinImageSetImage* AImage) { AImage->SetFrameCount(count); });
}

void TORVOSETextureEditorForm::FrameLayoutSelect(TObject*)
{
    // With nothing selected the index is -1; max turns that into the first item. The other combo
    // handlers do the same.
    const auto layout = TNUXSkinImageLayout(std::max(0, cbFrameLayout->ItemIndex()));
    EditImage([layout](TNUXSkinImageSetImage* AImage) { AImage->SetLayout(layout); });
}

void TORVOSETextureEditorForm::ClearClick(TObject*)
{
    EditImage([](TNUXSkinImageSetImage* AImage) { AImage->Clear(); });
}

void TORVOSETextureEditorForm::ResetContentOffsetsClick(TObject*)
{
    EditImage([](TNUXSkinImageSetImage* AImage) { AImage->SetContentOffsets({}); });
}

void TORVOSETextureEditorForm::ContentOffsetChange(TObject*)
{
    // One handler serves the four spins, so the rectangle is always read and stored as a whole.
    const TRect offsets{SpinValue(seContentOffsetLeft), SpinValue(seContentOffsetTop), SpinValue(seContentOffsetRight),
                        SpinValue(seContentOffsetBottom)};
    EditImage([&offsets](TNUXSkinImageSetImage* AImage) { AImage->SetContentOffsets(offsets); });
}

void TORVOSETextureEditorForm::SizeModeSelect(TObject*)
{
    // The item index is shifted by one: Margins, item 0, gives mode value 1 and Tile Areas gives
    // 2.
    const auto mode = TNUXSkinImageSizingMode(std::max(0, cbSizeMode->ItemIndex()) + 1);
    EditImage([mode](TNUXSkinImageSetImage* AImage) { AImage->SetSizingMode(mode); });
}

void TORVOSETextureEditorForm::StretchModeSelect(TObject*)
{
    const auto mode = TNUXStretchMode(std::max(0, cbStretchMode->ItemIndex()));
    EditImage([mode](TNUXSkinImageSetImage* AImage) { AImage->SetStretchMode(mode); });
}

void TORVOSETextureEditorForm::TileModeSelect(TObject*)
{
    const auto mode = TNUXSkinImageTilePointMode(std::max(0, cbTileMode->ItemIndex()));
    EditImage([mode](TNUXSkinImageSetImage* AImage) { AImage->SetTilePointMode(mode); });
}

void TORVOSETextureEditorForm::MarginChange(TObject*)
{
    // LoadSizing fills the spins one after another; without this test a mixture of old and new
    // margins would be read in between. TileChange has the same guard.
    if (FLoadingLock == 0)
        EditMargins({SpinValue(seMargineLeft), SpinValue(seMargineTop), SpinValue(seMargineRight),
                     SpinValue(seMargineBottom)});
}

void TORVOSETextureEditorForm::TileChange(TObject*)
{
    if (FLoadingLock == 0)
        EditTilePoint({SpinValue(seTile1), SpinValue(seTile1Width), SpinValue(seTile2), SpinValue(seTile2Width)});
}

void TORVOSETextureEditorForm::ResetSizingClick(TObject*)
{
    // Both reset buttons end here, so margins and tile areas are cleared together, whichever panel
    // is visible. They are two separate edits, and the sizing mode is left alone.
    EditMargins({});
    EditTilePoint({});
}

void TORVOSETextureEditorForm::HitTestModeSelect(TObject*)
{
    const auto mode = TNUXSkinImageHitTestMode(std::max(0, cbbHitTestMode->ItemIndex()));
    EditImage([mode](TNUXSkinImageSetImage* AImage) { AImage->SetHitTestMask(mode); });
}

void TORVOSETextureEditorForm::HitTestMaskChange(TObject*)
{
    const Integer index = SpinValue(seHitTestMask) - 1;
    EditImage([index](TNUXSkinImageSetImage* AImage) { AImage->SetHitTestMaskFrameIndex(index); });
}

void TORVOSETextureEditorForm::LayersChange(TObject*)
{
    // Serves the cover, the mask and the mask mode alike, so the three are read and written
    // together. A cleared check box gives -1; frame 3 on the form gives index 2.
    const Integer cover = gbCover->CheckBoxState() ? SpinValue(seCoverLayer) - 1 : -1;
    const Integer mask = gbMask->CheckBoxState() ? SpinValue(seMaskLayer) - 1 : -1;
    const auto mode = TPYXTextureImageSetMaskMode(std::max(0, ccbMaskMode->ItemIndex()));
    EditImage([&](TNUXSkinImageSetImage*) {
        // These settings go to the image set, so they are shared by its per-DPI images.
        if (TPYXTextureImageSet* set = CurrentImageSet()) {
            set->SetCoverFrameIndex(cover);
            set->SetMaskFrameIndex(mask);
            set->SetMaskMode(mode);
        }
    });
}

void TORVOSETextureEditorForm::ImageSetSelect(TObject*)
{
    if (FLoadingLock == 0)
        SelectImage(cbImageSet->ItemIndex());
}

void TORVOSETextureEditorForm::ImageSetAddClick(TObject*)
{
    TPYXScalingFactor factor = sf100;
    bool autoAdjust = false;
    if (TORVOSETextureScaleFactorSelector::Execute(Caption(), FValue->Data()->ImageSet(), factor, autoAdjust, this))
        AddImageForScaleFactor(factor, autoAdjust);
}

void TORVOSETextureEditorForm::ImageSetDeleteClick(TObject*)
{
    // Read before the edit and passed as an index, since unlinking can replace the image objects
    // and the list is refilled afterwards. The delete button is off unless the set has two or more
    // images.
    const Integer index = cbImageSet->ItemIndex();
    EditImage([&](TNUXSkinImageSetImage*) { FValue->Data()->ImageSet()->Delete(index); });
}

void TORVOSETextureEditorForm::ResourcesSelect(TObject*)
{
    if (FLoadingLock > 0 || !FValue)
        return;
    // Chooses the link by name; no selection gives an empty ID. EditImage is not used, because it
    // would clear the name and unlink the texture.
    const Integer index = cbResources->ItemIndex();
    FValue->Data()->SetID(index >= 0 ? cbResources->Items()->Strings(index) : UnicodeString());
}

void TORVOSETextureEditorForm::ResourcesCreateClick(TObject*)
{
    TNUXResource* resource = nullptr;
    // The new resource gets the class of the edited value, which ApplyTo demands. A cancelled
    // dialog changes nothing.
    if (!TORVOSEResourceManagerForm::ExecuteCreateNewResourceDialogEx(this, FValue->ResourceClass(), resource))
        return;
    FValue->BeginUpdate();
    try {
        // Order matters: the resource receives the current images, then the list is refilled so
        // that it contains the resource, and selecting it with notification runs ResourcesSelect,
        // which links the texture to it.
        FValue->ApplyTo(resource);
        PopulateResources();
        cbResources->SetItemIndexWithNotify(cbResources->IndexOfObject(resource), true);
    } catch (...) {
        FValue->EndUpdate();
        throw;
    }
    FValue->EndUpdate();
}

void TORVOSETextureEditorForm::OpenClick(TObject*)
{
    // Chosen before anything is edited: a cancelled choice keeps the link.
    TNUXSkinImage picture;
    if (PickTextureImageFile(&picture, Handle()))
        LoadPicture(&picture);
}

void TORVOSETextureEditorForm::SaveClick(TObject*)
{
    if (TNUXSkinImageSetImage* image = CurrentImage())
        SaveImageAsPNG(image, this);
}

void TORVOSETextureEditorForm::PreviewToolbarChange(TObject*) { UpdatePreviewToolbar(); }

// The spin counts frames from 1, the preview from 0.
void TORVOSETextureEditorForm::FrameChange(TObject*) { siPreview->SetFrameIndex(SpinValue(seFrame) - 1); }

bool TORVOSETextureEditorForm::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    // The mouse position arrives in screen coordinates. Outside the preview the wheel is left to
    // the inherited handling.
    const TPoint local = sbPreview->ScreenToClient(MousePos);
    if (!PtInRect(sbPreview->ClientRect(), local))
        return TNUXLocalizableForm::DoMouseWheel(Shift, WheelDelta, MousePos);
    // Always consumed over the preview: one step of the bar the Shift key picks.
    const Integer step = WheelDelta > 0 ? -16 : 16;
    // One event scrolls 16 pixels whatever the size of WheelDelta, and max stops the view at the
    // left or top edge.
    TPoint view = sbPreview->ViewPoint();
    if (Shift.Contains(ssShift))
        view.X = std::max(0, view.X + step);
    else
        view.Y = std::max(0, view.Y + step);
    sbPreview->SetViewPoint(view);
    return true;
}
