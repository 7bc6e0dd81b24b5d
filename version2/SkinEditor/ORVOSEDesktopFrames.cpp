/*
 * Builds the three design windows element by element in code and sizes them from the loaded skin.
 * The constructors create their elements through AddElement and the row tables; the main and tray
 * windows also register the panels a package may name as parents, and their destructors take them
 * out again. LoadFromPackage lets the base class place and load the elements first, and Realign
 * works out the bounds from layout constraints or picture sizes. In the main window the equalizer
 * is either part of the layout box or stands beside or above it, as AllInOneMode says.
 */
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEMainDesktopFrame, [](TClassBuilder<TORVOSEMainDesktopFrame>& c) {
    c.Implements<IORVOSESaveable>();
})
IMPLEMENT_CLASS(TORVOSETCDesktopFrame, [](TClassBuilder<TORVOSETCDesktopFrame>& c) {
    c.Implements<IORVOSESkinObject>();
    c.Implements<IORVOSESaveable>();
})
IMPLEMENT_CLASS(TORVOSEQFIDesktopFrame)

namespace {

// The owner frees the element and the parent shows it. The name is the key by which the base
// LoadFromPackage asks the package for a parent, so a renamed element no longer matches the
// entries of existing skins. The hint is the text DisplayName starts from; without one it can fall
// back to the name.
template <class T>
T* AddElement(TComponent* AOwner, TWinControl* AParent, const UnicodeString& AName, const UnicodeString& AHint = {})
{
    auto* element = new T(AOwner);
    element->SetName(AName);
    element->SetHint(AHint);
    element->SetParent(AParent);
    return element;
}

// A row with only a name and a hint gets tag 0 and the popup on the right button.
struct TButtonRow {
    const char16_t* Name;
    const char16_t* Hint;
    Integer Tag = 0;
    bool Popup = true;
};

template <class T>
void AddButtons(TComponent* AOwner, TWinControl* AParent, std::initializer_list<TButtonRow> ARows)
{
    for (const TButtonRow& row : ARows) {
        auto* button = AddElement<T>(AOwner, AParent, row.Name, row.Hint);
        button->SetTag(row.Tag);
        button->SetPopupAtRightBtn(row.Popup);
    }
}

struct TSliderRow {
    const char16_t* Name;
    const char16_t* Hint;
    Integer Tag;
    Integer DefValue;
    Integer WheelDeadZone = 0;
};

void AddSliders(TComponent* AOwner, TWinControl* AParent, std::initializer_list<TSliderRow> ARows)
{
    for (const TSliderRow& row : ARows) {
        auto* slider = AddElement<TORVOSESlider>(AOwner, AParent, row.Name, row.Hint);
        slider->SetTag(row.Tag);
        slider->SetDefValue(row.DefValue);
        slider->SetWheelDeadZone(row.WheelDeadZone);
    }
}

// The visible count comes before the frame count in the parameters, though the frame count is set
// first: (nlsStatus, 1, 3) means three frames with one visible. Zero for either leaves the label's
// own setting.
TORVOSENumLabel* AddNumLabel(TComponent* AOwner, TWinControl* AParent, const UnicodeString& AName,
                             const UnicodeString& AHint, TORVO2NumLabelSource ASource, Integer AVisible = 0,
                             Integer AFrames = 0)
{
    auto* label = AddElement<TORVOSENumLabel>(AOwner, AParent, AName, AHint);
    label->SetSourceFormat(ASource);
    if (AFrames)
        label->SetFramesCount(AFrames);
    if (AVisible)
        label->SetFramesVisible(AVisible);
    return label;
}

void SetTahoma(TControl* AControl, Integer AHeight)
{
    AControl->Font()->SetName(u"Tahoma");
    AControl->Font()->SetHeight(AHeight);
}

// The name is what the container list is searched for when a package gives an element's parent.
// The list must lose the control again before the control is freed.
void RegisterContainer(const UnicodeString& AName, TWinControl* AControl) { SkinContainers()->Add(AName, AControl); }

TSize PictureSize(TORVOPanel* APanel) { return {APanel->Texture()->Width(), APanel->Texture()->Height()}; }

} // namespace

