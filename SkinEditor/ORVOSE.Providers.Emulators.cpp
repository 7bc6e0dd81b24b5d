/*
 * Simulates playback and the data around it from memory and built-in resources. The player
 * emulator answers property messages, advances its position by a timer and announces changes as
 * core events, so listeners react as they would to a playing track. The demo flag, the default
 * cover and the current visual provider are file-level globals reached through the small functions
 * and Instance(). The cover answers depend on the demo flag, not on the player emulator's state.
 */
#include "SkinEditor/ORVOSE.Providers.Emulators.h"

#include <random>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TORVOSEPlayerEmulator, [](TClassBuilder<TORVOSEPlayerEmulator>& c) {
    c.Implements<IORVOMessageHook>();
    c.Implements<IORVOSEPlayerEmulator>();
})

IMPLEMENT_CLASS(TORVOSEFileLibraryEmulator,
                [](TClassBuilder<TORVOSEFileLibraryEmulator>& c) { c.Implements<IORVOMusicLibrary>(); })
IMPLEMENT_CLASS(TORVOSEAlbumArtManagerEmulator,
                [](TClassBuilder<TORVOSEAlbumArtManagerEmulator>& c) { c.Implements<IORVOAlbumArtManager>(); })
IMPLEMENT_CLASS(TORVOSEWaveformProvider, [](TClassBuilder<TORVOSEWaveformProvider>& c) {
    c.Implements<IORVOExtensionWaveformProvider>();
})
IMPLEMENT_CLASS(TORVOSEVisualPlugin)
IMPLEMENT_CLASS(TORVOSEVisualProvider)

namespace {
// Changed only by ORVOSESetDemoPlayingFlag. ChangeState does not touch it, so starting the player
// emulator does not by itself bring up the cover.
bool GDemoPlaying = false;
TComPtr<IORVOImageContainer> GDefaultCoverImage;
// Owns nothing: the provider's constructor sets it and BeforeDestruction clears it.
TORVOSEVisualProvider* GVisualProvider = nullptr;

constexpr Cardinal EmulatorPropState = 4112;
constexpr Cardinal EmulatorPropPosition = 4113;
constexpr Cardinal EmulatorPropDuration = 4114;
constexpr Cardinal EmulatorEventStateChanged = 8198;
constexpr Cardinal EmulatorEventPositionChanged = 8208;
constexpr Cardinal EmulatorEventPositionChanged2 = 8213;
} // namespace

TORVOSEPlayerEmulator::TORVOSEPlayerEmulator() : FTimer(New<TNUXTimer>(nullptr))
{
    // The timer stays off until ChangeState enters opsPlay.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(1000);
    FTimer->SetOnTimer(TNotifyEvent(this, &TORVOSEPlayerEmulator::TimerTick));
}

TORVOSEPlayerEmulator::~TORVOSEPlayerEmulator() { Free(FTimer); }

// Messages not handled here leave AResult as it was. For the position, AParam1 selects reading (0)
// or writing (1).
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
                // Listeners get the address of a local copy, valid only until this block ends, so
                // writing through it cannot alter FPosition.
                Single cell = FPosition;
                CoreSendMessage(ORVO_EVENT_PROPERTY_CHANGED, Integer(EmulatorPropPosition), &cell);
            }
        }
        break;
    case EmulatorPropDuration:
        // The duration is fixed: anything but a read is accepted with S_OK and ignored.
        AResult = AParam1 == 0 ? MessageParamWriteFloat(AParam2, ORVOSEEmulatedDuration) : S_OK;
        break;
    default:
        break;
    }
}

HRESULT TORVOSEPlayerEmulator::HandleEqualizerBand(Integer AParam1, void* AParam2)
{
    // The band sits in the upper 16 bits and the operation in the lower: 0x00050001 writes band 5.
    // The unsigned cast turns a negative parameter into a large band number, so -1 becomes 65535
    // and is refused by the range check.
    const Cardinal band = Cardinal(AParam1) >> 16;
    const Cardinal operation = Cardinal(AParam1) & 0xFFFF;
    // Must come before both operations, since each indexes FEQBands; 17 is the last valid band.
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
    // The message names the property but neither the band nor its value, so a listener has to read
    // the bands again.
    CoreSendMessage(ORVO_EVENT_PROPERTY_CHANGED, Integer(ORVO_PROP_EQUALIZER_BAND), nullptr);
    return S_OK;
}

