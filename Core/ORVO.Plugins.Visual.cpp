/*
 * Drives older visual modules through the embedded-visualization calls. A type's probe looks for
 * the library's exports, its factory builds the adapter, and the constructor fetches the module's
 * header and texts. VisualInitialize then starts the module once, and each VisualDraw converts the
 * frame into FVisData before the module draws from it. VisualFinalize does not stop the module:
 * that waits for BeforeDestruction, so a visualization can be closed and opened again on the same
 * running module. Adapters whose library gave no header stay usable objects that do nothing.
 */
#include "Core/ORVO.Plugins.Visual.h"

#include <cfenv>
#include <cmath>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Plugins.Manager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TORVOCustomVisualPlugin,
                [](TClassBuilder<TORVOCustomVisualPlugin>& c) { c.Implements<IORVOExtensionEmbeddedVisualization>(); })
IMPLEMENT_CLASS(TORVOSoniqueVisualPlugin)
IMPLEMENT_CLASS(TORVOCustomNativeVisualPlugin)
IMPLEMENT_CLASS(TORVOVisualPlugin2)
IMPLEMENT_CLASS(TORVOVisualPlugin3)

const TUnit ORVOPluginsVisualUnit{"ORVO.Plugins.Visual", [] {
                                      // The manager picks the highest interface version a library
                                      // supports, so the order here does not matter: one exporting
                                      // both ORVO_QueryVisual and ORVO_QueryVisual3 gets the 3500
                                      // adapter, and the Sonique type with its 0 comes last.
                                      TORVOPluginManager* manager = PluginManager();
                                      manager->Register(TORVOSoniqueVisualPlugin::Type());
                                      manager->Register(TORVOVisualPlugin2::Type());
                                      manager->Register(TORVOVisualPlugin3::Type());
                                  },
                                  nullptr};

namespace {
constexpr const char* SORVOSoniqueQuery = "QueryModule";
constexpr const char* SORVOSoniqueQueryDecorated = "?QueryModule@@YAPAUUltraVisInfo@@XZ";

// Scales a peak to whole hundredths: 0.256 becomes 25.6 and then 26. Infinite, NaN or huge values
// give 0, because converting them to Integer would be undefined.
Integer VisualLevel(Single APeak)
{
    const Single level = APeak * 100;
    return std::isfinite(level) && std::fabs(level) < 1e9f ? Integer(Round(level)) : 0;
}

// The low byte of the value truncated toward zero; outside values give 0.
Byte VisualLowByte(Single AValue)
{
    // The bound lies below the Integer limit of 2147483647, so the cast is defined. 300.7 becomes
    // 300 and its low byte is 44; -63.5 becomes -63 and its low byte is 193.
    return std::isfinite(AValue) && std::fabs(AValue) < 2e9f ? Byte(Integer(AValue) & 0xFF) : 0;
}

// A part whose flag is missing keeps what the buffer held before. A sample of -0.5 gives -63.5,
// then byte 193, which reads as -63 in the signed waveform. Only the left and right spectrum are
// used; the mixed one has no place in the older layouts.
void ConvertVisualData(const TORVOVisualData& AData, Cardinal AFlags, signed char (&AWave)[2][512],
                       Byte (&ASpectrum)[2][256])
{
    if (AFlags & 1)
        for (Integer c = 0; c < 2; ++c)
            for (Integer i = 0; i < 512; ++i)
                AWave[c][i] = static_cast<signed char>(VisualLowByte(AData.Waveform[c][i] * 127));
    if (AFlags & 2)
        for (Integer c = 0; c < 2; ++c)
            for (Integer i = 0; i < 256; ++i)
                ASpectrum[c][i] = VisualLowByte(AData.Spectrum[c][i]);
}

// Exceptions are caught for each text separately, so one failing getter neither costs the other
// texts nor breaks off the constructor that reads them.
UnicodeString VisualText(const std::function<const char16_t*()>& AGetter)
{
    try {
        if (const char16_t* text = AGetter())
            return text;
    } catch (...) {
    }
    return {};
}
} // namespace

// --- TORVOCustomVisualPlugin ------------------------------------------------------

