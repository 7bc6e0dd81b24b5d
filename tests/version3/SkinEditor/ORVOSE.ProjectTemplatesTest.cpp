// The built-in templates: the committed files are what their generator
// makes, a new project from each loads without a finding and saves back as
// it came; a build of the first is committed for the version 4 tests to
// read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/TestData.h"
#include "tests/version3/SkinEditor/ORVOSE.ProjectManagerTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "tools/v3-project-templates/V3ProjectTemplates.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {
namespace {

const bool SRegenerate = std::getenv("ORVO_REGENERATE_FIXTURES") != nullptr;

fs::path TemplateFile(const TV3ProjectTemplate& ATemplate)
{
    return fs::path(SourceFolder()) / "programs" / "ORVO3SE" / "data" /
           (StringToUtf8(ATemplate.Resource) + ".ovk3proj");
}

// Rewritten when asked; else the committed file must equal ABytes.
void ExpectCommitted(const fs::path& APath, const std::string& ABytes)
{
    if (SRegenerate)
        std::ofstream(APath, std::ios::binary) << ABytes;
    EXPECT_TRUE(ReadAll(APath) == ABytes) << APath << ": run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
}

TEST_F(ORVOSEProjectManagerTest, TheCommittedTemplatesAreWhatTheGeneratorMakes)
{
    for (const TV3ProjectTemplate& t : V3ProjectTemplates()) {
        SCOPED_TRACE(StringToUtf8(t.Resource));
        ExpectCommitted(TemplateFile(t), MakeV3ProjectTemplate(t));
        EXPECT_FALSE(SkinEngineManager()->SkinLoaded());
        EXPECT_EQ(SkinEngineManager()->Forms()->Count(), 0);
    }
}

TEST_F(ORVOSEProjectManagerTest, ANewProjectFromEachTemplateLoadsSilentlyAndSavesBackAsItCame)
{
    for (Integer index = 0; index < Integer(V3ProjectTemplates().size()); ++index) {
        const TV3ProjectTemplate& t = V3ProjectTemplates()[size_t(index)];
        SCOPED_TRACE(StringToUtf8(t.Resource));
        Manager->New(index);
        EXPECT_TRUE(Manager->Errors.empty());
        EXPECT_EQ(Manager->Messages().Count(), 0);
        EXPECT_EQ(Manager->FileName(), u"");
        EXPECT_FALSE(Manager->GetModified());

        TPYXManager* engine = SkinEngineManager();
        auto* main = dynamic_cast<TPYXScene*>(engine->FindForm(u"ORVOMainForm"));
        ASSERT_TRUE(main);
        for (const char16_t* name : {u"PlaylistWindow", u"Equalizer"}) {
            auto* window = dynamic_cast<TPYXScene*>(engine->FindForm(name));
            ASSERT_TRUE(window) << StringToUtf8(name);
            EXPECT_EQ(window->MasterForm(), main);
            // Separate windows are pinned to the main one; all in one they
            // are docked into it.
            EXPECT_EQ(window->GetPlacement()->PinnedToMaster()->Pinned(), !t.AllInOne);
            TPYXLayoutCustomItem* site = nullptr;
            EXPECT_EQ(main->Layout()->FindItem(name + UnicodeString(u"Site"), site), t.AllInOne);
            if (site) {
                EXPECT_EQ(dynamic_cast<TPYXLayoutDockSite*>(site)->Form(), window);
            }
        }

        const UnicodeString saved = InDir("New.ovk3proj");
        ASSERT_TRUE(Manager->SaveTo(saved));
        EXPECT_TRUE(ReadAll(Dir / "New.ovk3proj") == ReadAll(TemplateFile(t)));
    }
}

// With nothing open, a file that does not load leaves the first template
// open as a new project.
TEST_F(ORVOSEProjectManagerTest, AFailedLoadWithNothingOpenStartsFromTheFirstTemplate)
{
    ASSERT_FALSE(Manager->IsLoaded());
    Manager->Load(InDir("Missing.ovk3proj"));
    EXPECT_EQ(Manager->Errors.size(), 1u);
    EXPECT_TRUE(Manager->IsLoaded());
    EXPECT_EQ(Manager->GetDisplayName(), u"NewSkinProject.ovk3proj");
    EXPECT_EQ(SkinEngineManager()->Details()->Name, u"New Skin");
}

// The build is compared by what it holds: the package's compression is its
// own business.
TEST_F(ORVOSEProjectManagerTest, TheCommittedBuildIsWhatTheManagerBuildsOfTheFirstTemplate)
{
    const fs::path committed = fs::path(TestDataFolder()) / "version3" / "projects" / "default.ovk3";
    Manager->New(0);
    const UnicodeString built = InDir("default.ovk3");
    ASSERT_TRUE(Manager->BuildTo(built));
    EXPECT_TRUE(Manager->Errors.empty());
    if (SRegenerate)
        fs::copy_file(Dir / "default.ovk3", committed, fs::copy_options::overwrite_existing);
    TPYXSkin fresh, stored;
    ASSERT_TRUE(SkinManager()->LoadSkin(built, &fresh));
    ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(committed.string()), &stored))
        << "run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
    v3test::ExpectSameSkin(stored, fresh);
    EXPECT_EQ(stored.Details()->Version, PYXCurrentSkinVersion);
}

} // namespace
} // namespace v3
