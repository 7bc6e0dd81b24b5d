// The texture editor: its guides and their hit priorities, the clamping of
// margins and tile sections, frames and Optimize, the clipboard, the size
// mode that OK stores, dragging a guide, and what it keeps for the program.
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ole/Clipboard.h"
#include "platform/vcl/Dialogs.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/DialogScript.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.DropDown.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

// A skin image and a style's texture, as the skin engine's objects publish them.
class TTextureRowsTestObject : public TComponent {
    DECLARE_CLASS(TTextureRowsTestObject, TComponent)
public:
    using TComponent::TComponent;
    // FTexture is not freed here because it belongs to FStyle, which handed it out.
    ~TTextureRowsTestObject() override
    {
        Free(FPicture);
        Free(FStyle);
    }
    TNUXSkinImage* FPicture = New<TNUXSkinImage>();
    TNUXStyleContent* FStyle = New<TNUXStyleContent>(nullptr);
    // Members are initialised in the order they are declared, so FStyle has to stay above this
    // line.
    TNUXTexture* FTexture = FStyle->GetTexture(0);
};

} // namespace v3

IMPLEMENT_CLASS(v3::TTextureRowsTestObject, [](TClassBuilder<v3::TTextureRowsTestObject>& c) {
    // The row tests find their inspector rows by these two names.
    c.Property(u"Picture", &v3::TTextureRowsTestObject::FPicture);
    c.Property(u"Texture", &v3::TTextureRowsTestObject::FTexture);
})

