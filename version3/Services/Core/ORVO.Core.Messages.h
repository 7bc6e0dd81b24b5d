#pragma once
// The core's message dispatcher: numbered messages from skin controls,
// providers and actions to the hooks of the emulated player, all answered on
// the main thread, and the small senders the rest of the program uses.
//
// Commands (1..4095), properties (4096..8192, Param1's low word 0 get and 1
// set, Param2 the value) and registered messages (65536 and up) stop at the
// newest hook that answers other than E_NOTIMPL; events (8193..65535) reach
// every hook.
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

inline constexpr Cardinal CoreCommandCanExecute = 1;
inline constexpr Cardinal CoreCommandShowText = 3;
inline constexpr Cardinal CorePropertyEqualizerBand = 4111;
inline constexpr Cardinal CorePropertyTrackPosition = 4113; // seconds
inline constexpr Cardinal CorePropertyTrackDuration = 4114; // seconds
inline constexpr Cardinal CoreEventPropertyChanged = 8199;
inline constexpr Cardinal CoreFirstNamedMessage = 0x10000;

constexpr bool IsCorePropertyMessage(Cardinal AMessage) { return AMessage >= 4096 && AMessage <= 8192; }
constexpr bool IsCoreEventMessage(Cardinal AMessage) { return AMessage >= 8193 && AMessage <= 65535; }

class TORVOCoreMessageDispatcher : public TInterfacedObject, public virtual IORVOServiceMessageDispatcher {
    DECLARE_CLASS(TORVOCoreMessageDispatcher, TInterfacedObject)
public:
    // On the main thread at once. From another thread one send at a time,
    // delivered on the main thread while the sender waits; E_UNEXPECTED once
    // the main thread takes no more calls.
    HRESULT Send(Cardinal AMessage, Integer AParam1, void* AParam2) override;
    Cardinal New(const char16_t* AName) override;
    // E_INVALIDARG for nil, which every later send would call.
    HRESULT Hook(IORVOMessageHook* AHook) override;
    // E_INVALIDARG for a hook that is not in the list.
    HRESULT Unhook(IORVOMessageHook* AHook) override;

private:
    HRESULT Deliver(Cardinal AMessage, Integer AParam1, void* AParam2);

    std::vector<TComPtr<IORVOMessageHook>> FHooks; // oldest first
    TNUXCriticalSection FHooksLock;
    TNUXStringList FKnownMessages;
    TNUXCriticalSection FKnownMessagesLock;
    // Held by a sending worker until the main thread has answered.
    TNUXCriticalSection FSyncLock;
    struct {
        Cardinal Message = 0;
        Integer Param1 = 0;
        void* Param2 = nullptr;
        HRESULT Result = 0;
    } FSyncParams;
};

// Installs a new dispatcher and CoreGetPath behind the player core; the
// program and the tests start it before the first message.
extern const TUnit ORVOCoreMessagesUnit;

// Through the core's dispatcher; E_UNEXPECTED before ORVOCoreMessagesUnit
// has started (the getters answer their defaults then).
HRESULT CoreSendMessage(Cardinal AMessage, Integer AParam1, void* AParam2);
Integer CorePropertyGetInt32(Cardinal AProperty, Integer ADefault);
Single CorePropertyGetFloat(Cardinal AProperty, Single ADefault);
bool CorePropertySetInt32(Cardinal AProperty, Integer AValue);
bool CorePropertySetFloat(Cardinal AProperty, Single AValue);
// Writes -1 over 0 and 0 over anything else.
bool CorePropertyToggle(Cardinal AProperty);
// Event 8199 with the property in Param1 and the value behind Param2.
HRESULT CoreNotifyPropertyChanged(Cardinal AProperty, Integer AValue);
// 0 when the answer is an error.
Single CoreEqualizerGetBand(Integer ABand);
bool CoreEqualizerSetBand(Integer ABand, Single AValue);
// The hooks answer S_OK for the commands that are available.
bool CoreCanExecuteCommand(Integer ACommand);
// Message 3: Param1 0 asks the running line to hide the text again after a
// while, 1 keeps it until the next text.
bool CoreShowText(const UnicodeString& AText, bool AAutoHide);

} // namespace v3
