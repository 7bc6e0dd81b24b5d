/*
 * Checks a memo control made of an inner edit window and its own scroll bars. Tests set text or
 * send simulated input, then compare lines, caret, selection and the scroll state of both parts.
 * Scrolling is checked both ways: from the bar's handler to the inner memo, and from a caret move
 * back to the bar. Keyboard tests must call Focus first, as simulated input goes to the focused
 * window.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

class NUXMemoTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Memo = New<TNUXMemo>(Host);
        Memo->SetParent(Host);
        Pump();
    }

    void Focus()
    {
        Memo->SetFocus();
        Keys();
    }
    // Commits characters as text without key codes, so keys such as Enter and Backspace go through
    // Key instead.
    static void Type(const UnicodeString& AText)
    {
        for (char16_t c : AText)
            Headless().CommitText(UnicodeString(1, c));
        Keys();
    }
    // AChar is the character the key produces, such as "\r" for Enter or "\x03" for Ctrl+C, and is
    // empty for navigation keys. A modifier of 0 means none; otherwise it is held down around the
    // key.
    static void Key(UINT AKey, const UnicodeString& AChar = {}, UINT AModifier = 0)
    {
        if (AModifier)
            Headless().PressKey(AModifier);
        Headless().TypeKey(AKey, AChar);
        if (AModifier)
            Headless().ReleaseKey(AModifier);
        Keys();
    }
    static void Keys() { Application->ProcessMessages(); }
    std::vector<UnicodeString> Lines() const
    {
        std::vector<UnicodeString> lines;
        for (Integer i = 0; i < Memo->Lines()->Count(); ++i)
            lines.push_back(Memo->Lines()->Strings(i));
        return lines;
    }
    // A text taller and wider than the memo.
    void SetLongText()
    {
        // Forty lines, numbered 0 to 39. The break after the last one opens no further row, which
        // the scroll ranges below rely on.
        UnicodeString text;
        for (int i = 0; i < 40; ++i)
            text += u"line " + IntToStr(i) + u" with a tail long enough to pass the right edge\r\n";
        Memo->SetText(text);
        Pump();
    }

    TNUXMemo* Memo = nullptr;
};

TEST_F(NUXMemoTest, TextLinesAndSelLine)
{
    EXPECT_EQ(Memo->Width(), 185);
    EXPECT_EQ(Memo->Height(), 90);
    ASSERT_NE(Memo->InnerMemo(), nullptr);
    EXPECT_EQ(Memo->InnerMemo()->Container(), Memo);
    EXPECT_TRUE(Memo->InnerMemo()->BorderStyleNone());

    TEventCounter changes;
    Memo->SetOnChange(changes.Event());
    Memo->SetText(u"first\r\nsecond");
    EXPECT_EQ(Memo->Lines()->Count(), 2);
    // Two lines set in one call are one change.
    EXPECT_EQ(changes.Count, 1);
    Memo->SetCaretPos({3, 1});
    EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 1}));
    EXPECT_EQ(Memo->SelLine(), u"second");
    // The caret is kept inside the text.
    Memo->SetCaretPos({99, 7});
    EXPECT_EQ(Memo->CaretPos(), (TPoint{6, 1}));
    Memo->Clear();
    EXPECT_EQ(Memo->Lines()->Count(), 0);
    EXPECT_EQ(Memo->SelLine(), u"");
}

TEST_F(NUXMemoTest, TypingEditsAcrossLines)
{
    Focus();
    ASSERT_TRUE(Memo->InnerMemo()->Focused());
    TEventCounter changes;
    Memo->SetOnChange(changes.Event());
    Type(u"ab");
    Key(VK_RETURN, u"\r");
    Type(u"cd");
    EXPECT_EQ(Lines(), (std::vector<UnicodeString>{u"ab", u"cd"}));
    EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 1}));
    // Four letters and one Enter, with one change for each.
    EXPECT_EQ(changes.Count, 5);

    // Backspace at a line's start joins it to the line above.
    Key(VK_HOME);
    Key(VK_BACK, u"\b");
    EXPECT_EQ(Lines(), (std::vector<UnicodeString>{u"abcd"}));
    // The caret stays at the joint, after "ab".
    EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 0}));
    // Delete at the line's end joins the next line.
    Key(VK_RETURN, u"\r");
    // Enter left the caret at the start of "cd"; Up and End bring it behind "ab", in front of the
    // break that Delete removes.
    Key(VK_UP);
    Key(VK_END);
    Key(VK_DELETE);
    EXPECT_EQ(Lines(), (std::vector<UnicodeString>{u"abcd"}));
    // Left at a line's start goes to the end of the line above; Down keeps the column inside the line.
    Memo->SetText(u"one\r\ntwo words\r\nx");
    Memo->SetCaretPos({0, 1});
    Key(VK_LEFT);
    EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 0}));
    Memo->SetCaretPos({8, 1});
    Key(VK_DOWN);
    // Column 8 does not exist in "x", so the caret stops at its end, column 1.
    EXPECT_EQ(Memo->CaretPos(), (TPoint{1, 2}));
    // The three lines fit in one page, so the page keys reach the first and the last line.
    Key(VK_PRIOR);
    EXPECT_EQ(Memo->CaretPos().Y, 0);
    Key(VK_NEXT);
    EXPECT_EQ(Memo->CaretPos().Y, 2);
}

TEST_F(NUXMemoTest, SelectionSpansLinesAndGoesThroughTheClipboard)
{
    Memo->SetText(u"alpha\r\nbeta\r\ngamma");
    Focus();
    Memo->SetCaretPos({2, 0});
    Key(VK_DOWN, {}, VK_SHIFT);
    Key(VK_DOWN, {}, VK_SHIFT);
    EXPECT_EQ(Memo->SelText(), u"pha\r\nbeta\r\nga");
    Key('C', u"\x03", VK_CONTROL);
    Memo->SetSelText(u"");
    EXPECT_EQ(Lines(), (std::vector<UnicodeString>{u"almma"}));
    Key('V', u"\x16", VK_CONTROL);
    EXPECT_EQ(Lines(), (std::vector<UnicodeString>{u"alpha", u"beta", u"gamma"}));
    EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 2}));
    // Replacing a selection with several lines.
    Key('A', u"\x01", VK_CONTROL);
    // A lone "\n" breaks the line just as "\r\n" does.
    Memo->SetSelText(u"x\ny");
    EXPECT_EQ(Lines(), (std::vector<UnicodeString>{u"x", u"y"}));
}

TEST_F(NUXMemoTest, ReadOnlyAndMaxLengthLimitTyping)
{
    Focus();
    Memo->SetMaxLength(6);
    Type(u"abc");
    Key(VK_RETURN, u"\r"); // a line break counts two
    Type(u"def");
    // "abc", the break and "d" make 3 + 2 + 1 = 6, so "ef" is refused. The break that Text() puts
    // after the last line does not count towards the limit.
    EXPECT_EQ(Memo->Text(), u"abc\r\nd\r\n");
    Memo->SetReadOnly(true);
    Key(VK_BACK, u"\b");
    Type(u"z");
    EXPECT_EQ(Memo->Text(), u"abc\r\nd\r\n");
}

TEST_F(NUXMemoTest, ScrollBarsFollowTheScrollStyle)
{
    SetLongText();
    TNUXScrollBar* horz = Memo->ScrollBarHorz();
    TNUXScrollBar* vert = Memo->ScrollBarVert();
    EXPECT_FALSE(horz->Visible());
    EXPECT_FALSE(vert->Visible());
    // The inner memo's bounds without bars, the base for measuring how much room each bar takes.
    TRect full = Memo->InnerMemo()->BoundsRect();

    Memo->SetScrollBars(sstBoth);
    Pump();
    ASSERT_TRUE(horz->Visible());
    ASSERT_TRUE(vert->Visible());
    EXPECT_TRUE(horz->Enabled());
    EXPECT_TRUE(vert->Enabled());
    // The bars meet at the size-grip corner.
    EXPECT_EQ(horz->BoundsRect().Right, vert->Left());
    EXPECT_EQ(vert->BoundsRect().Bottom, horz->Top());
    EXPECT_EQ(Memo->InnerMemo()->BoundsRect().Right, full.Right - vert->Width());
    EXPECT_EQ(Memo->InnerMemo()->BoundsRect().Bottom, full.Bottom - horz->Height());

    Memo->SetScrollBars(sstVertical);
    Pump();
    EXPECT_FALSE(horz->Visible());
    // Without the horizontal bar the vertical one spans the content height.
    EXPECT_EQ(vert->Top(), 2);
    // The border takes 2 pixels at the top and 2 at the bottom.
    EXPECT_EQ(vert->Height(), Memo->ClientHeight() - 4);
    EXPECT_EQ(Memo->InnerMemo()->BoundsRect().Bottom, full.Bottom);

    Memo->SetText(u"short");
    Pump();
    EXPECT_FALSE(vert->Enabled()); // every line fits
}

TEST_F(NUXMemoTest, BarsScrollTheInnerMemo)
{
    SetLongText();
    Memo->SetScrollBars(sstBoth);
    Pump();
    TNUXScrollBar* vert = Memo->ScrollBarVert();
    TNUXInnerMemo* inner = Memo->InnerMemo();
    SCROLLINFO info = inner->GetScrollInfo(sbVertical);
    // The range is counted from zero, so 40 rows end at 39.
    EXPECT_EQ(info.nMax, 39);
    ASSERT_GT(info.nPage, 0u);

    struct TCase {
        TScrollCode Code;
        Integer Position;
        Integer Expected;
    };
    // The bar hands over its new position; a line step moves one row from the view.
    for (TCase c : std::initializer_list<TCase>{{scLineDown, 1, 1},
                                                 {scLineDown, 2, 2},
                                                 {scPosition, 10, 10},
                                                 {scLineUp, 9, 9},
                                                 {scBottom, 0, 40 - Integer(info.nPage)},
                                                 {scTop, 0, 0}}) {
        // The position goes in and out: the handler receives the bar's proposal and writes back
        // where the memo really stopped. For scBottom the 0 passed in is replaced by 40 less the
        // rows of one page.
        Integer pos = c.Position;
        vert->OnScroll()(vert, c.Code, pos);
        EXPECT_EQ(pos, c.Expected) << int(c.Code);
        EXPECT_EQ(inner->GetScrollInfo(sbVertical).nPos, c.Expected);
        EXPECT_EQ(vert->ScrollInfo().Position, c.Expected);
    }
    // Thumb tracking leaves the bar's position alone.
    Integer pos = 7;
    vert->OnScroll()(vert, scTrack, pos);
    EXPECT_EQ(pos, 7);
    // The memo itself does follow the thumb while it is dragged.
    EXPECT_EQ(inner->GetScrollInfo(sbVertical).nPos, 7);

    // Horizontal, in pixels: a page to the right stops where the widest line ends.
    TNUXScrollBar* horz = Memo->ScrollBarHorz();
    SCROLLINFO h = inner->GetScrollInfo(sbHorizontal);
    pos = 0;
    horz->OnScroll()(horz, scPageDown, pos);
    // The furthest position is nMax - nPage + 1. With nMax 499 and nPage 180 that is 320, so one
    // page moves to 180; with nPage 300 the step would be cut to 200.
    EXPECT_EQ(pos, std::min(Integer(h.nPage), h.nMax - Integer(h.nPage) + 1));
    EXPECT_GT(pos, 0);
    pos = 0;
    horz->OnScroll()(horz, scTop, pos);
    EXPECT_EQ(pos, 0);
}

TEST_F(NUXMemoTest, CaretMovesKeepItInSight)
{
    SetLongText();
    Memo->SetScrollBars(sstVertical);
    Focus();
    Key(VK_END, {}, VK_CONTROL);
    SCROLLINFO info = Memo->InnerMemo()->GetScrollInfo(sbVertical);
    EXPECT_EQ(Memo->CaretPos().Y, 39);
    // The last row sits at the bottom of the view, so the first visible row is 40 less one page.
    // The bar must show the same position although it did not start the scrolling.
    EXPECT_EQ(info.nPos, 40 - Integer(info.nPage));
    EXPECT_EQ(Memo->ScrollBarVert()->ScrollInfo().Position, info.nPos);
}

} // namespace
