// The INI skins of 3.00.5: the object table and its lookup, the objects as
// controls of their containers, the layouts as form documents, and the
// whole chain up to the current version.
#include "SkinEngine/Document/PYX.Skins.v300.Converters.h"
#include "SkinEngine/Document/PYX.Skins.v300.Objects.h"
#include "tests/SkinEngine/Document/PYX.SkinConvertTestSupport.h"

namespace {

using TPYXSkinConverterIniTest = TPYXSkinTest;

// Names that are no identifier get a fixed one, so outputs compare.
class TIniTestConverter : public TPYXSkinFormatOVK3v2Converter {
public:
    using TPYXSkinFormatOVK3v2Converter::TPYXSkinFormatOVK3v2Converter;

protected:
    // The counter belongs to the converter, so a new converter starts again at DFixed1, and the
    // number tells how many identifiers were asked for before.
    UnicodeString NewIdentifier() override { return u"DFixed" + IntToStr(++FCount); }

private:
    Integer FCount = 0;
};

TPYXObjectPtr<TNUXIniFile> IniTestConfig(const std::string& text)
{
    TPYXObjectPtr<TNUXIniFile> ini(New<TNUXIniFile>());
    TMemoryStream stream;
    stream.WriteBuffer(text.data(), Int64(text.size()));
    // Writing leaves the position at the end of the stream; without the rewind the INI would load
    // from there and come out empty.
    stream.SetPosition(0);
    ini->LoadFromStream(&stream);
    return ini;
}

// Runs this one converter directly, without the manager and its version chain, so a test sees the
// forms as this step leaves them.
void RunIniConvert(TPYXSkin* skin)
{
    TIniTestConverter converter(skin);
    converter.Convert();
}

// Returns null both when the item is missing and when it has no "controls" node, so callers check
// the result before they use it.
TNUXXMLNode* IniTestControls(TNUXXMLDocument* form, const UnicodeString& item)
{
    TNUXXMLNode* found = ConvertTestItem(form, item);
    return found ? found->FindNode("controls") : nullptr;
}

// The row a test picture's pixel came from (its green channel).
Integer ConvertedTestPixelRow(TNUXSkinImage* image, Integer y)
{
    TRGBQuad pixel;
    // -1 marks a pixel that could not be read, a value no channel can hold. A channel is one byte,
    // so only rows up to 255 can be told apart.
    return image->GetPixel(0, y, pixel) ? pixel.rgbGreen : -1;
}

// Gives an empty string for the QuickSearch control, which carries no "Name"; the z-order test
// relies on that to show its place in the list.
UnicodeString IniTestControlName(TNUXXMLNode* control)
{
    return SchemaPropertyValue(control->FindNode("properties"), u"Name");
}

TEST(TPYXIniObjectLookupTest, ObjectsAreFoundByTableCloneAndCustomClass)
{
    // A clone names its original, which chooses the kind of control, while the clone's own section
    // chooses the variant. Hor and Masked both copy VolumeBar, and their Orientation of 1 or 2
    // turns the vertical slider into a horizontal or a masked one. In the same way Source=1 moves
    // RightGauge from LevelL to LevelR, and the parent qfi moves a cover to prvQFI.
    auto config = IniTestConfig(R"([Clones]
MyCoverArt=ClassCoverArt
QfiCoverArt=ClassCoverArt
Lost=NoSuchObject
Hor=VolumeBar
Masked=VolumeBar
RightGauge=ClassLevelGauge
Remaining=Pos
[CustomObjects]
Pos=ClassNumLabel;4
Status=classstatuslabel;2
[Parents]
QfiCoverArt=qfi
[Hor]
Orientation=1
[Masked]
Orientation=2
[RightGauge]
Source=1
[Remaining]
Reverse=1
)");
    // The defaults let a case that must not be found give its name alone.
    struct Case {
        const char16_t* Name;
        bool Found;
        const char16_t *ClassName = u"", *Source = u"", *SourcePin = u"", *TargetPin = u"", *PopupMenu = u"";
    };
    // Names and classes match in either letter case, as playbtn and classstatuslabel show. The
    // number after a custom class selects what it displays, 4 for the time and 2 for the state,
    // and the 18 in ORVOSlider18 becomes Band18. Lost fails because its original is unknown.
    // QuickSearch has no row here, and the converter turns it into a link instead.
    for (const Case& c : {
             Case{u"playbtn", true, u"Button", u"acPlayerPlay", u"", u"", u""},
             Case{u"EQBtn", true, u"Button", u"EqualizerFrame", u"Visible", u"Action", u"pmEqualizer"},
             Case{u"MyCoverArt", true, u"CoverArtDisplay", u"prvPlayingFileInfo", u"CoverArt", u"DisplayValue", u""},
             Case{u"QfiCoverArt", true, u"CoverArtDisplay", u"prvQFI", u"CoverArt", u"DisplayValue", u""},
             Case{u"Lost", false},
             Case{u"Pos", true, u"TimeDisplay", u"prvPlayerState", u"TrackPosition", u"DisplayValue", u""},
             Case{u"Status", true, u"DigitsDisplay", u"prvPlayerState", u"State", u"DisplayValue", u""},
             Case{u"VolumeBar", true, u"SliderVertical", u"prvVolume", u"Action", u"Action", u""},
             Case{u"Hor", true, u"SliderHorizontal", u"prvVolume", u"Action", u"Action", u""},
             Case{u"Masked", true, u"SliderMasked", u"prvVolume", u"Action", u"Action", u""},
             Case{u"ORVOSlider18", true, u"SliderVertical", u"prvEqualizer", u"Band18", u"Action", u""},
             Case{u"RightGauge", true, u"Gauge", u"prvVisual", u"LevelR", u"DisplayValue", u"pmDisplay"},
             Case{u"TrayLC", true, u"Gauge", u"prvVisual", u"LevelL", u"DisplayValue", u"pmDisplay"},
             // A clone takes the original's row, not its custom class.
             Case{u"Remaining", false},
             Case{u"SleepTime", true, u"TimeDisplay", u"prvSleepTime", u"Time", u"DisplayValue", u""},
             Case{u"Utils", true, u"Button", u"", u"", u"", u"pmUtilities"},
             Case{u"MultiDisplay", true, u"VisualDisplay", u"prvVisual", u"DisplayValue", u"DisplayValue", u"pmDisplay"},
             Case{u"QuickSearch", false},
         }) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        TPYXControlInfo info;
        ASSERT_EQ(LookupControlInfo(config.get(), c.Name, info), c.Found);
        // An object that was not found has no binding to compare.
        if (!c.Found)
            continue;
        EXPECT_EQ(info.ClassName, c.ClassName);
        EXPECT_EQ(info.BindingSource, c.Source);
        EXPECT_EQ(info.BindingSourcePin, c.SourcePin);
        EXPECT_EQ(info.BindingTargetPin, c.TargetPin);
        EXPECT_EQ(info.PopupMenu, c.PopupMenu);
    }
}

