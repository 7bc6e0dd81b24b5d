/*
 * Shows a small modal window with a combo box of language files and loads the chosen one into the
 * current localization. The base dialog creates the controls; the derived one lists the files,
 * adds an item for each and selects a starting item. An item's Tag carries its file's position in
 * FFiles, which is how a selection is turned back into a path. The base Initialize has to run
 * first, because filling needs its combo box and image list.
 */
#include "version3/Controls/NUX.Dialogs.MUI.h"

#include <memory>

#include "platform/os/Files.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXCustomLanguageDialog)
IMPLEMENT_CLASS(TNUXLanguageDialog)

namespace {
constexpr Integer EnglishLangId = 9;
} // namespace

// The image list is created without an owner, so it is released here; the button and the combo box
// are owned by the form.
TNUXCustomLanguageDialog::~TNUXCustomLanguageDialog() { Free(FImages); }

void TNUXCustomLanguageDialog::Initialize()
{
    TNUXForm::Initialize();
    SetCaption(u"Select Language");
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetStayOnTop(true);
    SetDoubleBuffered(true);
    SetClientWidth(220);
    SetClientHeight(75);
    // Equal minimum and maximum fix the width, while the height only gets a lower bound. They are
    // read after the client size is set, so they follow from it.
    Constraints()->SetMinWidth(Width());
    Constraints()->SetMaxWidth(Width());
    Constraints()->SetMinHeight(Height());

    FImages = New<TNUXImageList>(nullptr);
    FImages->SetWidth(16);
    FImages->SetHeight(16);
    FButtonOK = New<TNUXButton>(this);
    FButtonOK->SetParent(this);
    FButtonOK->SetCaption(u"OK");
    FButtonOK->SetModalResult(mrOk);
    // Return chooses, from the language box too.
    FButtonOK->SetDefault(true);
    FButtonOK->SetAlignWithMargins(true);
    FButtonOK->Margins()->SetBounds(60, 0, 60, 8);
    FButtonOK->SetAlign(alBottom);
    FComboBox = New<TNUXImageComboBox>(this);
    FComboBox->SetParent(this);
    FComboBox->SetImages(FImages);
    FComboBox->SetAlignWithMargins(true);
    FComboBox->Margins()->SetBounds(8, 8, 8, 8);
    FComboBox->SetAlign(alTop);
    SetActiveControl(FComboBox);
}

void TNUXCustomLanguageDialog::CreateWnd()
{
    TNUXForm::CreateWnd();
    // Needs the window handle, hence after the inherited call.
    DisableCloseButton(Handle());
}

TNUXLanguageDialog::~TNUXLanguageDialog() { Free(FFiles); }

void TNUXLanguageDialog::Initialize()
{
    TNUXCustomLanguageDialog::Initialize();
    FFiles = New<TNUXStringList>();
    Fill();
    Preselect();
}

void TNUXLanguageDialog::Fill()
{
    EnumLanguageFiles(FFiles);
    TNUXImageComboBoxItems* items = ComboBox()->Items();
    items->BeginUpdate();
    for (Integer i = 0; i < FFiles->Count(); ++i) {
        // Declared inside the loop so that a file without an icon does not show the previous
        // file's.
        TNUXLanguageFileHeader header;
        TIcon icon;
        ReadLanguageFileHeaderFromFile(FFiles->GetString(i), header, &icon);
        TNUXImageComboBoxItem* item = items->Add();
        item->SetText(header.Name);
        item->SetKey(header.LangId);
        item->SetImageIndex(icon.Empty() ? -1 : Images()->AddIcon(&icon));
        item->SetTag(i);
    }
    items->EndUpdate();
}

void TNUXLanguageDialog::Preselect()
{
    TNUXImageComboBoxItems* items = ComboBox()->Items();
    // Tries the default language, then English, then the first item. With no files nothing is
    // selected, SelectedFile returns an empty name and SelectLanguage loads nothing.
    TNUXImageComboBoxItem* item = items->FindByKey(DefaultLangId());
    if (!item)
        item = items->FindByKey(EnglishLangId);
    if (!item && items->Count() > 0)
        item = items->GetItem(0);
    if (item)
        ComboBox()->SetItemIndex(item->Index());
}

UnicodeString TNUXLanguageDialog::SelectedFile() const
{
    const Integer index = ComboBox()->ItemIndex();
    if (index < 0)
        return {};
    return FFiles->GetString(ComboBox()->Items()->GetItem(index)->Tag());
}

void SelectLanguage(HWND AOwner)
{
    std::unique_ptr<TNUXLanguageDialog, void (*)(TObject*)> dialog(
        TNUXForm::CreateDialog<TNUXLanguageDialog>(AOwner, true), &Free);
    dialog->ShowModal();
    const UnicodeString file = dialog->SelectedFile();
    // The dialog is gone before the language is loaded; the file name was copied out first.
    dialog.reset();
    if (!file.empty())
        CurrentLocalization()->LoadFromFile(ExtractFileName(file));
}

} // namespace v3