namespace v3 {
namespace {

// Frames side by side, frame i filled with blue i * 40.
void FillFrames(TNUXSkinImage* AImage, Integer AFrameWidth, Integer AHeight, Integer ACount)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(AFrameWidth * ACount, AHeight);
    for (Integer y = 0; y < AHeight; ++y) {
        auto* row = static_cast<RGBQUAD*>(bitmap.ScanLine(y));
        // The integer division gives the frame: with frames 20 wide, x = 45 is in frame 2 and gets
        // blue 80. Up to seven frames keep distinct colours, since frame 6 has 240 and frame 7's
        // 280 would wrap in a Byte.
        for (Integer x = 0; x < AFrameWidth * ACount; ++x)
            row[x] = RGBQUAD{Byte(x / AFrameWidth * 40), 0, 0, 255};
    }
    AImage->LoadFromBitmap(&bitmap);
    AImage->SetFrameCount(ACount);
}

TEST(ORVOSETextureGuidesTest, HitsTakeTheirPriorities)
{
    TORVOSETextureGuides guides;
    guides.Box = {100, 50};
    guides.Frame = {0, 0, 100, 50};
    guides.ShowMargins = true;
    guides.ShowTiles = true;
    guides.Margins = {10, 10, 10, 10};
    // Start and size of each section in turn: section 1 runs from 20 to 50 and section 2 from 49
    // to 69, so they overlap on purpose around 49.
    guides.Tiles = {20, 30, 49, 20};
    struct TCase {
        TPoint At;
        TORVOSETextureHit Hit;
    };
    // Most points lie where two guides meet, so the expected hit tells which of them is asked
    // first. {92, 42} is one pixel outside the grip, which still takes {93, 43}, and just past the
    // right and bottom margins' slack.
    const TCase cases[] = {
        {{30, 25}, thTile1},
        {{60, 25}, thTile2},
        {{49, 25}, thTile2},       // both sections inflated: 2 wins
        {{40, 25}, thTile1},
        {{12, 25}, thLeftMargin},  // the margin's 2 pixels of slack
        {{50, 9}, thTopMargin},
        {{10, 10}, thTopMargin},   // top before left
        {{89, 39}, thRightMargin}, // right before bottom
        {{10, 39}, thLeftMargin},  // left before bottom
        {{50, 41}, thBottomMargin},
        {{21, 11}, thTopMargin},   // a margin over a tile section
        {{96, 46}, thGrip},        // the grip over everything
        {{93, 43}, thGrip},
        {{92, 42}, thNone},
        {{5, 25}, thNone},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HitTestTextureGuides(c.At, guides), c.Hit) << c.At.X << "," << c.At.Y;

    // With the margins off, x = 12 no longer meets the left one, so only the sections are left to
    // hit.
    guides.ShowMargins = false;
    guides.VerticalTiles = true; // sections along the height now
    EXPECT_EQ(HitTestTextureGuides({12, 30}, guides), thTile1);
    EXPECT_EQ(HitTestTextureGuides({12, 10}, guides), thNone);
    // The same 20 and 30 now count along the height: section 1 spans y from 20 to 50 over the full
    // width of 100.
    EXPECT_EQ(TextureTileSection(1, guides), (TRect{0, 20, 100, 50}));
}

TEST(ORVOSETextureGuidesTest, OptimizeStacksAHorizontalStrip)
{
    struct TCase {
        Integer Frames;
        TNUXSkinImageLayout Layout;
        TSize Size;
        TNUXSkinImageLayout After;
    };
    // The pictures are strips of 20 x 10 frames. Four of them make 80 x 10, which stacks to 20 x
    // 40. The last case has the same pixels but is declared vertical, so its size must not change.
    const TCase cases[] = {
        {4, mbslHorizontal, {20, 40}, mbslVertical},
        {1, mbslHorizontal, {20, 10}, mbslHorizontal}, // one frame: nothing to do
        {4, mbslVertical, {80, 10}, mbslVertical},     // already stacked: left alone
    };
    for (const TCase& c : cases) {
        TNUXSkinImage image(iafOriginal);
        FillFrames(&image, 20, 10, c.Frames);
        image.SetLayout(c.Layout);
        image.SetFrameCount(c.Frames);
        OptimizeSkinImage(&image);
        EXPECT_EQ(image.Width(), c.Size.cx) << c.Frames;
        EXPECT_EQ(image.Height(), c.Size.cy) << c.Frames;
        EXPECT_EQ(image.Layout(), c.After);
        EXPECT_EQ(image.FrameCount(), c.Frames);
    }
    // No layout is set here, so this also shows that a fresh image is taken as a horizontal strip.
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 20, 10, 4);
    OptimizeSkinImage(&image);
    for (Integer frame = 0; frame < 4; ++frame) {
        TRGBQuad pixel;
        // Samples inside each stacked frame: frame 3 is read at y = 35 and must have blue 120. On
        // a picture still 10 high, y = 15 would already lie outside.
        ASSERT_TRUE(image.GetPixel(5, frame * 10 + 5, pixel));
        EXPECT_EQ(pixel.rgbBlue, frame * 40) << "frame " << frame << " in order, top to bottom";
    }
}

// Runs the texture editor in two ways: modally through Execute, with Script's steps acting from
// the idle event, or as a plain dialog made by Loaded. The editor's settings and the clipboard
// outlive a single test, so SetUp clears both.
class ORVOSETextureEditorTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartBridgeUnits();
        StartUnits({&NUXGraphicsUnit, &NUXGdiPlusUnit});
        MakeHost(400, 300);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        TextureEditorSettings() = {};
        if (OpenClipboard(0)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    void TearDown() override
    {
        // Script is a member of the fixture, so the application must not keep the event that
        // points to it.
        Application->SetOnIdle({});
        // The settings are shared by the whole program run, so a test's check boxes and bounds
        // would otherwise show up in the next one.
        TextureEditorSettings() = {};
        THostFormTest::TearDown();
        // The units started in SetUp are stopped last, after the forms that draw with them are
        // gone.
        StopUnits();
    }
    // Only loads the steps. They run once the test calls Execute, which has to come after this.
    void Run(std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }
    static TORVOSESkinImagePropertyEditor* Dialog() { return TDialogScript::Modal<TORVOSESkinImagePropertyEditor>(); }
    // Needs the modal dialog to be open. The point is worked out anew on each call, so it stays
    // right if the preview has moved.
    static TPoint OnPreview(Integer X, Integer Y) { return Dialog()->Preview()->ClientToScreen(TPoint{X, Y}); }
    static void MoveTo(TPoint P)
    {
        Headless().MoveMouse(POINT{P.X, P.Y});
        // Messages are handled after each move, so a drag sees every position on its way and not
        // just the last one.
        Pump();
    }
    // A dialog loaded with the image, for the checks that need no modal run.
    TORVOSESkinImagePropertyEditor* Loaded(TNUXSkinImage* AImage)
    {
        // The dialog has no owner, so the test that asked for it frees it.
        auto* dialog = New<TORVOSESkinImagePropertyEditor>(nullptr);
        dialog->LoadImage(AImage);
        return dialog;
    }
    static Integer Value(TNUXSpinEdit* AEdit) { return AEdit->Value().AsInteger(); }

    TXdgSandbox Sandbox;
    TDialogScript Script;
};

