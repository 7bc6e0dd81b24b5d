/*
 * Carries file events between the broadcaster and the local listeners through one shared notifier.
 * The senders in the header and DataBroadcasterReceive use the same five message numbers, obtained
 * in AfterConstruction, so neither works before that has run. A received number selects the
 * listener interface to call, and the text is the file name, the pair of names or the batch flag.
 */
#include "Playlists/KUB.FileChangeNotifier.h"

#include <mutex>

#include "platform/os/DebugOutput.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TKUBFileChangeNotifier, [](TClassBuilder<TKUBFileChangeNotifier>& c) {
    c.Implements<INUXDataBroadcasterClient>();
})

namespace {
std::mutex NotifierLock;
TKUBFileChangeNotifier* Notifier = nullptr;
} // namespace

void TKUBFileChangeNotifier::AfterConstruction()
{
    TNUXUnknownObject::AfterConstruction();
    TNUXDataBroadcaster* broadcaster = DataBroadcaster();
    FMessageBatchOperation = broadcaster->RegisterID(SFileChangeChannelBatch);
    FMessageLocked = broadcaster->RegisterID(SFileChangeChannelLocked);
    FMessageRemoved = broadcaster->RegisterID(SFileChangeChannelRemoved);
    FMessageRenamed = broadcaster->RegisterID(SFileChangeChannelRenamed);
    FMessageUnlocked = broadcaster->RegisterID(SFileChangeChannelUnlocked);
    // Registered last: a message that arrived before the numbers were set would be compared with
    // zeros and lost.
    broadcaster->ListenerRegister(this);
}

void TKUBFileChangeNotifier::BeforeDestruction()
{
    // Leaves the broadcaster before the listeners are cleared, so no new message is dispatched to
    // a list being taken down.
    DataBroadcaster()->ListenerUnregister(this);
    FListeners.Clear();
    TNUXUnknownObject::BeforeDestruction();
}

// Enumerates by interface, so a listener that cares only about removals implements only that one.
template <Interface I, class F>
void TKUBFileChangeNotifier::NotifyEach(F&& ACall)
{
    FListeners.Enum<I>([&](I* AListener) {
        try {
            ACall(AListener);
        } catch (const std::exception& e) {
            OutputDebugString(u"TKUBFileChangeNotifier: a listener failed: " + Utf8ToString(e.what()));
        } catch (...) {
            OutputDebugString(u"TKUBFileChangeNotifier: a listener failed");
        }
    });
}

void TKUBFileChangeNotifier::DataBroadcasterReceive(Cardinal id, const UnicodeString& data)
{
    if (id == FMessageLocked)
        NotifyEach<IKUBFileChangeNotification>([&](auto* AListener) { AListener->NotifyFileLocked(data); });
    else if (id == FMessageUnlocked)
        NotifyEach<IKUBFileChangeNotification>([&](auto* AListener) { AListener->NotifyFileUnlocked(data); });
    else if (id == FMessageRemoved)
        NotifyEach<IKUBFileRemoveNotification>([&](auto* AListener) { AListener->NotifyFileRemoved(data); });
    else if (id == FMessageBatchOperation) {
        // Any number but zero begins a batch. Text that is not a number becomes 0 and so counts as
        // an end.
        const bool begin = StrToIntDef(data, 0) != 0;
        NotifyEach<IKUBFileChangeBatchNotification>([&](auto* AListener) {
            if (begin)
                AListener->NotifyBatchOperationBegin();
            else
                AListener->NotifyBatchOperationEnd();
        });
    } else if (id == FMessageRenamed) {
        // Windows file names cannot contain the bar, which makes it a clear separator:
        // "old.mp3|new.mp3" splits at position 7.
        const size_t bar = data.find(u'|');
        if (bar == UnicodeString::npos)
            return;
        const UnicodeString oldName = data.substr(0, bar), newName = data.substr(bar + 1);
        NotifyEach<IKUBFileChangeNotification>([&](auto* AListener) { AListener->NotifyFileRenamed(oldName, newName); });
    }
}

TKUBFileChangeNotifier* FileChangeNotifier()
{
    // The lock covers making and freeing the notifier, not its later use. It is not recursive, so
    // nothing run while the notifier is made or freed may call this function.
    std::lock_guard guard(NotifierLock);
    if (!Notifier)
        Notifier = New<TKUBFileChangeNotifier>();
    return Notifier;
}

const TUnit KUBFileChangeNotifierUnit{"KUB.FileChangeNotifier", nullptr, [] {
                                          std::lock_guard guard(NotifierLock);
                                          FreeAndNil(Notifier);
                                      }};
