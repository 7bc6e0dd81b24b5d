/*
 * Runs HTTP requests over libcurl and reports their course to a handler. A request becomes a task
 * whose Execute builds a THttpRequest; this sets up one curl handle, performs the transfer and
 * passes the body on from libcurl's callbacks. Failures found inside are thrown as EHttpError,
 * carried past libcurl's C frames and kept in the task's FError, which Complete hands to the
 * handler. The response is checked once, at the first block of the body or, without a body, after
 * the transfer. The blocking calls run the same task in the calling thread, with a handler that
 * writes into a stream.
 */
#include "NUX/Base/NUX.Web.Http.h"

#include <curl/curl.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TNUXHttpClientTask)
IMPLEMENT_CLASS(TNUXHttpClientSyncTaskHandler,
                [](TClassBuilder<TNUXHttpClientSyncTaskHandler>& c) { c.Implements<INUXHttpClientHandler>(); })

namespace {
// Both are long because they go straight into curl_easy_setopt, which reads a long for these
// options.
constexpr long MaxRedirects = 10;
constexpr long BlockSize = 64 * 1024;

// Raised and caught only in this module: every failure of a request ends as
// the task's error.
struct EHttpError {
    // Positive codes thrown here are CURLcode values; the negative ones are this module's own: -1
    // for general failures, -2 for a cancelled request. A failed HTTP status and -3, content not
    // accepted, are written to FError directly.
    TNUXWebErrorInfo Info;
    EHttpError(Integer code, const UnicodeString& message) { Info.Initialize(code, message); }
};

[[noreturn]] void RaiseCurlError(CURLcode code, const char* detail = nullptr)
{
    // The detail is libcurl's error buffer, which may be empty after a failure; the general text
    // for the code then takes its place.
    throw EHttpError(Integer(code), Utf8ToString(detail && *detail ? detail : curl_easy_strerror(code)));
}

bool IsMethod(const UnicodeString& method, std::u16string_view name) { return WideSameText(method, name); }

// An offset of 0 with no positive size asks for the whole resource, so it counts as no range: no
// Range header is sent and no answer is checked against it.
bool HasRange(INUXWebRequestRange* range) { return range && (range->GetOffset() > 0 || range->GetSize() > 0); }

UnicodeString RangeHeaderValue(INUXWebRequestRange* range)
{
    const Int64 offset = range->GetOffset(), size = range->GetSize();
    UnicodeString value = IntToStr(offset) + u"-";
    // The last byte is inclusive: offset 100 and size 50 give "100-149", and a negative size gives
    // the open "100-".
    if (size >= 0)
        value += IntToStr(offset + size - 1);
    return value;
}

// The value of the custom header line that starts with `name` (ignoring
// case), taking the line out; false when there is none.
bool TakeHeader(UnicodeString& headers, std::u16string_view name, UnicodeString& value)
{
    for (size_t start = 0; start < headers.size();) {
        size_t end = headers.find(u"\r\n", start);
        if (end == UnicodeString::npos)
            end = headers.size();
        const std::u16string_view line = std::u16string_view(headers).substr(start, end - start);
        if (WideStartsWith(line, name, true)) {
            // The value must be copied before the erase, because the line is only a view into the
            // headers.
            value = UnicodeString(line.substr(name.size()));
            // The line break goes with the line; the last line has none, so the end is capped at
            // the size of the text. A break left before a taken last line is trimmed off at the
            // end of BuildRequestHeaders.
            headers.erase(start, std::min(end + 2, headers.size()) - start);
            return true;
        }
        start = end + 2;
    }
    return false;
}

UnicodeString BuildRequestHeaders(const UnicodeString& host, const UnicodeString& method,
                                  UnicodeString customHeaders, INUXWebRequestRange* range)
{
    UnicodeString result = u"Host: " + host;
    auto addDefaultHeader = [&](std::u16string_view name, const UnicodeString& defaultValue) {
        // A custom line wins over the default and is moved up here, so the header is not sent
        // twice. A custom line with an empty value leaves the header out altogether, as does an
        // empty default.
        UnicodeString value;
        if (!TakeHeader(customHeaders, name, value))
            value = defaultValue;
        if (!value.empty())
            result += u"\r\n" + UnicodeString(name) + value;
    };
    addDefaultHeader(u"User-Agent: ", HttpUserAgent());
    addDefaultHeader(u"Keep-Alive: ", u"300");
    addDefaultHeader(u"Connection: ", u"keep-alive");
    if (IsMethod(method, u"POST"))
        addDefaultHeader(u"Content-Type: ", u"application/x-www-form-urlencoded");
    if (HasRange(range))
        result += u"\r\nRange: bytes=" + RangeHeaderValue(range);
    // What is left are the custom lines that replaced no default; they are passed on unchanged.
    if (!customHeaders.empty())
        result += u"\r\n" + customHeaders;
    return WideTrim(result);
}

bool StartsWithHeader(const std::string& line, const char* name)
{
    const size_t length = std::strlen(name);
    // Header names are compared without regard to case, as HTTP defines them.
    return line.size() >= length && strncasecmp(line.c_str(), name, length) == 0;
}

// Runs exceptions raised in libcurl's callbacks past its C frames: kept,
// answered with the callback's abort value, raised again after the transfer.
template <class R, class F>
R Guarded(std::exception_ptr& pending, R abortValue, F body)
{
    // The abort value has to be one that libcurl takes as a failure of that callback. With any
    // other the transfer would go on, and the kept exception would surface only at its end.
    try {
        return body();
    } catch (...) {
        pending = std::current_exception();
        return abortValue;
    }
}
} // namespace