TEST_F(ORVOSETextureEditorTest, AtItsFirstSizeTheBarLeavesTheParametersAndOKWhole)
{
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 40, 20, 1);
    auto* dialog = Loaded(&image);
    dialog->Show();
    Pump();
    // The button's parent is the panel of parameters, which is how the test gets hold of that
    // panel.
    TControl* ok = dialog->OkButton();
    EXPECT_EQ(ok->Parent()->Height(), dialog->ClientHeight()) << "the parameters run the full height";
    EXPECT_LE(ok->Top() + ok->Height(), ok->Parent()->ClientHeight());
    auto* bar = static_cast<TControl*>(dialog->FindComponent(u"plBottom"));
    // The bar and the panel are compared in screen coordinates, since their own coordinates need
    // not share an origin. The bar's right edge may touch the panel's left edge but not pass it.
    EXPECT_LE(bar->ClientToScreen({bar->Width(), 0}).X, ok->Parent()->ClientToScreen({0, 0}).X);
    Free(dialog);
}

TEST_F(ORVOSETextureEditorTest, AOneFrameImageHasNoFrameChoiceLayoutOrOptimize)
{
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 40, 20, 1);
    auto* dialog = Loaded(&image);
    EXPECT_FALSE(dialog->FrameEdit()->Enabled());
    EXPECT_FALSE(dialog->LayoutRadio(mbslHorizontal)->Enabled());
    EXPECT_FALSE(dialog->LayoutRadio(mbslVertical)->Enabled());
    EXPECT_FALSE(dialog->Button(u"bOptimize")->Enabled());
    EXPECT_EQ(dialog->SizeLabel()->Caption(), u"40 x 20");

    // Setting the number is enough: the working image takes the new count at once. The 40 pixels
    // of width are now read as four frames of 10.
    dialog->FramesTotalEdit()->SetValue(4);
    EXPECT_EQ(dialog->WorkingImage()->FrameCount(), 4);
    EXPECT_TRUE(dialog->FrameEdit()->Enabled());
    EXPECT_TRUE(dialog->LayoutRadio(mbslVertical)->Enabled());
    EXPECT_TRUE(dialog->Button(u"bOptimize")->Enabled()) << "4 frames side by side";
    EXPECT_EQ(dialog->Preview()->Width(), 10) << "one frame in the preview";
    // Stacking four frames of 10 x 20 gives 10 x 80. The layout switches to vertical, and the
    // button turns itself off because nothing is left to stack.
    dialog->Button(u"bOptimize")->Click();
    EXPECT_EQ(dialog->WorkingImage()->Width(), 10);
    EXPECT_EQ(dialog->WorkingImage()->Height(), 80);
    EXPECT_TRUE(dialog->LayoutRadio(mbslVertical)->Checked());
    EXPECT_FALSE(dialog->Button(u"bOptimize")->Enabled());
    Free(dialog);
}