// Puts the equalizer E beside or above the layout box L, with M as the main frame's bounds.
// AExtends.Top is the equalizer's top when it is zero or more; -1 asks for centring on M, and a
// value still negative after that means above. E keeps its size, and L moves only in the case
// above.
void PlaceEqualizer(TRect& L, TRect& E, const TRect& M, const TRect& AExtends)
{
    const Integer eqW = E.Width(), eqH = E.Height();
    Integer top = AExtends.Top;
    // With M from 0 to 100, an equalizer 60 high gets top 20. One 140 high gets -20 and so goes
    // above the box as well.
    if (top == -1)
        top = (M.Top + M.Bottom - eqH) / 2;
    if (top < 0) {
        // Centred over L and overlapping it by AExtends.Bottom. For L from (0, 0) to (300, 200),
        // an equalizer of 200 by 100 and a Bottom of 10, E becomes (50, 0, 250, 100) and L moves
        // down by 90 to (0, 90, 300, 290).
        const Integer left = (L.Left + L.Right - eqW) / 2;
        E = {left, L.Top, left + eqW, L.Top + eqH};
        const Integer down = eqH - AExtends.Bottom;
        L = {L.Left, L.Top + down, L.Right, L.Bottom + down};
    } else {
        // Overlaps the right edge by AExtends.Left: with L.Right 300 and Left 5, E starts at 295.
        const Integer left = L.Right - AExtends.Left;
        E = {left, top, left + eqW, top + eqH};
    }
}

// --- Main & EQ windows ---------------------------------------------------------------------

TORVOSEMainDesktopFrame::TORVOSEMainDesktopFrame(TComponent* AOwner, TWinControl* ADesktop)
    : TORVOSECustomDesktopFrame(AOwner, ADesktop), FMinimalSize(New<TORVOSkinMinimalSize>())
{
    SetName(u"ORVOSEMainDesktopFrame");
    SetCaption(u"Main & EQ Windows");
    FMinimalSize->OnChange = TNotifyEvent(this, &TORVOSEMainDesktopFrame::MinimalSizeChanged);
    auto realignNeeded = [this](auto*) { DoRealignNeeded(this); };

    // Starts as a child of the frame itself; ModeChanged moves it into the layout box and back.
    EqualizerFrame = AddElement<TORVOSEEqualizerFrame>(this, this, u"EqualizerFrame", u"Frame: Equalizer");
    EqualizerFrame->OnUpdateBounds = TNotifyEvent(this, &TORVOSEMainDesktopFrame::DoRealignNeeded);
    MainLayoutBox = AddElement<TORVOSELayoutBox>(this, this, u"MainLayoutBox");
    MainLayoutBox->FriendlyTitle = u"Main Window LayoutBox";
    MainLayoutBox->OnIsEditable = [this](TORVOSELayoutBox* ABox, bool& AEditable) {
        MainLayoutBoxIsEditable(ABox, AEditable);
    };
    MainLayoutBox->OnLoaded = realignNeeded;
    PlaylistFrame = AddElement<TORVOSEPlaylistFrame>(this, MainLayoutBox, u"PlaylistFrame", u"Frame: Playlist");
    PlaylistFrame->FriendlyTitle = u"Playlist Window LayoutBox";
    PlaylistFrame->OnLoaded = realignNeeded;
    TopPanel = AddElement<TORVOSEPanel>(this, PlaylistFrame, u"TopPanel", u"Container: Top");
    BottomPanel = AddElement<TORVOSEPanel>(this, PlaylistFrame, u"BottomPanel", u"Container: Bottom");
    TabCtrl = AddElement<TORVOSETabCtrl>(this, PlaylistFrame, u"TabCtrl", u"Container: Playlist Tabs");
    // These three ask for a realign when their skin changes. The cast only gives the list one
    // element type.
    for (TORVOSEPanel* panel : {TopPanel, BottomPanel, static_cast<TORVOSEPanel*>(TabCtrl)}) {
        panel->SetDrawing(adtSizeable);
        panel->OnSkinChanged = TNotifyEvent(this, &TORVOSEMainDesktopFrame::DoRealignNeeded);
    }
    Container = AddElement<TORVOSEPlaylistContainer>(this, PlaylistFrame, u"Container", u"Container: Playlist");
    Playlist = AddElement<TORVOSEPlaylist>(this, Container, u"Playlist");
    MainFrame = AddElement<TORVOSEMainFrame>(this, MainLayoutBox, u"MainFrame", u"Frame: Main");

    // The elements are created before Loaded is called, and the inner PlaylistFrame is told before
    // the box that holds it.
    BuildEqualizer();
    BuildPlaylist();
    BuildMainWindow();
    PlaylistFrame->Loaded();
    MainLayoutBox->Loaded();

    RegisterContainer(u"Main", MainFrame);
    RegisterContainer(u"Top", TopPanel);
    RegisterContainer(u"Btm", BottomPanel);
    RegisterContainer(u"EQ", EqualizerFrame);
}

