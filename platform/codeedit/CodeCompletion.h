#pragma once
// The completion pop-up of the code editor: a list of entries below the
// caret, each in two columns split by the column command "\column{}". Its
// shortcut (Ctrl+Space) or a trigger character opens it; the word being
// typed filters it; Enter or Tab chooses, Escape closes. The host fills the
// list when the pop-up opens and may insert the chosen entry itself.
#include <vector>

#include "platform/codeedit/CodeEdit.h"
#include "platform/vcl/Menus.h"

// Separates the columns of an entry's list text.
inline constexpr const char16_t* SCodeCompletionColumn = u"\\column{}";

class TCodeCompletionProposal;

// The pop-up window: shows the proposal's visible entries, never takes the
// focus from the editor.
class TCodeCompletionList : public TCustomControl {
    DECLARE_CLASS(TCodeCompletionList, TCustomControl)
public:
    TCodeCompletionList(TComponent* AOwner, TCodeCompletionProposal* AProposal);
    static constexpr Integer VisibleRows = 10;
    Integer ItemHeight();
    Integer TopIndex() const { return FTopIndex; }
    void ScrollToPosition();

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void Dispatch(TMessage& Message) override;

private:
    TCodeCompletionProposal* FProposal;
    Integer FTopIndex = 0;
};

// CanExecute false keeps the pop-up closed.
using TCodeCompletionExecuteEvent = TEvent<void(TObject* Sender, bool& CanExecute)>;
// AIndex is the entry's index in ItemList; AValue the text to insert. With
// AHandled the host did the insertion and the proposal inserts nothing.
using TCodeCompletionChooseEvent =
    TEvent<void(TObject* Sender, Integer AIndex, UnicodeString& AValue, bool& AHandled)>;
// After the proposal inserted AValue at AStart.
using TCodeCompletionAfterEvent = TEvent<void(TObject* Sender, const UnicodeString& AValue, TPoint AStart)>;

class TCodeCompletionProposal : public TComponent {
    DECLARE_CLASS(TCodeCompletionProposal, TComponent)
public:
    explicit TCodeCompletionProposal(TComponent* AOwner);
    ~TCodeCompletionProposal() override;
    void BeforeDestruction() override;

    TCodeEdit* Editor() const { return FEditor; }
    void SetEditor(TCodeEdit* Value);

    // The entries' list texts; the inserted texts, when given, by the same
    // index (else the first column is inserted).
    std::vector<UnicodeString>& ItemList() { return FItemList; }
    std::vector<UnicodeString>& InsertList() { return FInsertList; }
    // Characters that end the word being typed: typing one closes the pop-up.
    const UnicodeString& EndOfTokenChr() const { return FEndOfTokenChr; }
    void SetEndOfTokenChr(const UnicodeString& Value) { FEndOfTokenChr = Value; }
    // Typed characters that open the pop-up once typed.
    const UnicodeString& TriggerChars() const { return FTriggerChars; }
    void SetTriggerChars(const UnicodeString& Value) { FTriggerChars = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }

    // Opens the pop-up at the editor's caret: the word before the caret
    // becomes the current string, OnExecute fills the list.
    void Execute();
    void Cancel();
    bool Active() const { return FActive; }

    // Where the chosen entry's text goes: from here to the caret.
    TPoint CompletionStart() const { return FCompletionStart; }
    void SetCompletionStart(TPoint Value) { FCompletionStart = Value; }
    // What filters the entries: those whose first column starts with it,
    // ignoring case.
    const UnicodeString& CurrentString() const { return FCurrentString; }
    void SetCurrentString(const UnicodeString& Value);
    // The token before the current string, past the end-of-token
    // characters and blanks between them, on the caret's line.
    UnicodeString PreviousToken() const;

    // The entries that pass the filter, as indexes of ItemList.
    const std::vector<Integer>& VisibleItems() const { return FVisible; }
    // The selected one among them; -1 when none passes.
    Integer Position() const { return FPosition; }
    void SetPosition(Integer Value);
    // Inserts the selected entry and closes.
    void Choose();
    TCodeCompletionList* Form() const { return FForm; }

    // From the editor: a key while shown (true when the proposal took it),
    // a character after the editor typed it.
    bool EditorKeyDown(Word AKey, TShiftState AShift);
    void EditorCharTyped(char16_t AChar);

    TCodeCompletionExecuteEvent OnExecute;
    TCodeCompletionChooseEvent OnChoose;
    TCodeCompletionAfterEvent OnAfterChoose;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool IsEndOfToken(char16_t C) const { return C <= u' ' || FEndOfTokenChr.find(C) != UnicodeString::npos; }
    void Filter();
    void ShowForm();

    TCodeEdit* FEditor = nullptr;
    TCodeCompletionList* FForm = nullptr;
    std::vector<UnicodeString> FItemList, FInsertList;
    std::vector<Integer> FVisible;
    UnicodeString FEndOfTokenChr = u"()[]. ";
    UnicodeString FTriggerChars;
    UnicodeString FCurrentString;
    TPoint FCompletionStart;
    TShortCut FShortCut;
    Integer FPosition = -1;
    bool FActive = false;
};
