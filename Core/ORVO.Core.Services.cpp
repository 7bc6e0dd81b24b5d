/*
 * Serves plug-ins the settings file, the HTTP client's settings, the localized texts, program
 * closing and the version data, handing results back as HRESULTs and counted strings. Reads and
 * writes of settings run through Access, which checks the caller and splits the key path before
 * the INI object is touched; values are stored there as text. The connection and version services
 * translate between their own numbering and program-wide functions. Restart and shutdown requests
 * are not carried out inside the call: they go to a dialog, the message window or TORVOCore, which
 * act on them later.
 */
#include "Core/ORVO.Core.Services.h"

#include <charconv>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Core.Version.h"
#include "Core/ORVO.Core.h"
#include "Core/ORVOShutdownDialog.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "NUX/Base/NUX.WEB.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOCustomConfigAdapter, [](TClassBuilder<TORVOCustomConfigAdapter>& c) {
    c.Implements<IObject, IORVOConfig>();
})
IMPLEMENT_CLASS(TORVOCoreServiceConfig,
                [](TClassBuilder<TORVOCoreServiceConfig>& c) { c.Implements<IORVOServiceConfig>(); })
IMPLEMENT_CLASS(TORVOCoreServiceConnectionSettings, [](TClassBuilder<TORVOCoreServiceConnectionSettings>& c) {
    c.Implements<IORVOServiceConnectionSettings>();
})
IMPLEMENT_CLASS(TORVOCoreServiceMUI, [](TClassBuilder<TORVOCoreServiceMUI>& c) {
    c.Implements<IORVOServiceMUI, INUXLocalizationListener, INUXLocalizationListener3>();
})
IMPLEMENT_CLASS(TORVOCoreServiceShutdown,
                [](TClassBuilder<TORVOCoreServiceShutdown>& c) { c.Implements<IORVOServiceShutdown>(); })
IMPLEMENT_CLASS(TORVOCoreServiceVersion,
                [](TClassBuilder<TORVOCoreServiceVersion>& c) { c.Implements<IORVOServiceVersionInfo>(); })

namespace {
// A decimal integer only: the settings file's own hexadecimal forms are not
// numbers to a plug-in.
bool IsDecimal(const UnicodeString& AText)
{
    // An empty text or a sign alone leaves no digits and is refused. "-5" passes, while "$1F" and
    // "0x1F" do not. The range is left to the conversion the caller runs afterwards.
    size_t i = (!AText.empty() && (AText[0] == u'-' || AText[0] == u'+')) ? 1 : 0;
    if (i == AText.size())
        return false;
    for (; i < AText.size(); ++i)
        if (AText[i] < u'0' || AText[i] > u'9')
            return false;
    return true;
}

// The shortest text that reads back as the same number.
UnicodeString ShortestFloatText(Double AValue)
{
    // Without a precision to_chars writes the shortest form that reads back exactly, 0.1 as "0.1",
    // with a point in every locale; the invariant settings in GetValueAsFloat rely on that point.
    // Such a text is far shorter than 64 characters, so the error code is not needed.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), AValue).ptr;
    return Utf8ToString(std::string(buffer, end));
}

} // namespace

// --- TORVOCustomConfigAdapter --------------------------------------------------------

template <class F>
HRESULT TORVOCustomConfigAdapter::Access(IORVOString* AKeyPath, bool ANeedsKey, F&& AProc)
{
    // Guarded surrounds the path parsing as well as AProc, so an exception from either becomes a
    // result code.
    return Guarded([&]() -> HRESULT {
        HRESULT refusal = S_OK;
        // Access is decided before the path is read, so a refused caller gets the refusal even
        // when its path is malformed too.
        if (!CheckAccess(refusal))
            return refusal;
        const UnicodeString text = IORVOStringToString(AKeyPath);
        const size_t slash = text.find(u'\\');
        // Only the first backslash splits: "A\B\C" is section "A" with key "B\C". Without a
        // backslash substr(0, npos) takes the whole text as the section.
        TKeyPath path{text.substr(0, slash), slash == UnicodeString::npos ? UnicodeString() : text.substr(slash + 1),
                      slash != UnicodeString::npos};
        // "\B" lacks a section and "A\" lacks a key. The second must not pass as the plain section
        // "A", or Delete would remove the whole section.
        if (path.Section.empty() || (path.HasKey && path.Key.empty()) || (ANeedsKey && !path.HasKey))
            return E_INVALIDARG;
        return AProc(path);
    });
}

