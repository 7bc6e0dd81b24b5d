/*
 * Drives the core's message dispatcher through fake hooks, checking who is asked, in what order
 * and on which thread. A test adds hooks, sends a message directly or through a helper such as
 * CorePropertyGetInt32, and compares the result with the names the fakes wrote to the fixture's
 * shared log. Hooks are asked newest first: a query ends at the first answer, while an event goes
 * on to the oldest hook. The units are started before and stopped after each test, so hooks and
 * numbers don't carry over.
 */
#include "version3/Services/Core/ORVO.Core.Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/classes/Threads.h"
#include "tests/support/TestFolder.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Services/Core/ORVO.Core.Config.h"

namespace v3 {
namespace {

// A hook that answers through a function and logs each call.
class TTestHook : public TInterfacedObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TTestHook, TInterfacedObject)
public:
    using TAnswer = std::function<void(Cardinal, Integer, void*, HRESULT&)>;
    // With an empty AAnswer the hook logs the call and leaves AResult as it came. ALog is kept as
    // a bare pointer and must outlive the hook.
    TTestHook(std::vector<int>* ALog, int AName, TAnswer AAnswer) : FLog(ALog), FName(AName), FAnswer(std::move(AAnswer)) {}
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override
    {
        FLog->push_back(FName);
        // No lock guards this list or the log. That works because the dispatcher brings a worker's
        // send to the main thread before it calls the hook.
        Threads.push_back(GetCurrentThreadId());
        if (FAnswer)
            FAnswer(AMessage, AParam1, AParam2, AResult);
    }
    std::vector<DWORD> Threads;

private:
    std::vector<int>* FLog;
    int FName;
    TAnswer FAnswer;
};

IMPLEMENT_CLASS(TTestHook, [](TClassBuilder<TTestHook>& c) { c.Implements<IORVOMessageHook>(); })

// A property store for one property: get and set of a 32-bit value.
TTestHook::TAnswer Property(Cardinal AID, Integer& AValue)
{
    // AValue is held by reference, so a test sees what a set wrote, and the variable must outlive
    // the hook. The low 16 bits of AParam1 tell a get (0) from a set (not 0). For another message
    // AResult stays untouched, and the walk moves on to older hooks.
    return [AID, &AValue](Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) {
        if (AMessage != AID)
            return;
        if ((AParam1 & 0xFFFF) == 0)
            *static_cast<Integer*>(AParam2) = AValue;
        else
            AValue = *static_cast<Integer*>(AParam2);
        AResult = S_OK;
    };
}

class V3CoreMessagesTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit}); }
    void TearDown() override { StopUnits(); }

    TComPtr<IORVOMessageHook> AddHook(int AName, TTestHook::TAnswer AAnswer = {})
    {
        TComPtr<IORVOMessageHook> hook(New<TTestHook>(&Log, AName, std::move(AAnswer)));
        EXPECT_EQ(CoreDispatcher()->Hook(hook.Get()), S_OK);
        return hook;
    }
    std::vector<int> Log;
};

TEST(V3CoreMessageRanges, NumbersSelectTheKind)
{
    // The cases sit on both sides of each border: properties run from 4096 to 8192, events from
    // 8193 to 65535.
    const struct {
        Cardinal Message;
        bool Property, Event;
    } cases[] = {{4095, false, false}, {4096, true, false}, {8192, true, false}, {8193, false, true},
                 {65535, false, true}, {65536, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsCorePropertyMessage(c.Message), c.Property) << c.Message;
        EXPECT_EQ(IsCoreEventMessage(c.Message), c.Event) << c.Message;
    }
}

TEST_F(V3CoreMessagesTest, UnansweredMessagesAndNames)
{
    Integer value = 0;
    // The lack of an answer reads differently by kind: a query reports E_NOTIMPL, while an event,
    // here 8199, succeeds even if nobody reacts.
    EXPECT_EQ(CoreSendMessage(4112, 0, &value), E_NOTIMPL);
    EXPECT_EQ(CoreSendMessage(8199, 4112, &value), S_OK);
    IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
    EXPECT_EQ(dispatcher->New(u"X"), 65536u);
    EXPECT_EQ(dispatcher->New(u"Y"), 65537u);
    EXPECT_EQ(dispatcher->New(u"X"), 65536u) << "a known name keeps its number";
    EXPECT_EQ(dispatcher->Hook(nullptr), E_INVALIDARG);
    TComPtr<IORVOMessageHook> stranger(New<TTestHook>(&Log, 0, nullptr));
    EXPECT_EQ(dispatcher->Unhook(stranger.Get()), E_INVALIDARG);
}

