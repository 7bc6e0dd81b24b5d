/*
 * Tests the hotkeys manager against a small action list: the values and defaults of its items,
 * saving and loading, key dispatch, registration with the display, and its life as a core service.
 * The fixture makes two actions first and the manager after them, so that each has an item from
 * the start. A handled key reaches an item, which executes its action, and the action calls back
 * into the fixture, where Runs keeps the order. Key values are a virtual key plus modifier bits.
 */
#include "Core/ORVOHotkeysManager.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

class TCountingListener : public TComObject<IORVOHotkeysManagerListener> {
public:
    void HotkeysChanged() override { ++Count; }
    int Count = 0;
};

class ORVOHotkeysManagerTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
        List = New<TActionList>(nullptr);
        // 0x4000 is the Ctrl bit and 80 the P key, so Play starts with Ctrl+P as its local
        // default; Stop has no shortcut.
        Play = AddAction(u"Play", 0x4000 + 80);
        Stop = AddAction(u"Stop", 0);
        Manager = New<TORVOCustomHotkeysManager>(List);
    }
    void TearDown() override
    {
        // The manager goes first because its items refer to the actions. Some tests have freed it
        // already; FreeAndNil left the field null there, so no dangling pointer is freed again.
        FreeAndNil(Manager);
        for (TAction* action : {Play, Stop, Extra})
            Free(action);
        FreeAndNil(List);
        TORVOCoreTest::TearDown();
    }
    TAction* AddAction(const UnicodeString& name, TShortCut shortCut)
    {
        TAction* action = New<TAction>(nullptr);
        action->SetName(name);
        action->SetShortCut(shortCut);
        action->SetOnExecute(TNotifyEvent(this, &ORVOHotkeysManagerTest::Executed));
        action->SetActionList(List);
        return action;
    }
    void Executed(TObject* sender) { Runs.push_back(static_cast<TAction*>(sender)); }
    TORVOHotkeyItem* ItemOf(TAction* action)
    {
        // Stays null when the action has no item.
        TORVOHotkeyItem* item = nullptr;
        Manager->Items()->FindByAction(action, item);
        return item;
    }

    TActionList* List = nullptr;
    TAction *Play = nullptr, *Stop = nullptr, *Extra = nullptr;
    TORVOCustomHotkeysManager* Manager = nullptr;
    std::vector<TAction*> Runs;
};

TEST_F(ORVOHotkeysManagerTest, ItemsFollowTheirActionsAndDefaults)
{
    ASSERT_EQ(Manager->Items()->Count(), 2);
    TORVOHotkeyItem* play = ItemOf(Play);
    EXPECT_EQ(play->HotkeyLocalDefault(), 0x4000u + 80) << "the action's shortcut";
    // Each item has two global hotkeys with neighbouring ids, by which WM_HOTKEY tells them apart.
    EXPECT_EQ(play->HotkeyGlobal2ID(), play->HotkeyGlobal1ID() + 1);
    EXPECT_EQ(play->ID(), u"Play");
    // The id becomes a key name in the settings file, where brackets and the equals sign have a
    // meaning of their own, so each of them turns into an underscore.
    play->SetID(u"Play[1]=x");
    EXPECT_EQ(play->ID(), u"Play_1__x");

    play->SetHotkeyLocal(0x10000 + 0x2000 + 70);
    EXPECT_EQ(play->HotkeyLocal(), 0x2000u + 70) << "a local hotkey keeps no Win flag";

    // A current value follows a new default only if it equals the old default and is not 0. Here
    // it is 0 and stays; below, 65 equals the default 65 and moves to 66, while 67 differs from 66
    // and is kept.
    play->SetHotkeyGlobal1Default(0x8000 + 65);
    EXPECT_EQ(play->HotkeyGlobal1(), 0u) << "a current 0 stays";
    play->SetHotkeyGlobal1(0x8000 + 65);
    play->SetHotkeyGlobal1Default(0x8000 + 66);
    EXPECT_EQ(play->HotkeyGlobal1(), 0x8000u + 66) << "the current value followed its default";
    play->SetHotkeyGlobal1(0x8000 + 67);
    play->SetHotkeyGlobal1Default(0x8000 + 68);
    EXPECT_EQ(play->HotkeyGlobal1(), 0x8000u + 67) << "a value of its own stays";
    play->ResetToDefaults();
    EXPECT_EQ(play->HotkeyGlobal1(), 0x8000u + 68);
    EXPECT_EQ(play->HotkeyLocal(), 0x4000u + 80);
    EXPECT_TRUE(play->ContainsHotkey(0x4000 + 80));
}

