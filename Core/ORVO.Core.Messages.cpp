/*
 * Passes core messages to the registered hooks on the main thread, from the last added to the
 * first, and gives the sender their result. An event goes on to the remaining hooks whatever they
 * answer, while another message stops at the first hook that changes the result from E_NOTIMPL.
 * The sender functions wrap this in typed calls that hand values over by pointer, and the
 * parameter functions read and write such pointers with a check, turning a bad one into an error
 * code. The senders need the core instance to exist.
 */
#include "Core/ORVO.Core.Messages.h"

#include <algorithm>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.h"
#include "platform/os/AddressProbe.h"

IMPLEMENT_CLASS(TORVOCoreMessageDispatcher, [](TClassBuilder<TORVOCoreMessageDispatcher>& c) {
    c.Implements<IORVOServiceMessageDispatcher>();
})

TORVOCoreMessageDispatcher::TORVOCoreMessageDispatcher() = default;

HRESULT TORVOCoreMessageDispatcher::Send(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    if (IsMainThread())
        return Dispatch(AMessage, AParam1, AParam2);
    // There is one FSyncParams for all threads, so the lock covers both the call and the reading
    // of its result. The main thread must not wait for a thread that is sending, as that thread
    // waits here for the main one.
    std::lock_guard lock(FSyncLock);
    FSyncParams = {AMessage, AParam1, AParam2, E_UNEXPECTED}; // kept when the main thread never runs it
    TNUXMainThread::Run(
        [this] { FSyncParams.Result = Dispatch(FSyncParams.Message, FSyncParams.Param1, FSyncParams.Param2); },
        true, this);
    return FSyncParams.Result;
}

HRESULT TORVOCoreMessageDispatcher::Dispatch(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    const bool event = CoreIsEventMessage(AMessage);
    TNUXList<TComPtr<IORVOMessageHook>>& hooks = FHooks.LockList();
    // E_NOTIMPL stands for "not answered yet" and keeps the walk going, so it is also what the
    // sender gets when no hook responds.
    HRESULT result = event ? S_OK : E_NOTIMPL;
    // Read afresh at each step: hooks may come and go during the walk.
    for (Integer index = hooks.Count() - 1; index >= 0 && (event || result == E_NOTIMPL); --index) {
        // With three hooks, if the one at index 2 removes two, one is left: index 1 is skipped
        // here and index 0 is still called.
        if (index >= hooks.Count())
            continue;
        // This reference keeps the hook alive during its call even if it unhooks itself.
        TComPtr<IORVOMessageHook> hook = hooks[index];
        // Catching everything also makes sure that UnlockList below is reached.
        try {
            hook->CoreMessage(AMessage, AParam1, AParam2, result);
        } catch (...) {
            // A failing hook must not keep the message from the others.
        }
    }
    FHooks.UnlockList();
    return result;
}

Cardinal TORVOCoreMessageDispatcher::New(const char16_t* AMessageName)
{
    UnicodeString name = AMessageName ? AMessageName : u"";
    std::lock_guard lock(FKnownMessagesLock);
    // The number is the name's position plus the base, so a known name gets its old number and the
    // third new name gets base + 2. Entries must never be removed or reordered. A null name counts
    // as the empty one.
    Integer index = FKnownMessages.IndexOf(name);
    if (index < 0)
        index = FKnownMessages.Add(name, nullptr);
    return ORVO_FIRST_REGISTERED_MESSAGE + Cardinal(index);
}

HRESULT TORVOCoreMessageDispatcher::Hook(IORVOMessageHook* AHook)
{
    // A nil hook would be called by every later send.
    if (!AHook)
        return E_INVALIDARG;
    return Guarded([&] {
        FHooks.Add(TComPtr<IORVOMessageHook>(AHook));
        return S_OK;
    });
}

HRESULT TORVOCoreMessageDispatcher::Unhook(IORVOMessageHook* AHook)
{
    return Guarded([&] {
        TNUXList<TComPtr<IORVOMessageHook>>& hooks = FHooks.LockList();
        Integer index = hooks.IndexOf(TComPtr<IORVOMessageHook>(AHook));
        TComPtr<IORVOMessageHook> removed; // released after the lock
        if (index >= 0) {
            // Without this second reference, Delete could release the last one and run the hook's
            // destructor under the lock.
            removed = hooks[index];
            hooks.Delete(index);
        }
        FHooks.UnlockList();
        return index >= 0 ? S_OK : E_INVALIDARG;
    });
}

// --- Senders ---------------------------------------------------------------------

HRESULT CoreSendMessage(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    return CoreInstance()->Dispatcher()->Send(AMessage, AParam1, AParam2);
}

bool CoreIsCommandAvailable(Integer ACommand)
{
    // Only S_OK counts as yes; a command that no hook answers is unavailable.
    return CoreSendMessage(ORVO_CMD_ISCOMMANDAVAILABLE, ACommand, nullptr) == S_OK;
}

bool CoreShowNotification(const UnicodeString& AText, bool ATemporary)
{
    // The flag is turned round: 0 means temporary, 1 lasting. The cast only fits the parameter
    // type; receivers must not write to the text.
    return CoreSendMessage(ORVO_CMD_SHOWNOTIFICATION, ATemporary ? 0 : 1, const_cast<char16_t*>(AText.c_str())) ==
           S_OK;
}

Integer CorePropertyGetInt32(Cardinal AID, Integer ADefault)
{
    Integer value = 0;
    // The first parameter is 0 to read a property and 1 to write it. A value stored by a hook that
    // does not return S_OK is dropped for the default.
    return CoreSendMessage(AID, 0, &value) == S_OK ? value : ADefault;
}

Single CorePropertyGetFloat(Cardinal AID, Single ADefault)
{
    Single value = 0;
    return CorePropertyTryGetFloat(AID, value) ? value : ADefault;
}

