// Skin actions through their pins and the core's messages, with a small
// player behind the core that has one Boolean property and one command.
#include <gtest/gtest.h>

#include "platform/classes/Units.h"
#include "platform/vcl/Menus.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEditor/PYX.Providers.Actions.h"
#include "version3/SkinEngine/PYX.Providers.h"

#include "ORVOSE.PreviewTestSupport.h"

namespace v3 {

namespace {

constexpr Cardinal PropertyShuffle = 4102;
constexpr Cardinal CommandNext = 20;

// Answers property 4102 (refusing sets while Refuse holds) and command 20
// (available while Available holds), counting the commands it carries out.
class TActionPlayer : public TNUXUnknownObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TActionPlayer, TNUXUnknownObject)
public:
    // Messages it does not know leave AResult as it came. For the property, a first parameter of 1
    // is a write and the tests' actions read it with another value.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override
    {
        if (AMessage == PropertyShuffle) {
            // Returns before the exchange, so a refused write leaves Shuffle as it was, and reads
            // go on working while Refuse holds.
            if (AParam1 == 1 && Refuse) {
                AResult = E_FAIL;
                return;
            }
            Shuffle = PropertyValueExchange(AParam1 == 1, AParam2, AResult, Shuffle);
        }
        else if (AMessage == CoreCommandCanExecute && AParam1 == Integer(CommandNext))
            AResult = Available ? S_OK : E_FAIL;
        else if (AMessage == CommandNext) {
            ++Executed;
            AResult = S_OK;
        }
    }
    Integer Shuffle = 0;
    bool Refuse = false;
    bool Available = true;
    Integer Executed = 0;
};
IMPLEMENT_CLASS(TActionPlayer, [](TClassBuilder<TActionPlayer>& c) { c.Implements<IORVOMessageHook>(); })

class PYXProvidersActionsTest : public PreviewCoreTest {
protected:
    void SetUp() override
    {
        PreviewCoreTest::SetUp();
        Player = New<TActionPlayer>();
        // From here the player sees the core's messages. TearDown unhooks it before freeing it, so
        // that the dispatcher never calls a freed object.
        CoreDispatcher()->Hook(Player);
    }
    void TearDown() override
    {
        // Frees whichever action the test left here, since some tests replace the fixture's own.
        // It goes while the player and the core it may be tied to still exist.
        Free(Action);
        CoreDispatcher()->Unhook(Player);
        Free(Player);
        PreviewCoreTest::TearDown();
    }
    // Asks the action for one interface of a pin. The result is null when the pin does not offer
    // it, which the menu test relies on; otherwise Attach takes over the pointer that GetService
    // filled in.
    template <Interface I>
    TComPtr<I> Service(const UnicodeString& APin)
    {
        void* service = nullptr;
        TComPtr<I> result;
        if (Action->GetService(APin, I::IID, &service))
            result.Attach(static_cast<I*>(service));
        return result;
    }
    Integer State() { return Service<IPYXBindingServiceDataInteger>(u"State")->DataGetAsInteger(); }
    void Execute() { Service<IPYXBindingServiceAction>(u"Action")->Execute(); }

public:
    void Ran(TObject*) { ++Runs; }
    void ChangeHint(TObject*, UnicodeString& AHint) { AHint += u"!"; }

    TActionPlayer* Player = nullptr;
    // Made with the fixture object, so it exists before SetUp hooks the player, and it starts out
    // tied to nothing.
    TPYXAction* Action = New<TPYXAction>(nullptr);
    Integer Runs = 0;
};

} // namespace

TEST_F(PYXProvidersActionsTest, AnUntiedCheckActionTogglesItsStateAndRunsItsHandler)
{
    Action->SetAutoCheck(true);
    Action->SetOnExecute(TNotifyEvent(this, &PYXProvidersActionsTest::Ran));
    EXPECT_EQ(State(), 0);
    Execute();
    EXPECT_EQ(State(), 1);
    Execute();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Runs, 2);
    EXPECT_EQ(Player->Shuffle, 0); // untied: the core is not asked
}

