// The skin runtime manager: a skin document into scenes and back, custom
// forms loaded after their masters, the skin ID, names and settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Core/ORVO.Core.Config.h"

#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/PYX.Layout.Container.h"
#include "SkinEngine/PYX.Layout.DockSite.h"
#include "SkinEngine/PYX.Manager.h"
#include "SkinEngine/PYX.Scene.Controller.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// Fixture that owns the main scene and a private profile directory. Custom forms made by a test
// belong to the manager and go when it is cleared.
class PYXManagerTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // The process ID keeps test processes that run side by side out of each other's profile.
        Profile = std::filesystem::temp_directory_path() / ("pyx-manager-" + std::to_string(getpid()));
        std::filesystem::create_directories(Profile);
        CoreConfigInitialize(Profile.u16string());
        StartUnits({&NUXUtilsDesktopUnit, &NUXObjectLinksUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit,
                    &PYXManagerUnit});
        Main = New<TPYXMainScene>(SkinEngineManager(), 0);
        Main->SetName(u"Main");
        Main->SetBoundsRect({100, 100, 400, 300});
    }
    void TearDown() override
    {
        // The manager is cleared while Main still exists, because a child form may still refer to
        // it as its master. The config is finalized after the base teardown, and its directory is
        // removed last.
        SkinEngineManager()->Clear();
        Free(Main);
        TNUXUITest::TearDown();
        CoreConfigFinalize();
        std::filesystem::remove_all(Profile);
    }
    // Copies a file of the skin out as text, or gives an empty string when the skin has no file of
    // that name.
    static std::string FileText(TPYXSkin* ASkin, const UnicodeString& AName)
    {
        TMemoryStream* stream = nullptr;
        if (!ASkin->Files()->Find(AName, stream))
            return {};
        return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
    }
    // A main form with a container and a texture, and a child form listed
    // before its master.
    TPYXSkin* MakeDocument()
    {
        auto* item = New<TPYXLayoutContainer>(nullptr);
        item->SetName(u"Panel");
        item->SetAlignment(laClient);
        item->Color()->SetValue(0xFF204080);
        item->SetParent(Main->Layout());
        TPYXScene* child = SkinEngineManager()->AddCustomForm(u"Child");
        child->SetMasterForm(Main);
        // The caller owns the returned skin; the tests wrap it in a TPYXObjectPtr.
        auto* skin = New<TPYXSkin>();
        SkinEngineManager()->SaveSkin(skin);
        return skin;
    }

    TPYXMainScene* Main = nullptr;
    std::filesystem::path Profile;
};

TEST_F(PYXManagerTest, ADocumentLoadsIntoScenesAndSavesBackTheSame)
{
    TPYXObjectPtr<TPYXSkin> first(MakeDocument());
    // This text is the reference for the later save, so it is read before the document is loaded.
    const std::string schema = FileText(first.get(), u"Schema.xml");
    ASSERT_NE(schema.find("name=\"Child\""), std::string::npos);
    ASSERT_NE(schema.find("master=\"Main\""), std::string::npos);

    // Main, Child and Panel still exist from building the document, so this load also has to cope
    // with scenes that are already there.
    SkinEngineManager()->LoadSkin(first.get());
    EXPECT_TRUE(SkinEngineManager()->SkinLoaded());
    ASSERT_NE(SkinEngineManager()->FindForm(u"Child"), nullptr);
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Child")->MasterForm(), Main);
    TPYXLayoutCustomItem* panel = nullptr;
    EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"Panel", panel));

    TPYXObjectPtr<TPYXSkin> second(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(second.get());
    // Comparing whole texts catches any property or ordering that a load followed by a save would
    // change.
    EXPECT_EQ(FileText(second.get(), u"Schema.xml"), schema);
    EXPECT_EQ(FileText(second.get(), u"Main.xml"), FileText(first.get(), u"Main.xml"));

    SkinEngineManager()->UnloadSkin();
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Child"), nullptr) << "custom forms go";
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Main"), Main) << "master forms stay";
}

TEST_F(PYXManagerTest, SkinIDCoversOnlyContentFiles)
{
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    // The ID of a skin without files serves as the baseline for the language file below.
    const UnicodeString empty = TPYXSkinBuilder::CalculateSkinID(skin.get());
    EXPECT_EQ(empty, u"d41d8cd98f00b204e9800998ecf8427e");
    TMemoryStream data;
    data.Write("abc", 3);
    // Writing leaves the position at 3, so the stream is rewound before Add takes its three bytes.
    // The same is needed again before the second Add.
    data.SetPosition(0);
    skin->Files()->Add(u"English.lng", 3, &data);
    EXPECT_EQ(TPYXSkinBuilder::CalculateSkinID(skin.get()), empty) << "a language file leaves the ID";
    data.SetPosition(0);
    // The bytes and their count equal those of the language file, so only the file name can
    // account for the changed ID.
    skin->Files()->Add(u"Picture.img", 3, &data);
    EXPECT_EQ(TPYXSkinBuilder::CalculateSkinID(skin.get()), u"900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(PYXManagerTest, NamesAndTextScaling)
{
    TPYXManager* manager = SkinEngineManager();
    auto* button = New<TPYXLayoutItem>(nullptr);
    button->SetName(u"Button");
    button->SetParent(Main->Layout());
    auto* button1 = New<TPYXLayoutItem>(nullptr);
    button1->SetName(u"Button1");
    button1->SetParent(Main->Layout());
    // Button and Button1 are both taken, so the first free number is 2. A name nobody uses comes
    // back without a number, as Label does.
    EXPECT_EQ(manager->GetUniqueName(u"Button"), u"Button2");
    EXPECT_EQ(manager->GetUniqueName(u"Label"), u"Label");

    // The factor is clamped to 100 to 500: 50 becomes 100 and 900 becomes 500.
    manager->SetTextScalingFactor(50);
    EXPECT_EQ(manager->TextScalingFactor(), 100);
    manager->SetTextScalingFactor(900);
    EXPECT_EQ(manager->TextScalingFactor(), 500);
    // The manager is reached through a shared accessor, so the factor is set back to 100 rather
    // than left at 500 for whatever runs next.
    manager->SetTextScalingFactor(100);
}

TEST_F(PYXManagerTest, ALayoutFileOfAnotherSkinIsCleared)
{
    TPYXManager* manager = SkinEngineManager();
    manager->SkinManifest()->SetID(u"ABCDEF");
    TNUXIniFile config;
    config.WriteString(u"!", u"ID", u"abcdef");
    config.WriteString(u"custom", u"Color", u"red");
    manager->ConfigLoadLayout(&config);
    UnicodeString value;
    EXPECT_TRUE(manager->CustomSettings()->GetValue(u"Color", value)) << "the same ID ignoring case";

    // Without this the red from the first load would still be found, and the last check could not
    // tell whether the second load had skipped it.
    manager->CustomSettings()->Clear();
    // The file still holds the Color key, so only the differing ID keeps the setting from being
    // loaded.
    config.WriteString(u"!", u"ID", u"other1");
    manager->ConfigLoadLayout(&config);
    EXPECT_FALSE(manager->CustomSettings()->GetValue(u"Color", value));
}

} // namespace
