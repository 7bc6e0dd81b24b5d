// The image editors' picture dialogs answered with typed keys: a name saved
// as PNG through the save dialog opens again through the texture dialog, and
// Escape answers false.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/os/XdgTestSupport.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/DialogScript.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/SkinEditor/ORVOSE.ExportImport.h"

namespace v3 {
namespace {

class ORVOSEPictureDialogsTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartBridgeUnits();
        StartUnits({&NUXGraphicsUnit, &NUXGdiPlusUnit});
        MakeHost(400, 300);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Work = Sandbox.Root + "/home/work";
        std::filesystem::create_directories(Work);
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        THostFormTest::TearDown();
        StopUnits();
    }
    // The next dialog gets the name typed and Enter, or Escape for none.
    void Answer(const std::string& AName)
    {
        Script.Next = 0;
        Script.Steps = {[AName] {
            if (AName.empty()) {
                Headless().TypeKey(VK_ESCAPE);
                return;
            }
            Headless().CommitText(Utf8ToString(AName));
            Headless().TypeKey(VK_RETURN);
        }};
    }

    TXdgSandbox Sandbox;
    std::string Work;
    TDialogScript Script;
};

TEST_F(ORVOSEPictureDialogsTest, APictureSavedAsPngOpensAgainAndEscapeAnswersFalse)
{
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(2, 1);
    static_cast<Cardinal*>(picture.ScanLine(0))[0] = 0xFF102030;
    static_cast<Cardinal*>(picture.ScanLine(0))[1] = 0xFF405060;

    // The filter's extension is put on the typed name.
    Answer(Work + "/saved");
    ASSERT_TRUE(SaveBitmapAsPngDialog(&picture, false, Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(v3test::ReadFileBytes(Work + "/saved.png").substr(1, 3), "PNG");

    TBitmap opened;
    Answer(Work + "/saved.png");
    ASSERT_TRUE(OpenTextureFileDialog(&opened, Host->Handle()));
    ASSERT_EQ(opened.Width(), 2);
    EXPECT_EQ(static_cast<Cardinal*>(opened.ScanLine(0))[1], 0xFF405060);

    TNUXSkinImage image;
    Answer("");
    EXPECT_FALSE(LoadSkinImageFromFileDialog(&image, Host->Handle()));
    EXPECT_TRUE(image.GetEmpty());
    Answer("");
    EXPECT_FALSE(SaveSkinImageAsPngDialog(&image, Host->Handle()));
}

} // namespace
} // namespace v3
