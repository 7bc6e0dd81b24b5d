/*
 * Supplies the lock, the event and the waits, and two ways into the main thread: the platform's
 * thread queue and messages to a hidden window. A synchronizer call travels as a pointer in LParam
 * through WndProc and the handler chain to HandleMessage, which runs its method. The window must
 * exist before the synchronizer or a timer can use it, so the unit creates it at start-up.
 */
#include "version3/NUX/NUX.Threading.h"

#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/MessageCore.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXCriticalSection)
IMPLEMENT_CLASS(TNUXEvent)
IMPLEMENT_CLASS(TNUXThread, [](TClassBuilder<TNUXThread>& c) { c.Implements<IUnknown>(); })
IMPLEMENT_CLASS(TNUXMessageWindow)
IMPLEMENT_CLASS(TNUXSynchronizer)

namespace {

TNUXMessageWindow* gMessageWindow = nullptr;
TUnitGlobal<TNUXSynchronizer> gSynchronizer;

void InitializeThreading() { gMessageWindow = New<TNUXMessageWindow>(); }

void FinalizeThreading()
{
    // The synchronizer goes first because its destructor takes its handler out of the window.
    gSynchronizer.Free();
    FreeAndNil(gMessageWindow);
}

} // namespace

const TUnit NUXThreadingUnit{"v3.NUX.Threading", &InitializeThreading, &FinalizeThreading};