TEST(TPYXIniObjectLookupTest, TimeDisplaysCountDownOrShowTheDuration)
{
    // With neither key, class 4 shows TrackPosition, as Pos does in the test above. Reverse
    // switches to the remaining time and Static to the duration, and Reverse wins when both are
    // set. SleepTime keeps its single pin even with Reverse.
    auto config = IniTestConfig(R"([CustomObjects]
Remaining=ClassNumLabel;4
Length=ClassNumLabel;4
Both=ClassNumLabel;4
[Remaining]
Reverse=1
[Length]
Static=1
[Both]
Reverse=1
Static=1
[SleepTime]
Reverse=1
)");
    struct Case {
        const char16_t *Name, *SourcePin;
    };
    for (const Case& c : {Case{u"Remaining", u"TrackPositionRemaining"}, Case{u"Length", u"TrackDuration"},
                          Case{u"Both", u"TrackPositionRemaining"}, Case{u"SleepTime", u"Time"}}) {
        TPYXControlInfo info;
        ASSERT_TRUE(LookupControlInfo(config.get(), c.Name, info));
        EXPECT_EQ(info.BindingSourcePin, c.SourcePin) << StringToUtf8(c.Name);
    }
}

// A 300.5 skin: a main layout with a container of objects and a few items.
void AddIniTestSkin(TPYXSkin* skin, const std::string& fileKeys = {})
{
    // The extra keys land straight after the [FILE] line and before Blur, so each of them must end
    // with its own line break. The [Parents] order differs from the ZOrder values on purpose, so
    // that sorting shows. SameA and SameB have a width but no height, and Empty has neither, which
    // marks the border between kept and dropped objects.
    AddFile(skin, u"Main.ini", "[FILE]\n" + fileKeys + R"(Blur=1
[Fonts]
InfoBorderColor=255
MenuFont=Tahoma,0,11,0
[Parents]
Third=Main
First=Main
Second=Main
SameA=Main
SameB=Main
Empty=Main
Cover=Main
Unknown=Main
QuickSearch=Main
Masked=Main
[Third]
ZOrder=3
PlaceWidth=10
PlaceHeight=10
[First]
ZOrder=1
PlaceWidth=10
PlaceHeight=10
PlaceAnchors=1,1,0,0
PlaceMargins=2,3,0,0
[Second]
ZOrder=2
PlaceWidth=10
PlaceHeight=10
[SameA]
ZOrder=2
PlaceWidth=1
[SameB]
ZOrder=2
PlaceWidth=1
[Empty]
Font=Arial,0,9,0
[Cover]
PlaceWidth=20
PlaceHeight=20
Border=65280
Offsets=1,1,1,1
[Unknown]
PlaceWidth=5
PlaceHeight=5
[QuickSearch]
PlaceWidth=50
PlaceHeight=12
TextAlign=2
[Masked]
PlaceWidth=50
PlaceHeight=12
Orientation=2
[Clones]
Third=PlayBtn
First=StopBtn
Second=NextBtn
SameA=PrevBtn
SameB=PauseBtn
Empty=PlayBtn
Cover=ClassCoverArt
Masked=VolumeBar
)");
    // Five items, one for each rule: a plain container, a texture with a special name, a name with
    // characters to replace, a name that is a bare number, and a dock site for another frame.
    AddFile(skin, u"MainFrame.xml", R"(<layout>
  <item class="TORVOLayoutContainerItem" name="Main" Align="Client" MaxSize="5,2000" AlignLevel="1"/>
  <item class="TORVOLayoutTextureItem" name="TCCTRL" AllowResizeByWidth="1"/>
  <item class="TORVOLayoutContainerItem" name="bad name!" MinSize="3,4"/>
  <item class="TORVOLayoutContainerItem" name="1"/>
  <item class="TORVOLayoutDockSiteItem" name="PlaylistFrame"/>
</layout>)");
    // The playlist has a layout of its own, so a test can tell whether it became a separate form
    // or went into the main one.
    AddFile(skin, u"PlaylistFrame.xml", R"(<layout><item class="TORVOLayoutTextureItem" name="PlsBottomBar"/></layout>)");
}

