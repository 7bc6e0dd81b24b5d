/*
 * Runs lyrics searches as dispatcher tasks and keeps the global options they start from. A call to
 * Get builds a task with its own copy of the options, lists its handle and starts it. Execute then
 * asks the registered providers to fill one shared lyrics object, and Complete hands that object
 * to the receivers unless the search was cancelled. The static helpers reach the same path through
 * the core, so they work only between LyricsServiceStart and LyricsServiceStop. The handle list
 * ties the service to its tasks: CancelAll empties it at shutdown before the providers and the
 * global options go away.
 */
#include "Media/ORVO.Lyrics.Service.h"

#include <thread>

#include "Core/ORVO.Core.h"
#include "Media/ORVO.Lyrics.Service.BuiltIn.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TORVOServiceLyricsSearchOptions)
IMPLEMENT_CLASS(TORVOLyricsCallbackReceiver, [](TClassBuilder<TORVOLyricsCallbackReceiver>& c) {
    c.Implements<IORVOLyricsReceiver>();
})
IMPLEMENT_CLASS(TORVOServiceLyricsAsyncTask, [](TClassBuilder<TORVOServiceLyricsAsyncTask>& c) {
    c.Implements<IORVOTaskOwner>();
})
IMPLEMENT_CLASS(TORVOServiceLyrics, [](TClassBuilder<TORVOServiceLyrics>& c) {
    c.Implements<IORVOServiceLyricsImpl>();
    c.Implements<IORVOServiceLyrics>();
    c.Implements<IORVOServiceAttrExtendable>();
})

namespace {

// These ids must match the numbers TORVOSubTitlesAdapter maps in AfterConstruction, where 1 is
// LyricsText and 3 is Lyricist. The third id is asked of the file info, not of the lyrics.
constexpr Integer LyricsPropText = 1;
constexpr Integer LyricsPropLyricist = 3;
constexpr Integer LyricsFileInfoPropFileName = 18;

TORVOServiceLyricsSearchOptions* GLyricsSearchOptions = nullptr;

// Gives an empty string for a nil list, a failed read or a missing value, so callers need only
// test for emptiness. Attach takes over the reference GetValueAsObject handed out; a plain
// assignment would count it twice and leak it.
UnicodeString LyricsPropertyText(IORVOPropertyList* AList, Integer AID)
{
    void* p = nullptr;
    if (!AList || Failed(AList->GetValueAsObject(AID, IORVOString::IID, &p)) || !p)
        return {};
    TComPtr<IORVOString> text;
    text.Attach(static_cast<IORVOString*>(p));
    return IORVOStringToString(text.Get());
}

// Asks the core for the internal interface on each call and keeps no pointer between calls, so a
// stopped service is not held. Nil means that there is no core or that it offers no such service.
TComPtr<IORVOServiceLyricsImpl> LyricsServiceImpl()
{
    TComPtr<IORVOServiceLyricsImpl> impl;
    if (TORVOCore* core = CoreInstance())
        Supports(static_cast<IORVOCore*>(core), impl);
    return impl;
}

} // namespace

TORVOServiceLyricsSearchOptions* ORVOLyricsSearchOptions() { return GLyricsSearchOptions; }

// --- TORVOServiceLyricsSearchOptions -------------------------------------------------

void TORVOServiceLyricsSearchOptions::Assign(TPersistent* ASource)
{
    // A source of another class, or nil, is left to the base class.
    auto* source = dynamic_cast<TORVOServiceLyricsSearchOptions*>(ASource);
    if (!source) {
        inherited::Assign(ASource);
        return;
    }
    FFindInFolders = source->FFindInFolders;
    FFindInFoldersMasks = source->FFindInFoldersMasks;
    FFindInInternet = source->FFindInInternet;
    FFindInInternetAutoSaveToDisk = source->FFindInInternetAutoSaveToDisk;
}

void TORVOServiceLyricsSearchOptions::SetFindInFoldersMasks(const UnicodeString& AValue)
{
    // Turns "a\r\nb" into "a;b". A lone "\n" is left as it is.
    FFindInFoldersMasks = StringReplace(AValue, u"\r\n", u";", {rfReplaceAll});
}

