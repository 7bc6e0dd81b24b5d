#pragma once
// Records of the plug-in interface that the player core hands to plug-ins
// and skin displays. Their byte layout is the contract with plug-ins.
#include <cstddef>

#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"
#include "platform/rtl/WinTypes.h"

struct IORVOCore;

// One analysed frame of the playing stream, handed out on every data tick.
#pragma pack(push, 1)
struct TORVOVisualData {
    // Largest absolute sample of the left and the right channel.
    Single Peaks[2];
    // Magnitudes of the left, the right and both channels mixed; band 0 is
    // the lowest frequency.
    Single Spectrum[3][256];
    // The last 512 samples of the left and the right channel.
    Single Waveform[2][512];
    // Non-zero while the frame carries a signal.
    Integer Reserved;
};
#pragma pack(pop)

static_assert(sizeof(TORVOVisualData) == 7180);
static_assert(offsetof(TORVOVisualData, Peaks) == 0);
static_assert(offsetof(TORVOVisualData, Spectrum) == 8);
static_assert(offsetof(TORVOVisualData, Waveform) == 3080);
static_assert(offsetof(TORVOVisualData, Reserved) == 7176);

// --- Older visual plug-ins ----------------------------------------------------------

// The visual data of the version 2 and 3 interfaces.
#pragma pack(push, 1)
struct TORVOOldVisualData {
    Integer LevelR;
    Integer LevelL;
    Byte Spectrum[2][256];
    signed char WaveForm[2][512];
};

// What a Sonique module gets on each frame.
struct TSoniqueVisData {
    Cardinal MillSec;
    signed char Waveform[2][512];
    Byte Spectrum[2][256];
    char SongTitle[256];
    Integer InputSource;
};
#pragma pack(pop)

static_assert(sizeof(TORVOOldVisualData) == 1544);
static_assert(offsetof(TORVOOldVisualData, LevelL) == 4);
static_assert(offsetof(TORVOOldVisualData, Spectrum) == 8);
static_assert(offsetof(TORVOOldVisualData, WaveForm) == 520);
static_assert(sizeof(TSoniqueVisData) == 1800);
static_assert(offsetof(TSoniqueVisData, Waveform) == 4);
static_assert(offsetof(TSoniqueVisData, Spectrum) == 1028);
static_assert(offsetof(TSoniqueVisData, SongTitle) == 1540);
static_assert(offsetof(TSoniqueVisData, InputSource) == 1796);

// A Sonique module's description. The modules' own layout is 32-bit; these
// are native pointers, since no such module can run here.
struct TSoniqueVisStruct {
    Cardinal Version;
    const char* PluginName;
    // Bit 1 waveform, bit 2 spectrum, bit 4 fade the picture before each frame.
    Cardinal RequiredFlags;
    void (*Initialize)();
    BOOL (*Render)(Cardinal* APixels, Integer AWidth, Integer AHeight, Integer APitch, TSoniqueVisData* AData);
    BOOL (*SaveSettings)(const char* AFileName);
    BOOL (*OpenSettings)(const char* AFileName);
    void (*Finalize)();
    void (*Clicked)(Integer X, Integer Y, Integer AButtons);
};

// --- Plug-in interfaces (slot order is the contract) -----------------------------

// Category bits of IORVOPlugin::GetCategories.
inline constexpr Integer ORVO_PLUGIN_CATEGORY_ADDON = 1;
inline constexpr Integer ORVO_PLUGIN_CATEGORY_DECODER = 2;
inline constexpr Integer ORVO_PLUGIN_CATEGORY_VISUAL = 4;
inline constexpr Integer ORVO_PLUGIN_CATEGORY_DSP = 8;

// Information text indexes.
inline constexpr Integer ORVO_PLUGIN_INFO_NAME = 0;
inline constexpr Integer ORVO_PLUGIN_INFO_AUTHOR = 1;
inline constexpr Integer ORVO_PLUGIN_INFO_DESCRIPTION = 2;
inline constexpr Integer ORVO_PLUGIN_INFO_FULLDESCRIPTION = 3;

