/*
 * Answers, in place of a running player, what a skin asks for: core messages, file marks and
 * statistics, covers and visualization data come from constants, resources and a few fields. The
 * emulators are handed to the core and the file manager first, and the demo playlists and playing
 * file follow once the scenes exist. A recorded frame goes from the provider's data event through
 * the embedded object and the native plug-in to the oscilloscope's drawing. The cover switch and
 * the pointer to the current visual provider are shared by the whole unit.
 */
#include "version3/SkinEditor/ORVOSE.Emulators.h"

#include <algorithm>
#include <iterator>

#include "platform/classes/Resources.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/gfx/Paint.h"
#include "platform/os/AddressProbe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/KUB.FileInfo.Formatter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "platform/vcl/Forms.h"
#include "version3/SkinEditor/ORVOSE.Providers.h"
#include "version3/SkinEditor/PYX.Providers.FileInfo.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEPlayerEmulator, [](TClassBuilder<TORVOSEPlayerEmulator>& c) { c.Implements<IORVOMessageHook>(); })
IMPLEMENT_CLASS(TORVOSEFileLibraryEmulator,
                [](TClassBuilder<TORVOSEFileLibraryEmulator>& c) { c.Implements<IORVOFileStatisticsLibrary>(); })
IMPLEMENT_CLASS(TORVOSEAlbumArtManagerEmulator,
                [](TClassBuilder<TORVOSEAlbumArtManagerEmulator>& c) { c.Implements<IORVOAlbumArtManager>(); })
IMPLEMENT_CLASS(TORVOSEVisualPlugin)
IMPLEMENT_CLASS(TORVOSEVisualProvider)