bool TORVOCustomConfigAdapter::ReadText(const TKeyPath& APath, UnicodeString& AText)
{
    TNUXIniFile* config = GetConfig();
    // Asked first, because the text alone cannot tell a missing key from one stored with an empty
    // value.
    if (!config->ExistsKey(APath.Section, APath.Key))
        return false;
    AText = config->ReadString(APath.Section, APath.Key, {});
    return true;
}

HRESULT TORVOCustomConfigAdapter::Delete(IORVOString* AKeyPath)
{
    // No key is demanded here: "A\B" deletes one value, "A" the section with all its values.
    return Access(AKeyPath, false, [&](const TKeyPath& path) {
        const bool deleted = path.HasKey ? GetConfig()->DeleteKey(path.Section, path.Key)
                                         : GetConfig()->DeleteSection(path.Section);
        return deleted ? S_OK : E_FAIL;
    });
}

HRESULT TORVOCustomConfigAdapter::GetValueAsFloat(IORVOString* AKeyPath, Double* AValue)
{
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        UnicodeString text;
        if (!ReadText(path, text))
            return E_FAIL;
        // A text that is not a number reads as 0.0 with S_OK; only a missing key fails. The
        // integer getters fail in both cases.
        Extended value;
        *AValue = TryStrToFloat(text, value, InvariantFormatSettings()) ? Double(value) : 0.0;
        return S_OK;
    });
}

HRESULT TORVOCustomConfigAdapter::GetValueAsInt32(IORVOString* AKeyPath, Integer* AValue)
{
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        UnicodeString text;
        // Tested from left to right: the key exists, the text is plain decimal, the number fits.
        // "2147483648" passes IsDecimal but not the 32-bit conversion, so it fails here and can be
        // read with GetValueAsInt64.
        return ReadText(path, text) && IsDecimal(text) && TryStrToInt(text, *AValue) ? S_OK : E_FAIL;
    });
}

HRESULT TORVOCustomConfigAdapter::GetValueAsInt64(IORVOString* AKeyPath, Int64* AValue)
{
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        UnicodeString text;
        return ReadText(path, text) && IsDecimal(text) && TryStrToInt64(text, *AValue) ? S_OK : E_FAIL;
    });
}

// The out pointer is cleared before Access runs, so it is null after a refusal, a bad path or a
// failed read.
HRESULT TORVOCustomConfigAdapter::GetValueAsStream(IORVOString* AKeyPath, IORVOStream** AValue)
{
    *AValue = nullptr;
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        UnicodeString text;
        if (!ReadText(path, text))
            return E_FAIL;
        TComPtr<TORVOMemoryStreamAdapter> stream(New<TORVOMemoryStreamAdapter>());
        // An empty value skips the decoding and gives an empty stream. When Decode refuses the
        // text, the smart pointer releases the stream on return.
        if (!text.empty() && !TNUXHexcode::Decode(text, stream->Source()))
            return E_FAIL;
        // Rewound so that the plug-in reads from the first byte. Detach then passes the reference
        // on, and the caller has to release it.
        stream->Source()->SetPosition(0);
        *AValue = static_cast<IORVOStream*>(stream.Detach());
        return S_OK;
    });
}

HRESULT TORVOCustomConfigAdapter::GetValueAsString(IORVOString* AKeyPath, IORVOString** AValue)
{
    *AValue = nullptr;
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        UnicodeString text;
        if (!ReadText(path, text))
            return E_FAIL;
        *AValue = ORVOString(text).Detach();
        return S_OK;
    });
}

HRESULT TORVOCustomConfigAdapter::SetValueAsFloat(IORVOString* AKeyPath, Double AValue)
{
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        GetConfig()->WriteString(path.Section, path.Key, ShortestFloatText(AValue));
        return S_OK;
    });
}

HRESULT TORVOCustomConfigAdapter::SetValueAsInt32(IORVOString* AKeyPath, Integer AValue)
{
    // The widened number has the same decimal text, and the called method checks access and path.
    return SetValueAsInt64(AKeyPath, AValue);
}

HRESULT TORVOCustomConfigAdapter::SetValueAsInt64(IORVOString* AKeyPath, Int64 AValue)
{
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        GetConfig()->WriteString(path.Section, path.Key, IntToStr(AValue));
        return S_OK;
    });
}