TEST_F(TPYXSkinConverterIniTest, ObjectsBecomeControlsOfTheirContainerInZOrder)
{
    AddIniTestSkin(Skin);
    RunIniConvert(Skin);

    auto form = ConvertTestDocument(Skin, u"ORVOMainForm");
    TNUXXMLNode* controls = IniTestControls(form.get(), u"Main");
    ASSERT_NE(controls, nullptr);
    std::vector<UnicodeString> names;
    for (Integer i = 0; i < controls->Count(); ++i)
        names.push_back(IniTestControlName(controls->Nodes(i)));
    // Equal "ZOrder" keeps the "Parents" order; a size of 0 by 0, an unknown
    // object and nothing else are dropped; QuickSearch has no "Name".
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"Cover", u"", u"Masked", u"First", u"Second", u"SameA", u"SameB",
                                                 u"Third"}));

    TNUXXMLNode* first = controls->Nodes(3)->FindNode("properties");
    EXPECT_EQ(controls->Nodes(3)->Attributes()->GetValue("class"), u"Button");
    // The picture keeps the object's own name, while the binding further down comes from StopBtn,
    // the original it was cloned from.
    EXPECT_EQ(SchemaPropertyValue(first, u"Skin"), u"First");
    TNUXXMLNode* placeInfo = ConvertTestProperty(first, u"PlaceInfo");
    EXPECT_EQ(placeInfo->Attributes()->GetValue("anchors"), u"1,1,0,0");
    EXPECT_EQ(placeInfo->Attributes()->GetValue("margins"), u"2,3,0,0");
    // Size joins PlaceWidth and PlaceHeight into one value, whereas anchors and margins are
    // carried over as written.
    EXPECT_EQ(placeInfo->Attributes()->GetValue("Size"), u"10,10");
    TNUXXMLNode* link = ConvertTestProperty(first, u"bindings")->Nodes(0);
    EXPECT_EQ(link->Attributes()->GetValue("Source"), u"acPlayerStop");
    EXPECT_FALSE(link->Attributes()->Contains("SourcePin")) << "empty pins are left out";

    TNUXXMLNode* cover = controls->Nodes(0)->FindNode("properties");
    EXPECT_EQ(controls->Nodes(0)->Attributes()->GetValue("class"), u"CoverArtDisplay");
    // Border and Offsets reach the cover under new property names with their values unchanged.
    EXPECT_EQ(SchemaPropertyValue(cover, u"BorderColor"), u"65280");
    EXPECT_EQ(SchemaPropertyValue(cover, u"ContentOffsets"), u"1,1,1,1");

    TNUXXMLNode* search = controls->Nodes(1);
    // QuickSearch becomes a link to the shared PlaylistSearch control instead of a control with a
    // class from the object table, and its picture name changes with it. TextAlign=2 is written as
    // the enumeration name.
    EXPECT_EQ(search->Attributes()->GetValue("link"), u"PlaylistSearch");
    EXPECT_EQ(SchemaPropertyValue(search->FindNode("properties"), u"Skin"), u"PlaylistSearch");
    EXPECT_EQ(SchemaPropertyValue(search->FindNode("properties"), u"TextAlign"), u"taCenter");

    TNUXXMLNode* masked = controls->Nodes(2);
    EXPECT_EQ(masked->Attributes()->GetValue("class"), u"SliderMasked");
    // A masked slider draws without a thumb, so the property must be absent and not just empty.
    EXPECT_FALSE(ConvertTestHasProperty(masked->FindNode("properties"), u"SkinThumb"));
}

