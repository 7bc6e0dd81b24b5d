/*
 * Keeps the settings for finding album art and shows a track's art in the system viewer.
 * AlbumArtShow opens the preview's own picture file when it exists; otherwise it sends the manager
 * a request that searches tags and folder only. The answer comes back to TAlbumArtReceiveHelper,
 * which writes a temporary file and opens it. Default values are repeated in ResetToDefaults,
 * ConfigLoad and ConfigSave, and the three sets must agree. A search options object copies the
 * manager's options while it is being constructed, so the manager must be registered before one is
 * created.
 */
#include "MusicLibrary/ORVO.AlbumArt.h"

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"

#include <memory>

#include <unistd.h>

// Writes by property name go through the same setters as code does, so line breaks in
// FindInFolderMasks and a negative FindInInternetMaxFileSize are normalised here too.
IMPLEMENT_CLASS(TORVOAlbumArtManagerOptions, [](TClassBuilder<TORVOAlbumArtManagerOptions>& c) {
    c.Property(u"Caching", &TORVOAlbumArtManagerOptions::Caching, &TORVOAlbumArtManagerOptions::SetCaching);
    c.Property(u"CachingMaxAge", &TORVOAlbumArtManagerOptions::CachingMaxAge,
               &TORVOAlbumArtManagerOptions::SetCachingMaxAge);
    c.Property(u"FindInFolder", &TORVOAlbumArtManagerOptions::FindInFolder,
               &TORVOAlbumArtManagerOptions::SetFindInFolder);
    c.Property(u"FindInFolderExts", &TORVOAlbumArtManagerOptions::FindInFolderExts,
               &TORVOAlbumArtManagerOptions::SetFindInFolderExts);
    c.Property(u"FindInFolderMasks", &TORVOAlbumArtManagerOptions::FindInFolderMasks,
               &TORVOAlbumArtManagerOptions::SetFindInFolderMasks);
    c.Property(u"FindInInternet", &TORVOAlbumArtManagerOptions::FindInInternet,
               &TORVOAlbumArtManagerOptions::SetFindInInternet);
    c.Property(u"FindInInternetMaxFileSize", &TORVOAlbumArtManagerOptions::FindInInternetMaxFileSize,
               &TORVOAlbumArtManagerOptions::SetFindInInternetMaxFileSize);
    c.Property(u"FindInTags", &TORVOAlbumArtManagerOptions::FindInTags, &TORVOAlbumArtManagerOptions::SetFindInTags);
    c.Implements<INUXObjectLinksSupport>();
})
IMPLEMENT_CLASS(TORVOAlbumArtManagerSearchOptions, [](TClassBuilder<TORVOAlbumArtManagerSearchOptions>& c) {
    c.Property(u"FindInCache", &TORVOAlbumArtManagerSearchOptions::FindInCache,
               &TORVOAlbumArtManagerSearchOptions::SetFindInCache);
    c.Property(u"OriginalResolution", &TORVOAlbumArtManagerSearchOptions::OriginalResolution,
               &TORVOAlbumArtManagerSearchOptions::SetOriginalResolution);
})
IMPLEMENT_CLASS(TAlbumArtReceiveHelper, [](TClassBuilder<TAlbumArtReceiveHelper>& c) {
    c.Implements<IORVOAlbumArtReceiver>();
})

namespace {

constexpr const char16_t* AlbumArtDefaultExts = u"*.bmp;*.png;*.jpeg;*.jpg;*.gif;";
// The adjacent literals join into one ";" list. The closing "*" matches any name, so it takes in
// whatever the narrower masks before it miss.
constexpr const char16_t* AlbumArtDefaultMasks =
    u"*%filename%*;*folder*;*front*;*cover*;Cover\\*folder*;Cover\\*front*;Cover\\*cover*;Scans\\*folder*;"
    u"Scans\\*front*;Scans\\*cover*;*;";
// Closes a file it holds when it goes.
struct TFileDescriptor {
    int Fd;
    ~TFileDescriptor() { close(Fd); }
};
// The plug-in image's format code of PNG.
constexpr Integer AlbumArtFormatPNG = 4;

} // namespace

