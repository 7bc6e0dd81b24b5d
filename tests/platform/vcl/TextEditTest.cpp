// The single-line edit and the memo over their one editing engine: one table
// of key cases runs through both, then what only one of them does.
#include <memory>

#include "platform/ole/Clipboard.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/ControlsTestSupport.h"

namespace {

// A text with its selection: '|' marks the caret, '^' the anchor (none: at
// the caret); "\n" breaks lines.
struct TState {
    // There is one line from the start, so an empty text is one empty line and back() is valid. In
    // the points X is the column and Y the row.
    std::vector<UnicodeString> Lines{UnicodeString()};
    TPoint Caret;
    TPoint Anchor;
    // Caret and anchor are compared separately, so two selections over the same text differ when
    // they were made in opposite directions.
    friend bool operator==(const TState&, const TState&) = default;
};

// A mark takes no column: its place is the length of the line read so far. "^foo |bar" gives the
// line "foo bar" with the anchor at 0 and the caret at 4. The marks themselves therefore cannot be
// part of a tested text, and a text without '|' has its caret at the very start.
TState Parse(const char16_t* AMarked)
{
    TState s;
    bool anchored = false;
    for (const char16_t* p = AMarked; *p; ++p) {
        TPoint here{Integer(s.Lines.back().size()), Integer(s.Lines.size()) - 1};
        if (*p == u'|')
            s.Caret = here;
        else if (*p == u'^') {
            s.Anchor = here;
            anchored = true;
        } else if (*p == u'\n')
            s.Lines.emplace_back();
        else
            s.Lines.back() += *p;
    }
    // A flag is needed because an anchor at column 0, row 0 looks the same as one that was never
    // set.
    if (!anchored)
        s.Anchor = s.Caret;
    return s;
}

// Turns a state back into the notation Parse reads, so a failed comparison can be held against the
// table. A mark beyond the end of its line is not shown.
std::string Show(const TState& s)
{
    UnicodeString out;
    for (Integer row = 0; row < Integer(s.Lines.size()); ++row) {
        if (row)
            out += u"\n";
        const UnicodeString& line = s.Lines[size_t(row)];
        // Runs one past the last character, or a caret at a line's end would be lost.
        for (Integer x = 0; x <= Integer(line.size()); ++x) {
            if (s.Anchor != s.Caret && s.Anchor == TPoint{x, row})
                out += u'^';
            if (s.Caret == TPoint{x, row})
                out += u'|';
            if (x < Integer(line.size()))
                out += line[size_t(x)];
        }
    }
    return StringToUtf8(out);
}

// Found by the test framework through the argument's namespace, so it has to stay in the same one
// as TState.
void PrintTo(const TState& s, std::ostream* os) { *os << Show(s); }

// The editing state the engine holds; the controls show it.
class TTestEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    // The edit has one line, so its whole text becomes row 0.
    TState State() const { return {{Text()}, Engine().Caret(), Engine().Anchor()}; }
    using TCustomEdit::CharFromX;
};

class TTestMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
    // The empty braces drop the default line before the memo's own lines are added. A memo that
    // reports no lines gets one empty line back, to compare equal to what Parse makes of an empty
    // text.
    TState State() const
    {
        TState s{{}, Engine().Caret(), Engine().Anchor()};
        for (Integer i = 0; i < Lines()->Count(); ++i)
            s.Lines.push_back(Lines()->Strings(i));
        if (s.Lines.empty())
            s.Lines.emplace_back();
        return s;
    }
};

// One key press with its modifiers, or typed text when Key is 0.
struct TKey {
    // With a Key, Char is the character that comes along with the press, null for none. Without
    // one, Char is the text to type and the modifiers are not looked at.
    UINT Key = 0;
    bool Ctrl = false;
    bool Shift = false;
    const char16_t* Char = nullptr;
};
// AChar is the control character the keyboard makes of Ctrl and a letter, the letter's place in
// the alphabet: V is the 22nd, so it comes with \x16.
TKey Ctrl(UINT AKey, const char16_t* AChar = nullptr) { return {AKey, true, false, AChar}; }
TKey Shift(UINT AKey) { return {AKey, false, true}; }
TKey CtrlShift(UINT AKey) { return {AKey, true, true}; }
TKey Typed(const char16_t* AText) { return {0, false, false, AText}; }
// Backspace and Enter yield a character besides their key code. Delete and the arrows do not, so
// the tables write those as a bare key.
const TKey Backspace{VK_BACK, false, false, u"\b"};
const TKey Enter{VK_RETURN, false, false, u"\r"};