TEST_F(TPYXSkinConverterIniTest, LayoutItemsGetTheirKindsAndProperties)
{
    AddIniTestSkin(Skin);
    RunIniConvert(Skin);

    auto form = ConvertTestDocument(Skin, u"ORVOMainForm");
    TNUXXMLNode* items = form->Nodes(0)->FindNode("items");
    ASSERT_NE(items, nullptr);
    // The checks below address items by index, in the order of the source layout, so a wrong count
    // ends the test here.
    ASSERT_EQ(items->Count(), 5);
    TNUXXMLNode* main = items->Nodes(0)->FindNode("properties");
    EXPECT_EQ(items->Nodes(0)->Attributes()->GetValue("class"), u"Container");
    EXPECT_EQ(SchemaPropertyValue(main, u"Alignment"), u"laClient");
    // The source asks for a maximum of 5,2000, yet neither number is carried over.
    EXPECT_EQ(SchemaPropertyValue(main, u"SizeMaximal"), u"0,0");
    EXPECT_EQ(SchemaPropertyValue(main, u"AlignmentLevel"), u"1");
    // The item's own name serves as its texture.
    EXPECT_EQ(SchemaPropertyValue(main, u"Texture"), u"Main");

    TNUXXMLNode* tray = items->Nodes(1)->FindNode("properties");
    EXPECT_EQ(items->Nodes(1)->Attributes()->GetValue("class"), u"Texture");
    // The source sets this to 1; TCCTRL is forced to 0 whatever its layout says.
    EXPECT_EQ(SchemaPropertyValue(tray, u"AllowResizeByWidth"), u"0");

    // The space and the exclamation mark each become one underscore, so the name keeps its length.
    EXPECT_EQ(SchemaPropertyValue(items->Nodes(2)->FindNode("properties"), u"name"), u"bad_name_");
    EXPECT_EQ(SchemaPropertyValue(items->Nodes(2)->FindNode("properties"), u"SizeMinimal"), u"3,4");
    // The name "1" is replaced as a whole instead of being patched. The number 1 in the result
    // shows that no earlier item asked for a new identifier.
    EXPECT_EQ(SchemaPropertyValue(items->Nodes(3)->FindNode("properties"), u"name"), u"DFixed1");

    TNUXXMLNode* site = items->Nodes(4)->FindNode("properties");
    EXPECT_EQ(items->Nodes(4)->Attributes()->GetValue("class"), u"DockSite");
    // The frame's name moves to ControlName, and the site itself takes the suffix "Site", so the
    // two names stay distinct.
    EXPECT_EQ(SchemaPropertyValue(site, u"ControlName"), u"PlaylistFrame");
    EXPECT_EQ(SchemaPropertyValue(site, u"name"), u"PlaylistFrameSite");

    auto playlist = ConvertTestDocument(Skin, u"PlaylistFrame");
    TNUXXMLNode* bar = playlist->Nodes(0)->FindNode("items")->Nodes(0)->FindNode("properties");
    // The bar's link to its frame is added by the converter; nothing in the source layout asks for
    // it.
    TNUXXMLNode* link = ConvertTestProperty(bar, u"bindings")->Nodes(0);
    EXPECT_EQ(link->Attributes()->GetValue("Source"), u"PlaylistFrame");
    EXPECT_EQ(link->Attributes()->GetValue("TargetPin"), u"State");
    // The old layout and the INI are removed once their contents have been carried over, so a
    // second run on the same skin would find no sources.
    EXPECT_FALSE(ConvertTestHasFile(Skin, u"MainFrame.xml"));
    EXPECT_FALSE(ConvertTestHasFile(Skin, u"Main.ini"));
}

