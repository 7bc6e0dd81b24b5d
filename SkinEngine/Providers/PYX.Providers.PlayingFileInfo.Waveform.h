#pragma once
// The waveform of the playing file: the core's waveform service, whose
// extensions compute 4096 peak pairs in a background task (newest first),
// and the region in the waveform's shape that tracking sliders draw.
#include <array>
#include <memory>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.Services.Tasks.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "SkinEngine/Providers/PYX.Providers.h"

#pragma pack(push, 1)
struct TORVOWaveformPeakInfo {
    Word MaxNegative = 0; // the largest excursion below zero, as a magnitude
    Word MaxPositive = 0;
    Word Max() const { return MaxNegative > MaxPositive ? MaxNegative : MaxPositive; }
};
#pragma pack(pop)
static_assert(sizeof(TORVOWaveformPeakInfo) == 4);

inline constexpr Integer PYXWaveformPeakCount = 4096;
using TPYXWaveformPeaks = std::array<TORVOWaveformPeakInfo, PYXWaveformPeakCount>;

// Only names the service.
struct IORVOServiceWaveform : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceWaveform, IUnknown, "{4F52564F-5372-7657-6176-650000000000}")
};

// Fills up to ACount records for the file; may poll AOwner while it works.
struct IORVOExtensionWaveformProvider : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionWaveformProvider, IUnknown, "{4F52564F-4578-7457-6176-507276000000}")
    virtual HRESULT Calculate(IORVOString* AFileName, IORVOTaskOwner* AOwner, TORVOWaveformPeakInfo* APeaks,
                              Integer ACount) = 0;
};

// The playing provider's companion objects: pin notices go through it.
class TPYXProviderPlayingFileInfoCustomPersistent : public TNUXUnknownObject {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoCustomPersistent, TNUXUnknownObject)
public:
    explicit TPYXProviderPlayingFileInfoCustomPersistent(TPYXCustomProvider* AOwner) : FOwner(AOwner) {}
    TPYXCustomProvider* Owner() const { return FOwner; }

protected:
    void NotifyPin(const UnicodeString& APinName);

    TPYXCustomProvider* FOwner;
};

DECLARE_ENUM(TPYXProviderPlayingFileInfoWaveformState, pfiwsChecked, pfiwsAssigned)
using TPYXProviderPlayingFileInfoWaveformStates = TSet<TPYXProviderPlayingFileInfoWaveformState>;

class TPYXProviderPlayingFileInfoWaveform;

// Computes into a buffer of its own; the main thread copies it into the
// waveform while the task waits, so drawing never reads memory being written.
class TPYXProviderPlayingFileInfoWaveformCalculator : public TNUXTask, public virtual IORVOTaskOwner {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoWaveformCalculator, TNUXTask)
public:
    explicit TPYXProviderPlayingFileInfoWaveformCalculator(TPYXProviderPlayingFileInfoWaveform* AOwner);

    TPYXProviderPlayingFileInfoWaveform* Owner() const { return FOwner; }
    // Cancelled: true; else progress at most every 300 ms, and false.
    BOOL IsCanceled() override;
    void Complete() override;

protected:
    void Execute() override;

private:
    void ReportProgress();

    TPYXProviderPlayingFileInfoWaveform* FOwner;
    UnicodeString FFileName;
    Integer FPeakCount = PYXWaveformPeakCount;
    std::unique_ptr<TPYXWaveformPeaks> FPeaks;
    Cardinal FProgressDelay = 0;
};

class TPYXProviderPlayingFileInfoWaveform : public TPYXProviderPlayingFileInfoCustomPersistent,
                                            public virtual IORVOServiceWaveform,
                                            public virtual IORVOServiceAttrExtendable {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoWaveform, TPYXProviderPlayingFileInfoCustomPersistent)
public:
    // Registers itself with the core as its waveform service.
    explicit TPYXProviderPlayingFileInfoWaveform(TPYXCustomProvider* AOwner);
    ~TPYXProviderPlayingFileInfoWaveform() override;

    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    const UnicodeString& FileName() const { return FFileName; }
    void SetFileName(const UnicodeString& AValue);

    // Drops the peaks and asks again on the next query.
    void FullRefresh();
    // Main thread: a calculation for the current file, once.
    void RequestCalculation();
    // Main thread: the peaks from the calculator's buffer (nil clears them),
    // their maximum and the notice.
    void UpdatePeaks(const TPYXWaveformPeaks* APeaks);
    // Nil for a track under 16 pixels either way or without data.
    HRGN DataGetAsRegion(const TRect& R, bool AVertical);
    bool IsAccessible();

    const TPYXWaveformPeaks& Peaks() const { return FPeaks; }
    Word PeaksMaxValue() const { return FPeaksMaxValue; }
    TPYXProviderPlayingFileInfoWaveformStates PeaksState() const { return FPeaksState; }
    TNUXTaskHandle TaskHandle() const { return FTaskHandle; }
    TNUXThreadList<TComPtr<IORVOExtensionWaveformProvider>>* Providers() const { return FProviders; }

private:
    friend class TPYXProviderPlayingFileInfoWaveformCalculator;

    void CancelTask();
    void ClearPeaks();
    // The column rectangles of a horizontal track.
    void BuildColumns(const TRect& R, std::vector<TRect>& AColumns) const;

    bool FEnabled = true;
    UnicodeString FFileName;
    TNUXThreadList<TComPtr<IORVOExtensionWaveformProvider>>* FProviders;
    TPYXWaveformPeaks FPeaks{};
    Word FPeaksMaxValue = 0;
    TPYXProviderPlayingFileInfoWaveformStates FPeaksState;
    TNUXTaskHandle FTaskHandle = 0;
};

class TPYXProviderPlayingFileInfoWaveformService : public TPYXBindingProviderCustomService,
                                                   public virtual IPYXBindingServiceDataRegion,
                                                   public virtual IPYXBindingServiceAccessibility {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoWaveformService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    HRGN DataGetAsRegion(const TRect& ARect, bool AVertical) override;
    bool IsAccessible() override;
    TPYXProviderPlayingFileInfoWaveform* Waveform() const
    {
        return static_cast<TPYXProviderPlayingFileInfoWaveform*>(FOwner);
    }
};

class TPYXProviderPlayingFileInfoWaveformEnabledService : public TPYXBindingProviderCustomService,
                                                          public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoWaveformEnabledService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    bool DataGetAsBoolean() override
    {
        return static_cast<TPYXProviderPlayingFileInfoWaveform*>(FOwner)->Enabled();
    }
};
