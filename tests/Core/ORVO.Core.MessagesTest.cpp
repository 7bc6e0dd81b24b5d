/*
 * Checks how the dispatcher passes messages to its hooks and how the property helpers build on
 * that. The walk goes from the newest hook to the oldest; commands and properties stop at the
 * first answer other than E_NOTIMPL, while events go on to the end. Hooks made by AddHook write
 * their number to Log, so a test reads the order and reach of a walk from it. The last test does
 * without the dispatcher and tries the guarded parameter access on real memory pages.
 */
#include <sys/mman.h>

#include <optional>
#include <thread>
#include <vector>

#include "tests/Core/ORVO.CoreTestSupport.h"

namespace {

class ORVOCoreMessagesTest : public TORVOCoreTest {
protected:
    // A hook that logs its name and leaves `answer` as the result (none for
    // the default).
    TComPtr<TTestHook> AddHook(int name, std::optional<HRESULT> answer = {})
    {
        TComPtr<TTestHook> hook = MakeCom<TTestHook>([this, name, answer](Cardinal, Integer, void*, HRESULT& result) {
            Log.push_back(name);
            if (answer)
                result = *answer;
        });
        EXPECT_EQ(Dispatcher()->Hook(hook.Get()), S_OK);
        // Kept because Unhook needs the same pointer again.
        Hooks.push_back(hook);
        return hook;
    }
    void TearDown() override
    {
        // A hook that has already left just gets an error code back, which is ignored. The base
        // teardown follows, as Dispatcher() still needs the core.
        for (auto& hook : Hooks)
            Dispatcher()->Unhook(hook.Get());
        TORVOCoreTest::TearDown();
    }
    static IORVOServiceMessageDispatcher* Dispatcher() { return CoreInstance()->Dispatcher(); }

