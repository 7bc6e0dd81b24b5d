// The library preimage in a playlist: its factory per storage, the fill
// from a filter, refills after data changes of the fields it uses, its
// stored form, a load that fails, and the storage going first.
#include "MusicLibrary/ORVO.MusicLibrary.Preimage.h"

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "tests/MusicLibrary/MusicLibraryTestSupport.h"
#include "tests/Playlists/PlaylistTestSupport.h"

// The shared header only declares the class; this is its definition, which the dialog tests that
// create the storage rely on too.
IMPLEMENT_CLASS(TMLMemoryStorage)

namespace {

// The text document of the preimage's element.
std::string StoredForm(TORVOPlaylistCustomPreimage* APreimage)
{
    // A new document for each call, so two results can be compared as plain text. The size is
    // passed along because the stream's memory need not end with a NUL.
    TNUXXMLDocument document;
    APreimage->SaveToNode(document.Add("preimage"));
    TMemoryStream stream;
    document.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

} // namespace

class MusicLibraryPreimageTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        StartUnits({&FormsUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &ORVOFileManagerServicesAdaptersUnit,
                    &ORVOFileManagerUnit, &ORVOPlaylistsPreimagesUnit, &NUXMUIUnit});
        // The tracks are named like "/m/a1.mp3", so the file manager has to know mp3 as an audio
        // format.
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;", ffcAudio);
        // An empty procedure: localization gets no forms to go through. TearDown resets it.
        SetLocalizationFormsProc([](std::vector<HWND>&) {});
        // Created after the units have started. Two artists with one track each before and after
        // 2000 let filters by year and by artist give different results.
        Library = New<TMLMemoryStorage>();
        for (auto [artist, title, year] : {std::tuple{u"Alpha", u"a1", 1975}, {u"Alpha", u"a2", 2001},
                                           {u"Beta", u"b1", 1999}, {u"Beta", u"b2", 2010}})
            Library->AddTrack(artist, title, year);
        Manager->SetActiveStorage(Storage);
    }
    void TearDown() override
    {
        // Null when a test has already freed the library through std::exchange, so it isn't freed
        // twice. It goes before the playlist, which may still hold a preimage of it.
        Free(Library);
        SetLocalizationFormsProc({});
        PlaylistTest::TearDown();
    }
    TORVOMLPlaylistPreimage* MakePreimage(TMLMemoryStorage* AStorage)
    {
        return static_cast<TORVOMLPlaylistPreimage*>(AStorage->PreimageFactory()->CreatePreimage());
    }
    // Binds a preimage of "Year >= 2000" to the playlist and waits for its fill.
    TORVOMLPlaylistPreimage* BindRecentTracks()
    {
        // Of the four tracks a2 (2001) and b2 (2010) pass, a1 (1975) and b1 (1999) do not. The
        // tests free only preimages they never bind; a bound one is left to the playlist.
        TORVOMLPlaylistPreimage* preimage = MakePreimage(Library);
        preimage->GetFilter()->Add(Library->Year, 2000, ffoGreaterThanOrEquals);
        Storage->SetPreimage(preimage);
        preimage->Reload();
        WaitForReload(preimage);
        return preimage;
    }
    // Serves the fill's main-thread step until it has ended.
    static void WaitForReload(TORVOPlaylistCustomPreimage* APreimage)
    {
        // Nobody signals this event, so each wait runs out after 5 ms and meanwhile serves the
        // main thread's calls, without which the fill could not end. 2000 rounds give a slow
        // machine about ten seconds before the test fails.
        TNUXEvent never;
        for (int i = 0; i < 2000 && APreimage->IsReloading(); ++i)
            never.WaitFor(5);
        ASSERT_FALSE(APreimage->IsReloading());
    }

    TMLMemoryStorage* Library = nullptr;
};

