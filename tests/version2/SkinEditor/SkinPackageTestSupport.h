/*
 * Builds skin packages as strings and passes them through the real loading and saving code.
 * PackageBytes joins a plain header to a body of entries, with Field and U32 for the fixed-size
 * parts and Deflated for the packed versions. Loaded feeds such a string to a package, and Saved
 * returns what a package writes, so a test can compare or reload it.
 */
#pragma once
// Packages byte by byte, and the package's round trips through memory.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Common/Common.Packing.h"
#include "platform/os/Files.h"
#include "tests/support/TestFolder.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"

namespace v2 {

// Objects made with New are released through Free, so a TOwned must not hold anything that Free
// cannot release.
struct TFreeObject {
    void operator()(TObject* AObject) const { Free(AObject); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreeObject>;

// Exactly ASize bytes: shorter text is padded with zeros and longer text cut, so a full field has
// no closing zero.
inline std::string Field(std::string_view AText, size_t ASize)
{
    std::string field(ASize, '\0');
    field.replace(0, std::min(AText.size(), ASize), AText.substr(0, ASize));
    return field;
}

// The four bytes in the machine's own order.
inline std::string U32(Cardinal AValue) { return std::string(reinterpret_cast<const char*>(&AValue), 4); }

inline std::string AliasRecord(std::string_view AAlias, std::string_view ATarget)
{
    return Field(AAlias, 32) + Field(ATarget, 32);
}

inline std::string Deflated(const std::string& ABytes)
{
    TMemoryStream source, target;
    source.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    DeflateStreamScrambled(&source, &target, nullptr);
    return std::string(static_cast<const char*>(target.Memory()), size_t(target.Size()));
}

// Container 1 plain, 2 zlib with 32-byte names, 3 zlib with length bytes.
inline std::string PackageBytes(Byte AVersion, const std::vector<std::pair<std::string, std::string>>& AEntries,
                                std::string_view AName = {}, std::string_view AAuthor = {})
{
    std::string body;
    for (const auto& [name, data] : AEntries) {
        // The length is a single byte, so version 3 names may have at most 255 bytes; the other
        // versions cut names at 32.
        body += AVersion == 3 ? std::string(1, char(name.size())) + name : Field(name, 32);
        body += U32(Cardinal(data.size())) + data;
    }
    // The header takes 4 + 1 + 32 + 32 + 3 + 4 = 76 bytes and is never deflated.
    std::string header = std::string("OVKP", 4) + char(AVersion) + Field(AName, 32) + Field(AAuthor, 32) +
                         std::string(3, '\0') + U32(Cardinal(AEntries.size()));
    return header + (AVersion == 1 ? body : Deflated(body));
}

// "main.ini" text as the packages store it.
inline std::string Utf16Ini(std::u16string_view AText)
{
    // The byte order mark of little-endian UTF-16.
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(AText.data()), AText.size() * 2);
    return bytes;
}

inline bool Loaded(TORVOSkinCustomPackage* APackage, const std::string& ABytes)
{
    TORVOSkinPackageMappedStream stream(ABytes.data(), Int64(ABytes.size()));
    return APackage->LoadFromStream(&stream);
}

inline std::string Saved(TORVOSkinCustomPackage* APackage)
{
    TMemoryStream stream;
    APackage->SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

inline std::vector<std::string> NamesOf(TORVOSkinCustomPackage* APackage)
{
    std::vector<std::string> names;
    for (Integer i = 0; i < APackage->Files()->Count(); ++i)
        names.push_back(APackage->Files()->Items(i)->Name());
    return names;
}

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string ReadFileBytes(const std::string& APath)
{
    std::ifstream in(APath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace v2
