/*
 * Five option pages edit parts of the loaded skin: its details and manifest, the blur settings,
 * the hint colours, the embedded fonts and the tray icons. ConfigLoad copies from the skin manager
 * into controls or into an object the page owns, the handlers change only that copy and report it
 * through DoModified, and ConfigSave writes it back. Until then the skin keeps its old values. The
 * manager can be null, and loading and saving then leave out the skin. Pictures, samples and
 * button states are derived from the copies and must be refreshed after these change.
 */
#include "SkinEditor/Options/ORVOSE.Options.Skin.h"

#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TrayIcon.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/Options/ORVOSE.Options.Dialogs.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.LayeredWindow.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Region.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/classes/Stream.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TORVOSESkinInfoForm)
IMPLEMENT_CLASS(TORVOSESkinBlurBehind)
IMPLEMENT_CLASS(TORVOSESkinHintsForm)
IMPLEMENT_CLASS(TORVOSESkinFontsForm)
IMPLEMENT_CLASS(TORVOSESkinTray)

namespace {
constexpr const char16_t* SSkinPreviewFilter = u"Bitmap Image (*.bmp)|*.bmp;";
constexpr const char16_t* SSkinFontsFilter = u"TrueType Fonts (*.ttf)|*.ttf;";
// Indexed by the distance from sf100, so the entries have to follow the order of
// TPYXScalingFactor; a factor added there needs its percentage at the same position here.
constexpr Integer SkinScaleFactorPercents[] = {100, 125, 150, 175, 200, 225, 250, 300, 350, 400, 450, 500};

Integer SkinScaleFactorPercent(TPYXScalingFactor AFactor)
{
    // sf100 gives index 0 and so 100. A factor before sf100 gives a negative index, and one past
    // the table an index of 12 or more; both yield 0 instead of a read outside the array.
    const auto index = static_cast<Integer>(AFactor) - static_cast<Integer>(sf100);
    return index >= 0 && index < Integer(std::size(SkinScaleFactorPercents)) ? SkinScaleFactorPercents[index] : 0;
}

TNUXButton* SkinOptionsButton(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, const char16_t* ACaption,
                              Integer X, Integer Y, Integer W, const TNotifyEvent& AClick)
{
    auto* button = New<TNUXButton>(AOwner);
    button->SetName(AName);
    button->SetCaption(ACaption);
    button->SetOnClick(AClick);
    ORVOSEPlaceControl(button, AParent, X, Y, W, 25);
    return button;
}

// Bitmaps do not assign each other: through the bitmap file image.
void CopySkinBitmap(TBitmap* ASource, TBitmap* ATarget)
{
    // An empty source has no picture to send through the stream, so the target is emptied by its
    // size.
    if (ASource->Empty()) {
        ATarget->SetSize(0, 0);
        return;
    }
    TMemoryStream image;
    ASource->SaveToStream(&image);
    // Saving leaves the position at the end of the stream; without going back to the start the
    // load would find nothing to read.
    image.SetPosition(0);
    ATarget->LoadFromStream(&image);
}

TNUXCheckBox* SkinOptionsCheckBox(TComponent* AOwner, TWinControl* AParent, const char16_t* AName,
                                  const char16_t* ACaption, Integer X, Integer Y, const TNotifyEvent& AClick)
{
    auto* box = New<TNUXCheckBox>(AOwner);
    box->SetName(AName);
    box->SetCaption(ACaption);
    box->SetOnClick(AClick);
    ORVOSEPlaceControl(box, AParent, X, Y, 380, 21);
    return box;
}

TNUXLabel* SkinOptionsLabel(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, const char16_t* ACaption,
                            Integer X, Integer Y)
{
    auto* label = New<TNUXLabel>(AOwner);
    label->SetName(AName);
    label->SetCaption(ACaption);
    ORVOSEPlaceControl(label, AParent, X, Y, 200, 17);
    return label;
}

// Both content colours are set, which gives a flat fill. UpdatePreview of the blur page reads the
// first one back as the background of its picture.
void SetSkinPanelColor(TNUXPanel* APanel, TColor AColor)
{
    APanel->Style()->ColorContent1()->SetAsColor(AColor);
    APanel->Style()->ColorContent2()->SetAsColor(AColor);
    APanel->Invalidate();
}
} // namespace

// The pages here get their manager through this call and test it for null before they use it.
TPYXManager* ORVOSEOptionsSkinManager() { return ORVOSESkinManager(); }

// The short form, which becomes the text of the items in the scale factor list; the list asks
// GetScaleFactorDisplayName for the longer one.
UnicodeString ORVOSEScaleFactorText(TPYXScalingFactor AFactor)
{
    return Format(u"%d%%", {SkinScaleFactorPercent(AFactor)});
}

UnicodeString ORVOSEScaleFactorDisplayText(TPYXScalingFactor AFactor)
{
    // 96 dpi is 100 percent, so 125 percent gives MulDiv(96, 125, 100) = 120 and the text "125% /
    // 120 dpi". The percentages in the table are multiples of 25, so the dpi values come out
    // whole.
    const Integer percent = SkinScaleFactorPercent(AFactor);
    return Format(u"%d%% / %d dpi", {percent, MulDiv(96, percent, 100)});
}

