/*
 * Checks a splitter that sits beside a panel and resizes, hides and restores it. The fixture
 * aligns the panel left at a width of 100 and attaches the splitter to it, so most expected
 * numbers are 100 plus or minus a movement. Some tests drag or click with simulated input, others
 * call the view info directly to reach the limits without a pointer. The rest cover loading and
 * saving the layout, scaling, and a panel that is destroyed while still attached.
 */
#include "NUX/Controls/NUX.UI.Splitter.h"

#include <gtest/gtest.h>

#include "platform/classes/TypeInfo.h"

#include "tests/NUX/UI/UITestSupport.h"

namespace {

class TNUXSplitterTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Panel = New<TTestPanel>(Host, TRect{0, 0, 100, 300});
        Panel->SetAlign(alLeft);
        Splitter = New<TNUXSplitter>(Host);
        Splitter->SetParent(Host);
        Splitter->SetControl(Panel);
        Pump();
    }
    // The panel changes first and the splitter is refreshed afterwards, so that its edge, cursor
    // and own alignment follow the panel's new side.
    void Align(TAlign AAlign)
    {
        Panel->SetAlign(AAlign);
        Splitter->Refresh();
        Pump();
    }
    // A press on the splitter, one move by (DX, DY), the release.
    void Drag(Integer DX, Integer DY)
    {
        // Taken once before the press, because the splitter moves during the drag and its centre
        // moves with it.
        const TPoint start = Centre(Splitter);
        MoveTo(start);
        Headless().PressButton();
        // The press is handled before the pointer moves, so the move arrives as part of a drag.
        Pump();
        MoveTo({start.X + DX, start.Y + DY});
        Pump();
        Headless().ReleaseButton();
        Pump();
    }

    TTestPanel* Panel = nullptr;
    TNUXSplitter* Splitter = nullptr;
};

TEST_F(TNUXSplitterTest, SitsOnTheControlsInnerEdgeWithItsAlignment)
{
    EXPECT_EQ(Splitter->Align(), alLeft);
    EXPECT_EQ(Splitter->Left(), 100);
    EXPECT_EQ(Splitter->Cursor(), crHSplit);
    Splitter->SetAlign(alTop); // the control's alignment wins
    EXPECT_EQ(Splitter->Align(), alLeft);
    Align(alBottom);
    EXPECT_EQ(Splitter->Align(), alBottom);
    EXPECT_EQ(Splitter->Cursor(), crVSplit);
    // For a bottom panel the inner edge is its top, so the splitter lies directly above it.
    EXPECT_EQ(Splitter->Top(), Panel->Top() - Splitter->Height());
}

TEST_F(TNUXSplitterTest, DraggingResizesTheControlAndMovesTheSplitter)
{
    Drag(-30, 0);
    EXPECT_EQ(Panel->Width(), 70);
    EXPECT_EQ(Splitter->Left(), 70);
    EXPECT_FALSE(Splitter->Moving());
}

TEST_F(TNUXSplitterTest, DraggingToNothingHidesAndBackShows)
{
    // The call also applies the movement to the panel and returns the part that was possible: of
    // -150 just -100, the whole width. At zero the panel is hidden and its former width is kept as
    // the stored size.
    EXPECT_EQ(Splitter->ViewInfo()->CalculateControlPosition(-150), -100);
    EXPECT_FALSE(Panel->Visible());
    EXPECT_EQ(Splitter->ViewInfo()->StoredSize(), 100);
    // A hidden panel counts as width 0, so moving by 40 shows it again at 40 and not at the stored
    // 100.
    EXPECT_EQ(Splitter->ViewInfo()->CalculateControlPosition(40), 40);
    EXPECT_TRUE(Panel->Visible());
    EXPECT_EQ(Panel->Width(), 40);
}

TEST_F(TNUXSplitterTest, WithoutTogglingTheControlStaysAtItsMinimum)
{
    Splitter->SetCanToggle(false);
    EXPECT_EQ(Splitter->ViewInfo()->CalculateControlPosition(-150), -100);
    EXPECT_TRUE(Panel->Visible());
    EXPECT_EQ(Panel->Width(), 0);
    // The call above left the width at 0, so it is put back before the next limit is tried.
    Panel->SetWidth(100);
    Panel->Constraints()->SetMinWidth(20);
    // The minimum width stops the movement early: 100 - 20 leaves 80 to give.
    EXPECT_EQ(Splitter->ViewInfo()->CalculateControlPosition(-150), -80);
    EXPECT_EQ(Panel->Width(), 20);
}

