// Opening a skin of every generation in the main window: the running skin's
// forms reach the design desktop with their sizes.
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "tests/support/TestData.h"

namespace {

class TMainOpeningTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        StartORVOSEProgramUnits();
        // The validator's report of the converted skins is closed unread.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        SkinRuntime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(SkinRuntime.get());
        MakeForm();
        ShowForm();
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        FreeForm();
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(&Runtime);
        TMainFormTest::TearDown();
    }

    std::unique_ptr<TORVOSESkinRuntimeManager> SkinRuntime;
    TDialogScript Script;
};

TEST_F(TMainOpeningTest, AProjectOfEveryGenerationShowsItsMainFormSizedOnTheDesktop)
{
    // Projects of every generation; the oldest holds its layout as an INI
    // layout that the converters turn into the form's content.
    for (const char* fixture : {"project.ovk4proj", "project-g3.ovk3proj", "project-g2.ovk3proj",
                                "project-g1.ovk3proj"}) {
        SCOPED_TRACE(fixture);
        const UnicodeString file = Utf8ToString(TestDataFolder() + "/skins/" + fixture);
        Form->ProjectManager()->Load(file);
        ASSERT_EQ(Form->ProjectManager()->FileName(), file);
        TPYXForm* main = Form->DesignDesktop->CurrentForm();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->Name(), u"ORVOMainForm");
        EXPECT_EQ(main->Parent(), Form->DesignDesktop);
        EXPECT_TRUE(main->Visible());
        EXPECT_EQ(main->BoundsRect(), (TRect{8, 8, 8 + 320, 8 + 108})) << "its content's minimal size at the margin";
    }
}

} // namespace