void TORVOServiceLyricsSearchOptions::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    FFindInFolders = AConfig->ReadBool(ASection, u"FindInFolders", true);
    // Goes through the setter so that line breaks in the stored value are turned into separators
    // as well.
    SetFindInFoldersMasks(AConfig->ReadString(ASection, u"FindInFoldersMasks", u"%filename%"));
    FFindInInternet = AConfig->ReadBool(ASection, u"FindInInternet", false);
    FFindInInternetAutoSaveToDisk = AConfig->ReadBool(ASection, u"FindInInternetAutoSaveToDisk", false);
}

void TORVOServiceLyricsSearchOptions::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // The last arguments repeat the defaults of ConfigLoad and of the field initialisers; change
    // them together, or an unset option changes its meaning.
    AConfig->WriteBool(ASection, u"FindInFolders", FFindInFolders, true);
    AConfig->WriteString(ASection, u"FindInFoldersMasks", FFindInFoldersMasks, u"%filename%");
    AConfig->WriteBool(ASection, u"FindInInternet", FFindInInternet, false);
    AConfig->WriteBool(ASection, u"FindInInternetAutoSaveToDisk", FFindInInternetAutoSaveToDisk, false);
}

void TORVOServiceLyricsSearchOptions::DisableAll()
{
    // The masks stay, so switching the folder search on again brings back the user's list. A
    // search with these options asks no provider and still answers its receivers, with empty
    // lyrics.
    FFindInFolders = false;
    FFindInInternet = false;
    FFindInInternetAutoSaveToDisk = false;
}

// --- Receivers -----------------------------------------------------------------------

void TORVOLyricsCallbackReceiver::Receive(IORVOLyrics* ALyrics)
{
    if (!FProc)
        return;
    // The search answers even when nothing was found, and the empty text is the only sign of that,
    // so it is translated to nil here for the plug-in.
    FProc(LyricsPropertyText(ALyrics, LyricsPropText).empty() ? nullptr : ALyrics, FProcData);
}

// --- TORVOServiceLyricsAsyncTask -----------------------------------------------------

TORVOServiceLyricsAsyncTask::TORVOServiceLyricsAsyncTask(TORVOServiceLyrics* AOwner,
                                                         const TORVOLyricsReceiverProc& AReceiverProc,
                                                         IORVOLyricsReceiver* AReceiver, IORVOFileInfo* AFileInfo,
                                                         TORVOServiceLyricsSearchOptions* AOptions, Integer AFlags)
    : FFileInfo(AFileInfo), FFlags(AFlags), FIsCallFromMainThread(IsMainThread()),
      FLyrics(New<TORVOSubTitlesAdapter>()), FOptions(New<TORVOServiceLyricsSearchOptions>()),
      FOwnerRef(static_cast<IORVOServiceLyrics*>(AOwner)), FOwner(AOwner), FReceiverIntf(AReceiver),
      FReceiverProcRef(AReceiverProc)
{
    // The copy lets the caller change or free its options while the search runs. Without options
    // the field defaults hold: folders on, internet off.
    if (AOptions)
        FOptions->Assign(AOptions);
}

TORVOServiceLyricsAsyncTask::~TORVOServiceLyricsAsyncTask()
{
    // The destructor body runs before the members are released, so FOwnerRef still keeps the
    // service alive here and the plain FOwner pointer is valid.
    FOwner->TaskEnded(Handle());
    Free(FOptions);
}

bool TORVOServiceLyricsAsyncTask::AskProviders(Integer ACategory)
{
    // Walks the list from its end and stops at the first provider that reports success. The list
    // may change during the walk: a failed Read is skipped, and the local reference keeps a
    // provider alive through its Get even if it is unregistered meanwhile. The category must match
    // exactly here, unlike in HasProviders, which tests bits.
    auto* providers = FOwner->Providers();
    // Newest first; each entry is read under the shared lock for that moment.
    for (Integer index = providers->Count() - 1; index >= 0 && !Canceled(); --index) {
        TComPtr<IORVOExtensionLyricsProvider> provider;
        if (!providers->Read(index, provider) || !provider || provider->GetCategory() != ACategory)
            continue;
        if (Succeeded(provider->Get(this, FFileInfo.Get(), FFlags, FLyrics.Get())))
            return true;
    }
    return false;
}