TEST_F(PYXProvidersActionsTest, APropertyActionMirrorsAndWritesTheCoresProperty)
{
    Player->Shuffle = -1;
    // Tying to a property message switches AutoCheck on by itself and reads the value at once. The
    // core's -1 shows as 1 on the State pin.
    Action->SetCommandID(PropertyShuffle);
    EXPECT_TRUE(Action->AutoCheck());
    EXPECT_TRUE(Action->Checked()); // read when tied
    EXPECT_EQ(State(), 1);

    // The action was checked, so executing it writes the opposite, 0, to the player.
    EXPECT_TRUE(Action->Execute());
    EXPECT_EQ(Player->Shuffle, 0);
    EXPECT_FALSE(Action->Checked());

    // The core's news for this property, and only for it.
    Integer value = -1;
    // 4103 instead of 4102: news of a neighbouring property must not move the check.
    CoreSendMessage(CoreEventPropertyChanged, Integer(PropertyShuffle + 1), &value);
    EXPECT_FALSE(Action->Checked());
    // The player's Shuffle is still 0 here, yet the action becomes checked, so it takes the value
    // from behind the event's pointer and does not ask the player again.
    CoreSendMessage(CoreEventPropertyChanged, Integer(PropertyShuffle), &value);
    EXPECT_TRUE(Action->Checked());

    // A refused write shows the core's state again.
    Player->Refuse = true;
    Player->Shuffle = -1;
    // The action tries to write 0 and the player answers E_FAIL. Execute reports false, and the
    // check matches the -1 the player kept.
    EXPECT_FALSE(Action->Execute());
    EXPECT_TRUE(Action->Checked());

    // A checked action of a group stays checked.
    Player->Refuse = false;
    // With a group index, executing a checked action succeeds but does not uncheck it, as with
    // radio buttons. Shuffle therefore stays -1 where the ungrouped action above wrote 0.
    Action->SetGroupIndex(3);
    EXPECT_TRUE(Action->Execute());
    EXPECT_TRUE(Action->Checked());
    EXPECT_EQ(Player->Shuffle, -1);

    // Untied, it no longer hears the core.
    Action->SetCommandID(0);
    value = 0;
    CoreSendMessage(CoreEventPropertyChanged, Integer(PropertyShuffle), &value);
    EXPECT_TRUE(Action->Checked());
}

TEST_F(PYXProvidersActionsTest, ACommandActionRunsOnlyWhileTheCoreOffersIt)
{
    Action->SetCommandID(CommandNext);
    // A command has no state to mirror, so unlike a property it leaves AutoCheck off, and State
    // stays 0 after it has run.
    EXPECT_FALSE(Action->AutoCheck());
    EXPECT_TRUE(Action->Enabled());
    EXPECT_TRUE(Action->Execute());
    EXPECT_EQ(Player->Executed, 1);
    EXPECT_EQ(State(), 0);

    Player->Available = false;
    // Changing Available sends nothing by itself. Message 8193 with the command's number makes the
    // action follow the change.
    CoreSendMessage(8193, Integer(CommandNext), nullptr);
    EXPECT_FALSE(Action->Enabled());
    EXPECT_FALSE(Service<IPYXBindingServiceActionAccessibility>(u"Action")->IsAccessible());
    // Execute returns false and the player's count stays at 1, so the command did not reach the
    // player.
    EXPECT_FALSE(Action->Execute());
    EXPECT_EQ(Player->Executed, 1);
}

TEST_F(PYXProvidersActionsTest, TheHintFallsBackToTheCaptionAndShowsTheShortcut)
{
    struct Case {
        const char16_t* Hint;
        const char16_t* Caption;
        TShortCut Key;
        bool Handler;
        const char16_t* Expected;
    };
    const Case cases[] = {
        {u"Play", u"&Play", 0, false, u"Play"},
        {u"", u"Stop", 0, false, u"Stop"},
        {u"Next", u"", ShortCut(u'N', TShiftState{ssCtrl}), false, u"Next [Ctrl+N]"},
        {u"Next", u"", 0, true, u"Next!"},
    };
    // One action serves all the rows, so each row sets all four values, and nothing is left over
    // from the row before. The third row adds the shortcut in brackets, "Next [Ctrl+N]"; in the
    // fourth the handler appends its mark and gives "Next!".
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Expected));
        Action->SetHint(c.Hint);
        Action->SetCaption(c.Caption);
        Action->SetShortCut(c.Key);
        Action->OnGetHint = c.Handler ? TPYXGetHintEvent(this, &PYXProvidersActionsTest::ChangeHint) : TPYXGetHintEvent();
        EXPECT_EQ(Service<IPYXBindingServiceHint>(u"Action")->GetHint(), c.Expected);
    }
}

