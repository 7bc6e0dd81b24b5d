// ORVOSE's guidelines and quick-access toolbar on a desktop of this
// generation: the editor document as XML text, which set shows and where,
// hit tests for snapping, a guideline dragged off the origin going away,
// and the toolbar's place and buttons by its actions.
#include "version3/Bridge/Bridge.DesignDesktop.h"

#include <gtest/gtest.h>

#include "platform/classes/Units.h"
#include "platform/vcl/ActnList.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestEvents.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/NUX/NUX.XML.h"

namespace v3 {
namespace {

// A plain window as the desktop, with its current form as a named component.
class TGuidelinesDesktop : public TCustomControl, public IORVOSEDesignDesktopGuidelinesHost {
public:
    explicit TGuidelinesDesktop(TComponent* AOwner) : TCustomControl(AOwner) { Form.SetName(u"Main"); }

    TWinControl* GuidelinesParent() override { return this; }
    TPoint ScrollPosition() const override { return Scroll; }
    const TPoint& RulersOrigin() const override { return Origin; }
    TComponent* CurrentFormComponent() const override { return Current; }
    TPopupMenu* PopupMenuForGuideline() const override { return nullptr; }

    // The guidelines see each message first, and the control handles what they leave. The null
    // test is needed because messages also arrive before Guidelines is set and after TearDown
    // clears it.
    void WndProc(TMessage& Message) override
    {
        if (!Guidelines || !Guidelines->HandleMessage(Message))
            TCustomControl::WndProc(Message);
    }

    // Has no owner and serves only for its name, "Main", under which the guidelines of the current
    // form are kept.
    TComponent Form{nullptr};
    TComponent* Current = &Form;
    TPoint Scroll{0, 0};
    // The margin of 8 pixels is added to a guideline's offset to get its place on the desktop.
    TPoint Origin{8, 8};
    TORVOSEDesignDesktopGuidelines* Guidelines = nullptr;
};

class V3BridgeDesignDesktopTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartBridgeUnits();
        MakeHost(400, 300);
        Desktop = New<TGuidelinesDesktop>(Host);
        Desktop->SetBounds(0, 0, 400, 300);
        Desktop->SetParent(Host);
        Guidelines = New<TORVOSEDesignDesktopGuidelines>(Desktop);
        Desktop->Guidelines = Guidelines;
        Pump();
    }
    void TearDown() override
    {
        // The order matters. The desktop's pointer is cleared first so that WndProc cannot call a
        // freed object, and the guidelines are freed before the base class takes down the host and
        // with it the desktop they were built on.
        Desktop->Guidelines = nullptr;
        FreeAndNil(Guidelines);
        THostFormTest::TearDown();
    }

    // Every child of the desktop is returned, so the desktop must have no children besides
    // guidelines when this is used.
    std::vector<TControl*> GuidelineWindows() const
    {
        std::vector<TControl*> windows;
        for (Integer i = 0; i < Desktop->ControlCount(); ++i)
            windows.push_back(Desktop->Controls(i));
        return windows;
    }

    TGuidelinesDesktop* Desktop = nullptr;
    TORVOSEDesignDesktopGuidelines* Guidelines = nullptr;
};

// Two guidelines for the current form and one for another, so a test can tell loading from
// showing.
const char StoredGuidelines[] = "<SkinEditor><View><Guidelines>"
                                "<form name=\"Main\"><guideline horizontal=\"1\" offset=\"50\"/>"
                                "<guideline horizontal=\"0\" offset=\"12\"/></form>"
                                "<form name=\"Other\"><guideline horizontal=\"0\" offset=\"30\"/></form>"
                                "</Guidelines></View></SkinEditor>";

