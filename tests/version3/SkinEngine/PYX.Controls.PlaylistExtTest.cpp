// The playlist's quick search over the real playlist controller, typed and
// stepped through the host's keys: words in any order and case, the wrap
// past the end, the focus going back to the playlist on Escape, and the box
// emptied when the focus moves; the playlist box and its drop-down.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win/Input.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.PlaylistControlsTestSupport.h"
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

class PYXPlaylistControlsTest : public TPYXAnimatedControlsTest {
protected:
    void SetUp() override
    {
        TPYXAnimatedControlsTest::SetUp();
        Playlists = std::make_unique<TPYXPlaylistControllerStage>();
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
        // The controls leave the controller's listeners before it goes.
        Stage.reset();
        Playlists->Finish();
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

    std::unique_ptr<TPYXPlaylistControllerStage> Playlists;
    TComPtr<TMessageRecorder> Messages{New<TMessageRecorder>()};
    TORVOPlaylistStorage* Playlist = nullptr;
    TPYXSearchEdit* Edit = nullptr;
    TPYXEdit* Other = nullptr;
};

TEST_F(PYXPlaylistControlsTest, WordsInAnyOrderAndCaseStepWithWrap)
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

TEST_F(PYXPlaylistControlsTest, EscapeHandsBackAndFocusClears)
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

// The box names the active playlist and drops down all of them, eight rows
// high whatever their number; a click on one activates it and closes the list.
TEST_F(PYXPlaylistControlsTest, PlaylistBoxDropsDownThePlaylists)
{
    StartUnits({&PYXControlsPlaylistExtUnit});
    EXPECT_EQ(GetClass(u"TPYXPlaylistBox"), TPYXPlaylistBox::StaticClass());
    auto* box = Add<TPYXPlaylistBox>({20, 100, 120, 124});
    Host->Realign();
    TORVOPlaylistStorage* second = PlaylistController()->AddStorage(u"second", false);

    // A rename of the active playlist and a change of the active one repaint it.
    Host->Scene()->Invalidated.clear();
    Playlist->SetName(u"renamed");
    PlaylistController()->SetActiveStorage(second);
    PlaylistController()->SetActiveStorage(Playlist);
    Integer repaints = 0;
    for (const TRect& r : Host->Scene()->Invalidated)
        repaints += r == box->Bounds();
    EXPECT_GE(repaints, 3);

    for (Integer extra : {0, 12}) {
        for (Integer i = 0; i < extra; ++i)
            PlaylistController()->AddStorage(u"more", false);
        Host->Click({30, 110});
        TPYXPlaylistBoxDropDownForm* form = box->PopupForm();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->Popuped());
        TNUXListView* list = form->ListView();
        EXPECT_EQ(form->Height(), 8 * list->OptionsContent()->ItemHeight() + 4) << extra;
        EXPECT_GE(form->Width(), 200);
        ASSERT_EQ(list->Items()->Count(), PlaylistController()->GetStorageCount());
        EXPECT_EQ(list->FocusedItem()->Data(), Playlist);
        EXPECT_TRUE(list->FocusedItem()->IsSelected());
        // A second press while it is open opens nothing new.
        Host->Click({30, 110});
        EXPECT_EQ(box->PopupForm(), form);
        form->PopupClose();
        Pump();
        EXPECT_EQ(box->PopupForm(), nullptr);
    }

    // Pick the second playlist with the pointer.
    Host->Click({30, 110});
    TNUXListView* list = box->PopupForm()->ListView();
    const TRect row = list->Items()->GetItem(1)->GetRowRect();
    ClickAt(list->ClientToScreen(TPoint{row.Left + 10, (row.Top + row.Bottom) / 2}));
    Pump();
    EXPECT_EQ(PlaylistController()->ActiveStorage(), second);
    EXPECT_EQ(box->PopupForm(), nullptr);
}

// Before a skin loads into it, the shared box drops what the last skin set.
TEST_F(PYXPlaylistControlsTest, SchemaLoadResetsTheLastSkinsSettings)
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
