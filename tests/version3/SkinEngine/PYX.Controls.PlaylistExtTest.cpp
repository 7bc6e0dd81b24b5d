// The playlist's quick search over the real playlist controller, typed and
// stepped through the host's keys: words in any order and case, the wrap
// past the end, the focus going back to the playlist on Escape, and the box
// emptied when the focus moves.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/Input.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/Services/ORVO.Core.Adapters.Images.h"
#include "version3/Services/ORVO.Core.Config.h"
#include "version3/Services/ORVO.Core.Messages.h"
#include "version3/Services/ORVO.FileManager.h"
#include "version3/Services/ORVO.Playlists.Controller.h"
#include "version3/Services/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/ORVO.Playlists.Storage.Helpers.h"
#include "version3/Services/ORVO.Playlists.Storage.Playlist.h"
#include "version3/Services/ORVO.TagLibraryService.h"
#include "version3/Services/QEM.Core.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"

namespace v3 {

// The core messages the search edit sends.
class TMessageRecorder : public TNUXInterfacedObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TMessageRecorder, TNUXInterfacedObject)
public:
    void CoreMessage(Cardinal AMessage, Integer AParam1, void*, HRESULT& AResult) override
    {
        if (AMessage >= CoreFirstNamedMessage) {
            Sent.push_back({AMessage, AParam1});
            AResult = S_OK;
        }
    }
    std::vector<std::pair<Cardinal, Integer>> Sent;
};
IMPLEMENT_CLASS(TMessageRecorder, [](TClassBuilder<TMessageRecorder>& c) { c.Implements<IORVOMessageHook>(); })

namespace {

class PYXSearchEditTest : public TPYXAnimatedControlsTest {
protected:
    void SetUp() override
    {
        TPYXAnimatedControlsTest::SetUp();
        StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit,
                    &ORVOFileManagerUnit});
        const Integer pls[] = {1};
        CoreConfigInitialize(Folder.Dir(), pls, 0);
        StartUnits({&NUXThreadingTasksUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsFormatsUnit,
                    &ORVOPlaylistsFormatsORVOPLUnit, &ORVOPlaylistsStorageUnit, &ORVOPlaylistsControllerUnit});
        CoreDispatcher()->Hook(Messages.Get());
        Playlist = PlaylistController()->AddStorage(u"search", true);
        // Titles and artists make the first display line, "artist - title".
        const char16_t* tracks[][2] = {
            {u"Blue Quartet", u"Night Train"}, {u"Solo", u"Morning"},        {u"Train Choir", u"Night Songs"},
            {u"Solo", u"Evening"},             {u"Night Owls", u"Slow Train"},
        };
        for (const auto& track : tracks) {
            TORVOPlaylistItem* item =
                Playlist->AddItem(u"/music/" + UnicodeString(track[1]) + u".mp3", nullptr, -1);
            item->SetArtist(track[0]);
            item->SetTitle(track[1]);
            item->FlushFormattingCache();
        }
        Edit = Add<TPYXSearchEdit>({20, 20, 220, 44});
        Other = Add<TPYXEdit>({20, 60, 220, 84});
        Host->Realign();
    }
    void TearDown() override
    {
        // Shared, so no container frees it.
        Free(Edit);
        ORVOPlaylistsControllerUnit.Finalize();
        TPYXAnimatedControlsTest::TearDown();
        CoreFinalize();
    }
    void Type(std::u16string_view AText)
    {
        for (char16_t c : AText)
            Host->KeyPress(c);
    }
    Integer FocusedIndex() const
    {
        auto* item = dynamic_cast<TORVOPlaylistItem*>(Playlist->Focused());
        return item ? item->GetIndex() : -1;
    }

    TTestFolder Folder;
    TComPtr<TMessageRecorder> Messages{New<TMessageRecorder>()};
    TORVOPlaylistStorage* Playlist = nullptr;
    TPYXSearchEdit* Edit = nullptr;
    TPYXEdit* Other = nullptr;
};