TEST_F(MusicLibraryPreimageTest, EveryStorageRegistersAFactoryUnderItsID)
{
    TORVOPlaylistPreimageFactory* factory = nullptr;
    // The storage doesn't override GetID, so it goes by its class name.
    ASSERT_TRUE(TORVOPlaylistPreimageRepository::FindByID(u"TMLMemoryStorage", factory));
    EXPECT_EQ(factory, Library->PreimageFactory());
    EXPECT_EQ(factory->GetName(), u" - Demo Library") << "without a language, the kind's name is empty";

    TORVOPlaylistCustomPreimage* preimage = factory->CreatePreimage();
    EXPECT_TRUE(preimage->HasDialog());
    EXPECT_TRUE(preimage->IsAutoSync());
    EXPECT_FALSE(preimage->IsEmpty());
    EXPECT_TRUE(preimage->HasChanges()) << "the first activation fills the playlist";
    Free(preimage);

    // Another kind's factory is refused.
    auto* other = New<TORVOPlaylistBasedPreimageFactory>();
    // The constructor casts the factory to the library's own kind, so a factory of another kind
    // throws instead of leaving a preimage without a storage.
    EXPECT_THROW(New<TORVOMLPlaylistPreimage>(other), EInvalidCast);
    Free(other);

    // std::exchange sets Library to null before the storage is freed, which keeps TearDown from
    // freeing it again.
    Free(std::exchange(Library, nullptr));
    EXPECT_FALSE(TORVOPlaylistPreimageRepository::FindByID(u"TMLMemoryStorage", factory)) << "gone with its storage";
}

TEST_F(MusicLibraryPreimageTest, FillsFromTheFilterAndRefillsWhenAUsedFieldChanges)
{
    TORVOMLPlaylistPreimage* preimage = BindRecentTracks();
    EXPECT_EQ(Names(), u"a2 b2");

    // A field the filter does not use: nothing happens, though the rows changed.
    Library->AddTrack(u"Gamma", u"g1", 2020);
    // The new row of 2020 would pass the filter, so the unchanged list below shows that no fill
    // ran. Artist is not in the filter, and the empty report names no field.
    Library->Changed({Library->Artist});
    Library->Changed({});
    EXPECT_FALSE(preimage->IsReloading());
    EXPECT_EQ(Names(), u"a2 b2");

    // A change of Year refills.
    Library->Changed({Library->Artist, Library->Year});
    EXPECT_TRUE(preimage->IsReloading());
    WaitForReload(preimage);
    EXPECT_EQ(Names(), u"a2 b2 g1");

    // The sort template orders the fill.
    preimage->SetSortTemplate(u"%filename%");
    preimage->GetFilter()->SetLimit(0);
    preimage->GetFilter()->Clear();
    WaitForReload(preimage);
    EXPECT_EQ(Names(), u"a1 a2 b1 b2 g1") << "an empty filter takes every row";

    // With an empty filter any change refills; a change without fields does not.
    Library->Changed({});
    EXPECT_FALSE(preimage->IsReloading());
    Library->AddTrack(u"Delta", u"d1", 1960);
    Library->Changed({Library->Title});
    WaitForReload(preimage);
    EXPECT_EQ(Names(), u"a1 a2 b1 b2 d1 g1");
}

TEST_F(MusicLibraryPreimageTest, TheFillReadsTheFilterAsItWasWhenItStarted)
{
    TORVOMLPlaylistPreimage* preimage = BindRecentTracks();
    Library->Changed({Library->Year});
    // The fill needs a step on the main thread, which serves no calls before WaitForReload, so the
    // edit below surely falls into a running fill.
    ASSERT_TRUE(preimage->IsReloading());
    // The dialog's edit on the main thread while the worker reads.
    preimage->GetFilter()->DeleteAll();
    preimage->GetFilter()->Add(Library->Artist, u"Beta", ffoEquals);
    WaitForReload(preimage);
    // The result of the old filter, Year from 2000: the fill works on its own copy. The new filter
    // would have given b1 and b2.
    EXPECT_EQ(Names(), u"a2 b2");
    EXPECT_TRUE(preimage->HasChanges()) << "the edit waits for the next fill";
    // Starts the fill that the edit made due, this time with Artist = Beta.
    preimage->CheckAutoSync();
    WaitForReload(preimage);
    EXPECT_EQ(Names(), u"b1 b2");
}

