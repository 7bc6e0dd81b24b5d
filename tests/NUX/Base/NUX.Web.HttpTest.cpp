/*
 * Runs the HTTP client against loopback servers inside the test process and checks three sides of
 * a request: what the server received, what reached the response stream and which error was
 * reported. Most fixture tests start a TTestServer with a lambda that builds the raw answer, call
 * Get with a link to it, then compare Data and Error with the recorded request. The threaded tests
 * pass a recording handler instead and must wait for the task before they read its fields.
 * Connection type, proxy and time-out are set through free functions and outlast a request, so
 * they have to be put back after a test.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Web.Http.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestGuard.h"
#include "tests/support/TestStreams.h"

namespace {

class NUXHttpTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXThreadingPoolUnit}); }
    void TearDown() override
    {
        // The settings below belong to no test object, so they are restored here rather than in
        // the tests. That also covers a test that an ASSERT ends early.
        StopUnits();
        SetHttpConnectionType(1);
        SetHttpProxyInfo({});
        SetHttpTimeOut(5000);
    }
    // GetNoThread into Data.
    bool Get(const UnicodeString& link, Int64 maxAcceptSize = 0, INUXWebRequestRange* range = nullptr)
    {
        // Several tests call Get repeatedly. Without the clear, bytes of an earlier answer would
        // pass for the body of a later one, or hide that a failed request delivered nothing.
        Data.Clear();
        return TNUXHttpClient::GetNoThread(link, &Data, maxAcceptSize, range, Error);
    }

    TMemoryStream Data;
    TNUXWebErrorInfo Error;
};

TEST(NUXWebURLTest, ParsesLinksIntoTheirParts)
{
    // ParseHttp fills in http when the link names no protocol and keeps the spelling of one that
    // is given, so HTTPS stays in capitals but still counts as secured. In these rows port 443
    // goes with https, and the rest fall back to 80, ftp included. Whatever follows the first line
    // break becomes the custom headers.
    const struct {
        const char16_t* Link;
        const char16_t* Protocol;
        const char16_t* Host;
        Integer Port;
        // False as soon as the host is followed by a colon, even if no number comes after it:
        // "example.com:port" ends up with port 80 but not as a default.
        bool PortIsDefault, Secured;
        const char16_t* Path;
        const char16_t* Headers;
    } cases[] = {
        {u"example.com:8080", u"http", u"example.com", 8080, false, false, u"", u""},
        {u"https://example.com/a/b?c=d", u"https", u"example.com", 443, true, true, u"/a/b?c=d", u""},
        {u"HTTPS://example.com", u"HTTPS", u"example.com", 443, true, true, u"", u""},
        {u"http://example.com/a:b", u"http", u"example.com", 80, true, false, u"/a:b", u""},
        {u"http://example.com:port/", u"http", u"example.com", 80, false, false, u"/", u""},
        {u"ftp://example.com/f", u"ftp", u"example.com", 80, true, false, u"/f", u""},
        {u"example.com/x\r\nA: 1\r\nB: 2", u"http", u"example.com", 80, true, false, u"/x", u"A: 1\r\nB: 2"},
    };
    for (const auto& c : cases) {
        TNUXWebURL url;
        url.ParseHttp(c.Link);
        EXPECT_EQ(url.Protocol, c.Protocol) << StringToUtf8(c.Link);
        EXPECT_EQ(url.Host, c.Host) << StringToUtf8(c.Link);
        EXPECT_EQ(url.Port, c.Port) << StringToUtf8(c.Link);
        EXPECT_EQ(url.PortIsDefault, c.PortIsDefault) << StringToUtf8(c.Link);
        EXPECT_EQ(url.Secured, c.Secured) << StringToUtf8(c.Link);
        EXPECT_EQ(url.Path, c.Path) << StringToUtf8(c.Link);
        EXPECT_EQ(url.CustomHeaders, c.Headers) << StringToUtf8(c.Link);
    }
    // ToString has to rebuild the link from its parts, custom headers included, so an explicit
    // port such as 81 must survive the round trip.
    TNUXWebURL url;
    url.Parse(u"http://example.com:81/x\r\nA: 1", u"http");
    EXPECT_EQ(url.ToString(), u"http://example.com:81/x\r\nA: 1");
    // With no protocol to fall back on, no port can be derived either. It stays -1, and ToString
    // then leaves out both.
    url.Parse(u"example.com/x", u"");
    EXPECT_EQ(url.Port, -1);
    EXPECT_EQ(url.ToString(), u"example.com/x");
    // A link that starts with a slash has no host, and without a host ToString gives an empty text
    // rather than a bare path.
    url.Parse(u"/only/a/path", u"http");
    EXPECT_EQ(url.ToString(), u"");
}

TEST(NUXWebTest, ErrorTextsAndTimeOutLimits)
{
    TNUXWebErrorInfo error;
    error.Initialize(404, u"Not Found");
    EXPECT_EQ(error.ToString(), u"Error: 404\r\nNot Found");
    error.Reset();
    EXPECT_EQ(error.ErrorCode, 0);
    // Values outside the range are moved to its nearest end instead of being refused: 10 becomes
    // 1000 and 99999 becomes 30000.
    SetHttpTimeOut(10);
    EXPECT_EQ(HttpTimeOut(), 1000u);
    SetHttpTimeOut(99999);
    EXPECT_EQ(HttpTimeOut(), 30000u);
    // This test does not use the fixture, so no TearDown restores the time-out for it.
    SetHttpTimeOut(5000);
}

TEST_F(NUXHttpTest, SendsTheDefaultHeadersUnlessTheLinkReplacesThem)
{
    TTestServer server([](const TExchange& request) { return Serve(request, std::string(1000, 'x')); });
    const UnicodeString link = server.Url("/file");
    // The rows with extra headers append them to the link after a line break. A name that matches
    // a default header replaces it whatever its case, an empty value drops the header, and an
    // unknown name is added. A range takes an offset and a size: 0 and 100 give bytes=0-99, as the
    // last byte is inclusive, and size -1 leaves the end open.
    const struct {
        UnicodeString Link;
        INUXWebRequestRange* Range;
        // A null pointer here only skips the comparison of the value. The header must still be
        // there exactly once.
        const char* UserAgent;
        const char* Connection; // nullptr: no such header
        const char* Range2;
    } cases[] = {
        {link, nullptr, "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.0)", "keep-alive", nullptr},
        {link + u"\r\nuser-agent: Other/1.0\r\nX-Extra: 1", nullptr, "Other/1.0", "keep-alive", nullptr},
        {link + u"\r\nConnection: ", nullptr, "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.0)", nullptr,
         nullptr},
        {link, New<TNUXWebRequestRange>(0, 100), nullptr, "keep-alive", "bytes=0-99"},
        {link, New<TNUXWebRequestRange>(500, -1), nullptr, "keep-alive", "bytes=500-"},
    };
    for (const auto& c : cases) {
        const TComPtr<INUXWebRequestRange> range(c.Range);
        ASSERT_TRUE(Get(c.Link, 0, range.Get())) << StringToUtf8(Error.ErrorMessage);
        const TExchange request = server.Requests().back();
        EXPECT_EQ(request.Method, "GET");
        EXPECT_EQ(request.Target, "/file");
        EXPECT_EQ(request.Header("Host"), "127.0.0.1");
        // Counting matters as much as the value: a replaced header that was sent next to the
        // default one would show up as 2.
        EXPECT_EQ(request.Count("User-Agent"), 1);
        if (c.UserAgent) {
            EXPECT_EQ(request.Header("User-Agent"), c.UserAgent);
        }
        EXPECT_EQ(request.Header("Keep-Alive"), "300");
        EXPECT_EQ(request.Count("Connection"), c.Connection ? 1 : 0);
        if (c.Connection) {
            EXPECT_EQ(request.Header("Connection"), c.Connection);
        }
        EXPECT_EQ(request.Header("Range"), c.Range2 ? c.Range2 : "");
        EXPECT_EQ(request.Count("Content-Type"), 0);
    }
    // Each row sends one request, so index 1 is the second row, the one that carries X-Extra.
    EXPECT_EQ(server.Requests()[1].Header("X-Extra"), "1");
    // Data still holds the answer to the last row: 1000 bytes served from offset 500 leave 500.
    EXPECT_EQ(Data.Size(), 500) << "the open range from 500";
}

TEST_F(NUXHttpTest, AFailedStatusStillDeliversItsBody)
{
    // A status such as 404 makes the call return false with the status as error code and the
    // reason as message, yet the body stays readable for callers that want to show it.
    TTestServer server([](const TExchange&) { return Response(404, "Not Found", "missing"); });
    EXPECT_FALSE(Get(server.Url("/gone")));
    EXPECT_EQ(Error.ErrorCode, 404);
    EXPECT_EQ(Error.ErrorMessage, u"Not Found");
    EXPECT_EQ(StreamText(Data), "missing");
}

TEST_F(NUXHttpTest, TheSizeLimitCountsTheBytesReceived)
{
    const std::string body(2000, 'b');
    // The limit is inclusive, so 2000 bytes pass a limit of 2000, and 0 means no limit. Without a
    // declared length the client can't know the size beforehand and has to notice the excess while
    // the bytes arrive.
    const struct {
        bool DeclareLength;
        Int64 Limit;
        bool Succeeds;
    } cases[] = {{true, 1000, false}, {false, 1000, false}, {true, 2000, true}, {false, 0, true}};
    for (const auto& c : cases) {
        TTestServer server([&](const TExchange&) { return Response(200, "OK", body, {}, c.DeclareLength); });
        EXPECT_EQ(Get(server.Url("/big"), c.Limit), c.Succeeds) << c.DeclareLength << " " << c.Limit;
        if (c.Succeeds)
            EXPECT_EQ(StreamText(Data), body);
        else {
            EXPECT_EQ(Error.ErrorCode, -3);
            EXPECT_EQ(Error.ErrorMessage, u"Content type is not accepted");
            // Part of the body may already be in the stream when the limit strikes, so the test
            // asks for no more than the limit and not for an empty stream.
            EXPECT_LE(Data.Size(), c.Limit);
        }
    }
}

TEST_F(NUXHttpTest, ARangeIsTakenOnlyFromAMatchingPartialResponse)
{
    const std::string body = "0123456789";
    // Answer is sent as it stands, whatever range was asked for. The second row is a proper 206,
    // but its bytes start at 0 instead of 5; appending them to a partly loaded file would corrupt
    // it, so the client has to compare the offset and not just the status.
    const struct {
        Int64 Offset, Size;
        std::string Answer;
        bool Succeeds;
        std::string Data;
    } cases[] = {
        {5, -1, OkResponse(body), false, ""}, // the whole body is no resumed tail
        {5, -1, Response(206, "Partial Content", "01234", "Content-Range: bytes 0-4/10\r\n"), false, ""},
        {5, -1, Response(206, "Partial Content", "56789", "Content-Range: bytes 5-9/10\r\n"), true, "56789"},
        {0, 4, OkResponse(body), true, body}, // a prefix from 0 may come whole
    };
    for (const auto& c : cases) {
        TTestServer server([&](const TExchange&) { return c.Answer; });
        const TComPtr<INUXWebRequestRange> range(New<TNUXWebRequestRange>(c.Offset, c.Size));
        EXPECT_EQ(Get(server.Url("/r"), 0, range.Get()), c.Succeeds) << c.Answer;
        EXPECT_EQ(StreamText(Data), c.Data);
        if (!c.Succeeds) {
            // The code -1 is shared with other failures, such as an exception from a handler, so
            // the message is what identifies this one.
            EXPECT_EQ(Error.ErrorCode, -1);
            EXPECT_EQ(Error.ErrorMessage, u"Range is not supported by Server");
        }
    }
}

TEST_F(NUXHttpTest, BodiesAreSentWholeWithTheirContentType)
{
    TTestServer server([](const TExchange& request) { return OkResponse("got " + std::to_string(request.Body.size())); });
    // The body is long enough to be sent in several pieces, and the repeating alphabet makes a
    // lost, doubled or swapped piece visible where a run of one letter would only reveal a wrong
    // length.
    std::string large(200000, 'p');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char('a' + i % 26);
    TMemoryStream response;
    ASSERT_TRUE(TNUXHttpClient::PostNoThread(server.Url("/post"), large, &response, Error));
    EXPECT_EQ(StreamText(response), "got 200000");
    TExchange post = server.Requests().back();
    EXPECT_EQ(post.Method, "POST");
    EXPECT_EQ(post.Body, large);
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The client must not ask the server for permission before it sends a large body, since a
    // server that ignores the question would delay the request.
    EXPECT_EQ(post.Count("Expect"), 0);

    // A body given as a stream gets no content type of its own, unlike the string passed to
    // PostNoThread, which is labelled as form data.
    TBytesStream body(TBytes(reinterpret_cast<const Byte*>("abc"), 3));
    ASSERT_TRUE(TNUXHttpClient::RequestNoThread(hmPut, server.Url("/put"), 0, nullptr, &body, Error, &response));
    TExchange put = server.Requests().back();
    EXPECT_EQ(put.Method, "PUT");
    EXPECT_EQ(put.Body, "abc");
    EXPECT_EQ(put.Count("Content-Type"), 0);

    ASSERT_TRUE(TNUXHttpClient::RequestNoThread(hmHead, server.Url("/head"), 0, nullptr, nullptr, Error, &response));
    EXPECT_EQ(server.Requests().back().Method, "HEAD");
}

TEST_F(NUXHttpTest, RedirectsAreFollowedOnlyToHttpAndOnlySoOften)
{
    TTestServer server([](const TExchange& request) {
        if (request.Target == "/moved")
            return Response(302, "Found", "", "Location: /target\r\n");
        if (request.Target == "/loop")
            return Response(302, "Found", "", "Location: /loop\r\n");
        if (request.Target == "/file")
            return Response(302, "Found", "", "Location: file:///etc/hostname\r\n");
        return OkResponse("target");
    });
    EXPECT_TRUE(Get(server.Url("/moved")));
    EXPECT_EQ(StreamText(Data), "target");
    EXPECT_FALSE(Get(server.Url("/loop")));
    EXPECT_EQ(Error.ErrorCode, 47) << StringToUtf8(Error.ErrorMessage);
    // Two requests belong to /moved and its target. The loop may add the first request and ten
    // redirects, 11 in all.
    EXPECT_LE(server.Requests().size(), 2u + 11u);
    EXPECT_FALSE(Get(server.Url("/file")));
    EXPECT_NE(Error.ErrorCode, 0);
    // Had the client followed the redirect to the file link, the content of a local file would be
    // in Data.
    EXPECT_EQ(Data.Size(), 0);
    // The host part cannot name another host or carry a user name.
    EXPECT_FALSE(Get(u"http://user@127.0.0.1:" + IntToStr(server.Port()) + u"/x"));
    EXPECT_NE(Error.ErrorCode, 0);
}

TEST_F(NUXHttpTest, TheProxySettingsApplyToHttpAndHttps)
{
    // The proxy refuses everything with 403 and the origin answers 200, so the result alone tells
    // which way a request went. Names under .invalid never resolve, so a 403 for them can only
    // come from the proxy.
    TTestServer proxy([](const TExchange&) { return Response(403, "Forbidden", ""); });
    TTestServer origin([](const TExchange&) { return OkResponse("direct"); });
    const UnicodeString proxyPort = IntToStr(proxy.Port());
    // Connection type 2 uses the proxy given here, 1 the one from the environment and 0 none.
    SetHttpProxyInfo(TNUXWebProxyInfo::Create(u"127.0.0.1", proxyPort, u"user", u"secret"));
    SetHttpConnectionType(2);
    EXPECT_FALSE(Get(u"http://example.invalid/x"));
    EXPECT_EQ(Error.ErrorCode, 403);
    TExchange request = proxy.Requests().back();
    EXPECT_EQ(request.Target, "http://example.invalid/x");
    // The proxy never answers with 407, so the credentials have to be sent without being asked
    // for.
    EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic dXNlcjpzZWNyZXQ=");
    EXPECT_FALSE(Get(u"https://example.invalid/x"));
    request = proxy.Requests().back();
    // For https the client first asks the proxy for a tunnel to host and port. The refusal ends
    // the request before any encryption starts.
    EXPECT_EQ(request.Method, "CONNECT");
    EXPECT_EQ(request.Target, "example.invalid:443");

    // The system's settings are the environment's; a direct connection
    // ignores them.
    setenv("http_proxy", StringToUtf8(u"http://127.0.0.1:" + proxyPort).c_str(), 1);
    // An exception list that covers the loopback address would send the request past the proxy.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    const size_t viaProxy = proxy.Requests().size();
    SetHttpConnectionType(1);
    EXPECT_FALSE(Get(origin.Url("/y")));
    EXPECT_EQ(proxy.Requests().size(), viaProxy + 1);
    SetHttpConnectionType(0);
    EXPECT_TRUE(Get(origin.Url("/y")));
    EXPECT_EQ(StreamText(Data), "direct");
    // TearDown restores the client's settings but not the environment, so the variable has to be
    // removed here.
    unsetenv("http_proxy");
}

TEST_F(NUXHttpTest, AServerThatStallsRunsIntoTheTimeOut)
{
    SetHttpTimeOut(1000);
    TTestServer server([](const TExchange&) { return std::string(); });
    // The lambda uses the server it is passed to, which works because it runs only when a request
    // arrives, after construction. The wait is bounded by Patience and outlasts the client's
    // time-out of 1000.
    TTestServer stalling([&](const TExchange&) {
        stalling.Hold.WaitForNoSynchronize(Patience);
        return OkResponse("late");
    });
    EXPECT_FALSE(Get(stalling.Url("/slow")));
    EXPECT_EQ(Error.ErrorCode, 28) << StringToUtf8(Error.ErrorMessage);
    EXPECT_FALSE(Get(server.Url("/closed"))) << "a connection closed without an answer";
    EXPECT_NE(Error.ErrorCode, 0);
}

// Records the events of a threaded request and the threads they ran on.
class TRecordingHandler : public TNUXInterfacedObject, public virtual INUXHttpClientHandler {
public:
    bool OnAccept(const UnicodeString& headers, const UnicodeString& contentType, Int64 contentSize) override
    {
        AcceptThread = GetCurrentThreadId();
        Headers = headers;
        ContentType = contentType;
        ContentSize = contentSize;
        return true;
    }
    bool OnData(const void* data, Integer count) override
    {
        // Noted before the throw, so the thread is known even when the handler fails.
        DataThread = GetCurrentThreadId();
        if (FailData)
            throw Exception(u"disk full");
        // A body can arrive in several calls, so the pieces are joined.
        Body.append(static_cast<const char*>(data), size_t(count));
        return true;
    }
    void OnComplete(const TNUXWebErrorInfo& errorInfo, bool canceled) override
    {
        CompleteThread = GetCurrentThreadId();
        Error = errorInfo;
        Canceled = canceled;
        // Signalled last, so that whoever waits for it finds the fields already filled in.
        Done.Signal();
    }
    void OnProgress(Int64 readBytes, Int64 totalBytes) override { LastProgress = readBytes; }

    // Has to be set before the request starts, because a worker thread reads it.
    bool FailData = false;
    DWORD AcceptThread = 0, DataThread = 0, CompleteThread = 0;
    UnicodeString Headers, ContentType;
    // Starts at -1 so that a request that was never accepted differs from one with an empty body.
    Int64 ContentSize = -1, LastProgress = 0;
    std::string Body;
    TNUXWebErrorInfo Error;
    bool Canceled = false;
    TNUXEvent Done;
};

TEST_F(NUXHttpTest, AThreadedRequestDeliversItsEventsWhereTheOptionsSay)
{
    TTestServer server([](const TExchange&) { return Response(200, "OK", "hello", "Content-Type: text/plain\r\n"); });
    const TComPtr<TRecordingHandler> handler(New<TRecordingHandler>());
    // Accept and complete are asked for as synchronous events and must run on the main thread. The
    // data event has no such option and stays on the worker.
    const TNUXTaskHandle handle = TNUXHttpClient::Get(
        server.Url("/t"), handler.Get(), {hcoThreading, hcoSyncEventAccept, hcoSyncEventComplete});
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(TNUXHttpClient::WaitForComplete(handle)); // serves the synchronous events
    EXPECT_EQ(handler->Error.ErrorCode, 0);
    EXPECT_EQ(handler->Body, "hello");
    EXPECT_EQ(handler->LastProgress, 5);
    EXPECT_EQ(handler->ContentType, u"text/plain");
    EXPECT_EQ(handler->ContentSize, 5);
    // The lines of the header block are separated by null characters. The explicit length of 16
    // covers the 15 characters of the status line and the null, where a plain literal would stop
    // before it.
    EXPECT_TRUE(handler->Headers.starts_with(UnicodeString(u"HTTP/1.1 200 OK\0", 16)));
    EXPECT_EQ(handler->AcceptThread, MainThreadID());
    EXPECT_EQ(handler->CompleteThread, MainThreadID());
    EXPECT_NE(handler->DataThread, MainThreadID());
}

TEST_F(NUXHttpTest, CancellingAThreadedRequestEndsItAsCancelled)
{
    TTestServer server([&](const TExchange&) {
        server.Hold.WaitForNoSynchronize(Patience);
        return OkResponse("late");
    });
    const TComPtr<TRecordingHandler> handler(New<TRecordingHandler>());
    const TNUXTaskHandle handle = TNUXHttpClient::Get(server.Url("/wait"), handler.Get(), {hcoThreading});
    // Cancelling any earlier could hit a request that has not been sent yet. Once the server has
    // received it, the client is certainly waiting for the answer.
    ASSERT_TRUE(server.Received.WaitForNoSynchronize(Patience));
    // With true the call returns after the request has ended, which the lines below rely on when
    // they read the handler without another wait.
    EXPECT_TRUE(TNUXHttpClient::Cancel(handle, true));
    EXPECT_TRUE(handler->Canceled);
    EXPECT_EQ(handler->Error.ErrorCode, -2);
    EXPECT_EQ(handler->Error.ErrorMessage, u"The operation has been canceled by user.");
}

TEST_F(NUXHttpTest, AnErrorRaisedByTheHandlerIsReportedAsAFailure)
{
    TTestServer server([](const TExchange&) { return OkResponse("data"); });
    const TComPtr<TRecordingHandler> handler(New<TRecordingHandler>());
    handler->FailData = true;
    const TNUXTaskHandle handle = TNUXHttpClient::Get(server.Url("/e"), handler.Get(), {hcoThreading});
    // True means that the task has ended, not that the request succeeded; the failure shows up in
    // the handler's Error.
    EXPECT_TRUE(TNUXHttpClient::WaitForComplete(handle));
    EXPECT_EQ(handler->Error.ErrorCode, -1);
    EXPECT_EQ(handler->Error.ErrorMessage, u"disk full");
}

} // namespace
