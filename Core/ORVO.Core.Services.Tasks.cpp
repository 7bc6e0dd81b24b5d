/*
 * Forwards plug-in calls to the program's task dispatcher, main-thread queue and HTTP client,
 * wrapping the plug-in's objects in adapters those accept. A pool task becomes a TAsyncTask whose
 * handle later serves Cancel and WaitFor, while a main-thread task becomes a TSyncTask that is
 * freed once it has run. Get and Post both end in Request, which turns flags and parameters into
 * client options and passes along a handler adapter. That adapter carries the answer back:
 * acceptance first, then data into the plug-in's stream, and completion last. The service methods
 * run their work inside Guarded, so that exceptions do not cross into the plug-in.
 */
#include "Core/ORVO.Core.Services.Tasks.h"

IMPLEMENT_CLASS(TORVOCoreServiceThreading, [](TClassBuilder<TORVOCoreServiceThreading>& c) {
    c.Implements<IORVOServiceThreadPool, IORVOServiceSynchronizer>();
})
IMPLEMENT_CLASS(TORVOCoreServiceHttpClient, [](TClassBuilder<TORVOCoreServiceHttpClient>& c) {
    c.Implements<IORVOServiceHTTPClient, IORVOServiceHTTPClient2>();
})
IMPLEMENT_CLASS(TORVOCoreServiceHttpClientHandlerAdapter,
                [](TClassBuilder<TORVOCoreServiceHttpClientHandlerAdapter>& c) {
                    c.Implements<INUXHttpClientHandler>();
                })

namespace {

// A plug-in task on a pool thread.
class TAsyncTask : public TNUXTask, public virtual IORVOTaskOwner {
    DECLARE_CLASS(TAsyncTask, TNUXTask)
public:
    // The priority is asked for once, here, on the thread that called Execute; a plug-in that
    // changes its answer later has no effect on this task. Tasks without IORVOTaskPriority stay
    // normal, as do values such as 0 or 7.
    explicit TAsyncTask(IORVOTask* ATask) : FTask(ATask)
    {
        TComPtr<IORVOTaskPriority> priority;
        if (Supports(FTask, priority)) {
            const Integer value = priority->GetPriority();
            FPriority = value == 1 ? atpLow : value == 2 ? atpHigh : atpNormal;
        }
    }
    // Passes on the cancel state of the base task. A running plug-in task notices a cancel only by
    // polling this.
    BOOL IsCanceled() override { return Canceled(); }
    TNUXTaskPriority GetPriority() override { return FPriority; }

protected:
    void Execute() override { FTask->Execute(this); }

private:
    TComPtr<IORVOTask> FTask;
    TNUXTaskPriority FPriority = atpNormal;
};

// A plug-in task on the main thread; never canceled.
class TSyncTask : public TNUXUnknownObject, public virtual IORVOTaskOwner {
    DECLARE_CLASS(TSyncTask, TNUXUnknownObject)
public:
    explicit TSyncTask(IORVOTask* ATask) : FTask(ATask) {}
    BOOL IsCanceled() override { return false; }
    // Passes itself as the owner, so the plug-in sees the same interface as on a pool thread. The
    // owner is freed right after this returns and must not be kept.
    void Run() { FTask->Execute(this); }

private:
    TComPtr<IORVOTask> FTask;
};
} // namespace

IMPLEMENT_CLASS(TAsyncTask, [](TClassBuilder<TAsyncTask>& c) { c.Implements<IORVOTaskOwner>(); })
IMPLEMENT_CLASS(TSyncTask, [](TClassBuilder<TSyncTask>& c) { c.Implements<IORVOTaskOwner>(); })

// --- TORVOCoreServiceThreading -------------------------------------------------------

HRESULT TORVOCoreServiceThreading::Execute(IORVOTask* ATask, UInt64* ATaskHandle)
{
    if (!ATask)
        return E_INVALIDARG;
    // The handle is stored only after Run returns, so a task must not rely on its caller already
    // having it.
    return Guarded([&] {
        *ATaskHandle = TaskDispatcher()->Run(New<TAsyncTask>(ATask));
        return S_OK;
    });
}

