// The action-bar model: client trees of a manager, bars bound to bar items,
// and client items following their actions.
#include "version3/Controls/NUX.ActionBars.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Menus.h"
#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

// Gives each test a host form and a manager with one action whose caption, shortcut and two-part
// hint are all set, so that a test can see which of them an item takes over.
class V3ActionBarsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost();
        // The manager has no owner and is freed in TearDown; the action is owned by the manager
        // and goes with it.
        Manager = New<TNUXActionManager>(nullptr);
        Action = New<TAction>(Manager);
        Action->SetActionList(Manager);
        Action->SetCaption(u"&Open");
        Action->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
        Action->SetHint(u"Open|Opens a file");
        Action->SetOnExecute(TNotifyEvent(this, &V3ActionBarsTest::Ignore));
    }
    void TearDown() override
    {
        // Freed before the base class takes down the form and the rest of what its SetUp prepared.
        FreeAndNil(Manager);
        TV3ControlsTest::TearDown();
    }
    void Ignore(TObject*) {}
    // The bar is owned by the host form, so tests do not free it. It stays empty until a bar item
    // is bound to it.
    TNUXCustomActionBar* NewBar()
    {
        auto* bar = New<TNUXCustomActionBar>(Host);
        bar->SetParent(Host);
        return bar;
    }

    TNUXActionManager* Manager = nullptr;
    TAction* Action = nullptr;
};

} // namespace

TEST_F(V3ActionBarsTest, ABarShowsTheItemsOfItsBarItemAsControls)
{
    TNUXActionBarItem* barItem = Manager->ActionBars()->Add();
    // One item is tied to the action and one has only a caption; both must get a control.
    barItem->Items()->Add()->SetAction(Action);
    barItem->Items()->Add()->SetCaption(u"Plain");
    TNUXCustomActionBar* bar = NewBar();
    bar->SetName(u"Tools");
    // Binding sets both sides: the bar learns its client and manager, and gets one control for
    // each item, in the items' order.
    barItem->SetActionBar(bar);

    EXPECT_EQ(bar->ActionClient(), barItem);
    EXPECT_EQ(bar->ActionManager(), Manager);
    ASSERT_EQ(bar->ItemCount(), 2);
    EXPECT_EQ(bar->ActionControls(0)->ActionClient(), barItem->Items()->ActionClients(0));
    EXPECT_EQ(bar->ActionControls(1)->Parent(), bar);
    EXPECT_EQ(StringToUtf8(barItem->DisplayName()), "ActionBar -> Tools");
    // The search starts from the last item: with true it comes round to the first, with false it
    // finds nothing.
    EXPECT_EQ(bar->FindNext(barItem->Items()->ActionClients(1), true), barItem->Items()->ActionClients(0));
    EXPECT_EQ(bar->FindNext(barItem->Items()->ActionClients(1), false), nullptr);

    // Deleting the bar item lets the bar go.
    Manager->ActionBars()->Delete(0);
    EXPECT_EQ(bar->ActionClient(), nullptr);
    EXPECT_EQ(bar->ItemCount(), 0);
}

TEST_F(V3ActionBarsTest, ASubitemTakesNoBarWhileAParentHasOne)
{
    TNUXActionBarItem* barItem = Manager->ActionBars()->Add();
    TNUXActionClientItem* sub = barItem->Items()->Add();
    // Two levels deep, so that the refusal is tested for a bar held by a grandparent as well as by
    // the direct parent.
    TNUXActionClientItem* subSub = sub->Items()->Add();
    barItem->SetActionBar(NewBar());
    TNUXCustomActionBar* other = NewBar();
    for (TNUXActionClient* client : {static_cast<TNUXActionClient*>(sub), static_cast<TNUXActionClient*>(subSub)}) {
        // Caught by hand because the message text is checked too, not just the type of the error.
        try {
            client->SetActionBar(other);
            ADD_FAILURE() << "no error";
        } catch (const EActionError& E) {
            EXPECT_EQ(StringToUtf8(E.Message()), "Cannot assign a subitem to an actionbar when one of it's parent's "
                                                 "is already assigned to an actionbar");
        }
        // A refused assignment leaves no half-made link: the client has no bar, and the other bar
        // has no client.
        EXPECT_EQ(client->ActionBar(), nullptr);
    }
    EXPECT_EQ(other->ActionClient(), nullptr);
}

