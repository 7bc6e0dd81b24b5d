// A procedure put in front of a control's WndProc, as drop targets and other
// helpers do, and the hint text helpers.
#include <gtest/gtest.h>

#include "tests/platform/vcl/ControlsTestSupport.h"

namespace {

constexpr UINT WM_PROBE = WM_USER + 7;

} // namespace

using WindowProcTest = TControlsTest;

// The procedure sees Perform and the window's messages, keeps seeing them
// across a new window, and is gone once the old one is put back.
TEST_F(WindowProcTest, AProcedureInFrontOfWndProcSeesEveryMessageUntilRemoved)
{
    TPanel* root = MakeRoot(200, 100);
    auto* child = Add<TPanel>(root, u"Child", {10, 10, 60, 60});
    ASSERT_TRUE(child->HandleAllocated());

    std::vector<UINT> seen;
    const TWndMethod previous = child->WindowProc();
    child->SetWindowProc([&](TMessage& m) {
        if (m.Msg == WM_PROBE || m.Msg == WM_CREATE || m.Msg == WM_DESTROY)
            seen.push_back(m.Msg);
        if (m.Msg == WM_PROBE) {
            m.Result = 42; // answered here, the control never sees it
            return;
        }
        previous(m);
    });

    EXPECT_EQ(child->Perform(WM_PROBE), 42);
    EXPECT_EQ(SendMessage(child->Handle(), WM_PROBE, 0, 0), 42);
    child->SetText(u"still handled"); // other messages reach the control
    EXPECT_EQ(child->Text(), u"still handled");

    child->RecreateWnd();
    ASSERT_TRUE(child->HandleAllocated());
    EXPECT_EQ(SendMessage(child->Handle(), WM_PROBE, 0, 0), 42);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_PROBE, WM_PROBE, WM_DESTROY, WM_CREATE, WM_PROBE}));

    child->SetWindowProc(previous);
    seen.clear();
    EXPECT_EQ(SendMessage(child->Handle(), WM_PROBE, 0, 0), 0);
    EXPECT_TRUE(seen.empty());
}

// Broadcast asks the children through their window procedures too.
TEST_F(WindowProcTest, BroadcastGoesThroughTheChildrensProcedures)
{
    TPanel* root = MakeRoot(200, 100);
    auto* box = Add<TBox>(root, u"Box", {0, 0, 20, 20});
    int asked = 0;
    const TWndMethod previous = box->WindowProc();
    box->SetWindowProc([&](TMessage& m) {
        if (m.Msg == WM_PROBE) {
            ++asked;
            m.Result = 1;
        }
        previous(m);
    });
    TMessage message{WM_PROBE, 0, 0, 0};
    root->Broadcast(message);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(message.Result, 1);
    box->SetWindowProc(previous);
}

namespace {
// Keeps Tab from the dialog and remembers the key data it was asked with.
class TTabKeeper : public TPanel {
public:
    using TPanel::TPanel;
    std::vector<LPARAM> Asked;

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CM_WANTSPECIALKEY) {
            Asked.push_back(Message.LParam);
            Message.Result = Message.WParam == VK_TAB;
        } else {
            TPanel::Dispatch(Message);
        }
    }
};
} // namespace

// CM_WANTSPECIALKEY carries the key data, from which a control reads the
// shift state, and a control that wants the key keeps it from the dialog.
TEST_F(WindowProcTest, SpecialKeyQueriesCarryTheKeyData)
{
    TPanel* root = MakeRoot(200, 100);
    auto* keeper = Add<TTabKeeper>(root, u"Keeper", {10, 10, 60, 60});
    const LPARAM keyData = 0x000F0001; // repeat count 1, scan code 15
    EXPECT_EQ(keeper->Perform(CN_KEYDOWN, VK_TAB, keyData), 0) << "kept";
    keeper->Perform(CN_KEYDOWN, VK_RETURN, keyData | (LPARAM(KF_ALTDOWN) << 16));
    ASSERT_EQ(keeper->Asked.size(), 2u);
    EXPECT_EQ(keeper->Asked[0], keyData);
    EXPECT_TRUE(KeyDataToShiftState(keeper->Asked[1]).Contains(ssAlt));
}

TEST(HintText, ShortAndLongPartsSplitAtTheFirstBar)
{
    const struct {
        const char16_t* Hint;
        const char16_t* Short;
        const char16_t* Long;
    } cases[] = {
        {u"Open|Opens a file", u"Open", u"Opens a file"},
        {u"Just one", u"Just one", u"Just one"},
        {u"|Only long", u"", u"Only long"},
        {u"Only short|", u"Only short", u""},
        {u"a|b|c", u"a", u"b|c"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetShortHint(c.Hint), c.Short) << StringToUtf8(c.Hint);
        EXPECT_EQ(GetLongHint(c.Hint), c.Long) << StringToUtf8(c.Hint);
    }
}
