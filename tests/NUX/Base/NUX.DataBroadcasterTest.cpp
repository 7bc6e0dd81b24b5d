/*
 * Checks a channel that carries named text messages between processes through Unix sockets in a
 * private folder. The fixture points XDG_RUNTIME_DIR at a temporary folder, so the channels under
 * test meet nobody else. A Send reaches the process's own listeners and then the peers; a receiver
 * turns the name into its own number, runs its listeners on the main thread and acknowledges. The
 * other side is played by a real second process, by hand-built frames or by a silent socket. Since
 * deliveries need the main thread, tests wait there through TNUXEvent, which keeps serving them,
 * and not by a plain join.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/capability.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/rtl/NumberText.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestGuard.h"

extern char** environ;

namespace {

// Records what the listeners hear, and on which thread.
class TRecorder : public TNUXInterfacedObject, public virtual INUXDataBroadcasterClient {
    DECLARE_CLASS(TRecorder, TNUXInterfacedObject)
public:
    void DataBroadcasterReceive(Cardinal id, const UnicodeString& data) override
    {
        // No lock is needed: listeners run on the main thread, where the tests read this list too.
        Heard.push_back({id, data});
        Thread = GetCurrentThreadId();
        Got.Signal();
    }
    // Waits, serving the deliveries, until a message with this id came.
    bool WaitFor(UINT id, UnicodeString* text = nullptr)
    {
        // A signal says merely that something came, perhaps under another id, so the whole list is
        // searched again after each. Every message also starts a new Patience, and false means
        // that a full one passed in silence.
        for (;;) {
            for (const auto& [heardId, heardText] : Heard)
                if (heardId == id) {
                    if (text)
                        *text = heardText;
                    return true;
                }
            if (!Got.WaitFor(Patience))
                return false;
        }
    }
    bool HeardText(UINT id, const UnicodeString& text) const
    {
        for (const auto& heard : Heard)
            if (heard.first == id && heard.second == text)
                return true;
        return false;
    }

    std::vector<std::pair<UINT, UnicodeString>> Heard;
    DWORD Thread = 0;
    TNUXEvent Got{false, false};
};

IMPLEMENT_CLASS(TRecorder, [](TClassBuilder<TRecorder>& c) { c.Implements<INUXDataBroadcasterClient>(); })

std::string PayloadFrame(const std::string& payload)
{
    // A frame is the payload's length in four bytes, low byte first, followed by the payload. The
    // length does not count itself.
    return LE32(Cardinal(payload.size())) + payload;
}

// Two bytes for each UTF-16 unit, in the machine's own byte order.
std::string Units(std::u16string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); }

std::string MessagePayload(std::u16string_view name, std::u16string_view text)
{
    // Magic and kind, the sender's number for the name, then name and text, each preceded by its
    // length in UTF-16 units and not in bytes. For "Test:Ping" and "hi" that is 5 + 4 + 2 + 18 + 4
    // + 4 = 37 bytes. The explicit 5 keeps the string's closing zero out.
    return std::string("NXDB\2", 5) + LE32(0xC123) + LE16(Word(name.size())) + Units(name) +
           LE32(Cardinal(text.size())) + Units(text);
}

class NUXDataBroadcasterTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            OldRuntime = old;
        // Has to come before a channel is made, since the channel places its socket below this
        // folder.
        setenv("XDG_RUNTIME_DIR", Root.c_str(), 1);
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit});
    }
    void TearDown() override
    {
        for (pid_t peer : Peers)
            if (waitpid(peer, nullptr, WNOHANG) == 0) {
                kill(peer, SIGKILL);
                // Collects the killed child, which would otherwise remain as a zombie.
                waitpid(peer, nullptr, 0);
            }
        // The channels go before the units they run on are stopped.
        for (TNUXDataBroadcaster* channel : Channels)
            Free(channel);
        StopUnits();
        if (OldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", OldRuntime.c_str(), 1);
    }
    TNUXDataBroadcaster* NewChannel(TRecorder* recorder)
    {
        TNUXDataBroadcaster* channel = New<TNUXDataBroadcaster>();
        // TearDown frees what is listed here. A test that frees its channel itself must take it
        // off the list.
        Channels.push_back(channel);
        channel->ListenerRegister(recorder);
        return channel;
    }
    std::string Folder() const { return Root + "/TNUXDataBroadcaster"; }
    // Answers an empty list when the folder is missing. The order is whatever readdir gives, so
    // callers must not rely on it.
    std::vector<std::string> Sockets() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(Folder().c_str())) {
            while (const dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.')
                    names.emplace_back(entry->d_name);
            closedir(dir);
        }
        return names;
    }
    // A second instance in a process of its own; one that is still running
    // when the test ends is killed.
    pid_t StartPeer()
    {
        // The peer program is built beside this test's executable.
        std::string peer = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "nux_channel_peer";
        char* argv[] = {peer.data(), nullptr};
        pid_t pid = 0;
        // Passing on environ hands the changed XDG_RUNTIME_DIR to the peer, so that both look in
        // the same folder.
        EXPECT_EQ(posix_spawn(&pid, peer.c_str(), nullptr, nullptr, argv, environ), 0);
        Peers.push_back(pid);
        return pid;
    }
    // Sends raw bytes to the socket from another thread (the main thread
    // keeps serving meanwhile) and answers what came back: the acknowledgement
    // byte, or -1 for a connection closed without one.
    int SendRaw(const std::string& socketName, const std::string& bytes)
    {
        // Stays -1 as well when the connection or the sending fails.
        int answer = -1;
        TNUXEvent done;
        std::thread client([&] {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, (Folder() + "/" + socketName).c_str());
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size())) {
                // Ends the stream, so the receiver of a frame cut short sees the end of the data
                // and does not wait for the rest.
                shutdown(fd, SHUT_WR);
                unsigned char byte;
                if (recv(fd, &byte, 1, 0) == 1)
                    answer = byte;
            }
            close(fd);
            done.Signal();
        });
        // Waiting here serves the connection. Joining first would block the main thread, and the
        // client would wait for an answer that cannot come.
        EXPECT_TRUE(done.WaitFor(Patience));
        client.join();
        return answer;
    }

    // Must stay above Root, which is initialised from it: members are built in the order they are
    // declared.
    TTestFolder FTemp{"nuxchannel"};
    const std::string Root = FTemp.Native();
    std::string OldRuntime;
    std::vector<TNUXDataBroadcaster*> Channels;
    std::vector<pid_t> Peers;
};

TEST_F(NUXDataBroadcasterTest, TwoInstancesReachEachOthersListenersAndTheirOwn)
{
    const TComPtr<TRecorder> recorder(New<TRecorder>());
    TNUXDataBroadcaster* channel = NewChannel(recorder.Get());
    const UINT ping = channel->RegisterID(u"Test:Ping"), pong = channel->RegisterID(u"Test:Pong");
    const UINT ready = channel->RegisterID(u"Test:Ready"), quit = channel->RegisterID(u"Test:Quit");
    // Names are registered without regard to case, so both spellings share a number.
    EXPECT_EQ(channel->RegisterID(u"test:ping"), ping);

    const pid_t peer = StartPeer();
    UnicodeString pidText;
    ASSERT_TRUE(recorder->WaitFor(ready, &pidText)) << "the new instance found this one and greeted it";
    EXPECT_EQ(pidText, IntToStr(Int64(peer)));
    EXPECT_EQ(channel->PeerCount(), 1);

    // The peer answers from inside its listener, which runs before our Send
    // returns: the answer has arrived by then.
    const UnicodeString texts[] = {u"h\u00E9llo \u2713", u"", UnicodeString(100000, u'x')};
    for (const UnicodeString& text : texts) {
        recorder->Heard.clear();
        // No wait follows: Send returns after the own listeners have run and the peer has
        // acknowledged, which it does after its listener.
        channel->Send(ping, text);
        EXPECT_TRUE(recorder->HeardText(ping, text)) << "own listener, " << text.size();
        EXPECT_TRUE(recorder->HeardText(pong, text)) << "the peer's answer, " << text.size();
    }
    recorder->Heard.clear();
    // Zero is no registered message, so not even the own listeners hear it.
    channel->Send(0, u"");
    EXPECT_TRUE(recorder->Heard.empty());

    channel->Send(quit, u"");
    int status = -1;
    ASSERT_EQ(waitpid(peer, &status, 0), peer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A peer's end is noticed when something is sent to it, so PeerCount is read after this Send.
    channel->Send(ping, u"after");
    EXPECT_EQ(channel->PeerCount(), 0) << "the peer that ended is dropped";
}

TEST_F(NUXDataBroadcasterTest, APeerThatDiedIsDroppedAndItsSocketRemoved)
{
    const TComPtr<TRecorder> recorder(New<TRecorder>());
    TNUXDataBroadcaster* channel = NewChannel(recorder.Get());
    const pid_t peer = StartPeer();
    ASSERT_TRUE(recorder->WaitFor(channel->RegisterID(u"Test:Ready")));
    kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
    // A killed process cannot clean up, so its socket file still lies beside the channel's own.
    EXPECT_EQ(Sockets().size(), 2u);
    channel->Send(channel->RegisterID(u"Test:Ping"), u"anyone?");
    EXPECT_EQ(channel->PeerCount(), 0);
    // Nothing listens behind the dead peer's file any more, so the Send that found this out
    // removed it as well.
    EXPECT_EQ(Sockets().size(), 1u);
}

TEST_F(NUXDataBroadcasterTest, MalformedFramesAreDroppedAndTheChannelGoesOn)
{
    const TComPtr<TRecorder> recorder(New<TRecorder>());
    TNUXDataBroadcaster* channel = NewChannel(recorder.Get());
    ASSERT_EQ(Sockets().size(), 1u);
    const std::string own = Sockets()[0];
    // Kind 1 introduces a peer: a two-byte length and the name of its socket follow, in single
    // bytes.
    const std::string hello = std::string("NXDB\1", 5);
    // Each frame breaks one rule. The path case has a correct length, as "../evil.sock" is 12
    // bytes, so its content alone must get it refused. The one cut to 20 bytes keeps the length
    // field and 16 of its 37 payload bytes.
    const std::string cases[] = {
        LE32(0x7FFFFFFF) + "NXDB",                                          // a length beyond every limit
        PayloadFrame("XXXX\2"),                                             // another magic
        PayloadFrame("NXDB\7"),                                             // an unknown kind
        PayloadFrame(std::string("NXDB\2", 5) + LE32(1) + LE16(0) + LE32(1000) + "ab"), // text beyond the frame
        PayloadFrame(MessagePayload(u"Test:Ping", u"hi") + "!"),            // bytes after the text
        PayloadFrame(MessagePayload(u"Test:Ping", u"hi")).substr(0, 20),    // cut short
        PayloadFrame(hello + LE16(12) + "../evil.sock"),                    // a path for a peer name
        PayloadFrame(hello + LE16(40) + "x.sock"),                          // a name beyond the frame
    };
    for (const std::string& bytes : cases) {
        // The connection must close without an acknowledgement, and the checks below make sure
        // that nothing was delivered and no peer was added.
        EXPECT_EQ(SendRaw(own, bytes), -1) << bytes.size();
        EXPECT_TRUE(recorder->Heard.empty());
        EXPECT_EQ(channel->PeerCount(), 0);
    }
    // A sound frame still gets through, with the receiver's number for the name.
    EXPECT_EQ(SendRaw(own, PayloadFrame(MessagePayload(u"Test:Ping", u"hi"))), 6);
    // The frame carried 0xC123 as the sender's number. The message is found under the number this
    // channel gave the name, so the name decides.
    EXPECT_TRUE(recorder->HeardText(channel->RegisterID(u"Test:Ping"), u"hi"));
}

TEST_F(NUXDataBroadcasterTest, APeerThatDoesNotAnswerInTimeIsDropped)
{
    const TComPtr<TRecorder> recorder(New<TRecorder>());
    TNUXDataBroadcaster* channel = NewChannel(recorder.Get());
    // Kept short, since the Send below lasts until it runs out.
    channel->SetSendTimeOut(200);
    // A socket that takes connections into its backlog and never answers.
    const int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (Folder() + "/1-1.sock").c_str());
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into the backlog without an accept, so connecting and
    // sending succeed and just the answer is missing.
    ASSERT_EQ(listen(silent, 4), 0);
    // The folder lists the two sockets in no fixed order, so the channel's own is the one that
    // isn't the silent one.
    const std::string own = Sockets()[0] == "1-1.sock" ? Sockets()[1] : Sockets()[0];
    // The test introduces the silent socket as a peer, in the way a new instance would.
    EXPECT_EQ(SendRaw(own, PayloadFrame(std::string("NXDB\1", 5) + LE16(8) + "1-1.sock")), 6);
    EXPECT_EQ(channel->PeerCount(), 1);
    channel->Send(channel->RegisterID(u"Test:Ping"), u"hello?");
    EXPECT_EQ(channel->PeerCount(), 0);
    // The connection was accepted, so somebody owns the socket. The peer is dropped, but its file
    // is not the channel's to delete.
    EXPECT_EQ(Sockets().size(), 2u) << "a live socket is not removed";
    close(silent);
}

TEST_F(NUXDataBroadcasterTest, ConnectionsOfAnotherUserAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to play another user";
    const TComPtr<TRecorder> recorder(New<TRecorder>());
    NewChannel(recorder.Get());
    const std::string path = Folder() + "/" + Sockets()[0];
    // Path and frame are ready before the fork: the child of a process with threads should not
    // allocate memory, as another thread may have held the allocator's lock.
    const std::string frame = PayloadFrame(MessagePayload(u"Test:Ping", u"intruder"));
    const pid_t child = fork();
    if (child == 0) {
        // Another user that can still pass the folder's permissions, so that
        // only the check of the peer's user stands in its way.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        // Version 3 takes two of these structures, the first holding capabilities 0 to 31, where
        // CAP_DAC_OVERRIDE belongs.
        data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
        // The order matters. Leaving root clears the permitted capabilities unless PR_SET_KEEPCAPS
        // is set first, and the group must change while the process still may change it. The
        // effective set is cleared in any case, so capset restores the one capability needed.
        if (prctl(PR_SET_KEEPCAPS, 1) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0 || syscall(SYS_capset, &header, data) != 0)
            _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(2);
        (void)!send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        unsigned char answer;
        // The exit code carries the result: 0 for refused, 1 for acknowledged, 2 above when the
        // setup failed. _exit skips the exit handlers and stream buffers inherited from the test
        // process.
        _exit(recv(fd, &answer, 1, 0) == 1 ? 1 : 0);
    }
    // Serve deliveries while the child runs, so a wrongly accepted message
    // would get through.
    int status = 0;
    TNUXEvent idle;
    // Polls and doesn't block, because a blocked main thread could not deliver and the test would
    // pass for the wrong reason. Nobody signals idle; it just serves for 10 ms at a time.
    while (waitpid(child, &status, WNOHANG) == 0)
        idle.WaitFor(10);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot change the user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the message was acknowledged";
    EXPECT_TRUE(recorder->Heard.empty());
}

TEST_F(NUXDataBroadcasterTest, WithoutAPrivateFolderOnlyOwnListenersHear)
{
    const struct {
        mode_t Mode;
        bool Link;
    } cases[] = {{0755, false}, {0700, true}};
    for (const auto& c : cases) {
        std::system(("rm -rf '" + Folder() + "' '" + Root + "/elsewhere'").c_str());
        if (c.Link) {
            ASSERT_EQ(mkdir((Root + "/elsewhere").c_str(), 0700), 0);
            ASSERT_EQ(symlink((Root + "/elsewhere").c_str(), Folder().c_str()), 0);
        } else {
            ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
            // The mode given to mkdir is narrowed by the umask, so chmod sets it exactly.
            ASSERT_EQ(chmod(Folder().c_str(), c.Mode), 0);
        }
        const TComPtr<TRecorder> recorder(New<TRecorder>());
        TNUXDataBroadcaster* channel = NewChannel(recorder.Get());
        channel->Send(channel->RegisterID(u"Test:Ping"), u"local");
        // The missing folder costs the peers, not the local delivery.
        EXPECT_EQ(recorder->Heard.size(), 1u);
        DIR* dir = opendir((c.Link ? Root + "/elsewhere" : Folder()).c_str());
        ASSERT_NE(dir, nullptr);
        int entries = 0;
        while (const dirent* entry = readdir(dir))
            entries += entry->d_name[0] != '.';
        closedir(dir);
        EXPECT_EQ(entries, 0) << "no socket in a folder others may use";
        Free(channel);
        // Freed above, so it comes off the list or TearDown would free it again.
        Channels.pop_back();
    }
}

TEST_F(NUXDataBroadcasterTest, WithoutARuntimeFolderAPrivateOneInTheTemporaryFolderServes)
{
    unsetenv("XDG_RUNTIME_DIR");
    const char* oldTemp = std::getenv("TMPDIR");
    // A copy, since the setenv below may invalidate the old pointer.
    const std::string savedTemp = oldTemp ? oldTemp : "";
    setenv("TMPDIR", Root.c_str(), 1);
    const TComPtr<TRecorder> recorder(New<TRecorder>());
    NewChannel(recorder.Get());
    struct stat st;
    // The temporary folder is shared between users, so the name carries the user's number.
    const std::string folder = Root + "/TNUXDataBroadcaster-" + std::to_string(geteuid());
    // lstat does not follow links, so a link to a folder would fail the check below.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    if (oldTemp)
        setenv("TMPDIR", savedTemp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(NUXDataBroadcasterTest, ListenersRunOnTheMainThreadWhoeverSends)
{
    const TComPtr<TRecorder> recorder(New<TRecorder>());
    TNUXDataBroadcaster* channel = NewChannel(recorder.Get());
    const UINT id = channel->RegisterID(u"Test:Worker");
    TNUXEvent done;
    std::thread worker([&] {
        channel->Send(id, u"from a worker");
        done.Signal();
    });
    // The worker's Send needs the main thread to run the listener, so this wait has to come before
    // the join.
    EXPECT_TRUE(done.WaitFor(Patience));
    worker.join();
    EXPECT_TRUE(recorder->HeardText(id, u"from a worker"));
    EXPECT_EQ(recorder->Thread, MainThreadID());
    channel->ListenerUnregister(recorder.Get());
    channel->Send(id, u"unheard");
    // Still the one message from the worker: after unregistering, a Send no longer reaches the
    // recorder.
    EXPECT_EQ(recorder->Heard.size(), 1u);
}

} // namespace
