/*
 * Sends notification texts to the core and records what a registered client is told to show.
 * Nothing is shown until the core has loaded. After that a temporary text is cleared by a timer
 * and another stays until it is replaced or cleared. The fixture registers its client before each
 * test and takes it out again before the member is destroyed.
 */
#include "SkinEngine/Providers/PYX.Providers.Notificator.h"

#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

namespace {
class TNotificationTestClient : public TNUXUnknownObject, public virtual IPYXServiceNotificaionClient {
    DECLARE_CLASS(TNotificationTestClient, TNUXUnknownObject)
public:
    // An empty text is recorded too: it is how the client learns that the notification has gone.
    void Alert(const UnicodeString& AText) override { Texts.push_back(AText); }
    std::vector<UnicodeString> Texts;
};
} // namespace

IMPLEMENT_CLASS(TNotificationTestClient,
                [](TClassBuilder<TNotificationTestClient>& c) { c.Implements<IPYXServiceNotificaionClient>(); })

class PYXServiceNotificationTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        ASSERT_EQ(CoreInstance()->RegisterExtension(IPYXServiceNotificaion::IID, &Client), S_OK);
    }
    void TearDown() override
    {
        CoreInstance()->UnregisterExtension(&Client);
        PYXProvidersTest::TearDown();
    }
    TNotificationTestClient Client;
};

TEST_F(PYXServiceNotificationTest, SilentUntilTheCoreHasLoaded)
{
    // Accepted with S_OK even though the text is dropped.
    EXPECT_EQ(Send(ORVO_CMD_SHOWNOTIFICATION, 0, const_cast<char16_t*>(u"Volume 50%")), S_OK);
    EXPECT_TRUE(Client.Texts.empty());
    EXPECT_TRUE(ServiceNotification()->NotificationText().empty());
}

TEST_F(PYXServiceNotificationTest, TemporaryTextsGoAfterTwoSecondsAndOthersStay)
{
    CoreLoaded();
    EXPECT_TRUE(CoreShowNotification(u"one", true));
    Advance(1500);
    EXPECT_TRUE(CoreShowNotification(u"two", true)); // restarts the two seconds
    // "two" has now stood for 1500 ms, while 3000 ms have passed since "one".
    Advance(1500);
    EXPECT_EQ(ServiceNotification()->NotificationText(), u"two");
    // This completes the 2000 ms of "two". The list shows a single clearing, so the timer of "one"
    // never fired.
    Advance(500);
    EXPECT_EQ(Client.Texts, (std::vector<UnicodeString>{u"one", u"two", u""}));

    Client.Texts.clear();
    EXPECT_TRUE(CoreShowNotification(u"kept", false));
    EXPECT_TRUE(CoreShowNotification(u"kept", false)); // the same text once
    Advance(10000);
    EXPECT_EQ(Client.Texts, (std::vector<UnicodeString>{u"kept"}));
    // A null text clears the notification.
    EXPECT_EQ(Send(ORVO_CMD_SHOWNOTIFICATION, 1, nullptr), S_OK);
    EXPECT_EQ(Client.Texts.back(), u"");
}

TEST_F(PYXServiceNotificationTest, AnUnreadableTextIsRefusedAndChangesNothing)
{
    CoreLoaded();
    // Windows leaves the lowest addresses unmapped, so reading address 8 must fail.
    EXPECT_EQ(Send(ORVO_CMD_SHOWNOTIFICATION, 1, reinterpret_cast<void*>(uintptr_t(8))), E_POINTER);
    EXPECT_TRUE(Client.Texts.empty());
    std::u16string longText(PYXNotificationMaxLength + 100, u'x');
    // A text that is too long is cut to the limit, not refused.
    EXPECT_TRUE(CoreShowNotification(longText, false));
    EXPECT_EQ(ServiceNotification()->NotificationText().size(), size_t(PYXNotificationMaxLength));
}
