#pragma once
// The program's HTTP client. A request runs as a background task with its
// events delivered to a handler, or blocking in the calling thread into a
// stream. Only http and https are spoken, also after redirects (at most ten);
// certificates are always checked.
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.WEB.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Set.h"

inline constexpr const char16_t* SHttpUnknownConnectionError = u"Unknown connection error.";
inline constexpr const char16_t* SHttpCannotWriteData = u"Cannot write data to the stream.";
inline constexpr const char16_t* SHttpRangeNotSupported = u"Range is not supported by Server";
inline constexpr const char16_t* SHttpCanceledByUser = u"The operation has been canceled by user.";
inline constexpr const char16_t* SHttpContentNotAccepted = u"Content type is not accepted";

enum TNUXHttpMethod : Byte { hmGet, hmPost, hmPut, hmDelete, hmHead };
// "GET", "POST", "PUT", "DELETE", "HEAD".
UnicodeString HttpMethodName(TNUXHttpMethod method);

enum TNUXHttpClientOption : Byte {
    hcoThreading,         // run as a background task
    hcoSyncEventAccept,   // OnAccept in the main thread, the worker waiting
    hcoSyncEventProgress, // OnProgress likewise
    hcoSyncEventComplete, // OnComplete likewise
    hcoFreePostData       // the task frees the post data
};
using TNUXHttpClientOptions = TSet<TNUXHttpClientOption>;

struct INUXHttpClientHandler : virtual IUnknown {
    DECLARE_INTERFACE(INUXHttpClientHandler, IUnknown, "{004AB48B-233A-423E-BA95-E446A24F6E9E}")
    // For a 2xx response: true to receive the body. The headers are the
    // final response's lines, each ended by a NUL; the size is 0 when the
    // server declares none.
    virtual bool OnAccept(const UnicodeString& headers, const UnicodeString& contentType, Int64 contentSize) = 0;
    // Always on the worker; false stops the transfer with an error.
    virtual bool OnData(const void* data, Integer count) = 0;
    virtual void OnComplete(const TNUXWebErrorInfo& errorInfo, bool canceled) = 0;
    virtual void OnProgress(Int64 readBytes, Int64 totalBytes) = 0;
};

class THttpRequest;

class TNUXHttpClientTask : public TNUXTask {
    DECLARE_CLASS(TNUXHttpClientTask, TNUXTask)
public:
    // The link is parsed with ParseHttp. The handler is held until the task
    // is freed; the post data too, and freed then with hcoFreePostData.
    TNUXHttpClientTask(const UnicodeString& method, const UnicodeString& link, TNUXTaskPriority priority,
                       TNUXHttpClientOptions options, INUXWebRequestRange* range, TStream* postData,
                       INUXHttpClientHandler* handler);
    ~TNUXHttpClientTask() override;

    // Reports the outcome to the handler: cancelled, the request's error, or
    // an error that escaped the request.
    void Complete() override;
    TNUXTaskPriority GetPriority() override { return FPriority; }

protected:
    void Execute() override;

private:
    friend class THttpRequest;
    bool DoAccept(const UnicodeString& headers, const UnicodeString& contentType, Int64 contentSize);
    // True unless the task was cancelled before; the handler hears of it
    // either way.
    bool HandlerProgress(Int64 position, Int64 size);
    void DoComplete();
    void RunHandlerEvent(TNUXHttpClientOption option, const TNUXThreadProc& event);

    TNUXWebURL FURL;
    UnicodeString FMethod;
    TComPtr<INUXHttpClientHandler> FHandler;
    TNUXHttpClientOptions FOptions;
    TStream* FPostData;
    TNUXTaskPriority FPriority;
    TComPtr<INUXWebRequestRange> FRange;
    TNUXWebErrorInfo FError;
};

// Writes a response body into a stream, up to a size limit.
class TNUXHttpClientSyncTaskHandler : public TNUXUnknownObject, public virtual INUXHttpClientHandler {
    DECLARE_CLASS(TNUXHttpClientSyncTaskHandler, TNUXUnknownObject)
public:
    // A limit of 0 accepts any size.
    TNUXHttpClientSyncTaskHandler(TStream* stream, Int64 maxAcceptSize) : FStream(stream), FMaxAcceptSize(maxAcceptSize)
    {
    }

    // Refuses a declared size above the limit.
    bool OnAccept(const UnicodeString& headers, const UnicodeString& contentType, Int64 contentSize) override;
    // Refuses, writing nothing of it, a block that would take the bytes
    // received beyond the limit: servers need not declare a size.
    bool OnData(const void* data, Integer count) override;
    // A body over the limit is reported as not accepted.
    void OnComplete(const TNUXWebErrorInfo& errorInfo, bool canceled) override;
    void OnProgress(Int64 readBytes, Int64 totalBytes) override {}

    const TNUXWebErrorInfo& ErrorInfo() const { return FErrorInfo; }

private:
    TStream* FStream;
    Int64 FMaxAcceptSize;
    Int64 FReceived = 0;
    bool FTooLarge = false;
    TNUXWebErrorInfo FErrorInfo;
};

class TNUXHttpClient {
public:
    TNUXHttpClient() = delete;

    // With hcoThreading the task goes to the task dispatcher and its handle is
    // answered; otherwise it runs in the calling thread and 0 is answered.
    static TNUXTaskHandle Request(const UnicodeString& method, const UnicodeString& link,
                                  TNUXTaskPriority threadPriority, TNUXHttpClientOptions options,
                                  INUXWebRequestRange* range, TStream* postData, INUXHttpClientHandler* handler);
    static TNUXTaskHandle Request(TNUXHttpMethod method, const UnicodeString& link, TNUXTaskPriority threadPriority,
                                  TNUXHttpClientOptions options, INUXWebRequestRange* range, TStream* postData,
                                  INUXHttpClientHandler* handler);
    static TNUXTaskHandle Get(const UnicodeString& link, INUXHttpClientHandler* handler,
                              TNUXHttpClientOptions options, INUXWebRequestRange* range = nullptr);

    // Blocking, into `responseData`; true when the request succeeded.
    static bool RequestNoThread(TNUXHttpMethod method, const UnicodeString& link, Int64 maxAcceptSize,
                                INUXWebRequestRange* range, TStream* postData, TNUXWebErrorInfo& errorInfo,
                                TStream* responseData);
    static bool GetNoThread(const UnicodeString& link, TStream* stream, Int64 maxAcceptSize,
                            INUXWebRequestRange* range, TNUXWebErrorInfo& errorInfo);
    static bool PostNoThread(const UnicodeString& link, const RawByteString& postData, TStream* responseData,
                             TNUXWebErrorInfo& errorInfo);

    static bool Cancel(TNUXTaskHandle handle, bool waitFor);
    static bool WaitForComplete(TNUXTaskHandle handle);
};
