/*
 * Delivers an id and a text to the listeners of this process and then, over one Unix socket
 * connection per frame, to other instances whose sockets lie in the same folder. Send runs the
 * local listeners, builds one frame and gives it to Exchange for each peer in FClients; on the
 * receiving side the channel thread accepts, and Serve parses the frame, passes it to the main
 * thread through the message window and answers. Discovery and greetings fill FClients, failed
 * sends thin it out. The window must exist before the channel thread starts, and that thread must
 * end before the listener and the window go.
 */
#include "NUX/Base/NUX.DataBroadcaster.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Files.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/NumberText.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TNUXDataBroadcaster)

namespace {
constexpr char FolderName[] = "TNUXDataBroadcaster";
constexpr char SocketSuffix[] = ".sock";
constexpr char Magic[] = "NXDB";
constexpr Byte KindHello = 1, KindMessage = 2;
constexpr Byte Ack = 6;
// Serve checks the announced length against this before it allocates, so four bytes from outside
// cannot ask for a buffer of up to 4 GiB.
constexpr Cardinal MaxPayload = 16 * 1024 * 1024;
constexpr size_t MaxSocketName = 64;
// Counted in UTF-16 units and checked on both sides; it also keeps the count well inside the u16
// field that carries it.
constexpr size_t MaxIdName = 1024;

void Report(const std::u16string& text) { OutputDebugString(u"TNUXDataBroadcaster: " + text); }

UnicodeString ErrorText(int error) { return Utf8ToString(std::strerror(error)); }

// Owns one descriptor and closes it at the end of the scope. A negative value means nothing is
// owned, so the result of a failed socket or accept4 can be stored unchecked; copying is off
// because two owners would close the same number twice.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// --- The channel folder and its sockets -------------------------------------

// A folder of ours that nobody else may enter, or false.
bool PrivateFolder(const std::string& folder)
{
    // EEXIST is no failure, since an earlier instance may have made the folder; the checks below
    // then decide whether it is acceptable.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat does not follow a symbolic link, so a link fails S_ISDIR even when it points to a
    // folder of ours. The mask refuses rights for group and others: 0700 passes, 0750 leaves 050
    // and fails.
    struct stat st;
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string ChannelFolder()
{
    // A relative or missing runtime folder falls back to the temporary folder, where the user id
    // in the name keeps users apart. GetTempPath is joined without a slash, so its result has to
    // end in one.
    const std::string runtime = StringToUtf8(GetEnvironmentVariable(u"XDG_RUNTIME_DIR"));
    const std::string folder = !runtime.empty() && runtime[0] == '/'
                                   ? runtime + "/" + FolderName
                                   : StringToUtf8(GetTempPath()) + FolderName + "-" + std::to_string(geteuid());
    if (PrivateFolder(folder))
        return folder;
    Report(u"the folder " + Utf8ToString(folder) + u" is not private to this user; no other instance is reached");
    return {};
}

bool IsSocketName(std::string_view name)
{
    // Applied to directory entries and to names received in greetings. Names are later appended to
    // the folder path, so refusing slashes keeps that path inside the folder. "4242-1.sock"
    // passes; ".sock" is not longer than the suffix and "4242-1.sock.new" ends wrongly, so both
    // fail.
    const size_t suffix = sizeof SocketSuffix - 1;
    if (name.size() <= suffix || name.size() > MaxSocketName || name[0] == '.' ||
        name.substr(name.size() - suffix) != SocketSuffix)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
               c == '.';
    });
}

bool SocketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // A path as long as the array is refused too, because the copy below includes the terminating
    // zero.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Asks the kernel who is at the other end, so it works for both the connecting and the accepting
// side. A failed query counts as a foreign user.
bool PeerIsOurUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == geteuid();
}

// --- Transfers with a deadline ------------------------------------------------