HRESULT TORVOCustomConfigAdapter::SetValueAsStream(IORVOString* AKeyPath, IORVOStream* AValue)
{
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        std::vector<Byte> bytes;
        if (AValue) {
            // The position the plug-in left the stream at must not matter, since GetSize below
            // counts the whole stream.
            if (Failed(AValue->Seek(0, 0)))
                return E_FAIL;
            const Int64 size = AValue->GetSize();
            // Read takes its count as an Integer, so a larger size could not be requested in one
            // call.
            if (size < 0 || size > Int64(std::numeric_limits<Integer>::max()))
                return E_INVALIDARG;
            bytes.resize(size_t(size));
            if (size > 0 && AValue->Read(bytes.data(), Integer(size)) != Integer(size))
                return E_FAIL; // a short read would store a truncated value
        }
        // A null stream arrives here with no bytes and is stored like an empty one; the key is
        // written, not deleted.
        GetConfig()->WriteString(path.Section, path.Key, TNUXHexcode::Encode(bytes.data(), NativeInt(bytes.size())));
        return S_OK;
    });
}

HRESULT TORVOCustomConfigAdapter::SetValueAsString(IORVOString* AKeyPath, IORVOString* AValue)
{
    return Access(AKeyPath, true, [&](const TKeyPath& path) {
        GetConfig()->WriteString(path.Section, path.Key, IORVOStringToString(AValue));
        return S_OK;
    });
}

// --- TORVOCoreServiceConfig ----------------------------------------------------------

bool TORVOCoreServiceConfig::CheckAccess(HRESULT& AResult)
{
    // Restricts plug-ins to the main thread; Access returns the code set here without reading the
    // path or touching the file.
    if (IsMainThread())
        return true;
    AResult = E_ACCESSDENIED;
    return false;
}

TNUXIniFile* TORVOCoreServiceConfig::GetConfig() { return CoreConfigFile(); }

HRESULT TORVOCoreServiceConfig::FlushCache()
{
    // This call does not pass through Access, so it has to check the thread itself.
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return Guarded([] {
        CoreConfigFile()->UpdateFile();
        return S_OK;
    });
}

// --- TORVOCoreServiceConnectionSettings ----------------------------------------------

namespace {
// The service numbers the connection type 0 direct, 1 proxy, 2 system; the
// HTTP client 0 direct, 1 system, 2 proxy.
constexpr Integer ServiceDirect = 0, ServiceProxy = 1, ServiceSystem = 2;
constexpr Byte HttpDirect = 0, HttpSystem = 1, HttpProxy = 2;

Integer ServiceConnectionType(Byte AHttpType)
{
    // The two numberings swap 1 and 2: the client's 2 (proxy) becomes the service's 1, and its 1
    // (system) becomes 2. Passing the number through unchanged would exchange proxy and system.
    return AHttpType == HttpDirect ? ServiceDirect : AHttpType == HttpProxy ? ServiceProxy : ServiceSystem;
}

Byte HttpConnectionTypeOf(Integer AServiceType)
{
    // Numbers other than 0 and 1 choose the system's settings, so an unknown type such as 7 is not
    // an error.
    return AServiceType == ServiceDirect ? HttpDirect : AServiceType == ServiceProxy ? HttpProxy : HttpSystem;
}
} // namespace

void TORVOCoreServiceConnectionSettings::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    const TNUXWebProxyInfo proxy = HttpProxyInfo();
    switch (AID) {
    case ORVO_CS_CONNECTION_TYPE: AValue = Variant(ServiceConnectionType(HttpConnectionType())); break;
    case ORVO_CS_PROXY_SERVER: AValue = Variant(proxy.Server); break;
    case ORVO_CS_PROXY_PORT: AValue = Variant(proxy.ServerPort); break;
    case ORVO_CS_PROXY_USERNAME: AValue = Variant(proxy.UserName); break;
    case ORVO_CS_PROXY_PASSWORD: AValue = Variant(proxy.UserPass); break;
    case ORVO_CS_TIMEOUT: AValue = Variant(Integer(HttpTimeOut())); break;
    case ORVO_CS_USERAGENT: AValue = Variant(HttpUserAgent()); break;
    // Ids outside the list go to the base class, as they do in the setter.
    default: TORVOSimpleObjectAdapter::DoGetValueAsVariant(AID, AValue, AResult);
    }
}