TEST_F(TPYXSkinConverterIniTest, TheSchemaListsTheFormsOfTheMode)
{
    struct Case {
        bool AllInOne;
        std::vector<UnicodeString> Forms;
    };
    for (const Case& c :
         {Case{false,
               {u"ORVOMainForm", u"QFI", u"DropWheel", u"PlaylistFrame", u"EqualizerFrame", u"TrayControl",
                u"TrayControlFlow"}},
          Case{true, {u"ORVOMainForm", u"QFI", u"DropWheel", u"TrayControl", u"TrayControlFlow"}}}) {
        SCOPED_TRACE(c.AllInOne);
        // Conversion uses up the source files, so each mode starts from a new skin.
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        AddIniTestSkin(skin.get(), c.AllInOne ? "AllInOneMode=1\nFormMinW=100\nFormMinH=50\n" : "");
        RunIniConvert(skin.get());
        auto schema = ConvertTestDocument(skin.get(), u"Schema");
        TNUXXMLNode* forms = schema->FindNode({"skin", "forms"}, false);
        std::vector<UnicodeString> names;
        for (Integer i = 0; i < forms->Count(); ++i)
            names.push_back(forms->Nodes(i)->Attributes()->GetValue("name"));
        // In one window the playlist and the equalizer lose their forms; the other five keep their
        // order.
        EXPECT_EQ(names, c.Forms);
        EXPECT_EQ(ConvertTestHasFile(skin.get(), u"PlaylistFrame.xml"), !c.AllInOne);
        auto main = ConvertTestDocument(skin.get(), u"ORVOMainForm");
        // In one window the playlist's layout sits inside the main form.
        EXPECT_EQ(ConvertTestItem(main.get(), u"PlsBottomBar") != nullptr, c.AllInOne);
        if (c.AllInOne) {
            TNUXXMLNode* items = main->Nodes(0)->FindNode("items");
            ASSERT_EQ(items->Count(), 1) << "one item wraps the main layout";
            // The wrapper's minimum size joins FormMinW=100 and FormMinH=50.
            EXPECT_EQ(ConvertTestValue(items->Nodes(0)->FindNode("properties"), u"SizeMinimal"), u"100,50");
            // The five items of the main layout stay together, one level deeper.
            EXPECT_EQ(items->Nodes(0)->FindNode("items")->Count(), 5);
        }
        TNUXXMLNode* blur = schema->FindNode({"skin", "properties", "blur"}, false);
        EXPECT_EQ(ConvertTestValue(blur, u"Enabled"), u"True");
        // Blur=1 switches the effect on; the sensitivity is not in the INI, so 128 is the
        // converter's default.
        EXPECT_EQ(ConvertTestValue(blur, u"MaskSensitivity"), u"128");
        // The hint's border colour comes from InfoBorderColor in [Fonts].
        EXPECT_EQ(ConvertTestValue(schema->FindNode({"skin", "properties", "hint"}, false), u"ColorBorder"), u"255");
    }
}

TEST_F(TPYXSkinConverterIniTest, ASkinWithoutMainIniGetsSevenFormsOfDefaults)
{
    // The skin holds no files at this point, so whatever appears in the schema is a default.
    RunIniConvert(Skin);
    auto schema = ConvertTestDocument(Skin, u"Schema");
    // Seven is the count for separate windows, so a missing AllInOneMode means that mode.
    EXPECT_EQ(schema->FindNode({"skin", "forms"}, false)->Count(), 7);
    TNUXXMLNode* flow = ConvertTestForm(schema.get(), u"TrayControlFlow");
    TNUXXMLNode* placement = ConvertTestProperty(flow->FindNode("properties"), u"Placement");
    EXPECT_EQ(placement->Attributes()->GetValue("value"), u"1");
    EXPECT_EQ(placement->Attributes()->GetValue("margins"), u"0,-2,0,-2");
}

TEST_F(TPYXSkinConverterIniTest, A3005SkinReachesTheCurrentVersion)
{
    AddIniTestSkin(Skin);
    // The version decides where the chain starts, so it has to be set before ConvertSkin is
    // called.
    Skin->Details()->SetVersion(TPYXSkinVersion::Create(300, 5));
    ASSERT_TRUE(SkinManager()->ConvertSkin(PYXCurrentSkinVersion, Skin));
    auto schema = ConvertTestDocument(Skin, u"Schema");
    EXPECT_EQ(ConvertTestFormCount(schema.get(), u"ORVOMainForm"), 1);
    // The first step lists no LyricsFrame among its forms, so finding it shows that later steps
    // ran too. Counting exactly one of each form also catches a step that adds the same form
    // twice.
    EXPECT_EQ(ConvertTestFormCount(schema.get(), u"LyricsFrame"), 1);
    EXPECT_TRUE(ConvertTestHasFile(Skin, u"ORVOMainForm.xml"));
}

