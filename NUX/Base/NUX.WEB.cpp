/*
 * Holds the connection settings that web requests share and splits links into their parts. The
 * settings live in one function-local object, reached only through Read and Write, which lock it
 * for each access and pass values by copy. Each field is locked on its own, so two reads in a row
 * may see values from different moments. Parse fills the fields of a link and ToString joins them
 * again.
 */
#include "NUX/Base/NUX.WEB.h"

#include <algorithm>
#include <mutex>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TNUXWebRequestRange, [](TClassBuilder<TNUXWebRequestRange>& c) { c.Implements<INUXWebRequestRange>(); })

namespace {
// Requests read the settings on worker threads while the program may change
// them: each read takes a copy under this lock.
struct TSettings {
    std::mutex Lock;
    Byte ConnectionType = 1;
    TNUXWebProxyInfo ProxyInfo;
    Cardinal TimeOut = 5000;
    UnicodeString UserAgent = u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.0)";
};

TSettings& Settings()
{
    // Built at the first call, which C++ makes thread-safe, so it is ready whichever thread comes
    // first.
    static TSettings settings;
    return settings;
}

template <class T>
T Read(T TSettings::*field)
{
    TSettings& settings = Settings();
    std::lock_guard guard(settings.Lock);
    // The result is copied before the guard is released, so no caller holds a reference into the
    // shared settings.
    return settings.*field;
}

template <class T>
void Write(T TSettings::*field, const T& value)
{
    TSettings& settings = Settings();
    std::lock_guard guard(settings.Lock);
    settings.*field = value;
}
} // namespace

TNUXWebProxyInfo TNUXWebProxyInfo::Create(const UnicodeString& server, const UnicodeString& serverPort,
                                          const UnicodeString& userName, const UnicodeString& userPass)
{
    return {server, serverPort, userName, userPass};
}

void TNUXWebProxyInfo::Reset() { *this = {}; }

Byte HttpConnectionType() { return Read(&TSettings::ConnectionType); }
void SetHttpConnectionType(Byte value) { Write(&TSettings::ConnectionType, value); }
TNUXWebProxyInfo HttpProxyInfo() { return Read(&TSettings::ProxyInfo); }
void SetHttpProxyInfo(const TNUXWebProxyInfo& value) { Write(&TSettings::ProxyInfo, value); }
Cardinal HttpTimeOut() { return Read(&TSettings::TimeOut); }
// Values out of range are pulled in, not refused: 500 becomes 1000 and 60000 becomes 30000, so 0
// cannot switch the time-out off.
void SetHttpTimeOut(Cardinal value) { Write(&TSettings::TimeOut, std::clamp<Cardinal>(value, 1000, 30000)); }
UnicodeString HttpUserAgent() { return Read(&TSettings::UserAgent); }
void SetHttpUserAgent(const UnicodeString& value) { Write(&TSettings::UserAgent, value); }

void TNUXWebErrorInfo::Initialize(Integer errorCode, const UnicodeString& errorMessage)
{
    ErrorCode = errorCode;
    ErrorMessage = errorMessage;
}

void TNUXWebErrorInfo::Reset() { Initialize(0, {}); }

UnicodeString TNUXWebErrorInfo::ToString() const { return Format(u"Error: %d\r\n%s", {ErrorCode, ErrorMessage}); }

void TNUXWebURL::Parse(const UnicodeString& link, const UnicodeString& protocol)
{
    UnicodeString rest = link;
    // The headers are cut off first, since their text may hold "://", "/" or ":" that the searches
    // below would take for parts of the link.
    const size_t lineBreak = rest.find(u"\r\n");
    if (lineBreak != UnicodeString::npos) {
        CustomHeaders = rest.substr(lineBreak + 2);
        rest.resize(lineBreak);
    } else
        CustomHeaders.clear();

    const size_t scheme = rest.find(u"://");
    if (scheme != UnicodeString::npos) {
        Protocol = rest.substr(0, scheme);
        Secured = WideSameText(Protocol, protocol + u"s");
        rest.erase(0, scheme + 3);
    } else {
        Protocol = protocol;
        Secured = false;
    }

    // With "host:8080/a" the slash gives Host "host:8080" and Path "/a"; then the colon is looked
    // for in Host alone, so one in the path is not taken for a port.
    const size_t slash = rest.find(u'/');
    Host = rest.substr(0, slash);
    Path = slash == UnicodeString::npos ? UnicodeString() : rest.substr(slash);

    const size_t colon = Host.find(u':');
    PortIsDefault = colon == UnicodeString::npos;
    Port = PortIsDefault ? -1 : StrToIntDef(Host.substr(colon + 1), -1);
    if (!PortIsDefault)
        Host.resize(colon);
}

void TNUXWebURL::ParseHttp(const UnicodeString& link)
{
    Parse(link, u"http");
    // PortIsDefault stays as Parse set it, so a link that named no port is still printed without
    // one.
    if (Port < 1)
        Port = Secured ? 443 : 80;
}

UnicodeString TNUXWebURL::ToString() const
{
    if (Host.empty())
        return {};
    UnicodeString result;
    if (!Protocol.empty())
        result = Protocol + u"://";
    result += Host;
    if (!PortIsDefault)
        result += u":" + IntToStr(Port);
    result += Path;
    if (!CustomHeaders.empty())
        result += u"\r\n" + CustomHeaders;
    return result;
}