HRESULT TORVOCoreServiceThreading::Cancel(UInt64 ATaskHandle, Integer AFlags)
{
    return Guarded([&] {
        // With AFlags 1 the dispatcher is asked to wait for the task, with 0 it is not. A false
        // answer from the dispatcher is reported as E_INVALIDARG, as in WaitFor.
        return TaskDispatcher()->Cancel(ATaskHandle, (AFlags & ORVO_TASK_CANCEL_WAIT) != 0) ? S_OK : E_INVALIDARG;
    });
}

HRESULT TORVOCoreServiceThreading::WaitFor(UInt64 ATaskHandle)
{
    return Guarded([&] { return TaskDispatcher()->WaitFor(ATaskHandle) ? S_OK : E_INVALIDARG; });
}

HRESULT TORVOCoreServiceThreading::ExecuteInMainThread(IORVOTask* ATask, BOOL AExecuteNow)
{
    if (!ATask)
        return E_INVALIDARG;
    return Guarded([&] {
        // The closure may be copied on its way to the main thread. The shared holder lets the
        // copies refer to one task pointer rather than each carrying its own.
        auto sync = std::make_shared<TSyncTask*>(New<TSyncTask>(ATask));
        TNUXMainThread::Run(
            [sync] {
                // Takes the task out and empties the holder, so that no copy of the closure keeps
                // a pointer to an object about to be freed.
                TSyncTask* task = *sync;
                *sync = nullptr;
                // The task is freed on both paths. The rethrow leaves the exception to
                // TNUXMainThread::Run, which is what called this closure.
                try {
                    task->Run();
                } catch (...) {
                    Free(task);
                    throw;
                }
                Free(task);
            },
            AExecuteNow != 0, nullptr);
        return S_OK;
    });
}

// --- TORVOCoreServiceHttpClient ------------------------------------------------------

HRESULT TORVOCoreServiceHttpClient::Get(IORVOString* AURL, Integer AFlags, IORVOStream* AAnswerData,
                                        IORVOHTTPClientEvents* AEvents, IORVOConfig* AParams, UInt64* ATaskID)
{
    // A GET has no body, hence the null post stream; everything else is shared with Post.
    return Request(AURL, hmGet, AFlags, AAnswerData, nullptr, AEvents, AParams, ATaskID);
}

HRESULT TORVOCoreServiceHttpClient::Post(IORVOString* AURL, Integer AFlags, IORVOStream* AAnswerData,
                                         IORVOStream* APostData, IORVOHTTPClientEvents* AEvents,
                                         IORVOConfig* AParams, UInt64* ATaskID)
{
    return Request(AURL, hmPost, AFlags, AAnswerData, APostData, AEvents, AParams, ATaskID);
}