void TORVOCustomVisualPlugin::BeforeDestruction()
{
    TORVOCustomWrappedPlugin::BeforeDestruction();
    // The hook is called here and not in a destructor, where a virtual call would no longer reach
    // the derived adapter. The flag is cleared first, so the hook cannot run twice, and an
    // exception does not stop the destruction.
    if (FVisualInitialized) {
        FVisualInitialized = false;
        try {
            VisualFinalizeHook();
        } catch (...) {
        }
    }
}

HRESULT TORVOCustomVisualPlugin::Initialize(IORVOCore* ACore)
{
    const HRESULT result = TORVOCustomWrappedPlugin::Initialize(ACore);
    // Registration goes through the core passed in, so a presenter standing in for the core can
    // record it. The result returned is the base class's alone.
    if (ACore)
        ACore->RegisterExtension(IORVOServiceVisualizations::IID, static_cast<IORVOExtensionEmbeddedVisualization*>(this));
    return result;
}

HRESULT TORVOCustomVisualPlugin::VisualMaxSize(Integer& AWidth, Integer& AHeight)
{
    AWidth = 800;
    AHeight = 600;
    return S_OK;
}

HRESULT TORVOCustomVisualPlugin::VisualName(IORVOString** AName)
{
    if (!AName)
        return E_POINTER;
    // Detach hands the reference held here to the caller, who has to release it.
    TComPtr<IORVOString> name(New<TORVOStringAdapter>(FInfoName));
    *AName = name.Detach();
    return S_OK;
}

HRESULT TORVOCustomVisualPlugin::VisualInitialize(Integer, Integer)
{
    if (!FVisualInitialized) {
        // Set before the hook runs: if the hook throws, later calls do not start the module again,
        // while BeforeDestruction still gives it its finalize hook.
        FVisualInitialized = true;
        VisualInitializeHook();
    }
    return S_OK;
}

// --- Sonique ----------------------------------------------------------------------

TORVOSoniqueVisualPlugin::TORVOSoniqueVisualPlugin(HMODULE AHandle) : TORVOSoniqueVisualPlugin(AHandle, nullptr)
{
    auto query = reinterpret_cast<TSoniqueQueryModuleProc>(GetProcAddress(AHandle, SORVOSoniqueQuery));
    if (!query)
        query = reinterpret_cast<TSoniqueQueryModuleProc>(GetProcAddress(AHandle, SORVOSoniqueQueryDecorated));
    if (query)
        FHeader = query();
    // The delegated constructor ran with a null header and could not read the name, so it is read
    // here once the query has answered.
    if (FHeader && FHeader->PluginName)
        FInfoDescription = AnsiToUnicode(FHeader->PluginName);
}

TORVOSoniqueVisualPlugin::TORVOSoniqueVisualPlugin(HMODULE AHandle, TSoniqueVisStruct* AHeader)
    : TORVOCustomVisualPlugin(AHandle), FHeader(AHeader)
{
    // A library named Foo.so is listed as Foo; the module's own name goes into the description
    // instead.
    FInfoName = ChangeFileExt(ExtractFileName(FileName()), {});
    FInfoAuthor = u"-";
    if (FHeader && FHeader->PluginName)
        FInfoDescription = AnsiToUnicode(FHeader->PluginName);
}

TORVOSoniqueVisualPlugin::~TORVOSoniqueVisualPlugin() { FreeAndNil(FLayer); }

const TORVOPluginType& TORVOSoniqueVisualPlugin::Type()
{
    // Static, because the manager keeps pointers to the registered types.
    static const TORVOPluginType type{u"TORVOSoniqueVisualPlugin", 0,
                                      [](HMODULE AHandle) {
                                          return GetProcAddress(AHandle, SORVOSoniqueQuery) ||
                                                 GetProcAddress(AHandle, SORVOSoniqueQueryDecorated);
                                      },
                                      [](HMODULE AHandle) -> TORVOPlugin* {
                                          return New<TORVOSoniqueVisualPlugin>(AHandle);
                                      }};
    return type;
}

void TORVOSoniqueVisualPlugin::VisualInitializeHook()
{
    if (FHeader && FHeader->Initialize)
        FHeader->Initialize();
}

void TORVOSoniqueVisualPlugin::VisualFinalizeHook()
{
    // The version is tested before the pointer is read, so this field of a version 0 module is
    // never touched; VisualClick follows the same rule.
    if (FHeader && FHeader->Version >= 1 && FHeader->Finalize)
        FHeader->Finalize();
}