void TORVOServiceLyricsAsyncTask::Execute()
{
    bool found = false;
    if (FOptions->FindInFolders())
        found = AskProviders(ORVOLyricsCategoryLocalFiles);
    // The internet is asked only when the folders gave nothing, so a local lyrics file wins over
    // it.
    if (!found && FOptions->FindInInternet() && !Canceled()) {
        found = AskProviders(ORVOLyricsCategoryInternet);
        // Only internet results are saved, since local ones come from a file already. For
        // "song.mp3" the target is "song.lrc", and that extension also makes SaveToFile choose the
        // LRC format. The result of the save is not looked at, so the lyrics are delivered either
        // way.
        if (found && FOptions->FindInInternetAutoSaveToDisk()) {
            const UnicodeString fileName = LyricsPropertyText(FFileInfo.Get(), LyricsFileInfoPropFileName);
            if (!fileName.empty())
                FLyrics->SaveToFile(ORVOString(ChangeFileExt(fileName, u".lrc")).Get());
        }
    }
}

void TORVOServiceLyricsAsyncTask::Deliver()
{
    // Either receiver may be absent and both are served when both are set. Whether a provider
    // succeeded is not passed on; receivers judge by the text.
    if (FReceiverIntf)
        FReceiverIntf->Receive(FLyrics.Get());
    if (FReceiverProcRef)
        FReceiverProcRef(LyricsPropertyText(FLyrics.Get(), LyricsPropText),
                         LyricsPropertyText(FLyrics.Get(), LyricsPropLyricist));
}

void TORVOServiceLyricsAsyncTask::Complete()
{
    inherited::Complete();
    // A cancelled search answers nobody: its caller may have let go of
    // what the receivers point at.
    if (Canceled())
        return;
    // The flag was taken in the constructor, which runs in the thread that asked for the search;
    // by now this may be a worker.
    if (FIsCallFromMainThread)
        TNUXMainThread::RunImmediately([this] { Deliver(); });
    else
        Deliver();
}

// --- TORVOServiceLyrics --------------------------------------------------------------

TORVOServiceLyrics::TORVOServiceLyrics()
    : FProviders(New<TNUXMultiReadExclusiveWriteList<TComPtr<IORVOExtensionLyricsProvider>>>())
{
    // A later instance finds the options in place and shares them, keeping the values loaded from
    // the configuration.
    if (!GLyricsSearchOptions)
        GLyricsSearchOptions = New<TORVOServiceLyricsSearchOptions>();
}

// The search options outlive one instance: a search that a stopped service
// still runs reads them, so the unit frees them after waiting for those.
TORVOServiceLyrics::~TORVOServiceLyrics() { Free(FProviders); }

void TORVOServiceLyrics::CancelAll()
{
    // A task leaves the list in its destructor, a moment after the
    // dispatcher stops finding it: until then, round again.
    for (;;) {
        std::vector<TNUXTaskHandle> tasks;
        {
            // Works on a copy because waiting for a task with the lock held would deadlock: the
            // task's destructor calls TaskEnded, which needs the same lock.
            std::lock_guard lock(FTasksLock);
            tasks = FTasks;
        }
        if (tasks.empty())
            return;
        for (TNUXTaskHandle task : tasks)
            TaskDispatcher()->Cancel(task, true);
        std::this_thread::yield();
    }
}

void TORVOServiceLyrics::TaskEnded(TNUXTaskHandle ATask)
{
    std::lock_guard lock(FTasksLock);
    std::erase(FTasks, ATask);
}

bool TORVOServiceLyrics::Cancel(TNUXTaskHandle ATask, bool AWait)
{
    return TaskDispatcher()->Cancel(ATask, AWait);
}

