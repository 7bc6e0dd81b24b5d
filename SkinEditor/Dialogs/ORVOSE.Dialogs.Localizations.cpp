/*
 * Edits the texts of a skin as one table, with line IDs in column 0, a column for each language
 * and a row for each line. LoadFromRunningSkin fills it from the skin's INI documents; Apply
 * rebuilds those documents from the visible columns and relocalizes the skin. In between, edits
 * live in the table alone, and FModified drives the Apply button and the question on closing. The
 * cbLanguages list has to stay in step with the visible language columns, and its text names the
 * default language. Import and export run the same LoadColumn and WriteColumn on a file.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Localizations.h"

#include <algorithm>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TORVOSELocalizationsEditorDialog)

namespace {
// Set from outside and not owned here. It may be null, so loading and Apply both test it before
// use.
IORVOSESkinLocalizations* GSkinLocalizations = nullptr;
// The one open window: Execute sets it, and BeforeDestruction clears it so that the next Execute
// builds a new dialog.
TORVOSELocalizationsEditorDialog* GLocalizationsDialog = nullptr;

constexpr Integer LocalizationsIDColumn = 0;
constexpr const char16_t* LocalizationsExt = u".lng";

// Strips folder and extension, so "English.lng" becomes "English". Columns and the combo box hold
// these bare names, and Apply puts the extension back for the default language.
UnicodeString LanguageOf(const UnicodeString& AName)
{
    return ChangeFileExt(ExtractFileName(AName), UnicodeString());
}

// "x" counts as 0.
Integer LineIDValue(const UnicodeString& AID) { return StrToIntDef(AID, 0); }
} // namespace

IORVOSESkinLocalizations* ORVOSESkinLocalizations() { return GSkinLocalizations; }

void SetORVOSESkinLocalizations(IORVOSESkinLocalizations* AValue) { GSkinLocalizations = AValue; }

// --- Creation ---------------------------------------------------------------------------------

TORVOSELocalizationsEditorDialog::TORVOSELocalizationsEditorDialog(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0)
{
    SetName(SConfigSection);
    SetCaption(u"Skin Localizations");
    SetBorderStyle(bsSizeable);
    SetPosition(poMainFormCenter);
    Constraints()->SetMinWidth(800);
    Constraints()->SetMinHeight(600);
    SetClientWidth(800);
    SetClientHeight(600);
    CreateControls();
    // Comes after the default size and position, so that stored values replace them.
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        LoadPosition(config);
}

void TORVOSELocalizationsEditorDialog::BeforeDestruction()
{
    // The layout is saved here, while the table and its columns still exist.
    if (TNUXIniFile* config = ORVOSEDialogSettings()) {
        tlTable->ConfigSave(config, SConfigSection, u"Table");
        SavePosition(config);
    }
    // Taken off before the table goes down, so that the rows freed with it do not count as lines
    // the user removed.
    tlTable->SetOnNodeDeleted({});
    if (GLocalizationsDialog == this)
        GLocalizationsDialog = nullptr;
    TNUXLocalizableForm::BeforeDestruction();
}

void TORVOSELocalizationsEditorDialog::CreateControls()
{
    const Integer W = ClientWidth(), H = ClientHeight();
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    // Buttons are 26 high and start 34 above the bottom edge, which leaves 8 pixels below. The
    // anchors keep the left and right groups at their own edges when the window is resized.
    auto button = [this, client, H](TNUXButton*& AButton, Integer X, const char16_t* ACaption,
                            void (TORVOSELocalizationsEditorDialog::*AHandler)(TObject*), TAnchors AAnchors) {
        AButton = New<TNUXButton>(this);
        AButton->SetParent(client);
        AButton->SetBounds(X, H - 34, 96, 26);
        AButton->SetAnchors(AAnchors);
        AButton->SetCaption(ACaption);
        AButton->SetOnClick(TNotifyEvent(this, AHandler));
    };
    cbLanguages = New<TNUXComboBox>(this);
    cbLanguages->SetParent(client);
    cbLanguages->SetBounds(8, 8, 200, 24);
    cbLanguages->SetOnChange(TNotifyEvent(this, &TORVOSELocalizationsEditorDialog::LanguagesChange));
    W1 = New<TNUXLabel>(this);
    W1->SetParent(client);
    W1->SetBounds(216, 12, W - 224, 20);

    tlTable = New<TNUXTreeList>(this);
    tlTable->SetParent(client);
    // The table ends at H - 44, that is 40 + H - 84, which is 10 pixels above the buttons.
    tlTable->SetBounds(8, 40, W - 16, H - 84);
    tlTable->SetAnchors({akLeft, akTop, akRight, akBottom});
    tlTable->OptionsSelection()->SetMultiSelect(true);
    tlTable->OptionsBehavior()->SetEditing(true);
    tlTable->OptionsBehavior()->SetEditingStartingMode(esmOnSingleClick);
    TNUXTreeListColumn* id = tlTable->Columns()->Add(u"ID");
    id->SetWidth(60);
    id->SetTextAlign(taRightJustify);
    // Compares IDs as numbers: as text, "10" would sort before "9".
    id->SetCompareMode(tlcmInteger);
    tlTable->SetOnEditApply(TNUXTreeListEditApplyEvent(this, &TORVOSELocalizationsEditorDialog::EditApply));
    tlTable->SetOnNodeDeleted(TNUXTreeListNodeEvent(this, &TORVOSELocalizationsEditorDialog::NodeDeleted));
    tlTable->SetOnEditCreate(TNUXTreeListEditCreateEvent(this, &TORVOSELocalizationsEditorDialog::EditCreate));

    button(btnAddLanguage, 8, u"Add language", &TORVOSELocalizationsEditorDialog::AddLanguageClick, {akLeft, akBottom});
    button(btnAddLine, 108, u"Add line", &TORVOSELocalizationsEditorDialog::AddLineClick, {akLeft, akBottom});
    button(btnApply, W - 304, u"Apply", &TORVOSELocalizationsEditorDialog::ApplyClick, {akRight, akBottom});
    btnApply->SetDefault(true);
    button(btnOK, W - 204, u"OK", &TORVOSELocalizationsEditorDialog::OKClick, {akRight, akBottom});
    button(btnCancel, W - 104, u"Cancel", &TORVOSELocalizationsEditorDialog::CancelClick, {akRight, akBottom});
    btnApply->SetEnabled(false);

    auto item = [this](TNUXPopupMenu* AMenu, const char16_t* ACaption,
                       void (TORVOSELocalizationsEditorDialog::*AHandler)(TObject*)) {
        auto* menuItem = New<TNUXMenuItem>(AMenu);
        menuItem->SetCaption(ACaption);
        menuItem->SetOnClick(TNotifyEvent(this, AHandler));
        AMenu->Items()->Add(menuItem);
        return menuItem;
    };
    pmLines = New<TNUXPopupMenu>(this);
    item(pmLines, u"Edit", &TORVOSELocalizationsEditorDialog::EditLineClick)->SetDefault(true);
    item(pmLines, u"Add line", &TORVOSELocalizationsEditorDialog::AddLineClick);
    miLineRemove = item(pmLines, u"Remove", &TORVOSELocalizationsEditorDialog::RemoveLinesClick);
    pmLanguages = New<TNUXPopupMenu>(this);
    item(pmLanguages, u"Add language", &TORVOSELocalizationsEditorDialog::AddLanguageClick);
    item(pmLanguages, u"Import...", &TORVOSELocalizationsEditorDialog::ImportClick);
    miExport = item(pmLanguages, u"Export", &TORVOSELocalizationsEditorDialog::ExportClick);
    miLanguageRename = item(pmLanguages, u"Rename", &TORVOSELocalizationsEditorDialog::RenameLanguageClick);
    miLanguageRemove = item(pmLanguages, u"Remove", &TORVOSELocalizationsEditorDialog::RemoveLanguageClick);
    tlTable->SetOnContextPopup(TContextPopupEvent(this, &TORVOSELocalizationsEditorDialog::TableContextPopup));
}

// Remembers the column for the menu's handlers, which run later and are not told where the click
// was. A click on the ID column or on the empty part of the header gives null, which disables the
// commands that need a language.
void TORVOSELocalizationsEditorDialog::PrepareLanguagesMenu(TNUXTreeListColumn* AColumn)
{
    FMenuTarget = AColumn && AColumn->Index() != LocalizationsIDColumn ? AColumn : nullptr;
    miExport->SetEnabled(FMenuTarget && tlTable->RootNode()->ChildrenCount() > 0);
    miLanguageRename->SetEnabled(FMenuTarget != nullptr);
    // The count includes the ID column, so 3 means two languages and one may go, while 2 means the
    // last one.
    miLanguageRemove->SetEnabled(FMenuTarget && VisibleColumnCount() > 2);
}

void TORVOSELocalizationsEditorDialog::TableContextPopup(TObject*, TPoint AMousePos, bool& AHandled)
{
    AHandled = true;
    // The hit test holds the result for one position, so it is brought to the click before it is
    // read below.
    tlTable->SubClass()->Controller()->UpdateHitTest(AMousePos);
    TNUXTreeListSubClassHitTest* hit = tlTable->HitTest();
    const TPoint screen = tlTable->ClientToScreen(AMousePos);
    if (hit->HitAtColumnBar() || hit->HitAtColumn()) {
        PrepareLanguagesMenu(hit->HitAtColumn() ? hit->Column() : nullptr);
        pmLanguages->Popup(screen.X, screen.Y);
        return;
    }
    miLineRemove->SetEnabled(tlTable->HasSelection());
    pmLines->Popup(screen.X, screen.Y);
}

void TORVOSELocalizationsEditorDialog::EditLineClick(TObject*)
{
    // Walks the columns in the order they are drawn, not by index, because dragging can change it.
    // Editing opens in the first visible language column, and the ID column is passed over
    // wherever it stands.
    for (Integer i = 0; i < tlTable->Columns()->DrawingItems()->Count(); ++i)
        if (TNUXTreeListColumn* column = tlTable->Columns()->ItemsByDrawingIndex(i);
            column->Visible() && column->Index() != LocalizationsIDColumn) {
            tlTable->StartEditing(column);
            return;
        }
}

void TORVOSELocalizationsEditorDialog::ImportClick(TObject*)
{
    TPYXObjectPtr<TNUXFileDialog> dialog(New<TNUXFileDialog>(this));
    dialog->SetFilter(Format(u"ORVO Localizations (*%s;)|*%s;", {LocalizationsExt, LocalizationsExt}));
    if (dialog->Execute(false, Handle()))
        ImportFile(dialog->FileName());
}

void TORVOSELocalizationsEditorDialog::ExportClick(TObject*)
{
    if (!FMenuTarget)
        return;
    TPYXObjectPtr<TNUXFileDialog> dialog(New<TNUXFileDialog>(this));
    dialog->SetFilter(Format(u"ORVO Localizations (*%s;)|*%s;", {LocalizationsExt, LocalizationsExt}));
    dialog->SetSaveDialogAutoExt(true);
    // Suggests the language's own name, such as "English.lng", as the file name.
    dialog->SetFileName(FMenuTarget->Caption() + LocalizationsExt);
    if (dialog->Execute(true, Handle()))
        ExportColumn(FMenuTarget, dialog->FileName());
}

void TORVOSELocalizationsEditorDialog::RenameLanguageClick(TObject*)
{
    if (!FMenuTarget)
        return;
    UnicodeString name = FMenuTarget->Caption();
    // The lambda checks the typed text, while RenameLanguage checks and trims it again, so it can
    // be called without this dialog.
    if (TNUXInputQueryDialog::Execute(Caption(), ReadLocalizedString(SConfigSection, u"L2", u"Language:"), name,
                                      this, [this](TObject*, Integer, const UnicodeString& AText, bool& AValid) {
                                          AValid = IsRenamedLanguageNameValid(AText);
                                      }))
        RenameLanguage(FMenuTarget, name);
}

void TORVOSELocalizationsEditorDialog::Localize()
{
    TNUXLocalizableForm::Localize();
    const UnicodeString pattern =
        ReadLocalizedString(SConfigSection, u"W1", u"Skin texts refer to a line as %s");
    // The reference is filled in as an argument, so a translated pattern needs just its %s and
    // cannot alter the syntax shown to the user.
    W1->SetCaption(Format(pattern, {UnicodeString(u"@Lng:ID;")}));
}

// --- Execute and loading -------------------------------------------------------------------------

TORVOSELocalizationsEditorDialog* TORVOSELocalizationsEditorDialog::Instance() { return GLocalizationsDialog; }

// Loads the skin only when the window is created. A further call brings the open window to the
// front and leaves its unapplied edits alone. The owner is the control behind the handle or, if
// there is none, the application.
void TORVOSELocalizationsEditorDialog::Execute(HWND AOwnerWnd)
{
    if (!GLocalizationsDialog) {
        TComponent* owner = FindControl(AOwnerWnd);
        GLocalizationsDialog = New<TORVOSELocalizationsEditorDialog>(owner ? owner : static_cast<TComponent*>(Application));
        GLocalizationsDialog->LoadFromRunningSkin();
    }
    GLocalizationsDialog->Show();
    GLocalizationsDialog->BringToFront();
}

// Builds the columns in alphabetical order, ignoring case. The order of steps matters: a column
// must exist before its texts load, and all of them before the stored table layout is read.
void TORVOSELocalizationsEditorDialog::LoadFromRunningSkin()
{
    IORVOSESkinLocalizations* skin = ORVOSESkinLocalizations();
    TPYXCustomLocalizations* localizations = skin ? skin->CustomLocalizations() : nullptr;
    std::vector<UnicodeString> names = skin ? skin->LanguageNames() : std::vector<UnicodeString>();
    std::sort(names.begin(), names.end(),
              [](const UnicodeString& a, const UnicodeString& b) { return CompareText(a, b) < 0; });
    for (const UnicodeString& name : names) {
        AddLanguage(name);
        // A language without a document still gets its column, which then adds no texts.
        if (TNUXIniFile* document = localizations ? localizations->Find(name) : nullptr)
            LoadColumn(LanguageColumn(LanguageOf(name)), document);
    }
    // A skin without languages starts with an empty English column, so there is always one to type
    // into.
    if (names.empty())
        AddLanguage(u"English.lng");
    const UnicodeString defaultLanguage = localizations ? localizations->DefaultLanguage() : UnicodeString();
    cbLanguages->SetText(LanguageOf(defaultLanguage.empty() ? UnicodeString(u"English.lng") : defaultLanguage));
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        tlTable->ConfigLoad(config, SConfigSection, u"Table");
    // Sorting after ConfigLoad makes the table open in ID order whatever the stored layout says.
    tlTable->SortBy(tlTable->Columns()->GetItem(LocalizationsIDColumn), sdAscending, true);
    UpdateMaxID();
    // Has to come last, because AddLanguage marks the dialog as modified for each column it adds.
    SetModified(false);
}

// Starts behind the ID column and compares captions exactly, including case. With AVisibleOnly
// false it also finds languages that were removed, since those columns are merely hidden.
TNUXTreeListColumn* TORVOSELocalizationsEditorDialog::LanguageColumn(const UnicodeString& AName,
                                                                      bool AVisibleOnly) const
{
    TNUXTreeListColumns* columns = tlTable->Columns();
    for (Integer i = LocalizationsIDColumn + 1; i < columns->Count(); ++i)
        if (columns->GetItem(i)->Caption() == AName && (!AVisibleOnly || columns->GetItem(i)->Visible()))
            return columns->GetItem(i);
    return nullptr;
}

Integer TORVOSELocalizationsEditorDialog::VisibleColumnCount() const
{
    Integer n = 0;
    // Adds 1 for each visible column, the ID column included.
    for (Integer i = 0; i < tlTable->Columns()->Count(); ++i)
        n += tlTable->Columns()->GetItem(i)->Visible();
    return n;
}

bool TORVOSELocalizationsEditorDialog::AddLanguage(const UnicodeString& AName)
{
    const UnicodeString name = LanguageOf(AName);
    // A removed language still has its hidden column. Adding the same name again shows that column
    // with the texts it had, instead of making a second one. A name already on screen gives false
    // and changes nothing.
    if (TNUXTreeListColumn* column = LanguageColumn(name, false)) {
        if (column->Visible())
            return false;
        column->SetVisible(true);
    } else {
        tlTable->Columns()->Add(name)->SetWidth(200);
    }
    cbLanguages->Items()->Add(name);
    SetModified(true);
    return true;
}

TNUXTreeListNode* TORVOSELocalizationsEditorDialog::FindRow(const UnicodeString& AID) const
{
    TNUXTreeListNode* root = tlTable->RootNode();
    // IDs are compared as text, so "7" and "07" are two different lines.
    for (Integer i = 0; i < root->ChildrenCount(); ++i)
        if (root->Children(i)->Values(LocalizationsIDColumn) == AID)
            return root->Children(i);
    return nullptr;
}

void TORVOSELocalizationsEditorDialog::LoadColumn(TNUXTreeListColumn* AColumn, TNUXIniFile* ADocument)
{
    if (!AColumn)
        return;
    tlTable->BeginUpdate();
    try {
        ADocument->ReadKeys(SSection, [&](const UnicodeString& AKey) {
            TNUXTreeListNode* row = FindRow(AKey);
            if (!row)
                row = tlTable->RootNode()->AddChild({AKey});
            row->SetValues(AColumn->Index(), ADocument->ReadString(SSection, AKey, UnicodeString()));
        });
    } catch (...) {
        // The update must end before the exception goes on, or the table would stay locked.
        tlTable->EndUpdate();
        throw;
    }
    tlTable->EndUpdate();
}

void TORVOSELocalizationsEditorDialog::WriteColumn(TNUXTreeListColumn* AColumn, TNUXIniFile* ADocument)
{
    // Starts from an empty section, so lines removed from the table do not survive in a document
    // that had them. Other sections are not touched.
    ADocument->DeleteSection(SSection);
    TNUXTreeListNode* root = tlTable->RootNode();
    for (Integer i = 0; i < root->ChildrenCount(); ++i) {
        TNUXTreeListNode* row = root->Children(i);
        const UnicodeString text = row->Values(AColumn->Index());
        // Empty cells are not written. A line that is empty in every language therefore leaves no
        // trace in the documents and is gone at the next load.
        if (!text.empty())
            ADocument->WriteString(SSection, row->Values(LocalizationsIDColumn), text);
        else
            ADocument->DeleteKey(SSection, row->Values(LocalizationsIDColumn));
    }
}

// Finds the highest numeric ID. IDs that are not numbers count as 0, so 1, 7 and "x" give 7; an
// empty table gives 0, and the first line added becomes 1.
void TORVOSELocalizationsEditorDialog::UpdateMaxID()
{
    FMaxID = 0;
    TNUXTreeListNode* root = tlTable->RootNode();
    for (Integer i = 0; i < root->ChildrenCount(); ++i)
        FMaxID = std::max(FMaxID, LineIDValue(root->Children(i)->Values(LocalizationsIDColumn)));
}

void TORVOSELocalizationsEditorDialog::SetModified(bool AValue)
{
    FModified = AValue;
    btnApply->SetEnabled(AValue);
}

// --- Lines and languages ---------------------------------------------------------------------------

void TORVOSELocalizationsEditorDialog::AddLine()
{
    // Takes the ID after the highest numeric one: with FMaxID at 7 the new line is "8". FMaxID
    // moves along, so the next call needs no new search.
    TNUXTreeListNode* row = tlTable->RootNode()->AddChild({IntToStr(++FMaxID)});
    tlTable->SetFocusedNode(row);
    SetModified(true);
    // Editing starts in the first language column on screen.
    for (Integer i = 0; i < tlTable->Columns()->DrawingItems()->Count(); ++i) {
        TNUXTreeListColumn* column = tlTable->Columns()->ItemsByDrawingIndex(i);
        if (column->Visible() && column->Index() != LocalizationsIDColumn) {
            // An editor needs a window on screen. Without one the line is still added and focused.
            if (HandleAllocated() && Visible())
                tlTable->StartEditing(column);
            break;
        }
    }
}

void TORVOSELocalizationsEditorDialog::RemoveSelectedLines()
{
    // The rows are collected first, because freeing one changes the selection that the loop reads.
    // NodeDeleted then updates FMaxID and the modified flag.
    std::vector<TNUXTreeListNode*> rows;
    for (Integer i = 0; i < tlTable->SelectedCount(); ++i)
        rows.push_back(tlTable->Selected(i));
    for (TNUXTreeListNode* row : rows)
        Free(row);
}

void TORVOSELocalizationsEditorDialog::NodeDeleted(TObject*, TNUXTreeListNode*)
{
    // Rows freed while the dialog is being destroyed are not edits, and the controls used below
    // may be on their way out.
    if (IsDestroying())
        return;
    UpdateMaxID();
    SetModified(true);
}

bool TORVOSELocalizationsEditorDialog::IsNewLanguageNameValid(const UnicodeString& AName) const
{
    const UnicodeString name = Trim(AName);
    return !name.empty() && cbLanguages->IndexOf(name) < 0; // IndexOf ignores case
}

bool TORVOSELocalizationsEditorDialog::IsRenamedLanguageNameValid(const UnicodeString& AName) const
{
    const UnicodeString name = Trim(AName);
    if (name.empty())
        return false;
    // Compares exactly, unlike the check for new names. So "english" can be renamed to "English",
    // while the unchanged name is refused.
    for (Integer i = 0; i < cbLanguages->Items()->Count(); ++i)
        if (cbLanguages->Items()->Strings(i) == name)
            return false;
    return true;
}

bool TORVOSELocalizationsEditorDialog::RenameLanguage(TNUXTreeListColumn* AColumn, const UnicodeString& ANewName)
{
    if (!AColumn || !IsRenamedLanguageNameValid(ANewName))
        return false;
    const UnicodeString name = Trim(ANewName);
    // The list entry is found by the column's old caption, so this has to happen before the
    // caption changes.
    const Integer index = cbLanguages->Items()->IndexOf(AColumn->Caption());
    const Integer selected = cbLanguages->ItemIndex();
    if (index >= 0)
        cbLanguages->Items()->SetStrings(index, name);
    // Selects the entry again so that the combo box shows the new name, which Apply reads as the
    // default language. The test of index is needed because both values are -1 when nothing is
    // selected and the name is not in the list.
    if (selected == index && index >= 0)
        cbLanguages->SetItemIndex(index);
    AColumn->SetCaption(name);
    SetModified(true);
    return true;
}

void TORVOSELocalizationsEditorDialog::RemoveLanguage(TNUXTreeListColumn* AColumn)
{
    // The ID column and one language stay.
    if (!AColumn || AColumn->Index() == LocalizationsIDColumn || VisibleColumnCount() <= 2)
        return;
    const Integer index = cbLanguages->Items()->IndexOf(AColumn->Caption());
    if (index >= 0) {
        cbLanguages->Items()->Delete(index);
        // Selects the entry that moved into the gap, or the last one. Of three languages, removing
        // the entry at 0 selects 0, and removing the one at 2 selects min(2, 1) = 1.
        cbLanguages->SetItemIndex(std::max(0, std::min(index, cbLanguages->Items()->Count() - 1)));
    }
    // Hiding is enough, as Apply skips hidden columns, and it lets AddLanguage bring the texts
    // back.
    AColumn->SetVisible(false);
    SetModified(true);
}

void TORVOSELocalizationsEditorDialog::AddLanguageClick(TObject*)
{
    UnicodeString name;
    if (TNUXInputQueryDialog::Execute(Caption(), ReadLocalizedString(SConfigSection, u"L2", u"Language:"), name,
                                      this, [this](TObject*, Integer, const UnicodeString& AText, bool& AValid) {
                                          AValid = IsNewLanguageNameValid(AText);
                                      }))
        AddLanguage(Trim(name));
}

void TORVOSELocalizationsEditorDialog::ImportFile(const UnicodeString& AFileName)
{
    const UnicodeString name = LanguageOf(AFileName);
    // Asks only when the language already has a column; any answer but Yes leaves the table as it
    // was.
    if (LanguageColumn(name) &&
        NUXMessageBox(Handle(), ReadLocalizedString(SConfigSection, u"L3", u"Replace the texts of this language?"),
                      Caption(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // For a language already on screen this returns false and does nothing, which is fine here:
    // the column exists either way when LoadColumn needs it.
    AddLanguage(name);
    TPYXObjectPtr<TNUXIniFile> document(New<TNUXIniFile>(AFileName));
    LoadColumn(LanguageColumn(name), document.get());
    // The file may bring IDs above the current maximum, and AddLine must not hand those out again.
    UpdateMaxID();
    SetModified(true);
}

bool TORVOSELocalizationsEditorDialog::ExportColumn(TNUXTreeListColumn* AColumn, const UnicodeString& AFileName)
{
    TPYXObjectPtr<TNUXIniFile> document(New<TNUXIniFile>());
    // An existing file is read first so that its other sections survive the export; WriteColumn
    // replaces just the section with the texts.
    if (FileExists(AFileName))
        document->LoadFromFile(AFileName);
    WriteColumn(AColumn, document.get());
    UnicodeString error;
    try {
        // Saving can fail by returning false or by an exception. Both end up in error, so a single
        // message box below reports either.
        if (!document->SaveToFile(AFileName))
            error = u"Cannot create a file beside " + AFileName;
    } catch (const Exception& e) {
        error = e.Message();
    }
    if (error.empty())
        return true;
    NUXMessageBox(Handle(), error, Caption(), MB_ICONERROR);
    return false;
}

void TORVOSELocalizationsEditorDialog::Apply()
{
    IORVOSESkinLocalizations* skin = ORVOSESkinLocalizations();
    // With no skin to write to, the modified flag stays set and the edits remain pending.
    if (!skin || !skin->CustomLocalizations())
        return;
    TPYXCustomLocalizations* localizations = skin->CustomLocalizations();
    // The documents are rebuilt from nothing, which is how removed and renamed languages lose
    // their old ones.
    localizations->Clear();
    for (Integer i = LocalizationsIDColumn + 1; i < tlTable->Columns()->Count(); ++i) {
        TNUXTreeListColumn* column = tlTable->Columns()->GetItem(i);
        if (column->Visible())
            WriteColumn(column, localizations->Add(column->Caption()));
    }
    localizations->SetDefaultLanguage(cbLanguages->Text() + LocalizationsExt);
    // Comes after all documents and the default language are in place, since the skin takes its
    // texts from them.
    skin->Relocalize();
    SetModified(false);
}

// For the ID column, reporting the request as handled while returning no editor keeps the cell
// closed. For other columns AHandled is false, which leaves the editor to the table.
TComponent* TORVOSELocalizationsEditorDialog::EditCreate(TObject*, const TNUXInplaceInfo& AParams, bool& AHandled)
{
    // Line IDs are not edited.
    AHandled = AParams.ColumnIndex == LocalizationsIDColumn;
    return nullptr;
}

void TORVOSELocalizationsEditorDialog::EditApply(TObject*, Integer, Integer, UnicodeString&)
{
    // Any edit that is applied counts as a change; the old and new texts are not compared.
    SetModified(true);
}

// --- Closing -----------------------------------------------------------------------------------------

void TORVOSELocalizationsEditorDialog::OKClick(TObject*)
{
    Apply();
    // Keeps CloseQuery from asking about changes when Apply had no skin to write to and left
    // FModified set. It is reset after Close, so that if the inherited CloseQuery refuses, a later
    // attempt asks again.
    FClosingWithOK = true;
    Close();
    FClosingWithOK = false;
}

bool TORVOSELocalizationsEditorDialog::CloseQuery()
{
    // The inherited check goes first, so no question is shown for a close that is refused anyway.
    if (!TNUXLocalizableForm::CloseQuery())
        return false;
    if (!FModified || FClosingWithOK)
        return true;
    const UnicodeString question =
        ReadLocalizedMessage(4).empty() ? u"Apply the changes?" : ReadLocalizedMessage(4);
    // Yes applies and closes, No closes and drops the edits. Cancel, or any other result, keeps
    // the window open.
    switch (NUXMessageBox(Handle(), question, Caption(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: Apply(); return true;
    case IDNO: return true;
    default: return false;
    }
}

void TORVOSELocalizationsEditorDialog::DoClose(TCloseAction& Action)
{
    TNUXLocalizableForm::DoClose(Action);
    // Set after the inherited call so that it has the last word. Closing frees the window instead
    // of hiding it, and the next Execute loads the skin afresh.
    Action = caFree;
}
