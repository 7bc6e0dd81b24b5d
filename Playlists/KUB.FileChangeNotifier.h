#pragma once
// File deletions, renames, locks and batches of file operations, told to
// every running instance (this one included) as text messages on five
// channels of the instance channel, and turned back into calls on the local
// listeners. Peers send that text, so a malformed message is dropped and no
// listener's error reaches the channel.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "platform/classes/Units.h"

struct IKUBFileChangeNotification : virtual IUnknown {
    DECLARE_INTERFACE(IKUBFileChangeNotification, IUnknown, "{6EBD0C92-BF04-43B6-A396-3A701BFEBB33}")
    virtual void NotifyFileLocked(const UnicodeString& AFileName) = 0;
    virtual void NotifyFileRenamed(const UnicodeString& AOldFileName, const UnicodeString& ANewFileName) = 0;
    virtual void NotifyFileUnlocked(const UnicodeString& AFileName) = 0;
};

struct IKUBFileChangeBatchNotification : virtual IUnknown {
    DECLARE_INTERFACE(IKUBFileChangeBatchNotification, IUnknown, "{F7F638E4-E9A7-48D7-BF16-2BB79799E8F5}")
    virtual void NotifyBatchOperationBegin() = 0;
    virtual void NotifyBatchOperationEnd() = 0;
};

struct IKUBFileRemoveNotification : virtual IUnknown {
    DECLARE_INTERFACE(IKUBFileRemoveNotification, IUnknown, "{1A23A9A4-567D-46D3-BA8E-C56397B2A0FF}")
    virtual void NotifyFileRemoved(const UnicodeString& AFileName) = 0;
};

inline constexpr const char16_t* SFileChangeChannelBatch = u"ORVO:BatchFileRename";
inline constexpr const char16_t* SFileChangeChannelLocked = u"ORVO:FileLocked";
inline constexpr const char16_t* SFileChangeChannelRemoved = u"ORVO:FileRemoved";
inline constexpr const char16_t* SFileChangeChannelRenamed = u"ORVO:FileRenamed";
inline constexpr const char16_t* SFileChangeChannelUnlocked = u"ORVO:FileUnlocked";

class TKUBFileChangeNotifier : public TNUXUnknownObject, public virtual INUXDataBroadcasterClient {
    DECLARE_CLASS(TKUBFileChangeNotifier, TNUXUnknownObject)
public:
    // Registers the channels and listens to the broadcaster.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Each sends one message, from any thread.
    void BatchOperationBegin() { Send(FMessageBatchOperation, u"1"); }
    void BatchOperationEnd() { Send(FMessageBatchOperation, u"0"); }
    void Locked(const UnicodeString& AFileName) { Send(FMessageLocked, AFileName); }
    void Removed(const UnicodeString& AFileName) { Send(FMessageRemoved, AFileName); }
    // "old|new", split at the first "|" when it arrives.
    void Renamed(const UnicodeString& AOldFileName, const UnicodeString& ANewFileName)
    {
        Send(FMessageRenamed, AOldFileName + u"|" + ANewFileName);
    }
    void Unlocked(const UnicodeString& AFileName) { Send(FMessageUnlocked, AFileName); }

    // Dispatches a received message; an error of one listener is dropped and
    // the next listener is called.
    void DataBroadcasterReceive(Cardinal id, const UnicodeString& data) override;

    TNUXListenerList* Listeners() { return &FListeners; }
    UINT MessageBatchOperation() const { return FMessageBatchOperation; }
    UINT MessageLocked() const { return FMessageLocked; }
    UINT MessageRemoved() const { return FMessageRemoved; }
    UINT MessageRenamed() const { return FMessageRenamed; }
    UINT MessageUnlocked() const { return FMessageUnlocked; }

private:
    void Send(UINT AMessage, const UnicodeString& APayload) { DataBroadcaster()->Send(AMessage, APayload); }
    template <Interface I, class F>
    void NotifyEach(F&& ACall);

    TNUXListenerList FListeners;
    UINT FMessageBatchOperation = 0;
    UINT FMessageLocked = 0;
    UINT FMessageRemoved = 0;
    UINT FMessageRenamed = 0;
    UINT FMessageUnlocked = 0;
};

// The one notifier of the process, made on first use.
TKUBFileChangeNotifier* FileChangeNotifier();

// Frees the notifier at shutdown (before the broadcaster's unit stops).
extern const TUnit KUBFileChangeNotifierUnit;
