/*
 * Gives the skin tests their fixture and the helpers that move bytes between strings, disk files,
 * streams and a skin's file list. SetUp starts the units before it creates Skin, and TearDown goes
 * the other way round. AddFile writes into the list, and FileBytes and Contents read it back.
 * LoadWithFormat and Saved pass a whole skin through a format class in memory.
 */
#pragma once
// A skin manager of its own per test, with the start-up registrations, and
// a scratch folder; helpers that build skins and read bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "SkinEngine/Document/PYX.Skins.v260.h"
#include "SkinEngine/Document/PYX.Skins.v400.h"
#include "tests/support/TestData.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestFolder.h"

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written out on
    // return. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string StreamBytes(TStream* stream)
{
    // Reads the whole stream wherever it stood, and leaves it at its end, so a caller that reads
    // on must set the position itself.
    std::string bytes(size_t(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->ReadBuffer(bytes.data(), stream->Size());
    return bytes;
}

inline std::string FileBytes(TPYXSkinFile* file)
{
    // The size is passed along, so zero bytes do not end the string early.
    return std::string(static_cast<const char*>(file->Data()->Memory()), size_t(file->Size()));
}

inline TPYXSkinFile* AddFile(TPYXSkin* skin, const UnicodeString& name, const std::string& bytes)
{
    // Add empties a file that already has this name, so the bytes replace its content instead of
    // following it.
    TPYXSkinFile* file = skin->Files()->Add(name);
    file->Data()->Stream()->WriteBuffer(bytes.data(), Int64(bytes.size()));
    return file;
}

// Names and bytes in list order.
inline std::vector<std::pair<UnicodeString, std::string>> Contents(TPYXSkin* skin)
{
    std::vector<std::pair<UnicodeString, std::string>> result;
    for (TPYXSkinFile* file : *skin->Files())
        result.emplace_back(file->Name(), FileBytes(file));
    return result;
}

class TPYXSkinTest : public testing::Test {
protected:
    void SetUp() override
    {
        Folder = FTemp.Native();
        StartUnits({&PYXSkinsUnit, &PYXSkinsV400Unit, &PYXSkinsV450Unit, &PYXSkinsV350Unit, &PYXSkinsV300Unit,
                    &PYXSkinsV260Unit, &PYXSkinsV211Unit});
        Skin = New<TPYXSkin>();
    }
    void TearDown() override
    {
        // The skin goes first, while the units it was created under are still running.
        Free(Skin);
        StopUnits();
    }

    static UnicodeString Text(const std::filesystem::path& path) { return Utf8ToString(path.string()); }
    static std::filesystem::path Fixture(const char* name)
    {
        return std::filesystem::path(TestDataFolder()) / "skins" / name;
    }

    // The bytes in memory, loaded by the format that their header names
    // (registered or a project format), without converting.
    void LoadWithFormat(const std::string& bytes, TPYXSkin* skin)
    {
        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        TPYXSkinHeader header;
        // Reading the header moves the stream past it, and the format's Load continues from there.
        stream.ReadBuffer(&header, sizeof header);
        // A local list, so the project formats added below are known to this call alone and are
        // not registered with the manager.
        TPYXSkinFormatList known;
        known.AddRange(*SkinManager()->Formats());
        for (TPYXSkinFormatClass other : std::initializer_list<TPYXSkinFormatClass>{
                 FormatClass<TPYXSkinFormatOVK4>(), FormatClass<TORVOSEProjectFormatOVK4>(),
              FormatClass<TORVOSEProjectFormatOVK3v3>(), FormatClass<TORVOSEProjectFormatOVK3v2>(),
              FormatClass<TORVOSEProjectFormatOVK3v1>()})
            known.Add(other);
        TPYXSkinFormatClass format;
        // A failed ASSERT_TRUE returns from this method alone, before format is used. The calling
        // test goes on with a skin into which nothing was loaded.
        ASSERT_TRUE(known.Find(header, format)) << StringToUtf8(header.ToString());
        format->Load(&stream, skin, {});
    }

    // Saved into memory with the format.
    static std::string Saved(TPYXSkinFormatClass format, TPYXSkin* skin)
    {
        TMemoryStream stream;
        format->Save(&stream, skin, {});
        return StreamBytes(&stream);
    }

    // Being a member, the folder exists before SetUp takes its path and lasts until after
    // TearDown.
    TTestFolder FTemp{"orvo-skin"};
    std::filesystem::path Folder;
    TPYXSkin* Skin = nullptr;
};
