/*
 * Tests skin actions from both sides: the player core they are tied to and the binding pins that
 * show them. An action tied to a property id toggles that property, one tied to a command id is
 * enabled only while the command is available, and an untied one runs its handler. The fixture's
 * Player holds the property cells and commands, Send delivers core events, and Advance moves the
 * time on which flashing depends. TProviderTestClient counts the pin changes it hears, and the
 * statistics of the recording action are fetched anew with each flash.
 */
#include "SkinEngine/Providers/PYX.Providers.Actions.h"

#include "SkinEngine/Base/PYX.Types.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

namespace {
// The id of a property; its value lives in Player->Cells under this key.
constexpr Cardinal ActionTestCountdown = 4120;
// The id of a command, available only after a test puts it into Player->Commands.
constexpr Cardinal ActionTestCommand = 2;

class TActionTestHandler : public TObject {
    DECLARE_CLASS(TActionTestHandler, TObject)
public:
    void Run(TObject*) { ++Runs; }
    Integer Runs = 0;
};
} // namespace

IMPLEMENT_CLASS(TActionTestHandler)

namespace {
class TActionTestRecorder : public TObject {
    DECLARE_CLASS(TActionTestRecorder, TObject)
public:
    // Each call gives new figures, so a test can tell how often it was asked. The first gives no
    // file name, 65 s and 3 MB; the second a name, 130 s and 6 MB.
    void GetStats(TObject*, UnicodeString& AFileName, Single& ADuration, Int64& ASize)
    {
        ++Calls;
        AFileName = Calls > 1 ? u"/music/radio.mp3" : u"";
        ADuration = 65.0f * Calls;
        ASize = Int64(Calls) * 1048576 * 3;
    }
    Integer Calls = 0;
};
} // namespace

IMPLEMENT_CLASS(TActionTestRecorder)

TEST_F(PYXProvidersTest, PropertyActionIsAToggleThatFollowsItsProperty)
{
    // Any nonzero value counts as checked, not just 1. Toggling it off writes 0.
    Player->Cells[ActionTestCountdown] = -1;
    TPYXAction action(nullptr);
    action.SetCoreMsgID(ActionTestCountdown);
    EXPECT_TRUE(action.AutoCheck());
    EXPECT_TRUE(action.Checked()) << "read from the core";

    EXPECT_TRUE(action.Execute());
    EXPECT_FALSE(action.Checked());
    EXPECT_EQ(Player->Cells[ActionTestCountdown], 0);

    // The new value travels with the event, and the test does not write the cell itself. The
    // action therefore has to take its state from the event.
    Integer on = 1;
    Send(ORVO_EVENT_PROPERTY_CHANGED, Integer(ActionTestCountdown), &on);
    EXPECT_TRUE(action.Checked());
    Send(8193, Integer(ActionTestCountdown), nullptr); // not this kind's event
    EXPECT_TRUE(action.Checked());

    // Without the cell the core has no such property, so setting it fails and Execute reports
    // that.
    Player->Cells.erase(ActionTestCountdown);
    EXPECT_FALSE(action.Execute()) << "nobody took the new state";
}

TEST_F(PYXProvidersTest, CommandActionFollowsTheCommandsAvailability)
{
    TPYXAction action(nullptr);
    action.SetAutoHide(true);
    action.SetCoreMsgID(ActionTestCommand);
    EXPECT_FALSE(action.AutoCheck());
    EXPECT_FALSE(action.Enabled());
    EXPECT_FALSE(action.Visible());
    // A disabled action does not even send its command, which the count of 0 confirms.
    EXPECT_FALSE(action.Execute());
    EXPECT_EQ(Player->Count(ActionTestCommand), 0u);

    Player->Commands.insert(ActionTestCommand);
    // The action learns of the command through this event; adding it to the set alone announces
    // nothing.
    Send(8193, Integer(ActionTestCommand));
    EXPECT_TRUE(action.Enabled());
    EXPECT_TRUE(action.Visible());
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(Player->Count(ActionTestCommand), 1u);
}