TEST_F(ORVOSETextureEditorTest, MarginsAndTileSectionsAreClampedAsTheyAreTyped)
{
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 40, 20, 1);
    auto* dialog = Loaded(&image);
    // Sides count as in a TRect, so 0 is left and 2 is right. The left margin is typed first and
    // takes all 40 pixels, which leaves 40 - 40 = 0 for the right one.
    for (Integer side = 0; side < 4; side += 2)
        dialog->MarginEdit(side)->SetValue(100);
    EXPECT_EQ(dialog->Margins(), (TRect{40, 0, 0, 0})) << "left 40, right 0 on a picture 40 wide";
    EXPECT_EQ(Value(dialog->MarginEdit(0)), 40);
    EXPECT_EQ(Value(dialog->MarginEdit(2)), 0);

    dialog->SizeModeBox()->SetItemIndex(1);
    // The test calls the select handler itself after setting the index, so that the panels switch
    // as they do when a user picks an entry.
    dialog->SizeModeBox()->OnSelect()(dialog->SizeModeBox());
    EXPECT_TRUE(dialog->TilePanel()->Visible());
    EXPECT_FALSE(dialog->MarginsPanel()->Visible());
    // Section 1 covers 5 to 25, so section 2, asked for at 10, moves to 5 + 20 = 25. The spin edit
    // has to show the corrected value too.
    dialog->SetTiles({5, 20, 10, 10});
    EXPECT_EQ(dialog->Tiles(), (TTextureTileSections{5, 20, 25, 10})) << "section 2 pushed to the end of 1";
    EXPECT_EQ(Value(dialog->TileEdit(2)), 25);
    Free(dialog);
}

TEST_F(ORVOSETextureEditorTest, OkStoresOnlyTheSizeParamsOfTheChosenMode)
{
    struct TCase {
        Integer SizeMode;
        TRect Margins, TilePoint;
    };
    // Mode 0 keeps the margins and mode 1 the tile point. The image starts with both, so the empty
    // one in each row proves that the mode not chosen is cleared.
    const TCase cases[] = {
        {0, {3, 4, 5, 6}, {}},
        {1, {}, {5, 10, 20, 5}},
    };
    for (const TCase& c : cases) {
        TNUXSkinImage image(iafOriginal);
        FillFrames(&image, 40, 20, 1);
        image.SetMargins({3, 4, 5, 6});
        image.SetTilePoint({5, 10, 20, 5});
        Run({[&] {
            ASSERT_NE(Dialog(), nullptr);
            EXPECT_EQ(Dialog()->SizeModeBox()->ItemIndex(), 1) << "a tile point: tile params";
            Dialog()->SizeModeBox()->SetItemIndex(c.SizeMode);
            Dialog()->SizeModeBox()->OnSelect()(Dialog()->SizeModeBox());
            // Entry 2 is the one that must come back as mbsCenter below.
            Dialog()->StretchModeBox()->SetItemIndex(2);
            Headless().PressKey(VK_CONTROL);
            Headless().TypeKey(VK_RETURN);
            Headless().ReleaseKey(VK_CONTROL);
            Pump();
        }});
        ASSERT_TRUE(TORVOSESkinImagePropertyEditor::Execute(&image));
        EXPECT_FALSE(Script.RanOut) << "Ctrl+Enter applies";
        EXPECT_EQ(image.Margins(), c.Margins) << c.SizeMode;
        EXPECT_EQ(image.TilePoint(), c.TilePoint) << c.SizeMode;
        EXPECT_EQ(image.StretchMode(), mbsCenter);
    }

    // This image has margins but no tile point. Its picture is deleted in the dialog and the
    // dialog cancelled, so the original survives only if the editor works on a copy.
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 40, 20, 1);
    image.SetMargins({3, 4, 5, 6});
    Run({[&] {
        Dialog()->Button(u"bDelete")->Click();
        Headless().TypeKey(VK_ESCAPE);
        Pump();
    }});
    EXPECT_FALSE(TORVOSESkinImagePropertyEditor::Execute(&image));
    EXPECT_EQ(image.Width(), 40) << "Esc cancels and changes nothing";
    EXPECT_EQ(image.Margins(), (TRect{3, 4, 5, 6}));
}