bool WaitFor(int fd, short events, UInt64 deadline)
{
    for (;;) {
        // The remaining time is worked out anew on each pass, so repeated signals cannot stretch
        // the wait beyond the deadline.
        const UInt64 now = GetTickCount64();
        if (now >= deadline)
            return false;
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, int(std::min<UInt64>(deadline - now, INT_MAX)));
        // Errors and hang-ups also make poll return a positive count; the send or recv that
        // follows then reports them.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool SendAll(int fd, const void* data, size_t size, UInt64 deadline)
{
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_DONTWAIT leaves all waiting to WaitFor, which knows the deadline. MSG_NOSIGNAL turns
        // a write to a closed connection into an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else
            return false;
    }
    return true;
}

bool ReceiveAll(int fd, void* data, size_t size, UInt64 deadline)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        // A result of 0 means the peer closed the connection; it matches none of the retry cases,
        // so a frame cut short fails instead of looping.
        const ssize_t n = recv(fd, p, size, MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLIN, deadline))
                return false;
        } else
            return false; // closed, or failed
    }
    return true;
}

// --- Frames ---------------------------------------------------------------------

void PutU16(std::string& out, Word v) { out.append({char(v & 0xFF), char(v >> 8)}); }
// Lowest byte first: 300 goes out as 44, 1, 0, 0.
void PutU32(std::string& out, Cardinal v) { out.append({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}); }
void PutUnits(std::string& out, std::u16string_view s)
{
    out.append(reinterpret_cast<const char*>(s.data()), s.size() * 2); // the host is little-endian
}

// Payload plus its length; empty when it would be too large.
std::string Frame(std::string payload)
{
    if (payload.size() > MaxPayload)
        return {};
    std::string frame;
    PutU32(frame, Cardinal(payload.size()));
    return frame + payload;
}

// Reads a payload from outside: every count is checked against what is left.
class TFrameReader {
public:
    explicit TFrameReader(std::string_view data) : FData(data) {}
    // The view handed out points into the payload, so it is valid only as long as the payload is.
    // A failed read consumes nothing.
    bool Bytes(size_t count, std::string_view& out)
    {
        if (count > FData.size())
            return false;
        out = FData.substr(0, count);
        FData.remove_prefix(count);
        return true;
    }
    // Starts at the last byte, the most significant one: 44, 1 gives 1 and then 1 * 256 + 44 =
    // 300.
    template <class T>
    bool Number(T& value)
    {
        std::string_view bytes;
        if (!Bytes(sizeof(T), bytes))
            return false;
        value = 0;
        for (size_t i = sizeof(T); i-- > 0;)
            value = T(value << 8 | Byte(bytes[i]));
        return true;
    }
    bool Units(size_t count, UnicodeString& out)
    {
        std::string_view bytes;
        // Halving what is left, instead of doubling count first, keeps a huge count from wrapping
        // around and passing the check.
        if (count > FData.size() / 2 || !Bytes(count * 2, bytes))
            return false;
        out.resize(count);
        // Copied bytewise because the units need not be aligned: a message's name begins at
        // payload offset 11.
        std::memcpy(out.data(), bytes.data(), bytes.size());
        return true;
    }
    bool AtEnd() const { return FData.empty(); }

private:
    std::string_view FData;
};

} // namespace