// One request over libcurl: the connection settings, the request line and
// headers, the body, the checks of the response and the body's delivery.
class THttpRequest {
public:
    explicit THttpRequest(TNUXHttpClientTask& task);

    void Run();

private:
    template <class T>
    void Set(CURLoption option, T value)
    {
        // curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the
        // option expects: hence 1L, the casts to long and the cast to curl_off_t at the callers.
        const CURLcode code = curl_easy_setopt(FHandle.get(), option, value);
        if (code != CURLE_OK)
            RaiseCurlError(code);
    }
    void SetUrl();
    void SetProxy();
    void SetRequest();
    void AddHeader(const char* line);
    // The status gives the error of a failed response; for a successful one
    // the range is checked and the handler asked. True to receive the body.
    bool CheckResponse();
    Int64 ContentLength();
    bool RangeMatches();
    UnicodeString RawHeaders() const;

    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* self);
    static int SeekCallback(void* self, curl_off_t offset, int origin);
    static int ProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    // The task builds the request inside its own Execute, so the reference outlives it.
    TNUXHttpClientTask& FTask;
    // Declared before the handle, so what it uses outlives it.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> FUrl{nullptr, &curl_url_cleanup};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> FHeaders{nullptr, &curl_slist_free_all};
    char FErrorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> FHandle{nullptr, &curl_easy_cleanup};
    std::vector<std::string> FResponseLines; // of the latest response, without line ends
    UnicodeString FStatusText;
    std::exception_ptr FPending;
    bool FChecked = false; // CheckResponse ran
    // The verdict of CheckResponse at the first block, kept for the blocks that follow.
    bool FReceive = false;
    bool FStopped = false; // we ended the transfer on purpose
    // FReceived and FSent are running totals for the progress events; SeekCallback sets FSent back
    // when the body is sent again.
    Int64 FReceived = 0;
    Int64 FSent = 0;
    Int64 FPostSize = 0;
};