TORVOSEMainDesktopFrame::~TORVOSEMainDesktopFrame()
{
    // Done while the panels still exist: the owned components are freed later, by the base class,
    // and the shared list would otherwise keep pointers to them.
    for (TWinControl* container : {static_cast<TWinControl*>(MainFrame), static_cast<TWinControl*>(TopPanel),
                                   static_cast<TWinControl*>(BottomPanel), static_cast<TWinControl*>(EqualizerFrame)})
        SkinContainers()->Remove(container);
    // Cleared first so that freeing the size object cannot call back into a frame that is being
    // destroyed.
    FMinimalSize->OnChange = {};
    Free(FMinimalSize);
}

void TORVOSEMainDesktopFrame::BuildEqualizer()
{
    // Bands count from 1, in the name as in the tag: the first is ORVOSlider1 with tag 1.
    for (Integer band = 1; band <= EqualizerBandCount; ++band) {
        auto* slider = AddElement<TORVOSESlider>(this, EqualizerFrame, u"ORVOSlider" + IntToStr(band),
                                                 u"Slider: Equalizer Band " + IntToStr(band));
        slider->SetTag(band);
        slider->SetDefValue(50);
        slider->SetDefHor(false);
    }
    // Tags repeat here, and Speed and balance share tag 1 with the first band, so a slider has to
    // be told from the others by its name. After the hint come the tag, the default value and,
    // where given, the wheel dead zone: TempoSlider has a dead zone of 0 and PitchSlider one of
    // 10.
    AddSliders(this, EqualizerFrame,
               {{u"Reverb", u"Slider: Reverb Effect", 3, 0, 10},
                {u"Flanger", u"Slider: Flanger Effect", 3, 0, 10},
                {u"Echo", u"Slider: Echo Effect", 3, 0, 10},
                {u"Chorus", u"Slider: Chorus Effect", 3, 0, 10},
                {u"TempoSlider", u"Slider: Tempo Effect", 3, 33},
                {u"PitchSlider", u"Slider: Pitch Effect", 4, 50, 10},
                {u"PreAmp", u"Slider: Preamp Effect", 18, 50},
                {u"Speed", u"Slider: Playback Speed", 1, 50},
                {u"balance", u"Slider: Balance", 1, 50}});
    AddButtons<TORVOSEBtnEx>(this, EqualizerFrame,
                             {{u"LiB", u"Button: EQ Presets Library", 0, false},
                              {u"HideBtn", u"Button: Hide EQ Window", 0, false},
                              {u"CFG", u"Button: DSP Config", 0, false}});
    AddButtons<TORVOSESwitch>(this, EqualizerFrame, {{u"EQSwitch", u"Button: Equalizer State", 0, false}});
    AddElement<TORVOSETextLabel>(this, EqualizerFrame, u"DSPBox", u"Button: DSP Manager")->SetCaption(u"(no dsp)");
    AddElement<TORVOSEEqualizerDisplay>(this, EqualizerFrame, u"ORVOEQDisplay", u"Display: Equalizer");
}

void TORVOSEMainDesktopFrame::BuildPlaylist()
{
    // The playlist buttons start in BottomPanel; a package moves elements to TopPanel or elsewhere
    // by naming a parent. QuickSearchBtn is the one button in this list that keeps the popup on
    // the right button.
    AddButtons<TORVOSEBtnEx>(this, BottomPanel,
                             {{u"AddBtn", u"Button: Add Menu", 0, false},
                              {u"DelBtn", u"Button: Delete Menu", 0, false},
                              {u"MiscBtn", u"Button: Misc Menu", 0, false},
                              {u"FindBtn", u"Button: Advanced Search", 3, false},
                              {u"SortBtn", u"Button: Sort Menu", 0, false},
                              {u"PlsManBtn", u"Button: Playlist Manager", 0, false},
                              {u"PrevPLS", u"Button: Prev Playlist", 0, false},
                              {u"NextPLS", u"Button: Next Playlist", 0, false},
                              {u"QuickSearchBtn", u"Button: Quick Search"},
                              {u"Bookmarks", u"Button: Bookmarks Menu", 0, false}});
    AddElement<TORVOSETextLabel>(this, BottomPanel, u"SizeLabel", u"Text: Size Of Playlist");
    AddElement<TORVOSETextLabel>(this, BottomPanel, u"LengthLabel", u"Text: Playlist Duration");
    AddElement<TORVOSETextLabel>(this, BottomPanel, u"CountLabel", u"Text: Tracks Count");
    AddElement<TORVOSEQuickSearch>(this, BottomPanel, u"QuickSearch", u"Editor: Quick Search");
    AddElement<TORVOSECombo>(this, BottomPanel, u"PlaylistBox", u"DropDown: Playlist List");
}