TEST_F(TPYXSkinConverterIniTest, ThePlaylistSitesGetThePlaylistTheScrollBarAndTheTabs)
{
    AddFile(Skin, u"Main.ini", R"([Playlist]
SBK=255
SelectionAlpha=128
Nrm=Arial,65280,9,0
[TabCtrl]
CustomTab=Arial,16711680,9,0
ActiveTab=Arial,1,9,0
)");
    AddFile(Skin, u"PlaylistFrame.xml", R"(<layout>
  <item class="TORVOLayoutDockSiteItem" name="TabCtrl" Align="Top"/>
  <item class="TORVOLayoutDockSiteItem" name="Container" Align="Client"/>
</layout>)");
    // The sizes are picked to be recognised in the output: 12 for the scroll bar's width, 30 by 20
    // for the tabs, and one border taller than the other.
    AddConvertTestImage(Skin, u"PlaylistScroll", 12, 40);
    AddConvertTestImage(Skin, u"PlsLBrdr", 4, 400);
    AddConvertTestImage(Skin, u"PlsRBrdr", 4, 300);
    AddConvertTestImage(Skin, u"TabCtrl", 30, 20);
    RunIniConvert(Skin);

    auto form = ConvertTestDocument(Skin, u"PlaylistFrame");
    TNUXXMLNode* tabs = ConvertTestItem(form.get(), u"PlaylistTabsSite");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->Attributes()->GetValue("class"), u"Container");
    // The old dock site gives way to a container at least as large as the TabCtrl picture, 30 by
    // 20.
    EXPECT_EQ(ConvertTestValue(tabs->FindNode("properties"), u"SizeMinimal"), u"30,20");
    TNUXXMLNode* tabControl = tabs->FindNode("controls")->Nodes(0);
    EXPECT_EQ(tabControl->Attributes()->GetValue("class"), u"PlaylistTabs");
    TNUXXMLNode* tabProperties = tabControl->FindNode("properties");
    EXPECT_EQ(ConvertTestValue(tabProperties, u"Skin"), u"PlaylistTabs");
    // The TabCtrl picture moves to the new name, which the Skin property above refers to.
    EXPECT_TRUE(ConvertTestHasFile(Skin, u"PlaylistTabs.img"));
    // 16711680 is the colour in the CustomTab font, the one place in this INI where the number
    // occurs.
    EXPECT_EQ(ConvertTestValue(tabProperties, u"DragDropIndicator"), u"16711680");
    TNUXXMLNode* options = ConvertTestProperty(tabProperties, u"TabsOptions");
    EXPECT_EQ(ConvertTestValue(options, u"FontPlayingActive"), u"Arial,1,9,0") << "the active tab's font stands in";
    EXPECT_EQ(ConvertTestValue(options, u"TextAlignment"), u"taCenter");
    EXPECT_EQ(ConvertTestValue(options, u"ZOrderSorting"), u"tctzFromLeftAndRightToMain");

    TNUXXMLNode* site = ConvertTestItem(form.get(), u"PlaylistSite");
    ASSERT_NE(site, nullptr);
    TNUXXMLNode* siteItems = site->FindNode("items");
    // The Container site is split into three items: the left border comes first, and the last one
    // holds the playlist and its scroll bar.
    ASSERT_EQ(siteItems->Count(), 3);
    EXPECT_EQ(ConvertTestValue(siteItems->Nodes(0)->FindNode("properties"), u"Texture"), u"PlsLBrdr");
    // The left border is cut from 400 rows to 300. The test with a missing right border gets the
    // same 300, so the height is not taken from the other picture.
    EXPECT_EQ(ConvertTestImage(Skin, u"PlsLBrdr")->Height(), 300);
    // Row 200 must still be source row 200; a crop that kept the bottom rows would show source row
    // 300 here.
    EXPECT_EQ(ConvertedTestPixelRow(ConvertTestImage(Skin, u"PlsLBrdr").get(), 200), 200) << "the top rows stay";
    // Starting from zero makes a failed pixel read show up as a wrong alpha and blue below.
    TRGBQuad corner{};
    ConvertTestImage(Skin, u"PlsLBrdr")->GetPixel(3, 0, corner);
    EXPECT_EQ(corner.rgbReserved, 255) << "the cropped border stays opaque";
    EXPECT_EQ(corner.rgbBlue, 3);
    EXPECT_EQ(ConvertTestImage(Skin, u"PlsRBrdr")->Height(), 300);
    TNUXXMLNode* controls = siteItems->Nodes(2)->FindNode("controls");
    ASSERT_EQ(controls->Count(), 2);
    TNUXXMLNode* playlist = controls->Nodes(0)->FindNode("properties");
    // The right margin of 12 equals the width of the scroll bar picture and keeps the playlist
    // from running under it.
    EXPECT_EQ(ConvertTestProperty(playlist, u"PlaceInfo")->Attributes()->GetValue("margins"), u"0,0,12,0");
    TNUXXMLNode* resources = ConvertTestProperty(playlist, u"Resources");
    // The selection colour combines SBK with SelectionAlpha: colour 255 at an alpha of 128. The
    // focus rectangle takes the colour of the Nrm font at full alpha.
    EXPECT_EQ(ConvertTestValue(resources, u"ItemHighlightColorSelected"),
              UIntToStr(AlphaColorFromColor(TColor(255), 128)));
    EXPECT_EQ(ConvertTestValue(resources, u"FocusRectColor"), UIntToStr(AlphaColorFromColor(TColor(65280), 255)));
    // The INI names no background colour, so a fixed colour value stands in, again at full alpha.
    EXPECT_EQ(ConvertTestValue(resources, u"ItemBackgroundColor"),
              UIntToStr(AlphaColorFromColor(TColor(536870911), 255)));
    EXPECT_EQ(ConvertTestValue(resources, u"SkinMarks"), u"PlaylistMarks");
    TNUXXMLNode* scrollBar = controls->Nodes(1)->FindNode("properties");
    // The width comes from the picture, and the height stays 0.
    EXPECT_EQ(ConvertTestProperty(scrollBar, u"PlaceInfo")->Attributes()->GetValue("Size"), u"12,0");
    EXPECT_EQ(ConvertTestValue(scrollBar, u"SkinThumb"), u"PlaylistScrollThumb");
}