THttpRequest::THttpRequest(TNUXHttpClientTask& task) : FTask(task)
{
    static std::once_flag initialized;
    // libcurl's global set-up has to happen once before any handle is used, and several workers
    // may build their first request at the same time.
    std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    FHandle.reset(curl_easy_init());
    if (!FHandle)
        throw EHttpError(-1, SHttpUnknownConnectionError);
    const Cardinal timeOut = HttpTimeOut();
    Set(CURLOPT_ERRORBUFFER, FErrorBuffer);
    // Without this libcurl may use signals for time-outs while resolving names, which does not
    // work in a program with several threads.
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_FOLLOWLOCATION, 1L);
    Set(CURLOPT_MAXREDIRS, MaxRedirects);
    Set(CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host; the option before it checks only
    // the chain of issuers.
    Set(CURLOPT_SSL_VERIFYHOST, 2L);
    Set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    Set(CURLOPT_CONNECTTIMEOUT_MS, long(timeOut));
    // A transfer that moves nothing for the time-out fails, in either direction.
    Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts this time in whole seconds, so it is rounded up: 1500 ms gives 2 and 5000 ms
    // gives 5. Since HttpTimeOut is at least 1000 the result is at least 1; a 0 would turn the
    // check off.
    Set(CURLOPT_LOW_SPEED_TIME, long((timeOut + 999) / 1000));
    Set(CURLOPT_BUFFERSIZE, BlockSize);
    SetProxy();
    SetUrl();
}

// The parts go in one by one, so the host cannot carry a user name, another
// host or a path, and the scheme is always http or https.
void THttpRequest::SetUrl()
{
    const TNUXWebURL& url = FTask.FURL;
    FUrl.reset(curl_url());
    if (!FUrl)
        throw EHttpError(-1, SHttpUnknownConnectionError);
    UnicodeString path = url.Path.empty() ? UnicodeString(u"/") : url.Path;
    UnicodeString query;
    // libcurl takes path and query as separate parts, so "/a?b=1" goes in as "/a" and "b=1". Only
    // the first question mark divides; later ones belong to the query.
    const size_t question = path.find(u'?');
    if (question != UnicodeString::npos) {
        query = path.substr(question + 1);
        path.resize(question);
    }
    const std::pair<CURLUPart, std::string> parts[] = {
        {CURLUPART_SCHEME, url.Secured ? "https" : "http"},
        {CURLUPART_HOST, StringToUtf8(url.Host)},
        {CURLUPART_PORT, std::to_string(url.Port)},
        {CURLUPART_PATH, StringToUtf8(path)},
    };
    // libcurl checks each part as it is set, so a malformed host or port fails here, before any
    // connection is made.
    for (const auto& [part, value] : parts)
        if (const CURLUcode code = curl_url_set(FUrl.get(), part, value.c_str(), 0); code != CURLUE_OK)
            throw EHttpError(CURLE_URL_MALFORMAT, Utf8ToString(curl_url_strerror(code)));
    if (question != UnicodeString::npos)
        if (const CURLUcode code = curl_url_set(FUrl.get(), CURLUPART_QUERY, StringToUtf8(query).c_str(), 0);
            code != CURLUE_OK)
            throw EHttpError(CURLE_URL_MALFORMAT, Utf8ToString(curl_url_strerror(code)));
    Set(CURLOPT_CURLU, FUrl.get());
}

void THttpRequest::SetProxy()
{
    switch (HttpConnectionType()) {
    case 0: Set(CURLOPT_PROXY, ""); break; // also past the environment's proxy
    case 2: {
        // One read under the lock gives a server, port and login that belong together, even if the
        // settings change meanwhile.
        const TNUXWebProxyInfo proxy = HttpProxyInfo();
        UnicodeString address = u"http://" + proxy.Server;
        if (!proxy.ServerPort.empty())
            address += u":" + proxy.ServerPort;
        // libcurl copies string options, so the temporary string may end with the statement. The
        // same holds for the login and the method name.
        Set(CURLOPT_PROXY, StringToUtf8(address).c_str());
        if (!proxy.UserName.empty()) {
            // Name and password go in as two options, so a colon in the name is not taken for the
            // divider between them.
            Set(CURLOPT_PROXYUSERNAME, StringToUtf8(proxy.UserName).c_str());
            Set(CURLOPT_PROXYPASSWORD, StringToUtf8(proxy.UserPass).c_str());
        }
        break;
    }
    default: break; // the environment's proxy variables
    }
}