TEST_F(PYXProvidersTest, UntiedActionsRunTheirHandlerAndRadioMembersStayChecked)
{
    // Declared before the action and so destroyed after it: the action's event points to this
    // object.
    TActionTestHandler handler;
    TPYXAction action(nullptr);
    action.SetOnExecute(TNotifyEvent(&handler, &TActionTestHandler::Run));
    TComPtr<IPYXBindingServiceAction> service;
    ASSERT_TRUE(action.BindingProvider()->GetService(u"Action", service));
    service->Execute();
    EXPECT_EQ(handler.Runs, 1);

    TPYXAction member(nullptr);
    // A nonzero group turns the toggle into a radio item: the first Execute checks it, and the
    // second must not uncheck it.
    member.SetGroupIndex(1);
    member.SetCoreMsgID(ActionTestCountdown);
    Player->Cells[ActionTestCountdown] = 0;
    member.Execute();
    EXPECT_TRUE(member.Checked());
    member.Execute();
    EXPECT_TRUE(member.Checked()) << "a checked radio-group member stays checked";
}

TEST_F(PYXProvidersTest, ActionMenuShowsByButtonAndIsOfferedOnlyWithAMenu)
{
    TActionTestHandler handler;
    TPopupMenu menu(nullptr);
    TPYXAction action(nullptr);
    TComPtr<IPYXBindingServiceMenu> service;
    EXPECT_FALSE(action.BindingProvider()->GetService(u"Action", service));
    IPYXDesignDesktop* saved = DesignDesktop;
    DesignDesktop = reinterpret_cast<IPYXDesignDesktop*>(uintptr_t(1)); // only tested for nil
    // An ASSERT would return at once on failure and leave the made-up pointer in the global for
    // later tests.
    EXPECT_TRUE(action.BindingProvider()->GetService(u"Action", service)) << "offered while designing";
    DesignDesktop = saved;

    action.SetPopupMenu(&menu);
    EXPECT_TRUE(action.MenuCanShow(false)) << "left button: nothing else to do";
    EXPECT_FALSE(action.MenuCanShow(true));
    // With a handler the left button has something to execute, so the menu moves to the right
    // button.
    action.SetOnExecute(TNotifyEvent(&handler, &TActionTestHandler::Run));
    EXPECT_FALSE(action.MenuCanShow(false)) << "left button executes";
    EXPECT_TRUE(action.MenuCanShow(true)) << "right button shows the menu";
}

TEST_F(PYXProvidersTest, ActionPinsFollowChangesAndTheHintNamesTheShortcut)
{
    TPYXAction action(nullptr);
    TProviderTestClient client;
    action.BindingProvider()->ListenerAdd(&client);
    action.SetStateIndex(3);
    // One change of the state index is announced on both pins, as the state is part of how the
    // action itself looks.
    EXPECT_EQ(client.Count(u"State"), 1u);
    EXPECT_EQ(client.Count(u"Action"), 1u);
    TComPtr<IPYXBindingServiceDataInteger> state;
    ASSERT_TRUE(action.BindingProvider()->GetService(u"State", state));
    EXPECT_EQ(state->DataGetAsInteger(), 3);

    action.SetCaption(u"Play");
    UnicodeString hint;
    TComPtr<IPYXBindingServiceHint> hints;
    ASSERT_TRUE(action.BindingProvider()->GetService(u"Action", hints));
    hints->GetHint(hint);
    EXPECT_EQ(hint, u"Play");
    action.SetShortCut(TShortCut(u'P' | scCtrl));
    hints->GetHint(hint);
    EXPECT_EQ(hint, u"Play [Ctrl+P]");
    // The client is declared after the action and destroyed before it, so it must leave the
    // provider's list first.
    action.BindingProvider()->ListenerRemove(&client);
}

