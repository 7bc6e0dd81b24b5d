// The music-library controls in a skin form on a real X display: a grouping
// tree and a table bound to the active source of a music library over a
// track storage; quick search through the tree's pin and the table's group
// mode through its pin.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names (its own
// entry in CTest); ORVO_SCREENSHOT_DIR keeps root screenshots.
#include <gtest/gtest.h>

#include "MusicLibrary/ORVO.MusicLibrary.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.Table.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/win/Backend.h"
#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/SkinEngine/Controls/PYX.MusicLibraryTestSupport.h"
#include "tests/support/X11TestSupport.h"

// The library's default storage: 40 tracks.
class TPYXX11TrackStorage : public TPYXTestTrackStorage {
    DECLARE_CLASS(TPYXX11TrackStorage, TPYXTestTrackStorage)
public:
    explicit TPYXX11TrackStorage(TComponent* = nullptr) : TPYXTestTrackStorage(40, [](Integer i) { return 120.0 + i * 7; }) {}
};

IMPLEMENT_CLASS(TPYXX11TrackStorage)

namespace {

class PYXMusicLibraryX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXThreadingPoolUnit, &NUXObjectLinksUnit, &NUXMUIUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit,
                    &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit,
                    &PYXSceneUnit, &PYXSceneControllerUnit, &PYXManagerUnit, &ORVOPlaylistsSettingsUnit,
                    &YOXGroupingTreeViewUnit, &PYXControlsMusicLibraryUnit});
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        Free(Tree);
        Free(Table);
        Free(Main);
        Free(Library);
        StopUnits();
    }
    // Messages and main-thread calls until the active source's table fetch
    // has ended and the paints it asked for are done.
    void Settle()
    {
        TYOXDataController* source = Library->ActiveDataSource();
        for (Integer i = 0; i < 30 || (source->IsFetchingDataForTable() && i < 3000); ++i) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            TNUXMainThread::CheckSynchronize();
            Sleep(10);
        }
    }

    TNUXIniFile Ini;
    TORVOMusicLibrary* Library = nullptr;
    TPYXMainScene* Main = nullptr;
    TPYXMusicLibraryGroupingTree* Tree = nullptr;
    TPYXMusicLibraryTable* Table = nullptr;
};

} // namespace

TEST_F(PYXMusicLibraryX11Test, ASkinFormShowsTheLibrarysTreeAndTableAndTheirPinsDriveThem)
{
    Library = New<TORVOMusicLibrary>(&Ini, TPYXX11TrackStorage::StaticClass());
    TORVOMusicLibraryDataSource* source = Library->ActiveDataSource();
    ASSERT_NE(source, nullptr);

    Main = New<TPYXMainScene>(SkinEngineManager(), 0);
    Main->SetName(u"Main");
    auto* body = New<TPYXLayoutContainer>(nullptr);
    body->SetAlignment(laClient);
    body->SetAutoSize(false);
    body->SizeMinimal()->SetValue(TSize{640, 320});
    body->SetParent(Main->Layout());
    Tree = New<TPYXMusicLibraryGroupingTree>(nullptr);
    Tree->SetName(u"MLGroupingTree");
    Tree->PlaceInfo()->SetAnchors({akLeft, akTop, akBottom});
    Tree->PlaceInfo()->Size()->SetValue(TSize{200, 320});
    Tree->SetParent(body);
    Table = New<TPYXMusicLibraryTable>(nullptr);
    Table->SetName(u"MLTable");
    Table->PlaceInfo()->SetAnchors({akLeft, akTop, akRight, akBottom});
    Table->PlaceInfo()->Margins()->SetValue(TRect{204, 0, 0, 0});
    Table->PlaceInfo()->Size()->SetValue(TSize{436, 320});
    Table->SetParent(body);
    Tree->SetDataController(source);
    Table->SetDataController(source);
    Main->SetBounds(100, 100, 640, 320);
    Main->SetVisible(true);
    Settle();

    TNUXTreeListNode* root = Tree->SubClass()->RootNode();
    ASSERT_EQ(root->ChildrenCount(), 6) << "five artists and (ALL)";
    EXPECT_EQ(Table->SubClass()->RootNode()->ChildrenCount(), 40);
    TComPtr<IPYXBindingServiceDataInteger> count;
    ASSERT_TRUE(Table->Provider()->GetService(u"Count", count));
    EXPECT_EQ(count->DataGetAsInteger(), 40);
    X11Screenshot("music-library-controls");

    // The tree's quick search narrows it to one artist; a click on that
    // artist narrows the table.
    TComPtr<IPYXBindingServiceSearchEdit> search;
    ASSERT_TRUE(Tree->Provider()->GetService(u"QuickSearch", search));
    search->TextChanged(u"B Artist");
    Settle();
    ASSERT_EQ(root->ChildrenCount(), 2);
    Tree->SubClass()->SetFocusedNode(root->SubNodes()->Items(1));
    Settle();
    EXPECT_EQ(count->DataGetAsInteger(), 8);

    // The group-mode switch groups the table by album.
    TComPtr<IPYXBindingServiceActionScroll> mode;
    ASSERT_TRUE(Table->Provider()->GetService(u"GroupMode", mode));
    Integer position = 1;
    mode->ScrollInfoSet(position);
    Settle();
    EXPECT_EQ(Table->ViewMode(), tvmGroupDetails);
    EXPECT_GT(Table->SubClass()->GroupCount(), 0);
    X11Screenshot("music-library-controls-grouped");
}