// --- Information and manifest ----------------------------------------------------------------

TORVOSESkinInfoForm::TORVOSESkinInfoForm(TComponent* AOwner)
    : TORVOOptionsDialogCustomFrameWindow(AOwner), FPreview(New<TBitmap>())
{
    SetName(u"ORVOSESkinInfoForm");
    SetCaption(u"Skin Information");
    SetClientWidth(460);
    SetClientHeight(420);
    const TNotifyEvent changed(this, &TORVOSESkinInfoForm::ControlChanged);
    SkinOptionsLabel(this, this, u"L1", u"Skin name:", 8, 8);
    edSkinName = New<TNUXEdit>(this);
    edSkinName->SetName(u"edSkinName");
    ORVOSEPlaceControl(edSkinName, this, 8, 26, 300, 23);
    edSkinName->SetOnChange(changed);
    SkinOptionsLabel(this, this, u"L2", u"Author:", 8, 56);
    edAuthorName = New<TNUXEdit>(this);
    edAuthorName->SetName(u"edAuthorName");
    ORVOSEPlaceControl(edAuthorName, this, 8, 74, 300, 23);
    edAuthorName->SetOnChange(changed);
    SkinOptionsLabel(this, this, u"L3", u"Description:", 8, 104);
    edSkinDetails = New<TNUXMemo>(this);
    edSkinDetails->SetName(u"edSkinDetails");
    ORVOSEPlaceControl(edSkinDetails, this, 8, 122, 300, 100);
    edSkinDetails->SetOnChange(changed);

    imPreview = New<TNUXPanel>(this);
    imPreview->SetName(u"imPreview");
    // Two pixels more each way than the picture, for the rim of one pixel that PreviewPaint leaves
    // on each side.
    ORVOSEPlaceControl(imPreview, this, 320, 26, PreviewWidth + 2, PreviewHeight + 2);
    imPreview->SetOnPaint(TNotifyEvent(this, &TORVOSESkinInfoForm::PreviewPaint));
    bOpen = SkinOptionsButton(this, this, u"bOpen", u"Open...", 320, 124, 60, TNotifyEvent(this, &TORVOSESkinInfoForm::OpenClick));
    bSave = SkinOptionsButton(this, this, u"bSave", u"Save...", 382, 124, 60, TNotifyEvent(this, &TORVOSESkinInfoForm::SaveClick));

    GB3 = New<TNUXGroupBox>(this);
    GB3->SetName(u"GB3");
    GB3->SetCaption(u"Supported scale factors");
    ORVOSEPlaceControl(GB3, this, 8, 232, 434, 110);
    // The group's own check box says whether the skin names supported factors at all; ConfigSave
    // stores an empty set while it is off.
    GB3->SetCheckBoxMode(msgcbToggleEnableState);
    GB3->SetOnCheckBoxStateChanged(changed);
    ccbSupportedScaleFactors = New<TNUXCheckComboBox>(this);
    ccbSupportedScaleFactors->SetName(u"ccbSupportedScaleFactors");
    ORVOSEPlaceControl(ccbSupportedScaleFactors, GB3, 10, 24, 410, 23);
    // Relies on sf100 to sf500 being consecutive values. The Tag keeps the enumeration value, and
    // loading, saving and the display text go by it and not by the item's position.
    for (Integer value = sf100; value <= sf500; ++value) {
        const auto factor = static_cast<TPYXScalingFactor>(value);
        ccbSupportedScaleFactors->Items()->Add(ORVOSEScaleFactorText(factor), false)->SetTag(value);
    }
    ccbSupportedScaleFactors->SetOnGetDisplayItemName(
        TNUXCheckComboBoxGetDisplayTextEvent(this, &TORVOSESkinInfoForm::GetScaleFactorDisplayName));
    ccbSupportedScaleFactors->SetOnChange(changed);
    CB2 = SkinOptionsCheckBox(this, GB3, u"CB2", u"Adjust automatically for unsupported scale factors", 10, 54, changed);
    CB3 = SkinOptionsCheckBox(this, GB3, u"CB3", u"Adjust automatically for in-between scale factors", 10, 78, changed);
    GB4 = New<TNUXGroupBox>(this);
    GB4->SetName(u"GB4");
    GB4->SetCaption(u"Coloration");
    ORVOSEPlaceControl(GB4, this, 8, 350, 434, 56);
    CB1 = SkinOptionsCheckBox(this, GB4, u"CB1", u"Allow coloration", 10, 24, changed);
    // FPreview is still empty here, so the Save button starts disabled.
    UpdateSaveButton();
}

TORVOSESkinInfoForm::~TORVOSESkinInfoForm() { Free(FPreview); }

void TORVOSESkinInfoForm::GetScaleFactorDisplayName(TObject*, TNUXCheckComboBoxItem* AItem, UnicodeString& AText)
{
    AText = ORVOSEScaleFactorDisplayText(static_cast<TPYXScalingFactor>(AItem->Tag()));
}

