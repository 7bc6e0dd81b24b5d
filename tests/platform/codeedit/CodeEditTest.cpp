// The code editor: editing through keys, undo and redo, the highlighter's
// range state per line, and the completion pop-up.
#include "platform/codeedit/CodeCompletion.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/codeedit/PascalHighlighter.h"
#include "platform/ole/Clipboard.h"
#include "tests/platform/vcl/ControlsTestSupport.h"

namespace {

// The tokens of one line as "kind:text" pieces.
std::vector<std::string> PascalTokens(TPascalHighlighter& AHighlighter, const char16_t* ALine,
                                      TCodeRange ARange = 0, TCodeRange* AEnd = nullptr)
{
    std::vector<std::string> tokens;
    // The range goes in before the line, because the state left by the line above decides how the
    // first characters are read.
    AHighlighter.SetRange(ARange);
    AHighlighter.SetLine(ALine, 0);
    // Indexed by the numeric token kind, so the order has to match the highlighter's kinds; a kind
    // added there needs its name here.
    static const char* const names[] = {"null", "space", "ident", "key", "comment", "string", "number", "symbol"};
    while (!AHighlighter.GetEol()) {
        tokens.push_back(std::string(names[AHighlighter.GetTokenKind()]) + ":" +
                         StringToUtf8(AHighlighter.GetToken()));
        AHighlighter.Next();
    }
    // Read only after the loop, when the whole line is scanned: this is the state the next line
    // has to start from.
    if (AEnd)
        *AEnd = AHighlighter.GetRange();
    return tokens;
}

TEST(PascalHighlighterTest, TokensOfOneLine)
{
    TPascalHighlighter h(nullptr);
    using V = std::vector<std::string>;
    EXPECT_EQ(PascalTokens(h, u"if X then"), (V{"key:if", "space: ", "ident:X", "space: ", "key:then"}));
    // The colon and the equals sign are two symbols, while the doubled quote and the character
    // codes after the closing quote stay within one string token.
    EXPECT_EQ(PascalTokens(h, u"S := 'it''s'#13#$0A;"),
              (V{"ident:S", "space: ", "symbol::", "symbol:=", "space: ", "string:'it''s'#13#$0A", "symbol:;"}));
    // The number before ".." ends at the first dot, but the dot of 1.5e3 belongs to its number.
    EXPECT_EQ(PascalTokens(h, u"A[1..2] $FF 1.5e3"),
              (V{"ident:A", "symbol:[", "number:1", "symbol:.", "symbol:.", "number:2", "symbol:]", "space: ",
                 "number:$FF", "space: ", "number:1.5e3"}));
    EXPECT_EQ(PascalTokens(h, u"x // end"), (V{"ident:x", "space: ", "comment:// end"}));
    // After a dot a keyword is a member's name.
    EXPECT_EQ(PascalTokens(h, u"S.End"), (V{"ident:S", "symbol:.", "ident:End"}));
    // Keywords are recognised in capitals too, and the token keeps its spelling.
    EXPECT_EQ(PascalTokens(h, u"BEGIN"), (V{"key:BEGIN"}));
    EXPECT_TRUE(PascalTokens(h, u"").empty());
}

TEST(PascalHighlighterTest, CommentsRunAcrossLines)
{
    TPascalHighlighter h(nullptr);
    using V = std::vector<std::string>;
    TCodeRange end = -1;
    EXPECT_EQ(PascalTokens(h, u"a { open", 0, &end), (V{"ident:a", "space: ", "comment:{ open"}));
    EXPECT_EQ(end, TPascalHighlighter::rsBraceComment);
    // Inside a brace comment the other comment signs mean nothing; only the closing brace ends it.
    EXPECT_EQ(PascalTokens(h, u"still (* not *) } b", end, &end),
              (V{"comment:still (* not *) }", "space: ", "ident:b"}));
    EXPECT_EQ(end, TPascalHighlighter::rsUnknown);
    // The same the other way round: a brace does not close a comment begun with a parenthesis and
    // a star.
    EXPECT_EQ(PascalTokens(h, u"(* x } ", 0, &end), (V{"comment:(* x } "}));
    EXPECT_EQ(end, TPascalHighlighter::rsAnsiComment);
    // An empty line has no tokens but must still pass the open comment on to the line below.
    EXPECT_EQ(PascalTokens(h, u"", end, &end), V{});
    EXPECT_EQ(end, TPascalHighlighter::rsAnsiComment);
    EXPECT_EQ(PascalTokens(h, u"*)x", end, &end), (V{"comment:*)", "ident:x"}));
    EXPECT_EQ(end, TPascalHighlighter::rsUnknown);
}

// Any text in any state: the tokens follow each other and cover the line.
TEST(PascalHighlighterTest, TokensCoverEveryLine)
{
    // Mostly characters that start, end or continue a token, so short random lines often hit
    // half-open comments, strings and numbers.
    const char16_t alphabet[] = u"{}()*/'#$.e1aZ _+-";
    // A fixed start value makes the lines the same in each run, so a failure can be repeated.
    uint32_t seed = 4321;
    TPascalHighlighter h(nullptr);
    for (Integer round = 0; round < 2000; ++round) {
        UnicodeString line;
        // Gives lines of 0 to 13 characters, the empty line included.
        for (Integer i = Integer(seed % 14); i > 0; --i) {
            seed = seed * 1103515245u + 12345u;
            // Takes the upper bits because the low bits of such a generator repeat quickly. The
            // array's size counts the closing zero, hence the - 1.
            line += alphabet[(seed >> 16) % (std::size(alphabet) - 1)];
        }
        seed = seed * 1103515245u + 12345u;
        // Starts in state 0, 1 or 2, so lines that begin inside a comment are covered as well.
        h.SetRange(TCodeRange(seed % 3));
        h.SetLine(line, 0);
        Integer at = 0;
        for (Integer guard = 0; !h.GetEol(); ++guard) {
            // At most 13 characters and no empty token means at most 13 rounds; the limit turns a
            // scanner that stands still into a failure instead of a hang.
            ASSERT_LT(guard, 100) << StringToUtf8(line);
            // A token must begin where the one before it ended, without gap or overlap; the check
            // after the loop adds that the last one reaches the end of the line.
            ASSERT_EQ(h.GetTokenPos(), at) << StringToUtf8(line);
            ASSERT_FALSE(h.GetToken().empty()) << StringToUtf8(line);
            at += Integer(h.GetToken().size());
            h.Next();
        }
        EXPECT_EQ(at, Integer(line.size())) << StringToUtf8(line);
    }
}

TEST(PascalHighlighterTest, KeywordsAndRegistry)
{
    EXPECT_EQ(PascalKeywords().size(), 39u);
    EXPECT_EQ(PascalKeywords().front(), u"and");
    EXPECT_EQ(PascalKeywords().back(), u"xor");
    // Registered here so that the lookup by language name does not depend on another test having
    // done it.
    RegisterCodeHighlighter(TPascalHighlighter::StaticClass());
    EXPECT_EQ(FindCodeHighlighter(u"objectpascal"), TPascalHighlighter::StaticClass());
    EXPECT_EQ(FindCodeHighlighter(u"NoSuchLanguage"), nullptr);
    TPascalHighlighter h(nullptr);
    // The name is matched regardless of case, and the result is the highlighter's own attribute
    // object.
    EXPECT_EQ(h.FindAttribute(u"reserved WORD"), h.KeyAttri);
    EXPECT_TRUE(h.KeyAttri->Style().Contains(fsBold));
}

class TCodeEditTest : public TControlsTest {
protected:
    // Builds on the base fixture, whose SetUp has to run first. The focus comes near the end
    // because the simulated keys go to the focused control, and Pump lets the pending messages
    // arrive.
    void SetUp() override
    {
        TControlsTest::SetUp();
        TPanel* root = MakeRoot(400, 300);
        Edit = Add<TCodeEdit>(root, u"Edit", Bounds(10, 10, 360, 200));
        Highlighter = New<TPascalHighlighter>(Root);
        Edit->SetHighlighter(Highlighter);
        // The clipboard is shared between tests, so it is reset before CanPaste is asked.
        SetClipboardText(u"");
        Edit->SetFocus();
        Pump();
    }

