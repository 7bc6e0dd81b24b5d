// The steps 350.0 to 350.1 and 350.1 to 400.0, and the whole chain from
// each version 3.50 and 4.00 start.
#include "tests/SkinEngine/Document/PYX.SkinConvertTestSupport.h"

namespace {

using TPYXSkinConverter350Test = TPYXSkinTest;

// Runs one converter class by itself on the skin. Neither the skin's version nor the manager's
// chain of steps takes part here, so a test sees the result of this step alone. The skin has to
// hold its files and pictures before the call, and results are read back from it afterwards.
template <class T>
void RunConvertStep(TPYXSkin* skin)
{
    std::unique_ptr<TPYXSkinConverter> converter = ConverterClass<T>()->Create(skin);
    converter->Convert();
}

// A 32-bit bitmap "<name>.bmp" of ConvertTestPixel pixels.
void AddConvertTestBitmap(TPYXSkin* skin, const UnicodeString& name, Integer width, Integer height)
{
    // The pf32bit format is what makes the cast of a scan line to TRGBQuad valid: four bytes for
    // one pixel. Addressing rows through ScanLine(y) keeps y = 0 the top row, however the bitmap
    // orders its rows in memory.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(width, height);
    for (Integer y = 0; y < height; ++y) {
        auto* row = static_cast<TRGBQuad*>(bitmap.ScanLine(y));
        for (Integer x = 0; x < width; ++x)
            row[x] = ConvertTestPixel(x, y);
    }
    // The name has to match the value of the texture property in the schema, as that is the only
    // tie between the two.
    skin->Resources()->SaveBitmap(name, &bitmap);
}

// The source pixel (blue x, green y) that the picture shows at (x, y).
TPoint ConvertedSourceOf(TNUXSkinImage* image, Integer x, Integer y)
{
    // Coordinates travel in colour bytes, so a test picture may be at most 256 pixels wide and
    // high for this to stay unambiguous; the largest here is 120 by 65. A pixel that can't be read
    // gives (-1, -1), which no expected point equals, so the comparison fails instead of matching
    // by chance.
    TRGBQuad pixel;
    if (!image->GetPixel(x, y, pixel))
        return {-1, -1};
    return {pixel.rgbBlue, pixel.rgbGreen};
}

// The value "Menu" is the name under which the tests store the bitmap. A test that leaves the
// bitmap out gets a reference to a picture that doesn't exist.
void AddConvertTestMenuSchema(TPYXSkin* skin)
{
    AddFile(skin, u"Schema.xml",
            R"(<skin><properties><menu><property name="Texture" value="Menu"/></menu></properties></skin>)");
}

// The node belongs to the document passed in, so callers keep that document in a local variable
// for as long as they use the result.
TNUXXMLNode* ConvertTestMenu(TNUXXMLDocument* schema)
{
    return schema->FindNode({"skin", "properties", "menu"}, false);
}

// The menu texture is one sheet: a gutter column on the left, the item picture to its right in
// rows 0 to 39, and a separator in rows 40 to 44. The step cuts it into three pictures and puts
// three properties in place of the old one. The sheet's height decides how wide the gutter column
// is and whether further gutter frames lie below the separator.
TEST_F(TPYXSkinConverter350Test, TheContextMenuTextureIsCutByItsHeight)
{
    struct Case {
        // Gutter is the width of the gutter column in the source sheet, and GutterFrames the
        // number of frames expected in the cut picture.
        Integer Width, Height, Gutter, GutterFrames;
    };
    // Height 45 means a gutter of 20 columns, while 50 and 65 mean 25. Only 65 leaves a further 20
    // rows under the separator, 45 to 64, which hold four gutter cells of 25 columns side by side:
    // 2 + 4 = 6 frames, and 4 * 25 = 100 columns fit into the width of 120.
    for (const Case& c : {Case{60, 45, 20, 2}, Case{120, 65, 25, 6}, Case{60, 50, 25, 2}}) {
        SCOPED_TRACE(c.Height);
        // A new skin for each case, so that pictures and properties written for one size can't
        // satisfy the checks of the next.
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        AddConvertTestMenuSchema(skin.get());
        AddConvertTestBitmap(skin.get(), u"Menu", c.Width, c.Height);
        RunConvertStep<TPYXSkinFormatOVK3v5Converter>(skin.get());

        auto schema = ConvertTestDocument(skin.get(), u"Schema");
        TNUXXMLNode* menu = ConvertTestMenu(schema.get());
        EXPECT_EQ(ConvertTestValue(menu, u"TextureGutter"), u"ContextMenu.TextureGutter");
        EXPECT_EQ(ConvertTestValue(menu, u"Texture"), u"ContextMenu.Texture");
        EXPECT_EQ(ConvertTestValue(menu, u"TextureSeparator"), u"ContextMenu.TextureSeparator");
        // Three properties are written and the original "Texture" is replaced, not kept beside
        // them; a count of 4 would mean that an old one is left over.
        EXPECT_EQ(menu->Count(), 3) << "the old texture property is gone";

        auto gutter = ConvertTestImage(skin.get(), u"ContextMenu.TextureGutter");
        // The result is 25 columns wide even when the source column has 20. Frames are 20 rows
        // high and stacked, so 2 frames give 40 rows and 6 give 120.
        EXPECT_EQ(gutter->Width(), 25);
        EXPECT_EQ(gutter->Height(), 20 * c.GutterFrames);
        EXPECT_EQ(gutter->FrameCount(), c.GutterFrames);
        EXPECT_EQ(gutter->Layout(), ilVertical);
        EXPECT_EQ(gutter->Margins(), (TRect{4, 4, 4, 4}));
        auto item = ConvertTestImage(skin.get(), u"ContextMenu.Texture");
        // The item picture is what remains to the right of the gutter: 60 - 20 = 40, 120 - 25 = 95
        // and 60 - 25 = 35 columns.
        EXPECT_EQ(item->Width(), c.Width - c.Gutter);
        EXPECT_EQ(item->Height(), 40);
        EXPECT_EQ(item->FrameCount(), 2);
        auto separator = ConvertTestImage(skin.get(), u"ContextMenu.TextureSeparator");
        // The separator spans gutter and item, and its gutter part is widened to 25 like the
        // gutter picture. The 60 by 45 sheet therefore gives 40 + 25 = 65 columns, wider than the
        // sheet itself.
        EXPECT_EQ(separator->Width(), c.Width - c.Gutter + 25);
        EXPECT_EQ(separator->Height(), 5);
        EXPECT_EQ(separator->FrameCount(), 1);
        // The left margin of 28 covers the 25 gutter columns, so that part keeps its width when
        // the separator is drawn wider.
        EXPECT_EQ(separator->Margins(), (TRect{28, 0, 4, 0}));

        // Nearest neighbour: each pixel shows the source pixel under its centre.
        EXPECT_EQ(ConvertedSourceOf(item.get(), 0, 0), (TPoint{c.Gutter, 0}));
        // Row 25 lies in the second 20-row half of the item picture, which shows that both frames
        // are copied and not just the first.
        EXPECT_EQ(ConvertedSourceOf(item.get(), 5, 25), (TPoint{c.Gutter + 5, 25}));
        // Column 25 is the first one after the gutter part, so it shows source column c.Gutter;
        // row 2 of the separator is sheet row 40 + 2 = 42.
        EXPECT_EQ(ConvertedSourceOf(separator.get(), 25, 2), (TPoint{c.Gutter, 42}));
        EXPECT_EQ(ConvertedSourceOf(gutter.get(), 0, 21), (TPoint{0, 21}));
        if (c.Gutter == 20) {
            // The source column is the whole part of (x + 0.5) * 20 / 25. For x = 24 this is 19.6,
            // so 19; for x = 2 it is 2.0 and for x = 3 it is 2.8, so columns 2 and 3 both show
            // source column 2.
            EXPECT_EQ(ConvertedSourceOf(gutter.get(), 24, 0), (TPoint{19, 0})) << "20 columns stretched to 25";
            EXPECT_EQ(ConvertedSourceOf(gutter.get(), 2, 0), (TPoint{2, 0}));
            EXPECT_EQ(ConvertedSourceOf(gutter.get(), 3, 0), (TPoint{2, 0}));
            EXPECT_EQ(ConvertedSourceOf(separator.get(), 24, 4), (TPoint{19, 44}));
        } else {
            EXPECT_EQ(ConvertedSourceOf(gutter.get(), 24, 39), (TPoint{24, 39}));
        }
        // Frames 2 to 5 come from the cells below the separator. For k = 3 the frame covers rows
        // 100 to 119 and shows the sheet from (75, 45) to (99, 64). Checking the first and last
        // pixel of a cell pins both its position and its size.
        if (c.GutterFrames == 6)
            for (Integer k = 0; k < 4; ++k) {
                EXPECT_EQ(ConvertedSourceOf(gutter.get(), 0, 40 + 20 * k), (TPoint{25 * k, 45})) << k;
                EXPECT_EQ(ConvertedSourceOf(gutter.get(), 24, 59 + 20 * k), (TPoint{25 * k + 24, 64})) << k;
            }
    }
}

// When a sheet can't be cut, the step must leave the schema as it was. A half-done cut would make
// the menu refer to pictures that were never written.
TEST_F(TPYXSkinConverter350Test, AMenuTextureTooSmallToCutOrMissingStays)
{
    struct Case {
        Integer Width, Height; // 0: no bitmap
    };
    // In order: no bitmap at all; 40 rows, so nothing is left for the separator; 20 columns at
    // height 45, where the gutter takes them all; 25 columns at height 65, where the wider gutter
    // does the same.
    for (const Case& c : {Case{0, 0}, Case{60, 40}, Case{20, 45}, Case{25, 65}}) {
        // Width and height in one number, for example 6040 for 60 by 40, so a failure names its
        // case.
        SCOPED_TRACE(c.Width * 100 + c.Height);
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        AddConvertTestMenuSchema(skin.get());
        if (c.Width > 0)
            AddConvertTestBitmap(skin.get(), u"Menu", c.Width, c.Height);
        RunConvertStep<TPYXSkinFormatOVK3v5Converter>(skin.get());
        auto schema = ConvertTestDocument(skin.get(), u"Schema");
        // The reference keeps its old name even where no bitmap stands behind it.
        EXPECT_EQ(ConvertTestValue(ConvertTestMenu(schema.get()), u"Texture"), u"Menu");
        EXPECT_FALSE(ConvertTestHasFile(skin.get(), u"ContextMenu.TextureGutter.img"));
    }
}

// Covers two separate jobs of the step: drawing a header background picture for the playlist from
// a stored colour and font, and changing the hit test mask of a picture used as a texture. It also
// checks that links are left for the following step.
TEST_F(TPYXSkinConverter350Test, ThePlaylistHeaderIsDrawnAndMaskTexturesBecomeOpaque)
{
    // The form's name "Pl" leads the step to its layout document, Pl.xml.
    AddFile(Skin, u"Schema.xml", R"(<skin><forms><form name="Pl"/></forms></skin>)");
    // The first playlist writes its link in lower case and must still be recognised. The font's
    // name contains a comma itself, "Tahoma, Bold", so its colour, 255, is only found correctly
    // when the fields are counted from the end. The second playlist has an empty Resources
    // property and so no colour to draw with.
    AddFile(Skin, u"Pl.xml", R"(<layout><properties>
        <property name="Texture" value="Masked"/><property name="Bindings"><link Source="acSendTo"/></property>
      </properties><controls>
        <control class="PlaylistView" link="playlist"><properties><property name="Resources">
          <property name="HeaderBackgroundColor" value="-15654349"/>
          <property name="HeaderFont" value="Tahoma, Bold,255,-11,1"/>
        </property></properties></control>
        <control class="PlaylistView" name="NoColor" link="Playlist"><properties><property name="Resources"/></properties></control>
      </controls><items><item><properties><property name="Texture" value="MaskedOther"/></properties></item></items></layout>)");
    // The inner function captures frame by value, because it runs after the outer call has
    // returned and its parameter is gone.
    auto masked = [](Integer frame) {
        return [frame](TNUXSkinImage& image) {
            image.SetFrameCount(2);
            image.SetHitTestMask(ihtmMask);
            image.SetHitTestMaskFrameIndex(frame);
        };
    };
    // The two pictures are alike except for the frame that serves as mask: frame 0 here, frame 1
    // for the other.
    AddConvertTestImage(Skin, u"Masked", 8, 4, masked(0));
    AddConvertTestImage(Skin, u"MaskedOther", 8, 4, masked(1));
    RunConvertStep<TPYXSkinFormatOVK3v5Converter>(Skin);

    auto header = ConvertTestImage(Skin, u"Playlist.HeaderBackground");
    ASSERT_EQ(header->Width(), 10);
    ASSERT_EQ(header->Height(), 10);
    // Ten rows in two stacked frames make five rows a frame. Row 2, read below, lies in the first
    // frame and row 8 in the second.
    EXPECT_EQ(header->Layout(), ilVertical);
    EXPECT_EQ(header->FrameCount(), 2);
    EXPECT_EQ(header->Margins(), (TRect{0, 0, 0, 3}));
    TRGBQuad pixel;
    ASSERT_TRUE(header->GetPixel(3, 2, pixel));
    // The stored number -15654349 is 0xFF112233 when read as unsigned, so alpha is already in it
    // and red and blue aren't exchanged.
    EXPECT_EQ(AlphaColorFromQuad(pixel), 0xFF112233u) << "the stored alpha colour as it is";
    ASSERT_TRUE(header->GetPixel(9, 8, pixel));
    // The font's colour is in the other form: 255 has red in its low byte and no alpha, so it
    // becomes opaque red, 0xFFFF0000.
    EXPECT_EQ(AlphaColorFromQuad(pixel), 0xFFFF0000u) << "row 8 in the font's colour";
    auto document = ConvertTestDocument(Skin, u"Pl");
    // This control has no name, so it is reached by its position as the first of the controls.
    TNUXXMLNode* playlist = document->Nodes(0)->FindNode("controls")->Nodes(0);
    TNUXXMLNode* resources = ConvertTestProperty(playlist->FindNode("properties"), u"Resources");
    EXPECT_EQ(ConvertTestValue(resources, u"HeaderBackground"), u"Playlist.HeaderBackground");
    // Its link marks it as a playlist too, but without a header colour no property may be added:
    // it would refer to a picture drawn from another control's colours.
    EXPECT_FALSE(ConvertTestHasProperty(
        ConvertTestProperty(ConvertTestNamed(document.get(), u"NoColor")->FindNode("properties"), u"Resources"),
        u"HeaderBackground"));

    // The picture masked by its frame 0 turns opaque, while the one masked by frame 1 keeps its
    // mask.
    EXPECT_EQ(ConvertTestImage(Skin, u"Masked")->HitTestMask(), ihtmOpaque);
    EXPECT_EQ(ConvertTestImage(Skin, u"MaskedOther")->HitTestMask(), ihtmMask);
    // The link acSendTo gets its new name, acCopyTo, only in the step from 350.1 to 400.0.
    EXPECT_EQ(ConvertTestProperty(document->Nodes(0)->FindNode("properties"), u"Bindings")
                  ->Nodes(0)
                  ->Attributes()
                  ->GetValue("Source"),
              u"acSendTo")
        << "this step leaves links alone";
}

// --- 350.1 to 400.0 ----------------------------------------------------------------

class TPYXSkinConverter350To400Test : public TPYXSkinConverter350Test {
protected:
    // One form "Main" (master as given) whose document holds the controls.
    void Convert(const std::string& controls, const std::string& master = "ORVOMainForm")
    {
        // Writes the schema and the layout, runs the step, then loads both documents again.
        // Pictures the controls refer to must therefore be added before this call. The form starts
        // with an empty properties node in the schema.
        AddFile(Skin, u"Schema.xml",
                R"(<skin><forms><form name="Main" master=")" + master + R"("><properties/></form></forms></skin>)");
        AddFile(Skin, u"Main.xml", "<layout><controls>" + controls + "</controls></layout>");
        RunConvertStep<TPYXSkinFormatOVK3v6Converter>(Skin);
        // Both documents are read back from the skin, so the checks see what the step saved.
        // Loading replaces the previous documents, and nodes taken from them must not be used any
        // more.
        Schema = ConvertTestDocument(Skin, u"Schema");
        Document = ConvertTestDocument(Skin, u"Main");
    }
    // The lookup uses the name after conversion, which matters for a control that the step
    // renames. The node belongs to Document.
    TNUXXMLNode* Control(const UnicodeString& name) { return ConvertTestNamed(Document.get(), name); }
    // The result is null both when the control is missing and when it has no properties node, so a
    // test that cares about the difference asks Control itself.
    TNUXXMLNode* Properties(const UnicodeString& name)
    {
        TNUXXMLNode* control = Control(name);
        return control ? control->FindNode("properties") : nullptr;
    }
    UnicodeString Link(TNUXXMLNode* properties, Integer index, const char* attribute)
    {
        TNUXXMLNode* bindings = ConvertTestProperty(properties, u"Bindings");
        TNUXXMLNode* link = bindings ? bindings->Nodes(index) : nullptr;
        return link ? link->Attributes()->GetValue(attribute) : UnicodeString(u"<none>");
    }
    // A frame is 4 by 4 pixels, so 8 frames give a picture 32 wide. The function in more runs
    // after the frame count is set and can add to or override it.
    void AddFramed(const UnicodeString& name, Integer frames, const std::function<void(TNUXSkinImage&)>& more = {})
    {
        AddConvertTestImage(Skin, name, 4 * frames, 4, [&](TNUXSkinImage& image) {
            image.SetFrameCount(frames);
            if (more)
                more(image);
        });
    }

