// The skinned edit through the host's scripted keys and pointer: typing,
// word deletion and moves, the selection by keys and by dragging, the
// clipboard with its length cap, the keys it claims, the caret's blink and
// what it paints focused and unfocused.
#include <gtest/gtest.h>

#include "platform/ole/Clipboard.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"
#include "tests/version3/NUX/Text32TestSupport.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/NUX/NUX.Graphics.Text32.h"
#include "version3/SkinEngine/PYX.Controls.Edit.h"

namespace v3 {

// An edit whose placeholder is set by the test.
class TPlaceholderEdit : public TPYXEdit {
    DECLARE_CLASS(TPlaceholderEdit, TPYXEdit)
public:
    using TPYXEdit::TPYXEdit;
    UnicodeString Placeholder;
    void GetPlaceholderText(UnicodeString& AText) override { AText = Placeholder; }
};
IMPLEMENT_CLASS(TPlaceholderEdit)

namespace {

constexpr TRect EditBounds{20, 20, 220, 44};

class PYXEditTest : public TPYXAnimatedControlsTest {
protected:
    void SetUp() override
    {
        TPYXAnimatedControlsTest::SetUp();
        StartUnits({&NUXGraphicsText32Unit});
        Edit = Add<TPlaceholderEdit>(EditBounds);
        Edit->Font()->SetName(u"DejaVu Sans");
        Edit->Font()->SetHeight(-14);
        Edit->Font()->SetColor(0xFFFFFF);
        Edit->SetColor(0x000000);
        Host->Realign();
    }

    void Focus() { Host->Click(AtCaretPos(0)); }
    void Type(std::u16string_view AText)
    {
        for (char16_t c : AText)
            Host->KeyPress(c);
    }
    void Key(Word AKey, TShiftState AShift = {}) { Host->KeyDown(AKey, AShift); }
    // The scene point on the boundary before character AIndex.
    TPoint AtCaretPos(Integer AIndex)
    {
        const Integer caret = Edit->CaretPos();
        const Integer start = Edit->SelStart(), length = Edit->SelLength();
        Edit->SetCaretPos(AIndex);
        const TRect r = Edit->CaretRect();
        Edit->SetCaretPos(caret);
        Edit->SetSelStart(start);
        Edit->SetSelLength(length);
        return {EditBounds.Left + r.Left, EditBounds.Top + (r.Top + r.Bottom) / 2};
    }
    // The white pixels the edit paints on its black background.
    Integer InkedPixels()
    {
        TTestSurface surface(EditBounds.Width(), EditBounds.Height());
        TCanvas canvas;
        canvas.SetHandle(surface.DC);
        Edit->DrawContent(&canvas);
        canvas.SetHandle(0);
        Integer inked = 0;
        for (Integer y = 0; y < surface.Height; ++y)
            for (Integer x = 0; x < surface.Width; ++x)
                if ((surface.At(x, y) & 0xFFFFFF) != 0)
                    ++inked;
        return inked;
    }