// Before and After are in the notation of Parse. Name only appears in the message of a failed
// case.
struct TKeyCase {
    const char* Name;
    const char16_t* Before;
    std::vector<TKey> Keys;
    const char16_t* After;
};

class TextEditTest : public TControlsTest {
protected:
    // The clipboard is emptied because it outlives the controls: a paste could otherwise bring in
    // text from an earlier test.
    void SetUp() override
    {
        TControlsTest::SetUp();
        TPanel* root = MakeRoot(400, 300);
        Edit = Add<TTestEdit>(root, u"Edit", TRect{10, 10, 210, 31});
        Memo = Add<TTestMemo>(root, u"Memo", TRect{10, 40, 210, 140});
        SetClipboardText(u"");
    }

    // The modifiers go down before the key and come up after it in reverse order, so none stays
    // held for the next press.
    static void Press(const TKey& k)
    {
        // Typed text is committed one character at a time, as separate inputs, and involves no key
        // press.
        if (!k.Key) {
            for (const char16_t* c = k.Char; *c; ++c)
                Headless().CommitText(UnicodeString(1, *c));
            Pump();
            return;
        }
        if (k.Ctrl)
            Headless().PressKey(VK_CONTROL);
        if (k.Shift)
            Headless().PressKey(VK_SHIFT);
        Headless().TypeKey(k.Key, k.Char ? k.Char : u"");
        if (k.Shift)
            Headless().ReleaseKey(VK_SHIFT);
        if (k.Ctrl)
            Headless().ReleaseKey(VK_CONTROL);
        Pump();
    }

    // Sets the text and selection, focuses the control and presses the keys.
    template <class T>
    static TState Run(T* AControl, const TState& ABefore, const std::vector<TKey>& AKeys)
    {
        // Lines are joined with \r\n, the break the memo also writes in its own Text().
        UnicodeString text;
        for (size_t i = 0; i < ABefore.Lines.size(); ++i)
            text += (i ? u"\r\n" : u"") + ABefore.Lines[i];
        // The order matters. Setting the text drops the old caret and undo state, so it comes
        // before the selection, and the focus comes before it too, because Select may press keys
        // that have to reach this control.
        AControl->SetText(text);
        AControl->SetFocus();
        Pump();
        Select(AControl, ABefore);
        for (const TKey& k : AKeys)
            Press(k);
        return AControl->State();
    }
    static void Select(TTestEdit* AEdit, const TState& s)
    {
        // Only X is used, since the edit has a single row. For a caret right of the anchor this is
        // all: "^fo|o" starts at 0 with length 2.
        AEdit->SetSelStart(s.Anchor.X);
        AEdit->SetSelLength(s.Caret.X - s.Anchor.X);
        // A selection made leftwards has its caret at the start.
        if (s.Caret.X < s.Anchor.X) {
            // Goes back to the anchor and walks left with Shift held, one press a character. "f|oo
            // b^ar" has its anchor at 5 and its caret at 1, so it takes four presses.
            AEdit->SetSelStart(s.Anchor.X);
            for (Integer i = s.Caret.X; i < s.Anchor.X; ++i)
                Press(Shift(VK_LEFT));
        }
    }
    static void Select(TTestMemo* AMemo, const TState& s)
    {
        // The anchor is set first, as a caret without selection; the Shift presses below then
        // leave it in place. The caret asked for must be a place that exists in the text, since
        // the walk ends only when it gets there.
        AMemo->SetCaretPos(s.Anchor);
        if (s.Caret == s.Anchor)
            return;
        // Shift+arrows walk from the anchor to the caret.
        TPoint p = s.Anchor;
        while (p != s.Caret) {
            // Rows are compared first, and columns only within the same row.
            bool back = s.Caret.Y < p.Y || (s.Caret.Y == p.Y && s.Caret.X < p.X);
            Press(Shift(back ? VK_LEFT : VK_RIGHT));
            // Read back from the memo and not counted here, because a step over a line break
            // changes the row and the column together.
            p = AMemo->CaretPos();
        }
    }

    TTestEdit* Edit = nullptr;
    TTestMemo* Memo = nullptr;
};