TEST_F(V3BridgeDesignDesktopTest, TheEditorDocumentLoadsEachFormsSetAndOnlyTheCurrentOneShowsOnTheDesktop)
{
    Guidelines->Load(StoredGuidelines);
    EXPECT_EQ(Guidelines->FormGuidelines(u"Main"),
              (std::vector<TORVOSEGuideline>{{true, 50}, {false, 12}}));
    EXPECT_EQ(Guidelines->FormGuidelines(u"Other"), (std::vector<TORVOSEGuideline>{{false, 30}}));
    std::vector<TControl*> windows = GuidelineWindows();
    ASSERT_EQ(windows.size(), 3u) << "each a window on the desktop";
    // Adds up the visible flags: three windows exist, and the one for "Other" is hidden.
    Integer shown = 0;
    for (TControl* window : windows)
        shown += window->Visible();
    EXPECT_EQ(shown, 2);

    // A 3-pixel line at the margin plus the offset, in the orientation asked.
    Integer width = 0;
    EXPECT_TRUE(Guidelines->HitTest({100, 8 + 50}, true, width));
    EXPECT_EQ(width, 3);
    // The vertical line is centred on 8 + 12 = 20 and covers 19 to 21, so 21 hits and 22 misses.
    EXPECT_TRUE(Guidelines->HitTest({8 + 12 + 1, 200}, false, width));
    EXPECT_FALSE(Guidelines->HitTest({8 + 12 + 2, 200}, false, width));
    EXPECT_FALSE(Guidelines->HitTest({100, 8 + 50}, false, width)) << "no vertical line there";
    EXPECT_FALSE(Guidelines->HitTest({8 + 30, 200}, false, width)) << "another form's";
    Guidelines->SetVisible(false);
    EXPECT_FALSE(Guidelines->HitTestAny({100, 8 + 50}));
    Guidelines->SetVisible(true);

    // Scrolled, the lines follow.
    Desktop->Scroll = {0, 20};
    // The scroll position is read through the host interface, so the lines have to be told to
    // place themselves again. The horizontal one moves from 58 to 38.
    Guidelines->AdjustSize();
    EXPECT_TRUE(Guidelines->HitTest({100, 8 + 50 - 20}, true, width));

    Guidelines->Load("");
    EXPECT_TRUE(Guidelines->FormGuidelines(u"Main").empty()) << "no document, no guidelines";
    EXPECT_TRUE(GuidelineWindows().empty());
}

TEST_F(V3BridgeDesignDesktopTest, SavingGivesTheDocumentBackWithTheGuidelinesOfNowInOrvosesForm)
{
    Guidelines->Load(StoredGuidelines);
    Guidelines->Add(u"Main", {false, 77});
    Guidelines->Add(u"Empty", {true, 1});
    // Drops the loaded sets along with both additions, so the one guideline added next is all that
    // Save may write.
    Guidelines->Clear();
    Guidelines->Add(u"Main", {false, 77});
    // The earlier document has a set for a form that is no longer known and an unrelated element.
    // The first must disappear and the second must survive.
    const std::string before = "<SkinEditor><Other keep=\"1\"/><View><Guidelines><form name=\"Gone\">"
                               "<guideline horizontal=\"1\" offset=\"3\"/></form></Guidelines></View></SkinEditor>";
    const std::string saved = Guidelines->Save(before);

    TNUXXMLDocument doc;
    doc.LoadFromString(saved);
    TNUXXMLNode* guidelines = nullptr;
    ASSERT_TRUE(doc.FindNode({"SkinEditor", "View", "Guidelines"}, false, guidelines));
    ASSERT_EQ(guidelines->Count(), 1) << "the old sets give way";
    TNUXXMLNode* form = guidelines->Nodes(0);
    EXPECT_EQ(form->Attributes()->GetValue("name"), u"Main");
    ASSERT_EQ(form->Count(), 1);
    EXPECT_EQ(form->Nodes(0)->Attributes()->GetValue("horizontal"), u"0");
    EXPECT_EQ(form->Nodes(0)->Attributes()->GetValue("offset"), u"77");
    TNUXXMLNode* other = nullptr;
    EXPECT_TRUE(doc.FindNode({"SkinEditor", "Other"}, false, other)) << "the rest of the document stays";

    // Reading the result into a second object shows that Save and Load agree on the format.
    TORVOSEDesignDesktopGuidelines reread(Desktop);
    reread.Load(saved);
    EXPECT_EQ(reread.FormGuidelines(u"Main"), (std::vector<TORVOSEGuideline>{{false, 77}}));
}

