#pragma once
// The skin's own texts as one table: a row per line ID, a column per
// language; Apply makes them the running skin's custom localizations and
// re-localizes its windows. Skin texts refer to a line as "@Lng:<ID>;".
#include <vector>

#include "NUX/UI/NUX.UI.Forms.h"

class TNUXButton;
class TNUXComboBox;
class TNUXIniFile;
class TNUXLabel;
class TNUXPopupMenu;
class TMenuItem;
class TNUXTreeList;
class TNUXTreeListColumn;
class TNUXTreeListNode;
class TPYXCustomLocalizations;

// What the dialog needs of the skin runtime.
class IORVOSESkinLocalizations {
public:
    virtual ~IORVOSESkinLocalizations() = default;
    // The running skin's custom localizations.
    virtual TPYXCustomLocalizations* CustomLocalizations() = 0;
    // Their file names ("English.lng"), which the localizations do not list.
    virtual std::vector<UnicodeString> LanguageNames() = 0;
    // The default and current-language documents merged into the program's
    // language data, and every skin window localized again.
    virtual void Relocalize() = 0;
};
// Nil while no runtime offers them.
IORVOSESkinLocalizations* ORVOSESkinLocalizations();
void SetORVOSESkinLocalizations(IORVOSESkinLocalizations* AValue);

class TORVOSELocalizationsEditorDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSELocalizationsEditorDialog, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SConfigSection = u"ORVOSELocalizationsEditor";
    static constexpr const char16_t* SSection = u"SkinCustoms";

    explicit TORVOSELocalizationsEditorDialog(TComponent* AOwner);
    // Saves the table's column state and the position, and forgets the one
    // open dialog.
    void BeforeDestruction() override;

    // One dialog at a time, non-modal, loaded from the running skin.
    static void Execute(HWND AOwnerWnd);
    // The open dialog, else nil.
    static TORVOSELocalizationsEditorDialog* Instance();

    void LoadFromRunningSkin();
    // False when a visible column of that language exists already.
    bool AddLanguage(const UnicodeString& AName);
    void LoadColumn(TNUXTreeListColumn* AColumn, TNUXIniFile* ADocument);
    // Section "SkinCustoms" replaced by the column's non-empty cells.
    void WriteColumn(TNUXTreeListColumn* AColumn, TNUXIniFile* ADocument);
    void AddLine();
    void RemoveSelectedLines();
    bool RenameLanguage(TNUXTreeListColumn* AColumn, const UnicodeString& ANewName);
    void RemoveLanguage(TNUXTreeListColumn* AColumn);
    // After the question when the language is shown already.
    void ImportFile(const UnicodeString& AFileName);
    // Saved atomically; a failure is shown and leaves the file as it was.
    bool ExportColumn(TNUXTreeListColumn* AColumn, const UnicodeString& AFileName);
    void Apply();

    // Validators of the input dialogs.
    bool IsNewLanguageNameValid(const UnicodeString& AName) const;
    bool IsRenamedLanguageNameValid(const UnicodeString& AName) const;

    // The visible column of that language (no extension), else nil.
    TNUXTreeListColumn* LanguageColumn(const UnicodeString& AName, bool AVisibleOnly = true) const;
    Integer MaxID() const { return FMaxID; }
    bool Modified() const { return FModified; }
    Integer VisibleColumnCount() const;

    TNUXTreeList* tlTable;
    TNUXComboBox* cbLanguages;
    TNUXButton* btnAddLanguage;
    TNUXButton* btnAddLine;
    TNUXButton* btnApply;
    TNUXButton* btnOK;
    TNUXButton* btnCancel;
    TNUXLabel* W1;
    TNUXPopupMenu* pmLines;
    TNUXPopupMenu* pmLanguages;
    TMenuItem* miExport;
    TMenuItem* miLanguageRename;
    TMenuItem* miLanguageRemove;
    TMenuItem* miLineRemove;
    // The language column the column menu was opened on, else nil.
    TNUXTreeListColumn* MenuTarget() const { return FMenuTarget; }
    // As the menu is opened over the column bar (AColumn nil: no language).
    void PrepareLanguagesMenu(TNUXTreeListColumn* AColumn);

protected:
    // Escape is Cancel, which closes it (asking to apply changes first).
    bool CanCloseByEscape() override { return true; }
    bool CloseQuery() override;
    void DoClose(TCloseAction& Action) override;
    void Localize() override;

private:
    void CreateControls();
    void SetModified(bool AValue);
    void UpdateMaxID();
    TNUXTreeListNode* FindRow(const UnicodeString& AID) const;

    void AddLanguageClick(TObject*);
    void AddLineClick(TObject*) { AddLine(); }
    void ApplyClick(TObject*) { Apply(); }
    void OKClick(TObject*);
    void CancelClick(TObject*) { Close(); }
    void LanguagesChange(TObject*) { SetModified(true); }
    void EditApply(TObject*, Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue);
    void NodeDeleted(TObject*, TNUXTreeListNode*);
    void TableContextPopup(TObject*, TPoint AMousePos, bool& AHandled);
    void EditLineClick(TObject*);
    void RemoveLinesClick(TObject*) { RemoveSelectedLines(); }
    void ImportClick(TObject*);
    void ExportClick(TObject*);
    void RenameLanguageClick(TObject*);
    void RemoveLanguageClick(TObject*) { RemoveLanguage(FMenuTarget); }
    TComponent* EditCreate(TObject*, const TNUXInplaceInfo& AParams, bool& AHandled);

    Integer FMaxID = 0;
    bool FModified = false;
    bool FClosingWithOK = false;
    TNUXTreeListColumn* FMenuTarget = nullptr;
};