void TORVOSEMainDesktopFrame::BuildMainWindow()
{
    // This table and the sources below run in parallel: iAlbum at index 2 gets tlsAlbum. A name
    // added here needs a source at the same place there, as the loop counts the names only.
    const std::pair<const char16_t*, const char16_t*> texts[] = {
        {u"iTitle", u"Text: Title"}, {u"iArtist", u"Text: Artist"}, {u"iAlbum", u"Text: Album "},
        {u"iGenre", u"Text: Genre"}};
    const TORVO2TextLabelSource sources[] = {tlsTitle, tlsArtist, tlsAlbum, tlsGenre};
    for (size_t i = 0; i < std::size(texts); ++i) {
        auto* label = AddElement<TORVOSETextLabel>(this, MainFrame, texts[i].first, texts[i].second);
        label->SetSource(sources[i]);
        SetTahoma(label, 15);
    }
    AddNumLabel(this, MainFrame, u"BRINFO", u"Status: BitRate", nlsBitrate);
    AddNumLabel(this, MainFrame, u"SRINFO", u"Status: SampleRate", nlsSampleRate, 2);
    AddNumLabel(this, MainFrame, u"time", u"Digits: Track Time", nlsTimer, 6);
    AddNumLabel(this, MainFrame, u"SleepTime", u"Digits: SleepTimer", nlsSleepTimer, 8);
    AddNumLabel(this, MainFrame, u"PlayerMode", u"Status: Player Mode", nlsStatus, 1, 3);
    AddElement<TORVOSESlider>(this, MainFrame, u"VolumeBar", u"Slider: VolumeBar")->SetDefValue(-10);
    auto* balance = AddElement<TORVOSESlider>(this, MainFrame, u"BalanceSlider", u"Slider: Balance");
    balance->SetHorizontal(true);
    balance->SetDefValue(50);
    auto* speed = AddElement<TORVOSESlider>(this, MainFrame, u"SpeedSlider", u"Slider: Playback Speed");
    speed->SetDefValue(50);
    speed->SetPosition(50);
    AddElement<TORVOSESlider>(this, MainFrame, u"seekbar", u"Slider: SeekBar")->SetNoAlphaThumb(false);
    AddButtons<TORVOSESwitch>(this, MainFrame,
                              {{u"CapRadio", u"Button: Radio Capture"},
                               {u"StayOnTop", u"Switch: Stay On Top"},
                               {u"Shuffle", u"Button: Shuffle"},
                               {u"Repeat_", u"Button: Track Repeat"},
                               {u"MuteBtn", u"Button: Mute"}});
    // The tags -1 and 1 tell the Prev and the Next button of a pair apart. MenuBtn, VisualBtn,
    // Utils and PlsOpt turn the right-button popup off; the other rows keep it.
    AddButtons<TORVOSEBtnEx>(this, MainFrame,
                             {{u"ACBtn", u"Button: Audio Coverter"},
                              {u"ORVOOptions", u"Button: Options"},
                              {u"CloseBtn", u"Button: Close Button"},
                              {u"DSPBtn", u"Button: DSP Manager"},
                              {u"EQBtn", u"Button: Equalizer"},
                              {u"FileCopy", u"Button: Copy File To ClipBoard"},
                              {u"FileInfo", u"Button: File Info"},
                              {u"HelpBtn", u"Button: Help"},
                              {u"MenuBtn", u"Button: Main Menu ", 0, false},
                              {u"VisualBtn", u"Button: Visuals Menu", 0, false},
                              {u"VisPrev", u"Button: Prev Visual", -1},
                              {u"VisNext", u"Button: Next Visual", 1},
                              {u"Utils", u"Button: Utilities Menu", 0, false},
                              {u"ToTrayBtn", u"Button: Minimize To Tray"},
                              {u"TagEditBtn", u"Button: Advanced Tag Editor"},
                              {u"TagEdit", u"Button: View File Info"},
                              {u"StopBtn", u"Button: Stop"},
                              {u"SleepBtn", u"Button: Sleep Timer Settings"},
                              {u"RecBtn", u"Button: Sound Recorder"},
                              {u"PrevBtn", u"Button: Prev Track", -1},
                              {u"NextBtn", u"Button: Next Track", 1},
                              {u"PlsOpt", u"Button: Quick Playlist Options", 0, false},
                              {u"PlsBtn", u"Button: Playlist"},
                              {u"PlayPauseBtn", u"Button: Play / Pause"},
                              {u"PlayBtn", u"Button: Play"},
                              {u"PauseBtn", u"Button: Pause"},
                              {u"OpenBtn", u"Button: Open"},
                              {u"btnABRepeat", u"Button: A-B Repeat Mode"},
                              {u"btnPlaylistsListMenu", u"Button: List of playlists"}});
    AddElement<TORVOSERunStr>(this, MainFrame, u"Infobar", u"RunString")->SetAnimation(raScrollLR);
    AddElement<TORVOSEMultiDisplay>(this, MainFrame, u"MultiDisplay", u"Visual Display");
    AddElement<TORVOSESpectrum>(this, MainFrame, u"Spectrum", u"Spectrum");
}

