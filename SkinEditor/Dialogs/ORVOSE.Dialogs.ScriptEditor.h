#pragma once
// The script editor: a modal code editor for one skin script. It edits a
// copy of the script, compiles it on request and shows the compiler's
// verdict, imports and exports "*.script" files, and completes code from
// what the script engine has registered, the running skin's named objects
// and resources, and the language's keywords.
#include <functional>
#include <vector>

#include "NUX/UI/NUX.UI.Forms.h"

class TAction;
class TActionList;
class TCodeCompletionProposal;
class TCodeEdit;
class TNUXButton;
class TNUXLabel;
class TNUXPopupMenu;
class TNUXValidationLabel;
class TPascalHighlighter;
class TPYXScript;
struct TScriptFunction;

DECLARE_ENUM(TAutoCompleteOption, acoResources, acoObjects, acoFunctions, acoTypes, acoKeywords)
using TAutoCompleteOptions = TSet<TAutoCompleteOption>;

// One completion entry. Kind: 0 a text, 1 a skin object or resource, 2 a
// registered function, 3 a registered type or class, 4 a keyword.
struct TAutoCompleteItem {
    Integer Kind = 0;
    UnicodeString Text; // as listed: the columns split by "\column{}"
    UnicodeString Name; // the text, the object's name or ID, the keyword
    const TScriptFunction* Function = nullptr;
};
using TAutoCompleteList = std::vector<TAutoCompleteItem>;

class TAutoCompleteHelper {
public:
    TAutoCompleteHelper() = delete;
    // What to offer after the token before the caret.
    static TAutoCompleteOptions GetOptions(const UnicodeString& APrevToken);
    // Replaces the list: entries sorted by kind, then by list text.
    static void Populate(TAutoCompleteList& AList, TAutoCompleteOptions AOptions);
    // The text an entry inserts.
    static UnicodeString GetValue(const TAutoCompleteList& AList, Integer AIndex);
};

// The script files' text: UTF-8 with a byte-order mark when written; read
// by their mark, else as UTF-8 when valid, else in the language's code page.
// Raises for files of more than 16 MB.
UnicodeString ORVOSELoadScriptFile(const UnicodeString& AFileName);
// Written atomically; the old file stays when anything fails.
void ORVOSESaveScriptFile(const UnicodeString& AFileName, const UnicodeString& AText);

class TORVOSEScriptEditorForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEScriptEditorForm, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SSection = u"ORVOSEScriptEditorForm";
    // The settings command gets the editor's window as owner.
    using TCustomizeSettingsProc = std::function<void(HWND AOwnerWnd)>;

    explicit TORVOSEScriptEditorForm(TComponent* AOwner);
    void BeforeDestruction() override;

    // True when closed with OK: then the script holds the edited source.
    bool Execute(TPYXScript* AScript, const UnicodeString& ATitle, const TCustomizeSettingsProc& ACustomize = {});
    // A dialog of its own for one call, owned by the window's control.
    static bool Edit(HWND AOwnerWnd, TPYXScript* AScript, const UnicodeString& ATitle,
                     const TCustomizeSettingsProc& ACustomize = {});

    // The edited copy while Execute runs, else nil.
    TPYXScript* Script() const { return FScript; }
    // The memo's text into the copy, then its compile; an error is shown
    // and puts the caret at its place.
    void Compile();
    void ImportFile(const UnicodeString& AFileName);
    void ExportFile(const UnicodeString& AFileName);
    // Cut and Copy with a selection, Paste when the memo can paste.
    void UpdateContextActions();
    // What the completion offers now, as shown.
    const TAutoCompleteList& CompletionItems() const { return FItems; }

    TCodeEdit* synMemo;
    TPascalHighlighter* synPascal;
    TCodeCompletionProposal* synAutoComplite;
    TNUXPopupMenu* pmContext;
    TActionList* alActions;
    TAction* acCut;
    TAction* acCopy;
    TAction* acPaste;
    TAction* acCompile;
    TAction* acImport;
    TAction* acExport;
    TNUXLabel* lbAutoCompleteNotes;
    TNUXValidationLabel* lbValidationStatus;
    TNUXButton* btnApply;
    TNUXButton* btnClose;
    TNUXButton* btnCompile;
    TNUXButton* btnImport;
    TNUXButton* btnExport;
    TNUXButton* btnParams;

protected:
    void Localize() override;

private:
    void CreateControls();
    void ShowCompileState();
    // The memo's text as the compiler sees it: where the trimmed source's
    // line and column lie in the memo.
    TPoint MemoPosition(Integer ALine, Integer AColumn) const;

    void MemoChange(TObject*);
    void CompletionExecute(TObject* Sender, bool& CanExecute);
    void CompletionChoose(TObject* Sender, Integer AIndex, UnicodeString& AValue, bool& AHandled);
    void CompletionAfterChoose(TObject* Sender, const UnicodeString& AValue, TPoint AStart);
    void ContextPopup(TObject*) { UpdateContextActions(); }
    void CutExecute(TObject*);
    void CopyExecute(TObject*);
    void PasteExecute(TObject*);
    void CompileExecute(TObject*) { Compile(); }
    void ImportExecute(TObject*);
    void ExportExecute(TObject*);
    void ParamsClick(TObject*);

    TPYXScript* FScript = nullptr;
    TAutoCompleteList FItems;
    UnicodeString FCaptionFormat;
    UnicodeString FErrorMessage;
    TCustomizeSettingsProc FCustomize;
    bool FLoading = false;
};