TEST_F(TNUXSplitterTest, RightAlignedControlGrowsWhenDraggedLeft)
{
    Align(alRight);
    EXPECT_EQ(Splitter->Left(), Panel->Left() - Splitter->Width());
    // The splitter is on the panel's left here, so the sign turns round: 30 to the left makes 100
    // + 30 = 130.
    Drag(-30, 0);
    EXPECT_EQ(Panel->Width(), 130);
    EXPECT_EQ(Splitter->Left(), Panel->Left() - Splitter->Width());
}

TEST_F(TNUXSplitterTest, DoubleClickCollapsesAndRestores)
{
    const TPoint p = Centre(Splitter);
    ClickAt(p);
    ClickAt(p);
    Pump();
    EXPECT_FALSE(Panel->Visible());
    // Collapsing moves the splitter, so its centre is computed again and p is no longer used.
    ClickAt(Centre(Splitter));
    ClickAt(Centre(Splitter));
    Pump();
    EXPECT_TRUE(Panel->Visible());
    EXPECT_EQ(Panel->Width(), 100);
    Splitter->Toggle();
    // Without toggling the user could not bring the panel back, so switching it off restores the
    // panel at its stored width.
    Splitter->SetCanToggle(false); // shows the collapsed control again
    EXPECT_TRUE(Panel->Visible());
    EXPECT_EQ(Panel->Width(), 100);
}

TEST_F(TNUXSplitterTest, ConfigKeysAndDpi)
{
    TNUXIniFile* ini = New<TNUXIniFile>();
    // The keys are the given prefix followed by Visible, StoredSize or Value.
    ini->WriteBool(u"S", u"PanelVisible", false);
    ini->WriteInteger(u"S", u"PanelStoredSize", 80);
    Splitter->ConfigLoad(ini, u"S", u"Panel");
    EXPECT_FALSE(Panel->Visible());
    EXPECT_EQ(Panel->Width(), 100); // no "Value": the size stays
    EXPECT_EQ(Splitter->ViewInfo()->StoredSize(), 80);

    // Files hold unscaled sizes. Loading multiplies by 3/2, so 200 becomes 300 and 80 becomes 120;
    // saving divides again, which is why 200 and 80 come back below.
    Splitter->ScaleFactor()->Change(3, 2); // 144 DPI
    ini->WriteBool(u"S", u"PanelVisible", true);
    ini->WriteInteger(u"S", u"PanelValue", 200);
    Splitter->ConfigLoad(ini, u"S", u"Panel");
    EXPECT_TRUE(Panel->Visible());
    EXPECT_EQ(Panel->Width(), 300);
    EXPECT_EQ(Splitter->ViewInfo()->StoredSize(), 120);
    TNUXIniFile* saved = New<TNUXIniFile>();
    Splitter->ConfigSave(saved, u"S", u"Panel");
    EXPECT_EQ(saved->ReadInteger(u"S", u"PanelValue", 0), 200);
    EXPECT_EQ(saved->ReadInteger(u"S", u"PanelStoredSize", 0), 80);
    EXPECT_TRUE(saved->ReadBool(u"S", u"PanelVisible", false));
    Free(saved);
    Free(ini);
}

TEST_F(TNUXSplitterTest, ForgetsAFreedControl)
{
    Free(Panel);
    EXPECT_EQ(Splitter->Control(), nullptr);
    // With no control attached, toggling has nothing to act on and saving writes no section.
    Splitter->Toggle();
    TNUXIniFile* ini = New<TNUXIniFile>();
    Splitter->ConfigSave(ini, u"S", u"P");
    EXPECT_FALSE(ini->ExistsSection(u"S"));
    Free(ini);
}

TEST(TNUXSplitterClass, PublishesWhatStreamsRead)
{
    struct {
        TClass Class;
        const char16_t* Name;
    } cases[] = {
        {TNUXSplitter::StaticClass(), u"Control"},
        {TNUXSplitter::StaticClass(), u"CanToggle"},
        {TNUXSplitter::StaticClass(), u"OnPaint"},
    };
    for (const auto& c : cases)
        EXPECT_NE(GetPropInfo(c.Class, c.Name), nullptr) << StringToUtf8(c.Name);
}

} // namespace
