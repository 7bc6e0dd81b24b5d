// A package fixture's elements (a button, a slider, status elements and
// displays with a demo track) in two panels placed by the package's layout,
// on a real display and read back from the screen.
// ctest runs it as the entry V2SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_SkinEditor --gtest_filter='V2SkinStatusX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version2/SkinEditor/SkinPackageTestSupport.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/SkinEditor/ORVO2SkinButtons.h"
#include "version2/SkinEditor/ORVO2SkinDisplays.h"
#include "version2/SkinEditor/ORVO2SkinSliders.h"
#include "version2/SkinEditor/ORVO2SkinStatusController.h"

namespace v2 {
namespace {

std::string Picture(Integer AWidth, Integer AHeight, const std::function<void(TCanvas*)>& ADraw)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(AWidth, AHeight);
    ADraw(bitmap.Canvas());
    return TextureFileImage(&bitmap);
}

std::string Plain(Integer AWidth, Integer AHeight, TColor AColor)
{
    return Picture(AWidth, AHeight, [&](TCanvas* ACanvas) {
        ACanvas->Brush()->SetColor(AColor);
        ACanvas->FillRect({0, 0, AWidth, AHeight});
    });
}

// The number label's glyphs "0123456789:- " as white text on dark cells.
std::string Digits()
{
    constexpr Integer cell = 10, height = 16;
    return Picture(cell * 13, height, [&](TCanvas* ACanvas) {
        ACanvas->Brush()->SetColor(TColor(0x302010));
        ACanvas->FillRect({0, 0, cell * 13, height});
        ACanvas->Font()->SetName(u"DejaVu Sans Mono");
        ACanvas->Font()->SetHeight(-13);
        ACanvas->Font()->SetColor(clWhite);
        ACanvas->Brush()->SetStyle(bsClear);
        const UnicodeString glyphs = u"0123456789:- ";
        for (Integer i = 0; i < 13; ++i)
            ACanvas->TextOut(i * cell + 1, 0, glyphs.substr(size_t(i), 1));
    });
}

// The layout host is a plain window the layout sizes.
class TLayoutWindow : public TORVOUnknownObject, public IORVOLayoutControl {
public:
    explicit TLayoutWindow(TWinControl* AWindow) : FWindow(AWindow) {}
    TControl* FindControl(const UnicodeString& AName) override
    {
        return dynamic_cast<TControl*>(FWindow->FindComponent(AName));
    }
    void GetPadding(TRect& APadding) override { APadding = {}; }
    void GetBoundsRect(TRect& ARect) override { ARect = FWindow->BoundsRect(); }
    TControl* GetHost() override { return FWindow; }
    void AdjustClientRect(TRect&) override {}
    void AfterRealign() override {}
    void SetBoundsRect(const TRect& ARect) override { FWindow->SetBoundsRect(ARect); }
    void SetMinSize(const TSize&) override {}

private:
    TWinControl* FWindow;
};

class V2SkinStatusX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        if (!IsSkipped())
            StartUnits({&DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit});
    }
};