// --- 300.0 to 300.4 -----------------------------------------------------------------

template <class T>
void RunIniConvertStep(TPYXSkin* skin)
{
    // Runs a single converter class on the skin, without the manager or a version check, so a test
    // can enter at the edition it wants.
    ConverterClass<T>()->Create(skin)->Convert();
}

void AddIniTestBitmap(TPYXSkin* skin, const UnicodeString& name, Integer width, Integer height)
{
    TBitmap bitmap;
    // The rows are written below as four-byte TRGBQuad values, so the bitmap must have 32 bits per
    // pixel before a row pointer is used that way.
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(width, height);
    for (Integer y = 0; y < height; ++y) {
        auto* row = static_cast<TRGBQuad*>(bitmap.ScanLine(y));
        // Each pixel is made from its own column and row, which lets a crop be traced back to the
        // source rows.
        for (Integer x = 0; x < width; ++x)
            row[x] = ConvertTestPixel(x, y);
    }
    skin->Resources()->SaveBitmap(name, &bitmap);
}

TEST_F(TPYXSkinConverterIniTest, APlaylistBorderKeptAsBitmapIsCroppedAndAMissingOneStaysMissing)
{
    AddFile(Skin, u"PlaylistFrame.xml", R"(<layout>
  <item class="TORVOLayoutDockSiteItem" name="Container" Align="Client"/>
</layout>)");
    AddIniTestBitmap(Skin, u"PlsLBrdr", 4, 400);
    RunIniConvert(Skin);

    // The left border alone is present, so a right border in either file type would have been made
    // up by the converter.
    EXPECT_FALSE(ConvertTestHasFile(Skin, u"PlsRBrdr.img")) << "no picture stands in for a missing border";
    EXPECT_FALSE(ConvertTestHasFile(Skin, u"PlsRBrdr.bmp"));
    auto left = ConvertTestImage(Skin, u"PlsLBrdr");
    EXPECT_EQ(left->Width(), 4);
    EXPECT_EQ(left->Height(), 300) << "the bitmap's own picture, cropped";
    EXPECT_EQ(ConvertedTestPixelRow(left.get(), 200), 200);
}

TEST_F(TPYXSkinConverterIniTest, ObjectBitmapsOf3004BecomeImagesWithTheirFrames)
{
    // Only Shuffle states its layout and frame count. Mode and Pos give just a custom class, whose
    // number has to supply the frames.
    AddFile(Skin, u"Main.ini", R"([CustomObjects]
Mode=ClassNumLabel;2
Pos=ClassNumLabel;4
[Shuffle]
SkinLayout=1
SkinFrames=2
TLC=1,0,3,0
Margins=1,2,3,4
StretchMode=7
SkinHitTestMask=1
)");
    // The widths of PlayBtn, Mode and Pos are 10 for each frame: 40 for 4 frames, 30 for 3 and 130
    // for 13.
    AddIniTestBitmap(Skin, u"PlayBtn", 40, 10);
    AddIniTestBitmap(Skin, u"Shuffle", 10, 20);
    AddIniTestBitmap(Skin, u"Mode", 30, 10);
    AddIniTestBitmap(Skin, u"Pos", 130, 10);
    AddIniTestBitmap(Skin, u"Other", 8, 8);
    // These four are no object pictures and must remain bitmaps.
    for (const char16_t* plain : {u"ImgList", u"TrayIcons", u"menu", u"Preview"})
        AddIniTestBitmap(Skin, plain, 8, 8);
    RunIniConvertStep<TPYXSkinFormatOVK3v1Converter>(Skin);

    struct Case {
        const char16_t* Name;
        Integer Frames;
        TNUXSkinImageLayout Layout;
    };
    // PlayBtn gets its 4 frames from being a known button, Shuffle its 2 vertical ones from its
    // section, Mode and Pos theirs from the class numbers 2 and 4. Other is unknown and falls back
    // to a single frame.
    for (const Case& c : {Case{u"PlayBtn", 4, ilHorizontal}, Case{u"Shuffle", 2, ilVertical},
                          Case{u"Mode", 3, ilHorizontal}, Case{u"Pos", 13, ilHorizontal},
                          Case{u"Other", 1, ilHorizontal}}) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        EXPECT_FALSE(ConvertTestHasFile(Skin, UnicodeString(c.Name) + u".bmp"));
        auto image = ConvertTestImage(Skin, c.Name);
        EXPECT_EQ(image->FrameCount(), c.Frames);
        EXPECT_EQ(image->Layout(), c.Layout);
    }
    auto shuffle = ConvertTestImage(Skin, u"Shuffle");
    EXPECT_EQ(shuffle->Margins(), (TRect{1, 2, 3, 4}));
    // TLC=1,0,3,0 holds a start and an end, so the first part begins at 1 and is 3 - 1 = 2 wide.
    EXPECT_EQ(shuffle->TilePoint().Part1TileStart, 1);
    EXPECT_EQ(shuffle->TilePoint().Part1TileWidth, 2);
    EXPECT_EQ(shuffle->StretchMode(), isCenter) << "limited to the known modes";
    EXPECT_EQ(shuffle->HitTestMask(), ihtmMask);
    // ImgList stays a bitmap and is then renamed for the menu.
    for (const char16_t* plain : {u"MenuImages", u"TrayIcons", u"menu", u"Preview"})
        EXPECT_TRUE(ConvertTestHasFile(Skin, UnicodeString(plain) + u".bmp")) << StringToUtf8(plain);
}