void TORVOSEPlayerEmulator::ChangeState(TGUVPlaybackState AState)
{
    // Repeating the current state sends no events and does not rewind.
    if (AState == FState)
        return;
    // Stored before the event goes out, so a listener that asks for the state from its handler
    // gets the new one. Leaving opsPlay stops the timer, and a pause keeps the position.
    FState = AState;
    FTimer->SetEnabled(AState == opsPlay);
    CoreSendMessage(EmulatorEventStateChanged, Integer(AState), nullptr);
    // The rewind follows the state event: listeners learn of the stop first, then of position 0.
    if (AState == opsStop)
        ChangePosition(0);
}

void TORVOSEPlayerEmulator::ChangePosition(Single AValue)
{
    // Stored first, because the events carry no value and a listener has to ask for the position.
    FPosition = AValue;
    CoreSendMessage(EmulatorEventPositionChanged, 0, nullptr);
    CoreSendMessage(EmulatorEventPositionChanged2, 0, nullptr);
}

void TORVOSEPlayerEmulator::TimerTick(TObject*)
{
    // The interval is in milliseconds and the position in seconds. From 319 the next tick gives
    // 320, which is still allowed; the one after gives 321 and wraps to 0.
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
    // TDateTime counts days, so the file was added one day ago and last played 0.2 days, or 4.8
    // hours, ago.
    const TDateTime now = Now();
    AStatistics.AddingTime = now - 1;
    AStatistics.Mark = 0;
    AStatistics.PlayCount = 80;
    // The floating-point divisor gives 0.8, where a whole-number division would give 0.
    AStatistics.Rating = AStatistics.PlayCount / 100.0;
    AStatistics.LastPlayTime = now - 0.2;
    return true;
}

// --- Album art ------------------------------------------------------------------------

bool ORVOSEDemoPlaying() { return GDemoPlaying; }

void ORVOSESetDemoPlayingFlag(bool AValue) { GDemoPlaying = AValue; }

// The caller gets a plain pointer without a reference of its own. A call after
// ORVOSEReleaseDefaultCoverImage loads the resource again.
IORVOImageContainer* ORVOSEDefaultCoverImage()
{
    if (!GDefaultCoverImage) {
        TResourceStream stream(HInstance, u"DEFAULTCOVERART", RT_RCDATA);
        GDefaultCoverImage = TComPtr<IORVOImageContainer>(New<TORVOImageContainerAdapter>(&stream));
    }
    return GDefaultCoverImage.Get();
}

void ORVOSEReleaseDefaultCoverImage() { GDefaultCoverImage = nullptr; }

// Both kinds of request end here. A missing receiver is tolerated, and a null image tells the
// receiver there is no cover.
void TORVOSEAlbumArtManagerEmulator::Answer(IORVOAlbumArtReceiver* AReceiver)
{
    if (AReceiver)
        AReceiver->ReceiveAlbumArt(nullptr, GDemoPlaying ? ORVOSEDefaultCoverImage() : nullptr);
}

TORVOAlbumArtRequest TORVOSEAlbumArtManagerEmulator::RequestAlbumArtForFileInfo(TKUBCustomFileInfo*,
                                                                                IORVOAlbumArtReceiver* AReceiver,
                                                                                TORVOAlbumArtManagerOptions*)
{
    // The receiver is called back before the request returns, so nothing is left pending and
    // CancelRequest can be empty.
    Answer(AReceiver);
    return 0;
}

void TORVOSEAlbumArtManagerEmulator::RequestAlbumArt(const UnicodeString&, TKUBCustomFileInfo*, Integer,
                                                     TORVOAlbumArtManagerOptions*, IORVOAlbumArtReceiver* AReceiver)
{
    Answer(AReceiver);
}

// --- Waveform -------------------------------------------------------------------------

