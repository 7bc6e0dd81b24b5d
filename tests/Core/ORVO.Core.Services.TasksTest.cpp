// The threading and HTTP client services as a plug-in reaches them, with a
// loopback server standing in for the web.
#include <atomic>

#include "Core/ORVO.Core.Services.Tasks.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// Tests the thread pool, the synchronizer and the HTTP client through interfaces queried from the
// core. Small fakes take the callbacks and note the outcome and whether they ran on the main
// thread; the tests then compare these notes. Completion of a request reaches the main thread, so
// the tests wait in WaitUntil, which keeps serving that thread instead of blocking it. The HTTP
// tests each run a server of their own, whose answers and recorded requests show what went over
// the wire.
class TTestTask : public TComObject<IORVOTask, IORVOTaskPriority> {
public:
    explicit TTestTask(Integer APriority = 0) : FPriority(APriority) {}
    void Execute(IORVOTaskOwner* AOwner) override
    {
        Canceled = AOwner->IsCanceled();
        OnMainThread = IsMainThread();
        // Counted last, so a thread that sees Runs == 1 also sees the two flags stored before it.
        Runs++;
    }
    Integer GetPriority() override { return FPriority; }

    // Atomic because a pool worker writes these while the test reads them from the main thread.
    std::atomic<int> Runs{0};
    std::atomic<bool> Canceled{false}, OnMainThread{false};

private:
    Integer FPriority;
};

// Records the callbacks of one request. A test that wants the transfer refused sets AllowHeaders
// to false before the request starts.
class TTestEvents : public TComObject<IORVOHTTPClientEvents, IORVOHTTPClientEvents2> {
public:
    // AAllow is not touched, so whatever the caller preset stands.
    void OnAccept(IORVOString* AContentType, Int64 AContentSize, BOOL* AAllow) override
    {
        ++Accepts;
        ContentSize = AContentSize;
    }
    void OnComplete(IORVOErrorInfo* AErrorInfo, BOOL ACanceled) override
    {
        Completed = true;
        OnMainThread = IsMainThread();
        // A null AErrorInfo leaves ErrorCode at S_OK, which is how a test recognizes success.
        if (AErrorInfo) {
            IORVOString* message = nullptr;
            IORVOString* details = nullptr;
            // GetInfo hands out references to both strings. The text is copied before they are
            // released, and either may be null.
            AErrorInfo->GetInfo(&ErrorCode, &message, &details);
            ErrorMessage = IORVOStringToString(message);
            if (message)
                message->_Release();
            if (details)
                details->_Release();
        }
    }
    void OnProgress(Int64, Int64) override {}
    void OnAcceptHeaders(IORVOString*, BOOL* AAllow) override
    {
        ++HeaderChecks;
        *AAllow = AllowHeaders;
    }

    bool AllowHeaders = true;
    int HeaderChecks = 0, Accepts = 0;
    Int64 ContentSize = -1;
    bool Completed = false, OnMainThread = false;
    HRESULT ErrorCode = S_OK;
    UnicodeString ErrorMessage;
};

// Takes one byte less than it is given.
class TShortStream : public TORVOMemoryStreamAdapter {
public:
    // Of 1000 bytes it passes on 999, and of one byte none. A count of zero or less becomes 0, so
    // the inherited Write never gets a negative count.
    HRESULT Write(const void* ABuffer, Integer ACount, Integer* AWritten) override
    {
        return TORVOMemoryStreamAdapter::Write(ABuffer, ACount > 0 ? ACount - 1 : 0, AWritten);
    }
};

class ORVOCoreTasksTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
        StartUnits({&NUXThreadingPoolUnit});
        CoreInstance()->Initialize();
    }

    template <class I>
    static TComPtr<I> Service()
    {
        void* p = nullptr;
        EXPECT_EQ(CoreInstance()->QueryInterface(I::IID, &p), S_OK);
        TComPtr<I> service;
        // QueryInterface has already added a reference for the caller, and Attach takes it over
        // without adding another.
        service.Attach(static_cast<I*>(p));
        return service;
    }
    // Must run on the main thread, as it handles its messages and the calls queued for it. It
    // gives up after 6000 rounds of 5 ms, at least 30 seconds, without reporting it, so callers
    // check the condition again afterwards.
    static void WaitUntil(const std::function<bool()>& ADone)
    {
        for (int i = 0; i < 6000 && !ADone(); ++i) {
            Pump();
            TNUXMainThread::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static std::string Bytes(IORVOStream* AStream)
    {
        std::string bytes(size_t(AStream->GetSize()), '\0');
        // Writing leaves the position at the end, so without the rewind nothing would be read
        // back.
        AStream->Seek(0, 0);
        AStream->Read(bytes.data(), Integer(bytes.size()));
        return bytes;
    }
    // A request takes its start offset from a config, under the key Offset in the section File.
    // The core's own config service serves as that config.
    static TComPtr<IORVOConfig> Offset(Int64 AOffset)
    {
        TComPtr<IORVOServiceConfig> config = Service<IORVOServiceConfig>();
        config->SetValueAsInt64(ORVOString(u"File\\Offset").Get(), AOffset);
        return TComPtr<IORVOConfig>(config.Get());
    }
};

TEST_F(ORVOCoreTasksTest, PoolTasksRunOnWorkersAndMainThreadTasksWhenAsked)
{
    auto pool = Service<IORVOServiceThreadPool>();
    UInt64 handle = 0;
    EXPECT_EQ(pool->Execute(nullptr, &handle), E_INVALIDARG);
    TComPtr<TTestTask> task(MakeCom<TTestTask>(2));
    ASSERT_EQ(pool->Execute(task.Get(), &handle), S_OK);
    // A plain blocking wait is enough here, since the task runs on a worker and needs nothing from
    // the main thread.
    EXPECT_EQ(pool->WaitFor(handle), S_OK);
    EXPECT_EQ(task->Runs, 1);
    EXPECT_FALSE(task->OnMainThread);
    EXPECT_FALSE(task->Canceled);

    auto sync = Service<IORVOServiceSynchronizer>();
    EXPECT_EQ(sync->ExecuteInMainThread(nullptr, true), E_INVALIDARG);
    TComPtr<TTestTask> later(MakeCom<TTestTask>());
    // With false the call returns before the task has run, even though the caller already is the
    // main thread. CheckSynchronize then runs it.
    ASSERT_EQ(sync->ExecuteInMainThread(later.Get(), false), S_OK);
    EXPECT_EQ(later->Runs, 0) << "queued, not run";
    TNUXMainThread::CheckSynchronize();
    EXPECT_EQ(later->Runs, 1);
    EXPECT_TRUE(later->OnMainThread);

    TComPtr<TTestTask> now(MakeCom<TTestTask>());
    HRESULT fromWorker = E_FAIL;
    // With true the worker stays blocked until the main thread has run the task. Joining before
    // WaitUntil would leave both threads waiting for each other.
    std::thread worker([&] { fromWorker = sync->ExecuteInMainThread(now.Get(), true); });
    WaitUntil([&] { return now->Runs == 1; });
    worker.join();
    // Read only after the join, which makes the worker's write visible here.
    EXPECT_EQ(fromWorker, S_OK);
    EXPECT_TRUE(now->OnMainThread);
}

TEST_F(ORVOCoreTasksTest, ADownloadFromAnOffsetWritesExactlyTheTail)
{
    const std::string body = "0123456789abcdef";
    TTestServer server([&](const TExchange& request) { return Serve(request, body); });
    auto http = Service<IORVOServiceHTTPClient2>();
    TComPtr<IORVOStream> answer(New<TORVOMemoryStreamAdapter>());
    TComPtr<TTestEvents> events(MakeCom<TTestEvents>());
    UInt64 id = 0;
    // Offset 10 of the 16 bytes leaves six, "abcdef". The server sees a single request with the
    // open range "bytes=10-".
    ASSERT_EQ(http->Request(ORVOString(server.Url("/file")).Get(), 0, 0, answer.Get(), nullptr, events.Get(),
                            Offset(10).Get(), &id),
              S_OK);
    WaitUntil([&] { return events->Completed; });
    ASSERT_TRUE(events->Completed);
    EXPECT_TRUE(events->OnMainThread);
    EXPECT_EQ(events->ErrorCode, S_OK) << StringToUtf8(events->ErrorMessage);
    EXPECT_EQ(Bytes(answer.Get()), "abcdef");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("Range"), "bytes=10-");
}

