/*
 * Wraps a message-only window in an object and keeps one such object for the whole program, made
 * and freed by the unit's start-up and shutdown functions. Incoming messages go through WndProc,
 * which takes the lock, offers them to HandleMessage and falls back to default processing. The
 * handler chain is changed under the same lock, so another thread cannot alter it in the middle of
 * a dispatch.
 */
#include "NUX/Base/NUX.Classes.MessageWindow.h"

#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TNUXCustomMessageWindow)
IMPLEMENT_CLASS(TNUXMessageWindow)

namespace {
TNUXMessageWindow* gGlobalMessageWindow = nullptr;

void InitializeMessageWindow() { gGlobalMessageWindow = New<TNUXMessageWindow>(); }

void FinalizeMessageWindow() { FreeAndNil(gGlobalMessageWindow); }
} // namespace

const TUnit NUXClassesMessageWindowUnit{"NUX.Classes.MessageWindow", &InitializeMessageWindow,
                                        &FinalizeMessageWindow};

TNUXMessageWindow* GlobalMessageWindow() { return gGlobalMessageWindow; }

void TNUXCustomMessageWindow::AfterConstruction()
{
    inherited::AfterConstruction();
    // Created here, not in a constructor, because the callback ends in the pure virtual
    // HandleMessage, which needs the finished descendant.
    FHandle = WndCreateMessageOnly(ClassName(), [this](TMessage& message) { WndProc(message); });
}

void TNUXCustomMessageWindow::BeforeDestruction()
{
    WndFree(FHandle);
    FHandle = 0;
    inherited::BeforeDestruction();
}

void TNUXCustomMessageWindow::PostMessage(UINT message, WPARAM paramW, LPARAM paramL)
{
    ::PostMessage(FHandle, message, paramW, paramL);
}

void TNUXCustomMessageWindow::SendMessage(UINT message, WPARAM paramW, LPARAM paramL)
{
    ::SendMessage(FHandle, message, paramW, paramL);
}

void TNUXCustomMessageWindow::WndProc(TMessage& message)
{
    // Stays held through the default processing too, until WndProc returns.
    std::lock_guard lock(FLock);
    if (!HandleMessage(message))
        WndDefaultProc(FHandle, message);
}

void TNUXMessageWindow::HandlerAdd(const TNUXMessageWindowHandler& handler)
{
    std::lock_guard lock(FLock);
    FHandlers.Add(handler);
}

void TNUXMessageWindow::HandlerRemove(const TNUXMessageWindowHandler& handler)
{
    std::lock_guard lock(FLock);
    FHandlers.Remove(handler);
}

UINT TNUXMessageWindow::RegisterMessage(const UnicodeString& name)
{
    std::lock_guard lock(FLock);
    return FHandlers.RegisterMessage(name);
}

bool TNUXMessageWindow::HandleMessage(TMessage& message) { return FHandlers.Handle(message); }