// A drop-wheel object placed the 300.2 way, in a drop-wheel container.
void AddIniTestPlacedSkin(TPYXSkin* skin)
{
    // The two buttons each lack something. DropWheel_OK has a parent but gives its place as
    // PlaceBounds, and DropWheel_Cancel has a size but no entry in [Parents].
    AddFile(skin, u"Main.ini", R"([Parents]
DropWheel_OK=DropWheel
[DropWheel_OK]
PlaceAlign=2
PlaceBounds=10,20,50,40
[DropWheel_Cancel]
PlaceWidth=5
PlaceHeight=6
)");
    AddFile(skin, u"DropWheel.xml",
            R"(<layout><item class="TORVOLayoutContainerItem" name="DropWheel"/></layout>)");
}

TEST_F(TPYXSkinConverterIniTest, EachOlderEditionGetsItsOwnRewritingsAndTheLaterOnes)
{
    struct Case {
        const char* Edition;
        void (*Run)(TPYXSkin*);
        bool Placed, Cancel;
    };
    // Without the 300.2 rewriting, DropWheel_OK has no PlaceWidth or PlaceHeight and is dropped as
    // 0 by 0. DropWheel_Cancel needs the 300.3 step to get its container. Starting at 300.2 runs
    // both rewritings, at 300.3 just the second, and at 300.5 neither.
    for (const Case& c : {Case{"300.2", RunIniConvertStep<TPYXSkinFormatOVKPv32Converter>, true, true},
                          Case{"300.3", RunIniConvertStep<TPYXSkinFormatOVKPv33Converter>, false, true},
                          Case{"300.5", RunIniConvertStep<TPYXSkinFormatOVK3v2Converter>, false, false}}) {
        SCOPED_TRACE(c.Edition);
        // Every edition gets a new copy of the same source, so the differences come from the
        // converter alone.
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        AddIniTestPlacedSkin(skin.get());
        c.Run(skin.get());
        auto form = ConvertTestDocument(skin.get(), u"DropWheel");
        TNUXXMLNode* controls = IniTestControls(form.get(), u"DropWheel");
        std::vector<UnicodeString> links;
        // The null check covers a container without objects, which may have no "controls" node at
        // all; the list then stays empty, as expected for 300.5.
        for (Integer i = 0; controls && i < controls->Count(); ++i)
            links.push_back(controls->Nodes(i)->Attributes()->GetValue("link"));
        std::vector<UnicodeString> expected;
        if (c.Placed)
            expected.push_back(u"DropWheel_OK");
        if (c.Cancel)
            expected.push_back(u"DropWheel_Cancel");
        EXPECT_EQ(links, expected);
        if (c.Placed) {
            // DropWheel_OK comes first in the expected links, so index 0 is its control.
            TNUXXMLNode* placeInfo = ConvertTestProperty(controls->Nodes(0)->FindNode("properties"), u"PlaceInfo");
            EXPECT_EQ(placeInfo->Attributes()->GetValue("anchors"), u"0,1,0,0");
            // PlaceBounds=10,20,50,40 is left, top, right and bottom, so the size is 50 - 10 = 40
            // by 40 - 20 = 20. PlaceAlign=2 turns into the anchors 0,1,0,0.
            EXPECT_EQ(placeInfo->Attributes()->GetValue("Size"), u"40,20");
        }
    }
}

} // namespace
