#pragma once
// ORVOSE's visual plug-in classes as ORVO3SE sees them: the classes of the
// older interfaces by name and interface version (nothing here loads a
// library), and ORVOSE's native visual plug-in, whose steps a version 3
// object supplies.
#include <vector>

#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"

struct TORVOVisualData;

namespace v3 {

struct TBridgePluginClass {
    const char16_t* Name;
    Integer InterfaceVersion;
};

// The Sonique, version 2 and version 3 visual plug-in classes, in this order.
std::vector<TBridgePluginClass> OldVisualPluginClasses();

// A frame as a native visual plug-in draws it: the levels, then the spectrum
// and the waveform as bytes (the layout of ORVOSE's older visual data).
struct TBridgeNativeVisualData {
    Integer LevelR;
    Integer LevelL;
    Byte Spectrum[2][256];
    signed char WaveForm[2][512];
};

// The steps of a native visual plug-in that its owner supplies.
class IBridgeNativeVisualHooks {
public:
    // Bit 0 the waveform, bit 1 the spectrum; asked when it initializes.
    virtual Integer NativeFlags() = 0;
    virtual void NativeInitialize() = 0;
    virtual void NativeFinalize() = 0;
    virtual void NativeClick(Integer X, Integer Y, Integer AButton) = 0;
    virtual void NativeResize(Integer AWidth, Integer AHeight) = 0;
    // After the frame's conversion.
    virtual void NativeRender(HDC DC, const TBridgeNativeVisualData& AData) = 0;

protected:
    ~IBridgeNativeVisualHooks() = default;
};

// A version 3 frame as ORVOSE's record: the same fields, and the record's
// last one saying that the frame carries a signal.
void CopyVisualFrame(const Single (&APeaks)[2], const Single (&ASpectrum)[3][256], const Single (&AWaveform)[2][512],
                     ::TORVOVisualData& ARecord);

class TBridgeCoreNativeVisualPlugin;

// ORVOSE's native visual plug-in, without a library, over the hooks: its
// conversion of each frame, its display size and its order of steps.
class TBridgeNativeVisualPlugin {
public:
    // The hooks outlive the plug-in.
    explicit TBridgeNativeVisualPlugin(IBridgeNativeVisualHooks& AHooks);
    // Finalizes when it was initialized.
    ~TBridgeNativeVisualPlugin();

    Integer GetFlags();
    HRESULT GetMaxDisplaySize(Integer& AWidth, Integer& AHeight);
    // The first call initializes; each one resizes.
    HRESULT Initialize(Integer AWidth, Integer AHeight);
    void Finalize();
    void Click(Integer X, Integer Y, Integer AButton);
    void Resize(Integer AWidth, Integer AHeight);
    void Draw(HDC DC, const Single (&APeaks)[2], const Single (&ASpectrum)[3][256], const Single (&AWaveform)[2][512]);

private:
    TBridgeCoreNativeVisualPlugin* FPlugin;
};

} // namespace v3
