#pragma once
// What every web request of the program shares: the connection settings,
// links split into their parts, error records and byte ranges.
#include "NUX/Base/NUX.Classes.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"

struct TNUXWebProxyInfo {
    UnicodeString Server;
    UnicodeString ServerPort;
    UnicodeString UserName;
    UnicodeString UserPass;

    static TNUXWebProxyInfo Create(const UnicodeString& server, const UnicodeString& serverPort,
                                   const UnicodeString& userName, const UnicodeString& userPass);
    void Reset();
};

// The settings every new connection reads; they may be changed from any
// thread. Connection type: 0 direct, 1 the system's settings (the proxy
// variables of the environment), 2 the proxy of HttpProxyInfo, for http and
// https alike.
Byte HttpConnectionType();
void SetHttpConnectionType(Byte value);
TNUXWebProxyInfo HttpProxyInfo();
void SetHttpProxyInfo(const TNUXWebProxyInfo& value);
// Milliseconds for connecting, and for a transfer without progress; kept
// within 1000..30000. Default 5000.
Cardinal HttpTimeOut();
void SetHttpTimeOut(Cardinal value);
UnicodeString HttpUserAgent();
void SetHttpUserAgent(const UnicodeString& value);

struct TNUXWebErrorInfo {
    Integer ErrorCode = 0; // 0: no error
    UnicodeString ErrorMessage;

    void Initialize(Integer errorCode, const UnicodeString& errorMessage);
    void Reset();
    // "Error: %d\r\n%s".
    UnicodeString ToString() const;
};

// A link in parts. Text after the link's first line break holds extra
// request headers, one per line.
struct TNUXWebURL {
    UnicodeString Protocol;
    UnicodeString Host;
    Integer Port = -1; // -1 when the link names none or no number
    bool PortIsDefault = true;
    UnicodeString Path; // starts with "/", or empty
    bool Secured = false;
    UnicodeString CustomHeaders;

    // Secured when the scheme is `protocol` followed by "s"; without a scheme
    // the protocol is `protocol`.
    void Parse(const UnicodeString& link, const UnicodeString& protocol);
    // Parse with "http"; a port below 1 becomes 443 when secured, else 80.
    void ParseHttp(const UnicodeString& link);
    // Empty without a host.
    UnicodeString ToString() const;
};

struct INUXWebRequestRange : virtual IUnknown {
    DECLARE_INTERFACE(INUXWebRequestRange, IUnknown, "{34C20AC7-68CF-4EFB-8D4F-96D392F74498}")
    virtual Int64 GetOffset() = 0;
    // Negative: up to the end.
    virtual Int64 GetSize() = 0;
};

class TNUXWebRequestRange : public TNUXInterfacedObject, public virtual INUXWebRequestRange {
    DECLARE_CLASS(TNUXWebRequestRange, TNUXInterfacedObject)
public:
    TNUXWebRequestRange(Int64 offset, Int64 size) : FOffset(offset), FSize(size) {}
    Int64 GetOffset() override { return FOffset; }
    Int64 GetSize() override { return FSize; }

private:
    Int64 FOffset;
    Int64 FSize;
};
