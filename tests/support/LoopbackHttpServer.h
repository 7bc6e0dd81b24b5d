/*
 * Serves canned HTTP answers to a client under test from a thread of its own. The constructor
 * binds a loopback port and starts the thread; Serve then accepts a connection, has ReadRequest
 * parse it into a TExchange, records it, signals Received and sends what the responder returns.
 * The test's thread reads the record through Requests, and FLock guards that shared list. The
 * destructor wakes the thread through the FStop pipe and joins it before closing the descriptors.
 */
#pragma once
// A tiny HTTP server on the loopback interface for tests of the HTTP client
// and of what stands on it (and for benchmarks), with the requests it read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "NUX/Base/NUX.Threading.h"

// One request as the server read it.
struct TExchange {
    std::string Method, Target;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;

    // Header names compare without case, as HTTP requires; repeated headers each count.
    int Count(const char* name) const
    {
        int count = 0;
        for (const auto& header : Headers)
            count += strcasecmp(header.first.c_str(), name) == 0;
        return count;
    }
    // The first header of that name wins; an absent one gives an empty string, the same as an
    // empty value.
    std::string Header(const char* name) const
    {
        for (const auto& header : Headers)
            if (strcasecmp(header.first.c_str(), name) == 0)
                return header.second;
        return {};
    }
};

// Each line in headers must bring its own "\r\n", since the blank line that ends the head is
// appended straight after them. With declareLength false, the client can tell the end of the body
// only by the connection closing.
inline std::string Response(int status, const std::string& reason, const std::string& body,
                     const std::string& headers = {}, bool declareLength = true)
{
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\n" + headers;
    if (declareLength)
        response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return response + "\r\n" + body;
}

// A tiny HTTP server on 127.0.0.1 for one test: one connection at a time,
// each answered by the responder and then closed. An empty answer closes
// without one.
class TTestServer {
public:
    using TResponder = std::function<std::string(const TExchange&)>;

    explicit TTestServer(TResponder responder) : FResponder(std::move(responder))
    {
        FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port was left at 0, so bind picks a free one and getsockname writes it back into
        // address; tests running side by side don't compete for a fixed number.
        if (bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(FListener, 16) != 0 ||
            getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(FStop) != 0)
            throw std::runtime_error("cannot start the test server");
        FPort = ntohs(address.sin_port);
        // Started in the body, not the initializer list: Serve uses FLock and FRequests, which are
        // declared after FThread and so constructed later.
        FThread = std::thread([this] { Serve(); });
    }
    ~TTestServer()
    {
        // Frees a responder stalled on Hold first; otherwise the thread would never get back to
        // poll to see the stop byte, and join would hang.
        Hold.Signal();
        (void)!write(FStop[1], "x", 1);
        FThread.join();
        close(FListener);
        close(FStop[0]);
        close(FStop[1]);
    }

    int Port() const { return FPort; }
    UnicodeString Url(const std::string& path) const
    {
        return Utf8ToString("http://127.0.0.1:" + std::to_string(FPort) + path);
    }
    // Returns a copy taken under the lock, so the caller can examine it while the server goes on
    // recording.
    std::vector<TExchange> Requests()
    {
        std::lock_guard guard(FLock);
        return FRequests;
    }

    TNUXEvent Received; // set once a request has been read
    TNUXEvent Hold;     // responders that stall wait for it

private:
    void Serve()
    {
        for (;;) {
            pollfd fds[2] = {{FListener, POLLIN, 0}, {FStop[0], POLLIN, 0}};
            // Waits without a timeout for a client or the stop pipe; the pipe is checked first, so
            // a pending connection doesn't delay shutdown.
            if (poll(fds, 2, -1) < 0 || fds[1].revents)
                return;
            const int connection = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            TExchange exchange;
            if (ReadRequest(connection, exchange)) {
                {
                    std::lock_guard guard(FLock);
                    FRequests.push_back(exchange);
                }
                // Signalled after the request is stored, so a test woken by it finds the request
                // in Requests. The responder then runs outside the lock and may itself call
                // Requests.
                Received.Signal();
                const std::string answer = FResponder(exchange);
                for (size_t sent = 0; sent < answer.size();) {
                    // send may take only part of a large answer, hence the loop. MSG_NOSIGNAL
                    // turns a client that hung up into an error return instead of a SIGPIPE that
                    // would end the test process.
                    const ssize_t n = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += size_t(n);
                }
            }
            close(connection);
        }
    }
    // False when the peer closes or fails before the head or the declared body is complete; such a
    // request is neither recorded nor answered.
    static bool ReadRequest(int connection, TExchange& exchange)
    {
        std::string data;
        char buffer[65536];
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            data.append(buffer, size_t(n));
        }
        // Keeps the "\r\n" of the last header line, so that the loop below finds an end for every
        // line. Bytes received past the blank line already belong to the body.
        std::string head = data.substr(0, end + 2);
        exchange.Body = data.substr(end + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        exchange.Method = requestLine.substr(0, requestLine.find(' '));
        const size_t targetStart = exchange.Method.size() + 1;
        exchange.Target = requestLine.substr(targetStart, requestLine.rfind(' ') - targetStart);
        for (size_t start = lineEnd + 2; start < head.size(); start = lineEnd + 2) {
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd - start);
            const size_t colon = line.find(':');
            const size_t value = line.find_first_not_of(' ', colon + 1);
            exchange.Headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
        }
        // Without the header, strtoul reads an empty string as 0 and the body is whatever came
        // with the head.
        const size_t length = std::strtoul(exchange.Header("Content-Length").c_str(), nullptr, 10);
        while (exchange.Body.size() < length) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            exchange.Body.append(buffer, size_t(n));
        }
        return true;
    }

    TResponder FResponder;
    int FListener = -1;
    int FStop[2] = {-1, -1};
    int FPort = 0;
    std::thread FThread;
    std::mutex FLock;
    std::vector<TExchange> FRequests;
};

inline std::string OkResponse(const std::string& body) { return Response(200, "OK", body); }

// Answers a range request with the range, everything else with the body.
inline std::string Serve(const TExchange& request, const std::string& body)
{
    const std::string range = request.Header("Range");
    if (range.compare(0, 6, "bytes=") != 0)
        return OkResponse(body);
    const size_t first = std::strtoul(range.c_str() + 6, nullptr, 10);
    const size_t dash = range.find('-');
    // For a 10-byte body, "bytes=2-5" gives first 2 and last 5, so 4 bytes and "bytes 2-5/10";
    // "bytes=4-" has nothing after the dash and runs to last 9. An end past the body is cut to its
    // final byte.
    size_t last = dash + 1 < range.size() ? std::strtoul(range.c_str() + dash + 1, nullptr, 10) : body.size() - 1;
    last = std::min(last, body.size() - 1);
    return Response(206, "Partial Content", body.substr(first, last - first + 1),
                    "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                        std::to_string(body.size()) + "\r\n");
}
