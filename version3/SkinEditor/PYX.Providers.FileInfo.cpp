/*
 * Publishes one audio file's data to skin controls: stream figures, formatted text, cover and
 * mark. New data enters through LoadFileInfo, which replaces the provider's copy, drops an open
 * cover request, announces the changed pins and either takes a given picture or asks the album art
 * manager, whose answer returns through a receiver object. The service objects keep no data and
 * read the provider when a pin is queried. The playing provider is a single global fed by a core
 * message; quick providers listen to it and copy its data. WriteCoverFile saves a cover to disk so
 * that it can be opened.
 */
#include "version3/SkinEditor/PYX.Providers.FileInfo.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/Bridge/Bridge.Shell.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Tags/KUB.Images.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"

namespace v3 {

namespace {

constexpr Cardinal EventFileMarkChanged = 8204;
constexpr Cardinal EventMarksReset = 8206;
constexpr Cardinal EventPlayingFileInfoChanged = 8212;
constexpr Byte CoverOpenRequestFlags = 82;
constexpr char16_t SUpdateTagsMessage[] = u"ORVO-Event-UpdateTags";
constexpr char16_t SLocalFileTemplate[] = u".:: %L :: %R - %T :: %E :: %H, %B, %S ::.";
constexpr char16_t SURLTemplate[] = u"[URL] %IF(%R,%R - %T,%T) <%H, %C, %B>";
constexpr char16_t SCoverFolder[] = u"orvo3se-cover";

constexpr char16_t SFileInfoPinFileInfo[] = u"FileInfo";
constexpr char16_t SFileInfoPinCoverArt[] = u"CoverArt";
constexpr char16_t SFileInfoPinMark[] = u"Mark";
// InfoChanged announces these after a load. CoverArt is announced apart, by AlbumArtChanged,
// because the picture can arrive later than the tags.
const char16_t* const SFileInfoChangedPins[] = {u"Bitrate", u"SampleRate", u"FileInfo",
                                                u"Source",  u"Mark",       u"MarkAvailable"};
// Pins whose accessibility or text follows the loaded file. ActionClose is not among them, as it
// is accessible with or without one.
const char16_t* const SQuickFileInfoActionPins[] = {u"ActionCopyFile", u"ActionCopyInfo", u"ActionEditInfo",
                                                    u"FileName"};

TPYXProviderPlayingFileInfo* GPlayingFileInfo = nullptr;

// The cast is unchecked. It holds because the constructors below create these services with a
// file-information provider as owner.
TPYXProviderFileInfo* FileInfoOf(TComponent* AOwner) { return static_cast<TPYXProviderFileInfo*>(AOwner); }

// The name the file manager resolves for the provider's file.
UnicodeString ResolvedFileName(TPYXProviderFileInfo* AProvider)
{
    const UnicodeString& name = AProvider->FileInfo()->FileName();
    // Without a file manager the stored name is used as it is.
    return FileManagerAssigned() ? FileManagerInstance()->GetAudioSourcePath(name) : name;
}

// Whole seconds as "hh:mm:ss".
UnicodeString SecondsText(Cardinal ASeconds)
{
    // Pads to two digits but does not cut longer numbers, so hours may run past 99. For 3725
    // seconds, 3725 / 3600 = 1, 3725 / 60 % 60 = 62 % 60 = 2 and 3725 % 60 = 5, which gives
    // "01:02:05".
    auto two = [](Cardinal AValue) { return (AValue < 10 ? u"0" : u"") + IntToStr(Int64(AValue)); };
    return two(ASeconds / 3600) + u":" + two(ASeconds / 60 % 60) + u":" + two(ASeconds % 60);
}

} // namespace

// --- Services of every file-information provider --------------------------------

class TPYXProviderFileInfoBitrateService : public TPYXBindingProviderCustomService,
                                           public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderFileInfoBitrateService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override { return Integer(FileInfoOf(Owner())->FileInfo()->StreamInfo.BitRate); }
};