TEST_F(ORVOHotkeysManagerTest, SettingsHoldOnlyWhatDiffersFromTheDefaults)
{
    TNUXIniFile* config = New<TNUXIniFile>();
    // Planted entries: saving values equal to the defaults has to delete old keys, not just skip
    // them. Suspend is written even when it is off.
    config->WriteInteger(u"Hotkeys", u"Play", 1);
    config->WriteInteger(u"Global Hotkeys", u"Play", 2);
    config->WriteInteger(u"Global Hotkeys", u"Play2", 3);
    Manager->ConfigSave(config);
    EXPECT_FALSE(config->ExistsKey(u"Hotkeys", u"Play"));
    EXPECT_FALSE(config->ExistsKey(u"Global Hotkeys", u"Play"));
    EXPECT_FALSE(config->ExistsKey(u"Global Hotkeys", u"Play2"));
    EXPECT_TRUE(config->ExistsKey(u"Global Hotkeys", u"Suspend"));

    ItemOf(Stop)->SetHotkeyGlobal2(0x10000 + 179);
    Manager->SetGlobalHotkeysSuspended(true);
    Manager->ConfigSave(config);
    EXPECT_EQ(config->ReadInteger(u"Global Hotkeys", u"Stop2", 0), 0x10000 + 179);

    // Memory is changed after the save, so the values checked below can only come from the file.
    // The second global hotkey is stored under the id with a 2 appended, "Stop2".
    ItemOf(Stop)->SetHotkeyGlobal2(0);
    Manager->SetGlobalHotkeysSuspended(false);
    Manager->ConfigLoad(config);
    EXPECT_EQ(ItemOf(Stop)->HotkeyGlobal2(), 0x10000u + 179);
    EXPECT_TRUE(Manager->GlobalHotkeysSuspended());
    EXPECT_EQ(ItemOf(Play)->HotkeyLocal(), 0x4000u + 80) << "a missing key reads as the default";
    Free(config);
}

TEST_F(ORVOHotkeysManagerTest, KeysRunTheBoundActionOnceWithin50ms)
{
    // Modifiers must match exactly: the media stop command stands for key 178 alone, while the
    // binding is Shift with 178.
    ItemOf(Stop)->SetHotkeyGlobal1(0x2000 + 178);
    EXPECT_TRUE(Manager->GlobalHotkeysHelper()->HandleAppCommand(13 /* media stop */) == false)
        << "bound with Shift only";
    ItemOf(Play)->SetHotkeyGlobal1(179);
    EXPECT_TRUE(Manager->GlobalHotkeysHelper()->HandleAppCommand(14));
    // The command before and this key lead to the same action, so the 50 ms guard covers both ways
    // in. It is kept per action: Stop runs right after Play.
    EXPECT_FALSE(Manager->GlobalHotkeysHelper()->HandleKey(179)) << "the same action again at once";
    EXPECT_TRUE(Manager->GlobalHotkeysHelper()->HandleKey(0x2000 + 178));
    EXPECT_EQ(Runs, (std::vector<TAction*>{Play, Stop}));

    EXPECT_FALSE(Manager->GlobalHotkeysHelper()->HandleKey(0x4000 + 80)) << "local only, program not active";
    Manager->GlobalHotkeysHelper()->SetKeyTesting(true);
    // While testing, a known hotkey is reported as handled but its action is not run; while
    // suspended, it is not even handled.
    EXPECT_TRUE(Manager->GlobalHotkeysHelper()->HandleHotkeyID(ItemOf(Play)->HotkeyGlobal2ID()));
    Manager->GlobalHotkeysHelper()->SetKeyTesting(false);
    Manager->SetGlobalHotkeysSuspended(true);
    EXPECT_FALSE(Manager->GlobalHotkeysHelper()->HandleKey(0x2000 + 178));
    EXPECT_EQ(Runs.size(), 2u) << "testing and suspension run nothing";
}