namespace detail {

// For the name "4242-1.sock" the payload is 4 + 1 + 2 + 11 = 18 bytes; the length field says 18
// and the whole frame has 22.
std::string BroadcastHelloFrame(const std::string& name)
{
    std::string payload = std::string(Magic, 4) + char(KindHello);
    PutU16(payload, Word(name.size()));
    return Frame(payload + name);
}

std::string BroadcastMessageFrame(UINT id, std::u16string_view name, std::u16string_view text)
{
    // Refuses before anything is copied or a count is narrowed. A text of exactly 8388608 units
    // passes here, but the fields around it push the payload over the limit and Frame returns an
    // empty string.
    if (name.size() > MaxIdName || text.size() > MaxPayload / 2)
        return {};
    std::string payload = std::string(Magic, 4) + char(KindMessage);
    PutU32(payload, id);
    PutU16(payload, Word(name.size()));
    PutUnits(payload, name);
    PutU32(payload, Cardinal(text.size()));
    PutUnits(payload, text);
    return Frame(std::move(payload));
}

// On failure the frame may be partly filled, so its fields count only after true.
bool ParseBroadcastFrame(std::string_view payload, TNUXBroadcastFrame& frame)
{
    TFrameReader reader(payload);
    std::string_view magic;
    if (!reader.Bytes(4, magic) || magic != std::string_view(Magic, 4) || !reader.Number(frame.Kind))
        return false;
    if (frame.Kind == KindHello) {
        Word length;
        std::string_view name;
        if (!reader.Number(length) || !reader.Bytes(length, name) || !IsSocketName(name))
            return false;
        frame.Peer = std::string(name);
    } else if (frame.Kind == KindMessage) {
        Word nameLength;
        Cardinal textLength;
        if (!reader.Number(frame.Id) || !reader.Number(nameLength) || nameLength > MaxIdName ||
            !reader.Units(nameLength, frame.Name) || !reader.Number(textLength) ||
            !reader.Units(textLength, frame.Text))
            return false;
    } else
        return false;
    // Bytes left over after the last field make the frame malformed.
    return reader.AtEnd();
}

} // namespace detail

namespace {

// --- Main-thread waits ------------------------------------------------------------

// Socket work of the main thread runs on a pool thread while the main thread
// waits serving the calls made into it: two instances that send to each other
// at once then each serve the other's message instead of stalling.
void RunOffMainThread(const std::function<void()>& work)
{
    // Other threads serve no window calls here, so they do the work themselves and block.
    if (!IsMainThread()) {
        work();
        return;
    }
    // Shared by the waiting caller and the pool thread: the caller may wake and let go while the
    // other is still inside Signal, and the last holder frees the job.
    struct TJob {
        std::function<void()> Work;
        TNUXEvent Done;
        std::exception_ptr Error;
    };
    auto job = std::make_shared<TJob>();
    job->Work = work;
    RunInThread(
        [](void* context) -> DWORD {
            const std::unique_ptr<std::shared_ptr<TJob>> held(static_cast<std::shared_ptr<TJob>*>(context));
            TJob& job = **held;
            try {
                job.Work();
            } catch (...) {
                // An exception must not leave the thread function; it is kept here and raised
                // again in the caller after the wait.
                job.Error = std::current_exception();
            }
            job.Done.Signal();
            return 0;
        },
        new std::shared_ptr<TJob>(job));
    // The callers' lambdas capture locals by reference, which holds only because this does not
    // return before the work is done.
    job->Done.WaitFor(INFINITE);
    if (job->Error)
        std::rethrow_exception(job->Error);
}

TNUXDataBroadcaster* gBroadcaster = nullptr;
std::mutex gBroadcasterCreation;

void FinalizeBroadcaster()
{
    // The mutex that guards creation, so the global is not freed while another thread is making
    // it.
    std::lock_guard guard(gBroadcasterCreation);
    FreeAndNil(gBroadcaster);
}
} // namespace

const TUnit NUXDataBroadcasterUnit{"NUX.DataBroadcaster", nullptr, &FinalizeBroadcaster};

TNUXDataBroadcaster* DataBroadcaster()
{
    std::lock_guard guard(gBroadcasterCreation);
    if (!gBroadcaster)
        gBroadcaster = New<TNUXDataBroadcaster>();
    return gBroadcaster;
}

// --- The channel thread -------------------------------------------------------------