class TPYXProviderFileInfoDurationService : public TPYXBindingProviderCustomService,
                                            public virtual IPYXBindingServiceDataInteger,
                                            public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXProviderFileInfoDurationService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override { return Integer(Seconds()); }
    void DataGetAsText(UnicodeString& AText) override { AText = SecondsText(Seconds()); }

private:
    // Duration is in milliseconds and the division drops the rest, so 59999 counts as 59 seconds.
    // The number and the text of the pin both start from this value.
    Cardinal Seconds() const { return FileInfoOf(Owner())->FileInfo()->StreamInfo.Duration / 1000; }
};

class TPYXProviderFileInfoFreqService : public TPYXBindingProviderCustomService,
                                        public virtual IPYXBindingServiceDataInteger,
                                        public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXProviderFileInfoFreqService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // Whole kilohertz with the rest cut off: 44100 gives 44.
    Integer DataGetAsInteger() override { return Integer(FileInfoOf(Owner())->FileInfo()->StreamInfo.SampleRate / 1000); }
    void DataGetAsText(UnicodeString& AText) override
    {
        // Pads with zeros to at least three characters: 44 becomes "044", while 192 stays "192".
        AText = IntToStr(Int64(DataGetAsInteger()));
        if (AText.size() < 3)
            AText.insert(0, 3 - AText.size(), u'0');
    }
};

class TPYXProviderFileInfoMarkService : public TPYXBindingProviderCustomService,
                                        public virtual IPYXBindingServiceRating,
                                        public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderFileInfoMarkService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // A mark the library set itself is not the user's.
    Single RatingGet(bool& AUserSet) override
    {
        bool automatic = false;
        const Single mark = FileInfoOf(Owner())->GetMark(automatic);
        AUserSet = !automatic;
        return mark;
    }
    void RatingSet(Single AValue) override { FileInfoOf(Owner())->SetMark(AValue); }
    // Halves to the even neighbour, within 0..5.
    Integer DataGetAsInteger() override
    {
        // GetMark can return -1 when no file is loaded, which the clamp turns into 0. Under the
        // default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
        bool automatic = false;
        const Single mark = std::nearbyint(FileInfoOf(Owner())->GetMark(automatic));
        return Integer(std::clamp(mark, 0.0f, 5.0f));
    }
};

class TPYXProviderFileInfoMarkAvailableService : public TPYXBindingProviderCustomService,
                                                 public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXProviderFileInfoMarkAvailableService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    bool DataGetAsBoolean() override
    {
        TPYXProviderFileInfo* provider = FileInfoOf(Owner());
        // A mark needs a statistics library to be kept in and a file that is not a URL. The
        // manager's presence is tested first, before its instance is used.
        return FileManagerAssigned() && FileManagerInstance()->HasStatisticsLibrary() && provider->HasFile() &&
               !provider->IsURL();
    }
};

class TPYXProviderFileInfoSourceService : public TPYXBindingProviderCustomService,
                                          public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderFileInfoSourceService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override { return FileInfoOf(Owner())->IsURL() ? 2 : 0; }
};