void TORVOServiceLyrics::Get(IORVOFileInfo* AFileInfo, Integer AFlags, TNUXTaskHandle* ATask,
                             TORVOServiceLyricsSearchOptions* AOptions, const TORVOLyricsReceiverProc& AReceiverProc,
                             IORVOLyricsReceiver* AReceiver)
{
    if (!AOptions)
        AOptions = GLyricsSearchOptions;
    // The handle is listed before the task starts. A short search, above all one in the calling
    // thread, may be destroyed before Run returns; its TaskEnded would then find nothing to erase,
    // the handle added afterwards would stay, and CancelAll would loop forever.
    auto* task = New<TORVOServiceLyricsAsyncTask>(this, AReceiverProc, AReceiver, AFileInfo, AOptions, AFlags);
    {
        std::lock_guard lock(FTasksLock);
        FTasks.push_back(task->Handle());
    }
    TNUXTaskHandle handle = 0;
    if (AFlags & ORVOLyricsFlagRunInCallingThread)
        handle = TaskDispatcher()->RunInCurrentThread(task);
    else
        handle = TaskDispatcher()->Run(task);
    // Written after the start, so a receiver may already have been called before the caller sees
    // the handle.
    if (ATask)
        *ATask = handle;
}

bool TORVOServiceLyrics::HasProviders(Integer ACategories)
{
    // ACategories is a set of bits: 3 accepts local (1) as well as internet (2) providers, since 2
    // & 3 is not zero.
    for (Integer index = 0; index < FProviders->Count(); ++index) {
        TComPtr<IORVOExtensionLyricsProvider> provider;
        if (FProviders->Read(index, provider) && provider && (provider->GetCategory() & ACategories))
            return true;
    }
    return false;
}

HRESULT TORVOServiceLyrics::Get(IORVOFileInfo* AFileInfo, Integer AFlags, TORVOLyricsCallbackProc AProc,
                                void* AUserData, UInt64* ATask)
{
    return Guarded([&] {
        // The callback is wrapped as a receiver object, which the task keeps referenced until it
        // ends, so this method may return at once.
        TComPtr<IORVOLyricsReceiver> receiver(New<TORVOLyricsCallbackReceiver>(AProc, AUserData));
        TNUXTaskHandle handle = 0;
        Get(AFileInfo, AFlags, &handle, GLyricsSearchOptions, {}, receiver.Get());
        if (ATask)
            *ATask = handle;
        return S_OK;
    });
}

HRESULT TORVOServiceLyrics::Cancel(UInt64 ATask, Integer AFlags)
{
    return Guarded([&] {
        Cancel(TNUXTaskHandle(ATask), (AFlags & ORVOLyricsCancelWait) != 0);
        return S_OK;
    });
}

HRESULT TORVOServiceLyrics::RegisterExtension(IUnknown* AExtension)
{
    // An object without the provider interface is passed over and still answers S_OK. Providers
    // added later are asked earlier, because AskProviders starts at the end of the list.
    TComPtr<IORVOExtensionLyricsProvider> provider;
    if (Supports(AExtension, provider))
        FProviders->Add(provider);
    return S_OK;
}

HRESULT TORVOServiceLyrics::UnregisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOExtensionLyricsProvider> provider;
    if (Supports(AExtension, provider))
        FProviders->Remove(provider);
    return S_OK;
}

TNUXTaskHandle TORVOServiceLyrics::Get(TKUBCustomFileInfo* AFileInfo, IORVOLyricsReceiver* AReceiver,
                                       TORVOServiceLyricsSearchOptions* AOptions)
{
    // Flags of 0 leave out the calling-thread bit, so this search goes to the dispatcher's Run and
    // the receiver is called later.
    TComPtr<IORVOServiceLyricsImpl> impl = LyricsServiceImpl();
    if (!impl)
        throw Exception(Format(SLyricsServiceNotAvailable, {UnicodeString(StaticClass()->ClassName())}));
    // The search works on a copy: the caller may change its record meanwhile.
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>(AFileInfo->Clone(), 0, soOwned));
    TNUXTaskHandle handle = 0;
    impl->Get(info.Get(), 0, &handle, AOptions, {}, AReceiver);
    return handle;
}

