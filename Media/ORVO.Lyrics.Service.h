#pragma once
// The lyrics service: a core service with a list of lyrics providers
// (extensions) that runs each search as a background task, asks the local
// providers and then the internet ones, newest first, and hands the lyrics
// object it filled to a receiver.
#include <functional>
#include <mutex>
#include <vector>

#include "Core/ORVO.Core.Services.Tasks.h"
#include "Core/ORVO.Core.h"
#include "Media/ORVO.FileInfo.Receivers.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.SubTitles.Adapter.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "platform/classes/Persistent.h"

inline constexpr const char16_t* SLyricsServiceNotAvailable = u"The %s service is not available";
inline constexpr const char16_t* SLyricsConfigSection = u"ServiceLyrics";

// Provider categories.
inline constexpr Integer ORVOLyricsCategoryLocalFiles = 1;
inline constexpr Integer ORVOLyricsCategoryInternet = 2;
// Search flags: run in the calling thread.
inline constexpr Integer ORVOLyricsFlagRunInCallingThread = 4;
// Plug-in Cancel flags: wait for the task.
inline constexpr Integer ORVOLyricsCancelWait = 1;

struct IORVOLyricsReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOLyricsReceiver, IUnknown, "{4F52564F-4C79-7269-6373-526376000000}")
    virtual void Receive(IORVOLyrics* ALyrics) = 0;
};

// A provider fills ALyrics and answers a success code when it found some;
// it may poll AOwner while it works.
struct IORVOExtensionLyricsProvider : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionLyricsProvider, IUnknown, "{4F52564F-4578-744C-7972-507276000000}")
    virtual HRESULT Get(IORVOTaskOwner* AOwner, IORVOFileInfo* AFileInfo, Integer AFlags, IORVOLyrics* ALyrics) = 0;
    virtual Integer GetCategory() = 0;
};

// The plug-in's callback: the lyrics found, or nil when their text is empty.
using TORVOLyricsCallbackProc = void (*)(IORVOLyrics* ALyrics, void* AUserData);

struct IORVOServiceLyrics : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceLyrics, IUnknown, "{4F52564F-5372-764C-7972-696373000000}")
    virtual HRESULT Get(IORVOFileInfo* AFileInfo, Integer AFlags, TORVOLyricsCallbackProc AProc, void* AUserData,
                        UInt64* ATask) = 0;
    virtual HRESULT Cancel(UInt64 ATask, Integer AFlags) = 0;
};

// Where lyrics are looked for. The masks are file-name templates separated
// by ";".
class TORVOServiceLyricsSearchOptions : public TPersistent {
    DECLARE_CLASS(TORVOServiceLyricsSearchOptions, TPersistent)
public:
    void Assign(TPersistent* ASource) override;
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void DisableAll();

    bool FindInFolders() const { return FFindInFolders; }
    void SetFindInFolders(bool AValue) { FFindInFolders = AValue; }
    const UnicodeString& FindInFoldersMasks() const { return FFindInFoldersMasks; }
    // Masks edited one per line become one list.
    void SetFindInFoldersMasks(const UnicodeString& AValue);
    bool FindInInternet() const { return FFindInInternet; }
    void SetFindInInternet(bool AValue) { FFindInInternet = AValue; }
    bool FindInInternetAutoSaveToDisk() const { return FFindInInternetAutoSaveToDisk; }
    void SetFindInInternetAutoSaveToDisk(bool AValue) { FFindInInternetAutoSaveToDisk = AValue; }

private:
    bool FFindInFolders = true;
    UnicodeString FFindInFoldersMasks = u"%filename%";
    bool FFindInInternet = false;
    bool FFindInInternetAutoSaveToDisk = false;
};

// The lyrics text and the lyricist.
using TORVOLyricsReceiverProc = std::function<void(const UnicodeString& ALyrics, const UnicodeString& ALyricist)>;

struct IORVOServiceLyricsImpl : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceLyricsImpl, IUnknown, "{4F52564F-5372-764C-7972-496D706C0000}")
    virtual bool Cancel(TNUXTaskHandle ATask, bool AWait) = 0;
    // Nil options: the global ones.
    virtual void Get(IORVOFileInfo* AFileInfo, Integer AFlags, TNUXTaskHandle* ATask,
                     TORVOServiceLyricsSearchOptions* AOptions, const TORVOLyricsReceiverProc& AReceiverProc,
                     IORVOLyricsReceiver* AReceiver) = 0;
    virtual bool HasProviders(Integer ACategories) = 0;
};

// Passes the lyrics on to a plug-in's callback.
class TORVOLyricsCallbackReceiver : public TInterfacedObjectEx, public virtual IORVOLyricsReceiver {
    DECLARE_CLASS(TORVOLyricsCallbackReceiver, TInterfacedObjectEx)
public:
    TORVOLyricsCallbackReceiver(TORVOLyricsCallbackProc AProc, void* AProcData) : FProc(AProc), FProcData(AProcData) {}
    void Receive(IORVOLyrics* ALyrics) override;

private:
    TORVOLyricsCallbackProc FProc;
    void* FProcData;
};