void TORVOSEMainDesktopFrame::LoadFromPackage(IORVOSkinPackageInfo* ASettings)
{
    TORVOSECustomDesktopFrame::LoadFromPackage(ASettings);
    // The layouts come after the base class has set the parents and loaded the elements. Index 0
    // is the main box and 1 the playlist box; Save writes the main one back under the same 0.
    MainLayoutBox->LoadLayout(ASettings->GetLayoutXML(0));
    PlaylistFrame->LoadLayout(ASettings->GetLayoutXML(1));
    // Switched off before the mode is tested, so outside AllInOneMode a minimum left from the last
    // skin does not act on Realign.
    FMinimalSize->SetEnabled(false);
    if (!DesignerModes().AllInOneMode)
        return;
    FMinimalSize->SetWidth(ASettings->ReadInteger(u"File", u"FormMinW", 0));
    FMinimalSize->SetHeight(ASettings->ReadInteger(u"File", u"FormMinH", 0));
    // Both sizes must be given: a width of 400 with a height of 0, the default for a missing key,
    // leaves the minimum off.
    FMinimalSize->SetEnabled(FMinimalSize->Width() != 0 && FMinimalSize->Height() != 0);
}

void TORVOSEMainDesktopFrame::Save(IORVOSESaveHelper* AHelper)
{
    AHelper->WriteLayoutXML(0, MainLayoutBox->SaveLayout());
    // With no minimum in force neither key is written here; a load that finds neither gets 0 for
    // both and leaves the minimum off.
    if (!DesignerModes().AllInOneMode || !FMinimalSize->Enabled())
        return;
    AHelper->WriteInteger(u"File", u"FormMinW", FMinimalSize->Width());
    AHelper->WriteInteger(u"File", u"FormMinH", FMinimalSize->Height());
}

void TORVOSEMainDesktopFrame::FillTree(TORVOVirtualTreeView* ATree)
{
    for (TControl* control : {static_cast<TControl*>(MainFrame), static_cast<TControl*>(PlaylistFrame),
                              static_cast<TControl*>(EqualizerFrame)})
        AddTreeNodes(ATree, nullptr, control);
    // MainFrame and PlaylistFrame were created in this box, and in AllInOneMode the equalizer is
    // its child as well, so the three are skipped here to keep them from appearing twice.
    for (Integer i = 0; i < MainLayoutBox->ControlCount(); ++i)
        if (TControl* control = MainLayoutBox->Controls(i);
            control != MainFrame && control != PlaylistFrame && control != EqualizerFrame)
            AddTreeNodes(ATree, nullptr, control);
}

