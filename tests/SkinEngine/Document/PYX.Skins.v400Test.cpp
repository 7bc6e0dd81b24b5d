// The converter base's walk, the 400.0 to 450.0 step and the merge of the
// built-in packages.
#include "SkinEngine/Document/ORVOSESkinPackageMerge.h"
#include "tests/SkinEngine/Document/PYX.SkinConvertTestSupport.h"
#include "tools/converter-defaults/ConverterDefaults.h"

namespace {

using TPYXSkinConverter400Test = TPYXSkinTest;

// Stamps the skin as version 400.0 and then converts it to the current version, so the 400.0 step
// runs whatever version the skin had before. Calling it on a skin that is already converted
// therefore forces a second pass. The ASSERT_TRUE leaves this helper but not the calling test,
// which goes on with its own checks.
void ConvertFrom400(TPYXSkin* skin)
{
    skin->Details()->SetVersion(TPYXSkinVersion::Create(400, 0));
    ASSERT_TRUE(SkinManager()->ConvertSkin(PYXCurrentSkinVersion, skin));
}

TEST_F(TPYXSkinConverter400Test, TheStepWalksFormsControlsAndLinksAndRegistersLinkedForms)
{
    // Main has a linked control and a properties node, so it can receive RegisterInMenu. Plain has
    // the node but no link. NoProperties has a link but no node, and the step must not create one.
    // Neither NoDocument nor NoProperties gets a layout file below, so the walk also has to pass
    // over forms it cannot open.
    AddFile(Skin, u"Schema.xml", R"(<skin><forms>
        <form name="Main" master="ORVOMainForm"><properties/>
          <controls><control class="Button" name="Play" link="acPlay"/></controls></form>
        <form name="Plain"><properties/></form>
        <form name="NoDocument"><properties/></form>
        <form name="NoProperties"><controls><control class="Button" link="x"/></controls></form>
      </forms></skin>)");
    // The controls sit below items and item rather than directly under layout, so they are reached
    // only if the walk descends through the nesting. Find and FindPlain differ in the image they
    // name: Thumb is added below and Missing is not.
    AddFile(Skin, u"Main.xml", R"(<layout><items><item class="Container"><controls>
        <control class="ScrollBarVertical" name="Bar"><properties>
          <property name="SkinThumbOffsets" value="1,2,3,4"/><property name="SkinThumb" value="Thumb"/></properties></control>
        <control class="SearchEdit" name="Find"><properties>
          <property name="Skin" value="Thumb"/><property name="Color" value="255"/></properties></control>
        <control class="SearchEdit" name="FindPlain"><properties>
          <property name="Skin" value="Missing"/><property name="Color" value="255"/></properties></control>
      </controls></item></items></layout>)");
    // The Bindings cases differ in what protects them. Spectrum has one link without a TargetPin
    // and is rewritten, Kept has two links, and Targeted has one link that already names its pin.
    // The last two must come through unchanged.
    AddFile(Skin, u"Plain.xml", R"(<layout><controls>
        <control class="SpectrumDisplay" name="Spectrum"><properties>
          <property name="Color" value="255"/><property name="PeakColor"/><property name="PopupMenu" value="pm"/>
          <property name="Bindings"><link Source="old"/></property></properties></control>
        <control class="SpectrumDisplay" name="Kept"><properties>
          <property name="Bindings"><link Source="a"/><link Source="b"/></property></properties></control>
        <control class="SpectrumDisplay" name="Targeted"><properties>
          <property name="Bindings"><link Source="a" TargetPin="Value"/></property></properties></control>
        <control class="spectrumdisplay" name="OtherCase"><properties><property name="Color" value="255"/></properties></control>
      </controls></layout>)");
    // The image has to exist before the conversion, because SkinThumbOffsets moves from the
    // control into the image it names.
    AddConvertTestImage(Skin, u"Thumb", 4, 8);
    // The contents are not real pictures. These two files are there to show that the extensions
    // are renamed, raviv to img and myimgset to imgset.
    AddFile(Skin, u"Old.raviv", "r");
    AddFile(Skin, u"Old.myimgset", "s");
    ConvertFrom400(Skin);

    EXPECT_TRUE(ConvertTestHasFile(Skin, u"Old.img"));
    EXPECT_TRUE(ConvertTestHasFile(Skin, u"Old.imgset"));
    EXPECT_FALSE(ConvertTestHasFile(Skin, u"Old.raviv"));
    EXPECT_FALSE(ConvertTestHasFile(Skin, u"NoDocument.xml")) << "a form without a document gets none";

    auto schema = ConvertTestDocument(Skin, u"Schema");
    TNUXXMLNode* main = ConvertTestForm(schema.get(), u"Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(ConvertTestValue(main->FindNode("properties"), u"RegisterInMenu"), u"True");
    EXPECT_FALSE(ConvertTestHasProperty(ConvertTestForm(schema.get(), u"Plain")->FindNode("properties"),
                                        u"RegisterInMenu"));
    EXPECT_FALSE(ConvertTestForm(schema.get(), u"NoProperties")->FindNode("properties"));

    // The four numbers of SkinThumbOffsets arrive in the image in the same order as in the
    // property text.
    EXPECT_EQ(ConvertTestImage(Skin, u"Thumb")->ContentOffsets(), (TRect{1, 2, 3, 4}));
    auto mainDocument = ConvertTestDocument(Skin, u"Main");
    EXPECT_EQ(ConvertTestValue(ConvertTestNamed(mainDocument.get(), u"Find")->FindNode("properties"), u"Color"), u"0");
    EXPECT_EQ(ConvertTestValue(ConvertTestNamed(mainDocument.get(), u"FindPlain")->FindNode("properties"), u"Color"),
              u"255")
        << "no image, no change";

    auto plain = ConvertTestDocument(Skin, u"Plain");
    TNUXXMLNode* spectrum = ConvertTestNamed(plain.get(), u"Spectrum")->FindNode("properties");
    // The old value 255 is 0x000000FF, with red in the lowest byte. The new layout keeps alpha in
    // the top byte and red below it, so the FF moves up to give 0x00FF0000, and full alpha makes
    // it 0xFFFF0000.
    EXPECT_EQ(ConvertTestValue(spectrum, u"Color"), UIntToStr(0xFFFF0000u)) << "red, opaque";
    EXPECT_EQ(ConvertTestValue(spectrum, u"PeakColor"), UIntToStr(0xFF000000u)) << "a missing value is black";
    EXPECT_FALSE(ConvertTestHasProperty(spectrum, u"PopupMenu"));
    TNUXXMLNode* bindings = ConvertTestProperty(spectrum, u"Bindings");
    ASSERT_EQ(bindings->Count(), 1);
    EXPECT_EQ(bindings->Nodes(0)->Attributes()->GetValue("Source"), u"prvVisual");
    EXPECT_EQ(bindings->Nodes(0)->Attributes()->GetValue("SourcePin"), u"DisplayValue");
    EXPECT_EQ(bindings->Nodes(0)->Attributes()->GetValue("TargetPin"), u"DisplayValue");
    // Checking the first link's Source is enough here, since a rewritten Bindings would start with
    // prvVisual instead of "a".
    for (const char16_t* kept : {u"Kept", u"Targeted"})
        EXPECT_EQ(ConvertTestProperty(ConvertTestNamed(plain.get(), kept)->FindNode("properties"), u"Bindings")
                      ->Nodes(0)
                      ->Attributes()
                      ->GetValue("Source"),
                  u"a")
            << StringToUtf8(kept);
    EXPECT_EQ(ConvertTestValue(ConvertTestNamed(plain.get(), u"OtherCase")->FindNode("properties"), u"Color"), u"255")
        << "control classes match exactly";
}

TEST_F(TPYXSkinConverter400Test, ASkinWithoutSchemaGetsTheLyricsFormOnceWithItsTexts)
{
    TPYXObjectPtr<TNUXIniFile> english(New<TNUXIniFile>());
    // English starts with texts 1 to 13 and Russian with text 1 alone, so the new caption has to
    // land on a different number in each file: 14 in English and 2 in Russian.
    for (Integer key = 1; key <= 13; ++key)
        english->WriteString(u"SkinCustoms", IntToStr(key), u"Text " + IntToStr(key));
    english->SaveToStream(Skin->Files()->Add(u"English.lng")->Data()->Stream());
    AddFile(Skin, u"Russian.lng", "[SkinCustoms]\r\n1=Old\r\n"); // ANSI, without a byte-order mark
    ConvertFrom400(Skin);

    EXPECT_EQ(ConvertTestCustomText(Skin, u"English.lng", 14), u"Lyrics Box");
    EXPECT_EQ(ConvertTestCustomText(Skin, u"English.lng", 13), u"Text 13");
    EXPECT_EQ(ConvertTestCustomText(Skin, u"Russian.lng", 1), u"Old");
    EXPECT_EQ(ConvertTestCustomText(Skin, u"Russian.lng", 2), u"Текст песни") << "stored as UTF-16";
    auto schema = ConvertTestDocument(Skin, u"Schema");
    ASSERT_EQ(ConvertTestFormCount(schema.get(), u"LyricsFrame"), 1);
    TNUXXMLNode* lyrics = ConvertTestForm(schema.get(), u"LyricsFrame");
    EXPECT_EQ(lyrics->Attributes()->GetValue("master"), u"ORVOMainForm");
    TNUXXMLNode* properties = lyrics->FindNode("properties");
    // The loop below compares by index, so the order of the property nodes is checked along with
    // their names and values. The count is asserted first, which keeps the index inside this list.
    const std::vector<std::pair<UnicodeString, UnicodeString>> expected = {
        {u"CaptionAreaHeight", u"30"},    {u"DisplayName", u"@Lng:14;"},  {u"InitialVisible", u"False"},
        {u"MagnetRectOffsets", u"5,5,5,5"}, {u"RegisterInMenu", u"True"}, {u"SizingHitTestAreaWidth", u"5"}};
    ASSERT_EQ(properties->Count(), Integer(expected.size()));
    for (Integer i = 0; i < properties->Count(); ++i) {
        EXPECT_EQ(properties->Nodes(i)->Attributes()->GetValue("name"), expected[size_t(i)].first);
        EXPECT_EQ(properties->Nodes(i)->Attributes()->GetValue("value"), expected[size_t(i)].second);
    }
    EXPECT_TRUE(ConvertTestHasFile(Skin, u"LyricsFrame.xml"));
    // The test adds no picture of this name, so finding it filled shows that the form's images
    // arrive together with its layout.
    EXPECT_FALSE(ConvertTestImage(Skin, u"lyfTrackLyricsScrollbar.SkinThumb")->Empty());

    // "TrayIcons" and "MenuImages" are saved even when the skin had none.
    EXPECT_EQ(ConvertTestImage(Skin, u"TrayIcons")->FrameCount(), 1);
    EXPECT_TRUE(ConvertTestImage(Skin, u"MenuImages")->Empty());

    // A second pass finds the form and adds nothing.
    ConvertFrom400(Skin);
    // The schema is parsed again because the tree held so far was read before the second pass and
    // would not show a duplicate form.
    schema = ConvertTestDocument(Skin, u"Schema");
    EXPECT_EQ(ConvertTestFormCount(schema.get(), u"LyricsFrame"), 1);
    // A second pass that added the caption again would make these counts 15 and 3.
    EXPECT_EQ(ConvertTestCustomCount(Skin, u"English.lng"), 14);
    EXPECT_EQ(ConvertTestCustomCount(Skin, u"Russian.lng"), 2);
}

TEST_F(TPYXSkinConverter400Test, TrayIconsAndMenuImagesAreFramedSideBySide)
{
    struct Case {
        Integer Width, Height, TrayFrames, MenuFrames;
    };
    // The menu count is the number of whole squares of the image's height that fit across it: 64 /
    // 16 is 4, 50 / 16 is 3, and 2 / 16 is 0, which is held at 1. The tray count does not follow
    // that quotient: a width of 50 still gives 4, and a width of 2 gives 3.
    for (const Case& c : {Case{64, 16, 4, 4}, Case{50, 16, 4, 3}, Case{2, 16, 3, 1}}) {
        // The tray image starts out vertical with two frames, so the checks below pass only if the
        // step replaces settings that are already there.
        AddConvertTestImage(Skin, u"TrayIcons", c.Width, c.Height, [](TNUXSkinImage& image) {
            image.SetLayout(ilVertical);
            image.SetFrameCount(2);
        });
        AddConvertTestImage(Skin, u"MenuImages", c.Width, c.Height);
        // The skin is shared by the three cases. Both images are set up afresh in each turn, and
        // this call resets the version, without which the later turns would have no 400.0 step to
        // run.
        ConvertFrom400(Skin);
        auto tray = ConvertTestImage(Skin, u"TrayIcons");
        auto menu = ConvertTestImage(Skin, u"MenuImages");
        EXPECT_EQ(tray->Layout(), ilHorizontal);
        EXPECT_EQ(tray->FrameCount(), c.TrayFrames) << c.Width;
        EXPECT_EQ(menu->Layout(), ilHorizontal);
        EXPECT_EQ(menu->FrameCount(), c.MenuFrames) << c.Width;
    }
}

TEST_F(TPYXSkinConverter400Test, TheSchemaIsSavedBackWhenTheStepFails)
{
    const std::string schema = R"(<skin><forms><form name="Main"/></forms></skin>)";
    AddFile(Skin, u"Schema.xml", schema);
    AddFile(Skin, u"Main.xml", R"(<layout><controls><control class="ScrollBarVertical"><properties>
        <property name="SkinThumbOffsets" value="1,1,1,1"/><property name="SkinThumb" value="Broken"/>
        </properties></control></controls></layout>)");
    // The scroll bar's offsets have to go into this image, and its bytes cannot be read as a
    // picture, so the step throws in the middle of its walk, after the schema was opened.
    AddFile(Skin, u"Broken.img", "not a picture at all");
    // The version is set by hand because ConvertFrom400 expects success, while here the exception
    // itself is the result to check. ErrorOf gives "none" when nothing was thrown.
    Skin->Details()->SetVersion(TPYXSkinVersion::Create(400, 0));
    EXPECT_NE(ErrorOf<Exception>([&] { SkinManager()->ConvertSkin(PYXCurrentSkinVersion, Skin); }), u"none");
    TPYXSkinFile* saved;
    ASSERT_TRUE(Skin->Files()->Find(u"Schema.xml", saved));
    // Different bytes show that the schema was serialised anew, and the form count after it shows
    // that what was written still parses and has kept Main.
    EXPECT_NE(FileBytes(saved), schema) << "written again by the converter";
    EXPECT_EQ(ConvertTestFormCount(ConvertTestDocument(Skin, u"Schema").get(), u"Main"), 1);
}

TEST_F(TPYXSkinConverter400Test, TheBuiltInPackagesHoldWhatTheGeneratorMakes)
{
    // Each package is merged into an empty skin, so the file count must equal the package's own.
    // An equal count, with each generated name found and its bytes equal, means the resource holds
    // neither more nor less than the generator makes.
    for (const TConverterPackage& package : BuildConverterPackages()) {
        SCOPED_TRACE(StringToUtf8(package.ResourceName));
        TPYXObjectPtr<TPYXSkin> merged(New<TPYXSkin>());
        ORVOSEMergeSkinPackage(merged.get(), package.ResourceName);
        EXPECT_EQ(merged->Files()->Count(), Integer(package.Files.size()));
        for (const auto& [name, bytes] : package.Files) {
            TPYXSkinFile* file;
            ASSERT_TRUE(merged->Files()->Find(name, file)) << StringToUtf8(name);
            EXPECT_EQ(FileBytes(file), bytes) << StringToUtf8(name) << ": run the converter_defaults_resources target";
        }
    }
    const std::vector<TConverterPackage> packages = BuildConverterPackages();
    // The loop compares the resources with the generator, so it would still pass if both lost the
    // same file. These fixed counts catch that, and they have to be changed by hand when a package
    // gains or loses a file.
    EXPECT_EQ(packages[0].Files.size(), 14u);
    EXPECT_EQ(packages[1].Files.size(), 69u);
}

TEST_F(TPYXSkinConverter400Test, MergingReplacesFilesOfTheSameNameAndBadPackagesAddNothing)
{
    // The name differs from the package's lyfClose.Skin.img in case alone, so the merge has to
    // match names without regard to case. The package's 14 files replace this one and leave
    // Mine.xml, which makes 15; a case-sensitive merge would give 16.
    AddFile(Skin, u"lyfclose.skin.img", "old");
    AddFile(Skin, u"Mine.xml", "<mine/>");
    ORVOSEMergeSkinPackage(Skin, u"OVK3_DEFAULT_LYRICSBOX");
    EXPECT_EQ(Skin->Files()->Count(), 15);
    TPYXSkinFile* replaced;
    ASSERT_TRUE(Skin->Files()->Find(u"lyfClose.Skin.img", replaced));
    EXPECT_NE(FileBytes(replaced), "old");

    struct Case {
        const char16_t* Resource;
        UnicodeString Error;
    };
    // The cases stop at successive stages: the resource is not found, its bytes do not inflate,
    // and the container inside ends too early. The count after the loop is still 15, so none of
    // them leaves a partial merge behind.
    const Case cases[] = {
        {u"NO_SUCH_PACKAGE", u"Resource NO_SUCH_PACKAGE not found"},
        {u"TEST_NOT_ZLIB", u"data error"},
        {u"TEST_SHORT_CONTAINER", u"Stream Read Error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf<Exception>([&] { ORVOSEMergeSkinPackage(Skin, c.Resource); }), c.Error)
            << StringToUtf8(c.Resource);
    EXPECT_EQ(Skin->Files()->Count(), 15);
}

} // namespace
