/*
 * Lets the user edit one text field of a skin in a modal dialog, with tag highlighting, code
 * completion and a live preview. Execute builds a fresh dialog, Load fills it, and the memo's text
 * goes back to the caller only when the dialog closes with OK. FIsFormattingSupported, set in
 * Load, decides whether tags are highlighted, offered as completions and rendered in the preview.
 * Completions live in FCompletions, whose order must match the proposal's own list, because a
 * choice comes back as an index. The highlighter splits a line into tokens by calls to Next, each
 * of which depends on the token before it.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextFieldEditor.h"

#include <algorithm>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Controls/NUX.UI.Labels.BB.h"
#include "NUX/Controls/NUX.UI.Splitter.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/codeedit/CodeCompletion.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

IMPLEMENT_CLASS(TSynHelperHighlighter)
IMPLEMENT_CLASS(TORVOSETextFieldEditorDialog)

const TUnit ORVOSEDialogsTextFieldEditorUnit{
    "ORVOSE.Dialogs.TextFieldEditor", [] { RegisterCodeHighlighter(TSynHelperHighlighter::StaticClass()); }, nullptr};

namespace {
// The characters an automatic link runs over after its "?".
bool IsHelperUrlChar(char16_t C)
{
    // ASCII letters, digits, dot and underscore only, so a slash, a hyphen or a space ends the
    // link.
    return C == u'.' || C == u'_' || (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

// Styles and colours of the three themed attributes. The rows are filled by position, so
// reordering these fields means reordering every row as well.
struct THelperThemeRow {
    TFontStyles AutoUrlStyle;
    COLORREF AutoUrl;
    TFontStyles CodeStyle;
    COLORREF Code;
    TFontStyles ParamStyle;
    COLORREF Param;
};

const THelperThemeRow& HelperThemeRow(TSynHelperHighlighterTheme ATheme)
{
    // Indexed by the theme's ordinal: the rows must follow the order of the enumeration, and a new
    // theme needs a row of its own here.
    static const THelperThemeRow rows[] = {
        {{fsUnderline}, RGB(0, 0, 255), {fsBold}, RGB(0, 0, 128), {fsBold}, RGB(128, 0, 0)},
        {{}, RGB(31, 71, 163), {fsBold}, RGB(128, 128, 128), {}, RGB(128, 0, 0)},
        {{}, RGB(164, 192, 244), {fsBold}, RGB(192, 192, 192), {}, RGB(128, 0, 0)},
    };
    return rows[size_t(ATheme)];
}

// Where a text inserted at AStart ends.
TPoint TextFieldEndOf(TPoint AStart, const UnicodeString& AText)
{
    // X is a zero-based column and Y a line. From {3, 1} the text "ab", CR LF, "c" runs through
    // {5, 1} and {0, 2} to {1, 2}.
    TPoint end = AStart;
    for (size_t i = 0; i < AText.size(); ++i) {
        const char16_t c = AText[i];
        if (c == u'\r' || c == u'\n') {
            // CR LF is one line break; without skipping the LF, it would be counted as two lines.
            if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            end = {0, end.Y + 1};
        } else
            ++end.X;
    }
    return end;
}

// Runs parallel to TextFieldFormatTags: AddCompletions takes caption and tag by the same index, so
// both arrays must keep the same length and order.
const char16_t* const TextFieldFormatCaptions[] = {u"Bold",      u"Italic", u"Underline",       u"StrikeOut",
                                                   u"Text Color", u"URL",    u"Background Color"};
// The first four tags take no parameter, the rest do. AddCompletions tells them apart by index
// alone, so a new plain tag belongs among the first and moves the limit there.
const char16_t* const TextFieldFormatTags[] = {u"B", u"I", u"U", u"S", u"COLOR", u"URL", u"BACKCOLOR"};
} // namespace

// --- The tag-code highlighter ------------------------------------------------------------------

TSynHelperHighlighter::TSynHelperHighlighter(TComponent* AOwner) : TCodeHighlighter(AOwner)
{
    FParamAttr = AddAttribute(New<TCodeHighlighterAttributes>(u"ParamAttr"));
    FAutoUrlAttr = AddAttribute(New<TCodeHighlighterAttributes>(u"AutoUrlAttr"));
    FDefaultAttr = AddAttribute(New<TCodeHighlighterAttributes>(u"DefaultAttr"));
    FCodeAttr = AddAttribute(New<TCodeHighlighterAttributes>(u"CodeAttr"));
    // Called directly, since SetTheme returns early when the theme is already the current one and
    // would leave the colours unset.
    ApplyTheme();
}

void TSynHelperHighlighter::SetTheme(TSynHelperHighlighterTheme AValue)
{
    if (FTheme == AValue)
        return;
    FTheme = AValue;
    ApplyTheme();
}

// FDefaultAttr is left out on purpose of the table: plain text keeps the attributes it was created
// with under each theme.
void TSynHelperHighlighter::ApplyTheme()
{
    const THelperThemeRow& row = HelperThemeRow(FTheme);
    FAutoUrlAttr->Set(TColor(row.AutoUrl), row.AutoUrlStyle);
    FCodeAttr->Set(TColor(row.Code), row.CodeStyle);
    FParamAttr->Set(TColor(row.Param), row.ParamStyle);
}

// Several token kinds share an attribute. They stay separate kinds because Next needs to know
// which one came before, not because they look different.
TCodeHighlighterAttributes* TSynHelperHighlighter::GetTokenAttribute() const
{
    switch (FToken) {
    case bbtkCode:
    case bbtkParamSeparator: return FCodeAttr;
    case bbtkParam: return FParamAttr;
    case bbtkURL:
    case bbtkAutoURL:
    case bbtkAutoURLInParam: return FAutoUrlAttr;
    default: return FDefaultAttr;
    }
}

// Only the characters that build tags and links break a word; spaces and other punctuation count
// as part of it.
bool TSynHelperHighlighter::IsIdentChar(char16_t C) const
{
    return C != u'/' && C != u'=' && C != u'?' && C != u'[' && C != u']';
}

void TSynHelperHighlighter::SetToken(TbbTokenKind AToken)
{
    // Also forgets the tag name. Code that still needs FLastCode must read it before this call or
    // assign FToken directly.
    FToken = AToken;
    FLastCode.clear();
}

// Cuts one token from FTokenPos up to FRun. FToken still holds the previous token's kind on entry
// and steers the choice. Each branch moves FRun on by at least one character, so a loop over the
// line comes to an end. "[color=a?b c]" gives "[color", "=", "a", "?b", " c" and "]".
void TSynHelperHighlighter::Next()
{
    FTokenPos = FRun;
    const Integer length = Integer(FLine.size());
    const char16_t c = At(FRun);
    if (c == 0) {
        SetToken(bbtkNull);
        ++FRun;
        return;
    }
    switch (c) {
    case u'=':
        // The separator keeps the tag's name for its parameter.
        if (FToken == bbtkCode)
            FToken = bbtkParamSeparator;
        else
            SetToken(bbtkText);
        ++FRun;
        return;
    case u'?':
        if (IsHelperUrlChar(At(FRun + 1))) {
            // A link inside a parameter gets its own kind, so that the next call goes on with the
            // parameter instead of falling back to plain text.
            SetToken(FToken == bbtkParam ? bbtkAutoURLInParam : bbtkAutoURL);
            ++FRun;
            while (FRun < length && IsHelperUrlChar(FLine[size_t(FRun)]))
                ++FRun;
            // One trailing dot is taken as the end of a sentence and left to the next token:
            // "?a.b." yields "?a.b". For "?." just the question mark remains, so the scan still
            // advances.
            if (FLine[size_t(FRun - 1)] == u'.')
                --FRun;
        } else {
            // A question mark that starts no link is plain text, but inside a parameter it keeps
            // the parameter's kind.
            if (FToken != bbtkParam)
                SetToken(bbtkText);
            ++FRun;
        }
        return;
    case u'[': {
        SetToken(bbtkCode);
        const Integer start = FRun;
        ++FRun;
        while (FRun < length) {
            const char16_t d = FLine[size_t(FRun)];
            if (d == u'=') {
                // Stops in front of the "=", which becomes a token of its own. For "[url=" start
                // is 0 and FRun is 4, so the name is the 3 characters "url". Tags closed by "]"
                // leave the name empty.
                FLastCode = FLine.substr(size_t(start + 1), size_t(FRun - start - 1));
                return;
            }
            ++FRun;
            if (d == u']')
                return;
        }
        return;
    }
    case u']':
        SetToken(bbtkCode);
        ++FRun;
        return;
    }
    if (FToken == bbtkParamSeparator || FToken == bbtkAutoURLInParam) {
        // Must be read before SetToken clears the name. After a link within a parameter the name
        // is already empty, so the rest is coloured as an ordinary parameter.
        const bool url = SameText(FLastCode, u"url") || SameText(FLastCode, u"include");
        SetToken(url ? bbtkURL : bbtkParam);
        // The current character is none of the four handled by the switch, so the loop takes at
        // least one. A parameter ends at a link or at the closing bracket.
        while (FRun < length && FLine[size_t(FRun)] != u'?' && FLine[size_t(FRun)] != u']')
            ++FRun;
    } else {
        SetToken(bbtkText);
        // Inside a run of text "=" and "]" are ordinary characters; only a possible link or tag
        // ends the run.
        while (FRun < length && FLine[size_t(FRun)] != u'?' && FLine[size_t(FRun)] != u'[')
            ++FRun;
    }
}

// --- The dialog --------------------------------------------------------------------------------

TORVOSETextFieldEditorDialog::TORVOSETextFieldEditorDialog(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOSETextFieldEditorDialog", u"Text Editor", 560, 360, true);
    Constraints()->SetMinWidth(400);
    Constraints()->SetMinHeight(260);
    CreateControls();
    // Comes last: CreateControls lays out for the initial client size, and anchors and alignment
    // then carry the controls along to the restored size.
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        LoadPosition(config);
}

void TORVOSETextFieldEditorDialog::BeforeDestruction()
{
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        SavePosition(config);
    // Detached before the base class tears the form down, so that a late change in the memo can't
    // call a handler of a half-destroyed dialog.
    SynEdit->OnChange = {};
    TNUXLocalizableForm::BeforeDestruction();
}

void TORVOSETextFieldEditorDialog::CreateControls()
{
    const Integer W = ClientWidth(), H = ClientHeight();
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    alActions = New<TActionList>(this);
    acApply = ORVOSECreateDialogAction(alActions, u"acApply", u"OK", 0,
                                       TNotifyEvent(this, &TORVOSETextFieldEditorDialog::ApplyExecute));
    acClose = ORVOSECreateDialogAction(alActions, u"acClose", u"Cancel", 0,
                                       TNotifyEvent(this, &TORVOSETextFieldEditorDialog::CloseExecute));
    acCut = ORVOSECreateDialogAction(alActions, u"acCut", u"Cut", 0,
                                     TNotifyEvent(this, &TORVOSETextFieldEditorDialog::CutExecute));
    acCopy = ORVOSECreateDialogAction(alActions, u"acCopy", u"Copy", 0,
                                      TNotifyEvent(this, &TORVOSETextFieldEditorDialog::CopyExecute));
    acPaste = ORVOSECreateDialogAction(alActions, u"acPaste", u"Paste", 0,
                                       TNotifyEvent(this, &TORVOSETextFieldEditorDialog::PasteExecute));

    // The notes and the buttons below the aligned memo and preview.
    client->Padding()->SetBottom(62);
    lbAutoCompleteNotes = New<TNUXLabel>(this);
    lbAutoCompleteNotes->SetName(u"lbAutoCompleteNotes");
    ORVOSEPlaceControl(lbAutoCompleteNotes, client, 8, H - 58, W - 16, 18);
    lbAutoCompleteNotes->SetAnchors({akLeft, akRight, akBottom});
    btnOK = ORVOSECreateDialogButton(this, client, u"OK", W - 172, H - 33, 0);
    btnOK->SetName(u"btnOK");
    btnOK->SetOnClick(TNotifyEvent(this, &TORVOSETextFieldEditorDialog::OKClick));
    btnOK->SetDefault(true);
    btnOK->SetAnchors({akRight, akBottom});
    btnCancel = ORVOSECreateDialogButton(this, client, u"Cancel", W - 86, H - 33, 0);
    btnCancel->SetName(u"btnCancel");
    btnCancel->SetOnClick(TNotifyEvent(this, &TORVOSETextFieldEditorDialog::CancelClick));
    btnCancel->SetAnchors({akRight, akBottom});

    pnlPreview = New<TNUXPanel>(this);
    pnlPreview->SetName(u"pnlPreview");
    ORVOSEPlaceControl(pnlPreview, client, 0, H - 162, W, 100);
    pnlPreview->SetAlign(alBottom);
    lbPlainPreview = New<TNUXLabel>(this);
    lbPlainPreview->SetName(u"lbPlainPreview");
    // The edited text's preview, no text of the language: not the name either.
    lbPlainPreview->SetCaption({});
    lbPlainPreview->Style()->SetWordWrap(true);
    ORVOSEPlaceControl(lbPlainPreview, pnlPreview, 0, 0, W, 100);
    // Both preview labels fill the same panel; Load makes exactly one of them visible.
    lbPlainPreview->SetAlign(alClient);
    lbFormattedPreview = New<TNUXBBLabel>(this);
    lbFormattedPreview->SetName(u"lbFormattedPreview");
    ORVOSEPlaceControl(lbFormattedPreview, pnlPreview, 0, 0, W, 100);
    lbFormattedPreview->SetAlign(alClient);
    spPreview = New<TNUXSplitter>(this);
    spPreview->SetName(u"spPreview");
    ORVOSEPlaceControl(spPreview, client, 0, H - 167, W, 5);
    spPreview->SetAlign(alBottom);
    spPreview->SetControl(pnlPreview);

    SynEdit = New<TCodeEdit>(this);
    SynEdit->SetName(u"SynEdit");
    ORVOSEPlaceControl(SynEdit, client, 8, 8, W - 16, H - 175);
    SynEdit->SetAlign(alClient);
    SynEdit->SetAlignWithMargins(true);
    SynEdit->OnChange = TNotifyEvent(this, &TORVOSETextFieldEditorDialog::MemoChange);

    pmContext = New<TNUXPopupMenu>(this);
    pmContext->SetName(u"pmContext");
    for (TAction* action : {acCut, acCopy, acPaste}) {
        auto* item = New<TNUXMenuItem>(pmContext);
        // "acCut" becomes "miCut". Localize uses these names as keys into the script editor's
        // section, so renaming an action also changes which text is looked up.
        item->SetName(u"mi" + action->Name().substr(2));
        item->SetAction(action);
        pmContext->Items()->Add(item);
    }
    pmContext->SetOnPopup(TNotifyEvent(this, &TORVOSETextFieldEditorDialog::ContextPopup));
    SynEdit->SetPopupMenu(pmContext);

    SynCompletionProposal = New<TCodeCompletionProposal>(this);
    SynCompletionProposal->SetEndOfTokenChr(u"()[]. ");
    SynCompletionProposal->SetEditor(SynEdit);
    SynCompletionProposal->OnExecute =
        TCodeCompletionExecuteEvent(this, &TORVOSETextFieldEditorDialog::CompletionExecute);
    SynCompletionProposal->OnChoose =
        TCodeCompletionChooseEvent(this, &TORVOSETextFieldEditorDialog::CompletionChoose);
    SetActiveControl(SynEdit);
}

void TORVOSETextFieldEditorDialog::Localize()
{
    TNUXLocalizableForm::Localize();
    // Kept without a field's name, so that Load can append one each time without piling them up.
    FBaseCaption = Caption();
    const UnicodeString notes = ReadLocalizedMessage(41);
    lbAutoCompleteNotes->SetCaption(notes.empty() ? UnicodeString(u"Press Ctrl+Space to complete the code") : notes);
    // The menu shares the script editor's texts.
    for (Integer i = 0; i < pmContext->Items()->Count(); ++i) {
        TMenuItem* item = pmContext->Items()->Items(i);
        if (auto* action = dynamic_cast<TAction*>(item->Action()))
            action->SetCaption(
                ReadLocalizedString(TORVOSEScriptEditorForm::SSection, item->Name(), action->Caption()));
    }
}

bool TORVOSETextFieldEditorDialog::Execute(HWND AOwnerWnd, const UnicodeString& ACaption,
                                           bool AIsFormattingSupported, UnicodeString& AText)
{
    // A window without a control of this framework gives nil, and the application then becomes the
    // owner. The smart pointer still frees the dialog on return.
    TComponent* owner = FindControl(AOwnerWnd);
    TPYXObjectPtr<TORVOSETextFieldEditorDialog> dialog(
        New<TORVOSETextFieldEditorDialog>(owner ? owner : static_cast<TComponent*>(Application)));
    dialog->Load(ACaption, AIsFormattingSupported, AText);
    if (dialog->ShowModal() != mrOk)
        return false;
    // Reached only after OK; on cancel AText keeps what the caller passed in. The memo's raw text
    // is returned, not the expanded text of the preview.
    AText = dialog->SynEdit->Text();
    return true;
}

void TORVOSETextFieldEditorDialog::Load(const UnicodeString& ACaption, bool AIsFormattingSupported,
                                        const UnicodeString& AText)
{
    SetCaption(FBaseCaption + u" - " + ACaption);
    // Set before the memo is filled, because the completions and the preview both depend on it.
    FIsFormattingSupported = AIsFormattingSupported;
    lbFormattedPreview->SetVisible(FIsFormattingSupported);
    lbPlainPreview->SetVisible(!FIsFormattingSupported);
    SynEdit->SetText(AText);
    // The highlighter is created once and belongs to the dialog, so a further Load reuses it.
    if (FIsFormattingSupported && !SynEdit->Highlighter())
        SynEdit->SetHighlighter(New<TSynHelperHighlighter>(this));
    AddCompletions();
    UpdatePreview();
}

void TORVOSETextFieldEditorDialog::AddCompletions()
{
    // Rebuilt from scratch: the skin's own localized strings first, then the formatting tags if
    // supported. Without a running skin manager or a current localization the first group is
    // simply missing.
    FCompletions.clear();
    TPYXManager* manager = ORVOSESkinManager();
    TNUXIniFile* localization = nullptr;
    if (manager && manager->CustomLocalizations() && manager->CustomLocalizations()->GetActual(localization)) {
        TPYXObjectPtr<TNUXStringList> keys(New<TNUXStringList>());
        localization->ReadKeys(u"SkinCustoms", keys.get());
        for (Integer i = 0; i < keys->Count(); ++i) {
            const UnicodeString key = keys->Strings(i);
            // The list shows the string's present value, while the inserted text is a reference by
            // key, such as "@Lng:Title;" for a key "Title".
            FCompletions.push_back({UnicodeString(u"Localization: ") + SCodeCompletionColumn +
                                        localization->ReadString(u"SkinCustoms", key, UnicodeString()),
                                    u"@Lng:" + key + u";"});
        }
    }
    if (FIsFormattingSupported)
        for (size_t i = 0; i < std::size(TextFieldFormatTags); ++i)
            FCompletions.push_back(
                {UnicodeString(u"Formatting: ") + SCodeCompletionColumn + u" " + TextFieldFormatCaptions[i],
                 Format(i < 4 ? u"[%0:s]|[/%0:s]" : u"[%0:s=]|[/%0:s]", {UnicodeString(TextFieldFormatTags[i])})});
    std::vector<UnicodeString>& items = SynCompletionProposal->ItemList();
    items.clear();
    for (const TORVOSETextFieldCompletion& entry : FCompletions)
        items.push_back(entry.ListText);
}

void TORVOSETextFieldEditorDialog::UpdatePreview()
{
    // Placeholders are resolved for display only; the memo keeps them as typed.
    const UnicodeString text = ExpandSkinCustomText(SynEdit->Text());
    if (FIsFormattingSupported)
        lbFormattedPreview->SetText(text);
    else
        lbPlainPreview->SetCaption(text);
}

void TORVOSETextFieldEditorDialog::CompletionExecute(TObject*, bool& CanExecute)
{
    // Every entry is offered, and nothing typed is replaced.
    SynCompletionProposal->SetCompletionStart(SynEdit->CaretXY());
    SynCompletionProposal->SetCurrentString(UnicodeString());
    CanExecute = !FCompletions.empty();
}

void TORVOSETextFieldEditorDialog::CompletionChoose(TObject*, Integer AIndex, UnicodeString& AValue, bool& AHandled)
{
    if (AIndex < 0 || AIndex >= Integer(FCompletions.size()))
        return;
    // A text without a bar is only handed back in AValue, for the proposal to insert. One with a
    // bar is inserted here, and AHandled reports that it's done.
    AValue = FCompletions[size_t(AIndex)].InsertText;
    if (AValue.find(u'|') == UnicodeString::npos)
        return;
    InsertCompletion(AValue);
    AHandled = true;
}

void TORVOSETextFieldEditorDialog::InsertCompletion(const UnicodeString& AInsertText)
{
    const size_t bar = AInsertText.find(u'|');
    if (bar == UnicodeString::npos) {
        SynEdit->SetSelText(AInsertText);
        return;
    }
    const UnicodeString before = AInsertText.substr(0, bar), after = AInsertText.substr(bar + 1);
    if (!SynEdit->SelAvail()) {
        // The caret ends up between the two parts: "[COLOR=]|[/COLOR]" inserted at {0, 0} leaves
        // it at {8, 0}, just before the closing tag.
        const TPoint at = SynEdit->CaretXY();
        SynEdit->ReplaceText(at, at, before + after);
        SynEdit->SetCaretXY(TextFieldEndOf(at, before));
        return;
    }
    // Taken before the replacement changes the selection. With "abc" selected from {2, 0}, the
    // bold tag gives "[B]abc[/B]", and the selection then spans {2, 0} to {12, 0}, so another tag
    // can be wrapped around it at once.
    const TPoint from = SynEdit->BlockBegin();
    const UnicodeString text = before + SynEdit->SelText() + after;
    SynEdit->SetSelText(text);
    SynEdit->SetSelection(from, TextFieldEndOf(from, text));
}

void TORVOSETextFieldEditorDialog::UpdateContextActions()
{
    acCut->SetEnabled(SynEdit->SelAvail());
    acCopy->SetEnabled(SynEdit->SelAvail());
    acPaste->SetEnabled(SynEdit->CanPaste());
}

// The buttons run the actions, which also serve their shortcuts.
void TORVOSETextFieldEditorDialog::OKClick(TObject*) { acApply->Execute(); }
void TORVOSETextFieldEditorDialog::CancelClick(TObject*) { acClose->Execute(); }
// The modal result is all that Execute looks at: mrOk makes it copy the text out, any other result
// discards the edit.
void TORVOSETextFieldEditorDialog::ApplyExecute(TObject*) { SetModalResult(mrOk); }
void TORVOSETextFieldEditorDialog::CloseExecute(TObject*) { SetModalResult(mrCancel); }
void TORVOSETextFieldEditorDialog::CutExecute(TObject*) { SynEdit->CutToClipboard(); }
void TORVOSETextFieldEditorDialog::CopyExecute(TObject*) { SynEdit->CopyToClipboard(); }
void TORVOSETextFieldEditorDialog::PasteExecute(TObject*) { SynEdit->PasteFromClipboard(); }