// Keys on one line: the edit and the memo do the same.
const TKeyCase OneLineCases[] = {
    {"Ctrl+Right goes to the next word's start", u"|foo bar", {Ctrl(VK_RIGHT)}, u"foo |bar"},
    {"Ctrl+Right passes all spaces", u"f|oo   bar", {Ctrl(VK_RIGHT)}, u"foo   |bar"},
    {"Ctrl+Right passes punctuation", u"|foo, bar", {Ctrl(VK_RIGHT)}, u"foo, |bar"},
    {"Ctrl+Right in the last word ends the text", u"foo b|ar", {Ctrl(VK_RIGHT)}, u"foo bar|"},
    {"Ctrl+Left goes to the current word's start", u"foo ba|r", {Ctrl(VK_LEFT)}, u"foo |bar"},
    {"Ctrl+Left from a word's start goes to the previous one", u"foo |bar", {Ctrl(VK_LEFT)}, u"|foo bar"},
    {"Ctrl+Left passes spaces first", u"foo  | bar", {Ctrl(VK_LEFT)}, u"|foo   bar"},
    {"Ctrl+Shift+Right selects a word", u"|foo bar", {CtrlShift(VK_RIGHT)}, u"^foo |bar"},
    {"Ctrl+Shift+Left selects back", u"foo bar|", {CtrlShift(VK_LEFT)}, u"foo |bar^"},
    {"Ctrl+Right from a selection moves the caret", u"^fo|o bar", {Ctrl(VK_RIGHT)}, u"foo |bar"},
    {"Left drops a selection at its start", u"f^oo b|ar", {{VK_LEFT}}, u"f|oo bar"},
    {"Right drops a selection at its end", u"f|oo b^ar", {{VK_RIGHT}}, u"foo b|ar"},
    {"Shift+Left grows a selection", u"foo|", {Shift(VK_LEFT), Shift(VK_LEFT)}, u"f|oo^"},
    {"Left and Right stop at the ends", u"|ab", {{VK_LEFT}, {VK_END}, {VK_RIGHT}}, u"ab|"},
    {"Shift+Home selects to the start", u"fo|o", {Shift(VK_HOME)}, u"|fo^o"},
    {"Ctrl+End goes to the end", u"f|oo", {Ctrl(VK_END)}, u"foo|"},
    {"Backspace deletes before the caret", u"fo|o", {Backspace}, u"f|o"},
    {"Backspace deletes the selection", u"^fo|o", {Backspace}, u"|o"},
    {"Backspace at the start does nothing", u"|foo", {Backspace}, u"|foo"},
    {"Delete deletes behind the caret", u"f|oo", {{VK_DELETE}}, u"f|o"},
    {"Delete at the end does nothing", u"foo|", {{VK_DELETE}}, u"foo|"},
    {"Typing replaces the selection", u"^foo| bar", {Typed(u"xy")}, u"xy| bar"},
    {"Ctrl+A selects everything", u"fo|o bar", {Ctrl('A', u"\x01")}, u"^foo bar|"},
    {"Ctrl+X and Ctrl+V move text",
     u"^foo| bar",
     {Ctrl('X', u"\x18"), {VK_END}, Ctrl('V', u"\x16")},
     u" barfoo|"},
    {"Ctrl+C copies, the selection stays",
     u"^ab|",
     {Ctrl('C', u"\x03"), {VK_END}, Ctrl('V', u"\x16")},
     u"abab|"},
    {"Shift+Delete cuts and Shift+Insert pastes",
     u"a^bc|d",
     {Shift(VK_DELETE), {VK_HOME}, Shift(VK_INSERT)},
     u"bc|ad"},
    {"Ctrl+Insert copies", u"^ab|c", {Ctrl(VK_INSERT), {VK_END}, Shift(VK_INSERT)}, u"abcab|"},
    {"Ctrl+Z undoes the last change", u"ab|c", {Typed(u"x"), Ctrl('Z', u"\x1a")}, u"ab|c"},
    {"Ctrl+Z twice redoes it", u"ab|c", {Typed(u"x"), Ctrl('Z', u"\x1a"), Ctrl('Z', u"\x1a")}, u"abx|c"},
    {"Undo brings a deleted selection back", u"^ab|c", {Backspace, Ctrl('Z', u"\x1a")}, u"ab|c"},
};