// The native lyrics go to DoReceive; an object that is no adapter of
// subtitles raises EInvalidCast.
template <class TOwner>
class TORVOLyricsCustomReceiver : public TORVOFileInfoCustomReceiver<TOwner>, public virtual IORVOLyricsReceiver {
public:
    using TORVOFileInfoCustomReceiver<TOwner>::TORVOFileInfoCustomReceiver;
    void Receive(IORVOLyrics* ALyrics) override { DoReceive(ORVOLyricsToSubTitles(ALyrics)); }

protected:
    virtual void DoReceive(TKUBSubTitles* ALyrics) {}
};

class TORVOServiceLyrics;

// One search. Runs on a worker (or in the calling thread with flag 4) and
// delivers to its receivers on the main thread when it was started there.
class TORVOServiceLyricsAsyncTask : public TNUXTask, public virtual IORVOTaskOwner {
    DECLARE_CLASS(TORVOServiceLyricsAsyncTask, TNUXTask)
public:
    TORVOServiceLyricsAsyncTask(TORVOServiceLyrics* AOwner, const TORVOLyricsReceiverProc& AReceiverProc,
                                IORVOLyricsReceiver* AReceiver, IORVOFileInfo* AFileInfo,
                                TORVOServiceLyricsSearchOptions* AOptions, Integer AFlags);
    ~TORVOServiceLyricsAsyncTask() override;

    BOOL IsCanceled() override { return Canceled(); }
    void Complete() override;

protected:
    void Execute() override;

private:
    bool AskProviders(Integer ACategory);
    void Deliver();

    TComPtr<IORVOFileInfo> FFileInfo;
    Integer FFlags;
    bool FIsCallFromMainThread;
    TComPtr<IORVOLyrics> FLyrics;
    TORVOServiceLyricsSearchOptions* FOptions;
    TComPtr<IUnknown> FOwnerRef;
    TORVOServiceLyrics* FOwner;
    TComPtr<IORVOLyricsReceiver> FReceiverIntf;
    TORVOLyricsReceiverProc FReceiverProcRef;
};

class TORVOServiceLyrics : public TNUXInterfacedObject,
                           public virtual IORVOServiceLyricsImpl,
                           public virtual IORVOServiceLyrics,
                           public virtual IORVOServiceAttrExtendable {
    DECLARE_CLASS(TORVOServiceLyrics, TNUXInterfacedObject)
public:
    TORVOServiceLyrics();
    ~TORVOServiceLyrics() override;

    // IORVOServiceLyricsImpl
    bool Cancel(TNUXTaskHandle ATask, bool AWait) override;
    void Get(IORVOFileInfo* AFileInfo, Integer AFlags, TNUXTaskHandle* ATask, TORVOServiceLyricsSearchOptions* AOptions,
             const TORVOLyricsReceiverProc& AReceiverProc, IORVOLyricsReceiver* AReceiver) override;
    bool HasProviders(Integer ACategories) override;
    // IORVOServiceLyrics
    HRESULT Get(IORVOFileInfo* AFileInfo, Integer AFlags, TORVOLyricsCallbackProc AProc, void* AUserData,
                UInt64* ATask) override;
    HRESULT Cancel(UInt64 ATask, Integer AFlags) override;
    // IORVOServiceAttrExtendable
    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    TNUXMultiReadExclusiveWriteList<TComPtr<IORVOExtensionLyricsProvider>>* Providers() const { return FProviders; }
    // Cancels the searches still running and waits for them to end: they
    // use the file manager and the subtitle formats, which stop after us.
    void CancelAll();

    // Class-level helpers through the core's registered service.
    // A search on a copy of the record; raises "The %s service is not
    // available" without the service.
    static TNUXTaskHandle Get(TKUBCustomFileInfo* AFileInfo, IORVOLyricsReceiver* AReceiver,
                              TORVOServiceLyricsSearchOptions* AOptions = nullptr);
    // In the calling thread; true with text when some was found.
    static bool Get(TKUBCustomFileInfo* AFileInfo, UnicodeString& ALyrics, UnicodeString& ALyricist,
                    TORVOServiceLyricsSearchOptions* AOptions = nullptr);
    // False without the service.
    static bool CancelSearch(TNUXTaskHandle ATaskID, bool AWaitFor);
    static bool HasProvidersOf(Integer ACategories);
    static void ConfigLoad(TNUXIniFile* AConfig);
    static void ConfigSave(TNUXIniFile* AConfig);

private:
    friend class TORVOServiceLyricsAsyncTask;
    void TaskEnded(TNUXTaskHandle ATask);

    TNUXMultiReadExclusiveWriteList<TComPtr<IORVOExtensionLyricsProvider>>* FProviders;
    std::mutex FTasksLock;
    std::vector<TNUXTaskHandle> FTasks;
};

// The options of searches without their own; nil while no service exists.
TORVOServiceLyricsSearchOptions* ORVOLyricsSearchOptions();

// Start-up registers the lyrics object's factory, the service, the
// subtitles' adapter and the built-in file provider with the core.
extern const TUnit ORVOLyricsServiceUnit;