TEST_F(V3CoreMessagesTest, QueriesStopAtTheNewestAnswerAndEventsReachEveryHook)
{
    Integer older = 1, newer = 2;
    auto a = AddHook(1, Property(4112, older));
    // Stands between the two property hooks, so both the event and the later read have to get past
    // the exception to reach hook 1.
    auto raising = AddHook(2, [](Cardinal, Integer, void*, HRESULT&) { throw Exception(u"hook failure"); });
    auto b = AddHook(3, Property(4112, newer));
    EXPECT_EQ(CorePropertyGetInt32(4112, -7), 2);
    EXPECT_EQ(Log, (std::vector<int>{3})) << "only the newer one";

    Log.clear();
    auto failing = AddHook(4, [](Cardinal, Integer, void*, HRESULT& AResult) { AResult = E_FAIL; });
    // The property hooks ignore the event and leave AResult alone, so the E_FAIL set by hook 4
    // survives the three calls that follow it.
    EXPECT_EQ(CoreNotifyPropertyChanged(4112, 5), E_FAIL);
    EXPECT_EQ(Log, (std::vector<int>{4, 3, 2, 1})) << "an error and a raising hook stop no event";

    Log.clear();
    EXPECT_EQ(CoreDispatcher()->Unhook(failing.Get()), S_OK);
    EXPECT_EQ(CoreDispatcher()->Unhook(b.Get()), S_OK);
    EXPECT_EQ(CorePropertyGetInt32(4112, -7), 1) << "the raising hook is passed over";
    EXPECT_EQ(Log, (std::vector<int>{2, 1}));
}

TEST_F(V3CoreMessagesTest, PropertyHelpers)
{
    Integer value = 5;
    auto store = AddHook(1, Property(4112, value));
    // A toggle reads the value and writes the opposite truth value: 5 counts as true and becomes
    // 0, then 0 becomes -1.
    EXPECT_TRUE(CorePropertyToggle(4112));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(CorePropertyToggle(4112));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(CorePropertyToggle(4113)) << "not handled: reads 0, writes -1, nobody answers";
    EXPECT_EQ(CorePropertyGetInt32(4113, 9), 9);
    EXPECT_EQ(CorePropertyGetFloat(4113, 1.5f), 1.5f);

    std::vector<Integer> params;
    UnicodeString shown;
    auto other = AddHook(2, [&](Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) {
        params.push_back(AParam1);
        if (AMessage == CorePropertyEqualizerBand) {
            if ((AParam1 & 0xFFFF) == 0)
                *static_cast<Single*>(AParam2) = 0.25f;
            // The band travels in the high 16 bits: band 3 is 3 << 16 = 196608 for a get and
            // 196609 for a set. Band 4 gets E_FAIL although 0.25 was already written, so the
            // helper must drop that value.
            AResult = (AParam1 >> 16) == 3 ? S_OK : E_FAIL;
        } else if (AMessage == CoreCommandShowText) {
            shown = static_cast<const char16_t*>(AParam2);
            AResult = S_OK;
        } else if (AMessage == CoreCommandCanExecute) {
            // S_FALSE is a success code in COM, so the helper has to tell it from S_OK; a plain
            // succeeded test would accept command 43.
            AResult = AParam1 == 42 ? S_OK : S_FALSE;
        }
    });
    EXPECT_EQ(CoreEqualizerGetBand(3), 0.25f);
    EXPECT_EQ(CoreEqualizerGetBand(4), 0.0f) << "an error answers 0";
    EXPECT_TRUE(CoreEqualizerSetBand(3, 1.0f));
    EXPECT_TRUE(CoreCanExecuteCommand(42));
    EXPECT_FALSE(CoreCanExecuteCommand(43));
    EXPECT_TRUE(CoreShowText(u"kept", false));
    EXPECT_TRUE(CoreShowText(u"Volume 50%", true));
    EXPECT_EQ(shown, u"Volume 50%");
    EXPECT_EQ(params, (std::vector<Integer>{3 << 16, 4 << 16, (3 << 16) + 1, 42, 43, 1, 0}))
        << "the running line hides a text after 2 s when Param1 is 0";
}

