// Packages that read well over contents that lie, applied to the three
// desktop frames as the editor applies an opened skin: what lies is left
// out, the rest of the skin loads.
#include <gtest/gtest.h>

#include "tests/support/TestData.h"
#include "tests/version2/SkinEditor/DesktopFramesTestSupport.h"
#include "version2/Toolkit/MyXML.h"

namespace v2 {
namespace {

class V2DamagedContentsTest : public TDesktopFramesTest {
protected:
    void ApplyFixture(const char* AName)
    {
        const std::string bytes = ReadFileBytes(TestDataFolder() + "/version2/" + AName);
        ASSERT_FALSE(bytes.empty());
        Apply(bytes);
    }
    static size_t Count(const std::string& AText, const std::string& APart)
    {
        size_t count = 0;
        for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1))
            ++count;
        return count;
    }
};

TEST_F(V2DamagedContentsTest, APictureThatLiesAboutItsSizeShowsNone)
{
    Apply(DesktopFramesPackage());
    ASSERT_EQ(Frames.Main->MainFrame->Width(), 349);
    // 40000 x 40000 claimed over 16 bytes: nothing is made of it.
    ApplyFixture("lying-texture.ovk2");
    EXPECT_EQ(Frames.Main->MainFrame->Width(), 0);
    EXPECT_FALSE(TSavedSkin(CollectSkinObjects(Frames)).HasFile("MainClient.bmp"));
}

TEST_F(V2DamagedContentsTest, ALayoutNestedAMillionDeepIsReadToTheDepthCap)
{
    ApplyFixture("deep-layout.ovk2");
    const TSavedSkin saved(CollectSkinObjects(Frames));
    TORVOSkinPackageFileEntry* layout;
    ASSERT_TRUE(saved.Package->Files()->Find("MainLayout.xml", layout));
    EXPECT_LE(Count(layout->Data(), "<item"), size_t(MaxXMLDepth));
    EXPECT_TRUE(saved.HasFile("PlaylistLayout.xml")) << "the rest of the skin is there";
}

} // namespace
} // namespace v2
