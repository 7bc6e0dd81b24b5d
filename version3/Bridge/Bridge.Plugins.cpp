/*
 * Lends ORVOSE's visual plug-in code to version 3 objects. The owner calls the wrapper, the
 * wrapper calls the core plug-in through its visualization interface, and the core's own steps
 * come back through virtual overrides to the owner's hooks. A frame to draw is first copied into
 * ORVOSE's record, and the render hook then receives the converted levels and bytes. The list of
 * older plug-in classes stands apart and reads only their type data.
 */
#include "version3/Bridge/Bridge.Plugins.h"

#include <algorithm>
#include <cstddef>

#include "Core/ORVO.Plugins.Visual.h"

// VisualRender reinterprets the core's data as the bridge's own struct, so size and field offsets
// must agree: two Integers take 8 bytes, the spectrum starts at 8 and the waveform at 520, 1544
// bytes in all. A field changed on one side alone stops the build here.
static_assert(sizeof(v3::TBridgeNativeVisualData) == sizeof(TORVOOldVisualData));
static_assert(offsetof(v3::TBridgeNativeVisualData, Spectrum) == offsetof(TORVOOldVisualData, Spectrum));
static_assert(offsetof(v3::TBridgeNativeVisualData, WaveForm) == offsetof(TORVOOldVisualData, WaveForm));
// 2 peaks, 3 * 256 spectrum values and 2 * 512 waveform values make 1794 Singles, and 1794 * 4 =
// 7176 bytes.
static_assert(offsetof(TORVOVisualData, Reserved) == 7176, "a version 3 frame is the record without its last field");

namespace v3 {

// Core's plug-in, its steps sent to the hooks.
class TBridgeCoreNativeVisualPlugin final : public ::TORVOCustomNativeVisualPlugin {
    DECLARE_CLASS(TBridgeCoreNativeVisualPlugin, ::TORVOCustomNativeVisualPlugin)
public:
    explicit TBridgeCoreNativeVisualPlugin(IBridgeNativeVisualHooks& AHooks)
        : ::TORVOCustomNativeVisualPlugin(0), FHooks(AHooks)
    {
    }

    ::IORVOExtensionEmbeddedVisualization* Visualization() { return this; }

protected:
    Integer VisualFlags() override { return FHooks.NativeFlags(); }
    void VisualInitializeHook() override { FHooks.NativeInitialize(); }
    void VisualFinalizeHook() override { FHooks.NativeFinalize(); }
    void VisualClick(Integer X, Integer Y, Integer AButton) override { FHooks.NativeClick(X, Y, AButton); }
    void VisualResize(Integer AWidth, Integer AHeight) override { FHooks.NativeResize(AWidth, AHeight); }
    void VisualRender(HDC DC) override
    {
        // The cast copies nothing: the hook sees the plug-in's own FVisData.
        FHooks.NativeRender(DC, reinterpret_cast<const TBridgeNativeVisualData&>(FVisData));
    }

private:
    // Held by reference and not owned, so it must stay valid for as long as the core plug-in
    // exists.
    IBridgeNativeVisualHooks& FHooks;
};

IMPLEMENT_CLASS(TBridgeCoreNativeVisualPlugin)

std::vector<TBridgePluginClass> OldVisualPluginClasses()
{
    std::vector<TBridgePluginClass> classes;
    for (const ::TORVOPluginType* type :
         {&TORVOSoniqueVisualPlugin::Type(), &TORVOVisualPlugin2::Type(), &TORVOVisualPlugin3::Type()})
        classes.push_back({type->Name, type->InterfaceVersion});
    return classes;
}

void CopyVisualFrame(const Single (&APeaks)[2], const Single (&ASpectrum)[3][256], const Single (&AWaveform)[2][512],
                     ::TORVOVisualData& ARecord)
{
    // Each copy runs flat from the first element through all rows, so the counts are those of the
    // whole arrays and must change together with the dimensions in the signature.
    std::copy_n(&APeaks[0], 2, &ARecord.Peaks[0]);
    std::copy_n(&ASpectrum[0][0], 3 * 256, &ARecord.Spectrum[0][0]);
    std::copy_n(&AWaveform[0][0], 2 * 512, &ARecord.Waveform[0][0]);
    ARecord.Reserved = 1;
}

TBridgeNativeVisualPlugin::TBridgeNativeVisualPlugin(IBridgeNativeVisualHooks& AHooks)
    : FPlugin(New<TBridgeCoreNativeVisualPlugin>(AHooks))
{
}

// Freeing an initialized plug-in finalizes it, which calls NativeFinalize, so the hooks must still
// be alive at this point.
TBridgeNativeVisualPlugin::~TBridgeNativeVisualPlugin() { Free(FPlugin); }

Integer TBridgeNativeVisualPlugin::GetFlags() { return FPlugin->Visualization()->GetFlags(); }

HRESULT TBridgeNativeVisualPlugin::GetMaxDisplaySize(Integer& AWidth, Integer& AHeight)
{
    return FPlugin->Visualization()->GetMaxDisplaySize(AWidth, AHeight);
}

HRESULT TBridgeNativeVisualPlugin::Initialize(Integer AWidth, Integer AHeight)
{
    return FPlugin->Visualization()->Initialize(AWidth, AHeight);
}

void TBridgeNativeVisualPlugin::Finalize() { FPlugin->Visualization()->Finalize(); }

void TBridgeNativeVisualPlugin::Click(Integer X, Integer Y, Integer AButton)
{
    FPlugin->Visualization()->Click(X, Y, AButton);
}

void TBridgeNativeVisualPlugin::Resize(Integer AWidth, Integer AHeight)
{
    FPlugin->Visualization()->Resize(AWidth, AHeight);
}

void TBridgeNativeVisualPlugin::Draw(HDC DC, const Single (&APeaks)[2], const Single (&ASpectrum)[3][256],
                                     const Single (&AWaveform)[2][512])
{
    ::TORVOVisualData record;
    // Fills the whole record, its last field included, before the core reads it.
    CopyVisualFrame(APeaks, ASpectrum, AWaveform, record);
    FPlugin->Visualization()->Draw(DC, &record);
}

} // namespace v3