TComPtr<IORVOAlbumArtManager> AlbumArtManager()
{
    TComPtr<IORVOAlbumArtManager> manager;
    TORVOCore* core = CoreInstance();
    // Supports both tests for the interface and fills manager, so past this check the pointer is
    // set and callers need no null test of their own.
    if (!core || !Supports(static_cast<IORVOCore*>(core), manager))
        throw Exception(SAlbumArtManagerNotRegistered);
    return manager;
}

// --- TORVOAlbumArtManagerOptions -----------------------------------------------------

void TORVOAlbumArtManagerOptions::AfterConstruction()
{
    inherited::AfterConstruction();
    // This call is virtual: a search options object runs its own override here, which asks for the
    // manager and raises when there is none.
    ResetToDefaults();
}

void TORVOAlbumArtManagerOptions::BeforeDestruction()
{
    // Links are released before the inherited teardown, while this object is still whole for
    // whoever is linked to it.
    TNUXObjectLinks::Release(this);
    inherited::BeforeDestruction();
}

void TORVOAlbumArtManagerOptions::ResetToDefaults()
{
    // The base version sets plain constants and needs no manager, so the manager's own options can
    // be built before it is reachable.
    FCaching = true;
    FCachingMaxAge = 30;
    FFindInFolder = true;
    FFindInFolderExts = AlbumArtDefaultExts;
    FFindInFolderMasks = AlbumArtDefaultMasks;
    FFindInInternet = false;
    FFindInInternetMaxFileSize = 524288;
    FFindInTags = true;
}

void TORVOAlbumArtManagerOptions::Assign(TORVOAlbumArtManagerOptions* AOptions)
{
    if (!AOptions)
        return;
    FCaching = AOptions->FCaching;
    FCachingMaxAge = AOptions->FCachingMaxAge;
    FFindInFolder = AOptions->FFindInFolder;
    FFindInFolderExts = AOptions->FFindInFolderExts;
    // The masks and the size limit go through their setters, so a copy obeys the same rules as a
    // direct assignment.
    SetFindInFolderMasks(AOptions->FFindInFolderMasks);
    FFindInInternet = AOptions->FFindInInternet;
    SetFindInInternetMaxFileSize(AOptions->FFindInInternetMaxFileSize);
    FFindInTags = AOptions->FFindInTags;
}

void TORVOAlbumArtManagerOptions::SetFindInFolderMasks(const UnicodeString& AValue)
{
    // Only the pair CR LF is replaced: "*front*\r\n*cover*" becomes "*front*;*cover*". Text that
    // is already a ";" list passes unchanged, so applying this twice does no harm.
    FFindInFolderMasks = StringReplace(AValue, u"\r\n", u";", {rfReplaceAll});
}

void TORVOAlbumArtManagerOptions::ConfigLoad(TNUXIniFile* AConfig)
{
    const UnicodeString section = SAlbumArtManagerSection;
    // A missing key reads as the default given here. ConfigSave drops keys that hold their
    // default, so a default changed in only one of the two methods would turn a saved setting into
    // another value on the next load.
    FCaching = AConfig->ReadBool(section, u"Caching", true);
    FCachingMaxAge = AConfig->ReadInteger(section, u"CachingMaxAge", 30);
    FFindInFolder = AConfig->ReadBool(section, u"FindInFolder", true);
    FFindInFolderExts = AConfig->ReadString(section, u"FindInFolderExts", AlbumArtDefaultExts);
    SetFindInFolderMasks(AConfig->ReadString(section, u"FindInFolderMasks", AlbumArtDefaultMasks));
    FFindInInternet = AConfig->ReadBool(section, u"FindInInternet", false);
    // A negative number in the file is raised to 0 by the setter; for instance -5 loads as 0.
    SetFindInInternetMaxFileSize(AConfig->ReadInteger(section, u"FindInInternetMaxFileSize", 524288));
    FFindInTags = AConfig->ReadBool(section, u"FindInTags", true);
}