TEST_F(MusicLibraryPreimageTest, StoredFormRoundTripsAndAFailedLoadKeepsWhatWasRead)
{
    TORVOMLPlaylistPreimage* preimage = MakePreimage(Library);
    preimage->SetSortTemplate(u"%artist%");
    TYOXFilter* filter = preimage->GetFilter();
    filter->Operation = fgoAND;
    filter->Add(Library->Year, 1990, ffoBetween, 2005);
    // Artist appears in the nested group alone, so finding it in the copy later proves that groups
    // are stored and read as well.
    filter->AddGroup()->Add(Library->Artist, u"Al", ffoBeginsWith);
    const std::string stored = StoredForm(preimage);
    EXPECT_NE(stored.find("SortTemplate=\"%artist%\""), std::string::npos);
    EXPECT_NE(stored.find("<group operation=\"AND\">"), std::string::npos);

    // Saved again into a document that stays alive, since the copy is loaded from a node and not
    // from text.
    TNUXXMLDocument document;
    preimage->SaveToNode(document.Add("preimage"));
    TORVOMLPlaylistPreimage* copy = MakePreimage(Library);
    copy->LoadFromNode(document.Nodes(0));
    EXPECT_EQ(StoredForm(copy), stored);
    EXPECT_TRUE(copy->GetFilter()->HasField(Library->Artist));

    // A field the storage lacks: a warning names it, the template stays.
    std::vector<UnicodeString> shown;
    // Stands in for the screen: each dialog leaves its text in shown, and false is returned in
    // place of an answer.
    TCustomTaskDialog::SetPresenter([&](TCustomTaskDialog* ADialog, HWND) {
        shown.push_back(ADialog->Text());
        return false;
    });
    // The storage has Artist, Title, Year and FileName, so the condition on Mood can't be
    // resolved. The template is an attribute of the outer element and does not depend on the
    // filter.
    TNUXXMLDocument bad;
    bad.LoadFromString(R"(<preimage SortTemplate="%title%"><group operation="OR">)"
                       R"(<item fieldName="Mood" operation="=" Value="calm" ValueType="String"/></group></preimage>)");
    TORVOMLPlaylistPreimage* loaded = MakePreimage(Library);
    loaded->LoadFromNode(bad.Nodes(0));
    // The presenter refers to the local vector, so it is removed as soon as the load is done.
    TCustomTaskDialog::SetPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(u"Mood"), UnicodeString::npos);
    EXPECT_EQ(loaded->SortTemplate(), u"%title%");

    // Assign copies the template and the filter.
    loaded->Assign(preimage);
    EXPECT_EQ(StoredForm(loaded), stored);
    // None of the three was bound to a playlist, so the test frees them itself, before TearDown
    // frees the library.
    for (TObject* object : std::initializer_list<TObject*>{loaded, copy, preimage})
        Free(object);
}

TEST_F(MusicLibraryPreimageTest, AStorageThatGoesFirstLeavesThePreimageItsStoredForm)
{
    TORVOMLPlaylistPreimage* preimage = BindRecentTracks();
    // Taken while the storage lives, to compare with what the preimage still writes after its
    // fields are gone.
    const std::string stored = StoredForm(preimage);
    Free(std::exchange(Library, nullptr));
    EXPECT_EQ(preimage->DataStorage(), nullptr);
    EXPECT_EQ(preimage->Factory(), nullptr);
    EXPECT_EQ(StoredForm(preimage), stored) << "the filter's fields went, its stored form did not";
    // Without a storage there is nothing to edit, so the dialog reports that no change was made.
    EXPECT_FALSE(preimage->ExecuteDialog(0));
    // The reload must still end by itself, and must leave the entries of the last fill in place.
    preimage->Reload();
    WaitForReload(preimage);
    EXPECT_EQ(Names(), u"a2 b2") << "nothing to read: the playlist stays";
}

TEST_F(MusicLibraryPreimageTest, AStorageWithoutFileNamesFillsNothing)
{
    auto* plain = New<TMLMemoryStorage>(false);
    plain->AddTrack(u"Alpha", u"x", 2000);
    // An entry from before the fill. The fill does run here and replaces it with nothing, unlike
    // the case of a storage that is gone, where the old entries stay.
    AddEntries({u"old"});
    TORVOMLPlaylistPreimage* preimage = MakePreimage(plain);
    Storage->SetPreimage(preimage);
    preimage->Reload();
    WaitForReload(preimage);
    EXPECT_EQ(Names(), u"");
    // Unbinds the preimage from the playlist before its storage is freed.
    Storage->SetPreimage(nullptr);
    Free(plain);
}
