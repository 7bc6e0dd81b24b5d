/*
 * Checks how file changes are announced: as text on named channels, turned back into typed calls
 * on registered listeners. One test feeds messages straight into the notifier, and the other sends
 * them out and compares what this instance's listener and a second broadcaster receive. Two
 * recorders listen throughout, the first of them raising an exception from each call, so every
 * check also shows that one failing listener doesn't cut off the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/Playlists/PlaylistTestSupport.h"

namespace {

// Hears every kind of notification; a thrower raises from each.
class TNotifierRecorder : public TNUXInterfacedObject,
                          public virtual IKUBFileChangeNotification,
                          public virtual IKUBFileChangeBatchNotification,
                          public virtual IKUBFileRemoveNotification {
    DECLARE_CLASS(TNotifierRecorder, TNUXInterfacedObject)
public:
    explicit TNotifierRecorder(bool AThrows = false) : FThrows(AThrows) {}
    void NotifyFileLocked(const UnicodeString& AFileName) override { Hear(u"locked " + AFileName); }
    void NotifyFileRenamed(const UnicodeString& AOld, const UnicodeString& ANew) override
    {
        Hear(u"renamed " + AOld + u" > " + ANew);
    }
    void NotifyFileUnlocked(const UnicodeString& AFileName) override { Hear(u"unlocked " + AFileName); }
    void NotifyBatchOperationBegin() override { Hear(u"batch begins"); }
    void NotifyBatchOperationEnd() override { Hear(u"batch ends"); }
    void NotifyFileRemoved(const UnicodeString& AFileName) override { Hear(u"removed " + AFileName); }

    std::vector<UnicodeString> Heard;

private:
    // The text is recorded before the exception is raised, so the thrower's list still proves that
    // it was called.
    void Hear(const UnicodeString& AText)
    {
        Heard.push_back(AText);
        if (FThrows)
            throw Exception(u"listener failed");
    }
    bool FThrows;
};
// The recorders are added to the notifier as IKUBFileChangeNotification alone, yet the tests
// expect batch and removal calls as well, so all three interfaces have to be declared here.
IMPLEMENT_CLASS(TNotifierRecorder, [](TClassBuilder<TNotifierRecorder>& c) {
    c.Implements<IKUBFileChangeNotification>();
    c.Implements<IKUBFileChangeBatchNotification>();
    c.Implements<IKUBFileRemoveNotification>();
})

// What another instance's channel hears.
class TChannelRecorder : public TNUXInterfacedObject, public virtual INUXDataBroadcasterClient {
    DECLARE_CLASS(TChannelRecorder, TNUXInterfacedObject)
public:
    void DataBroadcasterReceive(Cardinal, const UnicodeString& data) override
    {
        // Stored before the signal, so a test woken by the event finds the text in the list.
        Heard.push_back(data);
        Got.Signal();
    }
    std::vector<UnicodeString> Heard;
    TNUXEvent Got{false, false};
};
IMPLEMENT_CLASS(TChannelRecorder, [](TClassBuilder<TChannelRecorder>& c) { c.Implements<INUXDataBroadcasterClient>(); })

class FileChangeNotifierTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        Notifier = FileChangeNotifier();
        // The thrower is added first, so its exception comes up before the quiet listener has had
        // its turn.
        Notifier->Listeners()->Add(static_cast<IKUBFileChangeNotification*>(Thrower.Get()));
        Notifier->Listeners()->Add(static_cast<IKUBFileChangeNotification*>(Listener.Get()));
    }

    TKUBFileChangeNotifier* Notifier = nullptr;
    TComPtr<TNotifierRecorder> Thrower{New<TNotifierRecorder>(true)};
    TComPtr<TNotifierRecorder> Listener{New<TNotifierRecorder>()};
};

} // namespace

TEST_F(FileChangeNotifierTest, MessagesReachEveryListenerWhateverAnotherRaises)
{
    // Each row gives a channel, its payload and the calls it should lead to. A batch payload of 1
    // begins a batch and any other text ends it. A rename is split at its first bar, so
    // /m/a|b.mp3|/m/c.mp3 gives /m/a as the old name and the rest as the new one; without a bar,
    // or on an unknown channel, nobody is called.
    struct {
        const char16_t* Channel;
        const char16_t* Payload;
        std::vector<UnicodeString> Heard;
    } cases[] = {
        {SFileChangeChannelLocked, u"/m/a.mp3", {u"locked /m/a.mp3"}},
        {SFileChangeChannelUnlocked, u"/m/a.mp3", {u"unlocked /m/a.mp3"}},
        {SFileChangeChannelRemoved, u"/m/a.mp3", {u"removed /m/a.mp3"}},
        {SFileChangeChannelBatch, u"1", {u"batch begins"}},
        {SFileChangeChannelBatch, u"0", {u"batch ends"}},
        {SFileChangeChannelBatch, u"yes", {u"batch ends"}},
        {SFileChangeChannelRenamed, u"/m/a|b.mp3|/m/c.mp3", {u"renamed /m/a > b.mp3|/m/c.mp3"}},
        {SFileChangeChannelRenamed, u"/m/no bar", {}},
        {u"ORVO:Unknown", u"x", {}},
    };
    for (const auto& c : cases) {
        Thrower->Heard.clear();
        Listener->Heard.clear();
        // Handed over directly instead of being sent, so the calls are done when this returns and
        // need no waiting.
        Notifier->DataBroadcasterReceive(DataBroadcaster()->RegisterID(c.Channel), c.Payload);
        EXPECT_EQ(Listener->Heard, c.Heard) << StringToUtf8(c.Channel) << " " << StringToUtf8(c.Payload);
        EXPECT_EQ(Thrower->Heard, c.Heard);
    }
    // Registering the name again, here in lower case, gives the ID that the notifier already
    // holds.
    EXPECT_EQ(Notifier->MessageRemoved(), DataBroadcaster()->RegisterID(u"orvo:fileremoved"));
}

TEST_F(FileChangeNotifierTest, ARemovalReachesThisInstanceAndTheOthers)
{
    // Another instance: a channel of its own with a listener on the same name.
    TNUXDataBroadcaster* other = New<TNUXDataBroadcaster>();
    TComPtr<TChannelRecorder> heard(New<TChannelRecorder>());
    // The second broadcaster has its listener and both channel names in place before anything is
    // sent, so neither message can pass it by.
    other->ListenerRegister(heard.Get());
    const UINT removed = other->RegisterID(SFileChangeChannelRemoved);
    other->RegisterID(SFileChangeChannelRenamed);
    Notifier->Removed(u"/m/a.mp3");
    Notifier->Renamed(u"/m/a|1.mp3", u"/m/b.mp3");
    ASSERT_TRUE(heard->Got.WaitFor(10000));
    // Two messages close together may leave a single signal, so the count is looked at before each
    // further wait. A wait that times out ends the loop, and the comparison below then fails.
    while (heard->Heard.size() < 2 && heard->Got.WaitFor(10000)) {
    }
    // The other instance gets the rename as raw text, with both bars, while the local listener
    // gets it already split at the first one.
    EXPECT_EQ(heard->Heard, (std::vector<UnicodeString>{u"/m/a.mp3", u"/m/a|1.mp3|/m/b.mp3"}));
    EXPECT_EQ(Listener->Heard,
              (std::vector<UnicodeString>{u"removed /m/a.mp3", u"renamed /m/a > 1.mp3|/m/b.mp3"}));
    // The listener is taken off before its broadcaster is freed.
    other->ListenerUnregister(heard.Get());
    Free(other);
    EXPECT_NE(removed, 0u);
}
