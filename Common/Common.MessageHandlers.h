#pragma once
// What a hidden message window of the libraries does with a message: its
// handlers are asked in turn, and it names its own private messages.
#include <vector>

#include "platform/rtl/Event.h"
#include "platform/rtl/System.h"
#include "platform/win/Messages.h"

// A handler sets `handled` when it recognises the message, and may store an
// answer in message.Result.
using TMessageWindowHandler = TEvent<void(TMessage& message, bool& handled)>;

// Not locked: the window that owns it guards it.
class TMessageHandlerChain {
public:
    // The same handler added twice is asked twice; Remove takes out the first
    // equal one (same object and method).
    void Add(const TMessageWindowHandler& handler);
    void Remove(const TMessageWindowHandler& handler);
    // Asks the handlers from the last added to the first, until one has
    // handled the message; they may add and remove handlers meanwhile.
    bool Handle(TMessage& message);

    // WM_USER + 1 for the first name, + 2 for the second, the same again for
    // a name it knows (compared ignoring case). Not registered with the
    // system: only this window knows the numbers.
    UINT RegisterMessage(const UnicodeString& name);

private:
    std::vector<TMessageWindowHandler> FHandlers;
    std::vector<UnicodeString> FMessageNames;
};