    // These own the nodes that Control and Properties return, and are empty until Convert has run.
    std::unique_ptr<TNUXXMLDocument> Schema, Document;
};

// One conversion handles all these controls together, so the pictures must exist before Convert.
// The names tell the cases apart, mostly by the class and the number of frames in the skin: B7 is
// a button whose picture has 7.
TEST_F(TPYXSkinConverter350To400Test, ControlClassesGetTheirFramesAndNewNames)
{
    for (Integer frames : {1, 2, 4, 6, 7, 8})
        AddFramed(u"F" + IntToStr(frames), frames);
    // Here frame 1 is the hit test mask, so unlike in F2 it isn't there to be drawn over the
    // first.
    AddFramed(u"MaskedCover", 2, [](TNUXSkinImage& image) {
        image.SetHitTestMask(ihtmMask);
        image.SetHitTestMaskFrameIndex(1);
    });
    Convert(R"(
        <control class="Button" name="B8"><properties><property name="Skin" value="F8"/></properties></control>
        <control class="Button" name="B6"><properties><property name="Skin" value="F6"/></properties></control>
        <control class="Button" name="B7"><properties><property name="Skin" value="F7"/>
          <property name="FramesPerState" value="9"/></properties></control>
        <control class="Button" name="BNone"><properties/></control>
        <control class="Button" name="BBare"/>
        <control class="Switch" name="S8"><properties><property name="Skin" value="F8"/></properties></control>
        <control class="Switch" name="S7"><properties><property name="Skin" value="F7"/></properties></control>
        <control class="RunningLine" name="R2"><properties><property name="Skin" value="F2"/></properties></control>
        <control class="WaveFormDisplay" name="W1"><properties><property name="Skin" value="F1"/></properties></control>
        <control class="TextDisplay" name="T2"><properties><property name="Skin" value="F2"/></properties></control>
        <control class="TextDisplay" name="TMask"><properties><property name="Skin" value="MaskedCover"/></properties></control>
        <control class="TextDisplay" name="TNone"><properties/></control>
        <control class="ScrollBar" name="Bar"/>
        <control class="PlaylistBox" name="Box"><properties><property name="Font" value="Tahoma,0,-11,0"/></properties></control>
        <control class="PlaylistBox" name="BoxAligned"><properties><property name="TextAlign" value="taCenter"/>
          <property name="Bindings"><link Source="old" SourcePin="a" TargetPin="b"/></property></properties></control>
        <control class="PlaylistTabs" name="Tabs"/>
    )");
    struct FramesCase {
        const char16_t* Name;
        const char16_t* FramesPerState;
    };
    // The expected value is half the number of frames, rounded down: 8 gives 4, 6 gives 3, and 7
    // gives 3. For B7 this replaces the 9 that was stored before. BNone has no skin to count and
    // gets 4.
    for (const FramesCase& c : {FramesCase{u"B8", u"4"}, FramesCase{u"B6", u"3"}, FramesCase{u"B7", u"3"},
                                FramesCase{u"BNone", u"4"}, FramesCase{u"S8", u"4"}, FramesCase{u"S7", u"3"}})
        EXPECT_EQ(ConvertTestValue(Properties(c.Name), u"FramesPerState"), c.FramesPerState) << StringToUtf8(c.Name);
    EXPECT_FALSE(Control(u"BBare")->FindNode("properties")) << "nothing to work on";

    // Fails on a null node if the control has no Skin property, so it is only used where the step
    // keeps or adds one.
    auto coverFrame = [&](const char16_t* name) {
        return ConvertTestProperty(Properties(name), u"Skin")->Attributes()->GetValue("CoverFrame");
    };
    // The cover is the second of two frames, index 1. A picture with a single frame has none to
    // spare, so the attribute stays empty.
    EXPECT_EQ(coverFrame(u"R2"), u"1");
    EXPECT_EQ(coverFrame(u"W1"), u"");
    EXPECT_EQ(coverFrame(u"T2"), u"1");
    EXPECT_EQ(coverFrame(u"TMask"), u"") << "a frame that masks the first is no cover";
    // The control came with an empty properties node, so the step has added this property.
    EXPECT_TRUE(ConvertTestHasProperty(Properties(u"TNone"), u"Skin"));

    // A new class name doesn't depend on properties: this control has none.
    EXPECT_EQ(Control(u"Bar")->Attributes()->GetValue("class"), u"ScrollBarVertical");

    TNUXXMLNode* box = Properties(u"Box");
    // A playlist box becomes a button that shows the active playlist's name through a link. The
    // alignment and menu checked below were not in the source, so they are defaults set by the
    // step.
    EXPECT_EQ(Control(u"Box")->Attributes()->GetValue("class"), u"Button");
    EXPECT_EQ(ConvertTestValue(box, u"Alignment"), u"taLeftJustify");
    EXPECT_EQ(ConvertTestValue(box, u"PopupMenu"), u"pmPlaylistList");
    EXPECT_EQ(Link(box, 0, "Source"), u"prvPlaylistManager");
    EXPECT_EQ(Link(box, 0, "SourcePin"), u"ActivePlaylistName");
    EXPECT_EQ(Link(box, 0, "TargetPin"), u"DisplayValue");
    // The single old font is repeated for four button states.
    TNUXXMLNode* fonts = ConvertTestProperty(box, u"Fonts");
    for (const char16_t* state : {u"Disabled", u"Hot", u"Normal", u"Pressed"})
        EXPECT_EQ(ConvertTestValue(fonts, state), u"Tahoma,0,-11,0");
    TNUXXMLNode* aligned = Properties(u"BoxAligned");
    // An alignment given under the old name TextAlign is carried over and wins over the default.
    EXPECT_EQ(ConvertTestValue(aligned, u"Alignment"), u"taCenter");
    EXPECT_EQ(Link(aligned, 0, "Source"), u"prvPlaylistManager") << "the new link comes first";
    EXPECT_EQ(Link(aligned, 1, "Source"), u"old");
    // Without a font in the source, the state entries are still written, with empty values.
    EXPECT_EQ(ConvertTestProperty(aligned, u"Fonts")->Nodes(0)->Attributes()->GetValue("value"), u"");

    EXPECT_EQ(Control(u"Tabs")->Attributes()->GetValue("class"), u"TabControl");
    // The tabs had no properties node, so the step has to create one to hold the link, unlike for
    // the bare button above.
    EXPECT_EQ(Link(Properties(u"Tabs"), 0, "Source"), u"prvPlaylistManager");
    EXPECT_EQ(Link(Properties(u"Tabs"), 0, "TargetPin"), u"Action");
}

TEST_F(TPYXSkinConverter350To400Test, PlacementColoursLinksAndClipChildren)
{
    // The files are written by hand here because the schema itself has to carry controls; Convert
    // would write a form without them. The values cover numbers, a missing value, text that is no
    // number, and names in unusual case.
    AddFile(Skin, u"Schema.xml", R"(<skin><forms>
        <form name="Tray" master="TrayControl"><properties><property name="Placement" value="1"/></properties></form>
        <form name="Main" master="ORVOMainForm"><properties>
          <property name="Placement" value="1"/><property name="ColorPreamp" value="65280"/>
          <property name="colorcurve" value="65280"/></properties>
          <controls><control class="Slider" name="P0"><properties><property name="Placement" value="0"/></properties></control>
            <control class="Slider" name="P2"><properties><property name="Placement" value="2"/></properties></control>
            <control class="Slider" name="PNone"><properties><property name="Placement"/></properties></control>
            <control class="Slider" name="PText"><properties><property name="Placement" value="x"/></properties></control>
            <control class="Button" name="Open"><properties><property name="Bindings">
              <link Source="ACOPENFOLDER"/><link Source="acSendTo"/><link Source="acPlay"/></property></properties></control>
          </controls></form></forms></skin>)");
    AddFile(Skin, u"Main.xml", R"(<layout><properties><property name="clipchildrens" value="True"/>
        <property name="Bindings"><link Source="acOpenFolder"/></property></properties></layout>)");
    RunConvertStep<TPYXSkinFormatOVK3v6Converter>(Skin);
    auto schema = ConvertTestDocument(Skin, u"Schema");
    // Works for a form and a control alike, but the node must have a Placement property.
    auto prevent = [&](TNUXXMLNode* node) {
        return ConvertTestProperty(node->FindNode("properties"), u"Placement")
            ->Attributes()
            ->GetValue("PreventExceedScreenEdges");
    };
    TNUXXMLNode* main = ConvertTestForm(schema.get(), u"Main");
    // The tray form and the main form both store 1 and get opposite results, so the form's master
    // decides here.
    EXPECT_EQ(prevent(ConvertTestForm(schema.get(), u"Tray")), u"1");
    EXPECT_EQ(prevent(main), u"0");
    // Outside the tray form, 0 and 2 give "1" while 1 gives "0". A value that is missing or not a
    // number ends up the same way as 1.
    EXPECT_EQ(prevent(ConvertTestNamed(main, u"P0")), u"1");
    EXPECT_EQ(prevent(ConvertTestNamed(main, u"P2")), u"1");
    EXPECT_EQ(prevent(ConvertTestNamed(main, u"PNone")), u"0");
    EXPECT_EQ(prevent(ConvertTestNamed(main, u"PText")), u"0");
    // 65280 is 0x00FF00, pure green. Green is the middle byte in either byte order, so only the
    // added alpha shows, giving 0xFF00FF00.
    EXPECT_EQ(ConvertTestValue(main->FindNode("properties"), u"ColorPreamp"), UIntToStr(0xFF00FF00u));
    EXPECT_EQ(ConvertTestValue(main->FindNode("properties"), u"colorcurve"), u"65280") << "names match exactly";
    TNUXXMLNode* links = ConvertTestProperty(ConvertTestNamed(main, u"Open")->FindNode("properties"), u"Bindings");
    // Link names, unlike the colour property above, are matched without regard to case:
    // ACOPENFOLDER is replaced as well. A name with no replacement, acPlay, stays.
    EXPECT_EQ(links->Nodes(0)->Attributes()->GetValue("Source"), u"acMainOpenFolder");
    EXPECT_EQ(links->Nodes(1)->Attributes()->GetValue("Source"), u"acCopyTo");
    EXPECT_EQ(links->Nodes(2)->Attributes()->GetValue("Source"), u"acPlay");

    auto layout = ConvertTestDocument(Skin, u"Main");
    // The same replacements must reach the layout document and not only the schema. The old
    // property, written in lower case, is found under its new name with its value kept.
    TNUXXMLNode* layoutProperties = layout->Nodes(0)->FindNode("properties");
    EXPECT_EQ(ConvertTestValue(layoutProperties, u"ClipChildren"), u"True");
    EXPECT_EQ(ConvertTestProperty(layoutProperties, u"Bindings")->Nodes(0)->Attributes()->GetValue("Source"),
              u"acMainOpenFolder");
}

// The step takes over the turning of the display: a display oriented guvBottom gets
// FlipVertically, and its pictures are turned in advance so that they look the same afterwards.
// The cases vary what decides about cropping and turning: the stretch mode, the frames, and the
// height in PlaceInfo.
TEST_F(TPYXSkinConverter350To400Test, SpectrumImagesAreTurnedUpsideDownAndCroppedToTheDisplay)
{
    auto tiled = [](TNUXSkinImage& image) { image.SetStretchMode(isTile); };
    // Eight rows tiled into a display only 4 high: the lower half never shows.
    AddConvertTestImage(Skin, u"Tall", 3, 8, [](TNUXSkinImage& image) {
        image.SetStretchMode(isTile);
        image.Bits()[1].rgbReserved = 128; // (1, 0): half transparent
    });
    AddConvertTestImage(Skin, u"Stretched", 3, 8);
    // Six rows in two stacked frames, so three rows a frame.
    AddConvertTestImage(Skin, u"Framed", 2, 6, [](TNUXSkinImage& image) {
        image.SetLayout(ilVertical);
        image.SetFrameCount(2);
    });
    AddConvertTestImage(Skin, u"Zero", 3, 8, tiled);
    AddConvertTestImage(Skin, u"Unplaced", 3, 8);
    // The second number in Size is the height used for cropping: 4 for the first display and 0 for
    // the second. NoPlace has no PlaceInfo at all, and Top has an orientation that needs no
    // turning.
    Convert(R"(
        <control class="SpectrumDisplay" name="Sized"><properties>
          <property name="PeakSegmentation" value="2"/><property name="Orientation" value="guvBottom"/>
          <property name="PlaceInfo" Size="30,4"/>
          <property name="Skin" value="Tall"/><property name="PeakColumns" value="Stretched"/>
          <property name="PeakLimits" value="Framed"/></properties></control>
        <control class="SpectrumDisplay" name="ZeroHigh"><properties><property name="Orientation" value="guvBottom"/>
          <property name="PlaceInfo" Size="30,0"/><property name="Skin" value="Zero"/></properties></control>
        <control class="SpectrumDisplay" name="NoPlace"><properties><property name="Orientation" value="guvBottom"/>
          <property name="Skin" value="Unplaced"/></properties></control>
        <control class="SpectrumDisplay" name="Top"><properties><property name="Orientation" value="guvTop"/></properties></control>
    )");
    TNUXXMLNode* sized = Properties(u"Sized");
    // The segmentation property has moved to a new name.
    EXPECT_TRUE(ConvertTestHasProperty(sized, u"PeakColumnsSegmentation"));
    // FlipVertically replaces Orientation, so both must not be present. Only guvBottom is
    // translated; guvTop stays as it is.
    EXPECT_EQ(ConvertTestValue(sized, u"FlipVertically"), u"1");
    EXPECT_FALSE(ConvertTestHasProperty(sized, u"Orientation"));
    EXPECT_EQ(ConvertTestValue(Properties(u"Top"), u"Orientation"), u"guvTop");

    auto tall = ConvertTestImage(Skin, u"Tall");
    EXPECT_EQ(tall->Height(), 4) << "a tiled picture keeps the rows the display shows";
    EXPECT_EQ(tall->StretchMode(), isStretch) << "and its sizing returns to the defaults";
    // The crop comes first and keeps source rows 0 to 3, then these are turned, so row 0 shows
    // source row 3. Turning the full picture before the crop would show row 7 instead.
    EXPECT_EQ(ConvertedSourceOf(tall.get(), 1, 0), (TPoint{1, 3}));
    TRGBQuad faded;
    // This is source pixel (1, 0), now in the last row. Its red is 7 scaled by alpha 128; scaling
    // it again during the copy would make it darker.
    ASSERT_TRUE(tall->GetPixel(1, 3, faded));
    EXPECT_EQ(faded.rgbReserved, 128);
    EXPECT_EQ(faded.rgbRed, TNUXPixel::Multiply(7, 128)) << "premultiplied once";
    auto stretched = ConvertTestImage(Skin, u"Stretched");
    // This picture belongs to the same display of height 4 but isn't tiled, so it keeps its 8 rows
    // and is only turned.
    EXPECT_EQ(stretched->Height(), 8);
    EXPECT_EQ(ConvertedSourceOf(stretched.get(), 0, 0), (TPoint{0, 7}));
    auto framed = ConvertTestImage(Skin, u"Framed");
    // Rows 0 to 2 are exchanged among themselves, and so are rows 3 to 5: 0 shows 2, 3 shows 5 and
    // 5 shows 3. Turning the whole picture at once would swap the frames.
    EXPECT_EQ(ConvertedSourceOf(framed.get(), 0, 0), (TPoint{0, 2})) << "each frame on its own";
    EXPECT_EQ(ConvertedSourceOf(framed.get(), 0, 3), (TPoint{0, 5}));
    EXPECT_EQ(ConvertedSourceOf(framed.get(), 1, 5), (TPoint{1, 3}));
    auto zero = ConvertTestImage(Skin, u"Zero");
    EXPECT_EQ(zero->Height(), 8) << "no height, no crop";
    EXPECT_EQ(ConvertedSourceOf(zero.get(), 0, 0), (TPoint{0, 7}));
    // The property is set even without PlaceInfo, but the picture is left untouched. The temporary
    // image lives until the end of the statement, so its pointer is valid for the call.
    EXPECT_EQ(ConvertTestValue(Properties(u"NoPlace"), u"FlipVertically"), u"1");
    EXPECT_EQ(ConvertedSourceOf(ConvertTestImage(Skin, u"Unplaced").get(), 0, 0), (TPoint{0, 0})) << "not turned";
}

// Covers two ways for a cover display to get its picture: Art keeps its own skin and gains frame
// attributes, while the others have only a border colour, from which the step draws one.
TEST_F(TPYXSkinConverter350To400Test, CoverArtGetsItsFramesAndABorderImageOfItsOwn)
{
    AddFramed(u"Cover3", 3);
    Convert(R"(
        <control class="CoverArtDisplay" name="Art"><properties><property name="Skin" value="Cover3"/>
          <property name="ContentOffsets" value="1,2,3,4"/></properties></control>
        <control class="CoverArtDisplay" name="Red"><properties><property name="BorderColor" value="255"/></properties></control>
        <control class="CoverArtDisplay" name="Blue"><properties><property name="BorderColor" value="16711680"/></properties></control>
        <control class="CoverArtDisplay" name="None"><properties><property name="BorderColor" value="536870911"/></properties></control>
    )");
    TNUXXMLNode* art = ConvertTestProperty(Properties(u"Art"), u"Skin");
    // The last of three frames, counted from 0, is the cover. MaskFrame is the number after it.
    EXPECT_EQ(art->Attributes()->GetValue("CoverFrame"), u"2");
    EXPECT_EQ(art->Attributes()->GetValue("MaskFrame"), u"3");
    EXPECT_EQ(art->Attributes()->GetValue("MaskMode"), u"1");
    // The offsets move from the control into the picture, which makes them part of everything that
    // uses it.
    EXPECT_EQ(ConvertTestImage(Skin, u"Cover3")->ContentOffsets(), (TRect{1, 2, 3, 4}));

    struct Case {
        const char16_t* Name;
        TAlphaColor Border;
    };
    // The stored colours have red in the low byte: 255 is red, and 16711680, or 0xFF0000, is blue.
    // Using both shows that the two bytes are exchanged; one grey or green value wouldn't.
    for (const Case& c : {Case{u"Red", 0xFFFF0000u}, Case{u"Blue", 0xFF0000FFu}}) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        // The picture is named after its control, so two displays with different borders don't
        // overwrite one another.
        const UnicodeString name = UnicodeString(c.Name) + u".Skin";
        EXPECT_EQ(ConvertTestValue(Properties(c.Name), u"Skin"), name);
        auto image = ConvertTestImage(Skin, name);
        ASSERT_EQ(image->Width(), 4);
        // Three stacked frames of 4 by 4: rows 8 to 11 are the third frame, and only that one
        // holds the border.
        ASSERT_EQ(image->Height(), 12);
        EXPECT_EQ(image->FrameCount(), 3);
        EXPECT_EQ(image->Layout(), ilVertical);
        EXPECT_EQ(image->Margins(), (TRect{1, 1, 1, 1}));
        TRGBQuad pixel;
        // Two corners of the top edge, a point on the left edge, and the bottom right corner.
        for (TPoint p : {TPoint{0, 8}, TPoint{3, 8}, TPoint{0, 10}, TPoint{3, 11}}) {
            ASSERT_TRUE(image->GetPixel(p.X, p.Y, pixel));
            EXPECT_EQ(AlphaColorFromQuad(pixel), c.Border) << p.X << "," << p.Y;
        }
        // (1, 9) lies inside the border; (0, 0) and (3, 7) lie in the first and second frame. All
        // must stay fully transparent so that the border is the only thing drawn.
        for (TPoint p : {TPoint{1, 9}, TPoint{0, 0}, TPoint{3, 7}}) {
            ASSERT_TRUE(image->GetPixel(p.X, p.Y, pixel));
            EXPECT_EQ(pixel.rgbReserved, 0) << p.X << "," << p.Y;
        }
    }
    // This colour value draws no border, yet the picture is still written under the control's
    // name.
    EXPECT_TRUE(ConvertTestImage(Skin, u"None.Skin")->Empty()) << "saved empty";
    EXPECT_TRUE(ConvertTestHasFile(Skin, u"None.Skin.img"));
}