TEST_F(V3BridgeDesignDesktopTest, AGuidelineDraggedOffTheOriginGoesOnceItsMouseHandlingIsOver)
{
    Guidelines->UpdateCurrentForm();
    const TPoint origin = Desktop->ClientToScreen(TPoint{0, 0});
    // 8 + 40 = 48 is where a vertical guideline with offset 40 lies, so the drag starts on the
    // line itself.
    const TPoint start{origin.X + 8 + 40, origin.Y + 100};
    MoveTo(start);
    Pump();
    // The button goes down before AddAndDrag, which takes over a drag already under way.
    Headless().PressButton();
    Guidelines->AddAndDrag({false, 40}, start);
    // Moves in steps of 4 from 48 down to 4, which is left of the origin at 8.
    for (Integer x = start.X; x >= origin.X + 2; x -= 4) {
        MoveTo({x, start.Y});
        Pump();
    }
    // Still present while the button is held. It goes after the release, so the window is not
    // destroyed in the middle of its own mouse handling.
    EXPECT_EQ(Guidelines->FormGuidelines(u"Main").size(), 1u);
    Headless().ReleaseButton();
    Pump();
    EXPECT_TRUE(Guidelines->FormGuidelines(u"Main").empty());
    EXPECT_TRUE(GuidelineWindows().empty());
}

TEST_F(V3BridgeDesignDesktopTest, TheToolbarIsAHiddenChildThatShowsBesideTheFrameWithAButtonPerVisibleAction)
{
    TORVOSEDesignDesktopQuickAccessToolbar toolbar(Desktop);
    TWinControl* control = toolbar.Control();
    EXPECT_EQ(control->Parent(), Desktop);
    EXPECT_FALSE(toolbar.Visible());

    auto* place = New<TAction>(Host);
    auto* bindings = New<TAction>(Host);
    bool bindingsShown = true;
    // The action sets its visibility in its update event, so changing bindingsShown takes effect
    // when the toolbar updates its items.
    TEventFunction<TNotifyEvent> update([&](TObject*) { bindings->SetVisible(bindingsShown); });
    bindings->SetOnUpdate(update.Event());
    toolbar.AddItem(place, 0);
    toolbar.AddItem(bindings, 1);
    EXPECT_EQ(toolbar.ItemCount(), 2);

    toolbar.PlaceFor({50, 60, 120, 90});
    Pump();
    EXPECT_TRUE(toolbar.Visible());
    // One pixel to the right of the frame's edge at 120 and level with its top.
    EXPECT_EQ((TPoint{control->Left(), control->Top()}), (TPoint{121, 60}));
    // Buttons are 14 pixels square and stacked downwards, so two of them make a height of 28.
    EXPECT_EQ(toolbar.VisibleButtonBounds(), (std::vector<TRect>{{0, 0, 14, 14}, {0, 14, 14, 28}}));
    EXPECT_EQ(control->Height(), 28);

    bindingsShown = false;
    // The second action hides itself during the update, and the toolbar shrinks to one button, 14
    // pixels high.
    toolbar.UpdateItems();
    Pump();
    EXPECT_EQ(toolbar.VisibleButtonBounds().size(), 1u);
    EXPECT_EQ(control->Height(), 14);

    toolbar.Hide();
    EXPECT_FALSE(toolbar.Visible());
    // The action belongs to Host and outlives the local handler, so the event is detached before
    // the handler goes out of scope.
    bindings->SetOnUpdate({});
}

} // namespace
} // namespace v3