// Accepts the peers' connections and serves them one after the other.
class TNUXDataBroadcasterThread : public TNUXThread {
    DECLARE_CLASS(TNUXDataBroadcasterThread, TNUXThread)
public:
    TNUXDataBroadcasterThread(TNUXDataBroadcaster* owner, int stop) : FOwner(owner), FStop(stop) {}

protected:
    // Sleeps without a timeout until a peer connects or a byte arrives on the stop pipe. The stop
    // is tested first, so connections still queued at shutdown are not served. Each connection is
    // finished before the next accept; the others wait in the listen backlog.
    void Execute() override
    {
        NameThreadForDebugging(u"TNUXDataBroadcaster");
        for (;;) {
            pollfd fds[2] = {{FOwner->FListener, POLLIN, 0}, {FStop, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (Terminated() || fds[1].revents)
                return;
            if (fds[0].revents) {
                const TFd connection(accept4(FOwner->FListener, nullptr, nullptr, SOCK_CLOEXEC));
                if (connection.Get() >= 0)
                    FOwner->Serve(connection.Get());
            }
        }
    }

private:
    TNUXDataBroadcaster* FOwner;
    int FStop;
};

IMPLEMENT_CLASS(TNUXDataBroadcasterThread)

// --- TNUXDataBroadcaster --------------------------------------------------------------

void TNUXDataBroadcaster::AfterConstruction()
{
    inherited::AfterConstruction();
    // The window made in DiscoverPeers serves its messages on the thread that creates it, and
    // SendLocal relies on that being the main thread.
    TNUXMainThread::Run([this] { DiscoverPeers(); }, true, nullptr);
}

void TNUXDataBroadcaster::BeforeDestruction()
{
    // Messages still on their way are not handed to listeners any more.
    FClosing.store(true);
    // The thread polls FListener and sends to FHandle, so it is woken and freed before either goes
    // away.
    if (FThread) {
        const char stop = 1;
        (void)!write(FStopWrite, &stop, 1);
        FreeAndNil(FThread);
    }
    if (FListener >= 0) {
        // The name is removed before the socket closes, so a new instance does not find it and
        // greet a dead socket.
        unlink((FFolder + "/" + FName).c_str());
        close(FListener);
        FListener = -1;
    }
    WndFree(FHandle);
    FHandle = 0;
    inherited::BeforeDestruction();
}

TNUXDataBroadcaster::~TNUXDataBroadcaster()
{
    // The pipe is closed last, as the channel thread polls its read end. Both stay -1 when
    // OpenSocket did not succeed.
    for (int fd : {FStopRead, FStopWrite})
        if (fd >= 0)
            close(fd);
}

UINT TNUXDataBroadcaster::RegisterID(const UnicodeString& name)
{
    const UINT id = RegisterWindowMessage(name.c_str());
    if (id != 0) {
        std::lock_guard guard(FNamesLock);
        // emplace keeps the first spelling for a number; a later one differing only in case
        // changes nothing.
        FNames.emplace(id, name);
    }
    return id;
}

UnicodeString TNUXDataBroadcaster::NameOfID(UINT id)
{
    std::lock_guard guard(FNamesLock);
    const auto found = FNames.find(id);
    // An id not registered through RegisterID yields an empty name, and the frame then carries
    // only the number.
    return found == FNames.end() ? UnicodeString() : found->second;
}

void TNUXDataBroadcaster::ListenerRegister(INUXDataBroadcasterClient* listener) { FListeners.Add(listener); }

void TNUXDataBroadcaster::ListenerUnregister(INUXDataBroadcasterClient* listener) { FListeners.Remove(listener); }

// A peer whose exchange fails is dropped and gets nothing more from here unless a greeting adds it
// again.
void TNUXDataBroadcaster::Send(UINT id, const UnicodeString& data)
{
    SendLocal(id, data);
    if (FFolder.empty())
        return;
    const std::string frame = detail::BroadcastMessageFrame(id, NameOfID(id), data);
    if (frame.empty()) {
        Report(u"a message of " + IntToStr(Int64(data.size())) + u" characters is too large for other instances");
        return;
    }
    RunOffMainThread([&] {
        // Counts down because Remove shortens the list inside the loop. Read's result is tested
        // since the channel thread and other senders may change the list meanwhile.
        for (Integer i = FClients.Count() - 1; i >= 0; --i) {
            std::string peer;
            if (FClients.Read(i, peer) && !Exchange(peer, frame))
                FClients.Remove(peer);
        }
    });
}

void TNUXDataBroadcaster::SendLocal(UINT id, const UnicodeString& data)
{
    if (IsMainThread()) {
        NotifyListeners(id, data);
        return;
    }
    if (!FHandle)
        return;
    // The record only points at the caller's text, which is enough because SendMessage returns
    // after the window procedure has run. The size is in bytes: 5 characters give 10.
    COPYDATASTRUCT record{id, DWORD(data.size() * 2), data.data()};
    SendMessage(FHandle, WM_COPYDATA, 0, LPARAM(&record));
}

void TNUXDataBroadcaster::NotifyListeners(UINT id, const UnicodeString& data)
{
    // Id 0 still reaches the listeners when it comes with a text; only the wholly empty message is
    // dropped.
    if (id == 0 && data.empty())
        return;
    FListeners.Enum<INUXDataBroadcasterClient>(
        [&](INUXDataBroadcasterClient* listener) { listener->DataBroadcasterReceive(id, data); });
}

void TNUXDataBroadcaster::WndProc(TMessage& message)
{
    if (message.Msg == WM_COPYDATA && message.LParam) {
        const auto& record = *reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
        UnicodeString text;
        if (record.lpData)
            text.assign(static_cast<const char16_t*>(record.lpData), record.cbData / 2);
        // During shutdown the listeners are skipped but the message still counts as handled, so a
        // sending peer gets its answer.
        if (!FClosing.load())
            NotifyListeners(UINT(record.dwData), text);
        message.Result = 1;
        return;
    }
    WndDefaultProc(FHandle, message);
}

void TNUXDataBroadcaster::DiscoverPeers()
{
    // Made first: OpenSocket starts the thread that sends to this window.
    FHandle = WndCreateMessageOnly(ClassName(), [this](TMessage& message) { WndProc(message); });
    FFolder = ChannelFolder();
    if (FFolder.empty() || !OpenSocket()) {
        // The empty folder is the mark by which Send knows there is no channel.
        FFolder.clear();
        return;
    }
    const std::string hello = detail::BroadcastHelloFrame(FName);
    RunOffMainThread([&] {
        DIR* dir = opendir(FFolder.c_str());
        if (!dir)
            return;
        // The names are gathered before any exchange, because Exchange may delete socket files and
        // change the folder while it is being read.
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir))
            if (IsSocketName(entry->d_name) && entry->d_name != FName)
                names.emplace_back(entry->d_name);
        closedir(dir);
        for (const std::string& name : names)
            if (Exchange(name, hello))
                FClients.Add(name);
    });
}