void TORVOCoreServiceConnectionSettings::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    // The ids run from 1 to 7 without a gap, so after this check the switch needs no default.
    if (AID < ORVO_CS_CONNECTION_TYPE || AID > ORVO_CS_USERAGENT) {
        TORVOSimpleObjectAdapter::DoSetValueAsVariant(AID, AValue, AResult);
        return;
    }
    // The proxy data is set as one record: read it, change one field, write it back. This keeps
    // the other three fields, for example the server when only the port changes. Settings outside
    // the record return before the final write.
    TNUXWebProxyInfo proxy = HttpProxyInfo();
    switch (AID) {
    case ORVO_CS_CONNECTION_TYPE: SetHttpConnectionType(HttpConnectionTypeOf(AValue.AsInteger())); return;
    case ORVO_CS_PROXY_SERVER: proxy.Server = VarToStr(AValue); break;
    case ORVO_CS_PROXY_PORT: proxy.ServerPort = VarToStr(AValue); break;
    case ORVO_CS_PROXY_USERNAME: proxy.UserName = VarToStr(AValue); break;
    case ORVO_CS_PROXY_PASSWORD: proxy.UserPass = VarToStr(AValue); break;
    case ORVO_CS_TIMEOUT: {
        // Read as 64 bits and clamped, so that the cast cannot wrap: -5 becomes 0, and 5000000000
        // becomes 4294967295.
        const Int64 ms = AValue.AsInt64();
        SetHttpTimeOut(Cardinal(std::clamp<Int64>(ms, 0, std::numeric_limits<Cardinal>::max())));
        return;
    }
    case ORVO_CS_USERAGENT: SetHttpUserAgent(VarToStr(AValue)); return;
    }
    SetHttpProxyInfo(proxy);
}

// --- TORVOCoreServiceMUI -------------------------------------------------------------

HRESULT TORVOCoreServiceMUI::GetName(IORVOString** AName)
{
    *AName = nullptr;
    // The language is named by its file name without the extension.
    return Guarded([&] {
        *AName = ORVOString(ChangeFileExt(CurrentLocalization()->ShortFileName(), {})).Detach();
        return S_OK;
    });
}

HRESULT TORVOCoreServiceMUI::GetValue(IORVOString* AKeyPath, IORVOString** AValue)
{
    return GetValuePart(AKeyPath, -1, AValue);
}

HRESULT TORVOCoreServiceMUI::GetValuePart(IORVOString* AKeyPath, Integer APart, IORVOString** AValue)
{
    *AValue = nullptr;
    return Guarded([&] {
        const UnicodeString path = IORVOStringToString(AKeyPath);
        const size_t slash = path.find(u'\\');
        // Unlike the settings paths, a text path needs both halves, so a bare section is refused.
        // -1 is the one negative part allowed; GetValue passes it to get the whole text.
        if (APart < -1 || slash == UnicodeString::npos || slash == 0 || slash + 1 == path.size())
            return E_INVALIDARG;
        // A text that is not found comes back as the empty default with S_OK, not as a failure.
        UnicodeString text = ReadLocalizedString(path.substr(0, slash), path.substr(slash + 1), {});
        if (APart >= 0)
            text = ExtractTextVariant(text, APart);
        *AValue = ORVOString(text).Detach();
        return S_OK;
    });
}

// Called through the listener list that TORVOCore::Initialize adds this service to.
void TORVOCoreServiceMUI::LangChangedEarly() { CoreSendMessage(ORVO_EVENT_LANGUAGE_CHANGED, 0, nullptr); }

// --- TORVOCoreServiceShutdown --------------------------------------------------------

namespace {
// Parameters of the service's message.
constexpr WPARAM MessageClose = 1;
constexpr WPARAM MessageShutdown = 2;

// Indexed by the ORVO_SHUTDOWN_ action, so the order must follow those constants: 1 hibernate, 2
// power off, 3 sleep, 4 reboot, 5 log off. Entry 0 only fills the place of ORVO_SHUTDOWN_NONE.
const TShellShutdownMode ShutdownModes[] = {sdPowerOff, sdHibernate, sdPowerOff, sdSleep, sdReboot, sdLogOff};
} // namespace

// The message window has to exist by now; it supplies the message number and calls HandleMessage
// for the posted requests.
TORVOCoreServiceShutdown::TORVOCoreServiceShutdown()
    : FMessageID(GlobalMessageWindow()->RegisterMessage(u"ORVO.CoreService.Shutdown.PostMsg"))
{
    GlobalMessageWindow()->HandlerAdd(TNUXMessageWindowHandler(this, &TORVOCoreServiceShutdown::HandleMessage));
}

TORVOCoreServiceShutdown::~TORVOCoreServiceShutdown()
{
    // The window may be gone already at program end. If it is still there, the handler must be
    // removed, since it points to this object.
    if (TNUXMessageWindow* window = GlobalMessageWindow())
        window->HandlerRemove(TNUXMessageWindowHandler(this, &TORVOCoreServiceShutdown::HandleMessage));
}

