// A 64 MB download from a loopback server through the core's HTTP service
// into a plug-in memory stream, next to libcurl's easy interface writing into
// memory from the same server.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "Core/ORVO.Core.Services.Tasks.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// Both clients fetch the same body of 67,108,864 bytes from one server, which is created on first
// use and then shared. Each checks the length of what arrived, so a cut-off transfer is reported
// as an error and not as a fast time. The service client needs its units started first, while the
// curl client uses no unit.
constexpr size_t Size = 64 << 20;

TTestServer& Server()
{
    // Declared before the server, whose handler reads it on each request: statics are destroyed in
    // reverse order, so the body outlives the server.
    static const std::string body(Size, 'x');
    static TTestServer server([](const TExchange& request) { return Serve(request, body); });
    return server;
}

void StartOnce()
{
    static bool started = false;
    if (!started)
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXThreadingPoolUnit});
    started = true;
}

void BM_CoreHttpService(benchmark::State& state)
{
    StartOnce();
    TComPtr<IORVOServiceHTTPClient> http(New<TORVOCoreServiceHttpClient>());
    const TComPtr<IORVOString> url = ORVOString(Server().Url("/big"));
    for (auto _ : state) {
        TComPtr<IORVOStream> answer(New<TORVOMemoryStreamAdapter>());
        UInt64 id = 0;
        // The synchronous flag matters, because the stream's size is read on the very next line.
        http->Get(url.Get(), ORVO_HTTP_SYNC, answer.Get(), nullptr, nullptr, &id);
        if (answer->GetSize() != Int64(Size))
            state.SkipWithError("short download");
    }
    state.SetBytesProcessed(state.iterations() * Int64(Size));
}

// libcurl aborts the transfer when the callback returns a count other than the one it was given.
size_t Append(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void BM_CurlEasy(benchmark::State& state)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(Server().Port()) + "/big";
    CURL* curl = curl_easy_init();
    for (auto _ : state) {
        std::string answer;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        curl_easy_perform(curl);
        if (answer.size() != Size)
            state.SkipWithError("short download");
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(state.iterations() * Int64(Size));
}

// Wall-clock time is used because CPU time would leave out the waiting for the socket.
BENCHMARK(BM_CoreHttpService)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlEasy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