// Run sets the text anew for each case, so a failed one does not disturb the next. The comparison
// includes the anchor, so the direction of a selection is checked as well as its extent.
TEST_F(TextEditTest, KeysActAlikeInTheEditAndTheMemo)
{
    for (const TKeyCase& c : OneLineCases) {
        const TState before = Parse(c.Before);
        const TState after = Parse(c.After);
        EXPECT_EQ(Run(Edit, before, c.Keys), after) << "edit: " << c.Name;
        EXPECT_EQ(Run(Memo, before, c.Keys), after) << "memo: " << c.Name;
    }
}

// Across lines, in the memo only.
const TKeyCase MemoCases[] = {
    {"Ctrl+Right at a line's end goes to the next line's first word", u"foo|\n  bar", {Ctrl(VK_RIGHT)},
     u"foo\n  |bar"},
    {"Ctrl+Right from a line's last word passes the line break", u"f|oo\nbar", {Ctrl(VK_RIGHT)}, u"foo\n|bar"},
    {"Ctrl+Left at a line's start goes to the last word above", u"foo bar \n|baz", {Ctrl(VK_LEFT)},
     u"foo |bar \nbaz"},
    {"Ctrl+Shift+Right selects across the break", u"f|oo\nbar", {CtrlShift(VK_RIGHT)}, u"f^oo\n|bar"},
    {"Right at a line's end goes to the next line", u"ab|\ncd", {{VK_RIGHT}}, u"ab\n|cd"},
    {"Backspace at a line's start joins the lines", u"ab\n|cd", {Backspace}, u"ab|cd"},
    {"Delete at a line's end joins the lines", u"ab|\ncd", {{VK_DELETE}}, u"ab|cd"},
    {"Enter breaks the line", u"ab|cd", {Enter}, u"ab\n|cd"},
    {"Down keeps the column inside the line", u"abc|d\nx", {{VK_DOWN}}, u"abcd\nx|"},
    {"Ctrl+Home and Ctrl+End go to the text's ends", u"ab\nc|d\nef", {Ctrl(VK_HOME), Ctrl(VK_END)},
     u"ab\ncd\nef|"},
    {"Undo brings joined lines apart", u"ab\n|cd", {Backspace, Ctrl('Z', u"\x1a")}, u"ab\n|cd"},
    {"Undo takes a line break back", u"ab\ncd|", {Enter, Ctrl('Z', u"\x1a")}, u"ab\ncd|"},
};

TEST_F(TextEditTest, ADoubleClickSelectsTheNumberUnderThePointerAndTypingReplacesIt)
{
    Edit->SetText(u"12 345 6");
    Edit->SetFocus();
    Pump();
    // Over the "4": the first click places the caret, the second selects.
    Integer x = 0;
    // The pixel is searched for and not computed, which keeps the test independent of the font's
    // widths.
    while (Edit->CharFromX(x) < 4)
        ++x;
    // A double click arrives as down, up, double click, up, with the double click in place of the
    // second down. Leaving out an up would leave the button held for the control.
    Edit->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    Edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
    Edit->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, 5));
    Edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
    // "345" fills the columns 3 to 5; the space behind it is not selected.
    EXPECT_EQ(Edit->SelStart(), 3);
    EXPECT_EQ(Edit->SelLength(), 3);
    Press({0, false, false, u"9"});
    EXPECT_EQ(Edit->Text(), u"12 9 6");
}

TEST_F(TextEditTest, MemoKeysWorkAcrossLines)
{
    for (const TKeyCase& c : MemoCases)
        EXPECT_EQ(Run(Memo, Parse(c.Before), c.Keys), Parse(c.After)) << c.Name;
}

TEST_F(TextEditTest, TheEditKeepsToOneLine)
{
    // Enter types nothing, Up and Down are not the edit's, a pasted text
    // ends at its first line break.
    EXPECT_EQ(Run(Edit, Parse(u"ab|"), {Enter, {VK_UP}, {VK_DOWN}}), Parse(u"ab|"));
    // The same clipboard serves both controls: the edit stops before the break, while the memo
    // takes \r\n as one break and ends in row 1.
    SetClipboardText(u"cd\r\nef");
    EXPECT_EQ(Run(Edit, Parse(u"ab|"), {Ctrl('V', u"\x16")}), Parse(u"abcd|"));
    EXPECT_EQ(Run(Memo, Parse(u"ab|"), {Ctrl('V', u"\x16")}), Parse(u"abcd\nef|"));
}

