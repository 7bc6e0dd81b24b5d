/*
 * Checks that the v3 memo and its own scroll bars stay in step with the inner memo that holds the
 * text. Text and scroll bar settings go in through the outer control, and the results are read
 * from the bars, the inner memo and the lines. Messages are pumped between the two, since the bars
 * are updated through them.
 */
#include "version3/Controls/NUX.Editors.Memo.h"

#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

class V3MemoTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
        Memo = New<TNUXMemo>(Host);
        Memo->SetParent(Host);
        Memo->SetBounds(10, 10, 185, 90);
        Pump();
    }
    TNUXMemo* Memo = nullptr;
};

TEST_F(V3MemoTest, ScrollBarsFollowTheInnerMemo)
{
    EXPECT_EQ(Memo->Width(), 185);
    EXPECT_EQ(Memo->Height(), 90);
    EXPECT_FALSE(Memo->VertScrollBar()->Visible()) << "no bars by default";
    UnicodeString text;
    for (Integer i = 0; i < 40; ++i)
        text += u"line " + IntToStr(i) + u"\r\n";
    Memo->SetText(text);
    Memo->SetScrollBars(sstVertical);
    Pump();
    TNUXScrollBar* bar = Memo->VertScrollBar();
    ASSERT_TRUE(bar->Visible());
    EXPECT_FALSE(Memo->HorzScrollBar()->Visible());
    EXPECT_TRUE(bar->Enabled()) << "forty lines do not fit";
    // The memo is 185 wide and the bar ends 2 pixels before its right edge, at 183.
    EXPECT_EQ(bar->Left() + bar->Width(), 185 - 2) << "at the right of the content";
    EXPECT_LE(Memo->InnerEdit()->Left() + Memo->InnerEdit()->Width(), bar->Left());

    Integer position = 0;
    bar->Scroll(scLineDown, position);
    bar->Scroll(scLineDown, position);
    Pump();
    const SCROLLINFO inner = Memo->InnerMemo()->GetScrollInfo(sbVertical);
    EXPECT_EQ(inner.nPos, 2);
    EXPECT_EQ(bar->GetScrollInfo().Position, 2) << "the bar reads the memo back";

    Memo->SetText(u"one");
    Pump();
    EXPECT_FALSE(bar->Enabled()) << "one line needs no scrolling";
}

TEST_F(V3MemoTest, TypingChangesTheMemo)
{
    TEventCounter changes;
    Memo->SetOnChange(changes.Event());
    Memo->SetFocus();
    Application->ProcessMessages();
    // The key code says A but the text is Cyrillic, so the memo must take the character and not
    // the key.
    Headless().TypeKey('A', u"ж");
    Application->ProcessMessages();
    EXPECT_EQ(Memo->Lines()->Strings(0), u"ж");
    EXPECT_GE(changes.Count, 1);
    EXPECT_EQ(Memo->InplaceGetValue(), Memo->GetText());
}

} // namespace
} // namespace v3
