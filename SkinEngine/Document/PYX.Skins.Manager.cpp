/*
 * Loads, saves, lists, installs and removes skin files through a registry of formats and a
 * registry of version converters. A load reads the header, picks the format that matches it, lets
 * that format read the rest of the stream, then runs converters until the skin has the current
 * version. File names without a full path are looked up in the profile folder first and the
 * program folder second, and listing follows the same order. One manager, created on first use,
 * serves all callers.
 */
#include <algorithm>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Document/PYX.Skins.h"

IMPLEMENT_CLASS(TPYXSkinFormat)
IMPLEMENT_CLASS(TPYXSkinConverter)
IMPLEMENT_CLASS(TPYXSkinFormatList)
IMPLEMENT_CLASS(TPYXSkinConverterList)
IMPLEMENT_CLASS(TPYXSkinManager)

namespace {

// Profile folders of the player core.
constexpr Integer PathProfileSkins = 3;
constexpr Integer PathProgramSkins = 11;

TPYXSkinManager* GSkinManager = nullptr;

} // namespace

// --- Formats ---------------------------------------------------------------------

void TPYXSkinFormat::LoadDetails(TStream* stream, TPYXSkinDetails* details) const
{
    // The fallback for a format with no quicker way: a whole temporary skin is loaded just to copy
    // its details. No progress is reported.
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    Load(stream, skin.get(), {});
    details->Assign(skin->Details());
}

void TPYXSkinFormat::Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    // A format that doesn't override this is read-only, and saving through it raises an error.
    throw ENotSupportedException(ClassName() + u".Save");
}

bool TPYXSkinFormatList::Find(const TPYXSkinHeader& header, TPYXSkinFormatClass& format) const
{
    // The first match in list order wins, so of two formats accepting the same header the one
    // added earlier is used.
    for (TPYXSkinFormatClass candidate : *this)
        if (candidate->Header().Compare(header)) {
            format = candidate;
            return true;
        }
    format = nullptr;
    return false;
}

bool TPYXSkinConverterList::Find(const TPYXSkinVersion& source, TPYXSkinConverterClass& converter) const
{
    for (TPYXSkinConverterClass candidate : *this)
        if (candidate->SourceVersion == source) {
            converter = candidate;
            return true;
        }
    converter = nullptr;
    return false;
}

// --- Manager ---------------------------------------------------------------------

TPYXSkinManager* SkinManager()
{
    if (!GSkinManager)
        GSkinManager = New<TPYXSkinManager>();
    return GSkinManager;
}

TPYXSkinManager::TPYXSkinManager() : FConverters(New<TPYXSkinConverterList>()), FFormats(New<TPYXSkinFormatList>())
{
}

TPYXSkinManager::~TPYXSkinManager()
{
    Free(FFormats);
    Free(FConverters);
}

void TPYXSkinManager::LoadSkin(const UnicodeString& fileName, TPYXSkin* skin, const TNUXProgressEvent& onProgress)
{
    std::unique_ptr<TStream> stream = OpenStream(fileName);
    DoLoad(stream.get(), skin, onProgress, nullptr);
}

void TPYXSkinManager::LoadSkin(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress)
{
    DoLoad(stream, skin, onProgress, nullptr);
}

