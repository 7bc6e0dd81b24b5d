/*
 * Edits one script in a modal dialog, working on a copy so that the caller's script changes only
 * on OK. The memo holds the text being edited; it goes into the copy on Compile and on OK, and any
 * change to it drops the last compile result, which ShowCompileState turns into the status line.
 * Code completion takes the token before the caret, decides from it which kinds of names to offer,
 * and keeps those items so that the chosen index can be turned into the text to insert. Import and
 * export exchange only the memo's text with a file.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"

#include <algorithm>
#include <unordered_set>

#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/classes/Stream.h"
#include "platform/codeedit/CodeCompletion.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/codeedit/PascalHighlighter.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/script/ScriptEngine.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

IMPLEMENT_CLASS(TORVOSEScriptEditorForm)

namespace {
// 16 shifted left by 20 is 16,777,216 bytes. The limit applies to the file as stored, before
// decoding.
inline constexpr Int64 ScriptFileMaxSize = Int64(16) << 20;
inline constexpr const char16_t* ScriptFileFilter = u"Script File (*.script;)|*.script;";

UnicodeString ScriptEditorText(const char16_t* AKey, const char16_t* ADefault)
{
    return ReadLocalizedString(TORVOSEScriptEditorForm::SSection, AKey, ADefault);
}

bool StartsWithText(const UnicodeString& AText, std::u16string_view APrefix)
{
    // Ignores case. The length test comes first, so a text shorter than the prefix is never a
    // match.
    return AText.size() >= APrefix.size() && SameText(std::u16string_view(AText).substr(0, APrefix.size()), APrefix);
}

// Each named component once, in the order met.
struct TScriptObjectCollector {
    TAutoCompleteList& List;
    // Keyed by the object and not by its name: two different components with the same name are
    // both listed.
    std::unordered_set<const TComponent*> Seen;

    void Add(const TComponent* AComponent)
    {
        // The insertion comes last in the test, so only named components are remembered; its
        // second result is false for one already met.
        if (!AComponent || AComponent->Name().empty() || !Seen.insert(AComponent).second)
            return;
        // The fields are the kind, the text shown, the name inserted and the function. Kind 1
        // makes GetValue put the name in quotes.
        List.push_back({1, AComponent->Name(), AComponent->Name(), nullptr});
    }
    void AddItems(const TPYXLayoutCustomItem* AItem)
    {
        // Depth first, each parent before its children.
        Add(AItem);
        for (Integer i = 0; i < AItem->Count(); ++i)
            AddItems(AItem->GetItem(i));
    }
};

void PopulateScriptObjects(TAutoCompleteList& AList)
{
    TScriptObjectCollector objects{AList, {}};
    // The owners may be null, which the loop condition checks on every pass. They are listed even
    // when there is no skin manager.
    TNUXComponentList* owners = BindingProviderOwners();
    for (Integer i = 0; owners && i < owners->Count(); ++i)
        objects.Add(owners->Items(i));
    TPYXManager* manager = ORVOSESkinManager();
    if (!manager)
        return;
    // The same object can turn up among the owners, the manager's components, its custom providers
    // and the layouts; the collector's set keeps the first meeting only.
    for (Integer i = 0; i < manager->ComponentCount(); ++i)
        objects.Add(manager->Components(i));
    for (Integer i = 0; i < manager->CustomProviders()->Count(); ++i)
        objects.Add(manager->CustomProviders()->Items(i));
    for (Integer i = 0; i < manager->LayoutCount(); ++i) {
        const TPYXSceneLayout* layout = manager->GetLayout(i);
        for (Integer j = 0; j < layout->Count(); ++j)
            objects.AddItems(layout->GetItem(j));
    }
}

void PopulateScriptResources(TAutoCompleteList& AList)
{
    TPYXManager* manager = ORVOSESkinManager();
    if (!manager || !manager->SkinTheme())
        return;
    TPYXObjectPtr<TNUXStringList> ids(New<TNUXStringList>());
    // Asked for by the base class instead of one kind of resource, since the token before the
    // caret does not tell which kind is wanted.
    manager->SkinTheme()->EnumResources(TNUXResource::StaticClass(), ids.get());
    for (Integer i = 0; i < ids->Count(); ++i)
        if (!ids->Strings(i).empty())
            AList.push_back({1, ids->Strings(i), ids->Strings(i), nullptr});
}

void PopulateScriptFunctions(TAutoCompleteList& AList)
{
    // The shown text has the declaration in a second column, while the name alone is kept for
    // inserting. The item borrows the function from its engine, so it must not be used after the
    // engine has dropped that function.
    for (const TScriptEngine* engine :
         std::initializer_list<const TScriptEngine*>{&TScriptEngine::Global(), &TScriptEngine::Library()})
        for (const auto& function : engine->Functions())
            AList.push_back({2, function->Name + SCodeCompletionColumn + function->Declaration, function->Name,
                             function.get()});
}

void PopulateScriptTypes(TAutoCompleteList& AList)
{
    // Built-in type names and the classes of both engines are joined first and then listed alike
    // as kind 3. A name that occurs twice is listed twice.
    std::vector<UnicodeString> names = TScriptEngine::TypeNames();
    for (const TScriptEngine* engine :
         std::initializer_list<const TScriptEngine*>{&TScriptEngine::Library(), &TScriptEngine::Global()})
        for (const auto& cls : engine->Classes())
            names.push_back(cls->Name());
    for (const UnicodeString& name : names)
        AList.push_back({3, name + SCodeCompletionColumn + u"type", name, nullptr});
}
} // namespace

// --- Completion --------------------------------------------------------------------------------

TAutoCompleteOptions TAutoCompleteHelper::GetOptions(const UnicodeString& APrevToken)
{
    // The order of the tests matters, because the general test for a non-empty token would catch
    // the special names too. So "BindingsGetDataAsText" gives objects, "FindResource" resources,
    // "x:" types and "Foo" functions; with no token, functions, types and keywords are offered.
    if (SameText(APrevToken, u"FindObject") || StartsWithText(APrevToken, u"BindingsGetDataAs"))
        return {acoObjects};
    if (SameText(APrevToken, u"FindResource"))
        return {acoResources};
    if (!APrevToken.empty() && APrevToken.back() == u':')
        return {acoTypes};
    if (!APrevToken.empty())
        return {acoFunctions};
    return {acoFunctions, acoTypes, acoKeywords};
}

void TAutoCompleteHelper::Populate(TAutoCompleteList& AList, TAutoCompleteOptions AOptions)
{
    // Built aside and moved into AList at the end, so an exception on the way leaves the caller's
    // list as it was.
    TAutoCompleteList list;
    if (AOptions.Contains(acoFunctions))
        PopulateScriptFunctions(list);
    if (AOptions.Contains(acoObjects))
        PopulateScriptObjects(list);
    if (AOptions.Contains(acoResources))
        PopulateScriptResources(list);
    if (AOptions.Contains(acoTypes))
        PopulateScriptTypes(list);
    if (AOptions.Contains(acoKeywords))
        for (std::u16string_view keyword : PascalKeywords())
            list.push_back({4, UnicodeString(keyword), UnicodeString(keyword), nullptr});
    // Objects and resources come first, then functions, types and keywords, each kind by text. The
    // comparison is by character code, so capitals precede small letters. Being stable, the sort
    // leaves an object before a resource of the same name.
    std::stable_sort(list.begin(), list.end(), [](const TAutoCompleteItem& a, const TAutoCompleteItem& b) {
        return a.Kind != b.Kind ? a.Kind < b.Kind : a.Text < b.Text;
    });
    AList = std::move(list);
}

UnicodeString TAutoCompleteHelper::GetValue(const TAutoCompleteList& AList, Integer AIndex)
{
    // at() throws for an index outside the list; a negative one becomes a huge size_t and throws
    // as well.
    const TAutoCompleteItem& item = AList.at(size_t(AIndex));
    switch (item.Kind) {
    case 0:
    // Objects and resources are passed to script functions as strings, hence the quotes. Nothing
    // in Populate makes kind 0; it is treated the same.
    case 1: return u"'" + item.Name + u"'";
    case 2: {
        // A function without parameters is inserted as its bare name, with no parentheses.
        if (!item.Function || item.Function->Params.empty())
            return item.Name;
        // Builds a call with a placeholder for each parameter: Copy with S of type String and N of
        // type Integer becomes Copy(S{String}, N{Integer}). CompletionAfterChoose relies on the
        // parentheses and commas in this form.
        UnicodeString value = item.Name + u"(";
        for (size_t i = 0; i < item.Function->Params.size(); ++i) {
            const TScriptParam& param = item.Function->Params[i];
            value += (i ? u", " : u"") + param.Name + u"{" + param.TypeName + u"}";
        }
        return value + u")";
    }
    default: return item.Name;
    }
}

// --- Script files ------------------------------------------------------------------------------

UnicodeString ORVOSELoadScriptFile(const UnicodeString& AFileName)
{
    // Others may read the file meanwhile but not write to it, so the size taken next holds for the
    // read.
    TPYXObjectPtr<TFileStream> stream(New<TFileStream>(AFileName, Word(fmOpenRead | fmShareDenyWrite)));
    const Int64 size = stream->Size();
    // Checked before the buffer is allocated. It also keeps the size well within the Integer that
    // ReadBuffer takes.
    if (size > ScriptFileMaxSize)
        throw EReadError(Format(u"The script file \"%s\" is too large", {AFileName}));
    std::string bytes(size_t(size), '\0');
    // An empty file skips the read and is decoded as an empty string of bytes.
    if (size > 0)
        stream->ReadBuffer(bytes.data(), Integer(size));
    return ORVOSEDecodeToDo(bytes);
}

void ORVOSESaveScriptFile(const UnicodeString& AFileName, const UnicodeString& AText)
{
    // Uses the encoder that belongs to the decoder in ORVOSELoadScriptFile; the two must be
    // changed together, or exported scripts would not import again.
    SaveFileAtomically(AFileName, ORVOSEEncodeToDo(AText));
}

// --- Dialog ------------------------------------------------------------------------------------

TORVOSEScriptEditorForm::TORVOSEScriptEditorForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    // The caption is a format for the script's title: Localize stores it and Execute fills it in.
    // The size must be set before CreateControls, which derives all bounds from it.
    ORVOSESetUpDialog(this, SSection, u"Script Editor - %s", 720, 520, true);
    Constraints()->SetMinWidth(480);
    Constraints()->SetMinHeight(320);
    CreateControls();
    // Comes last, so that a stored size moves controls which already have their anchors. Without
    // settings the default position stays.
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        LoadPosition(config);
}

void TORVOSEScriptEditorForm::BeforeDestruction()
{
    // Done here and not in a destructor, while the form and its controls are still whole.
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        SavePosition(config);
    // The memo could still report a change while it is taken down; with the event cleared,
    // MemoChange is not called on a form being destroyed.
    synMemo->OnChange = {};
    TNUXLocalizableForm::BeforeDestruction();
}

void TORVOSEScriptEditorForm::CreateControls()
{
    // With a height of 520 the memo ends at 432, the notes start at 436, the status line at 458
    // and the buttons at 487. The anchors keep this stacking when the dialog is resized.
    const Integer W = ClientWidth(), H = ClientHeight();
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    alActions = New<TActionList>(this);
    acCut = ORVOSECreateDialogAction(alActions, u"acCut", u"Cut", ShortCut('X', {ssCtrl}),
                                     TNotifyEvent(this, &TORVOSEScriptEditorForm::CutExecute));
    acCopy = ORVOSECreateDialogAction(alActions, u"acCopy", u"Copy", ShortCut('C', {ssCtrl}),
                                      TNotifyEvent(this, &TORVOSEScriptEditorForm::CopyExecute));
    acPaste = ORVOSECreateDialogAction(alActions, u"acPaste", u"Paste", ShortCut('V', {ssCtrl}),
                                       TNotifyEvent(this, &TORVOSEScriptEditorForm::PasteExecute));
    acCompile = ORVOSECreateDialogAction(alActions, u"acCompile", u"Compile", 0,
                                         TNotifyEvent(this, &TORVOSEScriptEditorForm::CompileExecute));
    acImport = ORVOSECreateDialogAction(alActions, u"acImport", u"Import...", 0,
                                        TNotifyEvent(this, &TORVOSEScriptEditorForm::ImportExecute));
    acExport = ORVOSECreateDialogAction(alActions, u"acExport", u"Export...", 0,
                                        TNotifyEvent(this, &TORVOSEScriptEditorForm::ExportExecute));
    // The memo's own keys cut, copy and paste; the actions serve the menu.
    for (TAction* action : {acCut, acCopy, acPaste})
        action->SetShortCut(0);

    synPascal = New<TPascalHighlighter>(this);
    synMemo = New<TCodeEdit>(this);
    synMemo->SetName(u"synMemo");
    ORVOSEPlaceControl(synMemo, client, 8, 8, W - 16, H - 96);
    synMemo->SetAnchors({akLeft, akTop, akRight, akBottom});
    synMemo->SetHighlighter(synPascal);
    synMemo->OnChange = TNotifyEvent(this, &TORVOSEScriptEditorForm::MemoChange);

    pmContext = New<TNUXPopupMenu>(this);
    pmContext->SetName(u"pmContext");
    for (TAction* action : {acCut, acCopy, acPaste}) {
        auto* item = New<TNUXMenuItem>(pmContext);
        // Takes the two-letter prefix off the action's name, so acCut gives miCut.
        item->SetName(u"mi" + action->Name().substr(2));
        item->SetAction(action);
        pmContext->Items()->Add(item);
    }
    // The cut, copy and paste states are brought up to date only when the menu opens, so nothing
    // has to follow the selection.
    pmContext->SetOnPopup(TNotifyEvent(this, &TORVOSEScriptEditorForm::ContextPopup));
    synMemo->SetPopupMenu(pmContext);

    synAutoComplite = New<TCodeCompletionProposal>(this);
    synAutoComplite->SetEndOfTokenChr(u"()[]. ");
    // Typing an opening parenthesis opens the list. After FindObject( the previous token is
    // FindObject, so GetOptions offers objects at once.
    synAutoComplite->SetTriggerChars(u"(");
    synAutoComplite->SetEditor(synMemo);
    synAutoComplite->OnExecute = TCodeCompletionExecuteEvent(this, &TORVOSEScriptEditorForm::CompletionExecute);
    synAutoComplite->OnChoose = TCodeCompletionChooseEvent(this, &TORVOSEScriptEditorForm::CompletionChoose);
    synAutoComplite->OnAfterChoose =
        TCodeCompletionAfterEvent(this, &TORVOSEScriptEditorForm::CompletionAfterChoose);

    lbAutoCompleteNotes = New<TNUXLabel>(this);
    lbAutoCompleteNotes->SetName(u"lbAutoCompleteNotes");
    ORVOSEPlaceControl(lbAutoCompleteNotes, client, 8, H - 84, W - 16, 18);
    lbAutoCompleteNotes->SetAnchors({akLeft, akRight, akBottom});
    lbValidationStatus = New<TNUXValidationLabel>(this);
    lbValidationStatus->SetName(u"lbValidationStatus");
    // The compiler's status, no text of the language: not the name either.
    lbValidationStatus->SetCaption({});
    ORVOSEPlaceControl(lbValidationStatus, client, 8, H - 62, W - 16, 22);
    lbValidationStatus->SetAnchors({akLeft, akRight, akBottom});

    // Makes a bottom button, anchored left or right. A result of 0 leaves the dialog open. The
    // caption is set again after the name, since naming a control can change its caption.
    auto button = [&](const char16_t* AName, const char16_t* ACaption, Integer X, Integer AResult, bool ARight) {
        TNUXButton* b = ORVOSECreateDialogButton(this, client, ACaption, X, H - 33, AResult);
        b->SetName(AName);
        b->SetCaption(ACaption);
        b->SetAnchors({ARight ? akRight : akLeft, akBottom});
        return b;
    };
    btnCompile = button(u"btnCompile", u"Compile", 8, 0, false);
    // Button and action share the handler; ShowCompileState sets the enabled state of both.
    btnCompile->SetAction(acCompile);
    btnImport = button(u"btnImport", u"Import...", 92, 0, false);
    btnImport->SetAction(acImport);
    btnExport = button(u"btnExport", u"Export...", 176, 0, false);
    btnExport->SetAction(acExport);
    btnParams = button(u"btnParams", u"Parameters", 260, 0, false);
    btnParams->SetOnClick(TNotifyEvent(this, &TORVOSEScriptEditorForm::ParamsClick));
    btnApply = button(u"btnApply", u"OK", W - 172, mrOk, true);
    // Enter confirms when no other control takes the key, and the focus starts on OK instead of in
    // the memo.
    btnApply->SetDefault(true);
    btnClose = button(u"btnClose", u"Close", W - 86, mrCancel, true);
    SetActiveControl(btnApply);
}

void TORVOSEScriptEditorForm::Localize()
{
    TNUXLocalizableForm::Localize();
    // Read after the inherited call, so this is the translated caption with its %s still in it.
    // Execute formats from this field, because the caption itself loses the placeholder once it is
    // filled in.
    FCaptionFormat = Caption();
    const UnicodeString notes = ReadLocalizedMessage(41);
    lbAutoCompleteNotes->SetCaption(notes.empty() ? UnicodeString(u"Press Ctrl+Space to complete the code") : notes);
}

bool TORVOSEScriptEditorForm::Edit(HWND AOwnerWnd, TPYXScript* AScript, const UnicodeString& ATitle,
                                   const TCustomizeSettingsProc& ACustomize)
{
    TComponent* owner = FindControl(AOwnerWnd);
    // Each call has a form of its own, freed on return. Without a control for the handle the
    // application object owns it.
    TPYXObjectPtr<TORVOSEScriptEditorForm> dialog(
        New<TORVOSEScriptEditorForm>(owner ? owner : static_cast<TComponent*>(Application)));
    return dialog->Execute(AScript, ATitle, ACustomize);
}

bool TORVOSEScriptEditorForm::Execute(TPYXScript* AScript, const UnicodeString& ATitle,
                                      const TCustomizeSettingsProc& ACustomize)
{
    // A script of the edited one's class, so that its template is the same.
    TObject* copy = AScript->ClassType()->Construct ? AScript->ClassType()->Construct(AScript->Owner()) : nullptr;
    // The class may have no constructor function, or may build something that is not a script. In
    // both cases the copy is a plain TPYXScript, and an object of the wrong type is freed.
    FScript = dynamic_cast<TPYXScript*>(copy);
    if (!FScript) {
        Free(copy);
        FScript = New<TPYXScript>(AScript->Owner());
    }
    bool accepted = false;
    try {
        // From here to the OK branch only FScript is changed, so Cancel or an exception leaves the
        // caller's script untouched.
        FScript->Assign(AScript);
        FCustomize = ACustomize;
        // Without a callback there are no parameters to set, and the button is hidden.
        btnParams->SetVisible(bool(FCustomize));
        // The caption can come from a translation, and Format throws on a malformed one. The title
        // is then simply appended, so a bad translation cannot keep the editor from opening.
        try {
            SetCaption(Format(FCaptionFormat, {ATitle}));
        } catch (const Exception&) {
            SetCaption(FCaptionFormat + u" - " + ATitle);
        }
        // While this is set, MemoChange ignores the memo. Otherwise loading the text would clear
        // the copy and a script compiled before would show up as modified.
        FLoading = true;
        // A script without source starts from its class's template; pressing OK then stores the
        // template as the source.
        synMemo->SetText(FScript->SourceCode().empty() ? AScript->SourceCodeTemplate() : FScript->SourceCode());
        FLoading = false;
        FErrorMessage.clear();
        ShowCompileState();
        if (ShowModal() == mrOk) {
            // The text is taken over whether or not it has been compiled or has errors; OK does
            // not compile.
            FScript->SetSourceCode(synMemo->Text());
            AScript->Assign(FScript);
            accepted = true;
        }
    } catch (...) {
        FLoading = false;
        // The form's fields must not outlive this call: with FScript null the memo's handlers do
        // nothing, and the callback with whatever it has captured is let go.
        FreeAndNil(FScript);
        FCustomize = {};
        throw;
    }
    FreeAndNil(FScript);
    FCustomize = {};
    return accepted;
}

void TORVOSEScriptEditorForm::ShowCompileState()
{
    if (!FScript)
        return;
    const TPYXScriptState state = FScript->State();
    // A compiled script cannot be compiled again until an edit resets its state.
    btnCompile->SetEnabled(state != assCompiled);
    acCompile->SetEnabled(state != assCompiled);
    if (state == assCompiled) {
        lbValidationStatus->SetIcon(vliSuccess);
        lbValidationStatus->SetCaption(ScriptEditorText(u"W2", u"The script is compiled"));
    } else if (state == assError && !FErrorMessage.empty()) {
        // The error is shown only while its message is known. An error state without one, as after
        // opening a script that had failed before, falls through to the "modified" warning.
        lbValidationStatus->SetIcon(vliError);
        lbValidationStatus->SetCaption(FErrorMessage);
    } else {
        lbValidationStatus->SetIcon(vliWarning);
        lbValidationStatus->SetCaption(ScriptEditorText(u"W1", u"The script is modified and not compiled"));
    }
}

void TORVOSEScriptEditorForm::MemoChange(TObject*)
{
    if (FLoading || !FScript)
        return;
    // The old compile result no longer fits the text. The new text stays in the memo and reaches
    // the script in Compile or on OK.
    FScript->Clear();
    FErrorMessage.clear();
    ShowCompileState();
}

TPoint TORVOSEScriptEditorForm::MemoPosition(Integer ALine, Integer AColumn) const
{
    // The script keeps its source trimmed: the blanks before it move it.
    const UnicodeString text = synMemo->Text();
    // Counts the rows and columns taken up by the leading blanks. For a text that starts with a CR
    // LF pair and two spaces, row is 1 and column 2 at the end of the loop.
    Integer row = 0, column = 0;
    for (size_t i = 0; i < text.size() && text[i] <= u' '; ++i) {
        // A CR directly before an LF is not counted, so the pair makes one row; a CR by itself
        // counts as a line end.
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) {
            ++row;
            column = 0;
        } else if (text[i] != u'\r')
            ++column;
    }
    // The compiler counts from 1 and the memo from 0, and values below 1 are taken as 1. Only the
    // first line lost blanks at its left, so only it gets the column shift: with row 1 and column
    // 2, error (1, 1) goes to X 2, Y 1, and error (2, 5) to X 4, Y 2.
    const Integer line = std::max(ALine, 1) - 1;
    return {std::max(AColumn, 1) - 1 + (line == 0 ? column : 0), row + line};
}

void TORVOSEScriptEditorForm::Compile()
{
    if (!FScript)
        return;
    // The copy has to get the memo's text first, as it compiles its own source.
    FScript->SetSourceCode(synMemo->Text());
    FErrorMessage.clear();
    try {
        // Only compile errors are turned into a status message; any other exception passes on to
        // the caller.
        FScript->Compile();
    } catch (const EFastScriptCompileError& e) {
        FErrorMessage = e.Message();
        // The caret is placed even when the memo cannot take the focus.
        if (synMemo->CanFocus())
            synMemo->SetFocus();
        synMemo->SetCaretXY(MemoPosition(e.Line(), e.Column()));
    }
    ShowCompileState();
}

void TORVOSEScriptEditorForm::CompletionExecute(TObject*, bool& CanExecute)
{
    // FItems and the proposal's list are filled in the same order, because CompletionChoose uses
    // the chosen index to look into FItems.
    TAutoCompleteHelper::Populate(FItems, TAutoCompleteHelper::GetOptions(synAutoComplite->PreviousToken()));
    std::vector<UnicodeString>& texts = synAutoComplite->ItemList();
    texts.clear();
    for (const TAutoCompleteItem& item : FItems)
        texts.push_back(item.Text);
    // The text to insert is built in CompletionChoose when an item is picked, so no separate
    // insert list is needed.
    synAutoComplite->InsertList().clear();
    // With nothing to offer, the list does not open.
    CanExecute = !FItems.empty();
}

void TORVOSEScriptEditorForm::CompletionChoose(TObject*, Integer AIndex, UnicodeString& AValue, bool&)
{
    // For an index outside the items the proposed value is left as it is.
    if (AIndex >= 0 && AIndex < Integer(FItems.size()))
        AValue = TAutoCompleteHelper::GetValue(FItems, AIndex);
}

void TORVOSEScriptEditorForm::CompletionAfterChoose(TObject*, const UnicodeString& AValue, TPoint AStart)
{
    // The first parameter is selected, to be typed over.
    const size_t open = AValue.find(u'(');
    // Without a parenthesis there is no parameter to select. A text of several lines is left alone
    // too, as the offsets below are added to the column of one line.
    if (open == UnicodeString::npos || AValue.find(u'\n') != UnicodeString::npos)
        return;
    // The first parameter ends at the comma or, if it is the only one, at the closing parenthesis.
    // In Copy(S{String}, N{Integer}) the parenthesis is at 4 and the comma at 14, so columns 5 to
    // 14 after the start are selected, which is S{String}.
    size_t end = AValue.find(u',', open);
    if (end == UnicodeString::npos)
        end = AValue.find(u')', open);
    if (end == UnicodeString::npos)
        end = AValue.size();
    synMemo->SetSelection({AStart.X + Integer(open) + 1, AStart.Y}, {AStart.X + Integer(end), AStart.Y});
}

void TORVOSEScriptEditorForm::UpdateContextActions()
{
    acCut->SetEnabled(synMemo->SelAvail());
    acCopy->SetEnabled(synMemo->SelAvail());
    // Paste depends on the memo's own test and not on the selection, so it can be available when
    // cut and copy are not.
    acPaste->SetEnabled(synMemo->CanPaste());
}

void TORVOSEScriptEditorForm::CutExecute(TObject*) { synMemo->CutToClipboard(); }
void TORVOSEScriptEditorForm::CopyExecute(TObject*) { synMemo->CopyToClipboard(); }
void TORVOSEScriptEditorForm::PasteExecute(TObject*) { synMemo->PasteFromClipboard(); }

void TORVOSEScriptEditorForm::ImportFile(const UnicodeString& AFileName)
{
    // Read first: a file that cannot be read leaves the memo as it was.
    const UnicodeString text = ORVOSELoadScriptFile(AFileName);
    // FLoading is not set here, so the new text counts as an edit and the earlier compile result
    // is dropped.
    synMemo->SetText(text);
}

void TORVOSEScriptEditorForm::ExportFile(const UnicodeString& AFileName)
{
    // Writes what the memo shows, including changes that are neither compiled nor confirmed with
    // OK.
    ORVOSESaveScriptFile(AFileName, synMemo->Text());
}

void TORVOSEScriptEditorForm::ImportExecute(TObject*)
{
    TPYXObjectPtr<TNUXFileDialog> dialog(New<TNUXFileDialog>(this));
    dialog->SetFilter(ScriptFileFilter);
    // The first argument chooses between opening (false) and saving (true). A cancelled dialog
    // changes nothing.
    if (dialog->Execute(false, Handle()))
        ImportFile(dialog->FileName());
}

void TORVOSEScriptEditorForm::ExportExecute(TObject*)
{
    TPYXObjectPtr<TNUXFileDialog> dialog(New<TNUXFileDialog>(this));
    dialog->SetFilter(ScriptFileFilter);
    // Lets the dialog add the extension when the user types a name without one.
    dialog->SetSaveDialogAutoExt(true);
    if (dialog->Execute(true, Handle()))
        ExportFile(dialog->FileName());
}

void TORVOSEScriptEditorForm::ParamsClick(TObject*)
{
    // The callback gets this dialog's window handle, so that a window it opens can be owned by the
    // editor.
    if (FCustomize)
        FCustomize(Handle());
}