TEST_F(ORVOSETextureEditorTest, PasteNeedsABitmapAndCopyGivesOne)
{
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 20, 10, 3);
    auto* dialog = Loaded(&image);
    // SetUp emptied the clipboard, so this paste has nothing to take and must leave the 3 x 20 =
    // 60 pixels of width as they are.
    dialog->PastePicture();
    EXPECT_EQ(dialog->WorkingImage()->Width(), 60) << "no bitmap on the clipboard: nothing";
    dialog->CopyPicture();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    // Deleting empties the working image but not the clipboard, so the next paste can bring the
    // picture back.
    dialog->DeletePicture();
    EXPECT_TRUE(dialog->WorkingImage()->GetEmpty());
    EXPECT_FALSE(dialog->Button(u"bSave")->Enabled());
    EXPECT_FALSE(dialog->Button(u"bCopy")->Enabled());
    dialog->PastePicture();
    EXPECT_EQ(dialog->WorkingImage()->Width(), 60);
    EXPECT_TRUE(dialog->Button(u"bDelete")->Enabled());
    TRGBQuad pixel;
    // x = 45 falls in frame 2, which FillFrames painted with blue 2 * 40 = 80.
    ASSERT_TRUE(dialog->WorkingImage()->GetPixel(45, 5, pixel));
    EXPECT_EQ(pixel.rgbBlue, 80) << "the third frame's colour came back";
    Free(dialog);
}

TEST_F(ORVOSETextureEditorTest, ADraggedSectionStopsAtTheEndAndWaitsForThePointer)
{
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 100, 20, 1);
    // Section 1 runs from 10 to 30 and section 2 is empty, so there is a single section to take
    // hold of.
    image.SetTilePoint({10, 20, 0, 0});
    Run({[&] {
        // Pressed at 20, the pointer is 10 pixels into the section, and that distance is kept: the
        // section's start is the pointer's x less 10.
        MoveTo(OnPreview(20, 10));
        Headless().PressButton();
        Pump();
        ASSERT_EQ(Dialog()->DragKind(), thTile1);
        // Taken 10 pixels into the section, which starts at the picture's end
        // once the pointer is at 110.
        for (Integer x = 21; x <= 130; ++x)
            MoveTo(OnPreview(x, 10));
        // The start stops at the picture's width of 100. No room is left for the section, so its
        // size falls to 0, and section 2 is pushed along to 100.
        EXPECT_EQ(Dialog()->Tiles(), (TTextureTileSections{100, 0, 100, 0})) << "no further than the picture's end";
        // From 130 back to 110 the pointer is still past the place where the section stopped, so
        // nothing may move yet.
        for (Integer x = 129; x >= 110; --x)
            MoveTo(OnPreview(x, 10));
        EXPECT_EQ(Dialog()->Tiles().Start1, 100) << "still while the pointer comes back";
        // Below 110 the section follows again with the old distance: the pointer at 100 gives a
        // start of 90.
        for (Integer x = 109; x >= 100; --x)
            MoveTo(OnPreview(x, 10));
        EXPECT_EQ(Dialog()->Tiles().Start1, 90) << "following once the pointer is back where it stopped";
        Headless().ReleaseButton();
        Pump();
        EXPECT_EQ(Dialog()->DragKind(), thNone);

        // Four pixels in from the lower right corner of the 100 x 20 preview, which is where the
        // grip lies.
        MoveTo(OnPreview(96, 16));
        Headless().PressButton();
        Pump();
        ASSERT_EQ(Dialog()->DragKind(), thGrip);
        // The pointer moves 20 pixels both ways, but the sections lie along the width, so only
        // that grows, from 100 to 120.
        for (Integer d = 1; d <= 20; ++d)
            MoveTo(OnPreview(96 + d, 16 + d));
        EXPECT_EQ(Dialog()->Preview()->Width(), 120) << "horizontal sections: the width follows";
        EXPECT_EQ(Dialog()->Preview()->Height(), 20) << "but not the height";
        Headless().ReleaseButton();
        Pump();
        EXPECT_EQ(Dialog()->Preview()->Width(), 100) << "back to its natural size";
        // Ends the modal run by cancelling, so Execute returns false.
        Headless().TypeKey(VK_ESCAPE);
        Pump();
    }});
    EXPECT_FALSE(TORVOSESkinImagePropertyEditor::Execute(&image));
}