HRESULT TORVOSEWaveformProvider::Calculate(IORVOString*, IORVOTaskOwner*, TORVOWaveformPeakInfo* APeaks,
                                           Integer ACount)
{
    // Calculations run on several workers at once: each has its own generator.
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<Integer> peak(0, 65534);
    // A null array or a count of 0 writes nothing and still succeeds.
    for (Integer i = 0; APeaks && i < ACount; ++i) {
        APeaks[i].MaxNegative = Word(peak(generator));
        APeaks[i].MaxPositive = Word(peak(generator));
    }
    return S_OK;
}

// --- Built-in visualization -------------------------------------------------------------

std::vector<TPoint> TORVOSEVisualPlugin::ScopePoints(const signed char (&AWave)[512], Integer AWidth, Integer AHeight)
{
    std::vector<TPoint> points;
    // With a height of 100 the middle is 50, and a sample of 127 gives MulDiv(127, 50, 255) = 25,
    // so y is 75: positive samples go down.
    const Integer middle = AHeight / 2;
    // A sample yields a point only when the next step enters another column. At width 256 the step
    // is 0.5, so samples 0, 2, 4 and so on give columns 0, 1, 2. From width 512 up every sample
    // yields a point, and the lines bridge any gaps.
    const Single step = Single(AWidth) / 512.0f;
    Single x = step;
    for (Integer i = 0; i < 512; ++i, x += step)
        if (Integer(x) != Integer(x + step))
            points.push_back({Integer(x), middle + MulDiv(AWave[i], middle, 255)});
    return points;
}

void TORVOSEVisualPlugin::VisualRender(HDC DC)
{
    // The width is 0 until the first VisualResize.
    if (FWidth <= 0)
        return;
    const std::vector<TPoint> points = ScopePoints(FVisData.WaveForm[0], FWidth, FHeight);
    TNUXGdiplusPaintCanvas* canvas = SharedGdiplusPaintCanvas();
    // The canvas is shared, so each BeginPaint needs its EndPaint even when drawing throws; the
    // exception is then passed on.
    canvas->BeginPaint(DC);
    try {
        // Translucent black: the earlier frames fade rather than vanish.
        canvas->FillRectangle(TAlphaColor(0x64000000), TRect{0, 0, FWidth, FHeight});
        constexpr TAlphaColor silver = 0xFFC0C0C0;
        TPoint from{0, FHeight / 2};
        for (const TPoint& to : points) {
            canvas->DrawLine(silver, from.X, from.Y, to.X, to.Y);
            from = to;
        }
    } catch (...) {
        canvas->EndPaint();
        throw;
    }
    canvas->EndPaint();
}

TORVOSEVisualProvider::TORVOSEVisualProvider(TComponent* AOwner)
    : TPYXProviderVisual(AOwner), FData(std::make_unique<TResourceStream>(HInstance, u"DEFAULTVISUALDATA", RT_RCDATA))
{
    // Must run before FSuspended is set: ReadFrame does nothing while suspended, and the record
    // would miss its first frame.
    ReadFrame(this, VisualData());
    FSuspended = true;
    GVisualProvider = this;
    OnGetData = TPYXProviderVisualGetDataEvent(this, &TORVOSEVisualProvider::ReadFrame);
}

void TORVOSEVisualProvider::BeforeDestruction()
{
    // Playback stops before GVisualProvider is cleared, so code run by the switch can still find
    // this provider through Instance().
    if (TORVOSEProviders::PlayerEmulator() || TORVOSEProviders::VisualPlugin())
        TORVOSEProviders::SwitchPlaybackMode(opsStop);
    GVisualProvider = nullptr;
    TPYXProviderVisual::BeforeDestruction();
}

TORVOSEVisualProvider* TORVOSEVisualProvider::Instance() { return GVisualProvider; }

void TORVOSEVisualProvider::ReadFrame(TObject*, TORVOVisualData& AData)
{
    // AData keeps the previous frame, which is what freezes the picture.
    if (FSuspended)
        return;
    // A short read means the end of the data. The stream is rewound and the first frame overwrites
    // whatever was partly read; ReadBuffer raises an error if it cannot fill the record, so the
    // resource must hold at least one whole frame.
    if (FData->Read(&AData, sizeof(AData)) < Integer(sizeof(AData))) {
        FData->SetPosition(0);
        FData->ReadBuffer(&AData, sizeof(AData));
    }
}