    std::vector<int> Log;
    std::vector<TComPtr<TTestHook>> Hooks;
};

TEST_F(ORVOCoreMessagesTest, CommandsAndPropertiesStopAtTheFirstAnswerNewestFirst)
{
    struct Case {
        Cardinal Message;
        HRESULT Answer;
    };
    // Any answer other than E_NOTIMPL stops the walk, a failure code too.
    for (Case c : {Case{12, S_OK}, Case{4112, E_INVALIDARG}, Case{4096, S_FALSE}, Case{8192, S_OK}}) {
        SCOPED_TRACE(c.Message);
        Log.clear();
        AddHook(1, S_OK);
        AddHook(2, c.Answer);
        AddHook(3); // leaves E_NOTIMPL
        EXPECT_EQ(CoreSendMessage(c.Message, 0, nullptr), c.Answer);
        // Hook 3 runs first and gives no answer, hook 2 ends the walk, and hook 1 is not reached.
        EXPECT_EQ(Log, (std::vector<int>{3, 2}));
        for (auto& hook : Hooks)
            Dispatcher()->Unhook(hook.Get());
        Hooks.clear();
    }
}

TEST_F(ORVOCoreMessagesTest, UnansweredMessagesAndDefaults)
{
    // An event nobody hears counts as a success, while the unanswered command below stays at
    // E_NOTIMPL.
    EXPECT_EQ(CoreSendMessage(8198, 2, nullptr), S_OK) << "an event without hooks";
    AddHook(1);
    EXPECT_EQ(CoreSendMessage(12, 0, nullptr), E_NOTIMPL);
    // Without an answer the helper returns the default it was given.
    EXPECT_EQ(CorePropertyGetInt32(4112, 7), 7);
    EXPECT_EQ(CorePropertyGetFloat(4113, 1.5f), 1.5f);
    EXPECT_FALSE(CoreIsCommandAvailable(57));
    EXPECT_EQ(CoreEqualizerBandGet(3), 0.0f);
}

TEST_F(ORVOCoreMessagesTest, EventsReachEveryHookAndKeepTheLastResult)
{
    AddHook(1);
    AddHook(2, E_FAIL);
    AddHook(3, S_FALSE);
    // Hook 3 sets S_FALSE, hook 2 replaces it with E_FAIL, and hook 1 leaves the result as it is.
    EXPECT_EQ(CoreSendMessage(8203, 0, nullptr), E_FAIL);
    EXPECT_EQ(Log, (std::vector<int>{3, 2, 1}));
}

TEST_F(ORVOCoreMessagesTest, RegisteredNamesGetIdsFrom65536AndStopLikeCommands)
{
    const Cardinal first = Dispatcher()->New(u"ORVO.Test.First");
    EXPECT_EQ(first, 65536u);
    // Names are compared without regard to case, so this finds the first id and uses up no new
    // one.
    EXPECT_EQ(Dispatcher()->New(u"orvo.test.FIRST"), first);
    EXPECT_EQ(Dispatcher()->New(u"ORVO.Test.Second"), 65537u);
    AddHook(1, S_OK);
    AddHook(2, E_ABORT);
    EXPECT_EQ(CoreSendMessage(first, 0, nullptr), E_ABORT);
    EXPECT_EQ(Log, (std::vector<int>{2}));
}

TEST_F(ORVOCoreMessagesTest, RaisingHooksAreSkippedAndHooksMayLeaveDuringTheWalk)
{
    AddHook(1, S_OK);
    // Declared before the hook is made, so that the hook can capture it and unhook itself.
    TComPtr<TTestHook> leaving;
    leaving = MakeCom<TTestHook>([&](Cardinal, Integer, void*, HRESULT&) {
        Log.push_back(2);
        Dispatcher()->Unhook(leaving.Get());
    });
    Dispatcher()->Hook(leaving.Get());
    // The temporary pointer ends with this statement, so the dispatcher's own reference keeps the
    // hook alive for the send.
    Dispatcher()->Hook(MakeCom<TTestHook>([&](Cardinal, Integer, void*, HRESULT&) {
        Log.push_back(3);
        throw Exception(u"hook failed");
    }).Get());
    // The exception does not reach the sender, and removing hook 2 in the middle of its own call
    // does not make the walk miss hook 1.
    EXPECT_EQ(CoreSendMessage(5, 0, nullptr), S_OK);
    EXPECT_EQ(Log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Dispatcher()->Unhook(leaving.Get()), E_INVALIDARG) << "already gone";
}

TEST_F(ORVOCoreMessagesTest, ANilHookIsRefusedAndLaterSendsStillWork)
{
    AddHook(1, S_OK);
    EXPECT_EQ(Dispatcher()->Hook(nullptr), E_INVALIDARG);
    EXPECT_EQ(CoreSendMessage(5, 0, nullptr), S_OK);
    EXPECT_EQ(Log, (std::vector<int>{1}));
}

TEST_F(ORVOCoreMessagesTest, SendsFromAWorkerRunOnTheMainThread)
{
    bool onMain = false;
    AddHook(1, E_ABORT);
    // Added last, so it is asked first. If it gave no answer, hook 1 would turn the result into
    // E_ABORT.
    Hooks.push_back(MakeCom<TTestHook>([&](Cardinal message, Integer, void*, HRESULT& result) {
        onMain = IsMainThread();
        if (message == 4112)
            result = S_OK;
    }));
    Dispatcher()->Hook(Hooks.back().Get());
    HRESULT fromWorker = 0;
    TNUXEvent done;
    std::thread worker([&] {
        fromWorker = CoreSendMessage(4112, 0, nullptr);
        done.Signal();
    });
    // The main thread must serve the worker's send while it waits. Joining first would block both
    // threads, as a plain join runs no queued calls.
    EXPECT_TRUE(done.WaitFor(10000));
    worker.join();
    EXPECT_EQ(fromWorker, S_OK);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(Log, std::vector<int>{}) << "the newest hook answered";
}

TEST_F(ORVOCoreMessagesTest, PropertyHelpersPassOperationIndexAndValue)
{
    Integer stored = 5;
    std::vector<Integer> params;
    // The low 16 bits of param1 hold the operation, 0 to read and 1 to write, and the bits above
    // them hold the index.
    Hooks.push_back(MakeCom<TTestHook>([&](Cardinal message, Integer param1, void* param2, HRESULT& result) {
        params.push_back(param1);
        if (message == 4120 && (param1 & 0xFFFF) == 0)
            result = MessageParamWriteInt32(param2, stored);
        else if (message == 4120)
            MessageParamTryReadInt32(param2, stored, result);
        // Band 3 arrives as 3 << 16, so the answer is 3 / 2 = 1.5.
        if (message == 4111 && (param1 & 0xFFFF) == 0)
            result = MessageParamWriteFloat(param2, Single(param1 >> 16) / 2);
    }));
    Dispatcher()->Hook(Hooks.back().Get());

    // The stored 5 counts as true and toggles to 0; the next toggle writes true, which is stored
    // as -1.
    EXPECT_TRUE(CorePropertyToggle(4120));
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(CorePropertyToggle(4120));
    EXPECT_EQ(stored, -1);
    EXPECT_EQ(CoreEqualizerBandGet(3), 1.5f);
    // Each toggle is a read followed by a write, and the band adds a single read with its index.
    EXPECT_EQ(params, (std::vector<Integer>{0, 1, 0, 1, 3 << 16}));
}

TEST(ORVOCoreMessageParamTest, GuardedAccessRefusesNilAndBadAddresses)
{
    Integer value = 9;
    HRESULT result = S_OK;
    EXPECT_EQ(MessageParamWriteInt32(nullptr, 1), E_INVALIDARG);
    EXPECT_FALSE(MessageParamTryReadInt32(nullptr, value, result));
    EXPECT_EQ(result, E_INVALIDARG);
    // A refused read leaves the variable as it was.
    EXPECT_EQ(value, 9);

    const long page = sysconf(_SC_PAGESIZE);
    // Neither page can be written, and this one cannot be read either, so plain access would end
    // the process with a signal.
    void* noAccess = mmap(nullptr, size_t(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* readOnly = mmap(nullptr, size_t(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(noAccess, MAP_FAILED);
    ASSERT_NE(readOnly, MAP_FAILED);
    EXPECT_EQ(MessageParamReadInt32(noAccess, result, 4), 4);
    EXPECT_EQ(result, E_POINTER);
    // A fresh anonymous page is filled with zeros, so the read gives 0 and not the default 4.
    EXPECT_EQ(MessageParamReadInt32(readOnly, result, 4), 0);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(MessageParamWriteBoolean(readOnly, true), E_POINTER);
    munmap(noAccess, size_t(page));
    munmap(readOnly, size_t(page));

    // A Boolean crosses as a whole Integer with true as -1, hence the check on value.
    EXPECT_EQ(MessageParamWriteBoolean(&value, true), S_OK);
    EXPECT_EQ(value, -1);
}

} // namespace
