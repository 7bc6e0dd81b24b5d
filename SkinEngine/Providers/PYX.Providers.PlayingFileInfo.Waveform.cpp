/*
 * Computes the waveform of the playing file in a background task and hands it out as a region to
 * draw. A request for the pin starts the work: IsAccessible calls RequestCalculation, which runs a
 * calculator that asks the registered providers for peaks. The calculator fills its own array and
 * passes copies to UpdatePeaks in the main thread, during the work and at its end, and each copy
 * notifies the pin so that it can be drawn again. A new file name cancels the task and resets
 * everything through FullRefresh.
 */
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.Waveform.h"

#include <algorithm>
#include <climits>

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/os/Clock.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoCustomPersistent)
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoWaveformCalculator,
                [](TClassBuilder<TPYXProviderPlayingFileInfoWaveformCalculator>& c) { c.Implements<IORVOTaskOwner>(); })
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoWaveform, [](TClassBuilder<TPYXProviderPlayingFileInfoWaveform>& c) {
    c.Implements<IORVOServiceWaveform>();
    c.Implements<IORVOServiceAttrExtendable>();
})
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoWaveformService,
                [](TClassBuilder<TPYXProviderPlayingFileInfoWaveformService>& c) {
                    c.Implements<IPYXBindingServiceDataRegion>();
                    c.Implements<IPYXBindingServiceAccessibility>();
                })
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoWaveformEnabledService,
                [](TClassBuilder<TPYXProviderPlayingFileInfoWaveformEnabledService>& c) {
                    c.Implements<IPYXBindingServiceDataBoolean>();
                })

namespace {
constexpr Cardinal WaveformProgressInterval = 300; // ms
constexpr Integer WaveformMinTrackSize = 16;
} // namespace

void TPYXProviderPlayingFileInfoCustomPersistent::NotifyPin(const UnicodeString& APinName)
{
    FOwner->Helper()->NotifyPinChanged(APinName);
}

// --- Calculator --------------------------------------------------------------------------

TPYXProviderPlayingFileInfoWaveformCalculator::TPYXProviderPlayingFileInfoWaveformCalculator(
    TPYXProviderPlayingFileInfoWaveform* AOwner)
    : FOwner(AOwner), FFileName(AOwner->FileName()), FPeaks(std::make_unique<TPYXWaveformPeaks>())
{
}

// Tries the providers from the last registered to the first until one succeeds. The index starts
// at the largest integer and is cut to the list's current end on each pass, since the list can
// shrink meanwhile. With three providers it starts at 2; if two are removed during that attempt,
// the next index is 1, cut to 0.
void TPYXProviderPlayingFileInfoWaveformCalculator::Execute()
{
    FPeaks->fill(TORVOWaveformPeakInfo{});
    TComPtr<IORVOString> fileName = ORVOString(FFileName);
    FProgressDelay = GetTickCount() + WaveformProgressInterval;
    Integer index = INT_MAX;
    while (index >= 0 && !Canceled()) {
        TComPtr<IORVOExtensionWaveformProvider> provider;
        {
            // One entry under the list's lock; the reference keeps it alive
            // while it computes, even when it is unregistered meanwhile.
            TNUXList<TComPtr<IORVOExtensionWaveformProvider>>& list = FOwner->FProviders->LockList();
            index = std::min(index, list.Count() - 1);
            if (index >= 0)
                provider = list[index];
            FOwner->FProviders->UnlockList();
        }
        if (!Canceled() && provider &&
            Succeeded(provider->Calculate(fileName.Get(), this, FPeaks->data(), FPeakCount)))
            break;
        --index;
    }
}

// A provider that polls this during its work also drives the progress display, as each poll may
// publish the peaks found so far.
BOOL TPYXProviderPlayingFileInfoWaveformCalculator::IsCanceled()
{
    if (Canceled())
        return true;
    ReportProgress();
    return false;
}

void TPYXProviderPlayingFileInfoWaveformCalculator::ReportProgress()
{
    // The signed difference stays right across the wrap. A limit set at 0xFFFFFFF0 plus 300 wraps
    // to 284; at 0xFFFFFFF8 the difference is -292, so it is not yet due.
    const Cardinal now = GetTickCount();
    // Unsigned: the tick count may wrap.
    if (Integer(now - FProgressDelay) < 0)
        return;
    FProgressDelay = now + WaveformProgressInterval;
    TNUXMainThread::RunImmediately([this] { FOwner->UpdatePeaks(FPeaks.get()); });
}

