// The file-change notifier's dispatch of what other instances send: any
// channel name (the input's first line) with any payload (the rest). No
// listener's error may leave the dispatch, and what reaches the listeners is
// the payload as the channels define it.
#include <cstdlib>
#include <string>

#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "fuzz/fuzz_support.h"

namespace {
// Checks each call against the payload, then raises as a faulty listener would.
class TFuzzNotifierListener : public TNUXInterfacedObject,
                              public virtual IKUBFileChangeNotification,
                              public virtual IKUBFileChangeBatchNotification,
                              public virtual IKUBFileRemoveNotification {
    DECLARE_CLASS(TFuzzNotifierListener, TNUXInterfacedObject)
public:
    void NotifyFileLocked(const UnicodeString& AFileName) override { Hear(AFileName == Payload); }
    void NotifyFileRenamed(const UnicodeString& AOld, const UnicodeString& ANew) override
    {
        Hear(AOld.find(u'|') == UnicodeString::npos && AOld + u"|" + ANew == Payload);
    }
    void NotifyFileUnlocked(const UnicodeString& AFileName) override { Hear(AFileName == Payload); }
    void NotifyBatchOperationBegin() override { Hear(true); }
    void NotifyBatchOperationEnd() override { Hear(true); }
    void NotifyFileRemoved(const UnicodeString& AFileName) override { Hear(AFileName == Payload); }

    UnicodeString Payload;
    int Calls = 0;

private:
    void Hear(bool AValid)
    {
        Check(AValid);
        if (++Calls % 2)
            throw Exception(u"listener failed");
    }
};
IMPLEMENT_CLASS(TFuzzNotifierListener, [](TClassBuilder<TFuzzNotifierListener>& c) {
    c.Implements<IKUBFileChangeNotification>();
    c.Implements<IKUBFileChangeBatchNotification>();
    c.Implements<IKUBFileRemoveNotification>();
})

TFuzzNotifierListener* Listener = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The channel of this process talks to nobody else.
    static char folder[] = "/tmp/orvo-fuzz-notifier-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    setenv("XDG_RUNTIME_DIR", folder, 1);
    StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit});
    Listener = New<TFuzzNotifierListener>();
    Listener->_AddRef();
    // Two listeners, so that the second hears what the first raised over.
    FileChangeNotifier()->Listeners()->Add(static_cast<IKUBFileRemoveNotification*>(Listener));
    FileChangeNotifier()->Listeners()->Add(static_cast<IKUBFileRemoveNotification*>(Listener));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const UnicodeString channel = Utf8ToString(input.substr(0, line));
    Listener->Payload = line == std::string::npos ? UnicodeString() : Utf8ToString(input.substr(line + 1));
    TKUBFileChangeNotifier* notifier = FileChangeNotifier();
    const int before = Listener->Calls;
    notifier->DataBroadcasterReceive(DataBroadcaster()->RegisterID(channel), Listener->Payload);
    // Both listeners heard the message, or neither did.
    Check((Listener->Calls - before) % 2 == 0);
    return 0;
}