TEST_F(ORVOSETextureEditorTest, AnUnreadablePictureIsReportedAndTheImageKept)
{
    const std::string work = Sandbox.Root + "/home/work";
    std::filesystem::create_directories(work);
    std::ofstream(work + "/broken.png") << "not a picture";
    std::vector<UnicodeString> messages;
    // Takes the place of the message box: it records the text and answers OK, so no further modal
    // window waits for a step.
    TCustomTaskDialog::SetPresenter([&](TCustomTaskDialog* ADialog, HWND) {
        messages.push_back(ADialog->Text());
        ADialog->SetModalResult(mrOk);
        return true;
    });
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 20, 10, 1);
    bool opened = true;
    // OpenPicture stays inside the file dialog until the next step has typed the name, so this
    // step ends only after that one has run. The flag starts as true to show that the call really
    // returned false.
    Run({[&] { opened = Dialog()->OpenPicture(); },
         [&] {
             Headless().CommitText(Utf8ToString(work + "/broken.png"));
             Headless().TypeKey(VK_RETURN);
         },
         [&] {
             EXPECT_EQ(Dialog()->WorkingImage()->Width(), 20);
             Headless().TypeKey(VK_ESCAPE);
         }});
    EXPECT_FALSE(TORVOSESkinImagePropertyEditor::Execute(&image));
    // The presenter refers to the local list of messages, so it is removed before a failed ASSERT
    // can leave the test.
    TCustomTaskDialog::SetPresenter({});
    EXPECT_FALSE(Script.RanOut);
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"broken.png"), UnicodeString::npos) << "the message names the file";
}

TEST_F(ORVOSETextureEditorTest, CheckBoxesAndBoundsAreKeptForTheProgramRun)
{
    TNUXSkinImage image(iafOriginal);
    FillFrames(&image, 20, 10, 2);
    auto* first = Loaded(&image);
    EXPECT_TRUE(first->ShowGrid()->Checked()) << "the grid by default";
    EXPECT_FALSE(first->PreviewAllFrames()->Checked());
    first->PreviewAllFrames()->SetChecked(true);
    first->ShowGrid()->SetChecked(false);
    first->SetBounds(50, 60, 700, 560);
    // The settings are read only after the dialog is gone, so they have to be stored by the time
    // Free returns.
    Free(first);
    EXPECT_TRUE(TextureEditorSettings().PreviewShowAllFrames);
    EXPECT_FALSE(TextureEditorSettings().PreviewShowGrid);

    auto* second = Loaded(&image);
    EXPECT_TRUE(second->PreviewAllFrames()->Checked());
    EXPECT_FALSE(second->ShowGrid()->Checked());
    // 50 + 700 = 750 and 60 + 560 = 620: the rectangle holds edges, while SetBounds takes a width
    // and a height.
    EXPECT_EQ(second->BoundsRect(), (TRect{50, 60, 750, 620}));
    // Two frames of 20 pixels side by side, since the box for all frames was carried over.
    EXPECT_EQ(second->Preview()->Width(), 40) << "all frames in the preview";
    Free(second);
}