void TORVOSESkinInfoForm::ConfigLoad()
{
    TPYXManager* manager = ORVOSEOptionsSkinManager();
    if (!manager)
        return;
    TPYXSkinDetails* details = manager->SkinDetails();
    edSkinName->SetText(details->Name());
    edAuthorName->SetText(details->Author());
    edSkinDetails->SetText(details->Description());
    // A copy, so that a picture opened on the page does not reach the skin before ConfigSave.
    CopySkinBitmap(details->Preview(), FPreview);
    imPreview->Invalidate();
    TPYXSkinManifest* manifest = manager->SkinManifest();
    CB1->SetChecked(manifest->AllowColoration());
    CB2->SetChecked(manifest->AutoAdjustForUnsupportedScaleFactors());
    CB3->SetChecked(manifest->AutoAdjustForInBetweenScaleFactors());
    const TPYXScaleFactors factors = manifest->SupportedScaleFactors();
    // The manifest has no separate flag for this on the page: an empty set of factors is shown as
    // an unchecked group.
    GB3->SetCheckBoxState(!factors.Empty());
    TNUXCheckComboBoxItems* items = ccbSupportedScaleFactors->Items();
    // Items whose factor is missing from the set are unchecked explicitly, so that a reload
    // removes ticks left from earlier editing.
    for (Integer i = 0; i < items->Count(); ++i)
        items->GetItem(i)->SetChecked(factors.Contains(static_cast<TPYXScalingFactor>(items->GetItem(i)->Tag())));
    UpdateSaveButton();
}

void TORVOSESkinInfoForm::ConfigSave()
{
    TPYXManager* manager = ORVOSEOptionsSkinManager();
    if (!manager)
        return;
    TPYXSkinDetails* details = manager->SkinDetails();
    details->SetDescription(edSkinDetails->Text());
    details->SetName(edSkinName->Text());
    details->SetAuthor(edAuthorName->Text());
    CopySkinBitmap(FPreview, details->Preview());
    TPYXSkinManifest* manifest = manager->SkinManifest();
    manifest->SetAllowColoration(CB1->Checked());
    // Starts empty and stays so when the group is unchecked, even if items in the list are still
    // ticked.
    TPYXScaleFactors factors;
    if (GB3->CheckBoxState())
        ccbSupportedScaleFactors->Items()->EnumChecked([&](TNUXCheckComboBoxItem* AItem) {
            // Only tags from 0 to 15 are cast and included, so a tag outside that range cannot
            // enter the set.
            if (AItem->Tag() >= 0 && AItem->Tag() < 16)
                factors.Include(static_cast<TPYXScalingFactor>(AItem->Tag()));
        });
    manifest->SetSupportedScaleFactors(factors);
    // Asked only after the new factors are in the manifest, so that the answer can take them into
    // account.
    const bool aware = manifest->IsDpiAware();
    // Without DPI awareness both automatic adjustments are switched on, whatever the boxes say.
    // With it the boxes decide: aware and CB2 unchecked gives false || false, so false is stored.
    manifest->SetAutoAdjustForUnsupportedScaleFactors(!aware || CB2->Checked());
    manifest->SetAutoAdjustForInBetweenScaleFactors(!aware || CB3->Checked());
}

// Replaces FPreview and refreshes what depends on it, but does not mark the page as changed;
// OpenClick does that afterwards.
void TORVOSESkinInfoForm::LoadPreview(const UnicodeString& AFileName)
{
    TNUXGdiplusImage image(AFileName);
    // The picture is brought to the one size a preview has here, whatever its own size was.
    image.Resize(PreviewWidth, PreviewHeight);
    const TRect area{0, 0, PreviewWidth, PreviewHeight};
    TBitmap drawn;
    drawn.SetPixelFormat(pf32bit);
    drawn.SetSize(PreviewWidth, PreviewHeight);
    // Filled first, so that places the picture does not cover come out white and not as leftover
    // pixels.
    FillRectWithColor(drawn.Canvas()->Handle(), area, clWhite);
    image.Draw(drawn.Canvas()->Handle(), area);
    // 24 bits: the picture's alpha is ignored.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(PreviewWidth, PreviewHeight);
    // Both bitmaps have the same size, so this copy changes only the pixel format.
    BitBlt(bitmap.Canvas()->Handle(), 0, 0, PreviewWidth, PreviewHeight, drawn.Canvas()->Handle(), 0, 0, SRCCOPY);
    CopySkinBitmap(&bitmap, FPreview);
    imPreview->Invalidate();
    // The first picture on a page that had none makes saving possible.
    UpdateSaveButton();
}

void TORVOSESkinInfoForm::SavePreview(const UnicodeString& AFileName)
{
    // The writer must use the temporary name it is handed, not AFileName. The stream is local to
    // the lambda, so the file is closed before SaveFileAtomically goes on with it.
    SaveFileAtomically(AFileName, [&](const UnicodeString& ATempName) {
        TFileStream stream(ATempName, fmCreate);
        FPreview->SaveToStream(&stream);
    });
}

