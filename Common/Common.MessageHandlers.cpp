/*
 * Keeps handlers and message names in two lists, and derives both the asking order and the message
 * numbers from positions in them.
 */
#include "Common/Common.MessageHandlers.h"

#include <algorithm>

#include "platform/os/Locale.h"

void TMessageHandlerChain::Add(const TMessageWindowHandler& handler) { FHandlers.push_back(handler); }

void TMessageHandlerChain::Remove(const TMessageWindowHandler& handler)
{
    auto found = std::find(FHandlers.begin(), FHandlers.end(), handler);
    if (found != FHandlers.end())
        FHandlers.erase(found);
}

bool TMessageHandlerChain::Handle(TMessage& message)
{
    bool handled = false;
    for (size_t i = FHandlers.size(); i > 0 && !handled; --i) {
        if (i > FHandlers.size())
            continue; // a handler took others out
        // A copy, because a handler that adds or removes handlers can move or destroy the list's
        // element during its own call.
        const TMessageWindowHandler handler = FHandlers[i - 1];
        handler(message, handled);
    }
    return handled;
}

UINT TMessageHandlerChain::RegisterMessage(const UnicodeString& name)
{
    auto found = std::find_if(FMessageNames.begin(), FMessageNames.end(),
                              [&](const UnicodeString& known) { return LocaleCompare(known, name, true) == 0; });
    if (found == FMessageNames.end())
        found = FMessageNames.insert(FMessageNames.end(), name);
    // Names are never taken out, so a name's position, and with it its number, stays the same.
    return WM_USER + 1 + UINT(found - FMessageNames.begin());
}