void TORVOSEMainDesktopFrame::Realign()
{
    MainLayoutBox->Realign();
    Integer width = MainLayoutBox->Constraints()->MinWidth();
    Integer height = MainLayoutBox->Constraints()->MinHeight() + PlaylistFrame->Constraints()->MinHeight();
    // The skin's minimum can only enlarge the window: a layout width of 350 becomes 400 with a
    // minimum of 400 and stays 350 with one of 300.
    if (FMinimalSize->Enabled()) {
        width = std::max(width, FMinimalSize->Width());
        height = std::max(height, FMinimalSize->Height());
    }
    // Back to (0, 0) each time. PlaceEqualizer may push the box down, and without this a second
    // Realign would push it further. It also gives the box and MainFrame's bounds inside it the
    // same origin.
    MainLayoutBox->SetBounds(0, 0, width, height);
    if (DesignerModes().AllInOneMode) {
        SetBounds(0, 0, MainLayoutBox->Width(), MainLayoutBox->Height());
        return;
    }
    TRect layout = MainLayoutBox->BoundsRect(), equalizer = EqualizerFrame->BoundsRect();
    PlaceEqualizer(layout, equalizer, MainFrame->BoundsRect(), EqualizerFrame->BorderOffsets());
    MainLayoutBox->SetBoundsRect(layout);
    EqualizerFrame->SetBoundsRect(equalizer);
    // The frame has to hold both. With the box at (0, 90, 300, 290) and the equalizer at (50, 0,
    // 250, 100) it becomes 300 by 290.
    const TRect both{std::min(layout.Left, equalizer.Left), std::min(layout.Top, equalizer.Top),
                     std::max(layout.Right, equalizer.Right), std::max(layout.Bottom, equalizer.Bottom)};
    SetBounds(0, 0, both.Width(), both.Height());
}

// The equalizer changes parent with the mode, so this must run before the layouts of the new mode
// are loaded; ApplyPackage keeps that order. Outside AllInOneMode the box is brought to the front
// and covers the strip where the two overlap.
void TORVOSEMainDesktopFrame::ModeChanged()
{
    if (DesignerModes().AllInOneMode) {
        EqualizerFrame->SetParent(MainLayoutBox);
    } else {
        EqualizerFrame->SetParent(this);
        MainLayoutBox->BringToFront();
    }
}

void TORVOSEMainDesktopFrame::DoRealignNeeded(TObject*)
{
    // Events from child elements may still arrive while the frame is being freed, when some of its
    // elements can be gone.
    if (ComponentState().Contains(csDestroying))
        return;
    // The inner box goes first, as Realign reads its minimum height to size the outer one.
    PlaylistFrame->Realign();
    MainLayoutBox->Realign();
    Realign();
    Repaint();
}

void TORVOSEMainDesktopFrame::MainLayoutBoxIsEditable(TORVOSELayoutBox*, bool& AEditable)
{
    AEditable = DesignerModes().AllInOneMode;
}

// --- Tray control window -------------------------------------------------------------------

TORVOSETCDesktopFrame::TORVOSETCDesktopFrame(TComponent* AOwner, TWinControl* ADesktop)
    : TORVOSECustomDesktopFrame(AOwner, ADesktop)
{
    SetName(u"ORVOSETCDesktopFrame");
    SetCaption(u"Tray Control Window");
    SetHint(u"TrayControl Window");
    TrayCtrl = AddElement<TORVOSEPanel>(this, this, u"TrayCtrl");
    TrayInfo = AddElement<TORVOSEPanel>(this, this, u"TrayInfo");

    AddButtons<TORVOSEBtnEx>(this, TrayCtrl,
                             {{u"TrayPlay", u"Button: Play", 1},
                              {u"TrayPause", u"Button: Pause", 1},
                              {u"TrayStop", u"Button: Stop", 1},
                              {u"TrayPrev", u"Button: Prev Track", 1},
                              {u"TrayNext", u"Button: Next Track", 1},
                              {u"TrayOpen", u"Button: Open", 1},
                              {u"TrayRoll", u"Button: Restore Main Window", 1, false}});
    auto* volume = AddElement<TORVOSESlider>(this, TrayCtrl, u"TrayVol", u"Slider: VolumeBar");
    volume->SetTag(1);
    volume->SetDefValue(-150);
    AddElement<TORVOSESlider>(this, TrayCtrl, u"TraySeek", u"Slider: SeekBar");
    for (auto [name, hint] : {std::pair{u"TrayLC", u"Gauge: Left Channel"}, std::pair{u"TrayRC", u"Gauge: Right Channel"}}) {
        auto* gauge = AddElement<TORVOSEGauge>(this, TrayCtrl, name, hint);
        gauge->SetTag(1);
        gauge->SetPosition(50);
    }

    AddButtons<TORVOSESwitch>(this, TrayInfo,
                              {{u"TrayDHFI", u"Button: InfoBar Holder", 2, false},
                               {u"TraySot", u"Button: TrayControl Stay On Top", 2, false},
                               {u"TrayRnd", u"Button: Shuffle", 2, false},
                               {u"TrayRep", u"Button: Track Repeat", 2, false},
                               {u"TraySleepBtn", u"Button: Sleep Timer Settings", 2, false}});
    AddButtons<TORVOSEBtnEx>(this, TrayInfo,
                             {{u"TrayOpt", u"Button: Options", 2, false}, {u"TrayCPY", u"Button: Copy File", 2, false}});
    AddNumLabel(this, TrayInfo, u"TraySleepTime", u"Digits: Sleep Timer", nlsSleepTimer, 8)->SetTag(1);
    AddNumLabel(this, TrayInfo, u"TrayTime", u"Status: Track Time", nlsTimer, 6);
    AddNumLabel(this, TrayInfo, u"TrayKHZ", u"Status: SampleRate [kHz]", nlsSampleRate);
    AddNumLabel(this, TrayInfo, u"TrayStatus", u"Status: Playback Status", nlsStatus, 1, 3);
    AddNumLabel(this, TrayInfo, u"TrayKBPS", u"Status: Bitrate [kbps]", nlsBitrate);
    auto* running = AddElement<TORVOSERunStr>(this, TrayInfo, u"TrayRS", u"RunString");
    running->SetTag(2);
    running->SetAnimation(raScrollLR);
    SetTahoma(running, 9);

    RegisterContainer(u"TCINFO", TrayInfo);
    RegisterContainer(u"TCCTRL", TrayCtrl);
}