HRESULT TORVOCoreServiceHttpClient::Request(IORVOString* AURL, Integer AMethod, Integer AFlags,
                                            IORVOStream* AAnswerData, IORVOStream* APostData,
                                            IORVOHTTPClientEvents* AEvents, IORVOConfig* AParams, UInt64* ATaskID)
{
    return Guarded([&] {
        UnicodeString url;
        // The null tests come first because ExtractString reads AURL. The range test on AMethod is
        // what makes the cast to TNUXHttpMethod further down valid.
        if (!AURL || !AAnswerData || !ExtractString(AURL, url) || AMethod < hmGet || AMethod > hmHead)
            return E_INVALIDARG;
        // Lets a plug-in resume a download. Without parameters, or when the value cannot be read,
        // the request starts at 0; the reset after a failure discards whatever the call may have
        // written.
        Int64 offset = 0;
        if (AParams && Failed(AParams->GetValueAsInt64(ORVOString(u"File\\Offset").Get(), &offset)))
            offset = 0;
        if (offset < 0)
            return E_INVALIDARG; // "bytes=-5-" is no range a server reads as meant
        // High is tested first, so it wins when both bits are set: flags 12 give atpHigh.
        const TNUXTaskPriority priority = (AFlags & ORVO_HTTP_HIGH_PRIORITY)  ? atpHigh
                                          : (AFlags & ORVO_HTTP_LOW_PRIORITY) ? atpLow
                                                                               : atpNormal;
        // hcoFreePostData hands the post wrapper created below over to the client, which is why
        // this method never frees it.
        TNUXHttpClientOptions options{hcoSyncEventAccept, hcoSyncEventProgress, hcoSyncEventComplete, hcoFreePostData};
        if (!(AFlags & ORVO_HTTP_SYNC))
            options.Include(hcoThreading);
        TComPtr<INUXWebRequestRange> range;
        // An offset of 1000 asks for the range from 1000 with -1 as its end. At offset 0 the range
        // stays null and the request is an ordinary one.
        if (offset > 0)
            range = TComPtr<INUXWebRequestRange>(New<TNUXWebRequestRange>(offset, -1));
        TComPtr<INUXHttpClientHandler> handler(New<TORVOCoreServiceHttpClientHandlerAdapter>(AAnswerData, AEvents));
        TStream* post = APostData ? New<TORVOStreamWrapper>(APostData) : nullptr;
        const TNUXTaskHandle handle = TNUXHttpClient::Request(TNUXHttpMethod(AMethod), url, priority, options,
                                                              range.Get(), post, handler.Get());
        // The identifier is optional; a caller that passes null simply cannot cancel the request
        // later.
        if (ATaskID)
            *ATaskID = handle;
        return S_OK;
    });
}

HRESULT TORVOCoreServiceHttpClient::Cancel(UInt64 ATaskID, Integer AFlags)
{
    return Guarded([&] {
        // The client's outcome is not passed on, so an unknown identifier also yields S_OK unless
        // the call raises. The pool's Cancel differs here.
        TNUXHttpClient::Cancel(ATaskID, (AFlags & ORVO_TASK_CANCEL_WAIT) != 0);
        return S_OK;
    });
}

// --- TORVOCoreServiceHttpClientHandlerAdapter ----------------------------------------

bool TORVOCoreServiceHttpClientHandlerAdapter::OnAccept(const UnicodeString& AHeaders,
                                                        const UnicodeString& AContentType, Int64 AContentSize)
{
    // Starts as true, so a request without events is accepted. The header event is asked first,
    // and if it refuses, OnAccept is not called at all.
    BOOL allow = true;
    TComPtr<IORVOHTTPClientEvents2> events2;
    if (Supports(FEvents, events2))
        events2->OnAcceptHeaders(ORVOString(AHeaders).Get(), &allow);
    if (allow && FEvents)
        FEvents->OnAccept(ORVOString(AContentType).Get(), AContentSize, &allow);
    return allow != 0;
}

bool TORVOCoreServiceHttpClientHandlerAdapter::OnData(const void* AData, Integer ACount)
{
    // A missing stream, a failed write and a partial write all return false. If 4096 bytes arrive
    // and the stream takes 4000, the result is false.
    Integer written = 0;
    return FStream && Succeeded(FStream->Write(AData, ACount, &written)) && written == ACount;
}

void TORVOCoreServiceHttpClientHandlerAdapter::OnComplete(const TNUXWebErrorInfo& AErrorInfo, bool ACanceled)
{
    // The stream is let go before the plug-in hears of completion, so this adapter no longer holds
    // it while OnComplete runs. Data arriving afterwards would be refused by OnData.
    FStream = nullptr;
    if (!FEvents)
        return;
    TComPtr<IORVOErrorInfo> error;
    // Error code 0 leaves the pointer null, so plug-ins tell success from failure by that;
    // cancellation is reported separately.
    if (AErrorInfo.ErrorCode != 0)
        error = TComPtr<IORVOErrorInfo>(New<TORVOErrorInfoAdapter>(AErrorInfo.ErrorCode, AErrorInfo.ErrorMessage));
    FEvents->OnComplete(error.Get(), ACanceled);
}

void TORVOCoreServiceHttpClientHandlerAdapter::OnProgress(Int64 AReadBytes, Int64 ATotalBytes)
{
    if (FEvents)
        FEvents->OnProgress(AReadBytes, ATotalBytes);
}
