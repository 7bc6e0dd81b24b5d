/*
 * Keeps a copy of the current track's file information and serves it to skin pins as text,
 * numbers, a cover image and a rating. LoadFileInfo replaces that state under FLock and may start
 * searches for cover and lyrics, whose receivers deliver on the main thread through SetAlbumArt
 * and SetLyrics. The receiver fields tell whether a search is still pending, and so who has to
 * announce the cover. The rating is read from the file manager on demand and cached until a load
 * or a core message resets it. The service classes at the end work out their values from the
 * provider on each read.
 */
#include "SkinEngine/Providers/PYX.Providers.FileInfo.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXProviderFileInfoAlbumArtReceiver, [](TClassBuilder<TPYXProviderFileInfoAlbumArtReceiver>& c) {
    c.Implements<IORVOAlbumArtReceiver>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoLyricsReceiver, [](TClassBuilder<TPYXProviderFileInfoLyricsReceiver>& c) {
    c.Implements<IORVOLyricsReceiver>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfo, [](TClassBuilder<TPYXProviderFileInfo>& c) {
    c.Implements<IPYXBindingServiceDataTextEx>();
    c.Implements<IORVOMessageHook>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoBitrateService, [](TClassBuilder<TPYXProviderFileInfoBitrateService>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoDurationService, [](TClassBuilder<TPYXProviderFileInfoDurationService>& c) {
    c.Implements<IPYXBindingServiceDataText>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoFreqService, [](TClassBuilder<TPYXProviderFileInfoFreqService>& c) {
    c.Implements<IPYXBindingServiceDataText>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoSourceService)
IMPLEMENT_CLASS(TPYXProviderFileInfoAlbumArtService, [](TClassBuilder<TPYXProviderFileInfoAlbumArtService>& c) {
    c.Implements<IPYXBindingServiceAction>();
    c.Implements<IPYXBindingServiceAccessibility>();
    c.Implements<IPYXBindingServiceImage>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoMarkService, [](TClassBuilder<TPYXProviderFileInfoMarkService>& c) {
    c.Implements<IPYXBindingServiceRating>();
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderFileInfoMarkAvailableService,
                [](TClassBuilder<TPYXProviderFileInfoMarkAvailableService>& c) {
                    c.Implements<IPYXBindingServiceDataBoolean>();
                })

// --- Receivers -------------------------------------------------------------------------
//
// Results may come from a worker. They are applied on the main thread, where
// the provider's controls live and where a cancel releases the receiver, so
// a result that arrives after a cancel finds no owner and changes nothing.

void TPYXProviderFileInfoAlbumArtReceiver::ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AImageContainer)
{
    // Taken on the calling thread, before the switch to the main one: the closure below then holds
    // a reference to the image and has no need of the container.
    TComPtr<IORVOImage> image = TORVOImageHelper::GetImage(AImage, AImageContainer);
    if (IsMainThread()) {
        if (TPYXProviderFileInfo* owner = Owner())
            owner->SetAlbumArt(image.Get());
        return;
    }
    // Keeps the receiver alive until the posted call has run, even if the provider drops its own
    // reference in the meantime.
    TComPtr<TPYXProviderFileInfoAlbumArtReceiver> self(this);
    TNUXMainThread::RunPostponed([self, image] {
        if (TPYXProviderFileInfo* owner = self->Owner())
            owner->SetAlbumArt(image.Get());
    });
}

void TPYXProviderFileInfoLyricsReceiver::DoReceive(TKUBSubTitles* ALyrics)
{
    if (IsMainThread()) {
        if (TPYXProviderFileInfo* owner = Owner())
            owner->SetLyrics(ALyrics);
        return;
    }
    // The search's own object goes with its task: the main thread gets a copy.
    std::shared_ptr<TKUBSubTitles> copy(New<TKUBSubTitles>(), [](TKUBSubTitles* AObject) { Free(AObject); });
    // With no lyrics the copy stays empty, and SetLyrics ends up with empty lyrics just as it does
    // for null on the main thread.
    if (ALyrics)
        copy->Assign(ALyrics);
    TComPtr<TPYXProviderFileInfoLyricsReceiver> self(this);
    TNUXMainThread::RunPostponed([self, copy] {
        if (TPYXProviderFileInfo* owner = self->Owner())
            owner->SetLyrics(copy.get());
    });
}

// --- TPYXProviderFileInfo --------------------------------------------------------------

TPYXProviderFileInfo::TPYXProviderFileInfo(TComponent* AOwner)
    : TPYXCustomProvider(AOwner), FFileInfo(New<TORVOFileInfo>()), FLock(New<TNUXCriticalSection>(this, u"Lock")),
      FLyrics(New<TKUBSubTitles>())
{
    Helper()->RegisterService(u"FileInfo", this);
    Helper()->RegisterService(u"Bitrate", New<TPYXProviderFileInfoBitrateService>(this));
    Helper()->RegisterService(u"Duration", New<TPYXProviderFileInfoDurationService>(this));
    Helper()->RegisterService(u"CoverArt", New<TPYXProviderFileInfoAlbumArtService>(this));
    Helper()->RegisterService(u"SampleRate", New<TPYXProviderFileInfoFreqService>(this));
    Helper()->RegisterService(u"Mark", New<TPYXProviderFileInfoMarkService>(this));
    Helper()->RegisterService(u"MarkAvailable", New<TPYXProviderFileInfoMarkAvailableService>(this));
    Helper()->RegisterService(u"Source", New<TPYXProviderFileInfoSourceService>(this));
    // Hooked last, when the services and the members set up above exist, because a core message
    // may notify pins or take the lock at once.
    PYXCoreHook(this);
}

TPYXProviderFileInfo::~TPYXProviderFileInfo()
{
    // The order matters: first no more core messages, then the searches are cancelled under the
    // lock, and only after that are the objects freed that a late result would write to.
    PYXCoreUnhook(this);
    {
        std::lock_guard lock(*FLock);
        CancelAlbumArtSearch();
        CancelLyricsSearch();
    }
    // The block above has ended by now, so the lock is no longer held when it is destroyed.
    Free(FLock);
    Free(FFileInfoFormatter);
    Free(FFileInfo);
    Free(FLyrics);
}

TORVOFileInfoFormatter* TPYXProviderFileInfo::Formatter()
{
    // Made on first use: the virtual CreateFormatter lets a subclass bring
    // its own.
    if (!FFileInfoFormatter)
        FFileInfoFormatter = CreateFormatter();
    return FFileInfoFormatter;
}

TORVOFileInfoFormatter* TPYXProviderFileInfo::CreateFormatter() { return New<TORVOFileInfoFormatter>(); }

void TPYXProviderFileInfo::DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText)
{
    AText = FormatFileInfo(AFormatLine);
}

UnicodeString TPYXProviderFileInfo::FormatFileInfo(const UnicodeString& AFormatLine)
{
    // Held through the whole evaluation, because the formatter reads FFileInfo while LoadFileInfo
    // could be replacing its content.
    std::lock_guard lock(*FLock);
    if (!FileInfoAssigned())
        return {};
    // FFileIndex counts from 0 and the formatter is given a number from 1, so the first file is 1.
    return Formatter()->Evaluate(AFormatLine, FFileInfo, FFileIndex + 1, FFileFormat);
}

void TPYXProviderFileInfo::NotifyPin(const UnicodeString& APinName) { Helper()->NotifyPinChanged(APinName); }

void TPYXProviderFileInfo::NotifyAlbumArtChanging()
{
    TPYXBindingClients* clients = Helper()->Clients();
    if (!clients)
        return;
    // Tells only those clients that handle images; the others are passed over.
    clients->Enum([](IPYXBindingClient* AClient) {
        TComPtr<IPYXBindingClientImage> image;
        if (Supports(AClient, image))
            image->ImageChanging();
    });
}

void TPYXProviderFileInfo::CancelAlbumArtSearch()
{
    if (!FAlbumArtReceiver)
        return;
    FAlbumArtReceiver->Release();
    // The handle is saved because the fields are reset before the manager is called. Whatever runs
    // during that call already finds no search pending.
    const TORVOAlbumArtRequest request = FAlbumArtRequest;
    FAlbumArtReceiver = nullptr;
    FAlbumArtRequest = 0;
    TComPtr<IORVOAlbumArtManager> manager;
    // Without a core or a manager only the provider's own record of the search is dropped.
    if (TORVOCore* core = CoreInstance(); core && Supports(static_cast<IORVOCore*>(core), manager))
        manager->CancelRequest(request, nullptr);
}

void TPYXProviderFileInfo::CancelLyricsSearch()
{
    if (!FLyricsReceiver)
        return;
    // Same order as for the cover: release the receiver, clear the fields, then cancel the task
    // with the saved handle.
    FLyricsReceiver->Release();
    const TNUXTaskHandle request = FLyricsRequest;
    FLyricsReceiver = nullptr;
    FLyricsRequest = 0;
    TORVOServiceLyrics::CancelSearch(request, false);
}

// Both callers hold FLock and have cancelled earlier searches, so a receiver left at the end means
// that the cover search started here hasn't answered yet. If an image is passed in, no cover
// search starts and the result is false.
bool TPYXProviderFileInfo::RequestExtras(IORVOImage* AImage)
{
    if (!AImage) {
        // The options raise "IORVOAlbumArtManager was not registered"
        // without a manager.
        std::unique_ptr<TORVOAlbumArtManagerSearchOptions, void (*)(TObject*)> options(
            New<TORVOAlbumArtManagerSearchOptions>(), [](TObject* AObject) { Free(AObject); });
        TComPtr<IORVOAlbumArtManager> manager = AlbumArtManager();
        TComPtr<TPYXProviderFileInfoAlbumArtReceiver> receiver(New<TPYXProviderFileInfoAlbumArtReceiver>(this));
        // Stored before the request is made, because the manager may answer during the call.
        // SetAlbumArt then empties this field, the comparison with the local receiver fails, and
        // the handle of a finished request isn't kept.
        FAlbumArtReceiver = receiver;
        const TORVOAlbumArtRequest request =
            manager->RequestAlbumArtForFileInfo(FFileInfo, receiver.Get(), options.get());
        // A manager that answered at once has taken the request back.
        if (FAlbumArtReceiver == receiver)
            FAlbumArtRequest = request;
    }
    // Lyrics that came with the file information are parsed as LRC text and no search is started.
    if (!FFileInfo->Lyrics().empty()) {
        FLyrics->LoadFromText(UnicodeString(FFileInfo->Lyrics()), KUBSubTitlesFormatLRC());
    } else {
        TComPtr<TPYXProviderFileInfoLyricsReceiver> receiver(New<TPYXProviderFileInfoLyricsReceiver>(this));
        // The same arrangement as for the cover: the field is set before the search, and the
        // handle is kept only if no answer has emptied the field by then.
        FLyricsReceiver = receiver;
        const TNUXTaskHandle request = TORVOServiceLyrics::Get(FFileInfo, receiver.Get());
        if (FLyricsReceiver == receiver)
            FLyricsRequest = request;
    }
    return FAlbumArtReceiver != nullptr;
}

void TPYXProviderFileInfo::LoadFileInfo(TKUBCustomFileInfo* AInfo, IORVOImage* AImage, bool ALoadExtras)
{
    bool albumArtPending = false;
    {
        std::lock_guard lock(*FLock);
        // Image clients are told while the old cover is still in place; it is dropped a few lines
        // below.
        NotifyAlbumArtChanging();
        // Both searches end before the data is replaced, so that a result for the previous file
        // can't land in the new one.
        CancelAlbumArtSearch();
        CancelLyricsSearch();
        FAlbumArt = nullptr;
        // A negative value means "not read yet"; ReadMark fetches the mark when someone asks for
        // it.
        FFileMark = -1;
        FLyrics->Clear();
        FFileInfo->Clear();
        FFileInfo->SetFileName({});
        // With no information given, the provider stays cleared, and the pins are still notified
        // below so that controls empty themselves.
        if (AInfo) {
            FFileInfo->Assign(AInfo);
            FAlbumArt = AImage;
            // A file without a title tag gets one made from its file name.
            if (FFileInfo->Title().empty())
                FFileInfo->SetTitle(FileNameToTitle(FFileInfo->FileName()));
            if (ALoadExtras)
                albumArtPending = RequestExtras(AImage);
        }
    }
    // Bound controls read the provider again: outside the lock, so that a
    // worker waiting for it is never held up by them.
    FileInfoChanged();
    // While a cover search is pending, the "CoverArt" notice is left to SetAlbumArt, which sends
    // it when the result arrives.
    if (!albumArtPending)
        CoverArtChanged();
}

void TPYXProviderFileInfo::LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo) { LoadFileInfo(AInfo, nullptr, true); }

void TPYXProviderFileInfo::LoadFileInfoFromProvider(TPYXProviderFileInfo* AProvider)
{
    // Takes over the other provider's data and cover as they are and starts no searches of its
    // own. A null or empty source clears this provider.
    if (AProvider && AProvider->FileInfoAssigned())
        LoadFileInfo(AProvider->FileInfo(), AProvider->AlbumArt(), false);
    else
        LoadFileInfo(nullptr, nullptr, false);
}

void TPYXProviderFileInfo::ReloadAlbumArt()
{
    bool pending = false;
    {
        std::lock_guard lock(*FLock);
        CancelAlbumArtSearch();
        CancelLyricsSearch();
        // Passing no image forces a new cover search. The present cover isn't cleared here, so it
        // remains until SetAlbumArt replaces it.
        pending = RequestExtras(nullptr);
    }
    if (!pending)
        CoverArtChanged();
}

void TPYXProviderFileInfo::SetAlbumArt(IORVOImage* AImage)
{
    {
        // The thread may already hold this lock when a search answers from within RequestExtras,
        // so FLock has to allow re-entry.
        std::lock_guard lock(*FLock);
        // An empty receiver field is also the sign to RequestExtras that the answer has already
        // come. A null image is accepted and leaves the provider without a cover.
        FAlbumArtReceiver = nullptr;
        FAlbumArtRequest = 0;
        FAlbumArt = AImage;
        FFileInfo->ClearAlbumArt();
    }
    CoverArtChanged();
}

void TPYXProviderFileInfo::SetLyrics(TKUBSubTitles* ALyrics)
{
    {
        std::lock_guard lock(*FLock);
        FLyricsReceiver = nullptr;
        FLyricsRequest = 0;
        if (ALyrics)
            FLyrics->Assign(ALyrics);
        else
            FLyrics->Clear();
        // FormatFileInfo evaluates FFileInfo, so the lyrics found are copied there as text. A
        // later ReloadAlbumArt then finds them and parses them instead of searching again.
        FFileInfo->SetLyrics(FLyrics->ToString());
    }
    FileInfoTextChanged();
}

void TPYXProviderFileInfo::AlbumArtDraw(HDC DC, const TRect& R)
{
    // Only the reference is taken under the lock. Drawing runs outside it, so slow painting holds
    // nobody up, and the image stays alive even if the cover is replaced meanwhile.
    TComPtr<IORVOImage> image;
    {
        std::lock_guard lock(*FLock);
        image = FAlbumArt;
    }
    if (image)
        image->Draw(DC, R, ORVOImageDrawFill, nullptr);
}

UnicodeString TPYXProviderFileInfo::AlbumArtFileName()
{
    std::lock_guard lock(*FLock);
    return TORVOImageHelper::GetFileName(FAlbumArt.Get());
}

TSize TPYXProviderFileInfo::AlbumArtSize()
{
    std::lock_guard lock(*FLock);
    Integer width = 0, height = 0;
    // A missing cover and a failed size query both give 0 by 0.
    if (!FAlbumArt || FAlbumArt->GetSize(&width, &height) != S_OK)
        return TSize{0, 0};
    return TSize{width, height};
}

void TPYXProviderFileInfo::ReadMark()
{
    // Called with FLock held. Zero and above count as read, so a file without a mark, cached as 0
    // below, doesn't send each read back to the file manager; only a reset to -1 does.
    if (FFileMark >= 0)
        return;
    TORVOFileMark mark;
    if (FileInfoAssigned() && FileManagerAssigned() && FileManagerInstance()->FileGetMark(FFileInfo->FileName(), mark)) {
        FFileMark = mark.Value;
        FFileMarkIsAutoSet = mark.ValueIsAutoSet;
    } else {
        FFileMark = 0;
        FFileMarkIsAutoSet = false;
    }
}

Single TPYXProviderFileInfo::FileMark()
{
    std::lock_guard lock(*FLock);
    ReadMark();
    return FFileMark;
}

bool TPYXProviderFileInfo::FileMarkIsAutoSet()
{
    std::lock_guard lock(*FLock);
    ReadMark();
    return FFileMarkIsAutoSet;
}

void TPYXProviderFileInfo::SetFileMark(Single AValue)
{
    UnicodeString fileName;
    {
        std::lock_guard lock(*FLock);
        ReadMark();
        // An equal value is dropped only if the present mark wasn't set automatically. With an
        // automatic 3, setting 3 is still passed on; with a 3 that isn't automatic, it is ignored.
        if (!FileInfoAssigned() || (AValue == FFileMark && !FFileMarkIsAutoSet))
            return;
        // The name is copied so that the file manager can be called without holding the lock.
        fileName = FFileInfo->FileName();
    }
    // The cached mark isn't changed here. It keeps its old value until a core message about marks
    // leads to ResetMark.
    if (FileManagerAssigned())
        FileManagerInstance()->FileSetMark(fileName, AValue);
}

void TPYXProviderFileInfo::ResetMark()
{
    {
        std::lock_guard lock(*FLock);
        // Marks the cached value as unread; the notice after the block makes bound controls read
        // again, and the first read fetches the new mark.
        FFileMark = -1;
    }
    FileMarkChanged();
}

void TPYXProviderFileInfo::CoverArtChanged() { NotifyPin(u"CoverArt"); }

void TPYXProviderFileInfo::FileInfoChanged()
{
    for (const char16_t* pin : {u"Bitrate", u"SampleRate", u"Duration", u"Source"})
        NotifyPin(pin);
    FileMarkChanged();
    FileInfoTextChanged();
}

void TPYXProviderFileInfo::FileMarkChanged()
{
    for (const char16_t* pin : {u"Mark", u"MarkAvailable", u"FileInfo"})
        NotifyPin(pin);
}

void TPYXProviderFileInfo::FileInfoTextChanged() { NotifyPin(u"FileInfo"); }

void TPYXProviderFileInfo::CoreMessage(Cardinal AMessage, Integer, void* AParam2, HRESULT& AResult)
{
    // The general message names no file, so the mark is reset in any case. The one for a single
    // file is followed only if its name matches.
    if (AMessage == ORVO_EVENT_FILE_MARKS_CHANGED) {
        ResetMark();
    } else if (AMessage == ORVO_EVENT_FILE_MARK_CHANGED && AParam2 && FileInfoAssigned()) {
        UnicodeString fileName;
        HRESULT ignored = S_OK;
        // Names are compared without regard to case. Text that can't be read counts as another
        // file, and the read's result code is dropped, so AResult stays untouched.
        if (MessageParamTryReadText(AParam2, 32767, fileName, ignored) &&
            WideSameText(fileName, FFileInfo->FileName()))
            ResetMark();
    }
    (void)AResult;
}

// --- Services ----------------------------------------------------------------------------

Integer TPYXProviderFileInfoBitrateService::DataGetAsInteger()
{
    return Integer(Provider()->FileInfo()->StreamInfo.BitRate);
}

Integer TPYXProviderFileInfoDurationService::DataGetAsInteger()
{
    // The fraction is cut off: a Duration of 215400 gives 215, and the text below is built from
    // that whole number.
    return Integer(Provider()->FileInfo()->StreamInfo.Duration / 1000);
}

void TPYXProviderFileInfoDurationService::DataGetAsText(UnicodeString& AText)
{
    AText = TNUXTimeFormat::FormatEx(Single(DataGetAsInteger()), TNUXFormatTimeParts{ftpSeconds, ftpMinutes, ftpHours},
                                     u":", false);
}

Integer TPYXProviderFileInfoFreqService::DataGetAsInteger()
{
    return Integer(Provider()->FileInfo()->StreamInfo.SampleRate / 1000);
}

void TPYXProviderFileInfoFreqService::DataGetAsText(UnicodeString& AText)
{
    // Padded to three digits: 44100 is first cut to 44 and shown as "044", while 192000 shows as
    // "192".
    AText = FormatFloat(u"000", DataGetAsInteger());
}

Integer TPYXProviderFileInfoSourceService::DataGetAsInteger()
{
    // Only two values occur: 2 for a URL and 0 for anything else, including an empty name.
    return WideIsURL(Provider()->FileInfo()->FileName()) ? 2 : 0;
}

void TPYXProviderFileInfoAlbumArtService::Execute()
{
    // Tested here as well, so that running the action without a cover does nothing.
    if (!IsAccessible())
        return;
    ShowAlbumArt(Provider()->FileInfo(), Provider()->AlbumArt());
}

bool TPYXProviderFileInfoAlbumArtService::IsAccessible() { return Provider()->AlbumArt() != nullptr; }

void TPYXProviderFileInfoAlbumArtService::ImageDraw(HDC ADC, const TRect& ARect) { Provider()->AlbumArtDraw(ADC, ARect); }

TSize TPYXProviderFileInfoAlbumArtService::ImageGetSize() { return Provider()->AlbumArtSize(); }

Single TPYXProviderFileInfoMarkService::RatingGet(bool& AIsAutomatic)
{
    // Read first, because this call fills the cache from which the automatic flag is then taken.
    const Single mark = Provider()->FileMark();
    AIsAutomatic = Provider()->FileMarkIsAutoSet();
    return mark;
}

void TPYXProviderFileInfoMarkService::RatingSet(Single AValue) { Provider()->SetFileMark(AValue); }

Integer TPYXProviderFileInfoMarkService::DataGetAsInteger()
{
    // In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives
    // 4. The result is then held within 0..5.
    const Integer value = Integer(std::nearbyint(Double(Provider()->FileMark())));
    return std::clamp(value, 0, 5);
}

bool TPYXProviderFileInfoMarkAvailableService::DataGetAsBoolean()
{
    TPYXProviderFileInfo* provider = Provider();
    // The order of the tests matters: the file manager is used only after the check that there is
    // one. A URL has no mark to offer, even with a music library present.
    return FileManagerAssigned() && FileManagerInstance()->MusicLibrary() && provider->FileInfoAssigned() &&
           !WideIsURL(provider->FileInfo()->FileName());
}
