// The project templates are skins of the running skin's own making: the
// committed ones are what the generator builds, and a new project from each
// runs in the skin engine and saves back as it came.
#include <gtest/gtest.h>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.Helpers.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "tests/SkinEditor/ProjectTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/project-templates/ProjectTemplates.h"

namespace {

// Prepares the engine and the profile but no runtime: the tests that need one make it locally and
// register it, and TearDown puts the base fixture's runtime back.
class ORVOSEProjectTemplatesTest : public TProjectTest {
protected:
    // The base fixture goes first, because the profile folder lies inside its Dir.
    void SetUp() override
    {
        TProjectTest::SetUp();
        StartProjectTemplateUnits();
        // The running skin keeps its windows' places in the profile.
        CoreConfigInitialize((Dir / "profile").u16string());
    }
    void TearDown() override
    {
        // The skin goes before the configuration is closed at the end, since the running skin
        // keeps window places in the profile.
        SkinEngineManager()->Clear();
        // A runtime made inside a test has been destroyed by now, while the registration may still
        // point to it, so it is set back to the base fixture's own before anything else uses it.
        SetORVOSESkinRuntime(&Runtime);
        TProjectTest::TearDown();
        CoreConfigFinalize();
    }
    // Points into the source tree, at the file the repository holds for the template; the tests
    // only read it.
    static UnicodeString CommittedTemplate(const TProjectTemplate& ATemplate)
    {
        return Utf8ToString(SourceFolder() + "/resources/rcdata/") + ATemplate.Resource + u".bin";
    }
};

TEST_F(ORVOSEProjectTemplatesTest, TheCommittedTemplatesAreWhatTheGeneratorMakes)
{
    const UnicodeString sources = Utf8ToString(SourceFolder() + "/tools/project-templates/");
    for (const TProjectTemplate& t : ProjectTemplates()) {
        // The generator writes into the test's folder, so a mismatch leaves the committed file
        // untouched. The comparison is byte for byte, which requires the generator to give the
        // same output on each run.
        const UnicodeString made = Path(StringToUtf8(t.Resource) + ".bin");
        WriteProjectTemplate(t, sources, made);
        EXPECT_EQ(ReadBytes(made), ReadBytes(CommittedTemplate(t)))
            << StringToUtf8(t.Resource) << ": cmake --build <dir> --target project_templates_resources";
    }
    // The engine's manager outlives the generator run, so a skin or form left in it would be
    // picked up by whatever loads a skin next.
    EXPECT_FALSE(SkinEngineManager()->SkinLoaded());
    EXPECT_EQ(SkinEngineManager()->FindForm(u"ORVOMainForm"), nullptr) << "the generator leaves no form behind";
}

// Without the preview's main form the template's main form is a form of the
// skin; with it, the template fills it. Either way it saves back unchanged.
TEST_F(ORVOSEProjectTemplatesTest, ANewProjectRunsWithItsMainFormAndSavesBackAsItCame)
{
    // Declared before the manager that uses it, so that it is destroyed after it.
    TORVOSESkinRuntimeManager runtime(SkinEngineManager());
    SetORVOSESkinRuntime(&runtime);
    TPYXObjectPtr<TTestProjectManager> manager(New<TTestProjectManager>(Owner, &runtime));
    for (bool withMaster : {false, true}) {
        // The preview's master forms, as the editor's window makes them: the
        // templates hold a form for each, so they load into them.
        std::vector<TPYXScene*> masters;
        if (withMaster)
            for (const char16_t* name : ORVOSEMasterSceneNames) {
                // The first name gets the main scene class and the others plain scenes, so the
                // order of ORVOSEMasterSceneNames matters: its first entry must be the main form.
                masters.push_back(masters.empty() ? New<TPYXMainScene>(SkinEngineManager(), 0)
                                                  : New<TPYXScene>(SkinEngineManager(), 0));
                // The name is what the engine matches a template's form by, so it has to be set
                // before a project is loaded.
                masters.back()->SetName(name);
            }
        TPYXScene* master = masters.empty() ? nullptr : masters.front();
        // One index serves both New and ProjectTemplates(), so the two must list the templates in
        // the same order.
        for (Integer index = 0; index < 3; ++index) {
            const TProjectTemplate& t = ProjectTemplates()[size_t(index)];
            SCOPED_TRACE(StringToUtf8(t.Folder) + (withMaster ? " with the master form" : ""));
            manager->New(index);
            ASSERT_TRUE(SkinEngineManager()->SkinLoaded());
            EXPECT_FALSE(manager->Modified());
            TPYXForm* main = SkinEngineManager()->FindForm(u"ORVOMainForm");
            // With a master present the engine must fill that very object; a different pointer
            // would mean that it made a second form of the same name.
            if (withMaster) {
                EXPECT_EQ(main, master);
            }
            if (t.Player) {
                ASSERT_NE(main, nullptr);
                // FindForm returns the base form type. The cast gives null for a form that is no
                // scene, which the assertion turns into a failure instead of a crash below.
                auto* scene = dynamic_cast<TPYXScene*>(main);
                ASSERT_NE(scene, nullptr);
                EXPECT_EQ(scene->DisplayName(), SkinEngineManager()->SkinDetails()->Name());
                EXPECT_GT(scene->CaptionAreaHeight(), 0) << "a title bar to drag it by";
                TPYXLayoutCustomItem* item = nullptr;
                EXPECT_TRUE(scene->Layout()->Find(u"TitleBar", item));
                EXPECT_TRUE(scene->Layout()->Find(u"Body", item));
                auto* title = RunningSkinItem<TPYXTextDisplay>(u"Title");
                ASSERT_NE(title, nullptr);
                EXPECT_EQ(title->Template(), SkinEngineManager()->SkinDetails()->Name());
                for (const char16_t* name : {u"Play", u"Stop", u"Next", u"Playlist", u"Library"}) {
                    auto* button = RunningSkinItem<TPYXButton>(name);
                    ASSERT_NE(button, nullptr) << StringToUtf8(name);
                    TNUXSkinImageSet* set = button->Skin()->ImageSet();
                    // A template with double-size pictures holds two images per button: one 24
                    // wide, and one 48 wide at 192 DPI, which is twice the usual 96. The other
                    // templates hold just the first.
                    ASSERT_EQ(set->Count(), t.DoubleSize ? 2 : 1) << StringToUtf8(name);
                    EXPECT_EQ(set->Items(0)->Width(), 24);
                    if (t.DoubleSize) {
                        EXPECT_EQ(set->Items(1)->DPI(), 192);
                        EXPECT_EQ(set->Items(1)->Width(), 48);
                    }
                }
            } else {
                // Without masters this form comes from the skin itself, so it has to be there in
                // both rounds.
                auto* scene = dynamic_cast<TPYXScene*>(main);
                ASSERT_NE(scene, nullptr) << "the blank skin has the master forms";
                TPYXLayoutCustomItem* item = nullptr;
                EXPECT_FALSE(scene->Layout()->Find(u"TitleBar", item)) << "and nothing in them";
            }
            // The manifest must agree with the pictures found above: 200 percent is declared
            // exactly when the template has double-size images.
            EXPECT_EQ(SkinEngineManager()->SkinManifest()->SupportedScaleFactors(),
                      t.DoubleSize ? TPYXScaleFactors{sf200} : TPYXScaleFactors{});

            const UnicodeString saved = Path(StringToUtf8(t.Folder) + ".ovk4proj");
            ASSERT_TRUE(manager->Save(saved));
            // Compared with the committed file as bytes, so loading and saving may not reorder or
            // add anything, and nothing that varies from run to run may get into the file.
            EXPECT_EQ(ReadBytes(saved), ReadBytes(CommittedTemplate(t)));
        }
        // The skin lives in the master forms, so it is unloaded before they are freed. They go in
        // reverse order of creation, the main scene last; in the round without masters the loop
        // has nothing to do.
        manager->Unload();
        for (auto it = masters.rbegin(); it != masters.rend(); ++it)
            Free(*it);
    }
}

// Auto-populate works on the running skin's theme: over a new project of
// each template, and over that project saved and opened again, every local
// value is linked or kept and nothing is logged.
TEST_F(ORVOSEProjectTemplatesTest, AutoPopulateLinksTheRunningSkinOfEveryTemplateAndOfASavedProject)
{
    TORVOSESkinRuntimeManager runtime(SkinEngineManager());
    SetORVOSESkinRuntime(&runtime);
    TPYXObjectPtr<TTestProjectManager> manager(New<TTestProjectManager>(Owner, &runtime));
    // Auto-populate is handed the active theme, so this first makes sure that it is the running
    // skin's own and not one left from elsewhere.
    ASSERT_EQ(ActiveSkinTheme(), SkinEngineManager()->SkinTheme());
    // Makes a new helper for each run, so the log returned covers that run alone; an empty text
    // means nothing was logged.
    auto autoPopulate = [] {
        TPYXObjectPtr<TORVOSEResourceManagerAutoPopulateHelper> helper(
            New<TORVOSEResourceManagerAutoPopulateHelper>(ActiveSkinTheme()));
        helper->Process();
        return helper->ErrorLog()->Text();
    };
    for (Integer index = 0; index < 3; ++index) {
        const TProjectTemplate& t = ProjectTemplates()[size_t(index)];
        SCOPED_TRACE(StringToUtf8(t.Folder));
        manager->New(index);
        EXPECT_EQ(autoPopulate(), u"");
        // The blank template is left out, as it need not have a colour to turn into a resource.
        if (t.Player) {
            EXPECT_GT(ActiveSkinTheme()->Items()->Count(), 0) << "the template's colours become theme resources";
        }
        // The number after the first run, which must stay the same through the save, the load and
        // the second run.
        const Integer made = ActiveSkinTheme()->Items()->Count();
        const UnicodeString saved = Path(StringToUtf8(t.Folder) + ".ovk4proj");
        ASSERT_TRUE(manager->Save(saved));
        // Replaces the running skin with the one from the file, so the count checked next comes
        // from what was saved and not from the theme still in memory.
        manager->Load(saved);
        ASSERT_TRUE(SkinEngineManager()->SkinLoaded());
        EXPECT_EQ(ActiveSkinTheme()->Items()->Count(), made) << "the theme resources are saved";
        // The values were saved as links, so this run finds them linked already. A growing count
        // would mean that links were lost and resources made a second time.
        EXPECT_EQ(autoPopulate(), u"");
        EXPECT_EQ(ActiveSkinTheme()->Items()->Count(), made) << "a second run finds every value linked";
    }
    // Takes the skin out of the engine while the manager and the local runtime still exist.
    manager->Unload();
}

} // namespace