class TPYXProviderFileInfoAlbumArtService : public TPYXBindingProviderCustomService,
                                            public virtual IPYXBindingServiceActionAccessibility,
                                            public virtual IPYXBindingServiceImage,
                                            public virtual IPYXBindingServiceAction,
                                            public virtual IORVOAlbumArtReceiver {
    DECLARE_CLASS(TPYXProviderFileInfoAlbumArtService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;

    // While no picture is held, the press and the drawing both report themselves unavailable, and
    // Execute returns early for the same reason.
    bool IsAccessible() override { return FileInfoOf(Owner())->AlbumArt() != nullptr; }
    bool ImageIsAvailable() override { return IsAccessible(); }
    // The provider keeps one picture for all sizes and ImageDraw hands it the rectangle, so a new
    // size needs no new request.
    void ImageDisplaySizeChanged() override {}
    void ImageDraw(HDC DC, const TRect& R) override
    {
        if (IORVOImage* image = FileInfoOf(Owner())->AlbumArt())
            image->Draw(DC, R, ORVOImageDrawFill, nullptr);
    }
    // The cover's own file when it has one; else what the manager answers,
    // written to a private file.
    void Execute() override
    {
        TPYXProviderFileInfo* provider = FileInfoOf(Owner());
        IORVOImage* image = provider->AlbumArt();
        if (!image)
            return;
        const UnicodeString coverFile = TORVOImageHelper::GetFileName(image);
        // The name alone is not enough: the file may have been moved or deleted since the picture
        // was loaded, and then the request below is used instead.
        if (!coverFile.empty() && FileExists(coverFile)) {
            ShellOpen(coverFile);
            return;
        }
        // The service itself is the receiver, so the answer goes to ReceiveAlbumArt below and not
        // to the provider's receiver; the displayed cover is left as it is.
        AlbumArtManager()->RequestAlbumArt(provider->FileInfo(), this, CoverOpenRequestFlags);
    }
    void ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AContainer) override
    {
        TPYXProviderFileInfo* provider = FileInfoOf(Owner());
        const UnicodeString& track = provider->FileInfo()->FileName();
        UnicodeString written;
        // Data in a recognised format is written byte for byte with the matching extension. A
        // missing container counts as unknown and leads to the branch that encodes a picture as
        // PNG, taking the provider's own cover when the answer brought no image.
        const TKUBImageFormat format =
            AContainer ? TKUBImageFormatHelper::GetFormat(AContainer->GetData(), AContainer->GetDataSize()) : kifUnknown;
        if (format != kifUnknown)
            written = WriteCoverFile(track, TKUBImageFormatHelper::GetExt(format), AContainer->GetData(),
                                     AContainer->GetDataSize());
        else if (IORVOImage* image = AImage ? AImage : provider->AlbumArt()) {
            const TComPtr<IKUBImageContainer> png = TORVOImageContainerHelper::FromImage(image, kifPNG);
            // A failed or empty encoding ends here, so no empty file is created or opened.
            if (!png || png->GetDataSize() == 0)
                return;
            written = WriteCoverFile(track, u".png", png->GetDataPtr(), png->GetDataSize());
        }
        // The name is still empty when there was neither usable data nor a picture. A failed write
        // raises in WriteCoverFile, so a partly written cover is not opened.
        if (!written.empty())
            ShellOpen(written);
    }
};

// --- Services of the quick file information -------------------------------------

// Named by its pin; always there, does nothing.
class TORVOSEQuickFileInfoProviderServiceAction : public TPYXBindingProviderCustomService,
                                                  public virtual IPYXBindingServiceHint,
                                                  public virtual IPYXBindingServiceActionAccessibility,
                                                  public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceAction, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    UnicodeString GetHint() override
    {
        // One class serves several pins, so it has no text of its own and asks the provider under
        // which pin it was registered.
        return static_cast<TPYXCustomProvider*>(Owner())->Provider()->PinByService(this);
    }
    bool IsAccessible() override { return true; }
    // Derived actions override Run and not Execute, so the work and its answer stay in one place;
    // the answer is dropped here.
    void Execute() override { Run(); }
    // Whether the action could run.
    virtual bool Run() { return IsAccessible(); }

protected:
    TPYXProviderFileInfo* Provider() const { return FileInfoOf(Owner()); }
};

using TORVOSEQuickFileInfoProviderServiceActionClose = TORVOSEQuickFileInfoProviderServiceAction;

class TORVOSEQuickFileInfoProviderServiceActionCopyInfo : public TORVOSEQuickFileInfoProviderServiceAction {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionCopyInfo, TORVOSEQuickFileInfoProviderServiceAction)
public:
    using TORVOSEQuickFileInfoProviderServiceAction::TORVOSEQuickFileInfoProviderServiceAction;
    // A URL is enough here, while copying the file itself rules one out.
    bool IsAccessible() override { return Provider()->HasFile(); }
};

class TORVOSEQuickFileInfoProviderServiceActionEditInfo
    : public TORVOSEQuickFileInfoProviderServiceActionCopyInfo {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionEditInfo, TORVOSEQuickFileInfoProviderServiceActionCopyInfo)