TEST_F(V3ActionBarsTest, AClientItemTakesWhatItDoesNotOverrideFromItsAction)
{
    TNUXActionClients* items = Manager->ActionBars()->Add()->Items();
    TNUXActionClientItem* linked = items->Add();
    linked->SetAction(Action);
    TNUXActionClientItem* own = items->Add();
    // Caption and shortcut are set before the action is assigned. They differ from the action's,
    // so the assignment must leave them alone, while linked, which had none, takes them over.
    own->SetCaption(u"Mine");
    own->SetShortCut(ShortCut('M', TShiftState{ssCtrl}));
    own->SetAction(Action);

    EXPECT_EQ(StringToUtf8(linked->Caption()), "&Open");
    EXPECT_EQ(linked->ShortCut(), Action->ShortCut());
    // A caption that comes from the action is not stored with the item; one of the item's own is.
    EXPECT_FALSE(linked->IsCaptionStored());
    EXPECT_EQ(StringToUtf8(own->Caption()), "Mine");
    EXPECT_TRUE(own->IsCaptionStored());

    // Changes follow only where the item still equals the action.
    Action->SetCaption(u"&Load");
    Action->SetShortCut(0);
    Action->SetVisible(false);
    EXPECT_EQ(StringToUtf8(linked->Caption()), "&Load");
    // Clearing the action's shortcut counts as a change as well, so the linked item's goes from
    // Ctrl+O to 0.
    EXPECT_EQ(linked->ShortCut(), 0);
    EXPECT_FALSE(linked->Visible());
    EXPECT_EQ(StringToUtf8(own->Caption()), "Mine");
    EXPECT_EQ(own->ShortCut(), ShortCut('M', TShiftState{ssCtrl}));

    // A separator caption drops action and shortcut.
    own->SetCaption(u"-");
    EXPECT_TRUE(own->Separator());
    EXPECT_EQ(own->Action(), nullptr);
    // The item's own Ctrl+M is lost too, although it never came from the action.
    EXPECT_EQ(own->ShortCut(), 0);
}

TEST_F(V3ActionBarsTest, OneDefaultItemPerList)
{
    TNUXActionClients* items = Manager->ActionBars()->Add()->Items();
    TNUXActionClientItem* a = items->Add();
    TNUXActionClientItem* b = items->Add();
    // A child of a, so it belongs to a's own item list and not to the one that holds a and b.
    TNUXActionClientItem* nested = a->Items()->Add();
    a->SetDefault(true);
    nested->SetDefault(true);
    // Making b the default takes the mark from a, its neighbour in the list, but does not reach
    // down to the nested item.
    b->SetDefault(true);
    EXPECT_FALSE(a->Default());
    EXPECT_TRUE(b->Default());
    EXPECT_TRUE(nested->Default()) << "another list";
}

TEST_F(V3ActionBarsTest, TheHintOfAnItemShowsTheShortcutWhenTheApplicationSaysSo)
{
    TNUXActionBarItem* barItem = Manager->ActionBars()->Add();
    barItem->Items()->Add()->SetAction(Action);
    TNUXCustomActionBar* bar = NewBar();
    barItem->SetActionBar(bar);
    struct {
        bool shortCuts;
        const char* hint;
    } cases[] = {{true, "Open (Ctrl+O)"}, {false, "Open"}};
    for (const auto& c : cases) {
        Manager->ActionBars()->SetHintShortCuts(c.shortCuts);
        THintInfo info;
        // The message carries the address of the record, and the control writes its hint text
        // there; the answer 0 lets the hint be shown.
        const LRESULT refused = bar->ActionControls(0)->Perform(CM_HINTSHOW, 0, LPARAM(&info));
        EXPECT_EQ(refused, 0);
        // The action's hint is "Open|Opens a file": the part before the bar is the short hint, to
        // which Ctrl+O is added in brackets only while the setting is on.
        EXPECT_EQ(StringToUtf8(info.HintStr), c.hint);
    }
    Manager->ActionBars()->SetHintShortCuts(true);

    // Selecting the item shows the action's long hint as the application's.
    bar->ActionControls(0)->SetSelected(true);
    // Here the part behind the bar is used, without the shortcut.
    EXPECT_EQ(StringToUtf8(Application->Hint()), "Opens a file");
}

TEST_F(V3ActionBarsTest, AnAutoSizedBarTakesTheHeightOfItsItemsAtTheTop)
{
    TNUXActionBarItem* barItem = Manager->ActionBars()->Add();
    barItem->Items()->Add()->SetCaption(u"One");
    barItem->Items()->Add()->SetCaption(u"Two");
    TNUXCustomActionBar* bar = NewBar();
    bar->SetAlign(alTop);
    barItem->SetActionBar(bar);
    EXPECT_EQ(bar->Height(), 22);
    // The items stand side by side without a gap: the second starts where the first ends.
    EXPECT_EQ(bar->ActionControls(1)->Left(), bar->ActionControls(0)->Width());

    // With automatic sizing off, a realignment must keep the height that was set by hand and not
    // return to that of the items.
    barItem->SetAutoSize(false);
    bar->SetHeight(40);
    bar->Realign();
    EXPECT_EQ(bar->Height(), 40);
}

} // namespace v3
