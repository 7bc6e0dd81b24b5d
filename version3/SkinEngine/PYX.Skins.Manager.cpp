/*
 * Loads skins from streams or files and brings them up to the current version. LoadSkin reads a
 * header, finds the registered format that matches it, lets that format read the rest and then
 * runs converters one after another until the version fits. Failures come back as false, usually
 * with a text in FLastError. Formats and converters are found in registration lists, so they must
 * be registered before a skin that needs them is loaded.
 */
#include "version3/SkinEngine/PYX.Skins.h"

#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/Core/ORVO.Core.Config.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSkinFormat)
IMPLEMENT_CLASS(TPYXSkinConverter)
IMPLEMENT_CLASS(TPYXSkinManager)

namespace {

TUnitGlobal<TPYXSkinManager> GSkinManager;

} // namespace

// Loads a complete temporary skin just to get its details, so this costs as much as a full load.
void TPYXSkinFormat::LoadDetails(TStream* AStream, TPYXSkinDetails* ADetails) const
{
    TPYXSkin skin;
    Load(AStream, &skin);
    ADetails->Assign(skin.Details());
}

void TPYXSkinFormat::Save(TStream* AStream, TPYXSkin* ASkin) const
{
    throw ENotSupportedException(UnicodeString(ClassName()) + u".Save");
}

// The first match in list order wins; AFormat is left untouched when there is none.
bool TPYXSkinFormatList::Find(const TPYXSkinHeader& AHeader, TPYXSkinFormatClass& AFormat) const
{
    for (TPYXSkinFormatClass format : FItems)
        if (format->Header().Equals(AHeader)) {
            AFormat = format;
            return true;
        }
    return false;
}

bool TPYXSkinConverterList::Find(const TPYXSkinVersion& AVersion, TPYXSkinConverterClass& AConverter) const
{
    for (TPYXSkinConverterClass converter : FItems)
        if (converter->SourceVersion.Equals(AVersion)) {
            AConverter = converter;
            return true;
        }
    return false;
}

bool TPYXSkinManager::LoadSkin(TStream* AStream, TPYXSkin* ASkin, TPYXSkinDetails* ADetails)
{
    FLastError.clear();
    if (!AStream)
        return Fail(u"The file cannot be opened");
    // With nothing to fill, the result is false but FLastError stays empty.
    if (!ASkin && !ADetails)
        return false;
    try {
        TPYXSkinHeader header;
        AStream->ReadBuffer(&header, sizeof header);
        TPYXSkinFormatClass format;
        if (!FFormats.Find(header, format))
            return Fail(u"Unknown format");
        // Details alone need no conversion: it is enough that a chain of converters exists, and
        // ADetails keeps the version found in the file.
        if (!ASkin) {
            format->LoadDetails(AStream, ADetails);
            return CanConvert(PYXCurrentSkinVersion, ADetails->Version) || Fail(u"Unknown version");
        }
        format->Load(AStream, ASkin);
        // Converting comes before the details are taken, so they describe the converted skin. On
        // failure ASkin keeps what was already loaded into it.
        if (!ConvertSkin(PYXCurrentSkinVersion, ASkin))
            return Fail(u"Unknown version");
        if (ADetails)
            ADetails->Assign(ASkin->Details());
        return true;
    } catch (const Exception& E) {
        return Fail(E.Message());
    } catch (...) {
        return Fail(u"Unknown error");
    }
}

// Returns false so that callers can set the error and leave in one expression, as in
// "CanConvert(...) || Fail(...)".
bool TPYXSkinManager::Fail(const UnicodeString& AError)
{
    FLastError = AError;
    return false;
}

bool TPYXSkinManager::LoadSkin(const UnicodeString& AFileName, TPYXSkin* ASkin)
{
    // The temporary stream lives until the call ends. A file that could not be opened arrives as
    // nil and is reported there.
    return LoadSkin(OpenSkinStream(AFileName).get(), ASkin);
}

std::unique_ptr<TStream> TPYXSkinManager::OpenSkinStream(const UnicodeString& AFileName) const
{
    if (AFileName.empty())
        return nullptr;
    try {
        return std::unique_ptr<TStream>(OpenFileForRead(GetFullFileName(AFileName)));
    } catch (const Exception&) {
        // Without profile folders a relative name leads nowhere.
        return nullptr;
    }
}

// Names such as "C:\a", "/a" and "\\host\a", or of a single character, are returned unchanged. For
// others a file in the first folder wins; otherwise the second folder's path is returned without
// checking that the file exists.
UnicodeString TPYXSkinManager::GetFullFileName(const UnicodeString& AName) const
{
    const bool relative = AName.size() >= 2 && AName[1] != u':' && AName[0] != u'/' &&
                          !(AName[0] == u'\\' && AName[1] == u'\\');
    if (!relative)
        return AName;
    const UnicodeString inProfile = CoreGetPath(3) + AName;
    return WideFileExists(inProfile) ? inProfile : CoreGetPath(11) + AName;
}

// Each converter leads from its source version to its target version, so skins of version 1 may
// pass through 2 to reach 3.
bool TPYXSkinManager::ConvertSkin(const TPYXSkinVersion& ATargetVersion, TPYXSkin* ASkin)
{
    TPYXSkinVersion version = ASkin->Details()->Version;
    TPYXSkinConverterClass converter;
    while (!version.Equals(ATargetVersion) && FConverters.Find(version, converter)) {
        converter->Create(ASkin)->Convert();
        version = converter->TargetVersion;
    }
    return version.Equals(ATargetVersion);
}

// Walks the chain by version numbers alone, without a skin. With converters A to B and B to A and
// target C, two steps return to A and the third stops with false.
bool TPYXSkinManager::CanConvert(const TPYXSkinVersion& ATargetVersion, TPYXSkinVersion AVersion) const
{
    TPYXSkinConverterClass converter;
    // A chain never runs longer than there are converters, even if one leads
    // back to an earlier version.
    for (size_t steps = 0; !AVersion.Equals(ATargetVersion) && FConverters.Find(AVersion, converter); ++steps) {
        if (steps == FConverters.Count())
            return false;
        AVersion = converter->TargetVersion;
    }
    return AVersion.Equals(ATargetVersion);
}

UnicodeString TPYXSkinManager::GetSupportsExts() const
{
    UnicodeString result;
    for (TPYXSkinFormatClass format : FFormats.Items()) {
        UnicodeString mask = u"*" + format->GetExt() + u";";
        // Searching for the whole mask, from "*" to ";", keeps a short extension from being taken
        // for part of a longer one.
        if (result.find(mask) == UnicodeString::npos)
            result += mask;
    }
    return result;
}

TPYXSkinManager* SkinManager() { return GSkinManager.Get(); }

// Frees the manager that SkinManager hands out, so pointers obtained from it must not be used
// after this has run.
const TUnit PYXSkinsUnit{"PYX.Skins", nullptr, [] { GSkinManager.Free(); }};

} // namespace v3
