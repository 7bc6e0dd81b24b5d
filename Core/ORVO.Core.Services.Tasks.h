/*
 * Declares the contracts between plug-ins and the core for tasks and HTTP, with the classes that
 * implement them. Plug-ins implement the task and event interfaces, and the core implements the
 * owner and service interfaces. Starting work yields a 64-bit identifier, which the matching
 * Cancel accepts. Optional abilities such as a priority or header inspection sit in interfaces of
 * their own, which the core queries for, so simpler plug-in objects need not provide them.
 */
#pragma once
// The core's services for background work: plug-in tasks on the process-wide
// task pool or on the main thread, and HTTP requests through the program's
// client, answered into a plug-in stream.
#include "Core/ORVO.Core.Services.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Web.Http.h"

// Handed to a running task so that it can ask whether to stop. Cancellation is cooperative: a long
// task should poll this and return early. On the main thread the answer is always false.
struct IORVOTaskOwner : virtual IUnknown {
    DECLARE_INTERFACE(IORVOTaskOwner, IUnknown, "{4F52564F-5461-736B-4F77-6E6572000000}")
    virtual BOOL IsCanceled() = 0;
};

// The plug-in's unit of work. The core holds a reference until the wrapper around it is gone, but
// AOwner is meant for use during Execute only.
struct IORVOTask : virtual IUnknown {
    DECLARE_INTERFACE(IORVOTask, IUnknown, "{4F52564F-5461-736B-0000-000000000000}")
    virtual void Execute(IORVOTaskOwner* AOwner) = 0;
};

// 1 low, 2 high, anything else normal.
struct IORVOTaskPriority : virtual IUnknown {
    // Queried on the task object itself when it is handed to the pool; main-thread tasks are not
    // asked.
    DECLARE_INTERFACE(IORVOTaskPriority, IUnknown, "{4F52564F-5461-736B-5072-696F72697479}")
    virtual Integer GetPriority() = 0;
};

// A bit in AFlags, understood by the Cancel of both the pool and the HTTP services.
inline constexpr Integer ORVO_TASK_CANCEL_WAIT = 1;

// Execute returns the handle that Cancel and WaitFor need, so ATaskHandle must point to valid
// storage. Both of those return E_INVALIDARG when the dispatcher answers false for a handle.
struct IORVOServiceThreadPool : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceThreadPool, IUnknown, "{4F52564F-5372-7654-6872-64506F6F6C00}")
    virtual HRESULT Cancel(UInt64 ATaskHandle, Integer AFlags) = 0;
    virtual HRESULT Execute(IORVOTask* ATask, UInt64* ATaskHandle) = 0;
    virtual HRESULT WaitFor(UInt64 ATaskHandle) = 0;
};

// Runs a task on the main thread and gives back no handle, so such a task can be neither canceled
// nor waited for through the pool service. AExecuteNow is passed on as a boolean, any nonzero
// value counting as true.
struct IORVOServiceSynchronizer : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceSynchronizer, IUnknown, "{4F52564F-5372-7653-796E-637200000000}")
    virtual HRESULT ExecuteInMainThread(IORVOTask* ATask, BOOL AExecuteNow) = 0;
};

// Keeps no state of its own: handles belong to the shared dispatcher, so one obtained through one
// instance is valid in another.
class TORVOCoreServiceThreading : public TInterfacedObjectEx,
                                  public virtual IORVOServiceThreadPool,
                                  public virtual IORVOServiceSynchronizer {
    DECLARE_CLASS(TORVOCoreServiceThreading, TInterfacedObjectEx)
public:
    HRESULT Cancel(UInt64 ATaskHandle, Integer AFlags) override;
    HRESULT Execute(IORVOTask* ATask, UInt64* ATaskHandle) override;
    HRESULT WaitFor(UInt64 ATaskHandle) override;
    HRESULT ExecuteInMainThread(IORVOTask* ATask, BOOL AExecuteNow) override;
};

// --- HTTP ------------------------------------------------------------------------

struct IORVOHTTPClientEvents : virtual IUnknown {
    // AAllow arrives as true in OnAccept, so a plug-in writes to it only to refuse the answer.
    DECLARE_INTERFACE(IORVOHTTPClientEvents, IUnknown, "{4F52564F-4874-7470-436C-744576747300}")
    virtual void OnAccept(IORVOString* AContentType, Int64 AContentSize, BOOL* AAllow) = 0;
    // AErrorInfo is null when there was no error, so test it before use. The core has already
    // released its hold on the answer stream by then.
    virtual void OnComplete(IORVOErrorInfo* AErrorInfo, BOOL ACanceled) = 0;
    virtual void OnProgress(Int64 ADownloadedBytes, Int64 ATotalBytes) = 0;
};