void TORVOSESkinInfoForm::OpenClick(TObject*)
{
    TNUXFileDialog dialog(nullptr);
    dialog.SetFilter(SSkinPreviewFilter);
    if (!ORVOSEOptionsPageDialogs().ExecuteFile(&dialog, false))
        return;
    // The page is reported as changed only after loading has returned, so an exception from a file
    // that cannot be read leaves it unreported.
    LoadPreview(dialog.FileName());
    DoModified(false);
}

void TORVOSESkinInfoForm::SaveClick(TObject*)
{
    TNUXFileDialog dialog(nullptr);
    dialog.SetFilter(SSkinPreviewFilter);
    // The dialog puts ".bmp" on the name before it asks about overwriting,
    // so the file it confirms is the one written.
    dialog.SetSaveDialogAutoExt(true);
    dialog.SetOptions(dialog.Options() | TNUXFileDialogOptions{ofOverwritePrompt});
    if (!ORVOSEOptionsPageDialogs().ExecuteFile(&dialog, true))
        return;
    UnicodeString name = dialog.FileName();
    // Covers a name that comes back without the extension, as a replaced dialog may give: "logo"
    // becomes "logo.bmp". The comparison ignores case, so "logo.BMP" is kept.
    if (!SameText(ExtractFileExt(name), u".bmp"))
        name = ChangeFileExt(name, u".bmp");
    // Writing the picture to a file changes nothing on the page, so DoModified is not called.
    SavePreview(name);
}

void TORVOSESkinInfoForm::PreviewPaint(TObject*)
{
    TCanvas* canvas = imPreview->Canvas();
    // The whole panel is filled, then the picture is drawn one pixel in from each edge. Without a
    // picture only the fill is shown.
    const TRect client = imPreview->ClientRect();
    FillRectWithColor(canvas->Handle(), client, clWindow);
    if (!FPreview->Empty())
        canvas->StretchDraw(RectInflate(client, -1, -1), FPreview);
}

// Nothing ties the button to the bitmap by itself, so this has to be called after FPreview
// changes, as ConfigLoad and LoadPreview do.
void TORVOSESkinInfoForm::UpdateSaveButton() { bSave->SetEnabled(!FPreview->Empty()); }

// --- Blur behind -------------------------------------------------------------------------------

TORVOSESkinBlurBehind::TORVOSESkinBlurBehind(TComponent* AOwner)
    : TORVOOptionsDialogCustomFrameWindow(AOwner), FDisplay(New<TBitmap>())
{
    SetName(u"ORVOSESkinBlurBehind");
    SetCaption(u"Blur Behind");
    SetClientWidth(460);
    SetClientHeight(380);
    cbBlurBehind = SkinOptionsCheckBox(this, this, u"cbBlurBehind", u"Blur Behind (for Windows 7 or Higher)", 8, 8,
                                       TNotifyEvent(this, &TORVOSESkinBlurBehind::BlurBehindClick));
    lbSensitivity = SkinOptionsLabel(this, this, u"lbSensitivity", u"Mask Sensitivity:", 8, 40);
    seSensitivity = New<TNUXSpinEdit>(this);
    seSensitivity->SetName(u"seSensitivity");
    ORVOSEPlaceControl(seSensitivity, this, 130, 36, 80, 23);
    // The limits match the Byte in which ConfigSave stores the value.
    seSensitivity->OptionsValue()->SetMinValue(0);
    seSensitivity->OptionsValue()->SetMaxValue(255);
    seSensitivity->SetOnChange(TNotifyEvent(this, &TORVOSESkinBlurBehind::SensitivityChange));
    sbScrollArea = New<TNUXPanel>(this);
    sbScrollArea->SetName(u"sbScrollArea");
    ORVOSEPlaceControl(sbScrollArea, this, 8, 68, 444, 304);
    sbScrollArea->SetAnchors({akLeft, akTop, akRight, akBottom});
    imDisplay = New<TNUXPanel>(this);
    imDisplay->SetName(u"imDisplay");
    imDisplay->SetBorders({});
    // Starts without a size; UpdatePreview gives it the size of the picture.
    ORVOSEPlaceControl(imDisplay, sbScrollArea, 1, 1, 0, 0);
    imDisplay->SetOnPaint(TNotifyEvent(this, &TORVOSESkinBlurBehind::DisplayPaint));
}

TORVOSESkinBlurBehind::~TORVOSESkinBlurBehind() { Free(FDisplay); }

void TORVOSESkinBlurBehind::ConfigLoad()
{
    TPYXManager* manager = ORVOSEOptionsSkinManager();
    if (manager) {
        seSensitivity->SetValue(Integer(manager->BlurSettings()->MaskSensitivity()));
        cbBlurBehind->SetChecked(manager->BlurSettings()->Enabled());
    }
    // As its click handler does.
    ApplyBlurBehindState();
    // Has to follow ApplyBlurBehindState, because the picture takes its background from the colour
    // which that call puts on the scroll area.
    UpdatePreview();
}