    // Commits the text one character at a time, as typing would, and pumps the messages once at
    // the end.
    static void Type(const char16_t* AText)
    {
        for (const char16_t* c = AText; *c; ++c)
            Headless().CommitText(UnicodeString(1, *c));
        Pump();
    }
    // Holds the modifiers down around the key and releases them in reverse order. AChar is the
    // character that comes with the key; with Ctrl it is the letter's place in the alphabet, so Z,
    // the 26th, brings 0x1a.
    static void Key(UINT AKey, bool ACtrl = false, bool AShift = false, const char16_t* AChar = u"")
    {
        if (ACtrl)
            Headless().PressKey(VK_CONTROL);
        if (AShift)
            Headless().PressKey(VK_SHIFT);
        Headless().TypeKey(AKey, AChar);
        if (AShift)
            Headless().ReleaseKey(VK_SHIFT);
        if (ACtrl)
            Headless().ReleaseKey(VK_CONTROL);
        Pump();
    }

    TCodeEdit* Edit = nullptr;
    TPascalHighlighter* Highlighter = nullptr;
};

TEST_F(TCodeEditTest, TypingUndoAndRedo)
{
    Edit->SetText(u"begin\r\n  x;\r\nend;");
    // Positions are column and line, both counted from 0: this is behind the semicolon of the
    // second line.
    Edit->SetCaretXY({4, 1});
    Key(VK_RETURN, false, false, u"\r");
    Type(u"yz");
    // The new line keeps the indentation of the one it broke.
    EXPECT_EQ(Edit->Text(), u"begin\r\n  x;\r\n  yz\r\nend;");
    EXPECT_EQ(Edit->CaretXY(), (TPoint{4, 2}));
    // The two typed characters undo as one step, then the line break.
    Key('Z', true, false, u"\x1a");
    EXPECT_EQ(Edit->Text(), u"begin\r\n  x;\r\n  \r\nend;");
    Key('Z', true, false, u"\x1a");
    EXPECT_EQ(Edit->Text(), u"begin\r\n  x;\r\nend;");
    EXPECT_EQ(Edit->CaretXY(), (TPoint{4, 1}));
    // Nothing is left to undo, so setting the text at the start was not a step of its own.
    EXPECT_FALSE(Edit->CanUndo());
    // Ctrl+Y brings back the line break and Ctrl+Shift+Z the typed characters; both shortcuts
    // redo.
    Key('Y', true, false, u"\x19");
    Key('Z', true, true, u"\x1a");
    EXPECT_EQ(Edit->Text(), u"begin\r\n  x;\r\n  yz\r\nend;");
    EXPECT_FALSE(Edit->CanRedo());
    // A new change drops what could be redone.
    Key('Z', true, false, u"\x1a");
    Type(u"q");
    EXPECT_FALSE(Edit->CanRedo());
}

TEST_F(TCodeEditTest, SelectionClipboardAndChangeEvent)
{
    Integer changes = 0;
    struct TCounter {
        Integer* Count;
        void Changed(TObject*) { ++*Count; }
    } counter{&changes};
    // The event points at a local object, which has to live as long as the editor may still raise
    // it in this test.
    Edit->OnChange = TNotifyEvent(&counter, &TCounter::Changed);
    Edit->SetText(u"alpha beta");
    EXPECT_EQ(changes, 1);
    Edit->SetSelection({6, 0}, {10, 0});
    EXPECT_EQ(Edit->SelText(), u"beta");
    EXPECT_FALSE(Edit->CanPaste());
    Key('X', true, false, u"\x18");
    EXPECT_EQ(Edit->Text(), u"alpha ");
    EXPECT_TRUE(Edit->CanPaste());
    Edit->SetCaretXY({0, 0});
    Key('V', true, false, u"\x16");
    EXPECT_EQ(Edit->Text(), u"betaalpha ");
    // One for SetText, one for cutting, one for pasting; moving the caret and selecting do not
    // count as changes.
    EXPECT_EQ(changes, 3);
    Edit->SetReadOnly(true);
    // The clipboard still holds text, so it is the read-only state that refuses.
    EXPECT_FALSE(Edit->CanPaste());
}

TEST_F(TCodeEditTest, OnlyLinesWhoseStateChangesAreScannedAgain)
{
    std::vector<UnicodeString> lines;
    for (Integer i = 0; i < 200; ++i)
        lines.push_back(u"x := " + IntToStr(i) + u";");
    Edit->SetLines(lines);
    EXPECT_EQ(Edit->LastRescanCount(), 200);
    Edit->SetCaretXY({0, 10});
    Type(u"y");
    // The line ends in the same state as before, so the scan stops right there.
    EXPECT_EQ(Edit->LastRescanCount(), 1);
    // Opening a comment reaches every line below, closing it again too.
    Edit->SetCaretXY({0, 100});
    Type(u"{");
    EXPECT_EQ(Edit->LastRescanCount(), 100);
    EXPECT_EQ(Edit->LineRange(150), TPascalHighlighter::rsBraceComment);
    Edit->SetCaretXY({0, 120});
    Type(u"}");
    EXPECT_EQ(Edit->LastRescanCount(), 80);
    EXPECT_EQ(Edit->LineRange(150), TPascalHighlighter::rsUnknown);
    EXPECT_EQ(Edit->LineRange(110), TPascalHighlighter::rsBraceComment);
    Key('Z', true, false, u"\x1a");
    // Undoing the closing brace has to update the states below it as well, not just the text.
    EXPECT_EQ(Edit->LineRange(150), TPascalHighlighter::rsBraceComment);
    // A freed highlighter leaves the editor plain.
    Free(Highlighter);
    EXPECT_EQ(Edit->Highlighter(), nullptr);
    Type(u"z");
    EXPECT_EQ(Edit->LastRescanCount(), 0);
}

TEST_F(TCodeEditTest, CompletionFiltersChoosesAndCancels)
{
    auto* proposal = New<TCodeCompletionProposal>(Root);
    proposal->SetEditor(Edit);
    // The part in front of the column mark is what gets filtered and inserted; the rest is not put
    // into the text.
    proposal->ItemList() = {u"Format\\column{}function", u"FindObject\\column{}function", u"Free\\column{}procedure"};
    Edit->SetText(u"x := Fi");
    Edit->SetCaretXY({7, 0});
    // Column 7 is the end of the line, so the list opens with "Fi" as the text to complete.
    Key(VK_SPACE, true, false, u" ");
    ASSERT_TRUE(proposal->Active());
    ASSERT_NE(proposal->Form(), nullptr);
    EXPECT_TRUE(IsWindowVisible(proposal->Form()->Handle()));
    EXPECT_EQ(proposal->CurrentString(), u"Fi");
    // The proposal takes ":=" as one token, although the highlighter splits it in two.
    EXPECT_EQ(proposal->PreviousToken(), u":=");
    // The numbers are positions in ItemList; only FindObject, at 1, begins with "Fi".
    EXPECT_EQ(proposal->VisibleItems(), (std::vector<Integer>{1}));
    EXPECT_EQ(Edit->Text(), u"x := Fi"); // the shortcut typed nothing
    // Goes to the editor while the list is open: "F" is left, and the three items match again.
    Key(VK_BACK, false, false, u"\b");
    EXPECT_EQ(proposal->VisibleItems(), (std::vector<Integer>{0, 1, 2}));
    // The choice starts at Format, so one step down reaches FindObject, which then replaces the
    // "F".
    Key(VK_DOWN);
    Key(VK_RETURN, false, false, u"\r");
    EXPECT_FALSE(proposal->Active());
    EXPECT_FALSE(IsWindowVisible(proposal->Form()->Handle()));
    EXPECT_EQ(Edit->Text(), u"x := FindObject");
    // Escape closes, an end-of-token character too.
    Key(VK_SPACE, true, false, u" ");
    EXPECT_TRUE(proposal->Active());
    Key(VK_ESCAPE, false, false, u"\x1b");
    EXPECT_FALSE(proposal->Active());
    EXPECT_EQ(Edit->Text(), u"x := FindObject");
    // From here on a typed parenthesis opens the list without the shortcut, and still ends up in
    // the text.
    proposal->SetTriggerChars(u"(");
    Type(u"(");
    EXPECT_TRUE(proposal->Active());
    EXPECT_EQ(proposal->PreviousToken(), u"FindObject");
    Type(u")");
    EXPECT_FALSE(proposal->Active());
}

TEST_F(TCodeEditTest, CompletionHostInsertsItself)
{
    auto* proposal = New<TCodeCompletionProposal>(Root);
    proposal->SetEditor(Edit);
    proposal->ItemList() = {u"Bold\\column{}[B]"};
    // Stands for a host that decides itself what is completed and how it is inserted.
    struct THost {
        TCodeEdit* Edit;
        void Execute(TObject* Sender, bool&)
        {
            auto* p = static_cast<TCodeCompletionProposal*>(Sender);
            // Starts the completion at the caret with no text to match, so the words already in
            // the line do not filter Bold out.
            p->SetCompletionStart(Edit->CaretXY());
            p->SetCurrentString(u"");
        }
        void Choose(TObject*, Integer, UnicodeString&, bool& AHandled)
        {
            // Reads the selected word before the assignment replaces it, and so wraps it in the
            // two tags.
            Edit->SetSelText(u"[B]" + Edit->SelText() + u"[/B]");
            // Tells the proposal that the insertion is done; otherwise it would go on to insert
            // the item itself.
            AHandled = true;
        }
    } host{Edit};
    proposal->OnExecute = TCodeCompletionExecuteEvent(&host, &THost::Execute);
    proposal->OnChoose = TCodeCompletionChooseEvent(&host, &THost::Choose);
    Edit->SetText(u"a word");
    Edit->SetSelection({2, 0}, {6, 0});
    proposal->Execute();
    EXPECT_EQ(proposal->VisibleItems().size(), 1u);
    proposal->Choose();
    EXPECT_EQ(Edit->Text(), u"a [B]word[/B]");
}

} // namespace