void THttpRequest::SetRequest()
{
    const UnicodeString& method = FTask.FMethod;
    TStream* body = FTask.FPostData;
    const bool post = IsMethod(method, u"POST");
    // Four cases: HEAD expects no body back, a GET without data is libcurl's plain GET, POST is
    // set further down with its body, and the rest keep their name through a custom request. A GET
    // with data belongs to the last case, as CURLOPT_POST below would otherwise send it as POST.
    if (IsMethod(method, u"HEAD"))
        Set(CURLOPT_NOBODY, 1L);
    else if (IsMethod(method, u"GET") && !body)
        Set(CURLOPT_HTTPGET, 1L);
    else if (!post)
        Set(CURLOPT_CUSTOMREQUEST, StringToUtf8(method).c_str());
    if (post || body) {
        // A POST without data still declares a length of 0.
        FPostSize = body ? body->Size() : 0;
        if (body)
            body->SetPosition(0);
        Set(CURLOPT_POST, 1L);
        Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(FPostSize));
        Set(CURLOPT_READFUNCTION, &ReadCallback);
        Set(CURLOPT_READDATA, this);
        Set(CURLOPT_SEEKFUNCTION, &SeekCallback);
        Set(CURLOPT_SEEKDATA, this);
    }

    const UnicodeString headers =
        BuildRequestHeaders(FTask.FURL.Host, method, FTask.FURL.CustomHeaders, FTask.FRange.Get());
    bool hasContentType = false, hasExpect = false;
    // Splitting at the line feed and dropping a carriage return accepts custom headers with either
    // kind of line end. Empty lines are skipped, as an empty line would end the header block.
    for (const UnicodeString& line : SplitString(headers, u"\n")) {
        std::string bytes = StringToUtf8(line);
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        if (bytes.empty())
            continue;
        hasContentType = hasContentType || StartsWithHeader(bytes, "Content-Type:");
        hasExpect = hasExpect || StartsWithHeader(bytes, "Expect:");
        AddHeader(bytes.c_str());
    }
    // libcurl's own additions to a body, taken out: the headers above are all.
    if (post || body) {
        // A name with nothing after the colon is libcurl's way to remove a header it would add
        // itself. This applies to a PUT with data, for instance, as only POST gets a default
        // content type.
        if (!hasContentType)
            AddHeader("Content-Type:");
        // Without this libcurl may announce a larger body with "Expect: 100-continue" and wait for
        // the server's answer before sending it.
        if (!hasExpect)
            AddHeader("Expect:");
    }
    // libcurl keeps the pointer and copies nothing, so the list must stay as it is until the
    // transfer has ended.
    Set(CURLOPT_HTTPHEADER, FHeaders.get());
    Set(CURLOPT_HEADERFUNCTION, &HeaderCallback);
    Set(CURLOPT_HEADERDATA, this);
    Set(CURLOPT_WRITEFUNCTION, &WriteCallback);
    Set(CURLOPT_WRITEDATA, this);
    Set(CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    Set(CURLOPT_XFERINFODATA, this);
    // Progress reports are off by default; without this ProgressCallback would not be called.
    Set(CURLOPT_NOPROGRESS, 0L);
}

