/*
 * Lets the user edit one colour resource in a modal dialog. Load copies the resource into the
 * controls, the handlers keep picker, palette and combo in step, and Apply writes the controls
 * back, so the resource stays as it was until then. FColorLock tells colour changes made by the
 * dialog from those made by the user, and FModified decides whether the Apply button is enabled.
 * Load must run before Apply, because it sets the resource that Apply writes to.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ColorPicker.h"

#include <algorithm>

#include "NUX/Controls/NUX.UI.Editors.ColorPalette.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"
#include "SkinEngine/Document/PYX.Skins.h"

IMPLEMENT_CLASS(TORVOSEColorPickerForm)

TORVOSEColorPickerForm::TORVOSEColorPickerForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOSEColorPickerForm", u"Color Picker", 440, 330, true);
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    cbResources = New<TNUXComboBox>(this);
    cbResources->SetMode(cbmEdit);
    ORVOSEPlaceControl(cbResources, client, 8, 8, 260, 22);
    cbResources->SetOnSelect(TNotifyEvent(this, &TORVOSEColorPickerForm::ResourcesSelect));
    cbResources->SetOnChange(TNotifyEvent(this, &TORVOSEColorPickerForm::ResourcesChange));
    cbResources->SetOnCustomDrawItem(
        TNUXComboBoxCustomDrawItemEvent(this, &TORVOSEColorPickerForm::ResourcesDrawItem));
    cbResources->Buttons()->Add(u"*")->SetOnClick(
        TNotifyEvent(this, &TORVOSEColorPickerForm::ResourcesCreateClick));
    cbAllowColoration = New<TNUXCheckBox>(this);
    cbAllowColoration->SetCaption(u"Allow coloration");
    ORVOSEPlaceControl(cbAllowColoration, client, 276, 8, 156, 22);
    cbAllowColoration->SetOnClick(TNotifyEvent(this, &TORVOSEColorPickerForm::AllowColorationClick));
    ColorPicker = New<TNUXColorPicker>(this);
    // The picker keeps the room its edits need: the window is made around it.
    ORVOSEPlaceControl(ColorPicker, client, 8, 38, 424, 200);
    ColorPicker->SetOnColorChanged(TNotifyEvent(this, &TORVOSEColorPickerForm::PickerColorChanged));
    // The layout follows the size the picker really took. If it kept 424 x 200, the width stays 8
    // + 424 + 8 = 440, the palette starts at 38 + 200 + 6 = 244, and the client height becomes 244
    // + 40 + 41 = 325.
    SetClientWidth(std::max<Integer>(440, ColorPicker->Left() + ColorPicker->Width() + 8));
    ColorPalette = New<TNUXColorPalette>(this);
    ORVOSEPlaceControl(ColorPalette, client, 8, ColorPicker->Top() + ColorPicker->Height() + 6, ColorPicker->Width(),
                       40);
    ColorPalette->SetOnColorChanged(TNotifyEvent(this, &TORVOSEColorPickerForm::PaletteColorChanged));
    SetClientHeight(ColorPalette->Top() + ColorPalette->Height() + 41);
    // The computed size becomes the minimum, so the user can't shrink the window over the picker.
    // Anchors follow the final size, otherwise the resizing above would already move the anchored
    // controls.
    Constraints()->SetMinWidth(Width());
    Constraints()->SetMinHeight(Height());
    // Larger, the picker keeps its own size; the palette and the buttons
    // keep to the edges.
    ColorPalette->SetAnchors({akLeft, akRight, akBottom});
    cbAllowColoration->SetAnchors({akTop, akRight});

    // Three 78-pixel buttons with gaps of 6 end at the right margin: with a client width of 440,
    // OK starts at 186, Cancel at 270 and Apply at 354, which ends at 432.
    const Integer right = ClientWidth() - 8;
    btnOK = ORVOSECreateDialogButton(this, client, u"OK", right - 246, ClientHeight() - 33, mrOk);
    btnOK->SetDefault(true);
    btnCancel = ORVOSECreateDialogButton(this, client, u"Cancel", right - 162, ClientHeight() - 33, mrCancel);
    btnApply = ORVOSECreateDialogButton(this, client, u"Apply", right - 78, ClientHeight() - 33, mrNone);
    for (TNUXButton* button : {btnOK, btnCancel, btnApply})
        button->SetAnchors({akRight, akBottom});
    btnApply->SetOnClick(TNotifyEvent(this, &TORVOSEColorPickerForm::ApplyClick));
    PopulateResources();
    // Needs btnApply and the combo's button, so it runs after both were made.
    UpdateButtons();
}

void TORVOSEColorPickerForm::Localize()
{
    TNUXLocalizableForm::Localize();
    // An empty message keeps the English caption given by the constructor.
    if (const UnicodeString text = ReadLocalizedMessage(38); !text.empty())
        cbAllowColoration->SetCaption(text);
}

// Cancel doesn't undo what the Apply button already wrote, since that button writes at once and
// leaves the dialog open.
void TORVOSEColorPickerForm::Execute(TNUXResourceColor* AResource)
{
    TPYXObjectPtr<TORVOSEColorPickerForm> dialog(New<TORVOSEColorPickerForm>(nullptr));
    dialog->Load(AResource);
    if (dialog->ShowModal() == mrOk)
        dialog->Apply();
}

void TORVOSEColorPickerForm::PopulateResources()
{
    // The text is kept aside while the list is refilled, so the current link survives it.
    const UnicodeString text = cbResources->Text();
    TORVOSEResourcesEditor::Populate(cbResources->Items(), TNUXResourceColor::StaticClass());
    cbResources->SetText(text);
}

void TORVOSEColorPickerForm::Load(TNUXResourceColor* AResource)
{
    FResource = AResource;
    // Held while the controls are filled; otherwise PickerColorChanged would take the loaded
    // colour for the user's own.
    ++FColorLock;
    ColorPicker->Options()->SetAllowEditAlpha(AResource->IsAlphaSupported());
    ColorPicker->SetColor(AResource->Value());
    ColorPalette->SetColor(ColorPicker->Color());
    --FColorLock;
    cbAllowColoration->SetChecked(AResource->AllowColoration());
    cbResources->SetText(AResource->ID());
    // Cleared last, so that a handler run by filling the controls can't leave the dialog marked as
    // modified.
    FModified = false;
    UpdateButtons();
}

void TORVOSEColorPickerForm::Apply()
{
    // The three values are written as one update. EndUpdate runs on the exception path too, or the
    // resource would be left inside an open update; FModified then stays set.
    FResource->BeginUpdate();
    try {
        FResource->SetAllowColoration(cbAllowColoration->Checked());
        FResource->SetValue(ColorPicker->Color());
        FResource->SetID(cbResources->Text());
    } catch (...) {
        FResource->EndUpdate();
        throw;
    }
    FResource->EndUpdate();
    FModified = false;
    UpdateButtons();
}

// The new resource takes its values at once and stays even if the dialog is cancelled afterwards;
// the edited resource gets the link only through Apply.
bool TORVOSEColorPickerForm::CreateResource()
{
    TNUXResource* created = nullptr;
    if (!TORVOSEResourceManagerForm::ExecuteCreateNewResourceDialogEx(this, TNUXResourceColor::StaticClass(),
                                                                        created))
        return false;
    auto* resource = static_cast<TNUXResourceColor*>(created);
    resource->SetAllowColoration(cbAllowColoration->Checked());
    resource->SetValue(ColorPicker->Color());
    // The list must be refilled first, or IndexOfObject would not find the new resource.
    PopulateResources();
    cbResources->SetItemIndexWithNotify(cbResources->IndexOfObject(resource), true);
    return true;
}

void TORVOSEColorPickerForm::SetModified()
{
    FModified = true;
    UpdateButtons();
}

void TORVOSEColorPickerForm::UpdateButtons()
{
    btnApply->SetEnabled(FModified);
    // Button 0 is the "*" button added in the constructor. It is enabled only while the text is
    // empty, that is, while no resource is linked.
    cbResources->Buttons()->GetItem(0)->SetEnabled(cbResources->Text().empty());
}

void TORVOSEColorPickerForm::ResourcesSelect(TObject*)
{
    if (auto* resource = dynamic_cast<TNUXResourceColor*>(cbResources->SelectedObject())) {
        // Without the lock, PickerColorChanged would clear the name that was just selected. An
        // entry that has no colour resource leaves the colour alone but still counts as a change.
        ++FColorLock;
        ColorPicker->SetColor(resource->Value());
        ColorPalette->SetColor(ColorPicker->Color());
        --FColorLock;
    }
    SetModified();
}

void TORVOSEColorPickerForm::ResourcesDrawItem(TObject*, TCanvas* ACanvas, const TRect& R, Integer AIndex,
                                               bool& AHandled)
{
    ORVOSEDrawResourceItem(ACanvas, R, cbResources->Items()->Strings(AIndex),
                           dynamic_cast<TNUXResource*>(cbResources->Items()->Objects(AIndex)));
    AHandled = true;
}

void TORVOSEColorPickerForm::PickerColorChanged(TObject*)
{
    // A change made under the lock comes from Load, ResourcesSelect or this handler, which have
    // their own follow-up.
    if (FColorLock)
        return;
    ++FColorLock;
    ColorPalette->SetColor(ColorPicker->Color());
    --FColorLock;
    // The user's own colour: the resource no longer links to the theme.
    cbResources->SetText(UnicodeString());
    SetModified();
}

void TORVOSEColorPickerForm::PaletteColorChanged(TObject*)
{
    if (FColorLock)
        return;
    // No lock here on purpose: the picker's change event goes on to PickerColorChanged, which
    // clears the link and marks the dialog as modified.
    ColorPicker->SetColor(ColorPalette->Color());
}
