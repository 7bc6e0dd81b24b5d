/*
 * Keeps the TrueType fonts of a skin in one shared list and lets the user edit that list in a
 * modal dialog. Fonts arrive from package entries through LoadFonts or from disk through
 * AddFontFile, and SaveFonts writes them back into a package. The dialog works directly on the
 * list it was given, without a working copy. After each change it rebuilds its rows in list order,
 * so a row number is also the font's index, which removal relies on.
 */
#include "version2/SkinEditor/ORVOSESkinFonts.h"

#include "platform/classes/Stream.h"
#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVOSkinPackage.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/MyDialogs.h"
#include "version2/Toolkit/ORVOUtils.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSESkinEmbededFont)
IMPLEMENT_CLASS(TORVOSESkinEmbededFontList)
IMPLEMENT_CLASS(TORVOSESkinFontsForm)

UnicodeString FontEntryName(const UnicodeString& AName)
{
    // For "C:\Fonts\a.ttf" the last separator is at 8, so the result starts at 9: "a.ttf". A name
    // without a separator comes back whole, and one that ends in a separator gives an empty
    // string.
    const size_t cut = AName.find_last_of(u"\\:/");
    return cut == UnicodeString::npos ? AName : AName.substr(cut + 1);
}

TORVOSESkinEmbededFontList* EmbeddedFonts()
{
    // Built on the first call and kept until the program ends. Callers share this one object and
    // must not free it.
    static TORVOSESkinEmbededFontList fonts;
    return &fonts;
}

void TORVOSESkinEmbededFontList::Add(UnicodeString AName, std::string AData)
{
    // Each font is a separate heap object, so a pointer from Items stays valid when the vector
    // grows, until that font is deleted or the list is cleared.
    FFonts.push_back(std::make_unique<TORVOSESkinEmbededFont>(std::move(AName), std::move(AData)));
}

void TORVOSESkinEmbededFontList::Delete(Integer AIndex)
{
    // An index out of range, such as -1 for no row, is ignored.
    if (AIndex >= 0 && AIndex < Count())
        FFonts.erase(FFonts.begin() + AIndex);
}

void TORVOSESkinEmbededFontList::LoadFonts(TORVOSkinCustomPackage* APackage)
{
    // Emptying first makes this a replacement: a package without fonts leaves an empty list.
    Clear();
    TORVOSkinPackageFiles* files = APackage->Files();
    for (Integer i = 0; i < files->Count(); ++i) {
        TORVOSkinPackageFileEntry* entry = files->Items(i);
        const UnicodeString name = AnsiToWide(entry->Name());
        if (EndsText(u".ttf", name))
            Add(name, entry->Data());
    }
}

void TORVOSESkinEmbededFontList::SaveFonts(TORVOSkinCustomPackage* APackage)
{
    // Entries are added to what the package already holds; nothing is removed from it here.
    for (const auto& font : FFonts)
        APackage->Files()->Add(WideToAnsi(FontEntryName(font->Name)), font->Data);
}

void TORVOSESkinEmbededFontList::AddFontFile(const UnicodeString& AFileName)
{
    TMemoryStream stream;
    // Loading comes before Add, so an exception here leaves the list untouched. The full path is
    // stored as the name and is shortened when shown or saved.
    stream.LoadFromFile(AFileName);
    Add(AFileName, std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
}

void ShowEmbeddedFonts()
{
    auto* form = New<TORVOSESkinFontsForm>(Application);
    try {
        // The form is freed on both ways out, and an exception still reaches the caller.
        form->ShowModal();
    } catch (...) {
        Free(form);
        throw;
    }
    Free(form);
}

TORVOSESkinFontsForm::TORVOSESkinFontsForm(TComponent* AOwner, TORVOSESkinEmbededFontList* AFonts)
    : TORVOSEDialogForm(AOwner, 0), FFonts(AFonts)
{
    SetName(u"ORVOSESkinFontsForm");
    SetCaption(u"ORVO2: Embedded Fonts");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(405);
    SetClientHeight(350);
    SetColor(EditorTheme()->GetColor(0));

    FFontList = New<TORVOVirtualListView>(this);
    FFontList->SetName(u"lvFonts");
    FFontList->SetParent(this);
    FFontList->SetBounds(8, 8, 389, 301);
    FFontList->ColumnOptions()->SetHideColumn(true);
    FFontList->ViewStyle()->Cells = vlcNone;
    FFontList->Columns()->Add()->SetWidth(350);
    FFontList->OnSelectItem = TORVOOnSelectItem(this, &TORVOSESkinFontsForm::ListSelected);

    // Builds one button of the bottom row. The last starts at 304 and is 93 wide, so it ends at
    // 397, level with the right edge of the list (8 + 389).
    auto button = [this](const char16_t* AName, const char16_t* ACaption, Integer ALeft, TNotifyEvent AClick) {
        auto* b = New<TDrelvoButton>(this);
        b->SetName(AName);
        b->SetParent(this);
        b->SetCaption(ACaption);
        b->SetCursor(crHandPoint);
        b->SetBounds(ALeft, 317, 93, 25);
        b->SetOnClick(AClick);
        return b;
    };
    FAddButton = button(u"bAddFont", u"Add Font", 8, TNotifyEvent(this, &TORVOSESkinFontsForm::AddClick));
    FRemoveButton = button(u"bRemoveFont", u"Remove Font", 107, TNotifyEvent(this, &TORVOSESkinFontsForm::RemoveClick));
    FClearButton = button(u"bClearAll", u"Clear All", 206, TNotifyEvent(this, &TORVOSESkinFontsForm::ClearClick));
    // Closing changes nothing: every change above applied at once.
    FCloseButton = button(u"bClose", u"Close", 304, {});
    FCloseButton->SetModalResult(mrOk);
    // Must come last, since it ends in UpdateButtons, which uses the list and two of the buttons.
    Refresh();
}

void TORVOSESkinFontsForm::Refresh()
{
    FFontList->BeginUpdate();
    FFontList->Clear();
    // Rows follow list order without gaps; sorting or filtering here would make RemoveClick delete
    // the wrong font.
    for (Integer i = 0; i < FFonts->Count(); ++i)
        FFontList->AddItem()->AddText(FontEntryName(FFonts->Items(i)->Name));
    FFontList->EndUpdate();
    UpdateButtons();
}

void TORVOSESkinFontsForm::UpdateButtons()
{
    // The first test guards the second: FocusedItem is used only when there is one. Focus alone is
    // not enough, the row must also be selected.
    FRemoveButton->SetEnabled(FFontList->HasFocusedItem() && FFontList->FocusedItem()->Selected());
    FClearButton->SetEnabled(FFontList->ItemCount() > 0);
}

void TORVOSESkinFontsForm::AddClick(TObject*)
{
    auto* dialog = New<TMyFileDialog>(this);
    dialog->SetFilter(u"TrueType Fonts (*.ttf)|*.ttf;");
    dialog->SetOptions({ofHideReadOnly, ofFileMustExist, ofEnableSizing});
    const bool chosen = dialog->Execute(Handle());
    // The name is copied out before the dialog is freed.
    const UnicodeString fileName = dialog->FileName();
    Free(dialog);
    if (!chosen)
        return;
    FFonts->AddFontFile(fileName);
    Refresh();
}

void TORVOSESkinFontsForm::RemoveClick(TObject*)
{
    FFonts->Delete(FFontList->ItemIndex());
    Refresh();
}

void TORVOSESkinFontsForm::ClearClick(TObject*)
{
    FFonts->Clear();
    Refresh();
}

} // namespace v2