TEST_F(ORVOCoreTasksTest, RequestsThatCannotBeMadeAreRefused)
{
    TTestServer server([](const TExchange&) { return OkResponse("x"); });
    auto http = Service<IORVOServiceHTTPClient2>();
    TComPtr<IORVOStream> answer(New<TORVOMemoryStreamAdapter>());
    const TComPtr<IORVOString> url = ORVOString(server.Url("/"));
    UInt64 id = 0;
    // Each of the four calls spoils one thing: the second argument, the stream, the address, the
    // offset. All fail in the call itself, and the server never hears of them.
    EXPECT_EQ(http->Request(url.Get(), 5, 1, answer.Get(), nullptr, nullptr, nullptr, &id), E_INVALIDARG);
    EXPECT_EQ(http->Request(url.Get(), 0, 1, nullptr, nullptr, nullptr, nullptr, &id), E_INVALIDARG);
    EXPECT_EQ(http->Request(nullptr, 0, 1, answer.Get(), nullptr, nullptr, nullptr, &id), E_INVALIDARG);
    EXPECT_EQ(http->Request(url.Get(), 0, 1, answer.Get(), nullptr, nullptr, Offset(-5).Get(), &id), E_INVALIDARG)
        << "a negative offset is no range";
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ORVOCoreTasksTest, AShortWriteFailsTheDownload)
{
    TTestServer server([](const TExchange&) { return OkResponse(std::string(1000, 'z')); });
    auto http = Service<IORVOServiceHTTPClient>();
    TComPtr<IORVOStream> answer(New<TShortStream>());
    TComPtr<TTestEvents> events(MakeCom<TTestEvents>());
    UInt64 id = 0;
    // The request itself is accepted. The failure shows only during the transfer and arrives
    // through OnComplete.
    ASSERT_EQ(http->Get(ORVOString(server.Url("/")).Get(), 1, answer.Get(), events.Get(), nullptr, &id), S_OK);
    WaitUntil([&] { return events->Completed; });
    EXPECT_TRUE(events->Completed);
    EXPECT_NE(events->ErrorCode, S_OK) << "bytes went missing";
}

TEST_F(ORVOCoreTasksTest, HeadersRefusedStopBeforeTheAcceptAndFailuresCarryTheirCode)
{
    TTestServer server([](const TExchange& request) {
        return request.Target == "/missing" ? Response(404, "Not Found", "gone") : OkResponse("body");
    });
    auto http = Service<IORVOServiceHTTPClient>();
    TComPtr<IORVOStream> answer(New<TORVOMemoryStreamAdapter>());
    TComPtr<TTestEvents> refusing(MakeCom<TTestEvents>());
    refusing->AllowHeaders = false;
    UInt64 id = 0;
    ASSERT_EQ(http->Get(ORVOString(server.Url("/")).Get(), 1, answer.Get(), refusing.Get(), nullptr, &id), S_OK);
    WaitUntil([&] { return refusing->Completed; });
    // The refusal comes after one look at the headers: OnAccept is not called and the stream stays
    // empty.
    EXPECT_EQ(refusing->HeaderChecks, 1);
    EXPECT_EQ(refusing->Accepts, 0);
    EXPECT_EQ(answer->GetSize(), 0);

    TComPtr<TTestEvents> failing(MakeCom<TTestEvents>());
    ASSERT_EQ(http->Get(ORVOString(server.Url("/missing")).Get(), 1, answer.Get(), failing.Get(), nullptr, &id), S_OK);
    WaitUntil([&] { return failing->Completed; });
    // The HTTP status is passed on as the error code. As a positive number it would count as
    // success for SUCCEEDED, so compare it with S_OK instead.
    EXPECT_EQ(failing->ErrorCode, 404);
    EXPECT_FALSE(failing->ErrorMessage.empty());
}

} // namespace
