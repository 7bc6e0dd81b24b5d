// Actions, their lists and the links of their clients.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/ActnList.h"
#include "tests/support/TestEvents.h"

namespace {

// Handlers that record what ran, in order.
struct THandlers : TObject {
    // All handlers append to this one string, and AppExecute reaches it through gAppLog, so a
    // single comparison shows both which handlers ran and in what order. Tests clear it between
    // steps.
    std::string Log;
    bool ListHandles = false;

    void Execute(TObject* sender) { Log += "execute;"; }
    void Update(TObject* sender) { Log += "update;"; }
    // Copies ListHandles into handled. True ends the chain at the list, so neither the application
    // nor the action's own handler is asked.
    void ListExecute(TBasicAction* action, bool& handled)
    {
        Log += "list;";
        handled = ListHandles;
    }
};

// A client that copies what it follows.
class TRecordingLink : public TActionLink {
public:
    using TActionLink::TActionLink;
    UnicodeString Caption;
    bool Checked = false;
    // Counts calls to both setters. A repeated notification with an unchanged value would leave
    // the copies looking right and show up only here.
    int Sets = 0;

    void SetCaption(const UnicodeString& Value) override
    {
        Caption = Value;
        ++Sets;
    }
    void SetChecked(bool Value) override
    {
        Checked = Value;
        ++Sets;
    }
};

// Outlives the single test, so whoever sets it to true has to set it back.
bool gAppHandles = false;
// AppExecute dereferences this without a check, so it must point to a living string before the
// hook is installed.
std::string* gAppLog = nullptr;
// The hook is a plain function with no object behind it, which is why its log and its answer are
// globals.
bool AppExecute(TBasicAction*)
{
    *gAppLog += "app;";
    return gAppHandles;
}

class ActnListTest : public testing::Test {
protected:
    void SetUp() override
    {
        Owner = New<TComponent>(nullptr);
        List = New<TActionList>(Owner);
    }
    void TearDown() override
    {
        // The hooks are global and would outlast the fixture. They go first, then the owner with
        // its list and actions, and last the handlers that those actions still point to.
        SetApplicationActionHooks(nullptr, nullptr);
        Free(Owner);
        Free(Handlers);
    }
    // The action is owned by Owner and only listed in List, so freeing List leaves it alive. Group
    // 0 means no group: such an action toggles freely under AutoCheck.
    TAction* NewAction(Integer groupIndex = 0)
    {
        auto* action = New<TAction>(Owner);
        action->SetActionList(List);
        action->SetGroupIndex(groupIndex);
        return action;
    }

    TComponent* Owner = nullptr;
    TActionList* List = nullptr;
    THandlers* Handlers = New<THandlers>();
};

} // namespace

TEST_F(ActnListTest, ExecuteAsksTheListThenTheApplicationThenItsOwnHandler)
{
    TAction* action = NewAction();
    action->SetOnExecute(TNotifyEvent(Handlers, &THandlers::Execute));
    List->SetOnExecute(TActionEvent(Handlers, &THandlers::ListExecute));
    gAppLog = &Handlers->Log;
    SetApplicationActionHooks(AppExecute, nullptr);

    // Execute returns true although neither the list nor the application claimed the action,
    // because its own handler ran.
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(Handlers->Log, "list;app;execute;");

    Handlers->Log.clear();
    gAppHandles = true;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(Handlers->Log, "list;app;");
    gAppHandles = false;

    Handlers->Log.clear();
    Handlers->ListHandles = true;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(Handlers->Log, "list;");

    Handlers->Log.clear();
    action->SetEnabled(false);
    EXPECT_FALSE(action->Execute()) << "a disabled action does not run";
    EXPECT_EQ(Handlers->Log, "");

    action->SetEnabled(true);
    List->SetState(asSuspended);
    EXPECT_FALSE(action->Execute()) << "a suspended list runs nothing";
    EXPECT_EQ(Handlers->Log, "");
}

TEST_F(ActnListTest, UpdateRunsOnUpdateAndDisablesActionsWithoutHandler)
{
    TAction* updated = NewAction();
    updated->SetOnUpdate(TNotifyEvent(Handlers, &THandlers::Update));
    updated->SetOnExecute(TNotifyEvent(Handlers, &THandlers::Execute));
    EXPECT_TRUE(updated->Update());
    EXPECT_EQ(Handlers->Log, "update;");
    EXPECT_TRUE(updated->Enabled());

    // With neither OnUpdate nor OnExecute, Update returns false and switches the action off. The
    // action above has both and stays enabled.
    TAction* bare = NewAction();
    EXPECT_FALSE(bare->Update());
    EXPECT_FALSE(bare->Enabled()) << "no handler: disabled";

    TAction* kept = NewAction();
    kept->SetDisableIfNoHandler(false);
    kept->Update();
    EXPECT_TRUE(kept->Enabled());

    // The change of state alone enables the bare action again; no Update runs in between.
    List->SetState(asSuspendedEnabled);
    EXPECT_TRUE(bare->Enabled()) << "switching the list off enables its actions";
}

