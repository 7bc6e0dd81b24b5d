/*
 * Puts this generation's message dispatcher behind the player core and gives the v3 code plain
 * functions that reach that core. CoreInstallGeneration sets the dispatcher factory and the folder
 * function; the first call that then goes through Core() registers the core's dispatcher as a
 * service. Calls from the core to the dispatcher pass through TCoreDispatcher, and messages to the
 * core's own hooks come back through TCoreHook. FinalizeBridgeCore takes the arrangement down at
 * shutdown.
 */
#include "version3/Bridge/Bridge.Core.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.h"

namespace v3 {

namespace {

// One of the core's hooks (its own, for property 4126) as this generation's.
class TCoreHook : public TInterfacedObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TCoreHook, TInterfacedObject)
public:
    explicit TCoreHook(::IORVOMessageHook* AHook) : FHook(AHook) {}
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override
    {
        FHook->CoreMessage(AMessage, AParam1, AParam2, AResult);
    }

private:
    // A counted reference, so the core's hook lives at least as long as its wrapper.
    TComPtr<::IORVOMessageHook> FHook;
};

// The dispatcher the core keeps: this generation's, with the core's hooks
// wrapped.
class TCoreDispatcher : public TInterfacedObject, public virtual ::IORVOServiceMessageDispatcher {
    DECLARE_CLASS(TCoreDispatcher, TInterfacedObject)
public:
    explicit TCoreDispatcher(TComPtr<v3::IORVOServiceMessageDispatcher> ADispatcher) : FDispatcher(std::move(ADispatcher)) {}

    HRESULT Send(Cardinal AMessage, Integer AParam1, void* AParam2) override
    {
        return FDispatcher->Send(AMessage, AParam1, AParam2);
    }
    Cardinal New(const char16_t* AName) override { return FDispatcher->New(AName); }
    HRESULT Hook(::IORVOMessageHook* AHook) override
    {
        if (!AHook)
            return E_INVALIDARG;
        // The two hook interfaces are separate C++ types, so the core's hook cannot be passed on
        // as it is. The member New hides the global template here, hence the qualified ::New.
        TComPtr<v3::IORVOMessageHook> wrapped(::New<TCoreHook>(AHook));
        const HRESULT result = FDispatcher->Hook(wrapped.Get());
        // Only a hook the inner dispatcher accepted is remembered. FLock is not held during the
        // inner call, so a call back into this object does not meet its own lock.
        if (result == S_OK) {
            std::lock_guard lock(FLock);
            FWrapped[AHook] = wrapped;
        }
        return result;
    }
    HRESULT Unhook(::IORVOMessageHook* AHook) override
    {
        TComPtr<v3::IORVOMessageHook> wrapped;
        {
            std::lock_guard lock(FLock);
            auto found = FWrapped.find(AHook);
            if (found == FWrapped.end())
                return E_INVALIDARG;
            // The inner dispatcher knows the hook only by its wrapper, so the same wrapper must go
            // back to it. This local reference keeps it alive once the map entry is erased.
            wrapped = found->second;
            FWrapped.erase(found);
        }
        return FDispatcher->Unhook(wrapped.Get());
    }

    v3::IORVOServiceMessageDispatcher* Inner() const { return FDispatcher.Get(); }

private:
    TComPtr<v3::IORVOServiceMessageDispatcher> FDispatcher;
    std::mutex FLock;
    std::unordered_map<::IORVOMessageHook*, TComPtr<v3::IORVOMessageHook>> FWrapped;
};

} // namespace

IMPLEMENT_CLASS(TCoreHook, [](TClassBuilder<TCoreHook>& c) { c.Implements<v3::IORVOMessageHook>(); })
IMPLEMENT_CLASS(TCoreDispatcher, [](TClassBuilder<TCoreDispatcher>& c) { c.Implements<::IORVOServiceMessageDispatcher>(); })