// Bound under a name that discovery skips and renamed once it listens, so a
// socket file under its final name without a listener is always stale.
bool TNUXDataBroadcaster::OpenSocket()
{
    // Keeps names apart when one process makes several broadcasters: process 4242 gets
    // 4242-1.sock, then 4242-2.sock.
    static std::atomic<int> serial{0};
    FName = std::to_string(getpid()) + "-" + std::to_string(++serial) + SocketSuffix;
    const std::string path = FFolder + "/" + FName, pending = path + ".new";
    sockaddr_un address;
    int pipeFds[2];
    // The pending path is four characters longer than the final one, so if it fits, both do.
    if (!SocketAddress(pending, address)) {
        Report(u"the socket path " + Utf8ToString(pending) + u" is too long");
        return false;
    }
    FListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A file left by an ended process with the same number would make bind fail.
    unlink(pending.c_str());
    if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(FListener, 16) != 0 || rename(pending.c_str(), path.c_str()) != 0 || pipe2(pipeFds, O_CLOEXEC) != 0) {
        Report(u"cannot listen on " + Utf8ToString(path) + u": " + ErrorText(errno));
        unlink(pending.c_str());
        if (FListener >= 0)
            close(FListener);
        FListener = -1;
        return false;
    }
    FStopRead = pipeFds[0];
    FStopWrite = pipeFds[1];
    // Started last, since it polls the listener and the pipe at once.
    FThread = New<TNUXDataBroadcasterThread>(this, FStopRead);
    return true;
}