HRESULT TORVOSoniqueVisualPlugin::VisualMaxSize(Integer& AWidth, Integer& AHeight)
{
    AWidth = 640;
    AHeight = 480;
    return S_OK;
}

HRESULT TORVOSoniqueVisualPlugin::VisualName(IORVOString** AName)
{
    if (!AName)
        return E_POINTER;
    // Shows the module's own name, which the constructors put into FInfoDescription; FInfoName
    // holds only the file name.
    TComPtr<IORVOString> name(New<TORVOStringAdapter>(FInfoDescription));
    *AName = name.Detach();
    return S_OK;
}

void TORVOSoniqueVisualPlugin::VisualClick(Integer X, Integer Y, Integer AButton)
{
    if (FHeader && FHeader->Version >= 1 && FHeader->Clicked)
        FHeader->Clicked(X, Y, AButton);
}

HRESULT TORVOSoniqueVisualPlugin::VisualInitialize(Integer AWidth, Integer AHeight)
{
    TORVOCustomVisualPlugin::VisualInitialize(AWidth, AHeight);
    // Every call replaces the layer, so opening again at another size starts with a new picture,
    // although the module's Initialize is not repeated.
    FreeAndNil(FLayer);
    FLayer = New<TNUXAlphaLayer>(AWidth, AHeight);
    return S_OK;
}

void TORVOSoniqueVisualPlugin::VisualResize(Integer AWidth, Integer AHeight)
{
    if (FLayer)
        FLayer->Resize(AWidth, AHeight);
}

// Only the picture goes. Until the next VisualInitialize, resizing and drawing find no layer and
// do nothing.
void TORVOSoniqueVisualPlugin::VisualFinalize() { FreeAndNil(FLayer); }

void TORVOSoniqueVisualPlugin::VisualDraw(HDC DC, const TORVOVisualData* AData)
{
    if (!FHeader || !AData || !FLayer)
        return;
    FVisData.MillSec = 33;
    ConvertVisualData(*AData, FHeader->RequiredFlags, FVisData.Waveform, FVisData.Spectrum);
    // Fades the previous picture so that the module draws over a trail. Each of the four bytes of
    // a pixel is treated alike: 200 drops to 122 and then 120, 81 to 3 and then 1, 50 to 48, while
    // 2 and below stay. The two limits keep the unsigned bytes from wrapping below zero.
    if (FHeader->RequiredFlags & 4) {
        auto* bytes = reinterpret_cast<Byte*>(FLayer->Colors());
        for (Integer i = 0, n = FLayer->Pixels() * 4; i < n; ++i) {
            if (bytes[i] > 80)
                bytes[i] -= 78;
            if (bytes[i] > 2)
                bytes[i] -= 2;
        }
    }
    // After one exception the module is not called again, but its last picture is still faded and
    // drawn.
    if (!FCrashed && FHeader->Render && !FLayer->Empty()) {
        // Every floating-point exception masked while the module runs.
        std::fenv_t saved;
        std::feholdexcept(&saved);
        try {
            // The width is passed again as the pitch: it counts pixels, not bytes, and the rows
            // follow each other without gaps.
            FHeader->Render(reinterpret_cast<Cardinal*>(FLayer->Colors()), FLayer->Width(), FLayer->Height(),
                            FLayer->Width(), &FVisData);
        } catch (...) {
            FCrashed = true;
        }
        // Reached after a caught exception too, so the caller's floating-point state returns on
        // both paths, without the flags the module raised.
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetenv(&saved);
    }
    FLayer->Draw(DC, TPoint{0, 0});
}

// --- Native base ------------------------------------------------------------------

void TORVOCustomNativeVisualPlugin::Convert(const TORVOVisualData& AData, Integer AFlags, TORVOOldVisualData& AOld)
{
    // Channel 0 is the left one, although LevelR stands first in the older record; the fields must
    // be matched by name, not by position.
    AOld.LevelL = VisualLevel(AData.Peaks[0]);
    AOld.LevelR = VisualLevel(AData.Peaks[1]);
    ConvertVisualData(AData, Cardinal(AFlags), AOld.WaveForm, AOld.Spectrum);
}

