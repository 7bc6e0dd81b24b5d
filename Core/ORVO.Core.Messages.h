#pragma once
// The player core's message bus: commands, player properties and events,
// sent through one dispatcher to the registered hooks, and the helpers with
// which senders and hooks read and write message parameters.
//
// Delivery by identifier: commands (0..4095), property messages (4096..8192)
// and messages registered by name (65536 and up) stop at the first hook,
// newest first, that leaves a result other than E_NOTIMPL; events
// (8193..65535) reach every hook. A property message carries the operation
// (0 read, 1 write) in the low 16 bits of Param1 and an index in the high 16
// bits, with the value behind Param2.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/rtl/Unknown.h"

struct IORVOMessageHook : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMessageHook, IUnknown, "{FC6FB524-A959-4089-AA0A-EA40AB7374CD}")
    // Answers by writing AResult; may leave it untouched.
    virtual void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) = 0;
};

struct IORVOServiceMessageDispatcher : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceMessageDispatcher, IUnknown, "{4F52564F-5372-764D-7367-447370720000}")
    virtual HRESULT Send(Cardinal AMessage, Integer AParam1, void* AParam2) = 0;
    // The identifier of a message name (zero-terminated UTF-16), ignoring case.
    virtual Cardinal New(const char16_t* AMessageName) = 0;
    virtual HRESULT Hook(IORVOMessageHook* AHook) = 0;
    virtual HRESULT Unhook(IORVOMessageHook* AHook) = 0;
};

// Message identifiers the core itself sends or answers.
inline constexpr Cardinal ORVO_CMD_ISCOMMANDAVAILABLE = 1;
inline constexpr Cardinal ORVO_CMD_SHOWNOTIFICATION = 3;
inline constexpr Cardinal ORVO_PROP_EQUALIZER_BAND = 4111;
inline constexpr Cardinal ORVO_PROP_LOADED = 4126;
// Param1: the new state (0 stopped, 1 paused, 2 playing).
inline constexpr Cardinal ORVO_EVENT_PLAYER_STATE_CHANGED = 8198;
inline constexpr Cardinal ORVO_EVENT_PROPERTY_CHANGED = 8199;
inline constexpr Cardinal ORVO_EVENT_LOADED = 8210;
inline constexpr Cardinal ORVO_FIRST_REGISTERED_MESSAGE = 65536;

// The one hand-over area between a sending worker thread and the main thread.
struct TORVOCoreMessageDispatcherSync {
    Cardinal Message = 0;
    Integer Param1 = 0;
    void* Param2 = nullptr;
    Integer Result = 0;
};

class TORVOCoreMessageDispatcher : public TNUXInterfacedObject, public virtual IORVOServiceMessageDispatcher {
    DECLARE_CLASS(TORVOCoreMessageDispatcher, TNUXInterfacedObject)
public:
    TORVOCoreMessageDispatcher();

    // On the main thread at once; from any other thread one send at a time,
    // run on the main thread while the sender waits.
    HRESULT Send(Cardinal AMessage, Integer AParam1, void* AParam2) override;
    Cardinal New(const char16_t* AMessageName) override;
    HRESULT Hook(IORVOMessageHook* AHook) override;
    // E_INVALIDARG for a hook that is not in the list.
    HRESULT Unhook(IORVOMessageHook* AHook) override;

protected:
    virtual HRESULT Dispatch(Cardinal AMessage, Integer AParam1, void* AParam2);

private:
    TNUXThreadList<TComPtr<IORVOMessageHook>> FHooks;
    TNUXStringList FKnownMessages;
    // Not FSyncLock: a worker holds that while it waits for the main thread.
    TNUXCriticalSection FKnownMessagesLock{this, u"FKnownMessages"};
    TNUXCriticalSection FSyncLock{this, u"TORVOCoreMessageDispatcher"};
    TORVOCoreMessageDispatcherSync FSyncParams;
};

// --- Senders (through the dispatcher of CoreInstance) ------------------------

HRESULT CoreSendMessage(Cardinal AMessage, Integer AParam1, void* AParam2);
constexpr bool CoreIsEventMessage(Cardinal AMessage) { return AMessage >= 8193 && AMessage <= 65535; }
constexpr bool CoreIsPropertyMessage(Cardinal AMessage) { return AMessage >= 4096 && AMessage <= 8192; }
bool CoreIsCommandAvailable(Integer ACommand);
// Temporary: shown for a while; else kept until replaced.
bool CoreShowNotification(const UnicodeString& AText, bool ATemporary);
Integer CorePropertyGetInt32(Cardinal AID, Integer ADefault);
Single CorePropertyGetFloat(Cardinal AID, Single ADefault);
bool CorePropertyTryGetFloat(Cardinal AID, Single& AValue);
bool CorePropertySetInt32(Cardinal AID, Integer AValue);
bool CorePropertySetFloat(Cardinal AID, Single AValue);
// Writes all bits set over a value of 0, else 0.
bool CorePropertyToggle(Cardinal AID);
HRESULT CorePropertyChangedInt32(Cardinal AID, Integer AValue);
HRESULT CorePropertyChangedFloat(Cardinal AID, Single AValue);
// 0.0 when the answer is a failure.
Single CoreEqualizerBandGet(Integer ABand);
bool CoreEqualizerBandSet(Integer ABand, Single AValue);

// --- Guarded access to Param2 (for hooks) --------------------------------------

// E_INVALIDARG for nil, E_POINTER when 4 bytes cannot be read there, else S_OK.
bool MessageParamTryReadInt32(const void* AParam, Integer& AValue, HRESULT& AResult);
bool MessageParamTryReadFloat(const void* AParam, Single& AValue, HRESULT& AResult);
Integer MessageParamReadInt32(const void* AParam, HRESULT& AResult, Integer ADefault);
Single MessageParamReadFloat(const void* AParam, HRESULT& AResult, Single ADefault);
// A zero-terminated UTF-16 text, cut after AMaxLength characters; E_POINTER
// when a character before the end cannot be read.
bool MessageParamTryReadText(const void* AParam, Integer AMaxLength, UnicodeString& AValue, HRESULT& AResult);
// Exactly ACount UTF-16 characters; E_POINTER when they cannot all be read.
bool MessageParamTryReadChars(const void* AParam, Integer ACount, UnicodeString& AValue, HRESULT& AResult);
// E_INVALIDARG for nil, E_POINTER when 4 bytes cannot be written there.
HRESULT MessageParamWriteInt32(void* AParam, Integer AValue);
// True as all bits set.
HRESULT MessageParamWriteBoolean(void* AParam, bool AValue);
HRESULT MessageParamWriteFloat(void* AParam, Single AValue);