public:
    using TORVOSEQuickFileInfoProviderServiceActionCopyInfo::TORVOSEQuickFileInfoProviderServiceActionCopyInfo;
};

// The resolved file as a one-file list on the clipboard.
class TORVOSEQuickFileInfoProviderServiceActionCopyFile : public TORVOSEQuickFileInfoProviderServiceAction {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionCopyFile, TORVOSEQuickFileInfoProviderServiceAction)
public:
    using TORVOSEQuickFileInfoProviderServiceAction::TORVOSEQuickFileInfoProviderServiceAction;
    bool IsAccessible() override { return Provider()->HasFile() && !Provider()->IsURL(); }
    bool Run() override
    {
        // The answer tells whether the action applied, not whether something was copied: if the
        // resolved file is not on disk, the clipboard is left alone and the answer is still true.
        if (!IsAccessible())
            return false;
        const UnicodeString file = ResolvedFileName(Provider());
        if (FileExists(file)) {
            TNUXStringList files;
            files.Add(file);
            CopyFilesToClipboard(&files);
        }
        return true;
    }
};

// The file's name without its folder; the hint is the whole path.
class TORVOSEQuickFileInfoProviderServiceActionFileName : public TORVOSEQuickFileInfoProviderServiceActionCopyFile,
                                                          public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionFileName, TORVOSEQuickFileInfoProviderServiceActionCopyFile)
public:
    using TORVOSEQuickFileInfoProviderServiceActionCopyFile::TORVOSEQuickFileInfoProviderServiceActionCopyFile;
    UnicodeString GetHint() override { return ResolvedFileName(Provider()); }
    // The base class would copy the file; this override keeps a press on the name from touching
    // the clipboard.
    bool Run() override { return IsAccessible(); }
    void DataGetAsText(UnicodeString& AText) override
    {
        const UnicodeString file = ResolvedFileName(Provider());
        // Either slash or a drive colon ends the folder part, so "C:\Music\a.mp3" and
        // "/music/a.mp3" both give "a.mp3". A name with none of them is returned whole.
        const size_t last = file.find_last_of(u":\\/");
        AText = last == UnicodeString::npos ? file : file.substr(last + 1);
    }
};

IMPLEMENT_CLASS(TPYXProviderFileInfo, [](TClassBuilder<TPYXProviderFileInfo>& c) {
    c.Implements<IPYXBindingServiceDataTextEx>();
    c.Implements<IORVOMessageHook>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoAlbumArtReceiver,
                [](TClassBuilder<TPYXProviderFileInfoAlbumArtReceiver>& c) { c.Implements<IORVOAlbumArtReceiver>(); })
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfo)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProvider,
                [](TClassBuilder<TORVOSEQuickFileInfoProvider>& c) { c.Implements<IPYXBindingClient>(); })
IMPLEMENT_CLASS(TPYXProviderFileInfoBitrateService, [](TClassBuilder<TPYXProviderFileInfoBitrateService>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoDurationService, [](TClassBuilder<TPYXProviderFileInfoDurationService>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXBindingServiceDataText>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoFreqService, [](TClassBuilder<TPYXProviderFileInfoFreqService>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXBindingServiceDataText>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoMarkService, [](TClassBuilder<TPYXProviderFileInfoMarkService>& c) {
    c.Implements<IPYXBindingServiceRating>();
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoMarkAvailableService,
                [](TClassBuilder<TPYXProviderFileInfoMarkAvailableService>& c) {
                    c.Implements<IPYXBindingServiceDataBoolean>();
                })
IMPLEMENT_CLASS(TPYXProviderFileInfoSourceService, [](TClassBuilder<TPYXProviderFileInfoSourceService>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoAlbumArtService, [](TClassBuilder<TPYXProviderFileInfoAlbumArtService>& c) {
    c.Implements<IPYXBindingServiceActionAccessibility>();
    c.Implements<IPYXBindingServiceImage>();
    c.Implements<IPYXBindingServiceAction>();
    c.Implements<IORVOAlbumArtReceiver>();
})
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceAction,
                [](TClassBuilder<TORVOSEQuickFileInfoProviderServiceAction>& c) {
                    c.Implements<IPYXBindingServiceHint>();
                    c.Implements<IPYXBindingServiceActionAccessibility>();
                    c.Implements<IPYXBindingServiceAction>();
                })
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionCopyInfo)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionEditInfo)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionCopyFile)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionFileName,
                [](TClassBuilder<TORVOSEQuickFileInfoProviderServiceActionFileName>& c) {
                    // Only the added interface is listed; hint, accessibility and action are
                    // registered with the base action.
                    c.Implements<IPYXBindingServiceDataText>();
                })

