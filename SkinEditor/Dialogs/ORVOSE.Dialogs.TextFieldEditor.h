#pragma once
// The text-field editor: a modal editor of a skin object's text property
// with a live preview, completion entries that insert references to the
// skin's own localization texts and, where the property supports
// formatting, tag codes ("[B]...[/B]", "[COLOR=...]...[/COLOR]", ...), which
// the memo then colours with the tag-code highlighter.
#include <vector>

#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/classes/Units.h"
#include "platform/codeedit/CodeHighlighter.h"

class TAction;
class TActionList;
class TCodeCompletionProposal;
class TCodeEdit;
class TNUXBBLabel;
class TNUXButton;
class TNUXLabel;
class TNUXPanel;
class TNUXPopupMenu;
class TNUXSplitter;

// Registers the tag-code highlighter.
extern const TUnit ORVOSEDialogsTextFieldEditorUnit;

DECLARE_ENUM(TbbTokenKind, bbtkNull, bbtkText, bbtkCode, bbtkParam, bbtkParamSeparator, bbtkURL, bbtkAutoURL,
             bbtkAutoURLInParam)
DECLARE_ENUM(TSynHelperHighlighterTheme, hhtDefault, httBlend, httUltraBlend)

class TSynHelperHighlighter : public TCodeHighlighter {
    DECLARE_CLASS(TSynHelperHighlighter, TCodeHighlighter)
public:
    explicit TSynHelperHighlighter(TComponent* AOwner);

    UnicodeString LanguageName() const override { return u"HelperCodes"; }
    UnicodeString FriendlyLanguageName() const override { return u"Helper Codes Highlighter"; }
    UnicodeString SampleSource() const override { return u"[code=param data]text[/code]"; }

    void Next() override;
    Integer GetTokenKind() const override { return FToken; }
    TCodeHighlighterAttributes* GetTokenAttribute() const override;
    bool IsIdentChar(char16_t C) const override;

    TSynHelperHighlighterTheme Theme() const { return FTheme; }
    void SetTheme(TSynHelperHighlighterTheme AValue);

    TCodeHighlighterAttributes* CodeAttr() const { return FCodeAttr; }
    TCodeHighlighterAttributes* AutoUrlAttr() const { return FAutoUrlAttr; }
    TCodeHighlighterAttributes* ParamAttr() const { return FParamAttr; }
    TCodeHighlighterAttributes* DefaultAttr() const { return FDefaultAttr; }
    // The tag whose parameter is being scanned.
    const UnicodeString& LastCode() const { return FLastCode; }

private:
    void ApplyTheme();
    // Every token but the separator forgets the tag.
    void SetToken(TbbTokenKind AToken);

    TCodeHighlighterAttributes* FCodeAttr;
    TCodeHighlighterAttributes* FAutoUrlAttr;
    TCodeHighlighterAttributes* FParamAttr;
    TCodeHighlighterAttributes* FDefaultAttr;
    TbbTokenKind FToken = bbtkNull;
    UnicodeString FLastCode;
    TSynHelperHighlighterTheme FTheme = hhtDefault;
};

// A completion entry of the text-field editor: in the inserted text "|"
// stands for the caret, or for the selected text.
struct TORVOSETextFieldCompletion {
    UnicodeString ListText;
    UnicodeString InsertText;
};

class TORVOSETextFieldEditorDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSETextFieldEditorDialog, TNUXLocalizableForm)
public:
    explicit TORVOSETextFieldEditorDialog(TComponent* AOwner);
    void BeforeDestruction() override;

    // True on OK, and then AText is the memo's text.
    static bool Execute(HWND AOwnerWnd, const UnicodeString& ACaption, bool AIsFormattingSupported,
                        UnicodeString& AText);
    void Load(const UnicodeString& ACaption, bool AIsFormattingSupported, const UnicodeString& AText);
    // The preview of the memo's text.
    void UpdatePreview();
    // Inserts an entry's text as choosing it does.
    void InsertCompletion(const UnicodeString& AInsertText);
    void UpdateContextActions();

    bool IsFormattingSupported() const { return FIsFormattingSupported; }
    const std::vector<TORVOSETextFieldCompletion>& Completions() const { return FCompletions; }

    TCodeEdit* SynEdit;
    TCodeCompletionProposal* SynCompletionProposal;
    TNUXPopupMenu* pmContext;
    TNUXPanel* pnlPreview;
    TNUXLabel* lbPlainPreview;
    TNUXBBLabel* lbFormattedPreview;
    TNUXSplitter* spPreview;
    TNUXLabel* lbAutoCompleteNotes;
    TNUXButton* btnOK;
    TNUXButton* btnCancel;
    TActionList* alActions;
    TAction* acApply;
    TAction* acClose;
    TAction* acCut;
    TAction* acCopy;
    TAction* acPaste;

protected:
    void Localize() override;

private:
    void CreateControls();
    void AddCompletions();

    void MemoChange(TObject*) { UpdatePreview(); }
    void CompletionExecute(TObject* Sender, bool& CanExecute);
    void CompletionChoose(TObject* Sender, Integer AIndex, UnicodeString& AValue, bool& AHandled);
    void ContextPopup(TObject*) { UpdateContextActions(); }
    void OKClick(TObject*);
    void CancelClick(TObject*);
    void ApplyExecute(TObject*);
    void CloseExecute(TObject*);
    void CutExecute(TObject*);
    void CopyExecute(TObject*);
    void PasteExecute(TObject*);

    bool FIsFormattingSupported = false;
    UnicodeString FBaseCaption;
    std::vector<TORVOSETextFieldCompletion> FCompletions;
};
