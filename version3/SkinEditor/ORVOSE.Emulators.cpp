#include "version3/SkinEditor/ORVOSE.Emulators.h"

#include "platform/classes/Resources.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/gfx/Paint.h"
#include "platform/os/AddressProbe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/Services/ORVO.Core.Messages.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEPlayerEmulator, [](TClassBuilder<TORVOSEPlayerEmulator>& c) { c.Implements<IORVOMessageHook>(); })
IMPLEMENT_CLASS(TORVOSEFileLibraryEmulator,
                [](TClassBuilder<TORVOSEFileLibraryEmulator>& c) { c.Implements<IORVOFileStatisticsLibrary>(); })
IMPLEMENT_CLASS(TORVOSEVisualPlugin)

namespace {

// E_INVALIDARG without a pointer, E_POINTER for one that cannot be read.
HRESULT ReadSingle(const void* APointer, Single& AValue)
{
    if (!APointer)
        return E_INVALIDARG;
    return CopyFromAddress(APointer, &AValue, sizeof(AValue)) ? S_OK : E_POINTER;
}

HRESULT WriteSingle(void* APointer, Single AValue)
{
    if (!APointer)
        return E_INVALIDARG;
    return CopyToAddress(APointer, &AValue, sizeof(AValue)) ? S_OK : E_POINTER;
}

} // namespace

// --- Player -----------------------------------------------------------------------------

void TORVOSEPlayerEmulator::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    switch (AMessage) {
    case CorePropertyEqualizerBand:
        EqualizerBand(AParam1, AParam2, AResult);
        break;
    case CorePropertyTrackPosition:
        TrackPosition(AParam1, AParam2, AResult);
        break;
    case CorePropertyTrackDuration:
        AResult = AParam1 == 0 ? WriteSingle(AParam2, EmulatorTrackDuration) : S_OK;
        break;
    default:
        break;
    }
}

void TORVOSEPlayerEmulator::EqualizerBand(Integer AParam1, void* AParam2, HRESULT& AResult)
{
    const Integer band = Integer(Cardinal(AParam1) >> 16);
    const Integer action = AParam1 & 0xFFFF;
    if (action != 0 && action != 1) {
        AResult = S_OK;
        return;
    }
    if (band >= EmulatorBandCount) {
        AResult = E_INVALIDARG;
        return;
    }
    if (action == 0) {
        AResult = WriteSingle(AParam2, FBands[band]);
        return;
    }
    Single value;
    if (ReadSingle(AParam2, value) != S_OK) {
        AResult = E_INVALIDARG;
        return;
    }
    FBands[band] = value;
    AResult = S_OK;
    CoreSendMessage(CoreEventPropertyChanged, Integer(CorePropertyEqualizerBand), nullptr);
}

void TORVOSEPlayerEmulator::TrackPosition(Integer AParam1, void* AParam2, HRESULT& AResult)
{
    if (AParam1 == 0) {
        AResult = WriteSingle(AParam2, FPosition);
    } else if (AParam1 == 1) {
        Single value;
        AResult = ReadSingle(AParam2, value);
        if (AResult != S_OK)
            return;
        // Not limited: the player-state slider keeps what it sends in range.
        FPosition = value;
        CoreSendMessage(CoreEventPropertyChanged, Integer(CorePropertyTrackPosition), &FPosition);
    }
}

// --- File library -----------------------------------------------------------------------

bool TORVOSEFileLibraryEmulator::FileGetMark(const UnicodeString&, Single& AMark, bool& AIsSetByUser)
{
    AMark = 4.5f;
    AIsSetByUser = false;
    return true;
}

bool TORVOSEFileLibraryEmulator::FileGetStats(const UnicodeString&, TORVOFileStatistics& AStatistics)
{
    const TDateTime now = Now();
    AStatistics.AddingTime = now - 1;
    AStatistics.LastPlayTime = now - 0.2;
    AStatistics.Mark = 0;
    AStatistics.PlayCount = 80;
    AStatistics.Rating = AStatistics.PlayCount / 100.0;
    return true;
}

// --- Built-in visualization -------------------------------------------------------------

void TORVOSEVisualPlugin::Resize(Integer AWidth, Integer AHeight)
{
    FWidth = AWidth;
    FHeight = AHeight;
}

void TORVOSEVisualPlugin::Draw(HDC DC, const TORVOVisualData& AData)
{
    if (FWidth <= 0)
        return;
    for (Integer i = 0; i < 512; ++i)
        FWaveForm[i] = static_cast<signed char>(Integer(AData.Waveform[0][i] * 127));

    // Translucent black: the earlier traces fade rather than vanish.
    GpFillRect(DC, TRect{0, 0, FWidth, FHeight}, clBlack, 100);
    HPEN pen = CreatePen(PS_SOLID, 1, clSilver);
    HGDIOBJ oldPen = SelectObject(DC, pen);
    const Integer half = FHeight / 2;
    MoveToEx(DC, 0, half, nullptr);
    const Single step = Single(FWidth) / 512.0f;
    for (Integer i = 0; i < 512; ++i) {
        const Single x = Single(i + 1) * step;
        // One sample per pixel column: the last of those that share it.
        if (Integer(x) != Integer(x + step))
            LineTo(DC, Integer(x), half + MulDiv(FWaveForm[i], half, 255));
    }
    SelectObject(DC, oldPen);
    DeleteObject(pen);
}

// --- Demo frames ------------------------------------------------------------------------

TORVOSEDemoFrames::TORVOSEDemoFrames()
    : FStream(std::make_unique<TResourceStream>(HInstance, u"DEFAULTVISUALDATA", RT_RCDATA))
{
}

void TORVOSEDemoFrames::ReadFrame(TORVOVisualData& AData)
{
    if (FStream->Read(&AData, sizeof(AData)) == Int64(sizeof(AData)))
        return;
    FStream->SetPosition(0);
    FStream->Read(&AData, sizeof(AData));
}

} // namespace v3
