#pragma once
// The tag library timed beside TagLib doing the same on the same file in the
// same run, reported as the ratio of their best times (counter "vs_taglib":
// above 1 is faster).
#include <benchmark/benchmark.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "Media/QEM.Core.h"

using TMediaBenchRun = std::function<void(const std::string&)>;

inline void MediaBenchReadOurs(TQEMTagsManager& AManager, const std::string& AFile)
{
    std::unique_ptr<TQEMTag> info;
    if (!AManager.GetInfo(Utf8ToString(AFile), info))
        std::abort();
    benchmark::DoNotOptimize(info->StreamInfo.Duration);
}

inline void MediaBenchReadTagLib(const std::string& AFile)
{
    TagLib::FileRef ref(AFile.c_str(), true, TagLib::AudioProperties::Average);
    benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
}

// Toggles the title between two values of the same length.
inline void MediaBenchSaveTagLib(const std::string& AFile)
{
    TagLib::FileRef ref(AFile.c_str(), false);
    ref.tag()->setTitle(ref.tag()->title() == "One" ? "Two" : "One");
    ref.save();
}

inline std::chrono::steady_clock::duration MediaBenchBest(const TMediaBenchRun& ARun, const std::string& AFile,
                                                          int ARuns)
{
    auto best = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < ARuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ARun(AFile);
        best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    return best;
}

// One run of ours first: a first save may lay the file out anew.
inline void MediaBenchMeasure(benchmark::State& AState, const TMediaBenchRun& AOurs, const TMediaBenchRun& AReference,
                              const std::string& AFile)
{
    AOurs(AFile);
    const auto theirs = MediaBenchBest(AReference, AFile, 8);
    auto best = std::chrono::steady_clock::duration::max();
    for (auto _ : AState) {
        const auto start = std::chrono::steady_clock::now();
        AOurs(AFile);
        best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    AState.counters["vs_taglib"] = double(theirs.count()) / double(best.count());
}
