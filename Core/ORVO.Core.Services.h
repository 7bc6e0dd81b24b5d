#pragma once
// The core's built-in services for plug-ins: typed access to the settings
// file, the HTTP client's connection settings, the texts of the current
// language, closing, restarting and shutting down, and the version data.
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/win/Messages.h"

// Key paths are a section, a backslash and a key, split at the first
// backslash; a path without backslash names a whole section.
struct IORVOConfig : virtual IUnknown {
    DECLARE_INTERFACE(IORVOConfig, IUnknown, "{4F52564F-436F-6E66-6967-000000000000}")
    virtual HRESULT Delete(IORVOString* AKeyPath) = 0;
    virtual HRESULT GetValueAsFloat(IORVOString* AKeyPath, Double* AValue) = 0;
    virtual HRESULT GetValueAsInt32(IORVOString* AKeyPath, Integer* AValue) = 0;
    virtual HRESULT GetValueAsInt64(IORVOString* AKeyPath, Int64* AValue) = 0;
    virtual HRESULT GetValueAsStream(IORVOString* AKeyPath, IORVOStream** AValue) = 0;
    virtual HRESULT GetValueAsString(IORVOString* AKeyPath, IORVOString** AValue) = 0;
    virtual HRESULT SetValueAsFloat(IORVOString* AKeyPath, Double AValue) = 0;
    virtual HRESULT SetValueAsInt32(IORVOString* AKeyPath, Integer AValue) = 0;
    virtual HRESULT SetValueAsInt64(IORVOString* AKeyPath, Int64 AValue) = 0;
    virtual HRESULT SetValueAsStream(IORVOString* AKeyPath, IORVOStream* AValue) = 0;
    virtual HRESULT SetValueAsString(IORVOString* AKeyPath, IORVOString* AValue) = 0;
};

struct IORVOServiceConfig : virtual IORVOConfig {
    DECLARE_INTERFACE(IORVOServiceConfig, IORVOConfig, "{4F52564F-5372-7643-6667-000000000000}")
    virtual HRESULT FlushCache() = 0;
};

struct IORVOServiceConnectionSettings : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOServiceConnectionSettings, IORVOPropertyList, "{494F5256-4F53-7276-436F-6E6E43666700}")
};

struct IORVOServiceMUI : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceMUI, IUnknown, "{4F52564F-5372-764D-5549-000000000000}")
    virtual HRESULT GetName(IORVOString** AName) = 0;
    virtual HRESULT GetValue(IORVOString* AKeyPath, IORVOString** AValue) = 0;
    virtual HRESULT GetValuePart(IORVOString* AKeyPath, Integer APart, IORVOString** AValue) = 0;
};

struct IORVOServiceShutdown : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceShutdown, IUnknown, "{4F52564F-5372-7653-6875-74646F776E00}")
    virtual HRESULT Restart(IORVOString* AParams) = 0;
    virtual HRESULT Shutdown(Integer AFlags) = 0;
};

struct IORVOServiceVersionInfo : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceVersionInfo, IUnknown, "{4F52564F-5372-7656-6572-496E666F0000}")
    virtual HRESULT FormatInfo(IORVOString** AInfo) = 0;
    // Year << 16 + month << 8 + day.
    virtual Integer GetBuildDate() = 0;
    // 1 release candidate, 2 beta, 3 alpha, 0 release.
    virtual Integer GetBuildState() = 0;
    virtual Integer GetBuildNumber() = 0;
    virtual Integer GetVersionID() = 0;
};

// Connection settings ids.
inline constexpr Integer ORVO_CS_CONNECTION_TYPE = 1; // 0 direct, 1 proxy, 2 the system's
inline constexpr Integer ORVO_CS_PROXY_SERVER = 2;
inline constexpr Integer ORVO_CS_PROXY_PORT = 3;
inline constexpr Integer ORVO_CS_PROXY_USERNAME = 4;
inline constexpr Integer ORVO_CS_PROXY_PASSWORD = 5;
inline constexpr Integer ORVO_CS_TIMEOUT = 6;
inline constexpr Integer ORVO_CS_USERAGENT = 7;

// Shutdown flags: the low four bits choose the system action.
inline constexpr Integer ORVO_SHUTDOWN_NONE = 0;
inline constexpr Integer ORVO_SHUTDOWN_HIBERNATE = 1;
inline constexpr Integer ORVO_SHUTDOWN_POWEROFF = 2;
inline constexpr Integer ORVO_SHUTDOWN_SLEEP = 3;
inline constexpr Integer ORVO_SHUTDOWN_REBOOT = 4;
inline constexpr Integer ORVO_SHUTDOWN_LOGOFF = 5;
inline constexpr Integer ORVO_SHUTDOWN_ACTION_MASK = 15;
inline constexpr Integer ORVO_SHUTDOWN_CLOSE_PROGRAM = 16;
inline constexpr Integer ORVO_SHUTDOWN_NO_COUNTDOWN = 32;