namespace {
TComPtr<v3::IORVOServiceMessageDispatcher> InstalledDispatcher;
// Set once the core exists with its dispatcher registered; workers may be
// the first to ask, and the core's own accessor is not guarded.
std::atomic<bool> CoreMade{false};
// Recursive, because registering the dispatcher can lead back into Core() on the same thread.
std::recursive_mutex CoreMaking;
bool CoreRegistering = false; // under CoreMaking

// The core, made on first use with the installed dispatcher as its service.
TORVOCore* Core()
{
    // The acquire pairs with the release store below: a thread that reads true also sees the
    // finished registration and needs no lock.
    if (CoreMade.load(std::memory_order_acquire))
        return ::CoreInstance();
    std::lock_guard lock(CoreMaking);
    TORVOCore* core = ::CoreInstance();
    // The registration's listeners may ask for the core again.
    if (!CoreRegistering && !CoreMade.load(std::memory_order_relaxed)) {
        // From here a nested call on this thread skips the registration and gets the core as it
        // stands, while other threads wait at the mutex.
        CoreRegistering = true;
        try {
            if (InstalledDispatcher)
                core->RegisterService(core->Dispatcher());
        } catch (...) {
            // CoreMade is still false at this point, so the next caller tries the registration
            // again.
            CoreRegistering = false;
            throw;
        }
        CoreRegistering = false;
        CoreMade.store(true, std::memory_order_release);
    }
    return core;
}

void FinalizeBridgeCore()
{
    ::CoreFinalize();
    // Reset after the core is freed, so that a later Core() takes the slow path again instead of
    // trusting the old state.
    CoreMade.store(false);
    InstalledDispatcher = nullptr;
    SetCoreDispatcherFactory(nullptr);
    SetCorePathFunction(nullptr);
}
} // namespace

const TUnit ORVOCoreUnit = {"v3.Bridge.Core", nullptr, &FinalizeBridgeCore};

void CoreInstallGeneration(IORVOServiceMessageDispatcher* ADispatcher, TCorePathFunction APath)
{
    InstalledDispatcher = ADispatcher;
    if (!InstalledDispatcher) {
        SetCoreDispatcherFactory(nullptr);
        SetCorePathFunction(std::move(APath));
        return;
    }
    SetCoreDispatcherFactory([] {
        // Reads InstalledDispatcher when the factory runs and captures nothing; the adapter then
        // holds its own reference.
        return TComPtr<::IORVOServiceMessageDispatcher>(New<TCoreDispatcher>(InstalledDispatcher));
    });
    SetCorePathFunction(std::move(APath));
}

IORVOServiceMessageDispatcher* CoreDispatcher()
{
    if (!InstalledDispatcher)
        return nullptr;
    // Makes sure the dispatcher is registered with the core before a caller uses it. The pointer
    // returned is borrowed, not counted for the caller.
    Core();
    return InstalledDispatcher.Get();
}

HRESULT CoreCreateObject(const TGUID& IID, void** AObject) { return Core()->CreateObject(IID, AObject); }

void CoreRegisterObject(const TGUID& IID, TCoreCreateObjectProc AProc) { Core()->RegisterObject(IID, std::move(AProc)); }

HRESULT CoreRegisterService(IUnknown* AService) { return Core()->RegisterService(AService); }

HRESULT CoreUnregisterService(IUnknown* AService) { return Core()->UnregisterService(AService); }

HRESULT CoreRegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension)
{
    return Core()->RegisterExtension(AServiceIID, AExtension);
}

HRESULT CoreUnregisterExtension(const TGUID& AServiceIID, IUnknown* AExtension)
{
    return Core()->UnregisterExtension(AServiceIID, AExtension);
}
HRESULT CoreQueryService(const TGUID& IID, void** AService) { return Core()->QueryInterface(IID, AService); }

HRESULT CoreGetFolder(Integer AKind, UnicodeString& AFolder)
{
    AFolder.clear();
    ::IORVOString* raw = nullptr;
    const HRESULT result = Core()->GetPath(AKind, &raw);
    TComPtr<::IORVOString> text;
    // Attached before the result is looked at, so a string object handed out is released on every
    // path.
    text.Attach(raw);
    if (result == S_OK && text)
        AFolder = IORVOStringToString(text.Get());
    return result;
}

} // namespace v3