void TPYXProviderPlayingFileInfoWaveformCalculator::Complete()
{
    inherited::Complete();
    // A cancelled task hands over no peaks, which clears the owner's. Otherwise this last copy
    // brings what was found since the last report.
    const bool canceled = Canceled();
    TNUXMainThread::RunImmediately([this, canceled] {
        FOwner->UpdatePeaks(canceled ? nullptr : FPeaks.get());
        // Until this is reset, RequestCalculation starts no other task.
        FOwner->FTaskHandle = 0;
    });
}

// --- Waveform ----------------------------------------------------------------------------

TPYXProviderPlayingFileInfoWaveform::TPYXProviderPlayingFileInfoWaveform(TPYXCustomProvider* AOwner)
    : TPYXProviderPlayingFileInfoCustomPersistent(AOwner),
      FProviders(New<TNUXThreadList<TComPtr<IORVOExtensionWaveformProvider>>>())
{
    CoreInstance()->RegisterService(static_cast<IORVOServiceWaveform*>(this));
}

TPYXProviderPlayingFileInfoWaveform::~TPYXProviderPlayingFileInfoWaveform()
{
    // The task goes first because it uses this object and its provider list. The service is then
    // withdrawn from the core before the list that its extensions go into is freed.
    CancelTask();
    if (TORVOCore* core = CoreInstance())
        core->UnregisterService(static_cast<IORVOServiceWaveform*>(this));
    Free(FProviders);
}

HRESULT TPYXProviderPlayingFileInfoWaveform::RegisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOExtensionWaveformProvider> provider;
    // Extensions of other kinds are ignored and still get S_OK.
    if (!Supports(AExtension, provider))
        return S_OK;
    FProviders->Add(provider);
    // Asked before without an answer: ask again.
    if (FPeaksState == TPYXProviderPlayingFileInfoWaveformStates{pfiwsChecked})
        FullRefresh();
    return S_OK;
}

HRESULT TPYXProviderPlayingFileInfoWaveform::UnregisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOExtensionWaveformProvider> provider;
    if (Supports(AExtension, provider))
        FProviders->Remove(provider);
    return S_OK;
}

void TPYXProviderPlayingFileInfoWaveform::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    NotifyPin(u"WaveformEnabled");
    NotifyPin(u"Waveform");
}

void TPYXProviderPlayingFileInfoWaveform::SetFileName(const UnicodeString& AValue)
{
    if (FFileName == AValue)
        return;
    FFileName = AValue;
    FullRefresh();
}

void TPYXProviderPlayingFileInfoWaveform::CancelTask()
{
    if (FTaskHandle) {
        const TNUXTaskHandle handle = FTaskHandle;
        TaskDispatcher()->Cancel(handle, true);
        FTaskHandle = 0;
    }
}

void TPYXProviderPlayingFileInfoWaveform::ClearPeaks()
{
    FPeaks.fill(TORVOWaveformPeakInfo{});
    FPeaksMaxValue = 0;
}

void TPYXProviderPlayingFileInfoWaveform::FullRefresh()
{
    // Cancelled before clearing, or a late report could put the old file's peaks back. Nothing is
    // calculated here; the emptied state lets the next request do it.
    CancelTask();
    ClearPeaks();
    FPeaksState = {};
    NotifyPin(u"Waveform");
}

void TPYXProviderPlayingFileInfoWaveform::RequestCalculation()
{
    if (FPeaksState.Contains(pfiwsChecked))
        return;
    FPeaksState.Exclude(pfiwsAssigned);
    // Set even when no task can start, so repeated drawing does not try again each time. It holds
    // until FullRefresh empties the state.
    FPeaksState.Include(pfiwsChecked);
    if (FEnabled && !FFileName.empty() && !FTaskHandle && FProviders->Count() > 0) {
        const TNUXTaskHandle handle = TaskDispatcher()->Run(New<TPYXProviderPlayingFileInfoWaveformCalculator>(this));
        // A task that ended before Run returned has cleared nothing yet:
        // its hand-over waits for this thread.
        FTaskHandle = handle;
    }
}

