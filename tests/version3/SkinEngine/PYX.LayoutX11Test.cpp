// A scene layout with skin controls painted and shown on a real X display:
// the picture a person looks at (ORVO_SCREENSHOT_DIR keeps it), and the
// screen showing each control where its place info puts it. Runs with
// ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestOwned.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"

using namespace v3;

namespace {

TPYXLayoutContainer* AddContainer(TPYXLayoutCustomItem* AParent, TPYXLayoutAlignment AAlignment, TSize AMinimal)
{
    auto* container = New<TPYXLayoutContainer>(nullptr);
    container->SetAlignment(AAlignment);
    container->SetSizeMinimal(AMinimal);
    container->SetParent(AParent);
    container->SetAlignmentLevel(AParent->Count());
    return container;
}

// A control with a one-frame skin of one colour, anchored and placed.
TPYXControl* AddControl(TPYXLayoutContainer* AContainer, TAnchors AAnchors, const TRect& AMargins, TSize ASize,
                        Cardinal AColor)
{
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(ASize.cx, ASize.cy);
    for (Integer y = 0; y < ASize.cy; ++y) {
        auto* row = static_cast<Cardinal*>(picture->ScanLine(y));
        for (Integer x = 0; x < ASize.cx; ++x)
            row[x] = AColor;
    }
    auto* control = New<TPYXControl>(nullptr);
    control->Skin()->LoadFromBitmap(picture.get());
    control->PlaceInfo()->SetAnchors(AAnchors);
    control->PlaceInfo()->SetMargins(AMargins);
    control->PlaceInfo()->SetSize(ASize);
    control->SetContainer(AContainer);
    return control;
}

} // namespace

TEST(PYXLayoutX11Test, ControlsPaintedWhereTheirContainersPlaceThem)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &NUXGraphicsUnit, &PYXLayoutUnit});
    TPYXLayout* layout = New<TPYXLayout>(nullptr);
    TPYXLayoutContainer* header = AddContainer(layout, laTop, {0, 40});
    TPYXLayoutContainer* footer = AddContainer(layout, laBottom, {0, 30});
    TPYXLayoutContainer* side = AddContainer(layout, laLeft, {80, 0});
    TPYXLayoutContainer* client = AddContainer(layout, laClient, {});
    // A button at the header's right, a bar across the footer, a square in
    // the side and one centred in the client area.
    TPYXControl* button = AddControl(header, {akTop, akRight}, {0, 8, 8, 0}, {60, 24}, 0xFFE04040);
    TPYXControl* bar = AddControl(footer, {akLeft, akTop, akRight}, {10, 10, 10, 0}, {10, 10}, 0xFF40C040);
    TPYXControl* square = AddControl(side, {akLeft, akTop}, {10, 10, 0, 0}, {60, 60}, 0xFF4080FF);
    TPYXControl* centred = AddControl(client, {}, {}, {100, 50}, 0xFFFFC040);
    layout->Realign({0, 0, 400, 240});

    TTestSurface sample(400, 240);
    sample.Fill(Argb(0xFF, 0x28, 0x30, 0x40));
    TCanvas canvas;
    canvas.SetHandle(sample.DC);
    layout->Paint(&canvas);
    canvas.SetHandle(0);

    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);
    X11Screenshot("v3-layout-controls");

    struct {
        TPYXControl* Control;
        TRect Want;
        Cardinal Color;
    } cases[] = {
        {button, {332, 8, 392, 32}, 0xE04040},
        {bar, {10, 220, 390, 230}, 0x40C040},
        {square, {10, 50, 70, 110}, 0x4080FF},
        {centred, {190, 100, 290, 150}, 0xFFC040},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Control->Bounds(), c.Want);
        EXPECT_EQ(ScreenPixel(100 + c.Want.Left + 2, 100 + c.Want.Top + 2), c.Color);
        EXPECT_EQ(ScreenPixel(100 + c.Want.Right + 1, 100 + c.Want.Bottom - 2), 0x283040u) << "the background";
    }
    Free(layout);
    StopUnits();
}
