// Playlists, entries, groups and preimages through the plug-in interface,
// with a plug-in preimage and plug-in listeners of the test's own.
#include <gtest/gtest.h>

#include <thread>

#include "Core/ORVO.Core.h"
#include "Core/apiWrappers.h"
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "Playlists/ORVO.Playlists.Adapters.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Preimages.Plugins.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"
#include "tests/Playlists/PlaylistTestSupport.h"

namespace {

// Just enough of a core to make memory streams.
class TAdaptersTestCore : public TInterfacedObject, public virtual IORVOCore {
    DECLARE_CLASS(TAdaptersTestCore, TInterfacedObject)
public:
    // Whatever is asked for, a memory stream is made and QueryInterface decides whether it fits.
    // The local pointer drops its own reference on return, so the caller holds just the one
    // QueryInterface added, and for an unsupported interface the stream goes away with the error.
    HRESULT CreateObject(const TGUID& IID, void** AObject) override
    {
        TComPtr<IUnknown> stream(static_cast<IORVOMemoryStream*>(New<TORVOMemoryStreamAdapter>()));
        return stream->QueryInterface(IID, AObject);
    }
    HRESULT GetPath(Integer, IORVOString**) override { return E_NOTIMPL; }
    HRESULT RegisterExtension(const TGUID&, IUnknown*) override { return E_NOTIMPL; }
    HRESULT RegisterService(IUnknown*) override { return E_NOTIMPL; }
    HRESULT UnregisterExtension(IUnknown*) override { return E_NOTIMPL; }
};
IMPLEMENT_CLASS(TAdaptersTestCore, [](TClassBuilder<TAdaptersTestCore>& c) { c.Implements<IORVOCore>(); })

// A plug-in's preimage: its files, its configuration bytes and what the
// program asked of it.
class TFakePluginPreimage : public TORVOPropertyList,
                            public virtual IORVOPlaylistPreimage,
                            public virtual IORVOPlaylistPreimageDataProvider {
    DECLARE_CLASS(TFakePluginPreimage, TORVOPropertyList)
public:
    // Counts the calls instead of setting a flag, so the tests can tell exactly one finalization
    // from none or from two.
    HRESULT Finalize() override
    {
        ++Finalized;
        return S_OK;
    }
    HRESULT Initialize(IORVOPlaylistPreimageListener* AManager) override
    {
        Listener = AManager;
        return S_OK;
    }
    HRESULT ConfigLoad(IORVOStream* AStream) override
    {
        // Takes what is left from the current position, not the whole stream, so a configuration
        // that sits behind other data is read correctly. The string is sized first because Read
        // writes straight into its buffer.
        Config.assign(size_t(AStream->GetSize() - AStream->GetPosition()), '\0');
        AStream->Read(Config.data(), Integer(Config.size()));
        return S_OK;
    }
    HRESULT ConfigSave(IORVOStream* AStream) override
    {
        Integer written = 0;
        return AStream->Write(Config.data(), Integer(Config.size()), &written);
    }
    HRESULT ExecuteDialog(HWND) override { return E_FAIL; }
    // Both outputs are cleared before anything can fail, so a caller that gets E_FAIL also gets a
    // null list and zero flags. On success Detach hands the list's reference to the caller.
    HRESULT GetFiles(IORVOTaskOwner* AOwner, Cardinal* AFlags, IORVOObjectList** AList) override
    {
        *AList = nullptr;
        *AFlags = 0;
        if (Fail)
            return E_FAIL;
        TComPtr<IORVOObjectList> list(static_cast<IORVOObjectList*>(New<TORVOObjectListAdapter>()));
        for (const UnicodeString& name : Files)
            list->Add(ORVOString(name).Get());
        // Asks the owner it was given while the reload is under way, which shows that the program
        // passes a usable owner and not null.
        CanceledSeen = AOwner->IsCanceled();
        *AList = list.Detach();
        return S_OK;
    }

    UnicodeString ID = u"FakeSource";
    // The program turns these into entries: /m/a.mp3 and /m/b.mp3 show up as "a b" in the tests.
    // Changing the list has no effect until the next reload calls GetFiles.
    std::vector<UnicodeString> Files{u"/m/a.mp3", u"/m/b.mp3"};
    std::string Config;
    // Makes GetFiles return E_FAIL before it builds a list.
    bool Fail = false;
    Integer Finalized = 0;
    // Starts at 1 so that a later 0 proves two things: GetFiles ran, and its owner was not
    // canceled.
    Integer CanceledSeen = 1;
    // A plain pointer that holds no reference. Finalize does not clear it, so it may be used only
    // while the preimage that passed itself to Initialize is still there.
    IORVOPlaylistPreimageListener* Listener = nullptr;

protected:
    // AResult is written only for an ID that is not served. For 2 and 3 the value the caller put
    // there stands.
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override
    {
        if (AID == 2 || AID == 3)
            AValue = 0;
        else
            AResult = E_INVALIDARG;
    }
    // ID 1 gives the identifier by which the program looks for the matching factory, which is why
    // a test can make the assignment fail by changing the ID field. ID 4 is an empty string
    // object, not null, and other IDs give null.
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        if (AID == 1)
            return TComPtr<IUnknown>(ORVOString(ID).Get());
        if (AID == 4)
            return TComPtr<IUnknown>(ORVOString(u"").Get());
        return nullptr;
    }
};
IMPLEMENT_CLASS(TFakePluginPreimage, [](TClassBuilder<TFakePluginPreimage>& c) {
    c.Implements<IORVOPlaylistPreimage>();
    c.Implements<IORVOPlaylistPreimageDataProvider>();
})