void TPYXProviderPlayingFileInfoWaveform::UpdatePeaks(const TPYXWaveformPeaks* APeaks)
{
    if (APeaks)
        FPeaks = *APeaks;
    else
        ClearPeaks();
    Word maxValue = 0;
    for (const TORVOWaveformPeakInfo& peak : FPeaks)
        maxValue = std::max(maxValue, peak.Max());
    FPeaksMaxValue = maxValue;
    // Peaks that are all zero do not count as a waveform. This also means that the maximum, by
    // which BuildColumns divides, is above 0 when the flag is set.
    if (maxValue > 0)
        FPeaksState.Include(pfiwsAssigned);
    NotifyPin(u"Waveform");
}

bool TPYXProviderPlayingFileInfoWaveform::IsAccessible()
{
    // Asking has a side effect: the first question starts the calculation, so the answer is no
    // until peaks have arrived.
    RequestCalculation();
    return FEnabled && FPeaksState.Contains(pfiwsAssigned);
}

// Turns the peaks into one rectangle per pixel of width, each with the largest values of its share
// of peaks. Needs a maximum above 0, which DataGetAsRegion ensures by asking IsAccessible first.
void TPYXProviderPlayingFileInfoWaveform::BuildColumns(const TRect& R, std::vector<TRect>& AColumns) const
{
    const Integer width = R.Width();
    const Integer mid = R.Height() / 2;
    const Integer centre = R.Top + mid;
    AColumns.resize(size_t(width));
    Integer previous = -1;
    for (Integer x = 0; x < width; ++x) {
        // The last peak of this column; the share begins after the previous column's last one, so
        // no peak is used twice. With four times as many peaks as pixels, column 0 takes peak 0,
        // column 1 takes 1 to 4 and column 2 takes 5 to 8.
        const Integer last = std::min(MulDiv(x, PYXWaveformPeakCount, width), PYXWaveformPeakCount - 1);
        Word down = 0, up = 0;
        for (Integer i = previous + 1; i <= last; ++i) {
            down = std::max(down, FPeaks[size_t(i)].MaxNegative);
            up = std::max(up, FPeaks[size_t(i)].MaxPositive);
        }
        previous = std::max(previous, last);
        // Scaled so that the loudest peak fills half the height. With top 10, height 100 and
        // maximum 20000, the centre is 60; up 10000 gives 60 - 25 = 35 and down 20000 gives 60 +
        // 50 = 110.
        AColumns[size_t(x)] = TRect{R.Left + x, centre - MulDiv(mid, up, FPeaksMaxValue), R.Left + x + 1,
                                    centre + MulDiv(mid, down, FPeaksMaxValue)};
    }
}

HRGN TPYXProviderPlayingFileInfoWaveform::DataGetAsRegion(const TRect& R, bool AVertical)
{
    // The size is tested first, so an area too small to draw in does not start a calculation.
    if (R.Width() < WaveformMinTrackSize || R.Height() < WaveformMinTrackSize || !IsAccessible())
        return 0;
    std::vector<TRect> columns;
    if (!AVertical) {
        BuildColumns(R, columns);
    } else {
        // The track's axes swapped; each column back as a row, the file's
        // start at the bottom.
        BuildColumns(TRect{R.Top, R.Left, R.Bottom, R.Right}, columns);
        for (size_t i = 0; i < columns.size(); ++i) {
            const TRect c = columns[i];
            // In an area from 0 to 100, column 0 becomes row 99 and column 99 becomes row 0. The
            // row follows from the index, while the column's top and bottom become left and right.
            const Integer row = R.Bottom - 1 - Integer(i);
            columns[i] = TRect{c.Top, row, c.Bottom, row + 1};
        }
    }
    TNUXRegionData data(Integer(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        data.SetRects(Integer(i), columns[i]);
    return data.CreateHandle(R);
}

HRGN TPYXProviderPlayingFileInfoWaveformService::DataGetAsRegion(const TRect& ARect, bool AVertical)
{
    return Waveform()->DataGetAsRegion(ARect, AVertical);
}

bool TPYXProviderPlayingFileInfoWaveformService::IsAccessible() { return Waveform()->IsAccessible(); }