TEST_F(ORVOHotkeysManagerTest, HotkeyMessagesOfTheSharedWindowRunTheirItem)
{
    // A sent message is handled before the call returns, so Runs can be checked without pumping.
    GlobalMessageWindow()->SendMessage(WM_HOTKEY, ItemOf(Stop)->HotkeyGlobal2ID(), 0);
    GlobalMessageWindow()->SendMessage(WM_HOTKEY, 0, 0); // no item has id 0
    EXPECT_EQ(Runs, std::vector<TAction*>{Stop});
}

TEST_F(ORVOHotkeysManagerTest, GlobalHotkeysAreTakenFromTheDisplayWhileSetAndNotSuspended)
{
    THeadlessBackend& display = HeadlessBackend();
    display.HoldHotkeyElsewhere(MOD_CONTROL, 'Q');
    // The value has to be set after the key is held elsewhere, since setting it is what tries to
    // register it. The failure leaves the value in place but no registration.
    ItemOf(Play)->SetHotkeyGlobal1(0x4000 + 'Q'); // held by another program: stays unregistered
    ItemOf(Play)->SetHotkeyGlobal2(0x2000 + 0x8000 + 'P');
    ItemOf(Stop)->SetHotkeyGlobal1(178); // the media stop key
    EXPECT_TRUE(display.HotkeyGrabbed(MOD_SHIFT | MOD_ALT, 'P'));
    EXPECT_TRUE(display.HotkeyGrabbed(0, 178));
    EXPECT_EQ(ItemOf(Play)->HotkeyGlobal1(), 0x4000u + 'Q') << "kept and stored all the same";

    display.PressHotkey(MOD_CONTROL, 'Q');
    display.PressHotkey(0, 178);
    // A pressed hotkey arrives through the message queue, so nothing has run before this.
    PumpPending();
    EXPECT_EQ(Runs, std::vector<TAction*>{Stop});

    Manager->SetGlobalHotkeysSuspended(true);
    EXPECT_FALSE(display.HotkeyGrabbed(0, 178)) << "released while suspended";
    Manager->SetGlobalHotkeysSuspended(false);
    EXPECT_TRUE(display.HotkeyGrabbed(0, 178));
    ItemOf(Stop)->SetHotkeyGlobal1(0);
    EXPECT_FALSE(display.HotkeyGrabbed(0, 178)) << "released when cleared";
    FreeAndNil(Manager);
    EXPECT_FALSE(display.HotkeyGrabbed(MOD_SHIFT | MOD_ALT, 'P')) << "released with the item";
    // Ends the hold taken at the start of the test.
    display.HoldHotkeyElsewhere(MOD_CONTROL, 'Q', false);
}

TEST_F(ORVOHotkeysManagerTest, TheManagerIsACoreServiceAndReportsItemChanges)
{
    EXPECT_EQ(HotkeysManagerInstance(), Manager);
    auto listener = MakeCom<TCountingListener>();
    Manager->ListenerAdd(listener.Get());
    // Kept in the fixture's field so that TearDown frees it: unregistering takes the action out of
    // the list but does not destroy it.
    Extra = New<TAction>(nullptr);
    TORVOHotkeyItem* item = Manager->CustomActionRegister(Extra);
    EXPECT_EQ(item->Action(), Extra);
    EXPECT_EQ(Extra->ActionList(), List);
    EXPECT_TRUE(Manager->CustomActionUnregister(Extra));
    EXPECT_FALSE(Manager->CustomActionUnregister(Extra));
    EXPECT_EQ(Extra->ActionList(), nullptr);
    // One change for registering and one for unregistering; the second, refused unregistering
    // reports nothing.
    EXPECT_EQ(listener->Count, 2);
    Manager->ListenerRemove(listener.Get());

    FreeAndNil(Manager);
    // Freeing the manager also withdraws the service, and asking for it then raises an error
    // instead of returning null.
    EXPECT_EQ(ErrorOf<Exception>([] { HotkeysManagerInstance(); }), u"Hotkeys Manager not registered");
}

} // namespace