// A plug-in library's header. It has no identifier of its own: the host
// only ever gets it from the library's export.
struct IORVOPlugin : virtual IUnknown {
    // UTF-16 text or nil.
    virtual const char16_t* GetInfo(Integer AIndex) = 0;
    virtual Integer GetCategories() = 0;
    virtual HRESULT Initialize(IORVOCore* ACore) = 0;
    virtual HRESULT Finalize() = 0;
    virtual void SystemNotification(Integer ANotifyID, IUnknown* AData) = 0;
};

// The export of a plug-in library.
using TORVOPluginGetHeaderProc = HRESULT (*)(IORVOPlugin** AHeader);
inline constexpr const char* ORVOPluginGetHeaderExport = "ORVOPluginGetHeader";

struct IORVOExternalOptionsDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExternalOptionsDialog, IUnknown, "{4F52564F-4578-7472-6E4F-7074446C6700}")
    virtual HRESULT Show(HWND AOwnerWindow) = 0;
};

// The core's version as older plug-ins read it (16 bytes in the 32-bit
// layout; the text pointer is native here).
struct TORVOCoreUnitVersionInfo {
    Integer VersionNumber;
    Integer BuildNumber;
    Cardinal BuildDate; // DOS date-time
    const char16_t* BuildState;
};

struct IORVOMessageHook;

// What version 3 visual plug-ins get instead of the core.
struct IORVOCoreUnit : virtual IUnknown {
    DECLARE_INTERFACE(IORVOCoreUnit, IUnknown, "{4F52564F-436F-7265-556E-697400000000}")
    virtual HRESULT GetVersionInfo(TORVOCoreUnitVersionInfo* AInfo) = 0;
    virtual HRESULT MessageHook(IORVOMessageHook* AHook) = 0;
    virtual Cardinal MessageRegister(const char16_t* AName) = 0;
    virtual HRESULT MessageSend(Cardinal AMessage, Integer AParam1, void* AParam2) = 0;
    virtual HRESULT MessageUnhook(IORVOMessageHook* AHook) = 0;
};

// The visual plug-ins of interface versions 2 and 3: texts, flags (bit 1
// waveform, bit 2 spectrum), then the drawing calls.
struct IORVOVisualPlugin2 : virtual IUnknown {
    DECLARE_INTERFACE(IORVOVisualPlugin2, IUnknown, "{4F52564F-5669-7350-6C67-6E3200000000}")
    virtual const char16_t* GetAuthor() = 0;
    virtual const char16_t* GetName() = 0;
    virtual const char16_t* GetDescription() = 0;
    virtual Integer GetFlags() = 0;
    virtual void Initialize() = 0;
    virtual void Finalize() = 0;
    virtual void Click(Integer X, Integer Y) = 0;
    virtual void Render(HDC DC, TORVOOldVisualData* AData) = 0;
    virtual void Resize(Integer AWidth, Integer AHeight) = 0;
};

struct IORVOVisualPlugin3 : virtual IUnknown {
    DECLARE_INTERFACE(IORVOVisualPlugin3, IUnknown, "{4F52564F-5669-7350-6C67-6E3300000000}")
    virtual const char16_t* GetAuthor() = 0;
    virtual const char16_t* GetName() = 0;
    virtual const char16_t* GetDescription() = 0;
    virtual Integer GetFlags() = 0;
    virtual void Initialize(IORVOCoreUnit* ACoreUnit) = 0;
    virtual void Finalize() = 0;
    virtual void Click(Integer X, Integer Y) = 0;
    virtual void Render(HDC DC, TORVOOldVisualData* AData) = 0;
    virtual void Resize(Integer AWidth, Integer AHeight) = 0;
};

// Exports of the older visual libraries.
using TORVOQueryVisualExProc = BOOL (*)(IORVOVisualPlugin2** AHeader);
using TORVOQueryVisualProc = IORVOVisualPlugin2* (*)();
using TORVOQueryVisual3Proc = BOOL (*)(IORVOVisualPlugin3** AHeader);
using TSoniqueQueryModuleProc = TSoniqueVisStruct* (*)();
