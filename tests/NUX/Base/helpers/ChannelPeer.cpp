// A second instance for the instance-channel tests. It announces itself with
// "Test:Ready" (its process id as text), answers every "Test:Ping" with a
// "Test:Pong" of the same text from inside its listener, and ends on
// "Test:Quit".
#include <unistd.h>

#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/rtl/NumberText.h"
#include "platform/win/Windows.h"

namespace {
class TPeer : public TNUXInterfacedObject, public virtual INUXDataBroadcasterClient {
    DECLARE_CLASS(TPeer, TNUXInterfacedObject)
public:
    explicit TPeer(TNUXDataBroadcaster* channel) : FChannel(channel)
    {
        // Another order than the test's, so the numbers of the names differ.
        Quit = channel->RegisterID(u"Test:Quit");
        Pong = channel->RegisterID(u"Test:Pong");
        Ping = channel->RegisterID(u"Test:Ping");
        Ready = channel->RegisterID(u"Test:Ready");
    }
    void DataBroadcasterReceive(Cardinal id, const UnicodeString& data) override
    {
        if (id == Ping)
            FChannel->Send(Pong, data);
        else if (id == Quit)
            PostQuitMessage(0);
    }

    UINT Quit, Pong, Ping, Ready;

private:
    TNUXDataBroadcaster* FChannel;
};

IMPLEMENT_CLASS(TPeer, [](TClassBuilder<TPeer>& c) { c.Implements<INUXDataBroadcasterClient>(); })
} // namespace

int main()
{
    StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXDataBroadcasterUnit});
    TNUXDataBroadcaster* channel = DataBroadcaster();
    const TComPtr<TPeer> peer(New<TPeer>(channel));
    channel->ListenerRegister(peer.Get());
    channel->Send(peer->Ready, IntToStr(Int64(getpid())));
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0)
        DispatchMessage(&msg);
    channel->ListenerUnregister(peer.Get());
    StopUnits();
    return 0;
}