HRESULT TORVOCustomNativeVisualPlugin::VisualInitialize(Integer AWidth, Integer AHeight)
{
    // The order matters: the module is initialized before it is told its size. On a later call the
    // hook is skipped, but size and flags are refreshed.
    TORVOCustomVisualPlugin::VisualInitialize(AWidth, AHeight);
    VisualResize(AWidth, AHeight);
    FFlags = VisualFlags();
    return S_OK;
}

void TORVOCustomNativeVisualPlugin::VisualDraw(HDC DC, const TORVOVisualData* AData)
{
    if (!AData)
        return;
    // FFlags is 0 until VisualInitialize has run, and with 0 only the levels are converted.
    Convert(*AData, FFlags, FVisData);
    VisualRender(DC);
}

// --- Versions 2 and 3 -------------------------------------------------------------

template <class THeader>
void TORVOVisualPluginAdapter<THeader>::ReadTexts()
{
    // Without a header the texts keep the values they had. The template body can stay in this file
    // because both constructors that use it are here.
    if (!FHeader)
        return;
    THeader* header = FHeader.Get();
    FInfoAuthor = VisualText([header] { return header->GetAuthor(); });
    FInfoDescription = VisualText([header] { return header->GetDescription(); });
    FInfoName = VisualText([header] { return header->GetName(); });
}

TORVOVisualPlugin2::TORVOVisualPlugin2(HMODULE AHandle) : TORVOVisualPluginAdapter(AHandle)
{
    IORVOVisualPlugin2* header = nullptr;
    auto queryEx = reinterpret_cast<TORVOQueryVisualExProc>(GetProcAddress(AHandle, "ORVO_QueryVisualEx"));
    // The newer export has to report success and also deliver a header; otherwise the older one is
    // tried, even when both exist. Attach takes over the reference the export hands out instead of
    // adding another. A null answer from the older export leaves FHeader empty, which the other
    // methods check for.
    if (queryEx && queryEx(&header) && header)
        FHeader.Attach(header);
    else if (auto query = reinterpret_cast<TORVOQueryVisualProc>(GetProcAddress(AHandle, "ORVO_QueryVisual")))
        FHeader.Attach(query());
    ReadTexts();
}

const TORVOPluginType& TORVOVisualPlugin2::Type()
{
    static const TORVOPluginType type{u"TORVOVisualPlugin2", 2600,
                                      [](HMODULE AHandle) {
                                          return GetProcAddress(AHandle, "ORVO_QueryVisualEx") ||
                                                 GetProcAddress(AHandle, "ORVO_QueryVisual");
                                      },
                                      [](HMODULE AHandle) -> TORVOPlugin* { return New<TORVOVisualPlugin2>(AHandle); }};
    return type;
}

void TORVOVisualPlugin2::VisualInitializeHook()
{
    if (FHeader)
        FHeader->Initialize();
}

Integer TORVOVisualPlugin2::VisualFlags()
{
    if (!FHeader)
        return 0;
    const Integer flags = FHeader->GetFlags();
    // With 0 taken literally, neither waveform nor spectrum would be converted and the module
    // would draw from zeroed buffers.
    return flags == 0 ? 3 : flags;
}

TORVOVisualPlugin3::TORVOVisualPlugin3(HMODULE AHandle) : TORVOVisualPluginAdapter(AHandle)
{
    IORVOVisualPlugin3* header = nullptr;
    auto query = reinterpret_cast<TORVOQueryVisual3Proc>(GetProcAddress(AHandle, "ORVO_QueryVisual3"));
    if (query && query(&header) && header)
        FHeader.Attach(header);
    ReadTexts();
}

const TORVOPluginType& TORVOVisualPlugin3::Type()
{
    static const TORVOPluginType type{
        u"TORVOVisualPlugin3", 3500, [](HMODULE AHandle) { return GetProcAddress(AHandle, "ORVO_QueryVisual3") != nullptr; },
        [](HMODULE AHandle) -> TORVOPlugin* { return New<TORVOVisualPlugin3>(AHandle); }};
    return type;
}

void TORVOVisualPlugin3::VisualInitializeHook()
{
    // This interface generation expects a core unit at start, so it gets the shared older-style
    // object and not IORVOCore.
    if (FHeader)
        FHeader->Initialize(TORVOOldCoreUnit::GetInstance());
}

// Unlike version 2, a 0 from the header is kept, and such a module receives levels only.
Integer TORVOVisualPlugin3::VisualFlags() { return FHeader ? FHeader->GetFlags() : 0; }