void THttpRequest::AddHeader(const char* line)
{
    // On failure the old list is untouched and still owned by FHeaders, which frees it.
    curl_slist* list = curl_slist_append(FHeaders.get(), line);
    if (!list)
        throw EHttpError(CURLE_OUT_OF_MEMORY, Utf8ToString(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
    // The new list contains the old nodes, and its head is usually the same pointer. Ownership is
    // given up first, as a plain reset would free the nodes just extended.
    FHeaders.release();
    FHeaders.reset(list);
}

void THttpRequest::Run()
{
    SetRequest();
    const CURLcode code = curl_easy_perform(FHandle.get());
    // Looked at first: after an exception in a callback libcurl reports only a general code, such
    // as a write error, which would hide the real cause.
    if (FPending)
        std::rethrow_exception(FPending);
    // Neither case is a new error. After a deliberate stop FError already holds what CheckResponse
    // found, and a cancellation is reported by Complete.
    if (FStopped || (code == CURLE_ABORTED_BY_CALLBACK && FTask.Canceled()))
        return;
    if (code != CURLE_OK)
        RaiseCurlError(code, FErrorBuffer);
    if (!FChecked) {
        FChecked = true;
        // The answer does not matter here, as there is nothing to receive; the call is made for
        // the error it may record and for the handler's OnAccept.
        CheckResponse(); // a response without a body
    }
}

bool THttpRequest::CheckResponse()
{
    long status = 0;
    curl_easy_getinfo(FHandle.get(), CURLINFO_RESPONSE_CODE, &status);
    const Int64 contentLength = ContentLength();
    if (status < 200 || status > 299) {
        FTask.FError.Initialize(Integer(status), FStatusText);
        // The body of a failed response is still received when its length is declared, and then
        // reaches OnData without an OnAccept before it. Otherwise the transfer is stopped; the
        // status is kept as the error either way.
        return contentLength > 0;
    }
    // Checked before the handler is asked, so OnAccept is not called for a range the server did
    // not honour.
    if (!RangeMatches())
        throw EHttpError(-1, SHttpRangeNotSupported);
    // The text belongs to the curl handle and must not be freed; it stays null when the server
    // sent no content type.
    char* contentType = nullptr;
    curl_easy_getinfo(FHandle.get(), CURLINFO_CONTENT_TYPE, &contentType);
    if (!FTask.DoAccept(RawHeaders(), contentType ? AsciiToString(contentType) : UnicodeString(), contentLength)) {
        // Recorded and not thrown: the false makes WriteCallback stop the transfer, and Run then
        // returns with this error in place.
        FTask.FError.Initialize(-3, SHttpContentNotAccepted);
        return false;
    }
    return true;
}

Int64 THttpRequest::ContentLength()
{
    curl_off_t length = -1;
    curl_easy_getinfo(FHandle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // libcurl gives -1 for an unknown length, which becomes 0 here; so 0 stands for both an empty
    // and an undeclared body.
    return length > 0 ? Int64(length) : 0;
}

// A successful answer to a range request must be that range: a whole body
// taken for the range would corrupt a resumed download.
bool THttpRequest::RangeMatches()
{
    INUXWebRequestRange* range = FTask.FRange.Get();
    if (!HasRange(range))
        return true;
    long status = 0;
    curl_easy_getinfo(FHandle.get(), CURLINFO_RESPONSE_CODE, &status);
    // A server may ignore the range and send everything with status 200. That serves a range from
    // offset 0, as the body begins at the right byte, but not one from offset 100.
    if (status != 206)
        return range->GetOffset() <= 0;
    for (const std::string& line : FResponseLines) {
        if (!StartsWithHeader(line, "Content-Range:"))
            continue;
        // "Content-Range: bytes first-last/size"
        const size_t bytes = line.find("bytes", 14);
        if (bytes == std::string::npos)
            return false;
        const char* first = line.c_str() + bytes + 5;
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(first, &end, 10);
        return end != first && *end == '-' && errno == 0 && Int64(value) == std::max<Int64>(range->GetOffset(), 0);
    }
    // A partial answer that does not say which part it is cannot be checked and is refused.
    return false;
}

UnicodeString THttpRequest::RawHeaders() const
{
    UnicodeString result;
    // The status line comes first, since HeaderCallback stores it along with the headers.
    for (const std::string& line : FResponseLines)
        result += AsciiToString(line) + u'\0';
    return result;
}

size_t THttpRequest::HeaderCallback(char* data, size_t size, size_t count, void* self)
{
    auto& request = *static_cast<THttpRequest*>(self);
    return Guarded(request.FPending, size_t(0), [&] {
        // libcurl passes one header line at a time, without a closing NUL, so the length has to be
        // given.
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.compare(0, 5, "HTTP/") == 0) { // a new response: after a redirect or an interim one
            request.FResponseLines.clear();
            // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, which leaves "Not Found". A
            // status line without a reason gives an empty text.
            const size_t code = line.find(' ');
            const size_t text = code == std::string::npos ? code : line.find(' ', code + 1);
            request.FStatusText = text == std::string::npos ? UnicodeString() : AsciiToString(line.substr(text + 1));
        }
        // The empty line that closes the headers is not kept.
        if (!line.empty())
            request.FResponseLines.push_back(std::move(line));
        // The full count is returned although line ends were cut off: libcurl takes any other
        // number as a failure and ends the transfer.
        return size * count;
    });
}

size_t THttpRequest::WriteCallback(char* data, size_t size, size_t count, void* self)
{
    auto& request = *static_cast<THttpRequest*>(self);
    return Guarded(request.FPending, size_t(0), [&] {
        const size_t bytes = size * count;
        TNUXHttpClientTask& task = request.FTask;
        // By the first block the headers are complete, so the status, length and range can be
        // judged before the handler gets any data.
        if (!request.FChecked) {
            request.FChecked = true;
            // Cancellation is asked after the check, because OnAccept may have taken a while in
            // the main thread.
            request.FReceive = request.CheckResponse() && !task.Canceled();
        }
        if (!request.FReceive) {
            // Returning 0 for a block makes libcurl end with a write error; the flag tells Run
            // that this was intended.
            request.FStopped = true;
            return size_t(0);
        }
        // Without a handler the body is read, counted and dropped.
        if (task.FHandler && !task.FHandler->OnData(data, Integer(bytes)))
            throw EHttpError(-1, SHttpCannotWriteData);
        request.FReceived += Int64(bytes);
        if (!task.HandlerProgress(request.FReceived, request.ContentLength()))
            throw EHttpError(-2, SHttpCanceledByUser);
        return bytes;
    });
}

size_t THttpRequest::ReadCallback(char* buffer, size_t size, size_t count, void* self)
{
    auto& request = *static_cast<THttpRequest*>(self);
    return Guarded(request.FPending, size_t(CURL_READFUNC_ABORT), [&] {
        TStream* body = request.FTask.FPostData;
        // A result of 0 tells libcurl that the body has ended, which is why a failure needs the
        // separate abort value.
        const Int64 read = body ? body->Read(buffer, Int64(size * count)) : 0;
        if (read > 0) {
            request.FSent += read;
            // Upload and download share one progress event, so a handler sees the position climb
            // to the size of the post data and then start again with the response.
            if (!request.FTask.HandlerProgress(request.FSent, request.FPostSize))
                throw EHttpError(-2, SHttpCanceledByUser);
        }
        return size_t(std::max<Int64>(read, 0));
    });
}

// A redirect or an authentication round sends the body again.
int THttpRequest::SeekCallback(void* self, curl_off_t offset, int origin)
{
    auto& request = *static_cast<THttpRequest*>(self);
    TStream* body = request.FTask.FPostData;
    // libcurl rewinds from the start of the body only; without a stream, or for another origin, it
    // is told that seeking is not possible.
    if (!body || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return Guarded(request.FPending, int(CURL_SEEKFUNC_FAIL), [&] {
        if (body->Seek(Int64(offset), soBeginning) != Int64(offset))
            return int(CURL_SEEKFUNC_FAIL);
        // Progress counts again from the new position, so a body sent twice does not exceed its
        // size.
        request.FSent = Int64(offset);
        return int(CURL_SEEKFUNC_OK);
    });
}

// Also while no data moves, so a cancelled task ends without waiting for the
// server.
int THttpRequest::ProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A value other than 0 makes libcurl end with CURLE_ABORTED_BY_CALLBACK, the code that Run
    // checks together with Canceled.
    return static_cast<THttpRequest*>(self)->FTask.Canceled() ? 1 : 0;
}

// --- Tasks ---------------------------------------------------------------------

UnicodeString HttpMethodName(TNUXHttpMethod method)
{
    // Indexed by the enum value, so the names must stay in the order of TNUXHttpMethod.
    static const char16_t* const names[] = {u"GET", u"POST", u"PUT", u"DELETE", u"HEAD"};
    return names[method];
}

TNUXHttpClientTask::TNUXHttpClientTask(const UnicodeString& method, const UnicodeString& link,
                                       TNUXTaskPriority priority, TNUXHttpClientOptions options,
                                       INUXWebRequestRange* range, TStream* postData, INUXHttpClientHandler* handler)
    : FMethod(method), FHandler(handler), FOptions(options), FPostData(postData), FPriority(priority), FRange(range)
{
    // Custom headers come in with the link, after its first line break, and are stored in FURL for
    // SetRequest.
    FURL.ParseHttp(link);
}

TNUXHttpClientTask::~TNUXHttpClientTask()
{
    // Freed here and not after the transfer, so the data also goes when the task was cancelled
    // before it ran. Without the option the caller must keep the stream alive as long as the task
    // may read it.
    if (FOptions.Contains(hcoFreePostData))
        Free(FPostData);
}

void TNUXHttpClientTask::Execute()
{
    try {
        // Built inside the try, as the constructor throws EHttpError too, for example for a
        // malformed link. Other exceptions, such as those from a handler, pass through and are
        // picked up by Complete.
        THttpRequest request(*this);
        if (!Canceled())
            request.Run();
    } catch (const EHttpError& e) {
        FError = e.Info;
    }
}

void TNUXHttpClientTask::Complete()
{
    inherited::Complete();
    // Cancellation outranks an escaped exception, and both replace what Execute recorded. If
    // neither applies, FError holds the request's own result, with code 0 for success.
    if (Canceled())
        FError.Initialize(-2, SHttpCanceledByUser);
    else if (FatalException())
        FError.Initialize(-1, FatalErrorMessage());
    DoComplete();
}

void TNUXHttpClientTask::RunHandlerEvent(TNUXHttpClientOption option, const TNUXThreadProc& event)
{
    if (!FHandler)
        return;
    if (FOptions.Contains(option))
        TNUXMainThread::Run(event, true, nullptr);
    else
        event();
}

bool TNUXHttpClientTask::DoAccept(const UnicodeString& headers, const UnicodeString& contentType, Int64 contentSize)
{
    // Stays true when there is no handler to ask, so the body is then received.
    bool accepted = true;
    RunHandlerEvent(hcoSyncEventAccept, [&] { accepted = FHandler->OnAccept(headers, contentType, contentSize); });
    return accepted;
}

bool TNUXHttpClientTask::HandlerProgress(Int64 position, Int64 size)
{
    // Read before the event, so a cancellation made inside OnProgress does not change this result
    // and takes effect at the next check.
    const bool result = !Canceled();
    RunHandlerEvent(hcoSyncEventProgress, [&] { FHandler->OnProgress(position, size); });
    return result;
}

void TNUXHttpClientTask::DoComplete()
{
    RunHandlerEvent(hcoSyncEventComplete, [&] { FHandler->OnComplete(FError, Canceled()); });
}

// --- Blocking requests -----------------------------------------------------------

bool TNUXHttpClientSyncTaskHandler::OnAccept(const UnicodeString& headers, const UnicodeString& contentType,
                                             Int64 contentSize)
{
    // With a limit of 1000, a declared 1000 passes and 1001 is refused. An undeclared size arrives
    // as 0 and passes; OnData then enforces the limit.
    return !(FMaxAcceptSize > 0 && contentSize > FMaxAcceptSize);
}

bool TNUXHttpClientSyncTaskHandler::OnData(const void* data, Integer count)
{
    // Without a stream any body fails the request as unwritable; a response without a body still
    // succeeds.
    if (!FStream)
        return false;
    // With a limit of 1000 and 900 bytes received, a block of 100 still fits and one of 101 is
    // refused.
    if (FMaxAcceptSize > 0 && FReceived + count > FMaxAcceptSize) {
        FTooLarge = true;
        return false;
    }
    FReceived += count;
    // A short write counts as a failure and ends the transfer.
    return FStream->Write(data, count) == count;
}

void TNUXHttpClientSyncTaskHandler::OnComplete(const TNUXWebErrorInfo& errorInfo, bool canceled)
{
    FErrorInfo = errorInfo;
    // A refused block has reached the task as a write error, -1. It is changed to -3 here, so
    // going over the limit gives the same error whether or not the size was declared.
    if (FTooLarge && !canceled)
        FErrorInfo.Initialize(-3, SHttpContentNotAccepted);
}

TNUXTaskHandle TNUXHttpClient::Request(const UnicodeString& method, const UnicodeString& link,
                                       TNUXTaskPriority threadPriority, TNUXHttpClientOptions options,
                                       INUXWebRequestRange* range, TStream* postData, INUXHttpClientHandler* handler)
{
    // The task is handed to the dispatcher in both cases and is not touched here afterwards.
    auto* task = New<TNUXHttpClientTask>(method, link, threadPriority, options, range, postData, handler);
    if (options.Contains(hcoThreading))
        return TaskDispatcher()->Run(task);
    return TaskDispatcher()->RunInCurrentThread(task);
}

TNUXTaskHandle TNUXHttpClient::Request(TNUXHttpMethod method, const UnicodeString& link,
                                       TNUXTaskPriority threadPriority, TNUXHttpClientOptions options,
                                       INUXWebRequestRange* range, TStream* postData, INUXHttpClientHandler* handler)
{
    return Request(HttpMethodName(method), link, threadPriority, options, range, postData, handler);
}

TNUXTaskHandle TNUXHttpClient::Get(const UnicodeString& link, INUXHttpClientHandler* handler,
                                   TNUXHttpClientOptions options, INUXWebRequestRange* range)
{
    return Request(hmGet, link, atpNormal, options, range, nullptr, handler);
}

bool TNUXHttpClient::RequestNoThread(TNUXHttpMethod method, const UnicodeString& link, Int64 maxAcceptSize,
                                     INUXWebRequestRange* range, TStream* postData, TNUXWebErrorInfo& errorInfo,
                                     TStream* responseData)
{
    const std::unique_ptr<TNUXHttpClientSyncTaskHandler, void (*)(TObject*)> handler(
        New<TNUXHttpClientSyncTaskHandler>(responseData, maxAcceptSize), &Free);
    // The empty options matter: the task runs in this thread, so the handler holds the result when
    // the call returns; its events are called directly, and the post data stays with the caller.
    Request(method, link, atpNormal, {}, range, postData, handler.get());
    // Copied out because the handler is freed on return.
    errorInfo = handler->ErrorInfo();
    return errorInfo.ErrorCode == 0;
}

bool TNUXHttpClient::GetNoThread(const UnicodeString& link, TStream* stream, Int64 maxAcceptSize,
                                 INUXWebRequestRange* range, TNUXWebErrorInfo& errorInfo)
{
    return RequestNoThread(hmGet, link, maxAcceptSize, range, nullptr, errorInfo, stream);
}

bool TNUXHttpClient::PostNoThread(const UnicodeString& link, const RawByteString& postData, TStream* responseData,
                                  TNUXWebErrorInfo& errorInfo)
{
    const std::unique_ptr<TMemoryStream, void (*)(TObject*)> body(New<TMemoryStream>(), &Free);
    // Writing leaves the position at the end; SetRequest moves it back to the start before
    // sending.
    body->WriteBuffer(postData.data(), Int64(postData.size()));
    // The limit of 0 accepts a response of any size, and the body is freed here once the blocking
    // call has returned.
    return RequestNoThread(hmPost, link, 0, nullptr, body.get(), errorInfo, responseData);
}

bool TNUXHttpClient::Cancel(TNUXTaskHandle handle, bool waitFor) { return TaskDispatcher()->Cancel(handle, waitFor); }

bool TNUXHttpClient::WaitForComplete(TNUXTaskHandle handle) { return TaskDispatcher()->WaitFor(handle); }