// The playlist's flat resource properties are gathered into groups with one entry for each state,
// some filled from other states. The test also follows a search box that changes its name and
// class.
TEST_F(TPYXSkinConverter350To400Test, ThePlaylistsResourcesAreRegrouped)
{
    AddFramed(u"PlSkin", 2);
    // PLAYLIST in capitals must be recognised as a playlist. Fonts are name, colour, height and
    // style, so "Arial,1,-11,0" has colour 1. No font for playing items is given, which leaves
    // those entries empty below.
    Convert(R"(
        <control class="PlaylistView" name="Pl" link="PLAYLIST"><properties><property name="Skin" value="PlSkin"/>
          <property name="PopupMenu" value="pmMine"/><property name="Resources">
          <property name="BackgroundColor" value="255"/><property name="Skin" value="bg"/>
          <property name="SkinMarks" value="marks"/><property name="ItemLine1Font" value="Arial,1,-11,0"/>
          <property name="ItemLine1FontSelected" value="Arial,2,-11,1"/>
          <property name="ItemTextColorDead" value="99"/><property name="ItemBackgroundColor2" value="7"/>
          <property name="HeaderFontSelected" value="Tahoma,3,-12,0"/></property></properties></control>
        <control class="PlaylistView" name="Bare" link="Playlist"><properties/></control>
        <control class="Edit" name="Find" link="PlaylistSearch"><properties><property name="Color" value="255"/></properties></control>
    )");
    TNUXXMLNode* playlist = Properties(u"Pl");
    EXPECT_EQ(ConvertTestProperty(playlist, u"Skin")->Attributes()->GetValue("CoverFrame"), u"1");
    // A menu already chosen is kept; only a playlist without one gets the default.
    EXPECT_EQ(ConvertTestValue(playlist, u"PopupMenu"), u"pmMine");
    EXPECT_EQ(ConvertTestValue(Properties(u"Bare"), u"PopupMenu"), u"pmPlaylistMain");

    TNUXXMLNode* resources = ConvertTestProperty(playlist, u"Resources");
    // 255 is red in the low byte and becomes opaque red, 0xFFFF0000.
    EXPECT_EQ(ConvertTestValue(resources, u"BackgroundColor"), UIntToStr(0xFFFF0000u));
    EXPECT_EQ(ConvertTestValue(resources, u"Background"), u"bg");
    EXPECT_EQ(ConvertTestValue(resources, u"ItemMarks"), u"marks");
    EXPECT_EQ(ConvertTestValue(resources, u"ItemLine1Font"), u"Arial,1,-11,0") << "old properties stay";
    TNUXXMLNode* line1 = ConvertTestProperty(resources, u"ItemLine1Fonts");
    ASSERT_EQ(line1->Count(), 12);
    // SelectedInactive repeats the selected font. The dead entries take the normal or selected
    // font and put ItemTextColorDead, 99, in place of its colour: "Arial,2,-11,1" becomes
    // "Arial,99,-11,1", with height and style kept.
    const std::pair<const char16_t*, const char16_t*> expected[] = {
        {u"Normal", u"Arial,1,-11,0"},           {u"Selected", u"Arial,2,-11,1"},
        {u"SelectedInactive", u"Arial,2,-11,1"}, {u"Playing", u""},
        {u"PlayingSelectedFocused", u""},        {u"Dead", u"Arial,99,-11,0"},
        {u"DeadSelectedFocused", u"Arial,99,-11,1"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(ConvertTestProperty(line1, name)->Attributes()->GetValue("value"), value) << StringToUtf8(name);
    // The group is complete although the source sets nothing for the second line.
    EXPECT_EQ(ConvertTestProperty(resources, u"ItemLine2Fonts")->Count(), 12);
    TNUXXMLNode* backgrounds = ConvertTestProperty(resources, u"ItemBackgroundColors");
    EXPECT_EQ(backgrounds->Count(), 9);
    // Inside this group the stored number is copied as text, without the change to an alpha colour
    // made for BackgroundColor.
    EXPECT_EQ(ConvertTestValue(backgrounds, u"Normal2"), u"7");
    EXPECT_EQ(ConvertTestProperty(resources, u"HeaderBackgroundColors")->Count(), 3);
    TNUXXMLNode* headerFonts = ConvertTestProperty(resources, u"HeaderFonts");
    EXPECT_EQ(ConvertTestValue(headerFonts, u"SelectedFocused"), u"Tahoma,3,-12,0");

    // The source called this control "Find", so it can only be found by its new name. Its link,
    // not its name, marks it as the search box.
    TNUXXMLNode* search = Control(u"QuickSearchEdit");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->Attributes()->GetValue("class"), u"SearchEdit");
    EXPECT_EQ(Link(search->FindNode("properties"), 0, "SourcePin"), u"QuickSearch");
    EXPECT_EQ(ConvertTestValue(search->FindNode("properties"), u"Color"), UIntToStr(0xFFFF0000u));
}

// The skin starts with no forms and no providers, so all that is found afterwards was added by the
// step. Its language list is chosen to show how entries are merged: a file in different case and
// another one as default.
TEST_F(TPYXSkinConverter350To400Test, TheMusicLibraryIsAddedWithItsProvidersAndLanguages)
{
    AddFile(Skin, u"Schema.xml",
            R"(<skin><localizations default="Russian.lng"><item>english.lng</item></localizations></skin>)");
    RunConvertStep<TPYXSkinFormatOVK3v6Converter>(Skin);
    auto schema = ConvertTestDocument(Skin, u"Schema");

    TNUXXMLNode* library = ConvertTestForm(schema.get(), u"MusicLibraryFrame");
    ASSERT_TRUE(library);
    // "@Lng:2;" refers to entry 2 of the language files, so the check below on that entry belongs
    // to this one.
    EXPECT_EQ(ConvertTestValue(library->FindNode("properties"), u"DisplayName"), u"@Lng:2;");
    EXPECT_EQ(ConvertTestValue(library->FindNode("properties"), u"InitialVisible"), u"False");
    EXPECT_EQ(ConvertTestCustomText(Skin, u"English.lng", 2), u"Music Library");
    EXPECT_EQ(ConvertTestCustomText(Skin, u"Polish.lng", 13), u"Widok");
    EXPECT_TRUE(ConvertTestHasFile(Skin, u"MusicLibraryFrame.xml"));
    EXPECT_TRUE(ConvertTestHasFile(Skin, u"MLTable.Row.raviv")) << "renamed by the next step";

    TNUXXMLNode* providers = schema->FindNode({"skin", "providers"}, false);
    ASSERT_TRUE(providers);
    // Order matters: the concatenator is taken by position as the third provider, and its three
    // links are also read by index.
    ASSERT_EQ(providers->Count(), 3);
    TNUXXMLNode* concatenator = providers->Nodes(2);
    EXPECT_EQ(concatenator->Attributes()->GetValue("class"), u"StringOperatorConcatenator");
    TNUXXMLNode* links = ConvertTestProperty(concatenator->FindNode("properties"), u"Bindings");
    ASSERT_EQ(links->Count(), 3);
    EXPECT_EQ(links->Nodes(0)->Attributes()->GetValue("SourcePin"), u"Size");
    EXPECT_EQ(links->Nodes(2)->Attributes()->GetValue("TargetPin"), u"Value1");
    auto form = ConvertTestDocument(Skin, u"MusicLibraryFrame");
    // Providers refer to this object by name, so the name in the added form and in their links
    // must stay the same.
    TNUXXMLNode* table = ConvertTestNamed(form.get(), u"MLTable");
    ASSERT_TRUE(table) << "the object the providers link to";
    EXPECT_EQ(table->Attributes()->GetValue("class"), u"MLTable");

    TNUXXMLNode* localizations = schema->FindNode({"skin", "localizations"}, false);
    // English becomes the default, and the former default, Russian, isn't lost: it is added to the
    // list. The entry "english.lng" counts as the same file as "English.lng" and keeps its
    // spelling.
    EXPECT_EQ(localizations->Attributes()->GetValue("default"), u"English.lng");
    ASSERT_EQ(localizations->Count(), 2) << "a listed file is not listed again";
    EXPECT_EQ(localizations->Nodes(0)->NodeValue(), u"english.lng");
    EXPECT_EQ(localizations->Nodes(1)->NodeValue(), u"Russian.lng");

    // The package replaced the language files: the lyrics form points at its
    // texts again.
    TNUXXMLNode* lyrics = ConvertTestForm(schema.get(), u"LyricsFrame");
    ASSERT_TRUE(lyrics);
    // Entry 14 comes right after the 13 texts of the music library, so the lyrics title doesn't
    // overwrite one of them.
    EXPECT_EQ(ConvertTestValue(lyrics->FindNode("properties"), u"DisplayName"), u"@Lng:14;");
    EXPECT_EQ(ConvertTestCustomText(Skin, u"English.lng", 14), u"Lyrics Box");
    EXPECT_EQ(ConvertTestCustomText(Skin, u"Russian.lng", 14), u"Текст песни");
}

// --- The whole chain -----------------------------------------------------------------

TEST_F(TPYXSkinConverter350Test, SkinsFromEachStartReachTheCurrentVersionWithOneLyricsForm)
{
    struct Case {
        TPYXSkinVersion Start;
        bool MusicLibrary;
    };
    for (const Case& c : {Case{{350, 0}, true}, Case{{350, 1}, true}, Case{{400, 0}, false}}) {
        // The version and edition as one number: 3500, 3501 and 4000.
        SCOPED_TRACE(c.Start.TargetApplicationVersion * 10 + c.Start.FormatEdition);
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        AddFile(skin.get(), u"Schema.xml", R"(<skin><forms><form name="Main" master="ORVOMainForm"><properties/>
            <controls><control class="Button" name="Open" link="acOpen"/></controls></form></forms></skin>)");
        AddFile(skin.get(), u"Main.xml", R"(<layout><controls>
            <control class="ScrollBar" name="Bar"><properties><property name="SkinThumb" value="Thumb"/>
              <property name="SkinThumbOffsets" value="0,2,0,2"/></properties></control></controls></layout>)");
        AddConvertTestImage(skin.get(), u"Thumb", 4, 8);
        // The version must be set before the conversion, as it decides which steps are run.
        skin->Details()->SetVersion(c.Start);
        ASSERT_TRUE(SkinManager()->ConvertSkin(PYXCurrentSkinVersion, skin.get()));

        auto schema = ConvertTestDocument(skin.get(), u"Schema");
        // The lyrics form must appear once, no matter how many steps the skin passes.
        EXPECT_EQ(ConvertTestFormCount(schema.get(), u"LyricsFrame"), 1);
        // With the library's 13 texts in place the title becomes entry 14; without them it is the
        // first, entry 1. The counts below are 14 and 1 for the same reason.
        const UnicodeString lyricsKey = c.MusicLibrary ? u"14" : u"1";
        EXPECT_EQ(ConvertTestValue(ConvertTestForm(schema.get(), u"LyricsFrame")->FindNode("properties"),
                                   u"DisplayName"),
                  u"@Lng:" + lyricsKey + u";");
        EXPECT_EQ(ConvertTestCustomText(skin.get(), u"English.lng", StrToInt(lyricsKey)), u"Lyrics Box");
        EXPECT_EQ(ConvertTestCustomCount(skin.get(), u"English.lng"), c.MusicLibrary ? 14 : 1);
        EXPECT_EQ(ConvertTestCustomCount(skin.get(), u"Russian.lng"), c.MusicLibrary ? 14 : 1);
        EXPECT_EQ(ConvertTestFormCount(schema.get(), u"MusicLibraryFrame"), c.MusicLibrary ? 1 : 0);
        EXPECT_EQ(ConvertTestValue(ConvertTestForm(schema.get(), u"Main")->FindNode("properties"), u"RegisterInMenu"),
                  u"True");
        if (c.MusicLibrary) {
            // The earlier step saves this picture with the extension raviv, and a later one in the
            // chain renames it, so only the new file may be left.
            EXPECT_TRUE(ConvertTestHasFile(skin.get(), u"MLTable.Row.img"));
            EXPECT_FALSE(ConvertTestHasFile(skin.get(), u"MLTable.Row.raviv"));
        }
        // "ScrollBar" became "ScrollBarVertical" and then got its thumb's offsets.
        EXPECT_EQ(ConvertTestImage(skin.get(), u"Thumb")->ContentOffsets(),
                  c.Start.TargetApplicationVersion == 400 ? TRect{} : (TRect{0, 2, 0, 2}));
    }
}

} // namespace
