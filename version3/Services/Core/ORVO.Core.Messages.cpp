/*
 * Routes numbered messages to a list of hooks, newest first, on the main thread. A send from that
 * thread goes straight to Deliver; one from a worker is passed through FSyncParams and the
 * synchronizer. The free functions at the end pack their arguments into the two parameters and
 * send them through CoreDispatcher, so they get no answer until InitializeMessages has installed a
 * dispatcher. The hooks, the registered names and the worker's parameter slot each have their own
 * lock.
 */
#include "version3/Services/Core/ORVO.Core.Messages.h"

#include <algorithm>
#include <mutex>

#include "platform/classes/Threads.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Services/Core/ORVO.Core.Config.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOCoreMessageDispatcher, [](TClassBuilder<TORVOCoreMessageDispatcher>& c) {
    c.Implements<IORVOServiceMessageDispatcher>();
})

namespace {
void InitializeMessages()
{
    TComPtr<IORVOServiceMessageDispatcher> dispatcher(New<TORVOCoreMessageDispatcher>());
    CoreInstallGeneration(dispatcher.Get(), &CoreGetPath);
}
} // namespace

const TUnit ORVOCoreMessagesUnit = {"v3.ORVO.Core.Messages", &InitializeMessages, nullptr};

HRESULT TORVOCoreMessageDispatcher::Send(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    if (GetCurrentThreadId() == MainThreadID())
        return Deliver(AMessage, AParam1, AParam2);
    // Keeps the single FSyncParams slot to one worker at a time. The main thread has returned
    // above and never waits for this lock, which a worker holds until the main thread has
    // answered.
    std::lock_guard lock(FSyncLock);
    // Kept when the main thread never runs the delivery.
    FSyncParams = {AMessage, AParam1, AParam2, E_UNEXPECTED};
    if (!MessageWindow())
        return E_UNEXPECTED;
    Synchronizer()->Run(true, [this] {
        FSyncParams.Result = Deliver(FSyncParams.Message, FSyncParams.Param1, FSyncParams.Param2);
    });
    return FSyncParams.Result;
}

HRESULT TORVOCoreMessageDispatcher::Deliver(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    const bool event = IsCoreEventMessage(AMessage);
    // E_NOTIMPL keeps the loop going until a hook changes it, and is the answer when none does. An
    // event starts as S_OK and goes on whatever the hooks answer.
    HRESULT result = event ? S_OK : E_NOTIMPL;
    // Held during the hook calls; the lock is re-entrant, so a hook may send, hook or unhook from
    // inside CoreMessage.
    std::lock_guard lock(FHooksLock);
    // The count is read afresh at each step: a hook may unhook itself or
    // others while it is called, and the reference keeps it alive meanwhile.
    for (size_t index = FHooks.size(); index > 0 && (event || result == E_NOTIMPL); --index) {
        // If the newest of three hooks removes itself and another, one is left: index 2 is skipped
        // and index 1 is called.
        if (index > FHooks.size())
            continue;
        TComPtr<IORVOMessageHook> hook = FHooks[index - 1];
        try {
            hook->CoreMessage(AMessage, AParam1, AParam2, result);
        } catch (...) {
            // A failing hook must not keep the message from the older ones.
        }
    }
    return result;
}

Cardinal TORVOCoreMessageDispatcher::New(const char16_t* AName)
{
    const UnicodeString name = AName ? AName : u"";
    std::lock_guard lock(FKnownMessagesLock);
    Integer index = FKnownMessages.IndexOf(name);
    if (index < 0)
        index = FKnownMessages.Add(name);
    // The number is the name's position plus 65536, so position 2 gives 65538. Names must not be
    // removed or reordered, or numbers already handed out would change meaning.
    return CoreFirstNamedMessage + Cardinal(index);
}

HRESULT TORVOCoreMessageDispatcher::Hook(IORVOMessageHook* AHook)
{
    if (!AHook)
        return E_INVALIDARG;
    try {
        std::lock_guard lock(FHooksLock);
        FHooks.emplace_back(AHook);
    } catch (...) {
        return E_UNEXPECTED;
    }
    return S_OK;
}

HRESULT TORVOCoreMessageDispatcher::Unhook(IORVOMessageHook* AHook)
{
    TComPtr<IORVOMessageHook> removed; // released after the lock
    try {
        std::lock_guard lock(FHooksLock);
        // Hook does not look for duplicates, and this finds the oldest match only: a hook added
        // twice needs two calls.
        auto found = std::find_if(FHooks.begin(), FHooks.end(), [&](const auto& hook) { return hook.Get() == AHook; });
        if (found == FHooks.end())
            return E_INVALIDARG;
        removed = std::move(*found);
        FHooks.erase(found);
    } catch (...) {
        return E_UNEXPECTED;
    }
    return S_OK;
}

// --- Senders ----------------------------------------------------------------------

HRESULT CoreSendMessage(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
    return dispatcher ? dispatcher->Send(AMessage, AParam1, AParam2) : E_UNEXPECTED;
}

Integer CorePropertyGetInt32(Cardinal AProperty, Integer ADefault)
{
    Integer value = 0;
    // Only S_OK counts; after any other answer the value is dropped for the default.
    return CoreSendMessage(AProperty, 0, &value) == S_OK ? value : ADefault;
}

Single CorePropertyGetFloat(Cardinal AProperty, Single ADefault)
{
    Single value = 0;
    return CoreSendMessage(AProperty, 0, &value) == S_OK ? value : ADefault;
}

bool CorePropertySetInt32(Cardinal AProperty, Integer AValue) { return CoreSendMessage(AProperty, 1, &AValue) == S_OK; }

bool CorePropertySetFloat(Cardinal AProperty, Single AValue) { return CoreSendMessage(AProperty, 1, &AValue) == S_OK; }

bool CorePropertyToggle(Cardinal AProperty)
{
    // A property that nobody answers reads as 0, so -1 is sent for it.
    return CorePropertySetInt32(AProperty, CorePropertyGetInt32(AProperty, 0) == 0 ? -1 : 0);
}

HRESULT CoreNotifyPropertyChanged(Cardinal AProperty, Integer AValue)
{
    // Param2 points at this call's own parameter, so a hook must copy the value before it returns.
    return CoreSendMessage(CoreEventPropertyChanged, Integer(AProperty), &AValue);
}

Single CoreEqualizerGetBand(Integer ABand)
{
    Single value = 0;
    // The band goes in the high word and the low word 0 means get: band 2 is 131072, and 131073
    // when CoreEqualizerSetBand adds its 1.
    const HRESULT result = CoreSendMessage(CorePropertyEqualizerBand, Integer(Cardinal(ABand) << 16), &value);
    return result < 0 ? 0.0f : value;
}

bool CoreEqualizerSetBand(Integer ABand, Single AValue)
{
    return CoreSendMessage(CorePropertyEqualizerBand, Integer((Cardinal(ABand) << 16) + 1), &AValue) == S_OK;
}

bool CoreCanExecuteCommand(Integer ACommand)
{
    return CoreSendMessage(CoreCommandCanExecute, ACommand, nullptr) == S_OK;
}

bool CoreShowText(const UnicodeString& AText, bool AAutoHide)
{
    // The cast only fits the parameter type; hooks must not write to the text or keep the pointer.
    return CoreSendMessage(CoreCommandShowText, AAutoHide ? 0 : 1, const_cast<char16_t*>(AText.c_str())) == S_OK;
}

} // namespace v3
