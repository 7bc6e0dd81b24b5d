/*
 * Makes the two starting skins of the skin editor without any picture files. MakeTemplate creates
 * the editor's desktop frames, the Fill functions give them plain coloured plates, positions and
 * fonts, and layouts arrange the frames. The result is then saved through a temporary file by the
 * editor's own save helper and read back as bytes. The frames depend on the shared designer modes,
 * which are changed for the build and put back afterwards, so templates have to be built one after
 * another, with the units already started.
 */
#include "tools/v2-skin-templates/SkinTemplates.h"

#include <algorithm>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSECustomObjects.h"
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"

namespace v2 {
namespace {

TColor Lighter(TColor AColor) { return ScaleColor(AColor, 1.5f); }

// A plate of one colour with a lighter rim, as skin pictures are drawn.
void PaintPlate(TCanvas* ACanvas, const TRect& R, TColor AColor)
{
    // The lighter colour fills the whole rectangle first; the second fill, one pixel smaller on
    // each side, leaves it showing as the rim.
    ACanvas->Brush()->SetColor(Lighter(AColor));
    ACanvas->FillRect(R);
    ACanvas->Brush()->SetColor(AColor);
    ACanvas->FillRect({R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1});
}

// AFrames plates side by side, each a little lighter than the one before
// (normal, hot, pressed, disabled for buttons).
void MakePicture(TBitmap* ABitmap, Integer AWidth, Integer AHeight, TColor AColor, Integer AFrames = 1)
{
    ABitmap->SetPixelFormat(pf24bit);
    // AWidth is the width of one frame, not of the picture: a 24 by 18 button with four frames
    // gets a bitmap of 96 by 18.
    ABitmap->SetSize(AWidth * AFrames, AHeight);
    // The brightness factors run 1.0, 1.2, 1.4 and 1.6 for four frames, so the states can be told
    // apart.
    for (Integer i = 0; i < AFrames; ++i)
        PaintPlate(ABitmap->Canvas(), {i * AWidth, 0, (i + 1) * AWidth, AHeight}, ScaleColor(AColor, 1 + i * 0.2f));
}

void Fill(TORVOTexture* ATexture, Integer AWidth, Integer AHeight, TColor AColor)
{
    TBitmap picture;
    MakePicture(&picture, AWidth, AHeight, AColor);
    ATexture->Assign(&picture);
}

// Takes the width of a single frame and sets the frame count to match the strip, so the two can't
// disagree.
void Fill(TDrelvoBitmap32* APicture, Integer AWidth, Integer AHeight, TColor AColor, Integer AFrames = 1)
{
    TBitmap picture;
    MakePicture(&picture, AWidth, AHeight, AColor, AFrames);
    APicture->Assign(&picture);
    APicture->SetFrameCount(AFrames);
}

template <class T = TControl>
T* Element(TComponent* AFrame, const UnicodeString& AName)
{
    // A missing component and one of another class both end as null here, and so in the same
    // exception. A renamed element therefore stops the build instead of being left out of the
    // template.
    auto* element = dynamic_cast<T*>(AFrame->FindComponent(AName));
    if (!element)
        throw Exception(u"The frame has no element " + AName);
    return element;
}

void PlaceButton(TComponent* AFrame, const UnicodeString& AName, Integer X, Integer Y, Integer W, Integer H,
                 TColor AColor)
{
    // W and H serve both as the size of a frame and as the button's bounds, so picture and control
    // fit exactly.
    auto* button = Element<TORVOSEBtnEx>(AFrame, AName);
    Fill(button->Image(), W, H, AColor, 4);
    button->SetBounds(X, Y, W, H);
}

void PlaceSlider(TComponent* AFrame, const UnicodeString& AName, const TRect& R, bool AHorizontal)
{
    auto* slider = Element<TORVOSESlider>(AFrame, AName);
    Fill(slider->Image(), R.Width(), R.Height(), TColor(0x302820));
    Fill(slider->Selection(), R.Width(), R.Height(), TColor(0xA07030));
    // The thumb is a square as wide as the slider is thick. The seek bar, 329 by 8, gets one of 8
    // by 8; an upright equalizer slider, 10 by 80, gets one of 10 by 10.
    const Integer thumb = AHorizontal ? R.Height() : R.Width();
    Fill(slider->Thumb(), thumb, thumb, TColor(0xD0D0D0));
    slider->SetHorizontal(AHorizontal);
    slider->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void PlaceLabel(TComponent* AFrame, const UnicodeString& AName, const TRect& R, Integer AHeight)
{
    // Asks for a plain TControl, so any control class passes, and it needs the control's font and
    // bounds alone.
    TControl* label = Element(AFrame, AName);
    label->Font()->SetName(u"Tahoma");
    label->Font()->SetHeight(AHeight);
    label->Font()->SetColor(TemplateTextColor);
    label->SetBoundsRect(R);
}

void FillMainWindow(TORVOSEMainDesktopFrame* AFrame)
{
    // The pictures are assigned before UpdateSize is called, and the positions below are chosen to
    // fit within their width of 349.
    Fill(AFrame->MainFrame->ClientPicture(), 349, 150, TColor(0x403020));
    Fill(AFrame->MainFrame->DockPicture(), 349, 40, TColor(0x302010));
    AFrame->MainFrame->UpdateSize();
    const char16_t* transport[] = {u"PrevBtn", u"PlayBtn", u"PauseBtn", u"StopBtn", u"NextBtn", u"OpenBtn"};
    // The buttons are 24 wide at steps of 28, which leaves gaps of 4; the last of the six ends at
    // 174.
    for (Integer i = 0; i < Integer(std::size(transport)); ++i)
        PlaceButton(AFrame, transport[i], 10 + i * 28, 116, 24, 18, TColor(0x605040));
    PlaceButton(AFrame, u"MenuBtn", 6, 6, 12, 12, TColor(0x806040));
    PlaceButton(AFrame, u"CloseBtn", 331, 6, 12, 12, TColor(0x4040A0));
    PlaceSlider(AFrame, u"seekbar", {10, 98, 339, 106}, true);
    PlaceSlider(AFrame, u"VolumeBar", {259, 121, 339, 129}, true);
    PlaceLabel(AFrame, u"iTitle", {26, 24, 323, 42}, 15);
    PlaceLabel(AFrame, u"iArtist", {26, 46, 323, 64}, 15);

    TORVOSEEqualizerFrame* equalizer = AFrame->EqualizerFrame;
    Fill(equalizer->Picture(), 300, 120, TColor(0x204030));
    equalizer->SetBorderOffsets({8, -1, 8, 0});
    // Slider names count from 1, positions from 0: ORVOSlider1 spans 20 to 30 and ORVOSlider2
    // spans 34 to 44. They are looked up in the main frame, like HideBtn below, but their
    // coordinates fit the equalizer's picture of 300 by 120.
    for (Integer band = 1; band <= EqualizerBandCount; ++band)
        PlaceSlider(AFrame, u"ORVOSlider" + IntToStr(band), {20 + (band - 1) * 14, 24, 30 + (band - 1) * 14, 104},
                    false);
    PlaceButton(AFrame, u"HideBtn", 282, 6, 12, 12, TColor(0x4040A0));
    equalizer->UpdateSize();
}

void FillPlaylist(TORVOSEMainDesktopFrame* AFrame)
{
    // The parts of the playlist are reached through the frame's own members. Just the two buttons
    // go by name and can fail in Element.
    TORVOSEPlaylistFrame* playlist = AFrame->PlaylistFrame;
    Fill(playlist->TopDock(), 349, 16, TColor(0x302010));
    Fill(playlist->LeftBar(), 4, 40, TColor(0x403020));
    Fill(playlist->RightBar(), 4, 40, TColor(0x403020));
    Fill(playlist->BottomBar(), 349, 6, TColor(0x403020));
    Fill(AFrame->TopPanel->Texture(), 349, 20, TColor(0x403020));
    Fill(AFrame->BottomPanel->Texture(), 349, 24, TColor(0x403020));
    PlaceButton(AFrame, u"AddBtn", 6, 4, 30, 16, TColor(0x605040));
    PlaceButton(AFrame, u"DelBtn", 40, 4, 30, 16, TColor(0x605040));

    TORVOSETabCtrl* tabs = AFrame->TabCtrl;
    Fill(tabs->Texture(), 349, 18, TColor(0x302418));
    // Buttons are given four frames, like those of PlaceButton; the tabs themselves have one plate
    // for each state.
    Fill(tabs->NextButton(), 16, 16, TColor(0x605040), 4);
    Fill(tabs->PrevButton(), 16, 16, TColor(0x605040), 4);
    Fill(tabs->ActiveTab(), 70, 18, TColor(0x806040));
    Fill(tabs->NormalTab(), 60, 18, TColor(0x504030));
    for (TFont* font : {tabs->ActiveFont(), tabs->NormalFont()}) {
        font->SetName(u"Tahoma");
        font->SetHeight(11);
        font->SetColor(TemplateTextColor);
    }
    tabs->ActiveTextTop = tabs->NormalTextTop = 2;
    tabs->ActiveMargin = tabs->NormalMargin = 4;

    TORVOSEPlaylistContainer* container = AFrame->Container;
    Fill(container->LeftBorder(), 4, 40, TColor(0x504030));
    Fill(container->RightBorder(), 4, 40, TColor(0x504030));
    TORVOSEScroll* scroll = container->Scroll();
    Fill(scroll->Image(), 12, 60, TColor(0x302820));
    Fill(scroll->TopButton(), 12, 12, TColor(0x605040), 4);
    Fill(scroll->BottomButton(), 12, 12, TColor(0x605040), 4);
    Fill(scroll->Thumb(), 12, 20, TColor(0x907050));
    // Takes the width from the image just filled, 12, so a change to the picture carries over to
    // the control.
    scroll->SetWidth(scroll->Image()->Width());

    TORVOSEPlaylist* view = AFrame->Playlist;
    const std::pair<TORVOSEPlaylistFont, const char16_t*> fonts[] = {
        {pfHeader, u"Tahoma,1154559,12,2"},     {pfMainPlayed, u"Tahoma,16777215,12,0"},
        {pfMainNormal, u"Tahoma,13421772,12,0"}, {pfMainSelected, u"Tahoma,16777215,12,0"},
        {pfSubPlayed, u"Tahoma,12632256,11,0"},  {pfSubNormal, u"Tahoma,10066329,11,0"},
        {pfSubSelected, u"Tahoma,12632256,11,0"}};
    // Each text is parsed into the view's font for that kind of line, covering the header and the
    // played, normal and selected state of main and sub lines.
    for (auto [font, text] : fonts)
        StrToFont(text, view->Font(font));
    view->Background.Color = TColor(0x201810);
    view->Selected.Color = TColor(0x604830);
    view->Played.Color = TColor(0x403020);
    view->DeadLink.Color = TColor(0x4040C0);
    view->SelectionAlpha = 255;
    Fill(view->SwitchOn(), 12, 26, TColor(0x806040));
    Fill(view->SwitchOff(), 12, 26, TColor(0x404040));
    view->RebuildStars();
}

void FillTray(TORVOSETCDesktopFrame* AFrame)
{
    Fill(AFrame->TrayCtrl->Texture(), 220, 30, TColor(0x483020));
    Fill(AFrame->TrayInfo->Texture(), 220, 40, TColor(0x302010));
    const char16_t* buttons[] = {u"TrayPrev", u"TrayPlay", u"TrayPause", u"TrayStop", u"TrayNext", u"TrayOpen"};
    // Six buttons of 20 at steps of 24 end at 146, which leaves 10 before the volume slider; that
    // ends at 214 on a texture 220 wide.
    for (Integer i = 0; i < Integer(std::size(buttons)); ++i)
        PlaceButton(AFrame, buttons[i], 6 + i * 24, 7, 20, 16, TColor(0x605040));
    PlaceSlider(AFrame, u"TrayVol", {156, 11, 214, 19}, true);
    // The indent is set by way of a property object, the route ApplyProperty offers, rather than
    // on a control directly.
    TORVOSEProperty indent(u"TrayCtrlIndent", pkInteger, 2, AFrame);
    AFrame->ApplyProperty(&indent);
}

void FillQuickFileInfo(TORVOSEQFIDesktopFrame* AFrame)
{
    Fill(AFrame->QFIClient->Texture(), 260, 120, TColor(0x403028));
    PlaceLabel(AFrame, u"QFITitle", {10, 10, 230, 26}, 13);
    PlaceLabel(AFrame, u"QFIArtist", {10, 30, 230, 46}, 13);
    PlaceLabel(AFrame, u"QFIFileInfo", {10, 90, 250, 106}, 11);
    PlaceButton(AFrame, u"QFIClose", 242, 6, 12, 12, TColor(0x4040A0));
    TControl* rating = Element(AFrame, u"QFIRating");
    // Only the position is chosen here; the rating control keeps the size it already has.
    rating->SetBounds(10, 66, rating->Width(), rating->Height());
    // The cover's frame colour of the skin's fonts section, as a loaded skin has it.
    Element<TORVOSECoverArtDisplay>(AFrame, u"QFICover")->BorderColor = TColor(0x808080);
    // Comes last, once textures and bounds are set, so that the frame is aligned with their final
    // values.
    AFrame->Realign();
}

// The layouts name frames and panels by their control names. The item aligned to the client area
// takes what the others leave and grows in both directions; the all-in-one layout differs by the
// equalizer between the two frames.
constexpr char MainLayout[] = R"(<layout><item Align="top" Control="MainFrame"/>)"
                              R"(<item Align="client" Control="PlaylistFrame" ResizeW="1" ResizeH="1"/></layout>)";
constexpr char AllInOneLayout[] = R"(<layout><item Align="top" Control="MainFrame"/>)"
                                  R"(<item Align="top" Control="EqualizerFrame"/>)"
                                  R"(<item Align="client" Control="PlaylistFrame" ResizeW="1" ResizeH="1"/></layout>)";
constexpr char PlaylistLayout[] = R"(<layout><item Align="top" Control="TopPanel" ResizeW="1"/>)"
                                  R"(<item Align="top" Control="TabCtrl" ResizeW="1"/>)"
                                  R"(<item Align="bottom" Control="BottomPanel" ResizeW="1"/>)"
                                  R"(<item Align="client" Control="Container" ResizeW="1" ResizeH="1"/></layout>)";

std::string ReadAll(const UnicodeString& AFileName)
{
    // The stream closes when the function returns, so the caller can delete the file afterwards.
    TFileStream file(AFileName, fmOpenRead);
    std::string bytes(size_t(file.Size()), '\0');
    file.ReadBuffer(bytes.data(), Int64(bytes.size()));
    return bytes;
}

std::string MakeTemplate(bool AAllInOne)
{
    // A reference to shared state, not a copy: the change below is seen by the frames. The saved
    // value is put back on success and on failure, or the second template would start from the
    // modes of the first.
    TORVOSEModes& modes = DesignerModes();
    const TORVOSEModes saved = modes;
    TForm* desktop = New<TForm>(nullptr, 0);
    TORVOSEDesktopFrames frames = CreateDesktopFrames(nullptr, desktop);
    std::string bytes;
    const UnicodeString temp = GetTempFileName(GetTempPath(), u"ovk");
    try {
        // The mode has to be set before ModeChanged tells the main frame of it.
        modes.AllInOneMode = AAllInOne;
        if (AAllInOne)
            frames.Main->ModeChanged();
        FillMainWindow(frames.Main);
        FillPlaylist(frames.Main);
        FillTray(frames.Tray);
        FillQuickFileInfo(frames.QuickFileInfo);
        // Layouts are loaded after the frames have their pictures and sizes. The playlist's inner
        // layout comes before the outer one that places the playlist itself.
        frames.Main->PlaylistFrame->LoadLayout(PlaylistLayout);
        frames.Main->MainLayoutBox->LoadLayout(AAllInOne ? AllInOneLayout : MainLayout);
        if (AAllInOne) {
            frames.Main->MinimalSize()->SetWidth(349);
            frames.Main->MinimalSize()->SetHeight(420);
            frames.Main->MinimalSize()->SetEnabled(true);
        }
        auto* helper = New<TORVOSEOVK3SaveHelper>(temp);
        try {
            // The objects and the virtual objects are both handed to the same helper before Save,
            // which writes them out together.
            helper->SaveObjects(CollectSkinObjects(frames));
            SaveVirtualObjects(helper->GetIni());
            helper->Save(AAllInOne, false);
        } catch (...) {
            // The inner handler frees the helper alone and passes the exception on; the outer one
            // deletes the temporary file and restores the modes.
            Free(helper);
            throw;
        }
        Free(helper);
        // Read once the helper has saved and is gone, and before the temporary file is deleted.
        bytes = ReadAll(temp);
    } catch (...) {
        DeleteFile(temp);
        Free(desktop);
        modes = saved;
        throw;
    }
    DeleteFile(temp);
    // The frames are freed before the desktop form they were created with.
    Free(frames.QuickFileInfo);
    Free(frames.Tray);
    Free(frames.Main);
    Free(desktop);
    modes = saved;
    return bytes;
}

} // namespace
} // namespace v2

std::vector<TV2SkinTemplateFile> V2SkinTemplateFiles()
{
    // The elements of a braced list are evaluated from left to right, so the two builds run in
    // turn and don't share the designer modes. The paths are relative to the program's resource
    // folder.
    return {{u"data/DEFAULT.ovk2", v2::MakeTemplate(false)}, {u"data/DEFAULT2.ovk2", v2::MakeTemplate(true)}};
}
