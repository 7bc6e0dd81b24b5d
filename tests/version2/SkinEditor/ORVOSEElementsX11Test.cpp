// The designable elements on a real display: a button and its clone, the
// demo equalizer curve and spectrum, a selected cover art and a number label
// made from the object menu for what the pointer selected.
// ctest runs it as part of V2SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include "platform/vcl/Menus.h"
#include "tests/support/X11TestInput.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEElementsButtons.h"
#include "version2/SkinEditor/ORVOSEElementsDisplays.h"
#include "version2/SkinEditor/ORVOSEElementsText.h"

namespace v2 {
namespace {

// Input and painting at a person's pace.
void Pace(Integer AMilliseconds)
{
    for (Integer i = 0; i < AMilliseconds / 10; ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }
}

// Within a step of each channel: blending a picture rounds down.
bool Near(uint32_t APixel, uint32_t AColour)
{
    for (Integer shift = 0; shift < 24; shift += 8)
        if (std::abs(Integer((APixel >> shift) & 0xFF) - Integer((AColour >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

// The designer's selection shown, as the main window repaints it.
class TRepaintingDesigner : public TTestDesigner {
public:
    void SetSelected(IORVOSESkinObject* AObject) override
    {
        IORVOSESkinObject* before = GetSelected();
        TTestDesigner::SetSelected(AObject);
        for (IORVOSESkinObject* object : {before, AObject})
            if (object)
                object->Invalidate();
    }
};

class V2ElementsX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        if (!IsSkipped())
            StartUnits({&DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit, &ORVOSEDesignerUnit,
                        &ORVOSEElementsUnit});
    }
};

TEST_F(V2ElementsX11Test, DesignableElementsShowTheirDemoContent)
{
    TRepaintingDesigner designer;
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 420, 220);
    form->SetCaption(u"Main window");
    form->SetColor(0x808080);
    auto* panel = New<TORVOPanel>(form);
    panel->SetName(u"TopPanel");
    panel->SetParent(form);
    FillTexture(panel->Texture(), 400, 200, TColor(0x303030));

    auto* play = New<TORVOSEBtnEx>(form);
    play->SetName(u"PlayBtn");
    play->SetParent(panel);
    SetPicture(play->Image(), 4 * 24, 16, [](Integer, Integer) { return 0xFFD03030u; });
    play->SetBounds(10, 10, 24, 16);
    auto* clone = play->MakeClone(MakeUniqueCloneName(play->Name()), nullptr);

    auto* eq = New<TORVOSEEqualizerDisplay>(form);
    eq->SetName(u"EquaDisplay");
    eq->SetParent(panel);
    FillTexture(eq->Texture(), 180, 60, TColor(0x000000));
    eq->SetBounds(60, 10, 180, 60);
    eq->CurveColor = TColor(0x00FF00);
    eq->LineColor = TColor(0x808080);

    auto* spectrum = New<TORVOSESpectrum>(form);
    spectrum->SetName(u"Spectrum");
    spectrum->SetParent(panel);
    FillTexture(spectrum->Background(), 130, 40, TColor(0x101010));
    spectrum->SetBounds(260, 10, 0, 0);
    spectrum->SizeToBackground();
    spectrum->ColumnColor = TColor(0x00C0FF);
    spectrum->PeakColor = TColor(0xFFFFFF);
    spectrum->PeakCount = 13;
    spectrum->Seed(3);

    auto* cover = New<TORVOSECoverArtDisplay>(form);
    cover->SetName(u"Cover");
    cover->SetParent(panel);
    SetPicture(cover->Image(), 60, 60, [](Integer, Integer) { return 0xFF406080u; });
    cover->SetBounds(10, 90, 60, 60);
    cover->Offsets = TRect{5, 5, 5, 5};

    auto* title = New<TORVOSETextLabel>(form);
    title->SetName(u"Title");
    title->SetParent(panel);
    title->SetSource(tlsTitle);
    title->Font()->SetColor(TColor(0xFFFFFF));
    title->SetBounds(90, 90, 120, 16);

    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->HandleAllocated() && panel->HandleAllocated(); }));
    Pace(300);

    // The clone shows its source's picture 4 pixels right and down.
    const TPoint clonePixel = clone->ClientToScreen({22, 14});
    const TPoint sourceGap = play->ClientToScreen({1, 1});
    EXPECT_EQ(ScreenPixel(clonePixel.X, clonePixel.Y), 0xD03030u);
    EXPECT_EQ(ScreenPixel(sourceGap.X, sourceGap.Y), 0xD03030u);

    // The demo curve: band 9 of 18 sits on the middle line's level.
    Integer curve = 0;
    for (Integer y = 0; y < 60; ++y)
        for (Integer x = 0; x < 180; x += 3) {
            const TPoint p = eq->ClientToScreen({x, y});
            curve += ScreenPixel(p.X, p.Y) == 0x00FF00u;
        }
    EXPECT_GT(curve, 20) << "the curve of the demo bands";

    // Columns of the spectrum move with every paint.
    Integer columns = 0;
    for (Integer x = 0; x < 130; ++x) {
        const TPoint p = spectrum->ClientToScreen({x, 39});
        columns += ScreenPixel(p.X, p.Y) == 0xFFC000u;
    }
    EXPECT_GT(columns, 0);

    // The pointer selects the cover: its offsets show as a red frame.
    const TPoint onCover = cover->ClientToScreen({30, 30});
    X11TestClickAt(onCover.X, onCover.Y);
    ASSERT_TRUE(PumpUntil([&] { return designer.GetSelected() == static_cast<IORVOSESkinObject*>(cover); }));
    Pace(200);
    const TPoint frame = cover->ClientToScreen({5, 30});
    EXPECT_EQ(ScreenPixel(frame.X, frame.Y), 0xFF0000u);

    // The object menu makes a bitrate label in the cover's container.
    RegisterComponentInfos();
    auto* menu = New<TPopupMenu>(form);
    AddComponentInfoItems(menu->Items());
    TMenuItem* numeric = menu->Items()->Items(3);
    numeric->Items(0)->Click();
    auto* bitrate = dynamic_cast<TORVOSENumLabel*>(VirtualObjects()->FindByName(u"NumLabelClone1"));
    ASSERT_TRUE(bitrate);
    EXPECT_EQ(bitrate->Parent(), panel);
    bitrate->SetBounds(300, 90, 0, 0);
    Pace(300);
    Integer ink = 0;
    for (Integer x = 0; x < bitrate->Width(); ++x)
        for (Integer y = 0; y < bitrate->Height(); ++y) {
            const TPoint p = bitrate->ClientToScreen({x, y});
            ink += Near(ScreenPixel(p.X, p.Y), 0x78E6FFu);
        }
    EXPECT_GT(ink, 10) << "the default digits show the demo bitrate";
    X11TestClickAt(onCover.X, onCover.Y);
    ASSERT_TRUE(PumpUntil([&] { return designer.GetSelected() == static_cast<IORVOSESkinObject*>(cover); }));
    Pace(200);
    X11Screenshot("v2-designable-elements");
    // Custom elements go before their frame, as clearing the design does.
    VirtualObjects()->Clear();
    Free(form);
}

} // namespace
} // namespace v2