// --- TPYXProviderFileInfo -----------------------------------------------------------

TPYXProviderFileInfo::TPYXProviderFileInfo(TComponent* AOwner)
    : TPYXCustomProvider(AOwner), FFileInfo(std::make_unique<TKUBFileInfo>())
{
    // The provider serves this pin itself; the others get service objects that it owns.
    Provider()->RegisterService(SFileInfoPinFileInfo, this);
    Provider()->RegisterService(u"Bitrate", New<TPYXProviderFileInfoBitrateService>(this));
    Provider()->RegisterService(u"Duration", New<TPYXProviderFileInfoDurationService>(this));
    Provider()->RegisterService(SFileInfoPinCoverArt, New<TPYXProviderFileInfoAlbumArtService>(this));
    Provider()->RegisterService(u"SampleRate", New<TPYXProviderFileInfoFreqService>(this));
    Provider()->RegisterService(SFileInfoPinMark, New<TPYXProviderFileInfoMarkService>(this));
    Provider()->RegisterService(u"MarkAvailable", New<TPYXProviderFileInfoMarkAvailableService>(this));
    Provider()->RegisterService(u"Source", New<TPYXProviderFileInfoSourceService>(this));
    // There may be no dispatcher, or the hook may be refused. FHooked records success, so the
    // destructor undoes only a hook that was made.
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        FHooked = dispatcher->Hook(this) == S_OK;
}

TPYXProviderFileInfo::~TPYXProviderFileInfo()
{
    // Unhooked first, so that no core message reaches a provider that is being destroyed.
    if (FHooked)
        if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
            dispatcher->Unhook(this);
    std::lock_guard lock(FLock);
    // Detach cuts the receiver's link to this provider, so an answer that comes later ends at the
    // FProvider test in the receiver.
    if (FReceiver)
        FReceiver->Detach();
}

bool TPYXProviderFileInfo::IsURL() const { return WideIsURL(FFileInfo->FileName()); }

void TPYXProviderFileInfo::LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo) { LoadFileInfo(AInfo, nullptr, true); }

void TPYXProviderFileInfo::LoadFileInfoFromProvider(TPYXProviderFileInfo* AProvider)
{
    // The cover is taken over together with the data and no request is made, even when the source
    // has no picture. A source without a file clears this provider.
    if (AProvider->HasFile())
        LoadFileInfo(AProvider->FileInfo(), AProvider->AlbumArt(), false);
    else
        LoadFileInfo(nullptr, nullptr, true);
}

void TPYXProviderFileInfo::CancelRequest()
{
    // The receiver, not FRequest, tells whether a request is open: when the manager answers inside
    // RequestAlbumArt, FReceiver is already cleared by the time FRequest gets the returned number.
    if (!FReceiver)
        return;
    // Detached before the manager is told, so that an answer given during the cancelling is
    // dropped. LoadFileInfo holds FLock when it calls this.
    FReceiver->Detach();
    const TORVOAlbumArtRequest request = std::exchange(FRequest, 0);
    FReceiver.Reset();
    AlbumArtManager()->CancelRequest(request);
}

