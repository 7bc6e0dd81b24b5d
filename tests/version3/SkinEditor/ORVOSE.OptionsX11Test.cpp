// The options dialog as the main window opens it, on a real display: the
// project-file association switched on and off by clicks and looked at in
// screenshots. ctest runs it in the entry V3SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "platform/os/FileAssociation.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Bridge/Bridge.Options.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOSE.Options.Editor.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {
namespace {

// The manager is built with an owner to report to; this one ignores the calls, since the test
// looks only at the dialog and the desktop.
class TX11NoOwner : public TNUXUnknownObject, public virtual IORVOSEProjectOwner {
public:
    void StoreEditorData(TPYXSkinResources*, Byte) override {}
    void EndProjectLoading(TPYXSkinResources*) override {}
    void UpdateCaption() override {}
};

class ORVOSEOptionsX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be asked for here
        // before anything else is started.
        if (IsSkipped())
            return;
        CoreConfigInitialize(Utf8ToString(Profile.Native()), {}, -1);
        StartUnits({&NUXMUIUnit, &NUXFormsUnit, &PYXTypesUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXFormsPlacementUnit, &PYXManagerUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit,
                    &ORVOOptionsDialogFramesUnit, &ORVOOptionsDialogUnit});
        Manager = std::make_unique<TORVOSEProjectManager>(&Owner);
        // The context holds a plain pointer to the manager, which therefore has to be created
        // first.
        ORVOSEOptionsContext() = {Manager.get(), nullptr, nullptr, nullptr};
        ORVOSERegisterOptionFrames();
    }
    void TearDown() override
    {
        // The context is cleared before the manager it points to is freed. GoogleTest calls
        // TearDown after a skip too, when Manager is still null and reset does nothing.
        ORVOSEOptionsContext() = {};
        Manager.reset();
        TV3ControlsX11Test::TearDown();
        CoreFinalize();
    }
    // A person's click: the pointer moves there, waits, presses and lets go.
    static void ClickOn(TControl* AControl)
    {
        const TPoint p = AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2});
        ClickAt(p);
    }
    static void ClickAt(const TPoint& P)
    {
        // The program has to handle the pointer's arrival before the press, so messages are
        // processed in between.
        X11TestMoveTo(P.X, P.Y);
        Pause();
        X11TestClickAt(P.X, P.Y);
    }
    static void Pause()
    {
        // 30 rounds of 10 ms make about 300 ms, with messages handled all along; one long sleep
        // would leave them waiting.
        for (int i = 0; i < 30; ++i) {
            Application->ProcessMessages();
            usleep(10000);
        }
    }
    static void Look(const char* AName)
    {
        // Sleeping first lets late events from the display arrive; they are then handled, so that
        // their repainting is in the picture.
        usleep(300000);
        Application->ProcessMessages();
        X11Screenshot(AName);
    }

    TXdgSandbox Sandbox;
    TTestFolder Profile{"orvo-profile"};
    // Declared before Manager, which is given its address: members are destroyed in reverse order,
    // so the owner outlives the manager.
    TX11NoOwner Owner;
    std::unique_ptr<TORVOSEProjectManager> Manager;
};

TEST_F(ORVOSEOptionsX11Test, TheAssociationIsSwitchedOnAndOffFromTheEditorPage)
{
    TFileAssociation association(ORVOSEProjectAssociationType());
    // As the main window's options command opens it.
    TORVOOptionsForm::ShowPage(-1);
    TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
    // The window may not be on the display yet when ShowPage returns. The points below are screen
    // coordinates and make sense only once it is visible, hence the fatal check.
    ASSERT_TRUE(PumpUntil([&] { return dialog->HandleAllocated() && IsWindowVisible(dialog->Handle()); }));
    TORVOOptionsMenuItem* editorRow = dialog->Menu()->FindID(14);
    ASSERT_TRUE(editorRow);
    // The rectangle is in the menu's coordinates and has to be converted for the pointer. For a
    // row 20 high the bullet's centre is 10 from the left edge, and the click at 60 lands well
    // right of it.
    const TRect rowRect = editorRow->GetContentRect();
    const TPoint rowPoint = dialog->Menu()->ClientToScreen({rowRect.Left + 60, (rowRect.Top + rowRect.Bottom) / 2});
    // The top-level bullet in its colour, left of the caption.
    const TPoint bullet = dialog->Menu()->ClientToScreen(
        {rowRect.Left + rowRect.Height() / 2, (rowRect.Top + rowRect.Bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(bullet.X, bullet.Y) == ScreenRgb(OptionsMenuBulletColor); }));

    ClickAt(rowPoint);
    // Clicks travel through the display server, so their results are waited for and not read at
    // once.
    ASSERT_TRUE(PumpUntil([&] { return dialog->Menu()->FocusedRow() == editorRow; }));
    auto* page = dynamic_cast<TORVOSESkinEditorOptions*>(FindControl(editorRow->Handle()));
    ASSERT_TRUE(page);
    ASSERT_TRUE(PumpUntil([&] { return page->Visible(); }));
    EXPECT_FALSE(page->AssociationCheckBox()->Checked());
    EXPECT_FALSE(dialog->OkButton()->Enabled());

    ClickOn(page->AssociationCheckBox());
    ASSERT_TRUE(PumpUntil([&] { return dialog->OkButton()->Enabled(); }));
    EXPECT_TRUE(page->AssociationCheckBox()->Checked());
    Look("v3-options-association-checked");
    ClickOn(dialog->OkButton());
    ASSERT_TRUE(PumpUntil([&] { return association.Registered(); }));
    EXPECT_TRUE(PumpUntil([&] { return !dialog->OkButton()->Enabled(); }));
    Look("v3-options-association-on");

    // The second round starts from the saved state with OK disabled again, so OK becoming enabled
    // must come from this click.
    ClickOn(page->AssociationCheckBox());
    ASSERT_TRUE(PumpUntil([&] { return dialog->OkButton()->Enabled(); }));
    ClickOn(dialog->OkButton());
    ASSERT_TRUE(PumpUntil([&] { return !association.Registered(); }));
    EXPECT_FALSE(page->AssociationCheckBox()->Checked());
    Look("v3-options-association-off");
}

} // namespace
} // namespace v3