bool TORVOServiceLyrics::Get(TKUBCustomFileInfo* AFileInfo, UnicodeString& ALyrics, UnicodeString& ALyricist,
                             TORVOServiceLyricsSearchOptions* AOptions)
{
    ALyrics.clear();
    ALyricist.clear();
    TComPtr<IORVOServiceLyricsImpl> impl = LyricsServiceImpl();
    if (!impl)
        throw Exception(Format(SLyricsServiceNotAvailable, {UnicodeString(StaticClass()->ClassName())}));
    // The record is only referenced, not cloned, because the search is over when this call
    // returns.
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>(AFileInfo, 0, soReference));
    // 5 & 4 is not zero, so the search runs in the calling thread. The lambda relies on that: it
    // writes to the caller's strings by reference. After a cancelled search it is not called, and
    // the strings cleared above give false.
    impl->Get(info.Get(), 5, nullptr, AOptions,
              [&](const UnicodeString& AText, const UnicodeString& ALyricistText) {
                  ALyrics = AText;
                  ALyricist = ALyricistText;
              },
              nullptr);
    return !ALyrics.empty();
}

bool TORVOServiceLyrics::CancelSearch(TNUXTaskHandle ATaskID, bool AWaitFor)
{
    TComPtr<IORVOServiceLyricsImpl> impl = LyricsServiceImpl();
    return impl && impl->Cancel(ATaskID, AWaitFor);
}

bool TORVOServiceLyrics::HasProvidersOf(Integer ACategories)
{
    TComPtr<IORVOServiceLyricsImpl> impl = LyricsServiceImpl();
    return impl && impl->HasProviders(ACategories);
}

void TORVOServiceLyrics::ConfigLoad(TNUXIniFile* AConfig)
{
    // Does nothing before the service has been created, as its constructor makes the options; load
    // the configuration after the unit's start.
    if (GLyricsSearchOptions)
        GLyricsSearchOptions->ConfigLoad(AConfig, SLyricsConfigSection);
}

void TORVOServiceLyrics::ConfigSave(TNUXIniFile* AConfig)
{
    if (GLyricsSearchOptions)
        GLyricsSearchOptions->ConfigSave(AConfig, SLyricsConfigSection);
}

// --- Unit ----------------------------------------------------------------------------

namespace {

TComPtr<TORVOServiceLyrics>& LyricsServiceInstance()
{
    static TComPtr<TORVOServiceLyrics> service;
    return service;
}

TComPtr<IUnknown>& LyricsBuiltInProvider()
{
    static TComPtr<IUnknown> provider;
    return provider;
}

void LyricsServiceStart()
{
    // The order matters: the service has to be registered before the built-in provider, which
    // reaches it through the core. Creating the service also creates the global options.
    TORVOCore* core = CoreInstance();
    core->RegisterObject(IORVOLyrics::IID, [] {
        return TComPtr<IUnknown>(static_cast<IORVOLyrics*>(New<TORVOSubTitlesAdapter>()));
    });
    LyricsServiceInstance() = TComPtr<TORVOServiceLyrics>(New<TORVOServiceLyrics>());
    core->RegisterService(static_cast<IORVOServiceLyrics*>(LyricsServiceInstance().Get()));
    // The map keeps its entries until its own unit frees it: a second
    // start finds the class there already.
    try {
        TORVOCoreAdaptersMap::Register<TORVOSubTitlesAdapter>(TKUBSubTitles::StaticClass());
    } catch (const EListError&) {
    }
    LyricsBuiltInProvider() = TORVOLyricsServiceBuiltInExtensions::Register();
}

void LyricsServiceStop()
{
    // Running searches end first, while their providers and the global options still exist. Then
    // the registrations are undone, the references dropped and the options freed last. FreeAndNil
    // leaves nil, so the constructor makes new options on a second start.
    if (LyricsServiceInstance())
        LyricsServiceInstance()->CancelAll();
    if (TORVOCore* core = CoreInstance()) {
        if (LyricsBuiltInProvider())
            core->UnregisterExtension(LyricsBuiltInProvider().Get());
        if (LyricsServiceInstance())
            core->UnregisterService(static_cast<IORVOServiceLyrics*>(LyricsServiceInstance().Get()));
        core->UnregisterObject(IORVOLyrics::IID);
    }
    LyricsBuiltInProvider() = nullptr;
    LyricsServiceInstance() = nullptr;
    FreeAndNil(GLyricsSearchOptions);
}

} // namespace

const TUnit ORVOLyricsServiceUnit{"ORVO.Lyrics.Service", &LyricsServiceStart, &LyricsServiceStop};