void TPYXProviderFileInfo::LoadFileInfo(TKUBCustomFileInfo* AInfo, IORVOImage* AAlbumArt, bool ARequestAlbumArt)
{
    // Held for the whole load, notifications included. The manager may answer on this thread
    // before RequestAlbumArt returns, and ReceiveAlbumArt then takes FLock again, so it must be a
    // lock that one thread can take twice.
    std::lock_guard lock(FLock);
    CancelRequest();
    // A negative mark means not read yet; GetMark fetches it on first use.
    FMark = -1;
    // AInfo must not be this provider's own FFileInfo, which is cleared before the copy. A null
    // AInfo leaves the provider empty, and the pins are still announced.
    FFileInfo->Clear();
    FFileInfo->SetFileName({});
    bool requested = false;
    if (AInfo) {
        FFileInfo->Assign(AInfo);
        // Fills an empty title from the file name, so that text built from the title is not blank
        // for an untagged file.
        if (FFileInfo->Title().empty())
            FFileInfo->SetTitle(GetFileDisplayName(FFileInfo->FileName()));
        if (!AAlbumArt && ARequestAlbumArt) {
            // Stored before the request is made, because ReceiveAlbumArt compares against
            // FReceiver and would otherwise reject an immediate answer.
            FReceiver = New<TPYXProviderFileInfoAlbumArtReceiver>(this);
            requested = true;
            // The preview's manager answers before it returns.
            FRequest = AlbumArtManager()->RequestAlbumArt(FFileInfo.get(), FReceiver.Get(), FAlbumArtRequestFlags);
        }
    }
    InfoChanged();
    // After a request the picture is left to ReceiveAlbumArt, which may already have set it;
    // storing AAlbumArt, null in that case, would wipe it out. Until the answer comes, FAlbumArt
    // keeps the earlier picture.
    if (!requested) {
        FAlbumArt = AAlbumArt;
        AlbumArtChanged();
    }
}

void TPYXProviderFileInfo::ReceiveAlbumArt(TPYXProviderFileInfoAlbumArtReceiver* AReceiver, IORVOImage* AImage)
{
    std::lock_guard lock(FLock);
    // An answer to a request that a newer load has replaced comes with another receiver and must
    // not overwrite the newer cover.
    if (AReceiver != FReceiver.Get())
        return;
    FReceiver->Detach();
    FReceiver.Reset();
    FRequest = 0;
    FAlbumArt = AImage;
    AlbumArtChanged();
}

UnicodeString TPYXProviderFileInfo::FormatFileInfo(const UnicodeString& ATemplate)
{
    UnicodeString text;
    if (HasFile())
        FileInfoFormat(ATemplate, FFileInfo.get(), FFormattingOption + 1, text);
    return text;
}

Single TPYXProviderFileInfo::GetMark(bool& AIsSetAutomatically)
{
    // The manager is asked once and the result kept until MarkChanged or a new load sets FMark
    // back to -1. A failed lookup is kept too, as 0 and not automatic, so it is not repeated on
    // each query.
    if (FMark < 0 && HasFile()) {
        bool setByUser = false;
        if (FileManagerAssigned() && FileManagerInstance()->FileGetMark(FFileInfo->FileName(), FMark, setByUser))
            FMarkSetAutomatically = !setByUser;
        else {
            FMark = 0;
            FMarkSetAutomatically = false;
        }
    }
    AIsSetAutomatically = FMarkSetAutomatically;
    return FMark;
}

void TPYXProviderFileInfo::SetMark(Single AValue)
{
    bool automatic = false;
    const Single current = GetMark(automatic);
    // An equal value is still sent when the present mark is automatic: choosing 4 over an
    // automatic 4 is passed on, choosing 4 over the user's own 4 is not. FMark is not changed
    // here; a mark message or a new load makes it be read again.
    if (HasFile() && (AValue != current || automatic) && FileManagerAssigned())
        FileManagerInstance()->FileSetMark(FFileInfo->FileName(), AValue);
}

void TPYXProviderFileInfo::MarkChanged()
{
    // The cached value is dropped before the pins are announced, because a control may read the
    // mark as soon as it is told. On the playing provider the FileInfo pin also makes quick
    // providers reload.
    FMark = -1;
    Provider()->NotifyPinChanged(SFileInfoPinMark);
    Provider()->NotifyPinChanged(SFileInfoPinFileInfo);
}