TEST_F(TextEditTest, ALineBreakCountsTwoAgainstTheMemoLimit)
{
    // "xy" leaves three. "ab" takes two of them, and the one left is too little for a break, so
    // the paste ends there and "cd" is not put on the first line instead.
    Memo->SetMaxLength(5);
    // "ab" and a break would take four of the three left.
    SetClipboardText(u"ab\ncd");
    EXPECT_EQ(Run(Memo, Parse(u"xy|"), {Ctrl('V', u"\x16")}), Parse(u"xyab|"));
    // The state above has one line, so this \r\n is the ending Text() gives the last line and not
    // a pasted break.
    EXPECT_EQ(Memo->Text(), u"xyab\r\n");
    // "xyz" leaves two, which the first Enter uses up; the second finds no room.
    EXPECT_EQ(Run(Memo, Parse(u"xyz|"), {Enter, Enter}), Parse(u"xyz\n|"));
}

TEST_F(TextEditTest, ATextLongerThanTheLimitStaysAndCanShrink)
{
    Edit->SetText(u"abcdef");
    Edit->SetMaxLength(3);
    Memo->SetText(u"abcdef");
    Memo->SetMaxLength(3);
    // At six characters the typed x is refused, while each deletion works although the text is
    // still over the limit: "ab|def", then "ab|ef", then "a|ef". Run also sets the full text again
    // with the limit in force, so the limit does not cut text set by code.
    const std::vector<TKey> keys{Typed(u"x"), Backspace, {VK_DELETE}, Backspace};
    EXPECT_EQ(Run(Edit, Parse(u"abc|def"), keys), Parse(u"a|ef"));
    EXPECT_EQ(Run(Memo, Parse(u"abc|def"), keys), Parse(u"a|ef"));
}

TEST_F(TextEditTest, ReadOnlyAndPasswordsKeepTheirText)
{
    Edit->SetReadOnly(true);
    Memo->SetReadOnly(true);
    // The last key copies.
    const std::vector<TKey> edits{Typed(u"x"), Backspace, {VK_DELETE}, Ctrl('X', u"\x18"), Ctrl('V', u"\x16"),
                                  Ctrl('C', u"\x03")};
    // A text of its own, so that a paste let through would show in the controls and a copy that
    // did nothing would show in the clipboard.
    SetClipboardText(u"pasted");
    EXPECT_EQ(Run(Edit, Parse(u"^ab|c"), edits), Parse(u"^ab|c"));
    EXPECT_EQ(Run(Memo, Parse(u"^ab|c"), edits), Parse(u"^ab|c"));
    EXPECT_EQ(ClipboardText(), u"ab") << "a read-only text can be copied";

    // A password goes to no clipboard, neither copied nor cut.
    Edit->SetReadOnly(false);
    // Read-only is off by now, so it is the password character alone that makes the edit refuse.
    Edit->SetPasswordChar(u'*');
    SetClipboardText(u"kept");
    // The cut is refused as a whole: the text stays too, not just the clipboard.
    EXPECT_EQ(Run(Edit, Parse(u"^secret|"), {Ctrl('C', u"\x03"), Ctrl(VK_INSERT), Ctrl('X', u"\x18"), Shift(VK_DELETE)}),
              Parse(u"^secret|"));
    EXPECT_EQ(ClipboardText(), u"kept");
}

TEST_F(TextEditTest, TextSetByCodeStartsOverWithNothingToUndo)
{
    Run(Edit, Parse(u"ab|"), {Typed(u"c")});
    // Without something to undo first, the check after SetText would prove nothing.
    ASSERT_TRUE(Edit->CanUndo());
    Edit->SetText(u"new");
    EXPECT_FALSE(Edit->CanUndo());
    // The caret goes back to the start and not behind the new text.
    EXPECT_EQ(Edit->State(), Parse(u"|new"));

    Run(Memo, Parse(u"ab|"), {Typed(u"c")});
    ASSERT_TRUE(Memo->CanUndo());
    // Adding through Lines() counts as text set by code: the typed "c" stays, but it can no longer
    // be undone.
    Memo->Lines()->Add(u"more");
    EXPECT_FALSE(Memo->CanUndo());
    EXPECT_EQ(Memo->State(), Parse(u"|abc\nmore"));
}

} // namespace
