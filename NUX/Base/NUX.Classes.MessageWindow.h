#pragma once
// Hidden windows for objects that are not controls, so that they can receive
// window messages: timers, and private notifications posted from other
// threads or modules. One global window is shared by the whole program;
// objects add a handler to it and ask it for private message numbers.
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

// A handler sets `handled` when it recognises the message, and may store an
// answer in message.Result.
using TNUXMessageWindowHandler = TEvent<void(TMessage& message, bool& handled)>;

class TNUXMessageWindow : public TNUXCustomMessageWindow {
    DECLARE_CLASS(TNUXMessageWindow, TNUXCustomMessageWindow)
public:
    // From any thread. The same handler added twice is called twice;
    // removing takes out the first equal one (same object and method).
    void HandlerAdd(const TNUXMessageWindowHandler& handler);
    void HandlerRemove(const TNUXMessageWindowHandler& handler);
    // The number of a private message of this window: WM_USER + 1 for the
    // first name, + 2 for the second, the same again for a name it knows
    // (compared ignoring case). Not registered with the system: another
    // window, or another process, gives the name another number.
    UINT RegisterMessage(const UnicodeString& name);

protected:
    // Handlers are asked from the last added to the first, until one has
    // handled the message. They may add and remove handlers meanwhile.
    bool HandleMessage(TMessage& message) override;

private:
    TNUXList<TNUXMessageWindowHandler> FHandlers;
    TNUXList<UnicodeString> FCustomMessages{
        [](const UnicodeString& a, const UnicodeString& b) { return WideCompare(a, b, true); }};
};

// nullptr before the unit's start-up and after its shutdown.
TNUXMessageWindow* GlobalMessageWindow();
