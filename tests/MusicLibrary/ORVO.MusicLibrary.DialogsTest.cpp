// The filter editor and preimage dialogs on the headless desktop: what they
// load and save, and the preimage dialog's caption.
#include "MusicLibrary/ORVO.MusicLibrary.Dialogs.h"

#include <memory>

#include "MusicLibrary/ORVO.MusicLibrary.Preimage.h"
#include "MusicLibrary/YOX.FilterControl.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "tests/MusicLibrary/FilterControlTestSupport.h"
#include "tests/MusicLibrary/MusicLibraryTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

// Library is a member and each dialog a local of the test body, so a dialog is gone before the
// provider whose fields it shows.
class ORVOMLDialogsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit});
        Library.Fill();
    }
    template <class D>
    std::unique_ptr<D, void (*)(TObject*)> Make()
    {
        // The dialog gets no owner, which leaves the returned pointer as the one that frees it,
        // through Free as the deleter.
        return {New<D>(nullptr), &Free};
    }

    TFilterTestLibrary Library;
};

TEST_F(ORVOMLDialogsTest, APlainGroupHidesTheSortingAndARootFilterShowsIt)
{
    auto dialog = Make<TORVOMLFilterEditorDialog>();
    dialog->Initialize(Library.Provider);
    EXPECT_EQ(dialog->FilterControl()->Name(), u"FilterControl");
    EXPECT_EQ(dialog->cbbSortField->Count(), 5) << "the fields without the internal one";

    TYOXFieldFilterGroup group(Library.Provider);
    group.Add(Library.Year, 1999, ffoEquals);
    dialog->Load(&group);
    EXPECT_FALSE(dialog->pnlSorting->Visible());
    // Save replaces the group's content: the one condition loaded comes back as one, not as a
    // second beside it.
    dialog->Save(&group);
    EXPECT_EQ(group.Count(), 1);

    // A fresh filter has no limit and no sort field, so both boxes are clear and the editors they
    // govern are disabled.
    TYOXFilter filter(Library.Provider);
    dialog->Load(&filter);
    EXPECT_TRUE(dialog->pnlSorting->Visible());
    EXPECT_FALSE(dialog->cbLimit->Checked());
    EXPECT_FALSE(dialog->seLimit->Enabled());
    EXPECT_FALSE(dialog->cbSortBy->Checked());
    EXPECT_FALSE(dialog->cbbSortField->Enabled());
    EXPECT_FALSE(dialog->icbSortDirection->Enabled());

    filter.SetLimit(50);
    filter.SetSortByField(Library.Title);
    filter.SetSortDirection(sdDescending);
    Library.NestedFilter(filter);
    // Taken before Load, so the comparison below would also show a change that loading made to the
    // filter.
    const std::string stored = TFilterTestLibrary::XML(filter);
    dialog->Load(&filter);
    EXPECT_TRUE(dialog->seLimit->Enabled());
    // Index 1 is the descending entry, matching the direction set above.
    EXPECT_EQ(dialog->icbSortDirection->ItemIndex(), 1);
    TYOXFilter saved(Library.Provider);
    dialog->Save(&saved);
    EXPECT_EQ(TFilterTestLibrary::XML(saved), stored);

    // The saved filter still holds limit 50 and Title from the previous Save; clearing the boxes
    // must overwrite them with 0 and null.
    dialog->cbLimit->SetChecked(false);
    dialog->cbSortBy->SetChecked(false);
    dialog->Save(&saved);
    EXPECT_EQ(saved.Limit(), 0u);
    EXPECT_EQ(saved.SortByField(), nullptr);
}

TEST_F(ORVOMLDialogsTest, ThePreimageDialogEditsTheSortTemplateAndNamesItsLibrary)
{
    StartUnits({&ORVOPlaylistsPreimagesUnit});
    auto* storage = New<TMLMemoryStorage>();
    auto* preimage = static_cast<TORVOMLPlaylistPreimage*>(storage->PreimageFactory()->CreatePreimage());
    preimage->SetSortTemplate(u"%artist%");
    preimage->GetFilter()->Add(storage->Year, 2000, ffoGreaterThan);
    {
        // The inner scope ends the dialog before the preimage and the storage it works on are
        // freed.
        auto dialog = Make<TORVOMLPreimageDialog>();
        dialog->Initialize(storage);
        // The storage's caption is "Demo Library"; the dialog puts it into its own caption in
        // lower case.
        EXPECT_EQ(dialog->Caption(), u"Playlist Settings - demo library");
        dialog->Load(preimage);
        EXPECT_TRUE(dialog->cbSortTemplate->Checked());
        EXPECT_TRUE(dialog->edSortTemplate->Enabled());
        EXPECT_EQ(dialog->edSortTemplate->Text(), u"%artist%");
        // The edit still holds "%artist%"; the cleared box alone makes Save store an empty
        // template.
        dialog->cbSortTemplate->SetChecked(false);
        dialog->Save(preimage);
    }
    EXPECT_EQ(preimage->SortTemplate(), u"");
    EXPECT_TRUE(preimage->GetFilter()->HasField(storage->Year)) << "the filter comes back as it was";
    // The preimage goes first, as its filter refers to a field of the storage.
    Free(preimage);
    Free(storage);
}
