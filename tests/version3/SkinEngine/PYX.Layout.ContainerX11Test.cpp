// Layout textures, a tabbed group and a docked form's picture painted into a
// scene layout and shown on a real X display: the picture a person looks at
// (ORVO_SCREENSHOT_DIR keeps it), and the screen showing the texture frame
// the pin chose, only the active page, and the docked form at its site.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestOwned.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEngine/PYX.LayoutItemsTestSupport.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"

using namespace v3;

namespace {

// Frames of one colour each, side by side.
void LoadFrames(TNUXSkinImage* AImage, TSize AFrame, std::initializer_list<Cardinal> AColors)
{
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(AFrame.cx * Integer(AColors.size()), AFrame.cy);
    for (Integer y = 0; y < AFrame.cy; ++y) {
        auto* row = static_cast<Cardinal*>(picture->ScanLine(y));
        for (Integer x = 0; x < picture->Width(); ++x)
            row[x] = AColors.begin()[x / AFrame.cx];
    }
    AImage->LoadFromBitmap(picture.get());
    AImage->SetFrameCount(Integer(AColors.size()));
}

template <class T>
T* AddItem(TPYXLayoutCustomItem* AParent, const UnicodeString& AName, TPYXLayoutAlignment AAlignment, TSize AMinimal)
{
    T* item = New<T>();
    item->SetName(AName);
    item->SetAlignment(AAlignment);
    item->SetSizeMinimal(AMinimal);
    item->SetParent(AParent);
    item->SetAlignmentLevel(AParent->Count());
    return item;
}

} // namespace

TEST(PYXLayoutItemsX11Test, TexturesTheActivePageAndADockedForm)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit,
                &PYXBindingUnit, &PYXLayoutUnit});
    TOwned<TForm> scene(New<TForm>(nullptr, 0));
    scene->SetBorderStyle(bsNone);
    scene->SetPosition(poDesigned);
    scene->SetBounds(100, 100, 400, 240);
    scene->HandleNeeded();
    TPYXLayout* layout = New<TPYXLayout>(scene.get());
    // A header texture showing its second frame, a group of two pages at the
    // left with the second active, a dock site at the right.
    auto* header = AddItem<TPYXLayoutTexture>(layout, u"Header", laTop, {0, 40});
    LoadFrames(header->Texture(), {40, 40}, {0xFF803030, 0xFF30A050});
    header->SetTextureState(1);
    auto* group = AddItem<TPYXLayoutTabbedGroup>(layout, u"Pages", laLeft, {120, 0});
    auto* first = AddItem<TPYXLayoutContainer>(group, u"First", laClient, {});
    LoadFrames(first->Texture(), {10, 10}, {0xFFE0E040});
    auto* second = AddItem<TPYXLayoutContainer>(group, u"Second", laClient, {});
    LoadFrames(second->Texture(), {10, 10}, {0xFF4080FF});
    group->SetActivePage(1);
    auto* site = AddItem<TPYXLayoutDockSite>(layout, u"Site", laRight, {});
    // The rest, so that the layout takes the whole window.
    AddItem<TPYXLayoutContainer>(layout, u"Rest", laClient, {});
    TOwned<TPYXDockableTestForm> docked(New<TPYXDockableTestForm>(nullptr));
    docked->SetName(u"Docked");
    site->SetForm(docked.get());
    site->BeginDockPreview();
    site->EndDockPreview();
    site->DockControl(docked.get());
    docked->Show();
    PumpFor(100);
    ASSERT_TRUE(site->Visible());
    // A site that came into view takes its size in a second pass, as the
    // scene's posted realign gives it.
    for (Integer pass = 0; pass < 3 && !layout->State().Contains(lisCalculated); ++pass)
        layout->Realign({0, 0, 400, 240});
    ASSERT_TRUE(layout->State().Contains(lisCalculated));

    TTestSurface sample(400, 240);
    sample.Fill(Argb(0xFF, 0x28, 0x30, 0x40));
    TCanvas canvas;
    canvas.SetHandle(sample.DC);
    layout->Paint(&canvas);
    canvas.SetHandle(0);

    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);
    X11Screenshot("v3-layout-items");

    EXPECT_EQ(ScreenPixel(100 + 200, 100 + 20), 0x30A050u) << "the header's second frame";
    EXPECT_EQ(ScreenPixel(100 + 60, 100 + 140), 0x4080FFu) << "the active page";
    const TRect r = site->Bounds();
    EXPECT_EQ(r.Width(), 60);
    EXPECT_EQ(ScreenPixel(100 + r.Left + 30, 100 + r.Top + 30), 0xFF0000u) << "the docked form";
    EXPECT_EQ(ScreenPixel(100 + r.Left - 20, 100 + r.Top + 30), 0x283040u) << "the background";
    site->SetForm(nullptr);
    Free(layout);
    docked.reset();
    scene.reset();
    StopUnits();
}