// Found by querying the events object passed with the request. It is asked before OnAccept, and a
// refusal here ends the matter.
struct IORVOHTTPClientEvents2 : virtual IUnknown {
    DECLARE_INTERFACE(IORVOHTTPClientEvents2, IUnknown, "{4F52564F-4874-7470-436C-744576747332}")
    virtual void OnAcceptHeaders(IORVOString* AHeaders, BOOL* AAllow) = 0;
};

// The flags are bits and may be combined: 9 is a synchronous request at high priority. Without
// this bit the client is told to use threading.
inline constexpr Integer ORVO_HTTP_SYNC = 1;
inline constexpr Integer ORVO_HTTP_UTF8_URL = 2; // URLs always go out UTF-8 here
inline constexpr Integer ORVO_HTTP_LOW_PRIORITY = 4;
// Takes precedence over ORVO_HTTP_LOW_PRIORITY when both are given.
inline constexpr Integer ORVO_HTTP_HIGH_PRIORITY = 8;

struct IORVOServiceHTTPClient : virtual IUnknown {
    // AURL and AAnswerData are required, and null in either gives E_INVALIDARG. AEvents, AParams
    // and ATaskID may be null.
    DECLARE_INTERFACE(IORVOServiceHTTPClient, IUnknown, "{4F52564F-5372-7648-7474-70436C740000}")
    virtual HRESULT Get(IORVOString* AURL, Integer AFlags, IORVOStream* AAnswerData, IORVOHTTPClientEvents* AEvents,
                        IORVOConfig* AParams, UInt64* ATaskID) = 0;
    virtual HRESULT Post(IORVOString* AURL, Integer AFlags, IORVOStream* AAnswerData, IORVOStream* APostData,
                         IORVOHTTPClientEvents* AEvents, IORVOConfig* AParams, UInt64* ATaskID) = 0;
    virtual HRESULT Cancel(UInt64 ATaskID, Integer AFlags) = 0;
};

// Adds a free choice of method. AMethod must lie between hmGet and hmHead, or the call returns
// E_INVALIDARG.
struct IORVOServiceHTTPClient2 : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceHTTPClient2, IUnknown, "{4F52564F-5372-7648-7474-70436C743200}")
    virtual HRESULT Request(IORVOString* AURL, Integer AMethod, Integer AFlags, IORVOStream* AAnswerData,
                            IORVOStream* APostData, IORVOHTTPClientEvents* AEvents, IORVOConfig* AParams,
                            UInt64* ATaskID) = 0;
    virtual HRESULT Cancel(UInt64 ATaskID, Integer AFlags) = 0;
};

// Both interfaces declare Cancel with the same signature, so the single override here answers for
// both.
class TORVOCoreServiceHttpClient : public TInterfacedObjectEx,
                                   public virtual IORVOServiceHTTPClient,
                                   public virtual IORVOServiceHTTPClient2 {
    DECLARE_CLASS(TORVOCoreServiceHttpClient, TInterfacedObjectEx)
public:
    HRESULT Get(IORVOString* AURL, Integer AFlags, IORVOStream* AAnswerData, IORVOHTTPClientEvents* AEvents,
                IORVOConfig* AParams, UInt64* ATaskID) override;
    HRESULT Post(IORVOString* AURL, Integer AFlags, IORVOStream* AAnswerData, IORVOStream* APostData,
                 IORVOHTTPClientEvents* AEvents, IORVOConfig* AParams, UInt64* ATaskID) override;
    HRESULT Request(IORVOString* AURL, Integer AMethod, Integer AFlags, IORVOStream* AAnswerData,
                    IORVOStream* APostData, IORVOHTTPClientEvents* AEvents, IORVOConfig* AParams,
                    UInt64* ATaskID) override;
    HRESULT Cancel(UInt64 ATaskID, Integer AFlags) override;
};

// Writes the answer into the plug-in's stream and reports to its events.
class TORVOCoreServiceHttpClientHandlerAdapter : public TInterfacedObjectEx, public virtual INUXHttpClientHandler {
    DECLARE_CLASS(TORVOCoreServiceHttpClientHandlerAdapter, TInterfacedObjectEx)
public:
    // AEvents may be null, in which case answers are accepted and nothing is reported.
    TORVOCoreServiceHttpClientHandlerAdapter(IORVOStream* AStream, IORVOHTTPClientEvents* AEvents)
        : FEvents(AEvents), FStream(AStream)
    {
    }

    bool OnAccept(const UnicodeString& AHeaders, const UnicodeString& AContentType, Int64 AContentSize) override;
    // A short write fails the transfer: the answer would miss bytes.
    bool OnData(const void* AData, Integer ACount) override;
    void OnComplete(const TNUXWebErrorInfo& AErrorInfo, bool ACanceled) override;
    void OnProgress(Int64 AReadBytes, Int64 ATotalBytes) override;

private:
    // Kept until the adapter itself goes, whereas the stream below is dropped as soon as the
    // request completes.
    TComPtr<IORVOHTTPClientEvents> FEvents;
    TComPtr<IORVOStream> FStream;
};