// What a plug-in's factory stands for in the repository.
class TFakePluginFactory : public TORVOPlaylistPreimageFactory {
    DECLARE_CLASS(TFakePluginFactory, TORVOPlaylistPreimageFactory)
public:
    // Wraps a new plug-in object the way the program holds a foreign preimage. Last is replaced on
    // every call, so a test that needs the earlier object must take its own reference before
    // anything creates another one, such as Load.
    TORVOPlaylistCustomPreimage* CreatePreimage() override
    {
        Last = New<TFakePluginPreimage>();
        return New<TORVOPlaylistPluginBasedPreimage>(Last.Get());
    }
    UnicodeString GetID() override { return u"FakeSource"; }
    UnicodeString GetName() override { return u"Fake source"; }
    TComPtr<TFakePluginPreimage> Last;
};
IMPLEMENT_CLASS(TFakePluginFactory)

class TFakePlaylistListener : public TInterfacedObject,
                              public virtual IORVOPlaylistListener,
                              public virtual IORVOPlaylistListener2 {
    DECLARE_CLASS(TFakePlaylistListener, TInterfacedObject)
public:
    void PlaylistActivated() override { Log.push_back(u"activated"); }
    // Kept apart from Log because one change may be reported as several combined bits, which the
    // tests check with a mask.
    void PlaylistChanged(Integer AFlags) override { Flags.push_back(AFlags); }
    void PlaylistRemoved() override { Log.push_back(u"removed"); }
    void ScanningBegin() override { Log.push_back(u"scan begins"); }
    // Progress is left out of the log, as the number of such calls depends on the scan.
    void ScanningProgress(Double) override {}
    void ScanningEnd(Integer, Integer) override { Log.push_back(u"scan ends"); }
    std::vector<UnicodeString> Log;
    std::vector<Integer> Flags;
};
IMPLEMENT_CLASS(TFakePlaylistListener, [](TClassBuilder<TFakePlaylistListener>& c) {
    c.Implements<IORVOPlaylistListener>();
    c.Implements<IORVOPlaylistListener2>();
})

class PlaylistAdaptersTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        StartUnits({&NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUtilsFileSystemWatcherUnit,
                    &ORVOCoreServicesAdaptersUnit, &ORVOCoreServicesAdaptersClassesUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsPreimagesUnit,
                    &ORVOPlaylistsPreimagesFoldersUnit, &ORVOPlaylistsPreimagesPlaylistFileUnit,
                    &ORVOPlaylistsAdaptersUnit});
        // The program's wrappers get their streams from this core, so it has to be in place before
        // a preimage saves or loads its configuration.
        TORVOAPIWrappers::Initialize(TComPtr<IORVOCore>(New<TAdaptersTestCore>()).Get());
        // The entries used here have .mp3 names, so that mask is registered as an audio format
        // before any of them is added.
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;", ffcAudio);
        Factory = New<TFakePluginFactory>();
        // From here on the ID "FakeSource" can be resolved, both when a plug-in object is assigned
        // to a playlist and when a saved preimage is loaded.
        TORVOPlaylistPreimageRepository::Register(Factory);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the playlists and their preimages are torn down while the wrappers
        // still have their core.
        PlaylistTest::TearDown();
        TORVOAPIWrappers::Finalize();
    }
    // Without an argument it gives the adapter of the fixture's own playlist.
    TComPtr<IORVOPlaylist> Playlist(TORVOPlaylistStorage* AStorage = nullptr)
    {
        return TORVOPlaylistAdapters::Get(AStorage ? AStorage : Storage);
    }
    static TComPtr<IORVOPropertyList> Properties(IUnknown* AObject)
    {
        TComPtr<IORVOPropertyList> list;
        EXPECT_TRUE(Supports(AObject, list));
        return list;
    }
    // The value starts at -7, which no check here expects, so a getter that reports success
    // without writing its output is noticed. AExpected lets the same helper check a refusal.
    static Integer Int(IUnknown* AObject, Integer AID, HRESULT AExpected = S_OK)
    {
        Integer value = -7;
        EXPECT_EQ(Properties(AObject)->GetValueAsInt32(AID, &value), AExpected) << "id " << AID;
        return value;
    }
    template <Interface I>
    static TComPtr<I> Object(IUnknown* AObject, Integer AID, HRESULT* AResult = nullptr)
    {
        void* raw = nullptr;
        const HRESULT result = Properties(AObject)->GetValueAsObject(AID, I::IID, &raw);
        if (AResult)
            *AResult = result;
        TComPtr<I> value;
        value.Attach(static_cast<I*>(raw));
        return value;
    }
    static UnicodeString Text(IUnknown* AObject, Integer AID)
    {
        return IORVOStringToString(Object<IORVOString>(AObject, AID).Get());
    }
    // Null when the playlist has no preimage or one of another kind, so tests check it before
    // calling through it.
    TORVOPlaylistPluginBasedPreimage* PluginPreimage() const
    {
        return dynamic_cast<TORVOPlaylistPluginBasedPreimage*>(Storage->Preimage());
    }
    // Nothing sets the event, so each wait ends by its timeout: 2000 waits of 5 ms give a reload
    // about ten seconds. The preimage is looked up once, so it must not be replaced meanwhile. A
    // failed ASSERT leaves only this function, and the calling test goes on.
    void WaitForReload()
    {
        auto* preimage = dynamic_cast<TORVOPlaylistCustomPreimage*>(Storage->Preimage());
        TNUXEvent never;
        for (int i = 0; i < 2000 && preimage && preimage->IsReloading(); ++i)
            never.WaitFor(5);
        ASSERT_TRUE(preimage && !preimage->IsReloading());
    }

    TFakePluginFactory* Factory = nullptr;
};

} // namespace

TEST_F(PlaylistAdaptersTest, APluginPreimageFillsThePlaylistAndAFailureKeepsIt)
{
    Manager->SetActiveStorage(Storage);
    TComPtr<TFakePluginPreimage> plugin(New<TFakePluginPreimage>());
    plugin->ID = u"NoSuchFactory";
    TComPtr<IORVOPlaylist> playlist = Playlist();
    // Property 60 of a playlist is its preimage. The object's ID is matched against the registered
    // factories first, and without a match the playlist is left as it was, still with no preimage.
    EXPECT_EQ(Properties(playlist.Get())->SetValueAsObject(60, static_cast<IORVOPlaylistPreimage*>(plugin.Get())),
              E_UNEXPECTED) << "no factory of that ID";
    EXPECT_EQ(Storage->Preimage(), nullptr);

    plugin->ID = u"FakeSource";
    ASSERT_EQ(Properties(playlist.Get())->SetValueAsObject(60, static_cast<IORVOPlaylistPreimage*>(plugin.Get())), S_OK);
    ASSERT_NE(PluginPreimage(), nullptr);
    // The listener handed to the plug-in is the program's wrapper itself, so a call to DataChanged
    // reaches the very preimage the playlist holds.
    EXPECT_EQ(plugin->Listener, static_cast<IORVOPlaylistPreimageListener*>(PluginPreimage()));
    // Reload only starts the work. The names may be read only after the wait.
    PluginPreimage()->Reload();
    WaitForReload();
    EXPECT_EQ(Names(), u"a b");
    EXPECT_EQ(plugin->CanceledSeen, 0);
    // Read back, the playlist's preimage is the plug-in's own object.
    EXPECT_EQ(Object<IORVOPlaylistPreimage>(playlist.Get(), 60).Get(), static_cast<IORVOPlaylistPreimage*>(plugin.Get()));

    plugin->Fail = true;
    PluginPreimage()->Reload();
    WaitForReload();
    EXPECT_EQ(Names(), u"a b") << "GetFiles failed: the entries stay";

    // From a worker thread: the reload runs on the main thread.
    plugin->Fail = false;
    plugin->Files = {u"/m/c.mp3"};
    // DataChanged is called through the pointer the plug-in got in Initialize, as a plug-in would
    // do from a thread of its own.
    std::thread worker([&] { plugin->Listener->DataChanged(); });
    TNUXEvent never;
    // The main thread keeps waiting in short steps because the reload needs it, and the worker is
    // joined only afterwards. 400 waits of 5 ms allow about two seconds for the reload to begin,
    // and once it is seen running WaitForReload takes over with its longer limit.
    for (int i = 0; i < 400 && Names() != u"c"; ++i) {
        never.WaitFor(5);
        if (PluginPreimage()->IsReloading())
            WaitForReload();
    }
    worker.join();
    EXPECT_EQ(Names(), u"c");

    // Taking the preimage off the playlist finalizes the plug-in's object, and does so once. The
    // test's own reference keeps the object alive so that the count can still be read.
    Storage->SetPreimage(nullptr);
    EXPECT_EQ(plugin->Finalized, 1);
}