HRESULT TORVOCoreServiceShutdown::Restart(IORVOString* AParams)
{
    return Guarded([&] {
        // This only records the parameters and postpones the close, so the plug-in gets its answer
        // while the program still runs.
        TORVOCore::RestartApplication(IORVOStringToString(AParams));
        return S_OK;
    });
}

HRESULT TORVOCoreServiceShutdown::Shutdown(Integer AFlags)
{
    // The mask leaves 0 to 15, but the mode table ends at 5, so 6 to 15 are refused before they
    // can index it.
    const Integer action = AFlags & ORVO_SHUTDOWN_ACTION_MASK;
    if (action > ORVO_SHUTDOWN_LOGOFF)
        return E_INVALIDARG;
    const bool closeProgram = (AFlags & ORVO_SHUTDOWN_CLOSE_PROGRAM) != 0;
    return Guarded([&] {
        // Flags 20 (16 + 4) show the count-down for a reboot that also closes the program. Flags
        // 52 add "no countdown" and post MessageClose with action 4. Flags 36 post MessageShutdown
        // with 4, flags 16 a plain close, and flags 0 do nothing and return S_OK.
        if (action != ORVO_SHUTDOWN_NONE && !(AFlags & ORVO_SHUTDOWN_NO_COUNTDOWN)) {
            TORVOShutdownDialogForm::Shutdown(ShutdownModes[action], closeProgram);
            return S_OK;
        }
        // Closing with a system action to follow: the action waits for the
        // program's close, so nothing unsaved is lost to it.
        if (closeProgram)
            GlobalMessageWindow()->PostMessage(FMessageID, MessageClose, action);
        else if (action != ORVO_SHUTDOWN_NONE)
            GlobalMessageWindow()->PostMessage(FMessageID, MessageShutdown, action);
        return S_OK;
    });
}

void TORVOCoreServiceShutdown::HandleMessage(TMessage& AMessage, bool& AHandled)
{
    // Other messages of the shared window are left unhandled for their own handlers.
    if (AMessage.Msg != FMessageID)
        return;
    AHandled = true;
    const Integer action = Integer(AMessage.LParam);
    // The action comes back as a bare message parameter, so its range is checked again before it
    // indexes the table.
    const bool hasAction = action > ORVO_SHUTDOWN_NONE && action <= ORVO_SHUTDOWN_LOGOFF;
    // With an action the core closes the main form first and runs the action in its Finalize;
    // without one the program just ends. MessageShutdown below starts the action at once and
    // leaves closing to the system.
    if (AMessage.WParam == MessageClose) {
        if (hasAction)
            TORVOCore::ShutdownApplication(ShutdownModes[action]);
        else
            TNUXAppUtils::PostTerminate();
    } else if (AMessage.WParam == MessageShutdown && hasAction) {
        ShellShutdown(ShutdownModes[action]);
    }
}

// --- TORVOCoreServiceVersion ---------------------------------------------------------

HRESULT TORVOCoreServiceVersion::FormatInfo(IORVOString** AInfo)
{
    *AInfo = nullptr;
    return Guarded([&] {
        *AInfo = ORVOString(CoreVersionInfoText()).Detach();
        return S_OK;
    });
}

Integer TORVOCoreServiceVersion::GetBuildDate()
{
    const TORVOBuildDate date = CoreBuildDate();
    // Each part has its own bits, so later dates give larger numbers: 17.01.2019 is (2019 << 16) +
    // (1 << 8) + 17 = 132317457.
    return (date.Year << 16) + (date.Month << 8) + date.Day;
}

Integer TORVOCoreServiceVersion::GetBuildState()
{
    // Upper-cased so that the spelling of the state does not matter: "Beta" gives 2. RC is looked
    // for first and wins when a state holds several of the words; a state with none of them counts
    // as a release.
    const UnicodeString state = WideUpperCase(CoreBuildState());
    if (state.find(u"RC") != UnicodeString::npos)
        return 1;
    if (state.find(u"BETA") != UnicodeString::npos)
        return 2;
    if (state.find(u"ALPHA") != UnicodeString::npos)
        return 3;
    return 0;
}

Integer TORVOCoreServiceVersion::GetBuildNumber() { return CoreBuildNumber(); }

Integer TORVOCoreServiceVersion::GetVersionID() { return CoreVersionID(); }
