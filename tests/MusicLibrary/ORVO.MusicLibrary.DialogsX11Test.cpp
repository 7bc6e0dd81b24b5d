// The filter editor and the preimage settings dialog as real X11 windows.
// ctest runs them in the entry MusicLibraryX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_MusicLibrary --gtest_filter='ORVOMLDialogsX11Test.*'
#include <gtest/gtest.h>

#include <memory>

#include "MusicLibrary/ORVO.MusicLibrary.Dialogs.h"
#include "MusicLibrary/ORVO.MusicLibrary.Preimage.h"
#include "MusicLibrary/YOX.FilterControl.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "Playlists/ORVO.Playlists.Preimages.h"
#include "platform/os/Clock.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/MusicLibrary/FilterControlTestSupport.h"
#include "tests/MusicLibrary/MusicLibraryTestSupport.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Starts the real X11 backend and the control units itself instead of deriving from the headless
// fixture.
class ORVOMLDialogsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Must stay first: without a display the test is skipped here and no unit gets started.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit, &NUXUIImageListUnit,
                    &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &ORVOPlaylistsPreimagesUnit});
        Library.Fill();
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, and then there is nothing to stop.
        if (IsUnitStarted(&X11Unit))
            StopUnits();
    }
    // Serves window messages for about AMs milliseconds, so that a shown window gets mapped, laid
    // out and painted. The unsigned difference stays right when the tick count wraps: from
    // 0xFFFFFFF0 to 0x10 makes 32 ms. The short sleep keeps the loop from spinning.
    static void RunFor(DWORD AMs)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < AMs) {
            Application->ProcessMessages();
            Sleep(5);
        }
    }
    // Every row's field box lies inside the dialog's client area.
    static void ExpectRowsOnScreen(TYOXFilterControlGroupRow* AGroup, TForm* ADialog)
    {
        for (Integer i = 0; i < AGroup->Count(); ++i) {
            TYOXFilterControlCustomRow* row = AGroup->Children(i);
            // Takes the top left corner of the row's operation editor. Both points are in screen
            // coordinates, so the window's position cancels out. Just the vertical place is
            // compared: with the client area at Y = 100 and 300 high, 100 to 399 passes.
            const TPoint corner = row->EditorOperation()->ClientToScreen(TPoint{0, 0});
            const TPoint origin = ADialog->ClientToScreen(TPoint{0, 0});
            EXPECT_GE(corner.Y, origin.Y);
            EXPECT_LT(corner.Y, origin.Y + ADialog->ClientHeight());
            EXPECT_TRUE(IsWindowVisible(row->EditorOperation()->Handle()));
            // A nested group is a row with an editor of its own, checked above, and with further
            // rows, checked by the recursion.
            if (auto* group = dynamic_cast<TYOXFilterControlGroupRow*>(row))
                ExpectRowsOnScreen(group, ADialog);
        }
    }

    TFilterTestLibrary Library;
};

} // namespace

TEST_F(ORVOMLDialogsX11Test, FilterEditorShowsANestedFilter)
{
    std::unique_ptr<TORVOMLFilterEditorDialog, void (*)(TObject*)> dialog(New<TORVOMLFilterEditorDialog>(nullptr),
                                                                           &Free);
    dialog->Initialize(Library.Provider);
    TYOXFilter filter(Library.Provider);
    Library.NestedFilter(filter);
    // The limit gives the sorting panel something to show and to save besides the nested
    // conditions.
    filter.SetLimit(100);
    dialog->Load(&filter);
    dialog->Show();
    // Half a second of messages before the checks, since a window on a real display is not ready
    // when Show returns.
    RunFor(500);
    // Fatal on purpose: the row checks and the screenshot mean nothing without a visible window.
    ASSERT_TRUE(IsWindowVisible(dialog->Handle()));
    EXPECT_TRUE(dialog->btnOK->Enabled());
    EXPECT_TRUE(dialog->pnlSorting->Visible());
    ExpectRowsOnScreen(dialog->FilterControl()->Root(), dialog.get());
    X11Screenshot("ml-filter-editor");
    // Saved after the window has been shown, so creating and painting the real controls must not
    // have changed the filter.
    TYOXFilter saved(Library.Provider);
    dialog->Save(&saved);
    EXPECT_EQ(TFilterTestLibrary::XML(saved), TFilterTestLibrary::XML(filter));
}

TEST_F(ORVOMLDialogsX11Test, PreimageDialogShowsItsLibraryAndSortTemplate)
{
    auto* storage = New<TMLMemoryStorage>();
    auto* preimage = static_cast<TORVOMLPlaylistPreimage*>(storage->PreimageFactory()->CreatePreimage());
    preimage->SetSortTemplate(u"%artist% - %title%");
    // Two conditions of different kinds, a range of years and the start of a name, give the dialog
    // rows with different value editors.
    preimage->GetFilter()->Operation = fgoAND;
    preimage->GetFilter()->Add(storage->Year, 1990, ffoBetween, 1999);
    preimage->GetFilter()->Add(storage->Artist, u"Al", ffoBeginsWith);
    {
        std::unique_ptr<TORVOMLPreimageDialog, void (*)(TObject*)> dialog(New<TORVOMLPreimageDialog>(nullptr), &Free);
        dialog->Initialize(storage);
        dialog->Load(preimage);
        dialog->Show();
        RunFor(500);
        ASSERT_TRUE(IsWindowVisible(dialog->Handle()));
        EXPECT_TRUE(dialog->edSortTemplate->Enabled());
        // Here the filter control sits in another dialog with its own layout, so the rows' places
        // are checked again.
        ExpectRowsOnScreen(dialog->FilterControl()->Root(), dialog.get());
        X11Screenshot("ml-preimage-dialog");
    }
    // First the preimage, then the storage that owns the fields its filter uses.
    Free(preimage);
    Free(storage);
}