TEST_F(V3CoreMessagesTest, AHookMayUnhookItselfWhileItIsCalled)
{
    Integer value = 3;
    auto older = AddHook(1, Property(4112, value));
    TComPtr<IORVOMessageHook> self;
    // The lambda takes self by reference, so self is declared before the hook exists. The call
    // removes the hook from the dispatcher and then drops the test's own reference, so the walk
    // must keep the object alive until CoreMessage returns.
    self = AddHook(2, [&](Cardinal, Integer, void*, HRESULT&) { CoreDispatcher()->Unhook(self.Get()); self = nullptr; });
    EXPECT_EQ(CorePropertyGetInt32(4112, 0), 3) << "the walk goes on with the older hook";
    EXPECT_EQ(CorePropertyGetInt32(4112, 0), 3);
    EXPECT_EQ(Log, (std::vector<int>{2, 1, 1}));
}

TEST_F(V3CoreMessagesTest, AWorkersSendIsAnsweredOnTheMainThread)
{
    Integer value = 11;
    auto* probe = New<TTestHook>(&Log, 1, Property(4112, value));
    TComPtr<IORVOMessageHook> hook(probe);
    ASSERT_EQ(CoreDispatcher()->Hook(hook.Get()), S_OK);
    std::mutex lock;
    std::vector<Integer> answers;
    std::atomic<int> left{3};
    TNUXEvent done(true, false);
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&] {
            const Integer read = CorePropertyGetInt32(4112, -1);
            {
                std::lock_guard guard(lock);
                answers.push_back(read);
            }
            if (--left == 0)
                done.SetEvent();
        });
    // This wait has to come before the joins: a send needs the main thread to serve it, and join
    // would block that thread without serving anything.
    EXPECT_TRUE(done.WaitFor(10000)) << "the main thread serves the sends while it waits";
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(answers, (std::vector<Integer>{11, 11, 11}));
    EXPECT_EQ(probe->Threads, (std::vector<DWORD>(3, MainThreadID())));
}

TEST_F(V3CoreMessagesTest, AWorkersSendAfterTheMainThreadQueueIsGoneFails)
{
    IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
    // Keeps the dispatcher object alive past StopUnits, so the worker can still call Send on it.
    // That send must fail at once, since the main thread is blocked in join and could not serve
    // it.
    TComPtr<IORVOServiceMessageDispatcher> keep(dispatcher);
    StopUnits(); // the message window goes, and the core with it
    HRESULT result = S_OK;
    std::thread([&] { result = keep->Send(4112, 0, nullptr); }).join();
    EXPECT_EQ(result, E_UNEXPECTED);
    EXPECT_EQ(CoreSendMessage(4112, 0, nullptr), E_UNEXPECTED) << "no dispatcher any more";
}

TEST_F(V3CoreMessagesTest, TheCoreAnswersItsFoldersAndItsOwnPropertyThroughThisGeneration)
{
    TTestFolder folder("orvo-v3-core");
    CoreConfigInitialize(folder.Dir(), {}, -1);
    UnicodeString path;
    EXPECT_EQ(CoreGetFolder(21, path), S_OK);
    EXPECT_EQ(path, CoreGetPath(21));
    EXPECT_EQ(CoreGetFolder(7, path), S_OK);
    EXPECT_EQ(path, folder.Dir());
    CoreFinalize();

    // Starts at a nonzero value so that the 0 below proves the hook wrote it.
    Integer loaded = 5;
    EXPECT_EQ(CoreSendMessage(4126, 0, &loaded), S_OK) << "the core's own hook answers through this dispatcher";
    EXPECT_EQ(loaded, 0) << "not loaded";
}

} // namespace
} // namespace v3
