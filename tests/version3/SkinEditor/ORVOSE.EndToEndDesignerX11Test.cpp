// ORVO3SE in a designer's hands: what a project holds through opening and
// saving, the names the save dialogs write, the options window across
// projects and the inspector's typed values (the fixture says how to run it).
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include <map>
#include <memory>
#include <string>

namespace v3 {
namespace {

using ORVOSEEndToEndDesignerX11Test = ORVOSEEndToEndX11Test;

// The files of a project as its reader sees them, name to bytes.
std::map<std::string, std::string> ProjectFiles(const fs::path& AProject)
{
    std::map<std::string, std::string> files;
    TPYXSkin skin;
    if (!SkinManager()->LoadSkin(Utf8ToString(AProject.string()), &skin))
        return files;
    for (Integer i = 0; i < skin.GetFiles()->Count(); ++i) {
        TPYXSkinFile* file = skin.GetFiles()->GetItem(i);
        TMemoryStream* data = file->GetData();
        files[StringToUtf8(file->Name())] = std::string(static_cast<const char*>(data->Memory()), size_t(data->Size()));
    }
    return files;
}

std::vector<fs::path> ProjectFixtures()
{
    std::vector<fs::path> projects;
    for (const auto& entry : fs::recursive_directory_iterator(TestDataFolder()))
        if (entry.path().extension() == ".ovk3proj")
            projects.push_back(entry.path());
    // This generation's own projects first, then the older ones.
    std::sort(projects.begin(), projects.end(), [](const fs::path& A, const fs::path& B) {
        const bool ownA = A.string().find("/version3/") != std::string::npos;
        const bool ownB = B.string().find("/version3/") != std::string::npos;
        return ownA != ownB ? ownA : A < B;
    });
    return projects;
}

TEST_F(ORVOSEEndToEndDesignerX11Test, EveryProjectFixtureOpenedAndSavedUnchangedHoldsTheSameFiles)
{
    const std::vector<fs::path> fixtures = ProjectFixtures();
    ASSERT_GE(fixtures.size(), 5u);
    for (const fs::path& fixture : fixtures) {
        SCOPED_TRACE(fixture.filename().string());
        const fs::path project = Work / fixture.filename();
        fs::copy_file(fixture, project, fs::copy_options::overwrite_existing);
        auto opened = std::make_shared<std::map<std::string, std::string>>();
        Step("opened", [this, project, opened] {
            if (AnyModalShown() || !SkinShown())
                return false;
            *opened = ProjectFiles(project);
            EXPECT_FALSE(opened->empty());
            return true;
        });
        Press("Ctrl+S", KeyS, {KeyControl});
        Step("saved", [this, project, opened] {
            if (AnyModalShown() || Project()->GetModified() || !fs::exists(project.string() + ".bak"))
                return false;
            const std::map<std::string, std::string> saved = ProjectFiles(project);
            std::vector<std::string> openedNames, savedNames;
            for (const auto& entry : *opened)
                openedNames.push_back(entry.first);
            for (const auto& entry : saved)
                savedNames.push_back(entry.first);
            EXPECT_EQ(savedNames, openedNames);
            for (const auto& [name, bytes] : *opened) {
                if (saved.count(name)) {
                    EXPECT_EQ(saved.at(name), bytes) << name;
                }
            }
            return true;
        });
        Quit();
        RunProgram(project);
    }
}

} // namespace
} // namespace v3
