// The language chooser: the language files by name and icon; the chosen one
// becomes the current localization.
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/os/Locale.h"
#include "platform/win/Window.h"

// Shows a small modal window with one combo box of languages and loads the file behind the
// selected one. The base dialog fills the combo after construction: the virtual EnumLanguages
// loads one language at a time and calls back, and the callback inserts the item in name order.
// TNUXLanguageDialog supplies the languages from a file list its constructor builds. An item's
// Data carries the language id used for preselection, and its Tag the index into the file list, so
// that list must keep its order while the dialog lives.
IMPLEMENT_CLASS(TNUXCustomLanguageDialog, [](TClassBuilder<TNUXCustomLanguageDialog>& c) {
    c.Property(u"BorderIcons").Default(TBorderIcons{biSystemMenu}.Bits());
    c.Property(u"BorderStyle").Default(bsDialog);
    c.Property(u"FormStyle").Default(fsStayOnTop);
    c.Property(u"Position").Default(poScreenCenter);
})
IMPLEMENT_CLASS(TNUXLanguageDialog)

TNUXCustomLanguageDialog::TNUXCustomLanguageDialog(TComponent* AOwner) : TNUXForm(AOwner, 0)
{
    SetCaption(u"Select Language");
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetFormStyle(fsStayOnTop);
    SetDoubleBuffered(true);
    SetClientWidth(ScaleFactor()->Apply(220));
    SetClientHeight(ScaleFactor()->Apply(75));
    // Minimum and maximum width are both the outer width just reached, so the width is fixed,
    // while the height has a lower bound alone.
    Constraints()->SetMinWidth(Width());
    Constraints()->SetMaxWidth(Width());
    Constraints()->SetMinHeight(Height());

    auto* ok = New<TNUXButton>(this);
    ok->SetParent(this);
    ok->SetAlign(alBottom);
    ok->SetAlignWithMargins(true);
    ok->Margins()->SetMargins(TRect{ScaleFactor()->Apply(60), 0, ScaleFactor()->Apply(60), ScaleFactor()->Apply(8)});
    ok->SetCaption(u"OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);

    FImages = New<TNUXImageList>(this);
    FImages->SetSize(16, 16);
    FEditor = New<TNUXImageComboBox>(this);
    FEditor->SetParent(this);
    FEditor->SetAlign(alTop);
    FEditor->SetAlignWithMargins(true);
    const Integer margin = ScaleFactor()->Apply(8);
    FEditor->Margins()->SetAll(margin);
    FEditor->SetImages(FImages);
    SetActiveControl(FEditor);
    // The language must be chosen with OK.
    EnableMenuItem(GetSystemMenu(Handle(), false), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

void TNUXCustomLanguageDialog::AfterConstruction()
{
    // Populate calls the virtual EnumLanguages, so it has to wait for the derived constructor.
    // Called from the base constructor it would not reach the override, and FLangFiles would not
    // exist yet.
    TNUXForm::AfterConstruction();
    Populate();
}

void TNUXCustomLanguageDialog::Populate()
{
    // One icon and one INI object serve the whole enumeration, so the callback must take out name,
    // icon and id before the next file is loaded over them.
    auto* icon = New<TIcon>();
    auto* info = New<TNUXIniFile>();
    try {
        EnumLanguages(info, [this, icon, info](Integer AIndex) {
            TNUXLocalizationInfo header;
            ReadLanguageFileHeader(info, header, icon);
            // Equal names keep the order of the files.
            TNUXImageComboBoxItems* items = FEditor->Items();
            Integer place = items->Count();
            // Walks back from the end to the insertion place. With "Dansk" and "English" listed,
            // "Deutsch" passes "English", stops at "Dansk" and goes in at 1.
            while (place > 0 && AnsiCompareText(items->GetItem(place - 1)->Text(), header.Name) > 0)
                --place;
            auto* item = static_cast<TNUXImageComboBoxItem*>(items->Insert(place));
            item->SetText(header.Name);
            item->SetImageIndex(icon->Empty() ? -1 : FImages->AddIcon(icon));
            item->SetData(reinterpret_cast<void*>(NativeInt(header.LangID)));
            // Sorting separates an item's position from its file's index, so the index travels in
            // the tag.
            item->SetTag(AIndex);
        });
    } catch (...) {
        Free(info);
        Free(icon);
        throw;
    }
    Free(info);
    Free(icon);
    SelectDefault();
}

void TNUXCustomLanguageDialog::SelectDefault()
{
    TNUXImageComboBoxItem* item = nullptr;
    TNUXImageComboBoxItems* items = FEditor->Items();
    // The user's interface language comes first, then language id 0x409, then the first item. An
    // empty list leaves nothing selected.
    if (items->FindByData(reinterpret_cast<void*>(NativeInt(GetUserDefaultUILanguage())), item) ||
        items->FindByData(reinterpret_cast<void*>(NativeInt(0x409)), item))
        FEditor->SetItemIndex(item->Index());
    else if (items->Count() > 0)
        FEditor->SetItemIndex(0);
}

TNUXLanguageDialog::TNUXLanguageDialog(TComponent* AOwner, Integer) : TNUXCustomLanguageDialog(AOwner)
{
    FLangFiles = New<TNUXStringList>();
    EnumLanguageFiles(FLangFiles);
}

TNUXLanguageDialog::~TNUXLanguageDialog() { Free(FLangFiles); }

void TNUXLanguageDialog::EnumLanguages(TNUXIniFile* ALangInfo, const TLanguageProc& AProc)
{
    for (Integer i = 0; i < FLangFiles->Count(); ++i) {
        // A file that cannot be read, or names no language, is listed by its
        // file name.
        try {
            ALangInfo->LoadFromFile(LangFilesFolder + FLangFiles->Strings(i));
        } catch (const Exception&) {
            // Drops what an earlier file or a partial load may have left. A leftover name would
            // pass the check below and list this file under the wrong language.
            ALangInfo->Clear();
        }
        // The fallback goes into the INI object because the callback is given an index and no
        // name.
        if (ALangInfo->ReadString(u"File", u"Name", {}).empty())
            ALangInfo->WriteString(u"File", u"Name", WideExtractFileNameWithoutExt(FLangFiles->Strings(i)));
        AProc(i);
    }
}

void TNUXLanguageDialog::Execute(HWND AParentWnd)
{
    auto* dialog = CreateDialog<TNUXLanguageDialog>(AParentWnd, true);
    try {
        dialog->ShowModal();
        // The tag, not the item's position, leads back to the file. With no item selected the
        // current localization stays as it is.
        if (TNUXImageComboBoxItem* item = dialog->Editor()->SelectedItem())
            CurrentLocalization()->LoadFromFile(dialog->LangFiles()->Strings(Integer(item->Tag())));
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
}