void TORVOAlbumArtManagerOptions::ConfigSave(TNUXIniFile* AConfig)
{
    const UnicodeString section = SAlbumArtManagerSection;
    // The last argument is the default that decides whether the key is kept. It must equal the one
    // ConfigLoad reads with.
    AConfig->WriteBool(section, u"Caching", FCaching, true);
    AConfig->WriteBool(section, u"FindInFolder", FFindInFolder, true);
    AConfig->WriteBool(section, u"FindInInternet", FFindInInternet, false);
    AConfig->WriteBool(section, u"FindInTags", FFindInTags, true);
    AConfig->WriteInteger(section, u"FindInInternetMaxFileSize", FFindInInternetMaxFileSize, 524288);
    AConfig->WriteInteger(section, u"CachingMaxAge", FCachingMaxAge, 30);
    AConfig->WriteString(section, u"FindInFolderExts", FFindInFolderExts, AlbumArtDefaultExts);
    AConfig->WriteString(section, u"FindInFolderMasks", FFindInFolderMasks, AlbumArtDefaultMasks);
}

// --- TORVOAlbumArtManagerSearchOptions -----------------------------------------------

void TORVOAlbumArtManagerSearchOptions::ResetToDefaults()
{
    TComPtr<IORVOAlbumArtManager> manager = AlbumArtManager();
    // Calls the base Assign directly, since only the shared settings come from the manager. If
    // GetOptions gives nil, Assign returns at once and those fields keep what they held.
    inherited::Assign(manager->GetOptions());
    // Must follow the copy: Caching() now gives the manager's setting, so the cache is searched
    // only if caching is on there.
    FFindInCache = Caching();
    FOriginalResolution = false;
}

void TORVOAlbumArtManagerSearchOptions::Reset()
{
    // Loading the defaults first brings in the manager's masks, extensions and limits. Only the
    // source switches are then cleared, so a caller can turn one back on and search with the
    // user's masks.
    ResetToDefaults();
    FFindInCache = false;
    SetFindInFolder(false);
    SetFindInInternet(false);
    SetFindInTags(false);
}

void TORVOAlbumArtManagerSearchOptions::Assign(TORVOAlbumArtManagerOptions* AOptions)
{
    inherited::Assign(AOptions);
    // Plain options carry neither of these two fields, so copying from them leaves the current
    // values here. Nil also fails the cast and changes nothing.
    if (auto* search = dynamic_cast<TORVOAlbumArtManagerSearchOptions*>(AOptions)) {
        FOriginalResolution = search->FOriginalResolution;
        FFindInCache = search->FFindInCache;
    }
}

// --- Showing album art -----------------------------------------------------------------

UnicodeString TAlbumArtReceiveHelper::TempBaseName(const UnicodeString& AFileName)
{
    // Reduces a path to a valid bare name, so "Song.flac" gives "Song". When nothing is left, a
    // new GUID stands in, so the temporary file still has a name.
    UnicodeString name = WideValidateFileName(WideExtractFileNameWithoutExt(WideExtractFileName(AFileName)));
    return name.empty() ? CreateGUIDString() : name;
}

UnicodeString TAlbumArtReceiveHelper::TempFolder() { return WideGetPrivateTempPath(u"orvo-albumart"); }

