// The texture editor's guides: kept inside the picture, and found under the
// pointer in their order; the dialog run modally and driven by the pointer,
// the keys, the file dialogs and the clipboard.
#include "version2/SkinEditor/ORVOSETextureEditor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ole/Clipboard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Backend.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestFolder.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEProperties.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoGDIPlus.h"
#include "version2/Toolkit/DrelvoLabel.h"

namespace v2 {
namespace {

// Two functions are tested first with tables, one clamping the margins and one finding the guide
// at a point. The modal dialog tests then work through a script: Run stores the steps, the edit
// call opens the dialog and does not return until it closes, and the idle handler runs the steps
// meanwhile. A step reaches the dialog through Dialog() and has to end it with Enter or Esc. The
// result and the element's picture are checked afterwards. File and message dialogs are answered
// by presenters, which are global and are removed again.
TEST(V2TextureGuidesTest, MarginsStayInsideThePicture)
{
    // Left and top are brought into range first, and right and bottom get at most what is left
    // over. In the third case 100 - 70 leaves 30 of the 50 asked for; in the fourth 50 - 40 leaves
    // 10 of 30. Negative values become 0.
    struct TCase {
        TRect Margins, Clamped;
    };
    // A picture of 100 x 50; fields are left, top, right, bottom.
    const TCase cases[] = {
        {{10, 5, 20, 5}, {10, 5, 20, 5}},
        {{120, 0, 0, 0}, {100, 0, 0, 0}},    // left stops at the right edge
        {{70, 0, 50, 0}, {70, 0, 30, 0}},    // left + right never exceed the width
        {{0, 40, 0, 30}, {0, 40, 0, 10}},    // top + bottom never exceed the height
        {{-5, -1, -3, -2}, {0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        const TRect got = ClampMargins(c.Margins, 100, 50);
        EXPECT_EQ(got, c.Clamped) << c.Margins.Left << "," << c.Margins.Top << "," << c.Margins.Right << ","
                                  << c.Margins.Bottom;
    }
    EXPECT_EQ(ClampMargins({10, 10, 10, 10}, 0, 0), (TRect{0, 0, 0, 0})) << "an empty picture";
}

TEST(V2TextureGuidesTest, LaterGuidesOverrideEarlierOnesAndHiddenPartsHaveNone)
{
    const TSize size{100, 50};
    // On 100 x 50 these put the guides near x = 10 and 90 and y = 10 and 40.
    const TRect margins{10, 10, 10, 10};
    // The left tile covers x from 0 to 30 and the right one from 60 to 90, so x = 45 lies in
    // neither.
    const TORVOTileSpans spans{0, 30, 60, 30};
    const TORVOTextureParts all{true, true, true};
    // Parts are in the order view parameters, tile spans, margins. Switching a part off uncovers
    // what lies beneath: (12, 25) is the left margin guide with all parts on, the left tile
    // without margins, and nothing without any part.
    struct TCase {
        TPoint At;
        TORVOTextureParts Parts;
        TORVOTextureGuide Hit;
    };
    const TCase cases[] = {
        {{20, 25}, all, tgLeftTile},
        {{70, 25}, all, tgRightTile},
        {{45, 25}, all, tgNone},
        {{12, 25}, all, tgLeftMargin},       // 2 pixels of slack, over the left tile
        {{50, 8}, all, tgTopMargin},
        {{91, 25}, all, tgRightMargin},
        {{50, 41}, all, tgBottomMargin},
        {{10, 40}, all, tgBottomMargin},     // the left and bottom guides cross: bottom is tested last
        {{10, 10}, all, tgLeftMargin},       // left after top
        {{90, 40}, all, tgBottomMargin},
        {{97, 47}, all, tgSizeGrip},         // the grip overrides everything
        {{97, 47}, {false, true, true}, tgNone},   // no grip without the view parameters
        {{12, 25}, {true, true, false}, tgLeftTile},
        {{12, 25}, {}, tgNone},              // a plain picture: no guides, no grip
        {{99, 49}, {}, tgNone},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HitTestGuides(c.At, size, margins, spans, c.Parts), c.Hit) << c.At.X << "," << c.At.Y;
}

// --- The dialog ------------------------------------------------------------------

class V2TextureDialogTest : public TElementsTest {
protected:
    void SetUp() override
    {
        TElementsTest::SetUp();
        // The application calls this when it has nothing to do, also inside the dialog's modal
        // loop, which is how steps run while the test is waiting.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        FillTexture(&Picture, 100, 50, TColor(0x00FF00));
        // The clipboard is shared between tests, and a bitmap left by one would spoil the check
        // that pasting from an empty clipboard does nothing.
        if (OpenClipboard(0)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    void TearDown() override
    {
        // The handler points at Script, which goes with the fixture, so it is taken off before
        // that.
        Application->SetOnIdle({});
        SetFileNamePresenter({});
        TElementsTest::TearDown();
    }
    // Nothing runs here; the steps wait for the next idle call. The counters are set back so that
    // the checks on them see this script alone.
    void Run(std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }
    static void Ctrl(UINT AKey)
    {
        Headless().PressKey(VK_CONTROL);
        Headless().TypeKey(AKey);
        Headless().ReleaseKey(VK_CONTROL);
        Pump();
    }
    static TORVOBitmapProperty* Dialog() { return TDialogScript::Modal<TORVOBitmapProperty>(); }
    // A point of the picture on the screen.
    static TPoint OnImage(Integer X, Integer Y) { return At(Dialog()->Image(), X, Y); }
    // Takes the place of the file dialog for loading and saving alike: it answers with this path
    // and filter row as if the user had accepted. Path and row are captured by value because the
    // presenter is called after this method has returned. Rows count from 1.
    void ChooseFile(const UnicodeString& APath, Integer AFilter = 1)
    {
        SetFileNamePresenter([APath, AFilter](const TFileNameRequest&, std::vector<UnicodeString>& APaths,
                                              Integer& AFilterIndex) {
            APaths = {APath};
            AFilterIndex = AFilter;
            return true;
        });
    }
    // The property refers to the fixture's Picture, so an accepted dialog changes Picture itself.
    // The margins of 10 fit its 100 x 50.
    TOwned<TORVOSETextureProperty> Property(Byte AOptions)
    {
        TOwned<TORVOSETextureProperty> property(New<TORVOSETextureProperty>(u"Skin", &Picture, AOptions, nullptr));
        property->Margins = {10, 10, 10, 10};
        return property;
    }

    TORVOTexture Picture;
    TDialogScript Script;
    TTestFolder Folder;
};

TEST_F(V2TextureDialogTest, OptionBitsShowTheirPartsAndATextureWarnsOfNoAlpha)
{
    struct TCase {
        Byte Options;
        TORVOTextureParts Parts;
    };
    const TCase cases[] = {
        {0, {}},
        {tpoViewParams, {true, false, false}},
        {tpoViewParams | tpoTileParams | tpoMargins, {true, true, true}},
        {tpoMargins, {false, false, true}},
    };
    for (const TCase& c : cases) {
        auto property = Property(c.Options);
        auto* dialog = New<TORVOBitmapProperty>(nullptr);
        dialog->LoadTextureProperty(property.get());
        const TORVOTextureParts parts = dialog->Parts();
        EXPECT_EQ(parts.ViewParams, c.Parts.ViewParams) << int(c.Options);
        EXPECT_EQ(parts.TileParams, c.Parts.TileParams) << int(c.Options);
        EXPECT_EQ(parts.Margins, c.Parts.Margins) << int(c.Options);
        EXPECT_TRUE(dialog->Warning()->Visible()) << "a texture has no alpha";
        EXPECT_EQ(dialog->SizeLabel()->Caption(), u"Size (100 x 50)");
        EXPECT_EQ(dialog->Caption(), u"Bitmap Property");
        Free(dialog);
    }

    TORVOSkinBmp32 bitmap;
    bitmap.SetSize(20, 10);
    TOwned<TORVOSETextureProperty> skin(New<TORVOSETextureProperty>(u"Skin", &bitmap, 7, nullptr));
    auto* dialog = New<TORVOBitmapProperty>(nullptr);
    dialog->LoadTextureProperty(skin.get());
    EXPECT_TRUE(dialog->UseAlpha());
    EXPECT_FALSE(dialog->Warning()->Visible());
    EXPECT_FALSE(dialog->Parts().TileParams) << "a 32-bit picture has no tile spans";
    EXPECT_EQ(dialog->Image()->Width(), 20);
    Free(dialog);
}

TEST_F(V2TextureDialogTest, WithoutOptionBitsThereIsNoGripAndNoGuideToTake)
{
    auto property = Property(0);
    Run({[&] {
        ASSERT_TRUE(Dialog());
        // This would take the grip if the view parameters were on, as (97, 47) does in the table
        // above.
        Press(OnImage(97, 47));
        EXPECT_EQ(Dialog()->DragKind(), tgNone) << "no grip";
        Release(OnImage(99, 49));
        // The left margin is 10, so its guide would be under this point if margins were shown.
        Press(OnImage(10, 25));
        EXPECT_EQ(Dialog()->DragKind(), tgNone) << "no guide";
        Release(OnImage(10, 25));
        Headless().TypeKey(VK_ESCAPE);
        Pump();
    }});
    RegisterTexturePropertyEditor();
    EXPECT_FALSE(PropertyEditors()->Edit(property.get())) << "kind 7 opens the dialog";
    // The registry is shared, so the editor is taken out again for the tests that follow.
    PropertyEditors()->Unregister(pkTexture);
    // A false result alone would not show that the dialog had opened and been cancelled; the step
    // count does.
    EXPECT_EQ(Script.Next, 1u) << "the dialog ran";
    EXPECT_FALSE(Script.RanOut) << "Esc cancels";
}

TEST_F(V2TextureDialogTest, TheLeftGuideStopsAtTheEdgeAndWaitsForThePointer)
{
    auto property = Property(tpoViewParams | tpoMargins);
    Run({[&] {
        Advance(1000);
        Press(OnImage(10, 25));
        ASSERT_EQ(Dialog()->DragKind(), tgLeftMargin);
        // One pixel at a time with a pump after each, so the dialog handles each move by itself.
        // The pointer ends 10 pixels past the right edge.
        for (Integer x = 11; x <= 110; ++x) {
            MoveTo(OnImage(x, 25));
            Pump();
        }
        EXPECT_EQ(Dialog()->Margins(), (TRect{100, 10, 0, 10})) << "left + right never exceed the width";
        EXPECT_EQ(Dialog()->MarginSpin(2)->Value(), 0);
        for (Integer x = 109; x >= 100; --x) {
            MoveTo(OnImage(x, 25));
            Pump();
        }
        EXPECT_EQ(Dialog()->Margins().Left, 100) << "the guide stays put while the pointer comes back";
        for (Integer x = 99; x >= 80; --x) {
            MoveTo(OnImage(x, 25));
            Pump();
        }
        EXPECT_EQ(Dialog()->Margins().Left, 80) << "and follows it once over the guide";
        Release(OnImage(80, 25));
        EXPECT_EQ(Dialog()->DragKind(), tgNone);

        // The right guide (inner right - 1 = 100 - 0 - 1) dragged left stops at left + right = width.
        DragBy(OnImage(99, 25), -60, 0);
        // Left keeps its 80 this time, so 60 pixels of drag leave the right margin at 100 - 80 =
        // 20.
        EXPECT_EQ(Dialog()->Margins().Right, 20);
        Headless().TypeKey(VK_RETURN);
        Pump();
    }});
    ASSERT_TRUE(EditTextureProperty(property.get()));
    EXPECT_EQ(property->Margins, (TRect{80, 10, 20, 10}));
    EXPECT_EQ(Picture.Margins, (TRect{80, 10, 20, 10})) << "applied to the picture";
}

TEST_F(V2TextureDialogTest, TheGripGrowsTheCanvasAndLettingGoTakesItBack)
{
    auto property = Property(tpoViewParams | tpoMargins);
    Run({[&] {
        Advance(1000);
        // The grip is taken 3 pixels inside the corner, and the canvas grows by the distance
        // moved, so 30 pixels give 130 x 80.
        Press(OnImage(97, 47));
        ASSERT_EQ(Dialog()->DragKind(), tgSizeGrip);
        for (Integer d = 1; d <= 30; ++d) {
            MoveTo(OnImage(97 + d, 47 + d));
            Pump();
        }
        EXPECT_EQ(Dialog()->Image()->Width(), 130);
        EXPECT_EQ(Dialog()->Image()->Height(), 80);
        // Ends 20 pixels inside the starting point, where the canvas would be 80 x 30 if it
        // followed.
        for (Integer d = 29; d >= -20; --d) {
            MoveTo(OnImage(97 + d, 47 + d));
            Pump();
        }
        EXPECT_EQ(Dialog()->Image()->Width(), 100) << "never below the picture";
        Release(OnImage(77, 27));
        EXPECT_EQ(Dialog()->Image()->Height(), 50);
        Headless().TypeKey(VK_ESCAPE);
        Pump();
    }});
    EXPECT_FALSE(EditTextureProperty(property.get()));
}

TEST_F(V2TextureDialogTest, TheRightTileSpanStartsNoEarlierThanTheLeftOneEnds)
{
    auto property = Property(tpoViewParams | tpoTileParams);
    Run({[&] {
        // The left span ends at 10 + 50 = 60, so a right span asked for at 40 is moved to 60 and
        // keeps its width of 20, as 60 + 20 fits into 100.
        Dialog()->SetTileSpans({10, 50, 40, 20});
        EXPECT_EQ(Dialog()->TileSpans(), (TORVOTileSpans{10, 50, 60, 20}));
        EXPECT_EQ(Dialog()->TileSpin(2)->Value(), 60) << "the spin box shows the clamped value";
        // From 60 there are 100 - 60 = 40 pixels left, so 90 becomes 40.
        Dialog()->TileSpin(3)->SetValue(90);
        EXPECT_EQ(Dialog()->TileSpans().TileRightWidth, 40) << "an edit is clamped too";
        Dialog()->StretchBox()->SetItemIndex(1);
        Headless().TypeKey(VK_RETURN);
        Pump();
    }});
    ASSERT_TRUE(EditTextureProperty(property.get()));
    EXPECT_EQ(Picture.TileSpans(), (TORVOTileSpans{10, 50, 60, 40}));
    EXPECT_EQ(Picture.StretchMode, 1);
}

TEST_F(V2TextureDialogTest, AJpegLoadsAs32BitsAndTheSaveFilterDecidesTheExtension)
{
    TBitmap source;
    source.SetPixelFormat(pf24bit);
    source.SetSize(30, 20);
    source.Canvas()->Brush()->SetColor(TColor(0x0000FF));
    source.Canvas()->FillRect({0, 0, 30, 20});
    ASSERT_TRUE(TDrelvoGDIPlusImage(&source, true).SaveToFile(Folder.Path("photo.jpg"), gfJPEG));

    auto property = Property(tpoViewParams | tpoMargins);
    Run({[&] {
        ChooseFile(Folder.Path("photo.jpg"));
        Dialog()->LoadButton()->Click();
        EXPECT_EQ(Dialog()->Texture()->PixelFormat(), pf32bit);
        EXPECT_EQ(Dialog()->SizeLabel()->Caption(), u"Size (30 x 20)");
        // Margins of 10 still fit into 30 x 20, since 10 + 10 is no more than either side, so
        // loading leaves them alone.
        EXPECT_EQ(Dialog()->Margins(), (TRect{10, 10, 10, 10}));

        // Row 2 is BMP and row 1 PNG, each used with the other's extension: this save makes
        // copy.bmp and the next one copy.png.
        ChooseFile(Folder.Path("copy.png"), 2);
        Dialog()->SaveButton()->Click();
        ChooseFile(Folder.Path("copy.bmp"), 1);
        Dialog()->SaveButton()->Click();
        Headless().TypeKey(VK_ESCAPE);
        Pump();
    }});
    EXPECT_FALSE(EditTextureProperty(property.get()));
    EXPECT_EQ(Picture.Width(), 100) << "Cancel after loading keeps the element's picture";

    std::ifstream bmp(Folder.Native("copy.bmp"), std::ios::binary);
    char magic[2] = {};
    bmp.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM") << "the BMP filter writes a .bmp";
    std::ifstream png(Folder.Native("copy.png"), std::ios::binary);
    char signature[4] = {};
    // A PNG file starts with one byte before its three letters, so the comparison skips it.
    png.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << "the PNG filter under a .bmp name writes a .png";
}

// The filter row gives the name its extension before the overwrite question,
// which is about the file that would be replaced.
TEST_F(V2TextureDialogTest, TheOverwriteQuestionIsAboutTheNameTheFilterRowGives)
{
    std::ofstream(Folder.Native("pic.bmp"), std::ios::binary) << "old";
    std::vector<UnicodeString> questions;
    TModalResult answer = mrNo;
    // Stands in for the message box, keeping its text and replying with whatever answer holds at
    // the time; answer is captured by reference, so a step can turn No into Yes between two saves.
    TCustomTaskDialog::SetPresenter([&](TCustomTaskDialog* ADialog, HWND) {
        questions.push_back(ADialog->Text());
        ADialog->SetModalResult(answer);
        return true;
    });
    auto property = Property(tpoViewParams);
    Run({[&] {
        ChooseFile(Folder.Path("pic.png"), 2);
        Dialog()->SaveButton()->Click();
        answer = mrYes;
        ChooseFile(Folder.Path("pic"), 2);
        Dialog()->SaveButton()->Click();
        Headless().TypeKey(VK_ESCAPE);
        Pump();
    }});
    EXPECT_FALSE(EditTextureProperty(property.get()));
    // The presenter refers to this test's local variables, so it is removed before they go and
    // before a failed ASSERT can end the test.
    TCustomTaskDialog::SetPresenter({});
    ASSERT_EQ(questions.size(), 2u);
    for (const UnicodeString& question : questions)
        EXPECT_NE(question.find(u"\"pic.bmp\" already exists"), UnicodeString::npos);
    EXPECT_FALSE(std::ifstream(Folder.Native("pic.png")).good());
    std::ifstream bmp(Folder.Native("pic.bmp"), std::ios::binary);
    char magic[2] = {};
    bmp.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM") << "replaced once the user said yes";
}

TEST_F(V2TextureDialogTest, AnElementsPictureLoadedShowsInItsColours)
{
    TBitmap source;
    source.SetPixelFormat(pf24bit);
    source.SetSize(30, 20);
    // Blue is the highest colour byte of a TColor: 0xCC6633 has blue CC, green 66 and red 33,
    // which the screen gives back as 0x3366CC.
    source.Canvas()->Brush()->SetColor(TColor(0xCC6633));
    source.Canvas()->FillRect({0, 0, 30, 20});
    ASSERT_TRUE(TDrelvoGDIPlusImage(&source, true).SaveToFile(Folder.Path("blue.png"), gfPNG));

    // An element's 32-bit picture: the dialog draws it by its alpha.
    TORVOSkinBmp32 picture;
    // The picture is still empty, so the width of 30 checked at the end can only come from the
    // loaded file.
    TOwned<TORVOSETextureProperty> property(New<TORVOSETextureProperty>(u"Skin", &picture, tpoMargins, nullptr));
    Run({[&] {
        ChooseFile(Folder.Path("blue.png"));
        Dialog()->LoadButton()->Click();
        TORVOTexture* texture = Dialog()->Texture();
        ASSERT_EQ(texture->Width(), 30);
        Pump();
        // The canvas shows it as it is, not greyed.
        const TPoint at = Dialog()->Image()->ClientToScreen({15, 10});
        std::vector<uint32_t> shown;
        // The right and bottom edges are not part of a RECT, so this captures exactly one pixel.
        ASSERT_TRUE(WindowBackend().CaptureScreen(RECT{at.X, at.Y, at.X + 1, at.Y + 1}, shown));
        EXPECT_EQ(shown.at(0) & 0xFFFFFF, 0x3366CCu);
        Headless().TypeKey(VK_RETURN);
        Pump();
    }});
    EXPECT_TRUE(EditTextureProperty(property.get()));
    EXPECT_EQ(picture.Width(), 30);
}

TEST_F(V2TextureDialogTest, AnUnreadableFileOrAFailedWriteIsReportedAndThePictureKept)
{
    std::ofstream(Folder.Native("broken.png"), std::ios::binary) << "not a picture";
    std::vector<UnicodeString> messages;
    TCustomTaskDialog::SetPresenter([&](TCustomTaskDialog* ADialog, HWND) {
        messages.push_back(ADialog->Text());
        ADialog->SetModalResult(mrOk);
        return true;
    });
    auto property = Property(tpoViewParams);
    Run({[&] {
        ChooseFile(Folder.Path("broken.png"));
        Dialog()->LoadButton()->Click();
        EXPECT_EQ(Dialog()->Texture()->Width(), 100);
        // The test makes no folder named missing, so the file cannot be created.
        ChooseFile(Folder.Path("missing/copy.bmp"), 2);
        Dialog()->SaveButton()->Click();
        Headless().TypeKey(VK_ESCAPE);
        Pump();
    }});
    EXPECT_FALSE(EditTextureProperty(property.get()));
    TCustomTaskDialog::SetPresenter({});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(u"broken.png"), UnicodeString::npos);
    EXPECT_NE(messages[1].find(u"copy.bmp"), UnicodeString::npos) << "a failed write is reported too";
}

TEST_F(V2TextureDialogTest, CopyDeleteAndPasteGoThroughTheClipboardsBitmap)
{
    auto property = Property(tpoViewParams);
    Run({[&] {
        Dialog()->PastePicture();
        EXPECT_EQ(Dialog()->Texture()->Width(), 100) << "no bitmap on the clipboard: nothing";
        Ctrl('C');
        Pump();
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
        // Deleting empties the dialog's picture; the copy is on the clipboard by now and comes
        // back with Ctrl+V.
        Dialog()->DeleteButton()->Click();
        EXPECT_TRUE(Dialog()->Texture()->Empty());
        EXPECT_FALSE(Dialog()->SaveButton()->Enabled());
        EXPECT_FALSE(Dialog()->CopyButton()->Enabled());
        EXPECT_EQ(Dialog()->SizeLabel()->Caption(), u"Size (0 x 0)");
        Ctrl('V');
        Pump();
        EXPECT_EQ(Dialog()->SizeLabel()->Caption(), u"Size (100 x 50)");
        EXPECT_TRUE(Dialog()->DeleteButton()->Enabled());
        Headless().TypeKey(VK_RETURN);
        Pump();
    }});
    ASSERT_TRUE(EditTextureProperty(property.get()));
    ASSERT_EQ(Picture.Width(), 100);
    BITMAPINFOHEADER header;
    TMyPixels pixels;
    ASSERT_TRUE(GetBitmapPixels(Picture.Handle(), 100, 50, header, pixels));
    // The picture was filled with pure green, and after the trip through the clipboard its first
    // pixel is still that.
    EXPECT_EQ(pixels[0].rgbGreen, 255);
    EXPECT_EQ(pixels[0].rgbRed, 0);
}

} // namespace
} // namespace v2