void TPYXProviderFileInfo::CoreMessage(Cardinal AMessage, Integer, void* AParam2, HRESULT&)
{
    // A reset concerns all files, so no name is compared. A single change carries the file's name
    // in AParam2 and is passed over when that is null, when no file is loaded or when the names
    // differ by more than case.
    if (AMessage == EventMarksReset)
        MarkChanged();
    else if (AMessage == EventFileMarkChanged && AParam2 && HasFile() &&
             SameText(static_cast<const char16_t*>(AParam2), FFileInfo->FileName()))
        MarkChanged();
}

void TPYXProviderFileInfo::InfoChanged()
{
    for (const char16_t* pin : SFileInfoChangedPins)
        Provider()->NotifyPinChanged(pin);
}

void TPYXProviderFileInfo::AlbumArtChanged() { Provider()->NotifyPinChanged(SFileInfoPinCoverArt); }

void TPYXProviderFileInfoAlbumArtReceiver::ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AContainer)
{
    // A detached receiver drops its answer here.
    if (!FProvider)
        return;
    const TComPtr<IORVOImage> image = TORVOImageHelper::GetImage(AImage, AContainer);
    TComPtr<TPYXProviderFileInfoAlbumArtReceiver> self(this); // the provider lets go of it
    FProvider->ReceiveAlbumArt(this, image.Get());
}

// --- TPYXProviderPlayingFileInfo ----------------------------------------------------

TPYXProviderPlayingFileInfo::TPYXProviderPlayingFileInfo(TComponent* AOwner) : TPYXProviderFileInfo(AOwner)
{
    // The dispatcher hands out the number for this name at run time, so it is kept in a field and
    // not as a constant like the events above.
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        FUpdateTagsMessage = dispatcher->New(SUpdateTagsMessage);
}

void TPYXProviderPlayingFileInfo::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    // Zero means that no number was obtained, so it must not match a message that happens to be 0.
    // Other messages go to the base class, which handles the marks.
    if (AMessage != FUpdateTagsMessage || FUpdateTagsMessage == 0) {
        TPYXProviderFileInfo::CoreMessage(AMessage, AParam1, AParam2, AResult);
        return;
    }
    // Set before loading, because FormatFileInfo uses the option when the load rebuilds the
    // running line.
    SetFormattingOption(AParam1);
    // While the count is above zero, InfoChanged and AlbumArtChanged send no core event, so a load
    // that the core started is not reported back to it. A cover that arrives after the load is
    // reported.
    ++FUpdateCount;
    try {
        LoadFileInfoFromTag(static_cast<TKUBCustomFileInfo*>(AParam2));
    } catch (...) {
        // Without this a failed load would leave the count raised and silence the core events from
        // then on.
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
}

void TPYXProviderPlayingFileInfo::LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo)
{
    TPYXProviderFileInfo::LoadFileInfoFromTag(AInfo);
    // The text is formatted from FFileInfo, so the load has to come first.
    UpdateRunningLine();
}

void TPYXProviderPlayingFileInfo::UpdateRunningLine()
{
    // FormatFileInfo answers an empty text when no file is loaded, so unloading also empties the
    // running line.
    RunningLineController()->SetText(FormatFileInfo(IsURL() ? SURLTemplate : SLocalFileTemplate));
}

void TPYXProviderPlayingFileInfo::InfoChanged()
{
    TPYXProviderFileInfo::InfoChanged();
    if (FUpdateCount == 0)
        CoreSendMessage(EventPlayingFileInfoChanged, 0, nullptr);
}

void TPYXProviderPlayingFileInfo::AlbumArtChanged()
{
    TPYXProviderFileInfo::AlbumArtChanged();
    if (FUpdateCount == 0)
        CoreSendMessage(EventPlayingFileInfoChanged, 0, nullptr);
}

TPYXProviderPlayingFileInfo* PlayingFileInfo() { return GPlayingFileInfo; }

const TUnit PYXProvidersFileInfoUnit{"PYX.Providers.FileInfo",
                                     [] {
                                         // Created without an owner, so the shutdown step below
                                         // frees it. That step clears the global before the object
                                         // is destroyed, so PlayingFileInfo answers null from then
                                         // on and a quick provider destroyed later skips
                                         // ListenerRemove.
                                         GPlayingFileInfo = New<TPYXProviderPlayingFileInfo>(nullptr);
                                         GPlayingFileInfo->SetName(u"prvPlayingFileInfo");
                                     },
                                     [] { Free(std::exchange(GPlayingFileInfo, nullptr)); }};