TORVOSETCDesktopFrame::~TORVOSETCDesktopFrame()
{
    SkinContainers()->Remove(TrayInfo);
    SkinContainers()->Remove(TrayCtrl);
}

void TORVOSETCDesktopFrame::LoadFromPackage(IORVOSkinPackageInfo* ASettings)
{
    TORVOSECustomDesktopFrame::LoadFromPackage(ASettings);
    // A missing key gives 2, and values out of range are brought to the nearest limit: 25 becomes
    // 10 and -3 becomes 0. The indent must be known before Realign, which adds it between the
    // panels.
    FIndent = std::clamp(ASettings->ReadInteger(u"Widths", u"TrayCtrlIndent", 2), 0, 10);
    Realign();
}

// Stacks the info panel over the control panel, each at the size of its picture. With pictures of
// 200 by 60 and 220 by 40 and an indent of 2, TrayCtrl starts at y 62 and the frame is 220 by 102.
void TORVOSETCDesktopFrame::Realign()
{
    const TSize ctrl = PictureSize(TrayCtrl), info = PictureSize(TrayInfo);
    TrayInfo->SetBounds(0, 0, info.cx, info.cy);
    TrayCtrl->SetBounds(0, info.cy + FIndent, ctrl.cx, ctrl.cy);
    SetBounds(0, 0, std::max(ctrl.cx, info.cx), info.cy + ctrl.cy + FIndent);
}

void TORVOSETCDesktopFrame::GetProperties(IORVOSEPropertySink* ASink)
{
    // The name must match the one ApplyProperty compares, or an edited value would be dropped.
    ASink->AddProperty(New<TORVOSEProperty>(u"TrayCtrlIndent", pkInteger, FIndent, this));
}

void TORVOSETCDesktopFrame::ApplyProperty(TORVOSEProperty* AProperty)
{
    if (!SameText(AProperty->Name(), u"TrayCtrlIndent"))
        return;
    // Same limits as in LoadFromPackage, so an edited value is also within 0 to 10 when Save
    // writes it.
    FIndent = std::clamp(AProperty->Value(), 0, 10);
    Realign();
}

void TORVOSETCDesktopFrame::Save(IORVOSESaveHelper* AHelper) { AHelper->WriteInteger(u"Widths", u"TrayCtrlIndent", FIndent); }

// --- Quick file information window ---------------------------------------------------------

