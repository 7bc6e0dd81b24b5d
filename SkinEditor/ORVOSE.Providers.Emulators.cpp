#include "SkinEditor/ORVOSE.Providers.Emulators.h"

IMPLEMENT_CLASS(TORVOSEPlayerEmulator, [](TClassBuilder<TORVOSEPlayerEmulator>& c) {
    c.Implements<IORVOMessageHook>();
    c.Implements<IORVOSEPlayerEmulator>();
})

IMPLEMENT_CLASS(TORVOSEFileLibraryEmulator,
                [](TClassBuilder<TORVOSEFileLibraryEmulator>& c) { c.Implements<IORVOMusicLibrary>(); })

namespace {
constexpr Cardinal EmulatorPropState = 4112;
constexpr Cardinal EmulatorPropPosition = 4113;
constexpr Cardinal EmulatorPropDuration = 4114;
constexpr Cardinal EmulatorEventStateChanged = 8198;
constexpr Cardinal EmulatorEventPositionChanged = 8208;
constexpr Cardinal EmulatorEventPositionChanged2 = 8213;
} // namespace

TORVOSEPlayerEmulator::TORVOSEPlayerEmulator() : FTimer(New<TNUXTimer>(nullptr))
{
    FTimer->SetEnabled(false);
    FTimer->SetInterval(1000);
    FTimer->SetOnTimer(TNotifyEvent(this, &TORVOSEPlayerEmulator::TimerTick));
}

TORVOSEPlayerEmulator::~TORVOSEPlayerEmulator() { Free(FTimer); }

void TORVOSEPlayerEmulator::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    switch (AMessage) {
    case ORVO_PROP_EQUALIZER_BAND:
        AResult = HandleEqualizerBand(AParam1, AParam2);
        break;
    case EmulatorPropState:
        AResult = MessageParamWriteInt32(AParam2, Integer(FState));
        break;
    case EmulatorPropPosition:
        if (AParam1 == 0)
            AResult = MessageParamWriteFloat(AParam2, FPosition);
        else if (AParam1 == 1) {
            Single value;
            if (MessageParamTryReadFloat(AParam2, value, AResult)) {
                FPosition = value;
                Single cell = FPosition;
                CoreSendMessage(ORVO_EVENT_PROPERTY_CHANGED, Integer(EmulatorPropPosition), &cell);
            }
        }
        break;
    case EmulatorPropDuration:
        AResult = AParam1 == 0 ? MessageParamWriteFloat(AParam2, ORVOSEEmulatedDuration) : S_OK;
        break;
    default:
        break;
    }
}

HRESULT TORVOSEPlayerEmulator::HandleEqualizerBand(Integer AParam1, void* AParam2)
{
    const Cardinal band = Cardinal(AParam1) >> 16;
    const Cardinal operation = Cardinal(AParam1) & 0xFFFF;
    if (band >= Cardinal(ORVOSEEmulatedBandCount))
        return E_INVALIDARG;
    if (operation == 0)
        return MessageParamWriteFloat(AParam2, FEQBands[band]);
    if (operation != 1)
        return E_INVALIDARG;
    Single value;
    HRESULT read;
    if (!MessageParamTryReadFloat(AParam2, value, read))
        return E_INVALIDARG;
    FEQBands[band] = value;
    CoreSendMessage(ORVO_EVENT_PROPERTY_CHANGED, Integer(ORVO_PROP_EQUALIZER_BAND), nullptr);
    return S_OK;
}

void TORVOSEPlayerEmulator::ChangeState(TGUVPlaybackState AState)
{
    if (AState == FState)
        return;
    FState = AState;
    FTimer->SetEnabled(AState == opsPlay);
    CoreSendMessage(EmulatorEventStateChanged, Integer(AState), nullptr);
    if (AState == opsStop)
        ChangePosition(0);
}

void TORVOSEPlayerEmulator::ChangePosition(Single AValue)
{
    FPosition = AValue;
    CoreSendMessage(EmulatorEventPositionChanged, 0, nullptr);
    CoreSendMessage(EmulatorEventPositionChanged2, 0, nullptr);
}

void TORVOSEPlayerEmulator::TimerTick(TObject*)
{
    Single position = FPosition + Single(FTimer->Interval()) / 1000.0f;
    if (position > ORVOSEEmulatedDuration)
        position = 0;
    ChangePosition(position);
}

bool TORVOSEFileLibraryEmulator::FileGetMark(const UnicodeString&, TORVOFileMark& AMark)
{
    AMark.Value = 4.5f;
    AMark.ValueIsAutoSet = true;
    return true;
}

bool TORVOSEFileLibraryEmulator::FileGetStats(const UnicodeString&, TORVOFileStatistics& AStatistics)
{
    const TDateTime now = Now();
    AStatistics.AddingTime = now - 1;
    AStatistics.Mark = 0;
    AStatistics.PlayCount = 80;
    AStatistics.Rating = AStatistics.PlayCount / 100.0;
    AStatistics.LastPlayTime = now - 0.2;
    return true;
}