void TNUXCriticalSection::Enter()
{
    const std::thread::id self = std::this_thread::get_id();
    // Only the owner can find its own id here, so FRecursion needs no atomic access. Two Enters
    // bring it to 2, and the second Leave frees the lock.
    if (FOwner.load(std::memory_order_acquire) == self) {
        ++FRecursion;
        return;
    }
    for (;;) {
        Byte expected = 0;
        if (FLock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            break;
        Sleep(0);
        // The failed exchange stored 1 in expected; without the reset the next try would match a
        // lock that is still held and take it.
        expected = 0;
        if (FLock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            break;
        Sleep(1);
    }
    FOwner.store(self, std::memory_order_release);
    FRecursion = 1;
}

void TNUXCriticalSection::Leave()
{
    if (FOwner.load(std::memory_order_acquire) != std::this_thread::get_id())
        return;
    if (--FRecursion == 0) {
        // The owner is cleared before the lock opens. The other way round, this store could wipe
        // the id of the next owner, whose Leave would then be ignored and the lock never freed.
        FOwner.store(std::thread::id(), std::memory_order_release);
        FLock.store(0, std::memory_order_release);
    }
}

bool WaitForHandle(HANDLE AHandle, DWORD ATimeout)
{
    // A timeout and a failed wait both give false.
    return WaitForHandleServingCalls(AHandle, ATimeout) == WAIT_OBJECT_0;
}

TNUXEvent::TNUXEvent(bool AManualReset, bool AInitialState) : FHandle(CreateEvent(AManualReset, AInitialState)) {}

TNUXEvent::~TNUXEvent() { CloseHandle(FHandle); }

bool TNUXEvent::WaitFor(DWORD ATimeout) { return WaitForHandle(FHandle, ATimeout); }

void TNUXEvent::SetEvent() { ::SetEvent(FHandle); }

void TNUXEvent::ResetEvent() { ::ResetEvent(FHandle); }

// --- Message window ------------------------------------------------------------

TNUXMessageWindow::TNUXMessageWindow()
{
    if (GetCurrentThreadId() != MainThreadID())
        throw EInvalidOperation(u"Cannot create window in non-main thread");
    FHandle = AllocateHWnd([this](TMessage& AMessage) { WndProc(AMessage); });
}

TNUXMessageWindow::~TNUXMessageWindow() { DeallocateHWnd(FHandle); }

void TNUXMessageWindow::HandlerAdd(const TNUXMessageHandler& AHandler)
{
    std::lock_guard lock(FLock);
    FHandlers.Add(AHandler);
}

void TNUXMessageWindow::HandlerRemove(const TNUXMessageHandler& AHandler)
{
    std::lock_guard lock(FLock);
    FHandlers.Remove(AHandler);
}

BOOL TNUXMessageWindow::PostMessage(UINT AMsg, WPARAM AWParam, LPARAM ALParam)
{
    return ::PostMessage(FHandle, AMsg, AWParam, ALParam);
}

LRESULT TNUXMessageWindow::SendMessage(UINT AMsg, WPARAM AWParam, LPARAM ALParam)
{
    // Sent without FLock: the main thread takes that lock in WndProc, so a sender on another
    // thread holding it would wait forever.
    return ::SendMessage(FHandle, AMsg, AWParam, ALParam);
}

UINT TNUXMessageWindow::RegisterMessage(const UnicodeString& AName)
{
    std::lock_guard lock(FLock);
    return FHandlers.RegisterMessage(AName);
}

void TNUXMessageWindow::WndProc(TMessage& AMessage)
{
    bool handled;
    {
        // Held while the handlers run, so HandlerRemove on another thread returns only after a
        // running handler has ended. A handler may itself add or remove handlers, since the lock
        // is re-entrant.
        std::lock_guard lock(FLock);
        handled = FHandlers.Handle(AMessage);
    }
    if (!handled)
        AMessage.Result = DefWindowProc(FHandle, AMessage.Msg, AMessage.WParam, AMessage.LParam);
}

TNUXMessageWindow* MessageWindow() { return gMessageWindow; }

// --- Main-thread calls -----------------------------------------------------------

void RunInMainThread(const TNUXThreadMethod& AMethod, bool AWait)
{
    if (!AMethod)
        return;
    if (AWait)
        TThread::Synchronize(nullptr, AMethod);
    else
        TThread::Queue(nullptr, AMethod);
}

namespace {
struct TSynchronizerCall {
    TNUXThreadMethod Method;
};
// WParam of the synchronizer's message: who frees the call.
constexpr WPARAM SentCall = 0;
constexpr WPARAM PostedCall = 1;
} // namespace

TNUXSynchronizer::TNUXSynchronizer()
{
    MessageWindow()->HandlerAdd(TNUXMessageHandler(this, &TNUXSynchronizer::HandleMessage));
    FMessage = MessageWindow()->RegisterMessage(ClassName());
}

TNUXSynchronizer::~TNUXSynchronizer()
{
    if (TNUXMessageWindow* window = MessageWindow())
        window->HandlerRemove(TNUXMessageHandler(this, &TNUXSynchronizer::HandleMessage));
}

void TNUXSynchronizer::Run(bool AWait, const TNUXThreadMethod& AMethod)
{
    TNUXMessageWindow* window = MessageWindow();
    if (!window)
        return;
    if (AWait) {
        // A sent call stays the sender's, whatever its method raises.
        TSynchronizerCall call{AMethod};
        // The call lies on this stack, which works because SendMessage returns only after the
        // message was handled.
        window->SendMessage(FMessage, SentCall, LPARAM(&call));
        return;
    }
    auto call = std::make_unique<TSynchronizerCall>(TSynchronizerCall{AMethod});
    // Ownership passes only when the post succeeds; otherwise the call is freed here and its
    // method never runs. The handler may already have freed it by the time of release, which only
    // forgets the pointer.
    if (window->PostMessage(FMessage, PostedCall, LPARAM(call.get())))
        call.release(); // the handler frees it
}

void TNUXSynchronizer::HandleMessage(TMessage& AMessage, bool& AHandled)
{
    if (AMessage.Msg != FMessage)
        return;
    AHandled = true;
    auto* call = reinterpret_cast<TSynchronizerCall*>(AMessage.LParam);
    // Frees a posted call even when its method raises; for a sent call it stays empty, as that one
    // belongs to the waiting sender.
    std::unique_ptr<TSynchronizerCall> posted(AMessage.WParam == PostedCall ? call : nullptr);
    if (call->Method)
        call->Method();
}

TNUXSynchronizer* Synchronizer() { return gSynchronizer.Get(); }

} // namespace v3