TORVOSEQFIDesktopFrame::TORVOSEQFIDesktopFrame(TComponent* AOwner, TWinControl* ADesktop)
    : TORVOSECustomDesktopFrame(AOwner, ADesktop)
{
    SetName(u"ORVOSEQFIDesktopFrame");
    SetCaption(u"Quick File Info Window");
    QFIClient = AddElement<TORVOSEPanel>(this, this, u"QFIClient", u"QuickFileInfo Window");
    const std::pair<const char16_t*, const char16_t*> labels[] = {
        {u"QFITitle", u"Label: Title"},       {u"QFIArtist", u"Label: Artist "},       {u"QFIAlbum", u"Label: Album"},
        {u"QFIYear", u"Label: Year"},         {u"QFIGenre", u"Label: Genre"},          {u"QFIDuration", u"Label: Duration"},
        {u"QFIFileName", u"Label: FileName"}, {u"QFIFileInfo", u"Label: Information "}};
    for (auto [name, hint] : labels)
        AddElement<TORVOSETextLabel>(this, QFIClient, name, hint);
    // FindComponent finds the label because AddElement gave it this frame as owner. The name has
    // to stay the same as in the table above, since the result is used directly.
    static_cast<TControl*>(FindComponent(u"QFIFileInfo"))->SetCaption(u"44 KHz, 256 kbps, Stereo,  124.76 Mb");
    AddButtons<TORVOSEBtnEx>(this, QFIClient,
                             {{u"QFIEditTags", u"Button: Edit Tags"},
                              {u"QFIClose", u"Button: Close"},
                              {u"QFICopyFileInfo", u"Button: Copy File Info"},
                              {u"QFICopyFile", u"Button: Copy File"}});
    AddElement<TORVOSERatingElement>(this, QFIClient, u"QFIRating", u"Label: Rating");
    AddElement<TORVOSECoverArtDisplay>(this, QFIClient, u"QFICover", u"Display: CoverArt");
}

TORVOSEQFIDesktopFrame::~TORVOSEQFIDesktopFrame() = default;

void TORVOSEQFIDesktopFrame::LoadFromPackage(IORVOSkinPackageInfo* ASettings)
{
    TORVOSECustomDesktopFrame::LoadFromPackage(ASettings);
    // After the base class, because the window takes its size from the picture in QFIClient, which
    // belongs to the skin being loaded.
    Realign();
}

void TORVOSEQFIDesktopFrame::FillTree(TORVOVirtualTreeView* ATree) { AddTreeNodes(ATree, nullptr, QFIClient); }

void TORVOSEQFIDesktopFrame::Realign()
{
    const TSize size = PictureSize(QFIClient);
    SetBounds(0, 0, size.cx, size.cy);
}

// --- The three together --------------------------------------------------------------------

TORVOSEDesktopFrames CreateDesktopFrames(TComponent* AOwner, TWinControl* ADesktop)
{
    // The frames enter DesktopFrames as they are created, so that list has the same order: main,
    // tray, quick file information. AOwner owns them and the struct only points to them.
    TORVOSEDesktopFrames frames{};
    frames.Main = New<TORVOSEMainDesktopFrame>(AOwner, ADesktop);
    frames.Tray = New<TORVOSETCDesktopFrame>(AOwner, ADesktop);
    frames.QuickFileInfo = New<TORVOSEQFIDesktopFrame>(AOwner, ADesktop);
    return frames;
}

void ApplyPackage(const TORVOSEDesktopFrames& AFrames, IORVOSkinPackageInfo* ASettings, bool AModeChanged)
{
    for (TORVOSECustomDesktopFrame* frame : {static_cast<TORVOSECustomDesktopFrame*>(AFrames.Main),
                                             static_cast<TORVOSECustomDesktopFrame*>(AFrames.Tray),
                                             static_cast<TORVOSECustomDesktopFrame*>(AFrames.QuickFileInfo)}) {
        if (AModeChanged)
            frame->ModeChanged();
        frame->LoadFromPackage(ASettings);
    }
}

// Lists each control before its children, following parents and not owners, with the frames
// themselves included. No test for a skin interface is made, so callers have to expect plain
// controls too.
std::vector<TObject*> CollectSkinObjects(const TORVOSEDesktopFrames& AFrames)
{
    std::vector<TObject*> objects;
    auto collect = [&](auto& ASelf, TControl* AControl) -> void {
        objects.push_back(AControl);
        if (auto* container = dynamic_cast<TWinControl*>(AControl))
            for (Integer i = 0; i < container->ControlCount(); ++i)
                ASelf(ASelf, container->Controls(i));
    };
    collect(collect, AFrames.Main);
    collect(collect, AFrames.Tray);
    collect(collect, AFrames.QuickFileInfo);
    return objects;
}

} // namespace v2