bool TPYXSkinManager::LoadSkinDetails(const UnicodeString& fileName, TPYXSkinDetails* details)
{
    // Any failure becomes false: an empty name, a file that can't be opened, an unknown header or
    // a version no chain converts. The version is checked after the details are filled, so on
    // false they may already have changed.
    try {
        std::unique_ptr<TStream> stream = OpenStream(fileName);
        DoLoad(stream.get(), nullptr, {}, details);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TPYXSkinManager::SaveSkin(const UnicodeString& fileName, TPYXSkinFormatClass format, TPYXSkin* skin,
                               const TNUXProgressEvent& onProgress)
{
    SaveBufferedFile(fileName, [&](TStream* stream) { format->Save(stream, skin, onProgress); });
}

void TPYXSkinManager::DoLoad(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress,
                             TPYXSkinDetails* details)
{
    if (!stream)
        throw EPYXInvalidArgument(u"Stream is nil");
    TPYXSkinHeader header;
    // This moves the stream past the header, and it isn't rewound: a format's Load and LoadDetails
    // start at the byte after it.
    StreamReadBuffer(stream, &header, sizeof header);
    TPYXSkinFormatClass format;
    if (!FFormats->Find(header, format))
        throw EPYXInvalidFormat(header);

    // Details alone are read without converting anything; it is enough that a chain to the current
    // version exists. They therefore show the version stored in the file.
    if (!skin && details) {
        format->LoadDetails(stream, details);
        if (!CanConvert(PYXCurrentSkinVersion, details->Version()))
            throw EPYXUnsupportedVersion(details->Version());
        return;
    }
    if (!skin)
        throw EPYXInvalidArgument(u"Skin and Details are unset");
    format->Load(stream, skin, onProgress);
    // Conversion works on the caller's skin in place, so when this throws the skin already holds
    // the loaded content.
    if (!ConvertSkin(PYXCurrentSkinVersion, skin))
        throw EPYXUnsupportedVersion(skin->Details()->Version());
    // Copied after conversion, so these details match the skin as handed back, unlike those of the
    // details-only path.
    if (details)
        details->Assign(skin->Details());
}

bool TPYXSkinManager::ConvertSkin(const TPYXSkinVersion& target, TPYXSkin* skin)
{
    TPYXSkinVersion version = skin->Details()->Version();
    TPYXSkinConverterClass converter;
    // Each converter makes one step and the next is looked up by the version it led to. With
    // converters 1 to 2 and 2 to 3, a skin of version 1 and target 3 passes through both. If only
    // the first exists, the skin is left converted to 2 and the result is false.
    while (version != target && FConverters->Find(version, converter)) {
        converter->Create(skin)->Convert();
        version = converter->TargetVersion;
    }
    return version == target;
}

bool TPYXSkinManager::CanConvert(const TPYXSkinVersion& target, TPYXSkinVersion version) const
{
    // Walks the same chain as ConvertSkin but creates no converter, so no skin is needed. The
    // target comes first in both methods, and since both arguments have the same type, swapping
    // them would compile.
    TPYXSkinConverterClass converter;
    // The chain has no cycles; the bound only guards a broken registry.
    for (Integer steps = 0; version != target && steps <= FConverters->Count() && FConverters->Find(version, converter);
         ++steps)
        version = converter->TargetVersion;
    return version == target;
}

std::unique_ptr<TStream> TPYXSkinManager::OpenStream(const UnicodeString& fileName)
{
    // There is no built-in skin to fall back on.
    if (fileName.empty())
        return nullptr;
    return OpenBufferedFileForReading(GetFullFileName(fileName));
}

UnicodeString TPYXSkinManager::GetFullFileName(const UnicodeString& fileName) const
{
    // "Blue.ext" is relative; "C:\Blue.ext", "/skins/Blue.ext" and a network path starting with
    // two backslashes are returned unchanged, as is a name of fewer than two characters.
    bool relative = fileName.size() >= 2 && fileName[1] != u':' && fileName[0] != u'/' &&
                    !WideStartsWith(fileName, u"\\\\", false);
    if (!relative)
        return fileName;
    UnicodeString inProfile = CoreConfigGetPath(PathProfileSkins) + fileName;
    if (WideFileExists(inProfile))
        return inProfile;
    // Returned without checking that the file exists, so a missing skin shows up only when the
    // path is opened.
    return CoreConfigGetPath(PathProgramSkins) + fileName;
}

UnicodeString TPYXSkinManager::GetLayoutConfigFileName(const UnicodeString& skinFileName) const
{
    // The extension stays: "Blue.ext" gives "Blue.ext.ini", which keeps skins differing only in
    // extension apart. The folder is dropped, so a profile skin and a program skin of the same
    // name share one file.
    UnicodeString name = WideValidateFileName(WideExtractFileName(NativePath(skinFileName)), u'_');
    if (name.empty())
        name = u"Default";
    return CoreConfigGetPath(PathProfileSkins) + name + u".ini";
}

void TPYXSkinManager::Enumerate(const std::function<void(const UnicodeString& fileName)>& proc) const
{
    UnicodeString exts = SupportsExts();
    std::vector<UnicodeString> names;
    for (Integer pathType : {PathProfileSkins, PathProgramSkins})
        WideEnumFiles(CoreConfigGetPath(pathType), exts, false, {ffoFile}, [&](TNUXFindFileInfo* info) {
            // The profile folder is scanned first, so a name found in both folders is listed once,
            // in its profile spelling. That is also the file GetFullFileName would open.
            if (std::none_of(names.begin(), names.end(),
                             [&](const UnicodeString& listed) { return WideSameText(listed, info->FileName()); }))
                names.push_back(info->FileName());
        });
    std::sort(names.begin(), names.end(), [](const UnicodeString& a, const UnicodeString& b) {
        return WideCompareLogical(a, b, true) < 0;
    });
    // The empty name is passed first, ahead of the sorted ones and even when no skin file is
    // found, so the callback has to accept it.
    proc(UnicodeString());
    for (const UnicodeString& name : names)
        proc(name);
}

bool TPYXSkinManager::InstallSkin(const UnicodeString& fileName)
{
    if (!WideIsMaskListContainsExt(SupportsExts(), WideExtractFileExt(fileName)))
        return false;
    UnicodeString target = CoreConfigGetPath(PathProfileSkins) + WideExtractFileName(fileName);
    // Already in place: there is nothing to copy, and the file must not be copied onto itself.
    if (WideSameText(target, fileName))
        return true;
    // Copied beside the target and renamed over it: a failed copy leaves the
    // installed skin as it was.
    try {
        SaveFileAtomically(target, [&](const UnicodeString& tempName) {
            // A failed copy has to leave as an exception, so that the temporary file isn't renamed
            // over the target; the catch below turns it into false.
            if (!WideCopyFile(fileName, tempName, false))
                throw EPYXException(u"Cannot copy " + fileName);
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TPYXSkinManager::InstallSkins(const std::vector<UnicodeString>& fileNames)
{
    bool any = false;
    for (const UnicodeString& fileName : fileNames)
        any = InstallSkin(fileName) || any;
    return any;
}

void TPYXSkinManager::UninstallSkin(const UnicodeString& fileName)
{
    ShellDeleteToRecycleBin(GetLayoutConfigFileName(fileName));
    // The profile copy goes first if there is one. A program skin of the same name then becomes
    // the one that is found, and a second call would delete that.
    ShellDeleteToRecycleBin(GetFullFileName(fileName));
}

UnicodeString TPYXSkinManager::SupportsExts() const
{
    std::vector<UnicodeString> masks;
    UnicodeString result;
    for (TPYXSkinFormatClass format : *FFormats) {
        // Formats sharing an extension add one mask: ".a", ".b" and ".a" give "*.a;*.b;". Each
        // mask ends in a semicolon, so they can simply be joined.
        UnicodeString mask = u"*" + format->GetExt() + u";";
        if (std::find(masks.begin(), masks.end(), mask) == masks.end()) {
            masks.push_back(mask);
            result += mask;
        }
    }
    return result;
}

// Frees the manager when the unit is finalized. The pointer is cleared too, so a later SkinManager
// call would build a new one instead of returning a freed one.
const TUnit PYXSkinsUnit{"PYX.Skins", nullptr, [] { FreeAndNil(GSkinManager); }};