TEST_F(V2SkinStatusX11Test, ADemoTrackInPanelsPlacedByTheLayout)
{
    const std::u16string ini = u"[Header]\r\n[Body]\r\n"
                               u"[Title]\r\nBounds=8,4,220,22\r\nFont=DejaVu Sans,16777215,15,2\r\n"
                               u"[Artist]\r\nBounds=8,24,220,40\r\nFont=DejaVu Sans,14737632,12,0\r\n"
                               u"[Timer]\r\nBounds=232,6,0,0\r\nDigits=6\r\n"
                               u"[Stars]\r\nBounds=232,26,0,0\r\n"
                               u"[Info]\r\nBounds=8,8,148,26\r\nFont=DejaVu Sans,0,12,0\r\n"
                               u"[Level]\r\nBounds=8,40,148,52\r\n"
                               u"[EQ]\r\nBounds=160,8,300,72\r\nEQVISE=65535\r\nEQVISL=65280\r\n"
                               u"[Play]\r\nBounds=8,62,48,92\r\n"
                               u"[Volume]\r\nBounds=60,72,140,84\r\nOrientation=1\r\n";
    const std::string layout = R"(<layout><item Align="top" Control="Header" ResizeW="1"/>)"
                               R"(<item Align="client" Control="Body"/></layout>)";
    auto package = TOwned<TORVOSkinPackage>(New<TORVOSkinPackage>(false));
    ASSERT_TRUE(Loaded(package.get(),
                       PackageBytes(3, {{"main.ini", Utf16Ini(ini)},
                                        {"MainLayout.xml", layout},
                                        {"Header.bmp", Plain(310, 46, TColor(0x603010))},
                                        {"Body.bmp", Plain(310, 84, TColor(0xC8C8C8))},
                                        {"Timer.bmp", Digits()},
                                        {"Info.bmp", Plain(140, 18, TColor(0xF0F0F0))},
                                        {"Level.bmp", Picture(140, 24, [](TCanvas* ACanvas) {
                                             ACanvas->Brush()->SetColor(TColor(0x808080));
                                             ACanvas->FillRect({0, 0, 140, 12});
                                             ACanvas->Brush()->SetColor(TColor(0x30C030));
                                             ACanvas->FillRect({0, 12, 140, 24});
                                         })},
                                        {"EQ.bmp", Plain(140, 64, TColor(0x202020))},
                                        // Four frames of a state: normal red, hot green, down blue, disabled grey.
                                        {"Play.bmp", Picture(160, 30, [](TCanvas* ACanvas) {
                                             const TColor frames[] = {TColor(0x3030D0), TColor(0x30D030),
                                                                      TColor(0xD03030), TColor(0x909090)};
                                             for (Integer i = 0; i < 4; ++i) {
                                                 ACanvas->Brush()->SetColor(frames[i]);
                                                 ACanvas->FillRect({i * 40, 0, i * 40 + 40, 30});
                                             }
                                         })},
                                        {"Volume.bmp", Plain(80, 12, TColor(0xA0A0A0))},
                                        {"Volume_sel.bmp", Plain(80, 12, TColor(0x40A0F0))},
                                        {"Volume_thumb.bmp", Plain(10, 12, TColor(0x404040))}})));
    IORVOSkinPackageInfo* settings = package->Info();

    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 360, 180);
    form->SetCaption(u"Status elements");
    form->SetColor(0xFFFFFF);
    auto* main = New<TORVOPanel>(form);
    main->SetName(u"Main");
    main->SetParent(form);
    main->SetBounds(10, 10, 340, 150);
    TLayoutWindow window(main);
    auto* box = New<TORVOLayoutBox>(&window);

    auto* controller = New<TORVO2SkinStatusController>(form);
    TEventFunction<TORVO2SkinStatusEvent> getMark([](const UnicodeString&, Cardinal& AValue) { AValue = 3; });
    TEventFunction<TORVO2SkinStatusEvent> setMark([](const UnicodeString&, Cardinal&) {});
    controller->OnGetMark = getMark.Event();
    controller->OnSetMark = setMark.Event();
    auto make = [&](auto* AElement, const UnicodeString& AName, TWinControl* AParent) {
        AElement->SetName(AName);
        AElement->AttachParent(AParent);
        settings->LoadObject(AElement, AElement->GetLoadPass());
        return AElement;
    };
    auto* header = make(New<TORVOPanel>(main), u"Header", main);
    auto* body = make(New<TORVOPanel>(main), u"Body", main);
    auto* title = make(New<TORVOTextLabel>(form), u"Title", header);
    auto* artist = make(New<TORVOTextLabel>(form), u"Artist", header);
    auto* timer = make(New<TORVONumLabel>(form), u"Timer", header);
    auto* stars = make(New<TORVO2SkinRatingElement>(form), u"Stars", header);
    auto* info = make(New<TORVORunStr>(form), u"Info", body);
    auto* level = make(New<TORVOGaugeV>(form), u"Level", body);
    auto* eq = make(New<TORVOEqualizerDisplay>(form), u"EQ", body);
    auto* play = make(New<TORVOCustomBtn>(form), u"Play", body);
    auto* volume = make(New<TORVOSlider>(form), u"Volume", body);
    volume->SetPosition(50);
    title->SetSource(tlsTitle);
    artist->SetSource(tlsArtist);
    timer->SetSourceFormat(nlsTimer);
    const std::initializer_list<TORVO2SkinCustomStatusElement*> shown{title, artist, timer, stars};
    for (TORVO2SkinCustomStatusElement* element : shown)
        element->SetController(controller);
    level->SetPosition(60);
    for (Integer band = 1; band <= EqualizerBandCount; ++band)
        eq->SetBand(band, Byte(50 + 40 * ((band % 4) - 1.5) / 1.5));
    eq->SetPreamp(60);

    TMyXMLDocument document;
    document.LoadFromString(settings->GetLayoutXML(0));
    box->Enabled = true;
    box->LoadFromXML(&document);

    TORVOPlaylistEntry track(u"/music/Evening Song.mp3");
    track.SetTag(etArtist, u"The Demo Band");
    controller->SetTrackDuration(320);
    controller->SetTrackPosition(187);
    controller->SetTrack(&track);
    info->SetText(u"The Demo Band - Evening Song");

    form->Show();
    auto at = [](TControl* c, Integer x, Integer y) {
        const TPoint p = c->ClientToScreen({x, y});
        return ScreenPixel(p.X, p.Y);
    };
    ASSERT_TRUE(PumpUntil([&] { return at(header, 300, 2) == 0x103060; })) << "the header panel shows";
    EXPECT_EQ(main->BoundsRect(), (TRect{10, 10, 350, 160})) << "the layout keeps the larger size of a growing window";
    EXPECT_EQ(header->BoundsRect(), (TRect{0, 0, 340, 46})) << "the top panel grows across";
    EXPECT_EQ(body->BoundsRect(), (TRect{0, 46, 340, 150}));
    EXPECT_EQ(title->Caption(), u"Evening Song");
    EXPECT_EQ(timer->Caption(), u" 03:07");
    EXPECT_EQ(timer->Width(), 60);
    // The built-in set star is gold (255, 192, 0), give or take its blending.
    const uint32_t gold = at(stars, stars->Width() / 10, stars->Height() / 2);
    const uint32_t green = (gold >> 8) & 0xFF;
    EXPECT_TRUE((gold >> 16) >= 0xF0 && green >= 0xB0 && green <= 0xD0 && (gold & 0xFF) < 0x20)
        << std::hex << gold << ": the first of three set stars";
    EXPECT_EQ(at(stars, stars->Width() * 9 / 10, stars->Height() / 2), 0x103060u) << "the fifth is empty";
    EXPECT_EQ(at(level, 20, 6), 0x30C030u) << "the gauge's full part";
    EXPECT_EQ(at(level, 120, 6), 0x808080u) << "and its empty part";
    EXPECT_EQ(at(body, 300, 80), 0xC8C8C8u);
    EXPECT_EQ(play->BoundsRect(), (TRect{8, 62, 48, 92})) << "as the skin places it";
    EXPECT_EQ(at(play, 20, 15), 0xD03030u) << "the normal frame";
    EXPECT_EQ(volume->BoundsRect(), (TRect{60, 72, 140, 84})) << "as the skin places it";
    EXPECT_EQ(at(volume, 5, 6), 0xF0A040u) << "the selection left of the thumb";
    EXPECT_EQ(at(volume, 75, 6), 0xA0A0A0u) << "the track right of it";
    X11Screenshot("v2-skin-status");
    Free(box);
    Free(form);
}

} // namespace
} // namespace v2