void TAlbumArtReceiveHelper::ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AImageContainer)
{
    UnicodeString written;
    const UnicodeString base = TempFolder() + TempBaseName(FFileName);
    if (AImageContainer && AImageContainer->GetData() && AImageContainer->GetDataSize() > 0) {
        // The format is read from the picture's bytes, not from a name, because the viewer chooses
        // by extension. A format without an extension leaves written empty and falls through to
        // the image branch.
        const TNUXImageFormat format =
            TKUBImageFormatHelper::GetFormat(AImageContainer->GetData(), AImageContainer->GetDataSize());
        const UnicodeString ext = TKUBImageFormatHelper::GetExt(format);
        if (!ext.empty()) {
            written = base + ext;
            // Declared before the stream, so it is destroyed after it. Both end with this block,
            // which closes the descriptor before ShellOpen hands the file to the viewer.
            TFileDescriptor file{WideCreateFileExclusive(written)};
            THandleStream stream(file.Fd);
            stream.WriteBuffer(AImageContainer->GetData(), AImageContainer->GetDataSize());
        }
    }
    // Reached when the container is missing, empty or of a format without an extension. The
    // manager's image is preferred and the preview is the last resort, so a search that found
    // nothing still shows the preview.
    if (written.empty()) {
        IORVOImage* image = AImage ? AImage : FPreviewImage.Get();
        if (image) {
            // Made ours first; the image then writes into it.
            written = base + u".png";
            // Only the file's creation is wanted here. The descriptor is closed at once because
            // SaveToFile takes a name and not a descriptor.
            close(WideCreateFileExclusive(written));
            if (Failed(image->SaveToFile(ORVOString(written).Get(), AlbumArtFormatPNG)))
                written.clear();
        }
    }
    // An empty name means no picture was written, or that saving failed, and then no viewer
    // starts.
    if (!written.empty())
        ShellOpen(written);
}

namespace {

void AlbumArtShow(const UnicodeString& AFileName, TKUBCustomFileInfo* AFileInfo, IORVOImage* APreviewImage)
{
    if (!APreviewImage)
        return;
    // The preview may come from a picture file on disk. Opening that file needs no search and no
    // temporary copy.
    const UnicodeString pictureFile = TORVOImageHelper::GetFileName(APreviewImage);
    if (!pictureFile.empty() && FileExists(pictureFile)) {
        ShellOpen(pictureFile);
        return;
    }
    // The tags and the folder at full resolution; no cache, no Internet.
    std::unique_ptr<TORVOAlbumArtManagerSearchOptions, void (*)(TObject*)> options(
        New<TORVOAlbumArtManagerSearchOptions>(), [](TObject* AObject) { Free(AObject); });
    // Construction copied the user's switches. Reset clears them so that exactly the sources set
    // below are used, even when the user has turned tags or folder off.
    options->Reset();
    options->SetFindInTags(true);
    options->SetFindInFolder(true);
    options->SetOriginalResolution(true);
    // A given name wins. The record's name is used only when the given one is empty and there is a
    // record; with neither, the name stays empty.
    const UnicodeString fileName = !AFileName.empty() || !AFileInfo ? AFileName : AFileInfo->FileName();
    // The helper keeps its own reference to the preview, so the fallback image is still there when
    // the answer arrives.
    TComPtr<IORVOAlbumArtReceiver> receiver(New<TAlbumArtReceiveHelper>(fileName, APreviewImage));
    AlbumArtManager()->RequestAlbumArt(fileName, AFileInfo, 0, options.get(), receiver.Get());
}

} // namespace

void ShowAlbumArt(TKUBCustomFileInfo* AFileInfo, IORVOImage* APreviewImage)
{
    // The empty name makes AlbumArtShow take the file name from the record.
    AlbumArtShow({}, AFileInfo, APreviewImage);
}

void ShowAlbumArt(const UnicodeString& AFileName, IUnknown* APreviewImage)
{
    if (!APreviewImage)
        return;
    // An object that already is an IORVOImage is used as it is. One that offers only IKUBImage is
    // wrapped in an adapter, and anything else shows nothing.
    TComPtr<IORVOImage> image;
    if (!Supports(APreviewImage, image)) {
        TComPtr<IKUBImage> native;
        if (!Supports(APreviewImage, native))
            return;
        image = TComPtr<IORVOImage>(static_cast<IORVOImage*>(New<TORVOImageAdapter>(native.Get())));
    }
    AlbumArtShow(AFileName, nullptr, image.Get());
}
