#pragma once
// Hidden windows for objects that are not controls, so that they can receive
// window messages: timers, and private notifications posted from other
// threads or modules. One global window is shared by the whole program;
// objects add a handler to it and ask it for private message numbers.
#include "Common/Common.MessageHandlers.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Event.h"
#include "platform/win/Messages.h"

// Creates the global message window; starts after NUXUtilsCommonUnit.
extern const TUnit NUXClassesMessageWindowUnit;

// One message-only window of the class named after the object's class, and
// one lock under which every message is handled. Messages arrive on the
// thread that created the object: the main thread.
class TNUXCustomMessageWindow : public TObject {
    DECLARE_CLASS(TNUXCustomMessageWindow, TObject)
public:
    void AfterConstruction() override;
    void BeforeDestruction() override;

    HWND Handle() const { return FHandle; }
    void PostMessage(UINT message, WPARAM paramW, LPARAM paramL);
    void SendMessage(UINT message, WPARAM paramW, LPARAM paramL);

protected:
    // True when the message was handled; otherwise the default window
    // procedure answers it. Runs with the lock held.
    virtual bool HandleMessage(TMessage& message) = 0;
    TNUXCriticalSection FLock{this};

private:
    void WndProc(TMessage& message);

    HWND FHandle = 0;
};

using TNUXMessageWindowHandler = TMessageWindowHandler;

class TNUXMessageWindow : public TNUXCustomMessageWindow {
    DECLARE_CLASS(TNUXMessageWindow, TNUXCustomMessageWindow)
public:
    // From any thread; see TMessageHandlerChain.
    void HandlerAdd(const TNUXMessageWindowHandler& handler);
    void HandlerRemove(const TNUXMessageWindowHandler& handler);
    UINT RegisterMessage(const UnicodeString& name);

protected:
    bool HandleMessage(TMessage& message) override;

private:
    TMessageHandlerChain FHandlers;
};

// nullptr before the unit's start-up and after its shutdown.
TNUXMessageWindow* GlobalMessageWindow();