void TORVOSESkinBlurBehind::ConfigSave()
{
    if (TPYXManager* manager = ORVOSEOptionsSkinManager()) {
        manager->BlurSettings()->SetEnabled(cbBlurBehind->Checked());
        // Limited before the cast, because a Byte would wrap: 300 is stored as 255 and not as 44.
        manager->BlurSettings()->SetMaskSensitivity(Byte(std::clamp(seSensitivity->Value().AsInteger(), 0, 255)));
    }
}

// Derives the whole look of the page from the one check box. It neither draws the picture anew nor
// reports a change, so it can serve loading as well as clicking.
void TORVOSESkinBlurBehind::ApplyBlurBehindState()
{
    const bool enabled = cbBlurBehind->Checked();
    imDisplay->SetVisible(enabled);
    lbSensitivity->SetEnabled(enabled);
    sbScrollArea->SetEnabled(enabled);
    seSensitivity->SetEnabled(enabled);
    TORVOSEMainForm* main = ORVOSEMainForm();
    // The scroll area takes the desktop's colour only with blur on and a main form present;
    // otherwise it looks like an ordinary button face.
    SetSkinPanelColor(sbScrollArea, enabled && main ? main->DesignDesktop->Color() : TColor(clBtnFace));
}

void TORVOSESkinBlurBehind::BlurBehindClick(TObject*)
{
    // The colour first, then the picture that uses it, in the same order as in ConfigLoad.
    ApplyBlurBehindState();
    UpdatePreview();
    DoModified(false);
}

void TORVOSESkinBlurBehind::SensitivityChange(TObject*)
{
    UpdatePreview();
    DoModified(false);
}

// Shows the skin as it stands on the design desktop, with the blurred parts tinted blue. The
// visible windows are blended into one transparent layer, the mask is taken from that layer, and
// then the background, the layer and the tint are drawn into FDisplay.
void TORVOSESkinBlurBehind::UpdatePreview()
{
    TORVOSEMainForm* main = ORVOSEMainForm();
    // Without a desktop there is nothing to draw from, and the last picture stays.
    if (!main || !main->DesignDesktop)
        return;
    TORVOSEDesignDesktop* desktop = main->DesignDesktop;
    // At least one pixel each way, so that a desktop with an empty client area still gives valid
    // bitmaps.
    const Integer width = std::max(desktop->ClientWidth(), 1), height = std::max(desktop->ClientHeight(), 1);
    TNUXAlphaLayer layer(width, height);
    // Goes up from index 0, so a later window is blended over an earlier one. Controls that are
    // not layered windows, are hidden or have no layer are passed over.
    for (Integer i = 0; i < desktop->ControlCount(); ++i) {
        auto* form = dynamic_cast<TPYXLayeredWindow*>(desktop->Controls(i));
        if (form && form->Visible() && form->Layer())
            form->Layer()->DrawAlphaBlend(layer.Canvas()->Handle(), TPoint{form->Left(), form->Top()}, 255);
    }
    const Byte sensitivity = Byte(std::clamp(seSensitivity->Value().AsInteger(), 0, 255));
    // Taken before any background is drawn, so only the alpha of the windows themselves counts.
    // The region belongs to this method, which deletes it below; null means that there is nothing
    // to tint.
    HRGN region = TPYXMaskHelper::CreateBlurMask(&layer, sensitivity);
    FDisplay->SetPixelFormat(pf24bit);
    FDisplay->SetSize(width, height);
    const HDC dc = FDisplay->Canvas()->Handle();
    FillRectWithColor(dc, TRect{0, 0, width, height}, sbScrollArea->Style()->ColorContent1()->AsColor());
    layer.DrawAlphaBlend(dc, TPoint{0, 0}, 255);
    if (region) {
        TBitmap blue;
        blue.SetPixelFormat(pf24bit);
        blue.SetSize(1, 1);
        // A TColor holds blue in its highest colour byte, so 0xFF0000 is pure blue. The single
        // pixel is stretched over the whole picture by the blend.
        FillRectWithColor(blue.Canvas()->Handle(), TRect{0, 0, 1, 1}, TColor(0xFF0000));
        // The clip limits the blend to the mask. A constant alpha of 100 out of 255 lets about 39
        // percent of the blue in, so a white pixel becomes roughly (155, 155, 255) in red, green
        // and blue.
        SelectClipRgn(dc, region);
        ::AlphaBlend(dc, 0, 0, width, height, blue.Canvas()->Handle(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 100, 0});
        // The clip is lifted again, or the next fill of this bitmap could be held to the old mask.
        // The device context works with its own copy of the region, so the region itself still has
        // to be deleted.
        SelectClipRgn(dc, 0);
        DeleteObject(region);
    }
    // Follows the desktop's size, which may have changed since the last picture; the offset of 1
    // is the one given at creation.
    imDisplay->SetBounds(1, 1, width, height);
    imDisplay->Invalidate();
}

