#pragma once
// Short text messages between the running instances of the program (and of
// any program built on this library) of the same user, and to subscribers
// within each instance.
//
// Each instance listens on a Unix domain socket in a folder of the user's
// own: $XDG_RUNTIME_DIR/TNUXDataBroadcaster, else TNUXDataBroadcaster-<uid>
// in the temporary folder, which must be a folder of ours that nobody else
// may enter. A new instance greets the sockets it finds there; older ones
// learn of it from the greeting. Every connection is checked to come from our
// own user. Message ids are numbers per process, so a message carries the
// name its id was registered with, and the receiver looks up its own number.
//
// Wire format, little-endian; one connection per frame:
//   u32 payload length (at most 16 MiB), then the payload:
//   "NXDB", u8 kind;
//   kind 1, greeting: u16 byte count, the sender's socket name (ASCII);
//   kind 2, message:  u32 id, u16 unit count, the id's registered name
//                     (UTF-16LE; empty for ids below 0xC000, which mean the
//                     same everywhere), u32 unit count, the text (UTF-16LE).
// The receiver answers one byte 6 once the frame is handled (a message: once
// its listeners have run). A sender waits SendTimeOut for a peer; a peer that
// does not answer in time, or is gone, is dropped.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Units.h"
#include "platform/win/Messages.h"

// Frees the global broadcaster at shutdown.
extern const TUnit NUXDataBroadcasterUnit;

struct INUXDataBroadcasterClient : virtual IUnknown {
    DECLARE_INTERFACE(INUXDataBroadcasterClient, IUnknown, "{C6098A78-4334-4911-89A4-236CBAA601F5}")
    virtual void DataBroadcasterReceive(Cardinal id, const UnicodeString& data) = 0;
};

namespace detail {
// One frame of the wire format.
struct TNUXBroadcastFrame {
    Byte Kind = 0;    // 1 greeting, 2 message
    std::string Peer; // greeting
    UINT Id = 0;      // message
    UnicodeString Name, Text;
};
// A payload from outside: true only for one whole, well-formed frame.
bool ParseBroadcastFrame(std::string_view payload, TNUXBroadcastFrame& frame);
// Whole frames, length first; empty when they would be too large.
std::string BroadcastHelloFrame(const std::string& name);
std::string BroadcastMessageFrame(UINT id, std::u16string_view name, std::u16string_view text);
} // namespace detail

class TNUXDataBroadcasterThread;

class TNUXDataBroadcaster : public TObject {
    DECLARE_CLASS(TNUXDataBroadcaster, TObject)
public:
    TNUXDataBroadcaster() = default;
    // Creates the window and the socket and greets the peers, on the main
    // thread (waiting for it). Without a safe channel folder the instance
    // only serves its own listeners.
    void AfterConstruction() override;
    void BeforeDestruction() override;
    ~TNUXDataBroadcaster() override;

    // The same number for the same name (ignoring case) in this process.
    UINT RegisterID(const UnicodeString& name);
    void ListenerRegister(INUXDataBroadcasterClient* listener);
    void ListenerUnregister(INUXDataBroadcasterClient* listener);
    // To the own listeners, then to every peer in turn, each waited for.
    void Send(UINT id, const UnicodeString& data);
    // On the main thread the listeners are called at once; from other threads
    // through the window, waiting for them.
    void SendLocal(UINT id, const UnicodeString& data);

    // Peers known now (a peer may be counted twice).
    Integer PeerCount() const { return FClients.Count(); }
    // Milliseconds a peer has to take and handle a frame; default 5000.
    DWORD SendTimeOut() const { return FSendTimeOut.load(); }
    void SetSendTimeOut(DWORD value) { FSendTimeOut.store(value); }

private:
    friend class TNUXDataBroadcasterThread;

    void DiscoverPeers();
    bool OpenSocket();
    void WndProc(TMessage& message);
    void NotifyListeners(UINT id, const UnicodeString& data);
    // One frame to one peer and its answer; false when the peer is gone or
    // too slow.
    bool Exchange(const std::string& peer, const std::string& frame);
    // A connection accepted by the channel thread.
    void Serve(int connection);
    UnicodeString NameOfID(UINT id);

    HWND FHandle = 0;
    TNUXMultiReadExclusiveWriteList<std::string> FClients; // socket names of the peers
    TNUXListenerList FListeners;
    std::string FFolder;         // empty: no channel to other instances
    std::string FName;           // of the own socket
    int FListener = -1;
    int FStopRead = -1, FStopWrite = -1; // wakes the channel thread to end
    TNUXDataBroadcasterThread* FThread = nullptr;
    std::atomic<DWORD> FSendTimeOut{5000};
    std::atomic<bool> FClosing{false};
    std::mutex FNamesLock;
    std::unordered_map<UINT, UnicodeString> FNames; // registered ids
};

// The global broadcaster, made on the first call.
TNUXDataBroadcaster* DataBroadcaster();