inline constexpr Cardinal ORVO_EVENT_LANGUAGE_CHANGED = 8209;

// Typed access to an INI object. Every call runs CheckAccess first; an
// invalid key path gives E_INVALIDARG, an exception E_UNEXPECTED.
class TORVOCustomConfigAdapter : public TInterfacedObjectEx, public virtual IObject, public virtual IORVOConfig {
    DECLARE_CLASS(TORVOCustomConfigAdapter, TInterfacedObjectEx)
public:
    TObject* GetObject() override { return GetConfig(); }

    HRESULT Delete(IORVOString* AKeyPath) override;
    HRESULT GetValueAsFloat(IORVOString* AKeyPath, Double* AValue) override;
    HRESULT GetValueAsInt32(IORVOString* AKeyPath, Integer* AValue) override;
    HRESULT GetValueAsInt64(IORVOString* AKeyPath, Int64* AValue) override;
    HRESULT GetValueAsStream(IORVOString* AKeyPath, IORVOStream** AValue) override;
    HRESULT GetValueAsString(IORVOString* AKeyPath, IORVOString** AValue) override;
    HRESULT SetValueAsFloat(IORVOString* AKeyPath, Double AValue) override;
    HRESULT SetValueAsInt32(IORVOString* AKeyPath, Integer AValue) override;
    HRESULT SetValueAsInt64(IORVOString* AKeyPath, Int64 AValue) override;
    HRESULT SetValueAsStream(IORVOString* AKeyPath, IORVOStream* AValue) override;
    HRESULT SetValueAsString(IORVOString* AKeyPath, IORVOString* AValue) override;

protected:
    // False refuses the call with AResult; the base allows everything.
    virtual bool CheckAccess(HRESULT& AResult) { return true; }
    virtual TNUXIniFile* GetConfig() = 0;

private:
    struct TKeyPath {
        UnicodeString Section, Key;
        bool HasKey;
    };
    // Checks access and the path, then runs AProc on the path.
    template <class F>
    HRESULT Access(IORVOString* AKeyPath, bool ANeedsKey, F&& AProc);
    // The value's text; false when the key does not exist.
    bool ReadText(const TKeyPath& APath, UnicodeString& AText);
};

class TORVOCoreServiceConfig : public TORVOCustomConfigAdapter, public virtual IORVOServiceConfig {
    DECLARE_CLASS(TORVOCoreServiceConfig, TORVOCustomConfigAdapter)
public:
    HRESULT FlushCache() override;

protected:
    bool CheckAccess(HRESULT& AResult) override;
    TNUXIniFile* GetConfig() override;
};

// The HTTP client's settings, shared by the whole program.
class TORVOCoreServiceConnectionSettings : public TORVOSimpleObjectAdapter,
                                           public virtual IORVOServiceConnectionSettings {
    DECLARE_CLASS(TORVOCoreServiceConnectionSettings, TORVOSimpleObjectAdapter)
protected:
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;
};

class TORVOCoreServiceMUI : public TInterfacedObjectEx,
                            public virtual IORVOServiceMUI,
                            public virtual INUXLocalizationListener3 {
    DECLARE_CLASS(TORVOCoreServiceMUI, TInterfacedObjectEx)
public:
    HRESULT GetName(IORVOString** AName) override;
    HRESULT GetValue(IORVOString* AKeyPath, IORVOString** AValue) override;
    HRESULT GetValuePart(IORVOString* AKeyPath, Integer APart, IORVOString** AValue) override;

    void LangChanged() override {}
    // Plug-ins hear of the new language before the windows do.
    void LangChangedEarly() override;
};

class TORVOCoreServiceShutdown : public TInterfacedObjectEx, public virtual IORVOServiceShutdown {
    DECLARE_CLASS(TORVOCoreServiceShutdown, TInterfacedObjectEx)
public:
    TORVOCoreServiceShutdown();
    ~TORVOCoreServiceShutdown() override;

    HRESULT Restart(IORVOString* AParams) override;
    // Returns before anything is carried out: the count-down dialog, or
    // messages posted to the program's message window.
    HRESULT Shutdown(Integer AFlags) override;

private:
    void HandleMessage(TMessage& AMessage, bool& AHandled);

    UINT FMessageID;
};

class TORVOCoreServiceVersion : public TInterfacedObjectEx, public virtual IORVOServiceVersionInfo {
    DECLARE_CLASS(TORVOCoreServiceVersion, TInterfacedObjectEx)
public:
    HRESULT FormatInfo(IORVOString** AInfo) override;
    Integer GetBuildDate() override;
    Integer GetBuildState() override;
    Integer GetBuildNumber() override;
    Integer GetVersionID() override;
};