bool TNUXDataBroadcaster::Exchange(const std::string& peer, const std::string& frame)
{
    // One deadline covers sending the frame and waiting for the answer, including the time the
    // peer's listeners take.
    const UInt64 deadline = GetTickCount64() + SendTimeOut();
    const std::string path = FFolder + "/" + peer;
    sockaddr_un address;
    const TFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0 || !SocketAddress(path, address))
        return false;
    // A full backlog makes connect wait; this bounds it.
    const DWORD timeOut = SendTimeOut();
    // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
    const timeval limit{time_t(timeOut / 1000), suseconds_t(timeOut % 1000 * 1000)};
    setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Only a refusal proves that nobody listens; after other errors the owner may just be
        // busy, so its file stays.
        if (errno == ECONNREFUSED)
            unlink(path.c_str()); // left by an instance that ended without closing it
        return false;
    }
    if (!PeerIsOurUser(fd.Get())) {
        Report(u"the socket " + Utf8ToString(peer) + u" belongs to another user");
        return false;
    }
    Byte answer = 0;
    return SendAll(fd.Get(), frame.data(), frame.size(), deadline) &&
           ReceiveAll(fd.Get(), &answer, 1, deadline) && answer == Ack;
}

void TNUXDataBroadcaster::Serve(int connection)
{
    if (!PeerIsOurUser(connection)) {
        Report(u"a connection from another user was refused");
        return;
    }
    const DWORD timeOut = SendTimeOut();
    const UInt64 deadline = GetTickCount64() + timeOut;
    Byte header[4];
    if (!ReceiveAll(connection, header, sizeof header, deadline))
        return;
    // The bytes 0, 1, 0, 0 give 256. Widening each byte before the shift keeps the top one out of
    // the sign bit of an int.
    const Cardinal length = Cardinal(header[0]) | Cardinal(header[1]) << 8 | Cardinal(header[2]) << 16 |
                            Cardinal(header[3]) << 24;
    detail::TNUXBroadcastFrame frame;
    std::string payload;
    if (length > MaxPayload) {
        Report(u"a frame of " + IntToStr(Int64(length)) + u" bytes was refused");
        return;
    }
    payload.resize(length);
    if (!ReceiveAll(connection, payload.data(), length, deadline))
        return;
    if (!detail::ParseBroadcastFrame(payload, frame)) {
        Report(u"a malformed frame was dropped");
        return;
    }
    if (frame.Kind == KindHello)
        FClients.Add(frame.Peer);
    else {
        // A name means this process's number for it; other numbers below the
        // registered range mean the same everywhere, those above nothing here.
        const UINT id = !frame.Name.empty() ? RegisterID(frame.Name) : frame.Id < MinRegisteredMessage ? frame.Id : 0;
        // A nameless frame with number 0xC123 gets id 0 while frame.Id is not 0, so it is skipped
        // below but still answered, and the sender keeps this peer. If the main thread does not
        // take a message in time, no answer goes out and the sender drops this peer.
        COPYDATASTRUCT record{id, DWORD(frame.Text.size() * 2), frame.Text.data()};
        LRESULT result = 0;
        if ((id != 0 || frame.Id == 0) &&
            !SendMessageTimeout(FHandle, WM_COPYDATA, 0, LPARAM(&record), SMTO_NORMAL, timeOut, &result))
            return;
    }
    // SendAll tries to send before it looks at the clock, so the answer can still go out when the
    // listeners have used up the deadline.
    SendAll(connection, &Ack, 1, deadline);
}