TEST_F(PYXProvidersTest, FlashingActionBlinksOnlyWhileFlashing)
{
    TPYXFlashingAction action(nullptr);
    TProviderTestClient client;
    action.BindingProvider()->ListenerAdd(&client);
    // Time alone does nothing: no tick is announced until flashing is switched on.
    Advance(2000);
    EXPECT_EQ(client.Count(u"Flashing"), 0u);
    action.SetFlashing(true);
    // Every 500 ms the hot state flips and the pin is announced: on, then off, then on again.
    Advance(500);
    EXPECT_TRUE(action.FlashingIsHot());
    Advance(500);
    EXPECT_FALSE(action.FlashingIsHot());
    EXPECT_EQ(client.Count(u"Flashing"), 2u);
    Advance(500);
    // Stops while the action is hot. It has to turn cold, and that is the fourth announcement; the
    // 2000 ms afterwards add none.
    action.SetFlashing(false);
    EXPECT_FALSE(action.FlashingIsHot());
    Advance(2000);
    EXPECT_EQ(client.Count(u"Flashing"), 4u) << "three ticks and the change on stopping";
    action.BindingProvider()->ListenerRemove(&client);
}

TEST_F(PYXProvidersTest, PluginActionRegistersItsCommandOnce)
{
    TPYXPluginAction action(nullptr);
    action.SetCommandMessageName(u"MyPlugin.Command");
    const Cardinal id = action.CoreMsgID();
    EXPECT_GE(id, ORVO_FIRST_REGISTERED_MESSAGE);
    // Setting the same name again must give the same id, not register a second one.
    action.SetCommandMessageName(u"MyPlugin.Command");
    EXPECT_EQ(action.CoreMsgID(), id);
    TPYXPluginAction other(nullptr);
    other.SetCommandMessageName(u"myplugin.command");
    EXPECT_EQ(other.CoreMsgID(), id) << "names ignore case";
    // An empty name unties the action, so its id returns to 0.
    action.SetCommandMessageName({});
    EXPECT_EQ(action.CoreMsgID(), 0u);
}

TEST_F(PYXProvidersTest, RecordingStatisticsRefreshWithEveryFlash)
{
    TActionTestRecorder recorder;
    TPYXRadioCapAction action(nullptr);
    action.OnGetStats = TPYXRadioCapActionGetStatsEvent(&recorder, &TActionTestRecorder::GetStats);
    TProviderTestClient client;
    action.BindingProvider()->ListenerAdd(&client);
    action.SetFlashing(true);
    // The first flash asks for the statistics once, and that answer has no file name yet.
    Advance(500);
    TComPtr<IPYXBindingServiceAccessibility> fileName;
    ASSERT_TRUE(action.BindingProvider()->GetService(u"RecordingFileName", fileName));
    EXPECT_FALSE(fileName->IsAccessible()) << "no file yet";
    Advance(500);
    EXPECT_EQ(recorder.Calls, 2);
    EXPECT_TRUE(fileName->IsAccessible());
    TComPtr<IPYXBindingServiceDataText> duration, size;
    ASSERT_TRUE(action.BindingProvider()->GetService(u"RecordingDuration", duration));
    ASSERT_TRUE(action.BindingProvider()->GetService(u"RecordingFileSize", size));
    UnicodeString text;
    duration->DataGetAsText(text);
    // 65 s x 2 calls = 130 s, which is two minutes and ten seconds.
    EXPECT_EQ(text, u"00:02:10");
    size->DataGetAsText(text);
    // 2 calls x 3 x 1048576 bytes, divided by 1048576.
    EXPECT_EQ(text, u"6.00 MB");
    // One announcement for each of the two flashes.
    EXPECT_EQ(client.Count(u"RecordingFileName"), 2u);
    action.SetFlashing(false);
    action.BindingProvider()->ListenerRemove(&client);
}
