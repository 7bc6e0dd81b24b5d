#pragma once
// What the older generation's tag benchmarks share: a folder of sample files
// that goes when the run ends, a cover of random bytes, the files of the
// tests, and the full read of a file that is timed beside TagLib's.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "bench/MediaBench.h"
#include "version3/Services/Tags/KUB.Images.h"
#include "version3/Services/Tags/QEM.Core.h"

class TV3BenchFolder {
public:
    TV3BenchFolder()
    {
        FPath = (std::filesystem::temp_directory_path() / "orvobenchXXXXXX").string();
        if (!mkdtemp(FPath.data()))
            std::abort();
    }
    ~TV3BenchFolder() { std::filesystem::remove_all(FPath); }
    TV3BenchFolder(const TV3BenchFolder&) = delete;
    TV3BenchFolder& operator=(const TV3BenchFolder&) = delete;

    std::string Write(const char* AName, const std::string& ABytes) const
    {
        const std::string path = FPath + "/" + AName;
        std::ofstream(path, std::ios::binary) << ABytes;
        return path;
    }

private:
    std::string FPath;
};

// A JPEG signature and random bytes up to 300 KB: a cover nothing compresses.
inline TComPtr<v3::IKUBImageContainer> V3BenchCover()
{
    std::string cover = "\xFF\xD8\xFF\xE0";
    std::mt19937 random(7);
    while (cover.size() < 300000)
        cover += char(random());
    auto* art = New<v3::TKUBImageContainer>();
    TComPtr<v3::IKUBImageContainer> keep(static_cast<v3::IKUBImageContainer*>(art));
    art->GetData()->WriteBuffer(cover.data(), Int64(cover.size()));
    return keep;
}

// A file of tests/data/media (ORVO_MEDIA_DATA, set by bench/CMakeLists.txt).
inline std::string V3BenchMediaFile(const char* AName)
{
    std::ifstream in(std::string(ORVO_MEDIA_DATA) + "/" + AName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string V3BenchBE32(Cardinal AValue)
{
    return {char(AValue >> 24), char(AValue >> 16), char(AValue >> 8), char(AValue)};
}

inline void V3BenchReadOurs(v3::TQEMTagsManager& AManager, const std::string& AFile)
{
    std::unique_ptr<v3::TQEMTag> info;
    if (!AManager.GetInfo(Utf8ToString(AFile), info))
        std::abort();
    benchmark::DoNotOptimize(info->StreamInfo.Duration);
}

// Edits the file's first tag and saves it.
inline void V3BenchEditTag(v3::TQEMTagsManager& AManager, const std::string& AFile,
                           const std::function<void(v3::TQEMTag*)>& AEdit)
{
    std::unique_ptr<v3::TQEMTagsContainer> container;
    if (!AManager.Find(Utf8ToString(AFile), container))
        std::abort();
    AEdit(container->GetTagItem(0));
    if (!container->SaveChanges())
        std::abort();
}