namespace {

constexpr Integer DemoPlaylistCount = 5;
// FillDemoPlaylist addresses items 1, 2 and 3 by index, so this must stay at 4 or more.
constexpr Integer DemoTrackCount = 10;

// Read on each cover request, so a change shows only once a file's cover is asked for again.
bool GShowCoverArt = false;
Integer GVisualPluginCount = 0;
// Refers to the provider without owning it; the provider's constructor sets it and its destructor
// clears it.
TORVOSEVisualProvider* GVisualProvider = nullptr;

// E_INVALIDARG without a pointer, E_POINTER for one that cannot be read.
HRESULT ReadSingle(const void* APointer, Single& AValue)
{
    if (!APointer)
        return E_INVALIDARG;
    return CopyFromAddress(APointer, &AValue, sizeof(AValue)) ? S_OK : E_POINTER;
}

// Compares pointers over the service's whole list. SwitchVisualization uses the answer to decide
// who owns a wrapper, and so whether it may free it.
bool IsServiceVisualization(TORVOServiceVisual* AService, TORVOEmbeddedVisualization* AVisualization)
{
    for (Integer i = 0; i < AService->Count(); ++i)
        if (AService->GetEmbeddedVisual(i) == AVisualization)
            return true;
    return false;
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
    // A message without a case here leaves AResult as the sender or an earlier hook set it.
    switch (AMessage) {
    case CorePropertyEqualizerBand:
        EqualizerBand(AParam1, AParam2, AResult);
        break;
    case CorePropertyTrackPosition:
        TrackPosition(AParam1, AParam2, AResult);
        break;
    case CorePropertyTrackDuration:
        // The duration is fixed: any request but a get (0) answers S_OK and changes nothing.
        AResult = AParam1 == 0 ? WriteSingle(AParam2, EmulatorTrackDuration) : S_OK;
        break;
    default:
        break;
    }
}

void TORVOSEPlayerEmulator::EqualizerBand(Integer AParam1, void* AParam2, HRESULT& AResult)
{
    // AParam1 packs both values: 0x00030001 is band 3, action 1 (set). Shifting as unsigned keeps
    // the band from turning negative, so the single upper test below covers the whole range before
    // FBands is indexed.
    const Integer band = Integer(Cardinal(AParam1) >> 16);
    const Integer action = AParam1 & 0xFFFF;
    // Tested before the band, so an unknown action answers S_OK even with a band out of range.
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
    // Both failures of the read become E_INVALIDARG here, while a get passes on WriteSingle's own
    // code. The band changes only after the value was read whole.
    if (ReadSingle(AParam2, value) != S_OK) {
        AResult = E_INVALIDARG;
        return;
    }
    FBands[band] = value;
    AResult = S_OK;
    // The event carries neither the band nor its value. Both the band and the answer are stored
    // before it goes out, so a listener that asks back at once gets the new value.
    CoreSendMessage(CoreEventPropertyChanged, Integer(CorePropertyEqualizerBand), nullptr);
}

void TORVOSEPlayerEmulator::TrackPosition(Integer AParam1, void* AParam2, HRESULT& AResult)
{
    if (AParam1 == 0) {
        AResult = WriteSingle(AParam2, FPosition);
    } else if (AParam1 == 1) {
        Single value;
        // Here the read's own code is the answer, and a failed read leaves the position alone and
        // sends no event.
        AResult = ReadSingle(AParam2, value);
        if (AResult != S_OK)
            return;
        // Not limited: the player-state slider keeps what it sends in range.
        FPosition = value;
        // Listeners get the address of the field itself, already holding the new position.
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
    // Dates count in days: one day ago here, and 0.2 of a day, 4 hours 48 minutes, ago below.
    AStatistics.AddingTime = now - 1;
    AStatistics.LastPlayTime = now - 0.2;
    AStatistics.Mark = 0;
    AStatistics.PlayCount = 80;
    // 80 / 100.0 gives 0.8; the floating divisor keeps the fraction.
    AStatistics.Rating = AStatistics.PlayCount / 100.0;
    return true;
}

// --- Album art ----------------------------------------------------------------------------

TORVOAlbumArtRequest TORVOSEAlbumArtManagerEmulator::RequestAlbumArt(TKUBCustomFileInfo*,
                                                                     IORVOAlbumArtReceiver* AReceiver, Byte)
{
    if (!AReceiver)
        return 0;
    if (!GShowCoverArt) {
        // The receiver is called without a cover too, so that it learns there is none instead of
        // waiting.
        AReceiver->ReceiveAlbumArt(nullptr, nullptr);
        return 0;
    }
    TResourceStream stream(HInstance, u"DEFAULTCOVERART", RT_RCDATA);
    // This reference ends with the function, so a receiver that wants the cover longer needs its
    // own reference or a copy.
    const TComPtr<IORVOImageContainer> cover(New<TORVOImageContainerAdapter>(&stream));
    AReceiver->ReceiveAlbumArt(nullptr, cover.Get());
    // The receiver has its answer by now, so no request is left that could be cancelled.
    return 0;
}

// --- Built-in visualization -------------------------------------------------------------

// The embedded-visualization interface over the plug-in's native one.
class TORVOSEVisualPlugin::TEmbedded : public TNUXUnknownObject, public virtual IORVOExtensionEmbeddedVisualization {
    DECLARE_CLASS(TEmbedded, TNUXUnknownObject)
public:
    // AHooks is the plug-in that owns this object; only a reference goes to the native side, so
    // the plug-in must outlive it.
    explicit TEmbedded(IBridgeNativeVisualHooks& AHooks) : FNative(AHooks) {}

    Integer GetFlags() override { return FNative.GetFlags(); }
    HRESULT GetMaxDisplaySize(Integer& AWidth, Integer& AHeight) override
    {
        return FNative.GetMaxDisplaySize(AWidth, AHeight);
    }
    // No module to name it.
    HRESULT GetName(IORVOString** AName) override
    {
        // Cleared even though the call fails, so that the caller is not left with a stray pointer
        // to release.
        if (AName)
            *AName = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Initialize(Integer AWidth, Integer AHeight) override { return FNative.Initialize(AWidth, AHeight); }
    void Finalize() override { FNative.Finalize(); }
    void Click(Integer X, Integer Y, Integer AButton) override { FNative.Click(X, Y, AButton); }
    // Splits the frame into the three arrays the native plug-in takes; without a frame nothing is
    // drawn.
    void Draw(HDC DC, const TORVOVisualData* AData) override
    {
        if (AData)
            FNative.Draw(DC, AData->Peaks, AData->Spectrum, AData->Waveform);
    }
    void Resize(Integer AWidth, Integer AHeight) override { FNative.Resize(AWidth, AHeight); }

private:
    // Held by value, it is destroyed together with this object, while the hooks it refers to still
    // exist.
    TBridgeNativeVisualPlugin FNative;
};

IMPLEMENT_CLASS(TORVOSEVisualPlugin::TEmbedded, [](TClassBuilder<TORVOSEVisualPlugin::TEmbedded>& c) {
    c.Implements<IORVOExtensionEmbeddedVisualization>();
})

Integer TORVOSEVisualPlugin::InstanceCount() { return GVisualPluginCount; }

// FEmbedded is the last field declared, so the size and the waveform already have their initial
// values when the object receives the hooks.
TORVOSEVisualPlugin::TORVOSEVisualPlugin()
    : FEmbedded(New<TEmbedded>(static_cast<IBridgeNativeVisualHooks&>(*this)))
{
    ++GVisualPluginCount;
}

// The native plug-in's finalization still reaches this object.
TORVOSEVisualPlugin::~TORVOSEVisualPlugin()
{
    Free(FEmbedded);
    --GVisualPluginCount;
}

HRESULT TORVOSEVisualPlugin::QueryInterface(const TGUID& AIID, void** AObject)
{
    if (GetInterface(AIID, AObject))
        return S_OK;
    return FEmbedded->QueryInterface(AIID, AObject);
}

IORVOExtensionEmbeddedVisualization* TORVOSEVisualPlugin::Visualization() const { return FEmbedded; }

void TORVOSEVisualPlugin::NativeResize(Integer AWidth, Integer AHeight)
{
    FWidth = AWidth;
    FHeight = AHeight;
}

void TORVOSEVisualPlugin::NativeRender(HDC DC, const TBridgeNativeVisualData& AData)
{
    // The width stays 0 until the first resize, and without it there is nothing to draw on.
    if (FWidth <= 0)
        return;
    // Keeps the left channel in the field, where WaveForm() still shows it after the drawing.
    std::copy_n(AData.WaveForm[0], 512, FWaveForm);

    // Translucent black: the earlier traces fade rather than vanish.
    GpFillRect(DC, TRect{0, 0, FWidth, FHeight}, clBlack, 100);
    HPEN pen = CreatePen(PS_SOLID, 1, clSilver);
    HGDIOBJ oldPen = SelectObject(DC, pen);
    // The trace swings around the middle line. With a height of 100, half is 50 and a sample of
    // 127 moves the line by MulDiv(127, 50, 255) = 25 pixels, so the trace stays well inside the
    // display.
    const Integer half = FHeight / 2;
    MoveToEx(DC, 0, half, nullptr);
    // Pixels per sample. For a width of 256 it is 0.5: sample 0 gives x = 0.5 and draws column 0,
    // sample 1 gives 1.0 and is skipped because 1.5 is still column 1, and sample 2 gives 1.5 and
    // draws column 1. From a width of 512 up no sample is skipped.
    const Single step = Single(FWidth) / 512.0f;
    for (Integer i = 0; i < 512; ++i) {
        const Single x = Single(i + 1) * step;
        // One sample per pixel column: the last of those that share it.
        if (Integer(x) != Integer(x + step))
            LineTo(DC, Integer(x), half + MulDiv(FWaveForm[i], half, 255));
    }
    // GDI does not delete a pen that is still selected, so the old one goes back first.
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
    // A short read means the end was reached and may have filled part of AData; the read from the
    // start then overwrites it.
    if (FStream->Read(&AData, sizeof(AData)) == Int64(sizeof(AData)))
        return;
    FStream->SetPosition(0);
    FStream->Read(&AData, sizeof(AData));
}

// --- Visual provider --------------------------------------------------------------------

TORVOSEVisualProvider::TORVOSEVisualProvider(TComponent* AOwner) : TPYXProviderVisual(AOwner)
{
    // Gives the provider a picture to show although it starts suspended and ReadDemoFrame would
    // supply none.
    FFrames.ReadFrame(Data());
    GVisualProvider = this;
    OnGetData = TPYXProviderVisualGetDataEvent(this, &TORVOSEVisualProvider::ReadDemoFrame);
}

TORVOSEVisualProvider::~TORVOSEVisualProvider()
{
    // The running line may be gone already at exit: only the visual part of
    // switching off.
    SwitchVisualization(false);
    // A provider made later may have taken the place; its registration must survive this one's
    // end.
    if (GVisualProvider == this)
        GVisualProvider = nullptr;
}

TORVOSEVisualProvider* TORVOSEVisualProvider::Instance() { return GVisualProvider; }

void TORVOSEVisualProvider::SwitchVisualization(bool AActive)
{
    // Set before the visualization changes, so data requested during the change already follows
    // the new state.
    FSuspended = !AActive;
    if (AActive) {
        // A visualization that is already there is kept and only gets running frames; the built-in
        // one is not made then.
        if (!Visualization()) {
            FBuiltIn = New<TORVOSEVisualPlugin>();
            SetVisualization(New<TORVOEmbeddedVisualization>(FBuiltIn->Visualization()));
        }
        return;
    }
    // Remembered now, because after SetVisualization(nullptr) the provider no longer hands it out.
    // Detaching comes before freeing, so the provider never refers to a freed wrapper.
    TORVOEmbeddedVisualization* visualization = Visualization();
    if (visualization) {
        SetVisualization(nullptr);
        // A plug-in's wrapper is its service's; the built-in one's is the
        // provider's, and goes before the plug-in it stops.
        if (!IsServiceVisualization(Service(), visualization))
            Free(visualization);
    }
    // Outside the test above, so the built-in plug-in goes whichever visualization was shown.
    // Switching off twice finds nothing left to do.
    FreeAndNil(FBuiltIn);
}

void TORVOSEVisualProvider::ReadDemoFrame(TObject*, TORVOVisualData& AData)
{
    // Leaving AData untouched freezes the picture. The stream does not advance either, so the
    // frames later resume where they stopped.
    if (!FSuspended)
        FFrames.ReadFrame(AData);
}

// --- Set-up ---------------------------------------------------------------------------

const TUnit ORVOSEProvidersUnit{"ORVOSE.Providers", nullptr, [] {
    // The scenes go in the reverse of their listed order, so a later one is freed before those
    // listed ahead of it.
    if (Application)
        for (auto name = std::rbegin(ORVOSEMasterFormNames); name != std::rend(ORVOSEMasterFormNames); ++name)
            Free(Application->FindComponent(*name));
    // Set directly, since SetShowCoverArt would reload the playing file after the scenes are gone.
    GShowCoverArt = false;
}};

void TORVOSEProviders::InitializeEmulators()
{
    // Each temporary pointer here lets go at the end of its statement; an emulator lives on only
    // through the reference its receiver holds.
    CoreDispatcher()->Hook(TComPtr<IORVOMessageHook>(New<TORVOSEPlayerEmulator>()).Get());
    CoreRegisterService(TComPtr<IORVOAlbumArtManager>(New<TORVOSEAlbumArtManagerEmulator>()).Get());
    FileManagerInstance()->SetStatisticsLibrary(TComPtr<IORVOFileStatisticsLibrary>(New<TORVOSEFileLibraryEmulator>()).Get());
}

void TORVOSEProviders::InitializeDemoData()
{
    FileManagerInstance()->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    CreateDemoPlaylists();
    InitializePlayingFileInfo();
}

void TORVOSEProviders::InitializePlayingFileInfo()
{
    // Without the provider this does nothing and reports nothing, so a call before the master
    // scenes exist would leave the demo track out.
    if (TPYXProviderPlayingFileInfo* playing = PlayingFileInfo()) {
        TKUBFileInfoPreview demo;
        playing->LoadFileInfoFromTag(&demo);
    }
}

void TORVOSEProviders::SetShowCoverArt(bool AValue)
{
    if (AValue == GShowCoverArt)
        return;
    // Must change before the reload, because RequestAlbumArt reads the switch when the cover is
    // asked for again.
    GShowCoverArt = AValue;
    InitializePlayingFileInfo();
}

bool TORVOSEProviders::GetShowCoverArt() { return GShowCoverArt; }

void TORVOSEProviders::SwitchPlaybackMode(bool AActive)
{
    TPYXRunningLineAnimation* animation = RunningLineController()->Animation();
    // The three settings are made as one update, so the line is not refreshed for each of them.
    animation->BeginUpdate();
    animation->SetRunning(AActive ? rraLeft : rraNone);
    animation->SetCyclic(true);
    animation->SetShowing(rsaTop);
    animation->EndUpdate();
    if (TPYXProviderPlayingFileInfo* playing = PlayingFileInfo())
        playing->UpdateRunningLine();

    // There may be no visual provider; the running line is switched all the same.
    if (TORVOSEVisualProvider* visual = TORVOSEVisualProvider::Instance())
        visual->SwitchVisualization(AActive);
}

void TORVOSEProviders::CreateDemoPlaylists()
{
    for (Integer i = 1; i <= DemoPlaylistCount; ++i)
        FillDemoPlaylist(PlaylistController()->AddStorage(u"Playlist " + IntToStr(i), true));
}

void TORVOSEProviders::FillDemoPlaylist(TORVOPlaylistStorage* AStorage)
{
    TNUXStringList files;
    for (Integer i = 0; i < DemoTrackCount; ++i) {
        // Nothing here deletes the record: the keeper made from it goes into the list as the
        // reference-counted object beside the file name.
        auto* info = new TKUBFileInfoPreview();
        const UnicodeString fileName = info->FileName();
        TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(info));
        files.Add(fileName, nullptr, keeper.Get());
    }
    // The records carry everything: nothing is looked up on disk.
    AStorage->AddNoExpand(&files, 0, -1);
    AStorage->SetPlayingItem(AStorage->GetItem(2));
    // The pass over all items must come first, as the marks of the second and fourth items below
    // replace what it sets.
    for (Integer i = 0; i < AStorage->GetCount(); ++i)
        AStorage->GetItem(i)->SetMarkState(2.5f, false);
    AStorage->GetItem(1)->SetMarkState(5.0f, true);
    AStorage->GetItem(3)->SetMarkState(0.0f, true);
    AStorage->GetItem(3)->SetFlag(pifDead, true);
}

} // namespace v3