// Shows a test object's Picture and Texture in a real object inspector. The units are started
// before the inspector is made and given its object, and the rows are then found by property name.
class ORVOSETextureRowsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&ORVOSEObjectInspectorUnit, &ORVOSETextureEditorUnit});
        MakeHost(400, 300);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // The host owns the object and the inspector, so TearDown does not free them.
        Object = New<TTextureRowsTestObject>(Host);
        Inspector = New<TORVOSEObjectInspector>(Host);
        Inspector->SetParent(Host);
        Inspector->SetBounds(0, 0, 300, 300);
        Inspector->SetInspectedObject(Object);
        Pump();
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        TV3ControlsTest::TearDown();
    }
    // The colour the default painting writes the value in.
    TColor ValueColor(const char16_t* ARow)
    {
        TBitmap bitmap;
        bitmap.SetSize(100, 22);
        bitmap.Canvas()->Font()->SetColor(clBlack);
        // DrawValue returns false when it leaves the text to the default painting, having set only
        // the font. The canvas starts out black, so another colour afterwards comes from the row.
        EXPECT_FALSE(Inspector->FindItem(ARow)->Info()->DrawValue(bitmap.Canvas(), {0, 0, 100, 22}));
        return bitmap.Canvas()->Font()->Color();
    }

    TDialogScript Script;
    TTextureRowsTestObject* Object = nullptr;
    TORVOSEObjectInspector* Inspector = nullptr;
};

TEST_F(ORVOSETextureRowsTest, ImagesAndTexturesShowTheirClassGreyWhileEmpty)
{
    // The checks below rely on this start: nothing has given the texture an image of its own yet.
    ASSERT_FALSE(Object->FTexture->GetAssigned()) << "the texture inherits its image";
    struct TCase {
        const char16_t* Row;
        TClass Info;
    };
    // The first element names TCase so that the list's type can be deduced; the second may then be
    // bare braces.
    for (const TCase& c : {TCase{u"Picture", TORVOSESkinImagePropertyInfo::StaticClass()},
                           {u"Texture", TORVOSEacTexturePropertyInfo::StaticClass()}}) {
        TORVOSEObjectInspectorItem* row = Inspector->FindItem(c.Row);
        ASSERT_NE(row, nullptr) << StringToUtf8(c.Row);
        EXPECT_EQ(row->Info()->ClassType(), c.Info) << StringToUtf8(c.Row);
        EXPECT_EQ(row->Info()->GetValue(), u"(TPYXSkinImage)") << StringToUtf8(c.Row);
        EXPECT_EQ(ValueColor(c.Row), TColor(0x808080)) << StringToUtf8(c.Row);
    }
    // Reading the value and its colour must not create an image for the texture, or merely showing
    // the object would change it.
    EXPECT_FALSE(Object->FTexture->GetAssigned()) << "painting leaves the texture inherited";
    // With a picture loaded the same row is no longer grey, so the colour follows the image's
    // content.
    FillFrames(Object->FPicture, 4, 4, 1);
    EXPECT_EQ(ValueColor(u"Picture"), clBlack);
    Inspector->FindItem(u"Picture")->SetText(1, u"x");
    EXPECT_FALSE(Object->FPicture->GetEmpty()) << "text writes nothing";
}

TEST_F(ORVOSETextureRowsTest, OpeningAnInheritedTextureGivesItAStretchedImageOfItsOwn)
{
    // The step draws into the dialog's working image and presses OK, so the texture gets its
    // picture only through the dialog's own way of storing it.
    Script.Steps = {[] {
                        auto* dialog = TDialogScript::Modal<TORVOSESkinImagePropertyEditor>();
                        ASSERT_NE(dialog, nullptr);
                        FillFrames(dialog->WorkingImage(), 6, 3, 2);
                        dialog->OkButton()->Click();
                    }};
    // Runs the modal dialog and returns once the step has closed it, so the texture can be checked
    // right after.
    Inspector->ExecuteEditor(u"Texture");
    EXPECT_FALSE(Script.RanOut);
    ASSERT_TRUE(Object->FTexture->GetAssigned());
    // The step did not choose a stretch mode, so this value comes from opening the editor on an
    // inherited texture.
    EXPECT_EQ(Object->FTexture->Image()->StretchMode(), mbsStretch);
    EXPECT_EQ(Object->FTexture->Image()->FrameCount(), 2);
    // Two frames of 6 pixels each.
    EXPECT_EQ(Object->FTexture->Image()->Width(), 12);
}

} // namespace
} // namespace v3