TEST_F(ActnListTest, CheckingAnActionOfAGroupUnchecksTheOthers)
{
    TAction* a = NewAction(1);
    TAction* b = NewAction(1);
    TAction* other = NewAction(2);
    other->SetChecked(true);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked()) << "other groups keep theirs";

    // AutoCheck toggles a plain action, but a checked group member stays checked.
    for (TAction* x : {a, b}) {
        x->SetAutoCheck(true);
        x->SetOnExecute(TNotifyEvent(Handlers, &THandlers::Execute));
    }
    // b is already checked in group 1, so AutoCheck does not toggle it off. Executing a afterwards
    // checks a and thereby unchecks b.
    b->Execute();
    EXPECT_TRUE(b->Checked());
    a->Execute();
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    TAction* plain = NewAction();
    plain->SetAutoCheck(true);
    plain->SetOnExecute(TNotifyEvent(Handlers, &THandlers::Execute));
    // Two runs outside a group go from unchecked to checked and back.
    plain->Execute();
    plain->Execute();
    EXPECT_FALSE(plain->Checked());

    b->SetChecked(true);
    a->SetChecked(false);
    // Checking a unchecks b again. Then a moves to group 3, so checking b afterwards finds no
    // other member of group 1 to uncheck and both end up checked.
    a->SetChecked(true);
    a->SetGroupIndex(3);
    b->SetChecked(true);
    EXPECT_TRUE(a->Checked()) << "it left group 1";
}

TEST_F(ActnListTest, ClientLinksFollowTheActionUntilItGoes)
{
    TAction* action = NewAction();
    auto* link = New<TRecordingLink>(Handlers);
    link->SetAction(action);
    ASSERT_EQ(action->ClientCount(), 1);

    action->SetCaption(u"&Save");
    action->SetChecked(true);
    EXPECT_EQ(link->Caption, u"&Save");
    EXPECT_TRUE(link->Checked);
    // One call for the caption and one for the check mark; connecting the link with SetAction
    // added none.
    EXPECT_EQ(link->Sets, 2);
    EXPECT_TRUE(link->IsCaptionLinked());

    action->SetCaption(u"&Save");
    EXPECT_EQ(link->Sets, 2) << "an unchanged value tells nobody";

    // The link has to survive its action: it is only detached here, and the test frees it itself
    // at the end.
    Free(action);
    EXPECT_EQ(link->Action(), nullptr);
    EXPECT_FALSE(link->IsCaptionLinked());
    EXPECT_EQ(List->ActionCount(), 0) << "a freed action leaves its list";
    Free(link);
}

TEST_F(ActnListTest, ListsForgetActionsAndImagesThatGo)
{
    TAction* a = NewAction();
    TAction* b = NewAction();
    EXPECT_EQ(a->Index(), 0);
    // Moving b to the front shifts a to index 1. The valid indexes are then 0 and 1, so 2 is the
    // first that throws.
    b->SetIndex(0);
    EXPECT_EQ(List->Actions(0), b);
    EXPECT_THROW(List->Actions(2), EListError);

    // The image list has no owner and the action list merely refers to it, so the reference must
    // be cleared when the images are freed.
    auto* images = New<TImageList>(nullptr);
    List->SetImages(images);
    EXPECT_EQ(a->Images(), images);
    TEventCounter changes;
    // Attached after SetImages, so only the change of size is counted.
    List->OnChange = changes.Event();
    images->SetSize(24, 24);
    EXPECT_EQ(changes.Count, 1) << "an image change is a change of the list";
    Free(images);
    EXPECT_EQ(List->Images(), nullptr);
    List->OnChange = nullptr;

    // The actions belong to Owner, not to the list, so both outlive it and must drop their pointer
    // to it.
    Free(List);
    List = nullptr;
    EXPECT_EQ(a->ActionList(), nullptr);
    EXPECT_EQ(a->Index(), -1);
    a->SetCaption(u"still usable");
}

TEST_F(ActnListTest, ShortCutsRunTheActionThatHasThem)
{
    TAction* save = NewAction();
    save->SetShortCut(scCtrl | 'S');
    save->SetOnExecute(TNotifyEvent(Handlers, &THandlers::Execute));
    EXPECT_FALSE(List->IsShortCut(scCtrl | 'O'));
    // IsShortCut does more than test: it also executes the matching action, as the log shows.
    EXPECT_TRUE(List->IsShortCut(scCtrl | 'S'));
    EXPECT_EQ(Handlers->Log, "execute;");
    save->SetEnabled(false);
    save->SetOnUpdate(nullptr);
    EXPECT_FALSE(List->IsShortCut(scCtrl | 'S'));
    EXPECT_FALSE(List->IsShortCut(0));
}