TEST_F(PYXProvidersActionsTest, TheMenuIsTheActionOrItsContextMenu)
{
    auto* menu = New<TPopupMenu>(nullptr);
    EXPECT_FALSE(Service<IPYXBindingServiceMenu>(u"Action")); // no menu, not designing
    struct Case {
        bool Menu;
        bool Handler; // OnExecute
        bool DblClick;
        Cardinal Command;
        bool Left, Right, Middle;
    };
    // The left button opens the menu only when a click has nothing else to do. A click handler, a
    // double-click handler or a tied command each keeps the left button for itself and moves the
    // menu to the right one. The middle button never opens it, and without a menu no button does.
    const Case cases[] = {
        {false, false, false, 0, false, false, false},
        {true, false, false, 0, true, false, false},
        {true, true, false, 0, false, true, false},
        {true, false, true, 0, false, true, false},
        {true, false, false, CommandNext, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Menu << c.Handler << c.DblClick << c.Command);
        Action->SetPopupMenu(c.Menu ? menu : nullptr);
        // An empty event takes the previous row's handler away again; the same holds for
        // OnDblClick below.
        Action->SetOnExecute(c.Handler ? TNotifyEvent(this, &PYXProvidersActionsTest::Ran) : TNotifyEvent());
        Action->OnDblClick = c.DblClick ? TNotifyEvent(this, &PYXProvidersActionsTest::Ran) : TNotifyEvent();
        Action->SetCommandID(c.Command);
        EXPECT_EQ(Action->MenuCanShow(mbLeft), c.Left);
        EXPECT_EQ(Action->MenuCanShow(mbRight), c.Right);
        EXPECT_EQ(Action->MenuCanShow(mbMiddle), c.Middle);
        EXPECT_FALSE(Action->MenuShow(mbMiddle, {}, {}));
    }
    EXPECT_TRUE(Service<IPYXBindingServiceMenu>(u"Action"));
    // The last row left this menu assigned. The action has to drop its pointer when the menu dies,
    // and with it the menu service of the pin.
    Free(menu); // the action lets go of it
    EXPECT_EQ(Action->PopupMenu(), nullptr);
    EXPECT_FALSE(Service<IPYXBindingServiceMenu>(u"Action"));
}

TEST_F(PYXProvidersActionsTest, ChangesReachEveryPinAndAccessibilityFollowsVisible)
{
    auto* pins = New<TPinRecorder>();
    Action->ListenerAdd(pins);
    // A new caption is announced on the State pin as well as on Action, though the state itself
    // did not change.
    Action->SetCaption(u"Shuffle");
    EXPECT_NE(std::find(pins->Pins.begin(), pins->Pins.end(), u"Action"), pins->Pins.end());
    EXPECT_NE(std::find(pins->Pins.begin(), pins->Pins.end(), u"State"), pins->Pins.end());
    EXPECT_TRUE(Service<IPYXBindingServiceActionAccessibility>(u"Action")->IsAccessible());
    Action->SetVisible(false);
    EXPECT_FALSE(Service<IPYXBindingServiceActionAccessibility>(u"Action")->IsAccessible());
    // Removed before it is freed, so that the action does not keep a listener that no longer
    // exists.
    Action->ListenerRemove(pins);
    Free(pins);
}

TEST_F(PYXProvidersActionsTest, APluginActionIsTiedByItsMessageName)
{
    Free(Action);
    auto* action = New<TPYXPluginAction>(nullptr);
    // The local pointer keeps the derived type for the calls below, while the fixture's pointer
    // lets TearDown free the object.
    Action = action;
    action->SetCommandMessageName(u"Plugin.Command");
    EXPECT_GE(action->CommandID(), CoreFirstNamedMessage);
    // Asking the dispatcher for the same name again gives the same number, so a name leads to one
    // message whoever asks first.
    EXPECT_EQ(action->CommandID(), CoreDispatcher()->New(u"Plugin.Command"));
    action->SetCommandMessageName(u"");
    EXPECT_EQ(action->CommandID(), 0u);
}

TEST_F(PYXProvidersActionsTest, AFlashingActionNeverFlashesByItself)
{
    Free(Action);
    Action = New<TPYXFlashingAction>(nullptr);
    EXPECT_FALSE(Service<IPYXBindingServiceDataBoolean>(u"Flashing")->DataGetAsBoolean());
}

} // namespace v3