void TORVOSESkinBlurBehind::DisplayPaint(TObject*)
{
    if (!FDisplay->Empty())
        imDisplay->Canvas()->Draw(0, 0, FDisplay);
}

// --- Hints -----------------------------------------------------------------------------------------

TORVOSESkinHintsForm::TORVOSESkinHintsForm(TComponent* AOwner) : TORVOOptionsDialogCustomFrameWindow(AOwner)
{
    SetName(u"ORVOSESkinHintsForm");
    SetCaption(u"Hints");
    SetClientWidth(460);
    SetClientHeight(300);
    Hints = New<TORVOSEPicker>(this);
    Hints->SetName(u"Hints");
    // Of fixed size, so that the notes keep pointing at the centred sample
    // (147, 129)-(297, 154): border above, text right, the gradient's two
    // colours at the left, top and bottom.
    ORVOSEPlaceControl(Hints, this, 8, 8, 444, 284);
    // A row holds NoteX, NoteY, PickX and PickY. The order of the rows fixes the item indexes used
    // below: 0 border, 1 text, 2 and 3 the colours of the gradient. The first note, for example,
    // points at (222, 129), the middle of the sample's upper edge, since 147 + 75 = 222.
    const Integer notes[4][4] = {{222, 40, 222, 129}, {380, 142, 290, 142}, {64, 100, 150, 133}, {64, 190, 150, 151}};
    for (const auto& n : notes) {
        auto* item = static_cast<TORVOSEPickerItem*>(Hints->Items()->Add());
        item->SetNoteX(n[0]);
        item->SetNoteY(n[1]);
        item->SetPickX(n[2]);
        item->SetPickY(n[3]);
    }
    // Called once the notes have their positions, so that the picker sees the finished list.
    Hints->ItemsChanged();
    Hints->OnItemClick = TORVOSEPickerItemEvent(this, &TORVOSESkinHintsForm::ItemClick);
    Hints->OnPaint = TNotifyEvent(this, &TORVOSESkinHintsForm::HintsPaint);
}

namespace {
// The cast is unchecked: it relies on the constructor having added the items as TORVOSEPickerItem,
// and on an index from 0 to 3.
TORVOSEPickerItem* HintsItem(TORVOSEPicker* APicker, Integer AIndex)
{
    return static_cast<TORVOSEPickerItem*>(APicker->Items()->Items(AIndex));
}
} // namespace

void TORVOSESkinHintsForm::ConfigLoad()
{
    TPYXManager* manager = ORVOSEOptionsSkinManager();
    if (!manager)
        return;
    TNUXStyleHint* style = manager->SkinTheme()->StyleHint();
    // The picker's items are the page's only store for the four colours; the sample is painted
    // from them and ConfigSave reads them back.
    HintsItem(Hints, 0)->SetColor(style->ColorBorder()->AsColor());
    HintsItem(Hints, 1)->SetColor(style->ColorText()->AsColor());
    HintsItem(Hints, 2)->SetColor(style->ColorContent1()->AsColor());
    HintsItem(Hints, 3)->SetColor(style->ColorContent2()->AsColor());
    Hints->Invalidate();
}

void TORVOSESkinHintsForm::ConfigSave()
{
    TPYXManager* manager = ORVOSEOptionsSkinManager();
    if (!manager)
        return;
    TNUXStyleHint* style = manager->SkinTheme()->StyleHint();
    // Groups the four colour changes into one update of the style.
    style->BeginUpdate();
    try {
        style->ColorBorder()->SetAsColor(HintsItem(Hints, 0)->Color());
        style->ColorText()->SetAsColor(HintsItem(Hints, 1)->Color());
        style->ColorContent1()->SetAsColor(HintsItem(Hints, 2)->Color());
        style->ColorContent2()->SetAsColor(HintsItem(Hints, 3)->Color());
    } catch (...) {
        // Keeps the update calls paired when a setter throws; the exception then goes on to the
        // caller.
        style->EndUpdate();
        throw;
    }
    style->EndUpdate();
}

void TORVOSESkinHintsForm::ItemClick(TObject*, TORVOSEPickerItem* AItem)
{
    // The dialog works on a copy, so cancelling leaves the item's colour alone.
    TColor color = AItem->Color();
    if (!ORVOSEOptionsPageDialogs().PickColor(color, ReadLocalizedMessage(36)))
        return;
    AItem->SetColor(color);
    // The sample in the middle uses the same colour, so the whole picker is painted again.
    Hints->Invalidate();
    DoModified(false);
}

