// The files remover's report as a real X11 window. ctest runs it as the entry
// PlaylistsX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_Playlists --gtest_filter='FilesRemoverX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.FilesRemover.h"
#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/TestFolder.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Files of the scheme "stuck": they exist and cannot be deleted.
class TStuckFileSystem : public TORVOPropertyList,
                         public virtual IORVOExtensionFileSystem,
                         public virtual IORVOFileSystemCommandFileInfo {
    DECLARE_CLASS(TStuckFileSystem, TORVOPropertyList)
public:
    HRESULT GetFileAttrs(IORVOString*, TORVOFileAttributes* AAttrs) override
    {
        *AAttrs = TORVOFileAttributes{0x20, 1, 2, 3, 0, 0, 0};
        return S_OK;
    }
    HRESULT GetFileSize(IORVOString*, Int64* ASize) override
    {
        *ASize = 1;
        return S_OK;
    }
    HRESULT IsFileExists(IORVOString*) override { return S_OK; }

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        // ID 1 carries the scheme by which the file manager finds this extension.
        return AID == 1 ? TComPtr<IUnknown>(ORVOString(u"stuck").Get()) : nullptr;
    }
};
IMPLEMENT_CLASS(TStuckFileSystem, [](TClassBuilder<TStuckFileSystem>& c) {
    c.Implements<IORVOExtensionFileSystem>();
    // Information is all that is offered besides the extension itself; without an interface for
    // deleting, both names of the test end up in the report.
    c.Implements<IORVOFileSystemCommandFileInfo>();
})

TNUXButton* RemoverReportButton(TWinControl* AParent, const UnicodeString& ACaption)
{
    // Searches depth first and returns the first match. A null parent ends the loop at once and
    // gives null, as does a tree without such a button.
    for (Integer i = 0; AParent && i < AParent->ControlCount(); ++i) {
        if (auto* b = dynamic_cast<TNUXButton*>(AParent->Controls(i)); b && b->Caption() == ACaption)
            return b;
        if (auto* w = dynamic_cast<TWinControl*>(AParent->Controls(i)))
            if (TNUXButton* b = RemoverReportButton(w, ACaption))
                return b;
    }
    return nullptr;
}

// Closes the report with OK once it is shown, after a picture of the screen.
struct TRemoverReportScript : TObject {
    UnicodeString Caption;
    // Counts idle passes that found the OK button, not passes since the start, so a slow window
    // does not use up the delay.
    Integer Passes = 0;
    void Idle(TObject*, bool& ADone)
    {
        // Asks the loop to call again without waiting for a message. Otherwise idling could stop
        // before the count is reached and the modal report would stay open.
        ADone = false;
        Sleep(5);
        for (Integer i = 0; i < Screen->FormCount(); ++i) {
            TForm* form = Screen->Forms(i);
            TNUXButton* ok = form->Visible() && form->HandleAllocated() ? RemoverReportButton(form, u"OK") : nullptr;
            if (!ok)
                continue;
            // Passes 1 to 39 return and the 40th acts. With 5 ms of sleep in each, the window has
            // had at least 200 ms before the picture is taken.
            if (++Passes < 40) // painted and mapped
                return;
            // Read before the click, since the form may be gone once it is closed.
            Caption = form->Caption();
            X11Screenshot("files-remover");
            ok->Click();
            return;
        }
    }
};

class FilesRemoverX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves the test body out, but TearDown still runs and has to cope with
        // units that were not started.
        const char* backend = std::getenv("ORVO_BACKEND");
        if (!backend || std::string(backend) != "x11" || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs ORVO_BACKEND=x11 and an X display";
        setenv("XDG_RUNTIME_DIR", Runtime.Native().c_str(), 1);
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit, &NUXDataBroadcasterUnit,
                    &NUXUIResourcesUnit, &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit,
                    &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit,
                    &KUBFileChangeNotifierUnit, &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit});
        // Installed before the test begins: the modal report holds the main thread, so from then
        // on just the idle handler can close it.
        Application->SetOnIdle(TIdleEvent(&Script, &TRemoverReportScript::Idle));
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        // Script is a member of the fixture, so the application must let go of it before the
        // fixture is destroyed.
        Application->SetOnIdle({});
        StopUnits();
    }

    TTestFolder Runtime{"orvo-remover-x11"};
    TRemoverReportScript Script;
};

} // namespace

TEST_F(FilesRemoverX11Test, WhatCouldNotBeDeletedIsShownModally)
{
    TComPtr<TStuckFileSystem> files(New<TStuckFileSystem>());
    FileManagerInstance()->RegisterExtension(static_cast<IORVOExtensionFileSystem*>(files.Get()));
    TNUXStringList names;
    names.Add(u"stuck://server/Music/First Song.mp3");
    names.Add(u"stuck://server/Music/Second Song.flac");
    // No options are given, so the report expected below also shows that the default set includes
    // showing errors.
    ASSERT_TRUE(TaskDispatcher()->WaitFor(TORVOFilesRemover::Execute(&names)));
    // The report was queued for the main thread's loop.
    TNUXMainThread::CheckSynchronize();
    // The script fills this in just before its click. An empty text would mean that no visible
    // form with an OK button was found.
    EXPECT_EQ(Script.Caption, u"Error");
    // Zero shows that the modal loop was left again, not merely that the window had appeared.
    EXPECT_EQ(Application->ModalLevel(), 0);
}
