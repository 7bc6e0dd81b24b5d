// The texture editor on a real display, looked at in a screenshot: the
// picture with its red guides, the frames, hit-test and size controls.
// ctest runs it in the entry V3SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/vcl/ExtCtrls.h"
#include "tests/support/ScreenPixel.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"

namespace v3 {
namespace {

class ORVOSETextureEditorX11Test : public TV3ControlsX11Test {};

TEST_F(ORVOSETextureEditorX11Test, ThePictureShowsItsGuides)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(120, 60);
    for (Integer y = 0; y < 60; ++y) {
        auto* row = static_cast<RGBQUAD*>(bitmap.ScanLine(y));
        for (Integer x = 0; x < 120; ++x)
            row[x] = RGBQUAD{0, 0xC0, 0, 255};
    }
    TNUXSkinImage image(iafOriginal);
    image.LoadFromBitmap(&bitmap);
    image.SetMargins({20, 10, 30, 15});
    auto* editor = New<TORVOSESkinImagePropertyEditor>(nullptr);
    editor->LoadImage(&image);
    editor->SetPosition(poDesigned);
    editor->SetBounds(60, 60, 660, 560);
    editor->Show();
    const TPoint origin = editor->Preview()->ClientToScreen(TPoint{0, 0});
    bool shown = false;
    for (int i = 0; i < 300 && !shown; ++i) {
        Application->ProcessMessages();
        usleep(10000);
        shown = ScreenPixel(origin.X + 5, origin.Y + 30) == 0x00C000u;
    }
    ASSERT_TRUE(shown) << "the picture is drawn";
    EXPECT_EQ(ScreenPixel(origin.X + 20, origin.Y + 30), 0xFF0000u) << "the left margin";
    EXPECT_EQ(ScreenPixel(origin.X + 89, origin.Y + 30), 0xFF0000u) << "the right margin";
    EXPECT_EQ(ScreenPixel(origin.X + 60, origin.Y + 10), 0xFF0000u) << "the top margin";
    EXPECT_EQ(ScreenPixel(origin.X + 60, origin.Y + 44), 0xFF0000u) << "the bottom margin";
    usleep(300000);
    X11Screenshot("v3-texture-editor");
    Free(editor);
}

} // namespace
} // namespace v3