TEST_F(PlaylistAdaptersTest, APluginPreimageStoresItsConfigurationAsHexWithoutTheSortTemplate)
{
    Storage->SetPreimage(Factory->CreatePreimage());
    // Taken now because Load below makes the factory create a second object and overwrite Last.
    TComPtr<TFakePluginPreimage> plugin = Factory->Last;
    // The explicit length is needed: the first byte is zero, and without the 4 the string would
    // end there and be empty. The bytes 00 AB 10 FF cover a zero, a leading-zero digit pair and
    // values above 127.
    plugin->Config = std::string("\x00\xAB\x10\xff", 4);
    PluginPreimage()->SetSortTemplate(u"%T");
    TMemoryStream stream;
    TORVOPlaylistPreimageRepository::Save(PluginPreimage(), &stream);
    const std::string text(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    // The brackets around the digits make sure that the hex text is the whole content of its
    // element, with nothing before or after it.
    EXPECT_NE(text.find(">00AB10FF<"), std::string::npos) << text;
    EXPECT_EQ(text.find("SortTemplate"), std::string::npos) << text;

    // Saving left the position at the end, so without this Load would find nothing to read.
    stream.SetPosition(0);
    TORVOPlaylistCustomPreimage* loaded = TORVOPlaylistPreimageRepository::Load(Storage, &stream);
    ASSERT_NE(loaded, nullptr);
    // Load went through the factory again, so Last is now the object that received the stored
    // bytes.
    TComPtr<TFakePluginPreimage> second = Factory->Last;
    EXPECT_EQ(second->Config, plugin->Config) << "the bytes came back exactly";
    EXPECT_EQ(loaded->SortTemplate(), u"");
    // The loaded preimage was never given to a playlist, so the test has to free it. That
    // finalizes its plug-in object.
    Free(loaded);
    EXPECT_EQ(second->Finalized, 1);

    // Bad text gives an empty result, not a partial one: "ABC" does not lose just its last digit.
    // Lower-case digits are accepted, so "0a" is the single byte 10, a line feed.
    EXPECT_EQ(PreimageConfigFromHex(u"ABC"), "") << "odd length";
    EXPECT_EQ(PreimageConfigFromHex(u"ZZ"), "");
    EXPECT_EQ(PreimageConfigFromHex(u"0a"), "\n");

    // The factory going first lets the object go without finalizing it.
    TORVOPlaylistPreimageFactory* factory = Factory;
    TORVOPlaylistPreimageRepository::Unregister(factory);
    // The wrapper stays on the playlist but no longer has an object behind it, so code that uses
    // Handle must expect null.
    EXPECT_EQ(PluginPreimage()->Handle(), nullptr);
    EXPECT_EQ(plugin->Finalized, 0);
}

TEST_F(PlaylistAdaptersTest, PlaylistPropertiesFocusAndSettings)
{
    AddEntries({u"a", u"b"});
    TComPtr<IORVOPlaylist> playlist = Playlist();
    EXPECT_EQ(playlist->GetItemCount(), 2);
    // On a playlist, 4 is its ID and 1 its name. On an entry the numbers mean other things: there
    // 3 is the file name.
    EXPECT_EQ(Text(playlist.Get(), 4), Storage->ID());
    EXPECT_EQ(Properties(playlist.Get())->SetValueAsObject(1, ORVOString(u"Road").Get()), S_OK);
    EXPECT_EQ(Storage->Name(), u"Road");
    // A listener object stands in for anything that is not a string. The assignment is refused and
    // the name stays "Road".
    EXPECT_EQ(Properties(playlist.Get())->SetValueAsObject(1, TComPtr<IUnknown>(New<TFakePlaylistListener>()).Get()),
              E_INVALIDARG) << "only string objects";

    HRESULT result = S_OK;
    // With no focus the two ways of asking differ: the object in 3 is an error with a null result,
    // while the index in 50 is read successfully as -1.
    Storage->SetFocusedObject(nullptr);
    EXPECT_EQ(Object<IUnknown>(playlist.Get(), 3, &result), nullptr);
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_EQ(Int(playlist.Get(), 50), -1);
    Storage->SetFocusedObject(Item(1));
    TComPtr<IORVOPlaylistItem> focused = Object<IORVOPlaylistItem>(playlist.Get(), 3);
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(Text(focused.Get(), 3), u"/m/b.mp3");
    EXPECT_EQ(Int(playlist.Get(), 50), 1);
    Storage->SetFocusedObject(Item(0)->Group());
    EXPECT_NE(Object<IORVOPlaylistGroup>(playlist.Get(), 3), nullptr) << "a focused group gives its adapter";
    // Two entries allow the indexes 0 and 1, so 5 is refused.
    EXPECT_EQ(Properties(playlist.Get())->SetValueAsInt32(50, 5), E_INVALIDARG);

    // 30 set to 1: the playlist's own layout; 31 then reads its own bit.
    EXPECT_EQ(Properties(playlist.Get())->SetValueAsInt32(30, 1), S_OK);
    EXPECT_FALSE(Storage->Settings()->UseGlobalLayoutSettings());
    EXPECT_EQ(Int(playlist.Get(), 30), 1);
    // Written both ways, so the value read back cannot just be a default that happened to match.
    Properties(playlist.Get())->SetValueAsInt32(31, 0);
    EXPECT_EQ(Int(playlist.Get(), 31), 0);
    Properties(playlist.Get())->SetValueAsInt32(31, 1);
    EXPECT_EQ(Int(playlist.Get(), 31), 1);

    // Typed accesses it does not serve.
    EXPECT_EQ(Properties(playlist.Get())->SetValueAsFloat(54, 1), E_NOTIMPL);
    Int64 big = 0;
    EXPECT_EQ(Properties(focused.Get())->GetValueAsInt64(5, &big), E_NOTIMPL);
    EXPECT_EQ(Properties(playlist.Get())->GetValueAsInt64(53, &big), S_OK);
}

TEST_F(PlaylistAdaptersTest, EntriesGroupsAndListsThroughThePlaylist)
{
    AddEntries({u"a", u"b", u"c"});
    TORVOPlaylistStorage* other = Manager->AddStorage();
    AddEntries(other, {u"x"});
    TComPtr<IORVOPlaylist> playlist = Playlist();

    void* raw = nullptr;
    // The object comes back with a reference for the caller, so it is attached and not assigned,
    // which would add one too many. The other raw results below are handled the same way.
    ASSERT_EQ(playlist->GetItem(0, IORVOPlaylistItemEx::IID, &raw), S_OK);
    TComPtr<IORVOPlaylistItemEx> first;
    first.Attach(static_cast<IORVOPlaylistItemEx*>(raw));
    EXPECT_EQ(first->GetNativeItem(), Item(0));
    EXPECT_EQ(TORVOPlaylistAdapters::Get(Item(0)).Get(), static_cast<IORVOPlaylistItem*>(first.Get()))
        << "one adapter per entry";
    // Valid indexes are 0 to 2 for three entries, so the count itself is the first one refused.
    EXPECT_EQ(playlist->GetItem(3, IORVOPlaylistItem::IID, &raw), E_INVALIDARG);
    TComPtr<IORVOFileInfo> info = Object<IORVOFileInfo>(first.Get(), 2);
    ASSERT_NE(info, nullptr);
    TComPtr<IORVOFileInfoAdapter> infoAdapter;
    ASSERT_TRUE(Supports(info.Get(), infoAdapter));
    EXPECT_EQ(infoAdapter->GetFileIndex(), 1);

    // An entry's property 5 is its position. Writing 2 moves a from 0 to the end, turning "a b c"
    // into "b c a", and the adapter goes on standing for a, as the calls after it show.
    EXPECT_EQ(Properties(first.Get())->SetValueAsInt32(5, 2), S_OK);
    EXPECT_EQ(Names(), u"b c a");
    // Property 0 of an entry is its custom text. It lands on index 2, where a now is.
    EXPECT_EQ(Properties(first.Get())->SetValueAsObject(0, ORVOString(u"note").Get()), S_OK);
    EXPECT_EQ(Item(2)->Custom(), u"note");

    // An entry of another playlist is not deleted here.
    TComPtr<IORVOPlaylistItem> foreign = TORVOPlaylistAdapters::Get(other->GetItem(0));
    EXPECT_EQ(playlist->Delete(foreign.Get()), E_INVALIDARG);
    EXPECT_EQ(other->ItemsCount(), 1);
    // Deletes by entry and not by position: a sits last at this point, and "b c" remains.
    EXPECT_EQ(playlist->Delete(first.Get()), S_OK);
    EXPECT_EQ(Names(), u"b c");

    ASSERT_EQ(playlist->GetGroupCount(), 1);
    ASSERT_EQ(playlist->GetGroup(0, IORVOPlaylistGroup::IID, &raw), S_OK);
    TComPtr<IORVOPlaylistGroup> group;
    group.Attach(static_cast<IORVOPlaylistGroup*>(raw));
    EXPECT_EQ(group->GetItemCount(), 2);
    EXPECT_EQ(group->GetItem(2, IORVOPlaylistItem::IID, &raw), E_INVALIDARG);
    EXPECT_EQ(Int(group.Get(), 4), 0);

    // Nothing to add: a name where file-info objects are expected.
    EXPECT_EQ(playlist->Add(ORVOString(u"/m/d.mp3").Get(), PlaylistAddFileInfos | PlaylistAddNoThreading, -1),
              E_INVALIDARG);
    // The position -1 means the end: "b c" becomes "b c d".
    EXPECT_EQ(playlist->Add(ORVOString(u"/m/d.mp3").Get(), PlaylistAddNoThreading, -1), S_OK);
    EXPECT_EQ(Names(), u"b c d");

    IORVOObjectList* files = nullptr;
    ASSERT_EQ(playlist->GetFiles(0, &files), S_OK);
    TComPtr<IORVOObjectList> list;
    list.Attach(files);
    EXPECT_EQ(list->GetCount(), 3);
    // 7 is not a known order and is refused. 5 turns "b c d" into "d c b".
    EXPECT_EQ(playlist->Sort(7), E_INVALIDARG);
    EXPECT_EQ(playlist->Sort(5), S_OK);
    EXPECT_EQ(Names(), u"d c b");
    // A callback is required: without one the call is refused instead of deleting nothing or
    // everything.
    EXPECT_EQ(playlist->Delete3(-1, nullptr, nullptr), E_INVALIDARG);
    // The callback is asked about the entries, and a nonzero answer marks one for deletion. Here
    // only c matches, so "d c b" becomes "d b". It gets the native entry through
    // IORVOPlaylistItemEx and answers 0 if that interface is missing.
    EXPECT_EQ(playlist->Delete3(2 /* no confirmation, not from disk */,
                                [](IORVOPlaylistItem* AItem, void*) -> Integer {
                                    TComPtr<IORVOPlaylistItemEx> ex;
                                    return Supports(AItem, ex) && ex->GetNativeItem()->FileName() == u"/m/c.mp3";
                                },
                                nullptr),
              S_OK);
    EXPECT_EQ(Names(), u"d b");
}

TEST_F(PlaylistAdaptersTest, ListenersHearChangesWithTheirFlagsAndAccessIsChecked)
{
    TComPtr<IORVOPlaylist> playlist = Playlist();
    TComPtr<TFakePlaylistListener> listener(New<TFakePlaylistListener>());
    // The listener has two interfaces, so the cast picks the one to pass. ListenerRemove below is
    // given the same interface of the same object.
    EXPECT_EQ(playlist->ListenerAdd(static_cast<IORVOPlaylistListener*>(listener.Get())), S_OK);
    Storage->SetPreimageAsFile(u"/music/");
    ASSERT_FALSE(listener->Flags.empty());
    // Only this bit is tested, as the call may carry others as well.
    EXPECT_EQ(listener->Flags.back() & PlaylistChangedPreimage, PlaylistChangedPreimage);
    // 520 is 512 + 8, so a change of the preimage sets two bits at once. The set after it combines
    // three changes into 1 + 16 + 4096 = 4113.
    EXPECT_EQ(PlaylistChangesToPluginFlags({pscPreimage}), 520);
    EXPECT_EQ(PlaylistChangesToPluginFlags({pscName, pscFocus, pscMakeVisible}), 1 + 16 + 4096);
    Manager->SetActiveStorage(Storage);
    EXPECT_EQ(listener->Log.back(), u"activated");
    EXPECT_EQ(playlist->ListenerRemove(static_cast<IORVOPlaylistListener*>(listener.Get())), S_OK);
    // Counted after the removal, so a rename that still reached the listener would make the number
    // grow.
    const size_t heard = listener->Flags.size();
    Storage->SetName(u"quiet");
    EXPECT_EQ(listener->Flags.size(), heard);

    // A folder as a string object: a folders preimage of it, recursive.
    Storage->SetPreimage(nullptr);
    ASSERT_EQ(Properties(playlist.Get())->SetValueAsObject(60, ORVOString(u"/music/rock").Get()), S_OK);
    auto* folders = dynamic_cast<TORVOPlaylistFoldersPreimage*>(Storage->Preimage());
    ASSERT_NE(folders, nullptr);
    // The path was given without a closing slash and is stored with one.
    EXPECT_EQ(folders->Paths()->Paths(0), u"/music/rock/");
    EXPECT_TRUE(folders->Paths()->Recursive(0));

    HRESULT threadResult = S_OK;
    Integer threadCount = -1;
    // Results are stored in the worker and checked only after join, which guarantees that its
    // writes are seen here. Changing the playlist off the main thread is refused with
    // E_ACCESSDENIED. The count starts at -1, so the 0 comes from the call itself.
    std::thread([&] {
        threadResult = playlist->DeleteAll();
        threadCount = playlist->GetItemCount();
    }).join();
    EXPECT_EQ(threadResult, E_ACCESSDENIED);
    EXPECT_EQ(threadCount, 0);

    TORVOPlaylistStorage* gone = Manager->AddStorage();
    AddEntries(gone, {u"x"});
    TComPtr<IORVOPlaylist> orphan = Playlist(gone);
    EXPECT_EQ(orphan->GetItemCount(), 1);
    // The adapter outlives its playlist because the test holds a reference. From then on it counts
    // 0 entries and answers changes with E_HANDLE, so a plug-in that keeps one too long gets an
    // error and not a dead playlist.
    Manager->StorageList()->Remove(gone);
    EXPECT_EQ(orphan->GetItemCount(), 0);
    EXPECT_EQ(orphan->DeleteAll(), E_HANDLE);
}

TEST_F(PlaylistAdaptersTest, PreimageAdaptersAndFactories)
{
    TORVOPlaylistPreimageFactory* foldersFactory = nullptr;
    TORVOPlaylistPreimageFactory* fileFactory = nullptr;
    ASSERT_TRUE(TORVOPlaylistPreimageRepository::FindByID(u"TORVOPlaylistFoldersPreimage", foldersFactory));
    ASSERT_TRUE(TORVOPlaylistPreimageRepository::FindByID(u"TORVOPlaylistBasedPreimage", fileFactory));
    EXPECT_EQ(TORVOPlaylistPreimageRepository::Preimages(0), foldersFactory) << "folders first";

    TComPtr<IORVOExtensionPlaylistPreimageFactory> factory = TORVOPlaylistAdapters::Get(foldersFactory);
    IORVOPlaylistPreimage* raw = nullptr;
    // CreatePreimage hands over a reference, which Attach takes without adding another.
    ASSERT_EQ(factory->CreatePreimage(&raw), S_OK);
    TComPtr<IORVOPlaylistPreimage> preimage;
    preimage.Attach(raw);
    TComPtr<IORVOPlaylistPreimageFolders> folders;
    ASSERT_TRUE(Supports(preimage.Get(), folders));
    EXPECT_EQ(factory->IsContextDependent(), 0);
    EXPECT_EQ(Text(preimage.Get(), 1), u"TORVOPlaylistFoldersPreimage");

    EXPECT_EQ(folders->ItemsAdd(ORVOString(u"/music/").Get(), -1), S_OK);
    // A null path still makes an item, so the count goes to 2.
    EXPECT_EQ(folders->ItemsAdd(nullptr, 0), S_OK);
    EXPECT_EQ(folders->ItemsGetCount(), 2);
    IORVOString* path = nullptr;
    Integer recursive = 0;
    ASSERT_EQ(folders->ItemsGet(0, &path, &recursive), S_OK);
    EXPECT_EQ(IORVOStringToString(path), u"/music/");
    // The recursive flag comes back as -1, the value it was added with, so callers should test for
    // nonzero and not for 1.
    EXPECT_EQ(recursive, -1);
    // The path was returned with a reference and is held here by a plain pointer, so it must be
    // released by hand after its last use.
    path->_Release();
    // With two items, 5 is out of range and changes nothing. Deleting 1 removes the item with the
    // null path and leaves /music/.
    EXPECT_EQ(folders->ItemsDelete(5), E_UNEXPECTED);
    EXPECT_EQ(folders->ItemsDelete(1), S_OK);
    // Unbound (not watching), 2 is the setting itself.
    EXPECT_EQ(Properties(preimage.Get())->SetValueAsInt32(2, 1), S_OK);
    EXPECT_EQ(Int(preimage.Get(), 2), 1);

    // Data of another kind is refused and changes nothing.
    TComPtr<IORVOPlaylistPreimage> file;
    {
        IORVOPlaylistPreimage* fileRaw = nullptr;
        ASSERT_EQ(TORVOPlaylistAdapters::Get(fileFactory)->CreatePreimage(&fileRaw), S_OK);
        file.Attach(fileRaw);
    }
    // Property 100 of a playlist-file preimage is the path of its file.
    EXPECT_EQ(Properties(file.Get())->SetValueAsObject(100, ORVOString(u"/lists/a.m3u").Get()), S_OK);
    TComPtr<IORVOStream> stream(static_cast<IORVOStream*>(New<TORVOMemoryStreamAdapter>()));
    EXPECT_EQ(file->ConfigSave(stream.Get()), S_OK);
    // Without the rewind ConfigLoad would start at the end of the stream and could fail for lack
    // of data, not because the data belongs to another kind.
    stream->Seek(0, 0);
    EXPECT_EQ(preimage->ConfigLoad(stream.Get()), E_FAIL);
    EXPECT_EQ(folders->ItemsGetCount(), 1);

    // Reset keeps the playlist file's auto-sync setting.
    Properties(file.Get())->SetValueAsInt32(2, 1);
    Properties(file.Get())->SetValueAsInt32(5, 1);
    EXPECT_EQ(Properties(file.Get())->Reset(), S_OK);
    EXPECT_EQ(Int(file.Get(), 2), 1);
    EXPECT_EQ(Int(file.Get(), 5), 0);
    EXPECT_EQ(Text(file.Get(), 100), u"");
    EXPECT_EQ(Properties(preimage.Get())->Reset(), S_OK);
    EXPECT_EQ(folders->ItemsGetCount(), 0);

    // Given back to a playlist, one of ours becomes a copy.
    folders->ItemsAdd(ORVOString(u"/music/").Get(), -1);
    ASSERT_EQ(Properties(Playlist().Get())->SetValueAsObject(60, preimage.Get()), S_OK);
    TObject* native = nullptr;
    HRESULT result = S_OK;
    // Fetches the program's own object behind the adapter, so that it can be compared with the one
    // the playlist now holds: a different address, but equal settings.
    ASSERT_TRUE(ExtractObject(preimage.Get(), TORVOPlaylistCustomPreimage::StaticClass(), native, false, result));
    ASSERT_NE(Storage->Preimage(), nullptr);
    EXPECT_NE(Storage->Preimage(), native);
    EXPECT_TRUE(static_cast<TORVOPlaylistCustomPreimage*>(native)->Equals(Storage->Preimage()));
}