TEST_F(PYXSearchEditTest, WordsInAnyOrderAndCaseStepWithWrap)
{
    Host->Click({30, 30});
    ASSERT_EQ(Host->FocusedControl(), Edit);
    // Every word somewhere in one text, in another order and case.
    Type(u"train NIGHT");
    EXPECT_EQ(FocusedIndex(), 0);
    Host->KeyDown(VK_DOWN);
    EXPECT_EQ(FocusedIndex(), 2);
    Host->KeyDown(VK_DOWN);
    EXPECT_EQ(FocusedIndex(), 4);
    // Past the last match: the focus is cleared once, then the search
    // starts again from the first item.
    Host->KeyDown(VK_DOWN);
    EXPECT_EQ(FocusedIndex(), 0);
    EXPECT_FALSE(Edit->Wrapped());
    Host->KeyDown(VK_UP);
    EXPECT_EQ(FocusedIndex(), 4) << "backwards wraps to the end";
    Host->KeyDown(VK_UP);
    EXPECT_EQ(FocusedIndex(), 2);

    // No match anywhere leaves nothing focused.
    Host->KeyDown(VK_END);
    Type(u" zebra");
    EXPECT_EQ(FocusedIndex(), -1);
    EXPECT_TRUE(Edit->Wrapped());
}

TEST_F(PYXSearchEditTest, EscapeHandsBackAndFocusClears)
{
    Host->Click({30, 30});
    Type(u"solo");
    EXPECT_EQ(FocusedIndex(), 1);
    Host->KeyDown(VK_ESCAPE);
    ASSERT_EQ(Messages->Sent.size(), 1u);
    EXPECT_EQ(Messages->Sent[0].second, 0);
    EXPECT_TRUE(Edit->SearchText().empty());
    Host->KeyDown(VK_ESCAPE);
    ASSERT_EQ(Messages->Sent.size(), 2u);
    EXPECT_EQ(Messages->Sent[1].first, Messages->Sent[0].first) << "registered once";

    Host->KeyDown('A', {ssCtrl});
    Type(u"evening");
    EXPECT_EQ(FocusedIndex(), 3);
    // Another control takes the focus: the box is emptied.
    Host->Click({30, 70});
    EXPECT_EQ(Host->FocusedControl(), Other);
    EXPECT_EQ(Edit->Text(), u"");
    // Down while unfocused takes the focus back, shows the last search
    // selected and goes on from the focused item.
    Playlist->GetItem(1)->SetFocus();
    Edit->FindNext(true);
    EXPECT_EQ(Host->FocusedControl(), Edit);
    EXPECT_EQ(Edit->Text(), u"evening");
    EXPECT_EQ(Edit->SelLength(), 7);
    EXPECT_EQ(FocusedIndex(), 3);
}

// Before a skin loads into it, the shared box drops what the last skin set.
TEST_F(PYXSearchEditTest, SchemaLoadResetsTheLastSkinsSettings)
{
    auto* menu = New<TPopupMenu>(nullptr);
    Edit->SetVisible(false);
    Edit->SetColor(0x102030);
    Edit->SetSelectionColor(0x405060);
    Edit->SetSelectionTextColor(0x708090);
    Edit->SetTextAlign(taCenter);
    Edit->SetPopupMenu(menu);
    Edit->Bindings()->LinkAdd(Provider, u"Visible", u"Visibility");
    ASSERT_EQ(Edit->Bindings()->GetLinkCount(), 1);

    static_cast<IPYXSchemaNotify*>(Edit)->BeforeSchemaLoad();
    EXPECT_TRUE(Edit->Visible());
    EXPECT_EQ(Edit->Color(), clBtnFace);
    EXPECT_EQ(Edit->SelectionColor(), clHighlight);
    EXPECT_EQ(Edit->SelectionTextColor(), clHighlightText);
    EXPECT_EQ(Edit->TextAlign(), taLeftJustify);
    EXPECT_EQ(Edit->PopupMenu(), nullptr);
    EXPECT_EQ(Edit->Bindings()->GetLinkCount(), 0);
    Free(menu);
}

} // namespace
} // namespace v3