void TORVOSESkinHintsForm::HintsPaint(TObject*)
{
    TCanvas* canvas = Hints->Canvas();
    const HDC dc = canvas->Handle();
    const Integer w = 150, h = 25;
    // Centres the sample. In a client area of 444 by 284 this gives 147 and, with the half dropped
    // by the integer division, 129, where the notes point.
    const Integer left = (Hints->ClientWidth() - w) / 2, top = (Hints->ClientHeight() - h) / 2;
    const TRect sample{left, top, left + w, top + h};
    FillRectGradient(dc, sample, HintsItem(Hints, 2)->Color(), HintsItem(Hints, 3)->Color());
    // FrameRect needs a brush, and ColorToRGB turns a system colour into a real one for it. The
    // brush is made for each painting and has to be deleted again.
    HBRUSH frame = CreateSolidBrush(ColorToRGB(HintsItem(Hints, 0)->Color()));
    RECT r = ToRECT(sample);
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
    canvas->Font()->Assign(Screen->HintFont());
    canvas->Font()->SetColor(HintsItem(Hints, 1)->Color());
    // Keeps the gradient visible behind the letters.
    SetBkMode(dc, TRANSPARENT);
    const UnicodeString text = Caption();
    // The text keeps 8 pixels free at the sides and 4 above and below, which leaves 134 by 17 for
    // it.
    RECT textRect = ToRECT(TRect{sample.Left + 8, sample.Top + 4, sample.Right - 8, sample.Bottom - 4});
    // DT_NOPREFIX draws an ampersand in the caption as it is instead of underlining the letter
    // after it.
    DrawText(dc, text.c_str(), Integer(text.size()), &textRect, DT_WORDBREAK | DT_NOPREFIX);
}

// --- Fonts ---------------------------------------------------------------------------------------------

TORVOSESkinFontsForm::TORVOSESkinFontsForm(TComponent* AOwner)
    : TORVOOptionsDialogCustomFrameWindow(AOwner), FFonts(New<TPYXSkinFonts>())
{
    // Set before any font is added or assigned, so that it applies to them from the start.
    FFonts->StoreFontsData = true;
    SetName(u"ORVOSESkinFontsForm");
    SetCaption(u"Embedded Fonts");
    SetClientWidth(460);
    SetClientHeight(300);
    ListView = New<TNUXTreeList>(this);
    ListView->SetName(u"ListView");
    ORVOSEPlaceControl(ListView, this, 8, 8, 444, 250);
    ListView->SetAnchors({akLeft, akTop, akRight, akBottom});
    // The two columns must keep the order in which RefreshList hands over the values: name, then
    // display name.
    ListView->Columns()->Add(u"Font Name")->SetWidth(200);
    ListView->Columns()->Add(u"Display Name")->SetWidth(200);
    ListView->SetOnKeyDown(TKeyEvent(this, &TORVOSESkinFontsForm::ListKeyDown));
    ListView->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOSESkinFontsForm::ListFocusChanged));
    bAddFont = SkinOptionsButton(this, this, u"bAddFont", u"Add Font", 8, 266, 100, TNotifyEvent(this, &TORVOSESkinFontsForm::AddClick));
    bRemoveFont = SkinOptionsButton(this, this, u"bRemoveFont", u"Remove Font", 114, 266, 100,
                                    TNotifyEvent(this, &TORVOSESkinFontsForm::RemoveClick));
    bClear = SkinOptionsButton(this, this, u"bClear", u"Clear All", 220, 266, 100, TNotifyEvent(this, &TORVOSESkinFontsForm::ClearClick));
    for (TNUXButton* b : {bAddFont, bRemoveFont, bClear})
        b->SetAnchors({akLeft, akBottom});
    // The list is still empty, so both removing and clearing start disabled.
    UpdateButtons();
}

TORVOSESkinFontsForm::~TORVOSESkinFontsForm() { Free(FFonts); }

void TORVOSESkinFontsForm::ConfigLoad()
{
    // The page edits its own collection, so fonts added or removed here reach the skin only
    // through ConfigSave.
    if (TPYXManager* manager = ORVOSEOptionsSkinManager())
        FFonts->Assign(manager->SkinFonts());
    RefreshList();
}

void TORVOSESkinFontsForm::ConfigSave()
{
    if (TPYXManager* manager = ORVOSEOptionsSkinManager())
        manager->SkinFonts()->Assign(FFonts);
}

// Changes the page's collection first, then rebuilds the list from it; RemoveFocusedFont and
// ClearFonts follow the same pattern.
void TORVOSESkinFontsForm::AddFont(const UnicodeString& AFileName)
{
    FFonts->Add(AFileName);
    RefreshList();
    DoModified(false);
}

void TORVOSESkinFontsForm::RemoveFocusedFont()
{
    // The Delete key can arrive with no font focused, even while the button is disabled.
    TNUXTreeListNode* node = ListView->FocusedNode();
    if (!node)
        return;
    // RefreshList adds one root node per font in the collection's order, so the node's index is
    // also the font's index. Sorting or grouping the list would break this.
    const Integer index = node->Index();
    if (index >= 0 && index < FFonts->Count())
        FFonts->Delete(index);
    // Runs even when the index was out of range, which brings the list back in line with the
    // collection.
    RefreshList();
    DoModified(false);
}

void TORVOSESkinFontsForm::ClearFonts()
{
    FFonts->Clear();
    RefreshList();
    DoModified(false);
}