// --- TORVOSEQuickFileInfoProvider ---------------------------------------------------

TORVOSEQuickFileInfoProvider::TORVOSEQuickFileInfoProvider(TComponent* AOwner) : TPYXProviderFileInfo(AOwner)
{
    // The action pins are registered before the first load, whose InfoChanged announces them.
    Provider()->RegisterService(u"ActionClose", New<TORVOSEQuickFileInfoProviderServiceActionClose>(this));
    Provider()->RegisterService(u"ActionCopyFile", New<TORVOSEQuickFileInfoProviderServiceActionCopyFile>(this));
    Provider()->RegisterService(u"ActionCopyInfo", New<TORVOSEQuickFileInfoProviderServiceActionCopyInfo>(this));
    Provider()->RegisterService(u"ActionEditInfo", New<TORVOSEQuickFileInfoProviderServiceActionEditInfo>(this));
    Provider()->RegisterService(u"FileName", New<TORVOSEQuickFileInfoProviderServiceActionFileName>(this));
    if (TPYXProviderPlayingFileInfo* playing = PlayingFileInfo()) {
        playing->ListenerAdd(this);
        // Listening covers only later changes, so the present data is copied at once.
        LoadFileInfoFromProvider(playing);
    }
}

TORVOSEQuickFileInfoProvider::~TORVOSEQuickFileInfoProvider()
{
    // The playing provider may already be gone at shutdown. Otherwise the listener has to be
    // removed here, or a later pin change would call a destroyed object.
    if (TPYXProviderPlayingFileInfo* playing = PlayingFileInfo())
        playing->ListenerRemove(this);
}

void TORVOSEQuickFileInfoProvider::PinChanged(TComponent* AProvider, const UnicodeString& APin)
{
    // InfoChanged announces six pins for one load; reacting to FileInfo alone copies the data once
    // instead of six times.
    if (AProvider == PlayingFileInfo() && SameText(APin, SFileInfoPinFileInfo))
        LoadFileInfoFromProvider(PlayingFileInfo());
}

void TORVOSEQuickFileInfoProvider::InfoChanged()
{
    TPYXProviderFileInfo::InfoChanged();
    for (const char16_t* pin : SQuickFileInfoActionPins)
        Provider()->NotifyPinChanged(pin);
}

// --- The cover's file ---------------------------------------------------------------

UnicodeString WriteCoverFile(const UnicodeString& ATrackFileName, const UnicodeString& AExt, const void* AData,
                             Integer ASize)
{
    // When nothing usable is left of the track's name, a new GUID takes its place. A track
    // "/music/Song.flac" with ".png" gives "Song.png" in the private folder; AExt must carry its
    // dot.
    UnicodeString base = WideValidateFileName(WideExtractFileNameWithoutExt(ATrackFileName));
    if (base.empty())
        base = CreateGUIDString();
    const UnicodeString fileName = GetPrivateTempPath(SCoverFolder) + base + AExt;
    const int fd = CreateFileExclusive(fileName);
    const char* bytes = static_cast<const char*>(AData);
    Integer left = ASize;
    // One write may take fewer bytes than asked, so the rest is sent again: of 100000 bytes, 65536
    // taken leave 34464 for the next turn. With a size of zero the loop is skipped and the file
    // stays empty.
    while (left > 0) {
        const ssize_t written = write(fd, bytes, size_t(left));
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since the loop would otherwise never advance.
        if (written <= 0) {
            // Saved first, because closing and deleting can change errno before the error is
            // raised. The partial file is deleted so that no damaged cover stays behind.
            const int error = errno;
            close(fd);
            DeleteFile(fileName);
            RaiseLastOSError(error, u"Writing " + fileName);
        }
        bytes += written;
        left -= Integer(written);
    }
    close(fd);
    return fileName;
}

} // namespace v3