// Hooks write straight into AValue, so it may have changed even when the result is false.
bool CorePropertyTryGetFloat(Cardinal AID, Single& AValue) { return CoreSendMessage(AID, 0, &AValue) == S_OK; }

bool CorePropertySetInt32(Cardinal AID, Integer AValue) { return CoreSendMessage(AID, 1, &AValue) == S_OK; }

bool CorePropertySetFloat(Cardinal AID, Single AValue) { return CoreSendMessage(AID, 1, &AValue) == S_OK; }

// Any nonzero value becomes 0, and 0 becomes -1. A property that cannot be read counts as 0, so -1
// is sent.
bool CorePropertyToggle(Cardinal AID) { return CorePropertySetInt32(AID, CorePropertyGetInt32(AID, 0) == 0 ? -1 : 0); }

HRESULT CorePropertyChangedInt32(Cardinal AID, Integer AValue)
{
    // The property's ID travels in the first parameter and its value by pointer. Nothing in the
    // message tells an integer from a float, so the receiver has to know the type by the ID.
    return CoreSendMessage(ORVO_EVENT_PROPERTY_CHANGED, Integer(AID), &AValue);
}

HRESULT CorePropertyChangedFloat(Cardinal AID, Single AValue)
{
    return CoreSendMessage(ORVO_EVENT_PROPERTY_CHANGED, Integer(AID), &AValue);
}

Single CoreEqualizerBandGet(Integer ABand)
{
    Single value = 0;
    // The band sits in the upper 16 bits and the lower ones hold 0 for reading: band 3 gives
    // 196608. Unlike the property readers, this accepts every success code.
    HRESULT result = CoreSendMessage(ORVO_PROP_EQUALIZER_BAND, Integer(Cardinal(ABand) << 16), &value);
    return Failed(result) ? 0.0f : value;
}

bool CoreEqualizerBandSet(Integer ABand, Single AValue)
{
    // The low bit asks for writing: band 3 gives 196609.
    return CoreSendMessage(ORVO_PROP_EQUALIZER_BAND, Integer((Cardinal(ABand) << 16) + 1), &AValue) == S_OK;
}

// --- Parameters ---------------------------------------------------------------------

namespace {
template <class T>
bool TryRead(const void* param, T& value, HRESULT& result)
{
    static_assert(sizeof(T) == 4);
    T read{};
    result = !param ? E_INVALIDARG : CopyFromAddress(param, &read, sizeof read) ? S_OK : E_POINTER;
    // On failure the value stays untouched; the reading functions with a default rely on this.
    if (result == S_OK)
        value = read;
    return result == S_OK;
}

template <class T>
HRESULT Write(void* param, T value)
{
    // The receiver's variable is taken to have four bytes; a larger type would overwrite what
    // follows it.
    static_assert(sizeof(T) == 4);
    if (!param)
        return E_INVALIDARG;
    return CopyToAddress(param, &value, sizeof value) ? S_OK : E_POINTER;
}
} // namespace

bool MessageParamTryReadInt32(const void* AParam, Integer& AValue, HRESULT& AResult)
{
    return TryRead(AParam, AValue, AResult);
}

bool MessageParamTryReadFloat(const void* AParam, Single& AValue, HRESULT& AResult)
{
    return TryRead(AParam, AValue, AResult);
}

Integer MessageParamReadInt32(const void* AParam, HRESULT& AResult, Integer ADefault)
{
    Integer value = ADefault;
    TryRead(AParam, value, AResult);
    return value;
}

Single MessageParamReadFloat(const void* AParam, HRESULT& AResult, Single ADefault)
{
    Single value = ADefault;
    TryRead(AParam, value, AResult);
    return value;
}

bool MessageParamTryReadText(const void* AParam, Integer AMaxLength, UnicodeString& AValue, HRESULT& AResult)
{
    if (!AParam) {
        AResult = E_INVALIDARG;
        return false;
    }
    // One character at a time: the text may end right before an unmapped page.
    UnicodeString text;
    const auto* cursor = static_cast<const char16_t*>(AParam);
    // The limit counts characters and also ends a text without a terminator: "ABCD" with a limit
    // of 3 gives "ABC" and success, and the fourth character is not read.
    for (char16_t c; text.size() < size_t(AMaxLength); ++cursor) {
        if (!CopyFromAddress(cursor, &c, sizeof c)) {
            AResult = E_POINTER;
            return false;
        }
        if (c == 0)
            break;
        text += c;
    }
    // Assigned only now, so a text that becomes unreadable halfway leaves the caller's value as it
    // was.
    AValue = std::move(text);
    AResult = S_OK;
    return true;
}

bool MessageParamTryReadChars(const void* AParam, Integer ACount, UnicodeString& AValue, HRESULT& AResult)
{
    // A negative count must be refused before the cast to size_t, which would turn it into a huge
    // one.
    if (!AParam || ACount < 0) {
        AResult = E_INVALIDARG;
        return false;
    }
    UnicodeString text;
    if (!CopyCharsFromAddress(static_cast<const char16_t*>(AParam), size_t(ACount), text)) {
        AResult = E_POINTER;
        return false;
    }
    AValue = std::move(text);
    AResult = S_OK;
    return true;
}

HRESULT MessageParamWriteInt32(void* AParam, Integer AValue) { return Write(AParam, AValue); }

// True is written as a 32-bit -1, the same value that CorePropertyToggle sends for "on".
HRESULT MessageParamWriteBoolean(void* AParam, bool AValue) { return Write(AParam, Integer(AValue ? -1 : 0)); }

HRESULT MessageParamWriteFloat(void* AParam, Single AValue) { return Write(AParam, AValue); }
