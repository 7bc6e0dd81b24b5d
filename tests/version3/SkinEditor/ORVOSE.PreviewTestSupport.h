#pragma once
// The player core with the preview's emulated player hooked in, a hook that
// keeps every event and shown text, and a binding client that keeps the
// pins it is told about.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Units.h"
#include "platform/os/AddressProbe.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEditor/ORVOSE.Emulators.h"
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {

struct TCoreEvent {
    Cardinal Message;
    Integer Param1;
    void* Param2;
    Single Value; // behind Param2, when it points at one
};

// Keeps the events and the texts of message 3 that pass it.
class TCoreRecorder : public TNUXUnknownObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TCoreRecorder, TNUXUnknownObject)
public:
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&) override
    {
        if (IsCoreEventMessage(AMessage)) {
            Single value = 0;
            CopyFromAddress(AParam2, &value, sizeof(value));
            Events.push_back({AMessage, AParam1, AParam2, value});
        }
        else if (AMessage == CoreCommandShowText)
            Texts.push_back(static_cast<const char16_t*>(AParam2));
    }
    std::vector<TCoreEvent> Events;
    std::vector<UnicodeString> Texts;
};

class TPinRecorder : public TNUXUnknownObject, public virtual IPYXBindingClient {
    DECLARE_CLASS(TPinRecorder, TNUXUnknownObject)
public:
    void PinChanged(TComponent*, const UnicodeString& APin) override { Pins.push_back(APin); }
    std::vector<UnicodeString> Pins;
};

// The recorder is hooked first, so it sees what the emulator sends.
class PreviewCoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &PYXBindingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit});
        Recorder = New<TCoreRecorder>();
        CoreDispatcher()->Hook(Recorder);
        Emulator = New<TORVOSEPlayerEmulator>();
        CoreDispatcher()->Hook(Emulator);
    }
    void TearDown() override
    {
        CoreDispatcher()->Unhook(Recorder);
        Free(Recorder);
        StopUnits();
    }
    std::vector<TCoreEvent> EventsOf(Cardinal AMessage) const
    {
        std::vector<TCoreEvent> events;
        for (const TCoreEvent& event : Recorder->Events)
            if (event.Message == AMessage)
                events.push_back(event);
        return events;
    }

    TCoreRecorder* Recorder = nullptr;
    TORVOSEPlayerEmulator* Emulator = nullptr; // the dispatcher's
};

} // namespace v3
