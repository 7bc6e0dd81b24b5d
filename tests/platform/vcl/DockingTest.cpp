// Docking by program: a form docked into another form's window and floated
// out again, what DoDock is told, and the refused docks.
#include "platform/vcl/Docking.h"
#include "tests/platform/vcl/FormTestSupport.h"

namespace {

class TDockingTest : public TFormsTest {};

// Records every DoDock; Redirect puts the control somewhere else instead.
class TDockRecordingForm : public TTestForm {
public:
    using TTestForm::TTestForm;

    struct TCall {
        TWinControl* Site;
        TRect Rect;
        // Whether csDocking was set when the message arrived, sampled before the control moves.
        bool Docking;
    };
    std::vector<TCall> Calls;
    // Takes effect only when the request has no site, that is, on a float; docks into a site
    // ignore it.
    TWinControl* Redirect = nullptr;

protected:
    // Handles CM_DODOCK entirely here, without passing it to the base class, so this override must
    // do the move itself. The request arrives as a pointer in LParam. Every other message goes on
    // unchanged.
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg != CM_DODOCK) {
            TTestForm::WndProc(Message);
            return;
        }
        auto* request = reinterpret_cast<TDockRequest*>(Message.LParam);
        Calls.push_back({request->NewDockSite, request->Rect, ControlState().Contains(csDocking)});
        if (Redirect && !request->NewDockSite)
            SetParent(Redirect);
        else
            DefaultDoDock(this, request->NewDockSite, request->Rect);
        Message.Result = 1;
    }
};

TEST_F(TDockingTest, AFormDocksIntoAnotherFormsWindowAndFloatsOutAgain)
{
    auto* host = New<TTestForm>(Application);
    // Without borders the client area starts at the window's corner, which keeps the coordinate
    // sums below exact.
    host->SetBorderStyle(bsNone);
    host->SetBoundsRect({100, 100, 700, 500});
    auto* site = New<TTestPanel>(host, TRect{50, 40, 450, 340});
    host->Show();
    auto* form = New<TDockRecordingForm>(Application);
    form->SetBorderStyle(bsNone);
    form->SetBoundsRect({200, 180, 320, 260}); // inside the site on screen
    form->Show();
    Application->ProcessMessages();

    EXPECT_TRUE(ManualDock(form, site));
    EXPECT_EQ(form->Parent(), site);
    EXPECT_EQ(HostDockSite(form), site);
    // The site starts at screen (150, 140), the host's (100, 100) plus (50, 40). The form at (200,
    // 180) is therefore at (50, 40) inside it, and its 120 by 80 size gives the right and bottom
    // edges 170 and 120.
    EXPECT_EQ(form->BoundsRect(), (TRect{50, 40, 170, 120})) << "the same size at the same screen place";
    EXPECT_EQ(GetParent(form->Handle()), site->Handle()) << "a child window of the site";
    EXPECT_EQ(form->ClientToScreen(TPoint{0, 0}), (TPoint{200, 180}));
    ASSERT_EQ(form->Calls.size(), 1u);
    EXPECT_EQ(form->Calls[0].Site, site);
    EXPECT_TRUE(form->Calls[0].Docking) << "csDocking while DoDock runs";
    EXPECT_FALSE(form->ControlState().Contains(csDocking));

    EXPECT_TRUE(ManualFloat(form, {900, 600, 1100, 700}));
    EXPECT_EQ(form->Parent(), nullptr);
    EXPECT_EQ(HostDockSite(form), nullptr);
    EXPECT_EQ(form->BoundsRect(), (TRect{900, 600, 1100, 700}));
    RECT r;
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(ToRect(r), (TRect{900, 600, 1100, 700})) << "a window of its own on the desktop";
    // Floating also goes through DoDock, with a null site.
    EXPECT_EQ(form->Calls.back().Site, nullptr);

    // Docked again so that the null dock has something to undo. The rectangle expected afterwards
    // is the last floating one, not the docked one, so it has to survive the time spent in the
    // site.
    ManualDock(form, site);
    EXPECT_TRUE(ManualDock(form, nullptr));
    EXPECT_EQ(form->Parent(), nullptr);
    EXPECT_EQ(form->BoundsRect(), (TRect{900, 600, 1100, 700})) << "nil floats it where it was";
    Free(form);
    Free(host);
}

TEST_F(TDockingTest, HostDockSiteOnlyNamesWhereADockPutTheControl)
{
    auto* host = New<TTestForm>(Application);
    host->SetBoundsRect({100, 100, 700, 500});
    auto* site = New<TTestPanel>(host, TRect{0, 0, 300, 300});
    auto* other = New<TTestPanel>(host, TRect{300, 0, 600, 300});
    host->Show();
    auto* form = New<TDockRecordingForm>(Application);
    ManualDock(form, site);
    ASSERT_EQ(HostDockSite(form), site);
    // Bypasses ManualDock, so no DoDock is sent; the recorded site must be dropped rather than
    // left pointing at the old parent.
    form->SetParent(other);
    EXPECT_EQ(HostDockSite(form), nullptr) << "a plain change of parent is no dock";

    ManualDock(form, site);
    form->Redirect = other;
    // The null site sends WndProc down the Redirect branch, which skips DefaultDoDock and leaves
    // the requested rectangle unused. The form ends up in a parent that was not asked for, and
    // that must not count as a dock site.
    ManualFloat(form, {0, 0, 10, 10});
    EXPECT_EQ(form->Parent(), other);
    EXPECT_EQ(HostDockSite(form), nullptr) << "DoDock put it elsewhere";
    // The redirect left the form inside other, so it is detached before either form is freed.
    form->SetParent(nullptr);
    Free(form);
    Free(host);
}

TEST_F(TDockingTest, DocksThatCannotBeAreRefusedAndChangeNothing)
{
    auto* form = New<TTestForm>(Application);
    form->SetBoundsRect({100, 100, 400, 400});
    auto* inner = New<TTestPanel>(form, TRect{10, 10, 100, 100});
    EXPECT_THROW(ManualDock(form, form), EInvalidOperation);
    // The panel is a child of the form, so this dock would make the form its own ancestor, just as
    // docking it into itself would.
    EXPECT_THROW(ManualDock(form, inner), EInvalidOperation);
    EXPECT_EQ(form->Parent(), nullptr);
    // The refusal is an exception, so this checks that the docking state does not stay set after
    // it.
    EXPECT_FALSE(form->ControlState().Contains(csDocking));
    EXPECT_THROW(ManualFloat(inner, {0, 0, 50, 50}), EInvalidOperation) << "a panel has no window of its own to float in";
    EXPECT_EQ(inner->Parent(), form);
    EXPECT_EQ(inner->BoundsRect(), (TRect{10, 10, 100, 100}));
    Free(form);
}

} // namespace