    TPlaceholderEdit* Edit = nullptr;
};

TEST_F(PYXEditTest, TypingAndDeletingWords)
{
    Focus();
    ASSERT_EQ(Host->FocusedControl(), Edit);
    // Tab types a blank; 127 and other control characters type nothing.
    Type(u"one\ttwo\x7f three");
    EXPECT_EQ(Edit->Text(), u"one two three");
    EXPECT_EQ(Edit->CaretPos(), 13);

    // Back over "three" and its blank: the caret after "two".
    Key(VK_LEFT, {ssCtrl});
    EXPECT_EQ(Edit->CaretPos(), 8);
    Key(VK_LEFT);
    // Ctrl+Backspace takes "two" alone, both blanks stay.
    Key(VK_BACK, {ssCtrl});
    EXPECT_EQ(Edit->Text(), u"one  three");
    EXPECT_EQ(Edit->CaretPos(), 4);

    struct TCase {
        Word Key;
        TShiftState Shift;
        const char16_t* Text;
        Integer Caret;
    };
    const TCase cases[] = {
        {VK_BACK, {}, u"one three", 3},        {VK_DELETE, {}, u"onethree", 3},
        {VK_RIGHT, {ssCtrl}, u"onethree", 8},  {VK_BACK, {}, u"onethre", 7},
        {VK_HOME, {}, u"onethre", 0},          {VK_BACK, {}, u"onethre", 0},
        {VK_DELETE, {}, u"nethre", 0},         {VK_END, {}, u"nethre", 6},
        {VK_DELETE, {}, u"nethre", 6},         {VK_BACK, {ssCtrl}, u"", 0},
    };
    for (const TCase& c : cases) {
        Key(c.Key, c.Shift);
        EXPECT_EQ(Edit->Text(), c.Text) << c.Key;
        EXPECT_EQ(Edit->CaretPos(), c.Caret) << c.Key;
    }
}

TEST_F(PYXEditTest, SelectionByKeysIsReplacedOrDeleted)
{
    Focus();
    Type(u"alpha beta,gamma");
    Key(VK_HOME);
    // Shift down, then Ctrl+Shift+Right twice: "alpha beta".
    Key(VK_SHIFT, {ssShift});
    Key(VK_RIGHT, {ssShift, ssCtrl});
    Key(VK_RIGHT, {ssShift, ssCtrl});
    EXPECT_EQ(Edit->SelText(), u"alpha beta");
    EXPECT_EQ(Edit->CaretPos(), 10);
    // Back towards the anchor shrinks it; moving without Shift drops it.
    Key(VK_LEFT, {ssShift});
    EXPECT_EQ(Edit->SelText(), u"alpha bet");
    Type(u"X");
    EXPECT_EQ(Edit->Text(), u"Xa,gamma");
    EXPECT_EQ(Edit->CaretPos(), 1);
    EXPECT_EQ(Edit->SelLength(), 0);

    Key('A', {ssCtrl});
    EXPECT_EQ(Edit->SelText(), u"Xa,gamma");
    Key(VK_DELETE);
    EXPECT_EQ(Edit->Text(), u"");
    EXPECT_EQ(Edit->CaretPos(), 0);

    Type(u"left right");
    Key(VK_SHIFT, {ssShift});
    Key(VK_LEFT, {ssShift, ssCtrl});
    Key(VK_BACK);
    EXPECT_EQ(Edit->Text(), u"left ");
    EXPECT_EQ(Edit->CaretPos(), 5);
    Key(VK_SHIFT, {ssShift});
    Key(VK_HOME, {ssShift});
    Key(VK_RIGHT);
    EXPECT_EQ(Edit->SelLength(), 0);
    EXPECT_EQ(Edit->CaretPos(), 1);
}

TEST_F(PYXEditTest, MouseSelection)
{
    Focus();
    Type(u"abcdefgh ijk");
    // Dragging from the boundary before character 2 to the one before 5.
    const TPoint from = AtCaretPos(2), to = AtCaretPos(5);
    Host->MouseMove(from);
    Host->MouseDown(mbLeft, from);
    EXPECT_TRUE(Edit->Selecting());
    for (Integer x = from.X; x <= to.X; x += 3)
        Host->MouseMove({x, from.Y}, {ssLeft});
    Host->MouseMove(to, {ssLeft});
    Host->MouseUp(mbLeft, to);
    EXPECT_FALSE(Edit->Selecting());
    EXPECT_EQ(Edit->SelText(), u"cde");
    EXPECT_EQ(Edit->SelStart(), 3);
    EXPECT_EQ(Edit->CaretPos(), 5);

    // A point right of the text stands for its end; a press there drops
    // the selection.
    Host->Click({EditBounds.Right - 3, from.Y});
    EXPECT_EQ(Edit->CaretPos(), 12);
    EXPECT_EQ(Edit->SelLength(), 0);
    EXPECT_EQ(Edit->CharIndexAt(EditBounds.Width() - 3, 10, false), -1);

    // A double click selects the word around the caret.
    const TPoint inWord = AtCaretPos(10);
    Host->MouseDown(mbLeft, inWord, {ssDouble});
    Host->MouseUp(mbLeft, inWord);
    EXPECT_EQ(Edit->SelText(), u"ijk");

    // Other buttons change nothing.
    Host->MouseDown(mbRight, AtCaretPos(1));
    Host->MouseUp(mbRight, AtCaretPos(1));
    EXPECT_EQ(Edit->SelText(), u"ijk");
}

TEST_F(PYXEditTest, KeysTheEditClaims)
{
    struct TCase {
        Word Key;
        TShiftState Shift;
        bool Wanted;
    };
    const TCase cases[] = {
        {VK_INSERT, {ssCtrl}, true}, {'A', {ssCtrl}, true},     {'X', {ssCtrl, ssShift}, true},
        {'B', {ssCtrl}, false},      {VK_LEFT, {ssCtrl}, false}, {'X', {ssAlt}, false},
        {VK_LEFT, {}, true},         {VK_ESCAPE, {}, true},      {VK_TAB, {}, true},
        {VK_RETURN, {}, false},      {VK_SHIFT, {}, false},      {VK_CONTROL, {}, false},
        {VK_MENU, {}, false},        {VK_LWIN, {}, false},       {VK_F1, {}, false},
        {VK_F1 + 19, {}, false},     {VK_F1 + 20, {}, true},
    };
    for (const TCase& c : cases) {
        bool wanted = !c.Wanted;
        Edit->WantSpecialKey(c.Key, c.Shift, wanted);
        EXPECT_EQ(wanted, c.Wanted) << c.Key;
    }

    // Ctrl+Insert is claimed and does nothing.
    Focus();
    Type(u"keep");
    Key(VK_SHIFT, {ssShift});
    Key(VK_LEFT, {ssShift});
    SetClipboardText(u"board");
    Key(VK_INSERT, {ssCtrl});
    EXPECT_EQ(Edit->Text(), u"keep");
    EXPECT_EQ(Edit->SelText(), u"p");
    EXPECT_EQ(ClipboardText(), u"board");
}

TEST_F(PYXEditTest, Clipboard)
{
    Focus();
    Type(u"copy this");
    // Nothing selected: copy and cut leave the clipboard alone.
    SetClipboardText(u"before");
    Key('C', {ssCtrl});
    Key('X', {ssCtrl});
    EXPECT_EQ(ClipboardText(), u"before");
    EXPECT_EQ(Edit->Text(), u"copy this");

    Key(VK_SHIFT, {ssShift});
    Key(VK_LEFT, {ssShift, ssCtrl});
    Key('C', {ssCtrl});
    EXPECT_EQ(ClipboardText(), u"this");
    Key('X', {ssCtrl});
    EXPECT_EQ(Edit->Text(), u"copy ");
    Key(VK_HOME);
    Key('V', {ssCtrl});
    EXPECT_EQ(Edit->Text(), u"thiscopy ");
    EXPECT_EQ(Edit->CaretPos(), 4);

    // An empty clipboard and no selection: nothing; with a selection the
    // selection goes.
    SetClipboardText(u"");
    Key('V', {ssCtrl});
    EXPECT_EQ(Edit->Text(), u"thiscopy ");
    Key('A', {ssCtrl});
    Key('V', {ssCtrl});
    EXPECT_EQ(Edit->Text(), u"");
}

// The selection is addressed by 16-bit fields, so a paste is cut to the
// 65,535 characters they reach, and what follows still edits inside the text.
TEST_F(PYXEditTest, LongPasteIsCutToTheSelectionRange)
{
    Focus();
    Type(u"ab");
    Key(VK_LEFT);
    SetClipboardText(UnicodeString(70000, u'x'));
    Key('V', {ssCtrl});
    ASSERT_EQ(Integer(Edit->Text().size()), TPYXEdit::MaxTextLength);
    EXPECT_EQ(Edit->Text().front(), u'a');
    EXPECT_EQ(Edit->Text().back(), u'b');
    EXPECT_EQ(Edit->CaretPos(), TPYXEdit::MaxTextLength - 1);
    // Full: typing puts nothing in and leaves the caret.
    Type(u"y");
    EXPECT_EQ(Integer(Edit->Text().size()), TPYXEdit::MaxTextLength);
    EXPECT_EQ(Edit->CaretPos(), TPYXEdit::MaxTextLength - 1);

    // The whole text selected and replaced, then the end reached again.
    Key('A', {ssCtrl});
    EXPECT_EQ(Edit->SelLength(), TPYXEdit::MaxTextLength);
    Type(u"z");
    EXPECT_EQ(Edit->Text(), u"z");
    Edit->SetText(UnicodeString(70000, u'w'));
    EXPECT_EQ(Integer(Edit->Text().size()), TPYXEdit::MaxTextLength);
    Key(VK_END);
    EXPECT_EQ(Edit->SelStart(), TPYXEdit::MaxTextLength + 1);
    Key(VK_BACK);
    EXPECT_EQ(Integer(Edit->Text().size()), TPYXEdit::MaxTextLength - 1);
    // The caret stays 2 pixels inside the right edge.
    EXPECT_EQ(Edit->CaretRect().Left, EditBounds.Width() - 2);
}

TEST_F(PYXEditTest, CaretBlinksOnlyWhileFocused)
{
    Edit->SetText(u"blink");
    EXPECT_FALSE(Edit->CaretVisible());
    Focus();
    EXPECT_TRUE(Edit->CaretVisible());
    const UInt64 blink = GetCaretBlinkTime();
    Advance(blink);
    EXPECT_FALSE(Edit->CaretVisible());
    Advance(blink);
    EXPECT_TRUE(Edit->CaretVisible());
    // A key that moves the caret shows it at once.
    Advance(blink);
    ASSERT_FALSE(Edit->CaretVisible());
    Key(VK_END);
    EXPECT_TRUE(Edit->CaretVisible());

    Host->SetFocusedControl(nullptr);
    EXPECT_FALSE(Edit->CaretVisible());
    Advance(blink);
    EXPECT_FALSE(Edit->CaretVisible());
}

// Unfocused, the edit shows its placeholder, not its text; focused, its text.
TEST_F(PYXEditTest, PlaceholderWhileUnfocused)
{
    Edit->SetText(u"Hidden");
    EXPECT_EQ(InkedPixels(), 0) << "the plain edit's placeholder is empty";
    Edit->Placeholder = u"Search";
    EXPECT_GT(InkedPixels(), 0);
    Edit->Placeholder.clear();
    Focus();
    Advance(GetCaretBlinkTime());
    ASSERT_FALSE(Edit->CaretVisible());
    EXPECT_GT(InkedPixels(), 0);
}

} // namespace
} // namespace v3