void TORVOSESkinFontsForm::AddClick(TObject*)
{
    TNUXFileDialog dialog(nullptr);
    dialog.SetFilter(SSkinFontsFilter);
    if (ORVOSEOptionsPageDialogs().ExecuteFile(&dialog, false))
        AddFont(dialog.FileName());
}

void TORVOSESkinFontsForm::ListKeyDown(TObject*, Word& Key, TShiftState)
{
    // The key does the same as the Remove button; other keys are left to the list.
    if (Key == VK_DELETE)
        RemoveFocusedFont();
}

void TORVOSESkinFontsForm::RefreshList()
{
    ListView->BeginUpdate();
    try {
        // Rebuilt from nothing, so that nodes and fonts match one to one again.
        ListView->Clear();
        for (Integer i = 0; i < FFonts->Count(); ++i) {
            TPYXSkinFont* font = FFonts->Items(i);
            ListView->RootNode()->AddChild({font->Name(), font->DisplayName()});
        }
    } catch (...) {
        // Ends the update also when adding fails, so that the list is not left in its update
        // state.
        ListView->EndUpdate();
        throw;
    }
    ListView->EndUpdate();
    // Comes after the rebuild, because both the number of nodes and the focus may have changed.
    UpdateButtons();
}

void TORVOSESkinFontsForm::UpdateButtons()
{
    // Clearing needs at least one font, while removing needs a focused one.
    bClear->SetEnabled(ListView->RootNode()->ChildrenCount() > 0);
    bRemoveFont->SetEnabled(ListView->FocusedNode() != nullptr);
}

// --- Tray icons ---------------------------------------------------------------------------------------

TORVOSESkinTray::TORVOSESkinTray(TComponent* AOwner)
    : TORVOOptionsDialogCustomFrameWindow(AOwner), FImage(New<TNUXSkinImageSet>())
{
    SetName(u"ORVOSESkinTray");
    SetCaption(u"Tray Icons");
    SetClientWidth(460);
    SetClientHeight(300);
    // A group box in spite of its name: its check box switches the test icon on and off.
    btnTest = New<TNUXGroupBox>(this);
    btnTest->SetName(u"btnTest");
    btnTest->SetCaption(u"Test Icon");
    ORVOSEPlaceControl(btnTest, this, 8, 8, 300, 70);
    btnTest->SetCheckBoxMode(msgcbNormal);
    btnTest->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOSESkinTray::TestClick));
    SkinOptionsLabel(this, btnTest, u"L1", u"Icon:", 10, 32);
    seFrame = New<TNUXSpinEdit>(this);
    seFrame->SetName(u"seFrame");
    ORVOSEPlaceControl(seFrame, btnTest, 60, 28, 80, 23);
    seFrame->OptionsValue()->SetMinValue(0);
    seFrame->SetOnChange(TNotifyEvent(this, &TORVOSESkinTray::FrameChange));
    B1 = SkinOptionsButton(this, this, u"B1", u"Edit Icons...", 8, 90, 120, TNotifyEvent(this, &TORVOSESkinTray::EditClick));
    // Created without being shown; TestClick makes it visible.
    tiIcon = New<TNUXTrayIcon>(this);
    tiIcon->SetName(u"tiIcon");
    tiIcon->SetHint(u"ORVO Skin Editor - Test");
}

TORVOSESkinTray::~TORVOSESkinTray() { Free(FImage); }

void TORVOSESkinTray::ConfigLoad()
{
    // Copied, so that EditClick can change the page's images without touching the theme.
    if (TPYXManager* manager = ORVOSEOptionsSkinManager())
        FImage->Assign(manager->SkinTheme()->TrayIcons());
    RefreshTestIcon();
}

void TORVOSESkinTray::ConfigSave()
{
    if (TPYXManager* manager = ORVOSEOptionsSkinManager())
        manager->SkinTheme()->SetTrayIcons(FImage);
}

void TORVOSESkinTray::EditClick(TObject*)
{
    // The edit counts also when the dialog was cancelled: it edits FImage
    // in place.
    ORVOSEOptionsPageDialogs().EditTexture(FImage);
    // The icon being tested may come from the images just edited, so it is built again.
    RefreshTestIcon();
    DoModified(false);
}

void TORVOSESkinTray::TestClick(TObject*)
{
    // This desktop may have no notification area: the icon then shows
    // nothing, and the page works the same.
    tiIcon->SetIconVisible(btnTest->CheckBoxState());
    // The balloon appears only on switching the test on. The test is not part of the skin, so
    // nothing here marks the page as changed.
    if (btnTest->CheckBoxState())
        tiIcon->BalloonHint(u"Test", tiIcon->Hint(), bitInfo);
    RefreshTestIcon();
}

void TORVOSESkinTray::FrameChange(TObject*) { RefreshTestIcon(); }

void TORVOSESkinTray::RefreshTestIcon()
{
    TIcon icon;
    // The frame is taken from FImage and not from the theme, so the test shows edits that have not
    // been saved yet.
    TPYXSkinTheme::GetTrayIcon(FImage, seFrame->Value().AsInteger(), &icon);
    tiIcon->SetIcon(&icon);
}
