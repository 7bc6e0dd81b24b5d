/*
 * Runs the lyrics object, the lyrics service and the built-in file provider on really started
 * units, with new units and a new folder for each test. A search enters through the static helpers
 * or the service interface, runs as a dispatcher task, asks providers by category and hands its
 * result to a receiver or callback. Tests wait on the task handle, cancel it or stop the units
 * before they read what a receiver or provider noted. Tests about provider order or cancelling
 * first empty the provider list, so that files on disk play no part in them.
 */
#include "Media/ORVO.Lyrics.Service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Core/ORVO.Core.h"
#include "Media/ORVO.FileManager.h"
#include "Media/ORVO.Lyrics.Service.BuiltIn.h"
#include "Media/QEM.Core.h"
#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/os/Files.h"
#include "platform/rtl/NumberText.h"
#include "tests/support/TestFolder.h"

namespace {

// Attach takes over the reference that GetValueAsObject handed out, so the string is released
// once, at the end of this function. A failed read gives a marker text, because an empty string is
// a valid result that several tests expect.
UnicodeString LyricsTestText(IORVOPropertyList* AList, Integer AID)
{
    void* p = nullptr;
    if (AList->GetValueAsObject(AID, IORVOString::IID, &p) != S_OK || !p)
        return u"<failed>";
    TComPtr<IORVOString> text;
    text.Attach(static_cast<IORVOString*>(p));
    return IORVOStringToString(text.Get());
}

// The parent folder is made first, since an output stream does not create folders. Binary mode
// keeps line breaks and byte-order marks exactly as passed.
void LyricsTestWrite(const std::string& AName, const std::string& ABytes)
{
    std::filesystem::create_directories(std::filesystem::path(AName).parent_path());
    std::ofstream(AName, std::ios::binary) << ABytes;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string LyricsTestRead(const std::string& AName)
{
    std::ifstream in(AName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A provider of a category that answers a fixed result, filling a line of
// its name on success, and counts its calls.
class TLyricsTestProvider : public TInterfacedObjectEx, public virtual IORVOExtensionLyricsProvider {
    DECLARE_CLASS(TLyricsTestProvider, TInterfacedObjectEx)
public:
    TLyricsTestProvider(Integer ACategory, HRESULT AResult, const UnicodeString& AText)
        : FCategory(ACategory), FResult(AResult), FText(AText)
    {
    }
    HRESULT Get(IORVOTaskOwner*, IORVOFileInfo*, Integer, IORVOLyrics* ALyrics) override
    {
        // The call is noted before the result is looked at, so a provider that fails still appears
        // in the order.
        if (Order)
            Order->push_back(FText);
        // Property 1 is the lyrics text. On a failing result the lyrics object stays untouched.
        if (Succeeded(FResult))
            ALyrics->SetValueAsObject(1, ORVOString(FText).Get());
        return FResult;
    }
    Integer GetCategory() override { return FCategory; }

    // Borrowed from the test and not locked. The test must wait for its searches before reading
    // the vector, and must clear this pointer if a search could still run once the vector is gone.
    std::vector<UnicodeString>* Order = nullptr;

private:
    Integer FCategory;
    HRESULT FResult;
    UnicodeString FText;
};

// Keeps what it received and on which thread.
class TLyricsTestReceiver : public TInterfacedObjectEx, public virtual IORVOLyricsReceiver {
    DECLARE_CLASS(TLyricsTestReceiver, TInterfacedObjectEx)
public:
    // Null lyrics are kept as a text of their own, which tells them from lyrics that are present
    // but empty. The counter goes up last, after the other two fields are set.
    void Receive(IORVOLyrics* ALyrics) override
    {
        OnMainThread = IsMainThread();
        Text = ALyrics ? LyricsTestText(ALyrics, 1) : u"<nil>";
        ++Calls;
    }
    std::atomic<int> Calls{0};
    bool OnMainThread = false;
    UnicodeString Text;
};

} // namespace

IMPLEMENT_CLASS(TLyricsTestProvider, [](TClassBuilder<TLyricsTestProvider>& c) {
    c.Implements<IORVOExtensionLyricsProvider>();
})
IMPLEMENT_CLASS(TLyricsTestReceiver, [](TClassBuilder<TLyricsTestReceiver>& c) { c.Implements<IORVOLyricsReceiver>(); })

class LyricsServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lyrics service comes last, after the file manager it works with. The test that stops
        // a running search relies on the service being stopped before the file manager.
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXThreadingUnit, &NUXObjectLinksUnit,
                    &NUXThreadingPoolUnit, &ORVOCoreServicesAdaptersUnit, &ORVOCoreServicesAdaptersClassesUnit,
                    &KUBSubTitlesUnit, &QEMCoreUnit, &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit,
                    &ORVOLyricsServiceUnit});
        ASSERT_TRUE(Supports(static_cast<IORVOCore*>(CoreInstance()), Service));
        // The tests need the provider list and other members that the interface does not offer.
        // Impl holds no reference of its own and is good only while the service lives.
        Impl = dynamic_cast<TORVOServiceLyrics*>(static_cast<IORVOServiceLyrics*>(Service.Get()));
        ASSERT_TRUE(Impl);
        // Set explicitly, so that searches started without options of their own look in folders
        // whatever the stored settings say.
        ORVOLyricsSearchOptions()->SetFindInFolders(true);
    }
    void TearDown() override
    {
        // The reference is dropped before the units stop, so that no interface pointer outlives
        // the unit behind it. After the test that stops the units itself, StopUnits runs here a
        // second time.
        Service = nullptr;
        StopUnits();
    }

    // A record of a file in the test folder.
    std::unique_ptr<TKUBFileInfo> Track(const char* AName, const UnicodeString& AArtist = {},
                                        const UnicodeString& ATitle = {})
    {
        // Only the record is made; no media file is written. The searches work from the name and
        // the tags alone.
        auto info = std::make_unique<TKUBFileInfo>();
        info->SetFileName(Folder.Path(AName));
        info->SetArtist(AArtist);
        info->SetTitle(ATitle);
        return info;
    }

    // The search through the class-level helper, waited for.
    UnicodeString Search(TKUBCustomFileInfo* AInfo, TORVOServiceLyricsSearchOptions* AOptions = nullptr)
    {
        TComPtr<TLyricsTestReceiver> receiver(New<TLyricsTestReceiver>());
        const TNUXTaskHandle task = TORVOServiceLyrics::Get(AInfo, receiver.Get(), AOptions);
        EXPECT_TRUE(TaskDispatcher()->WaitFor(task));
        EXPECT_EQ(receiver->Calls, 1);
        EXPECT_TRUE(receiver->OnMainThread);
        return receiver->Text;
    }

    // Moves the built-in provider out of the way.
    void WithoutBuiltIn()
    {
        // Index 0 is read each time because removal moves the rest up. The local pointer keeps the
        // provider alive while it is being removed. The loop empties the whole list, not just the
        // built-in entry.
        while (Impl->Providers()->Count() > 0) {
            TComPtr<IORVOExtensionLyricsProvider> provider;
            Impl->Providers()->Read(0, provider);
            Impl->Providers()->Remove(provider);
        }
    }

    TComPtr<IORVOServiceLyrics> Service;
    TORVOServiceLyrics* Impl = nullptr;
    // Created with the fixture and destroyed after TearDown, so the files outlast the units that
    // use them.
    TTestFolder Folder{"orvo-lyrics"};
};

// --- The lyrics object -----------------------------------------------------------------

TEST_F(LyricsServiceTest, LyricsObjectTextTypeTagsAndParts)
{
    TComPtr<IORVOLyrics> lyrics(New<TORVOSubTitlesAdapter>());
    EXPECT_EQ(lyrics->SetValueAsObject(1, ORVOString(u"one\r\ntwo").Get()), S_OK);
    Integer type = 0;
    EXPECT_EQ(lyrics->GetValueAsInt32(2, &type), S_OK);
    EXPECT_EQ(type, 1);
    // Plain text is kept as a single part with its inner line break, and reading it back adds a
    // line break at the end. The count of 2 further down, after one Add, confirms the single part.
    EXPECT_EQ(LyricsTestText(lyrics.Get(), 1), u"one\r\ntwo\r\n");
    // A part with times turns the type from 1 to 2. The type follows from the contents, which is
    // why setting it is refused below.
    EXPECT_EQ(lyrics->Add(5000, 9000, ORVOString(u"later").Get()), S_OK);
    EXPECT_EQ(lyrics->GetValueAsInt32(2, &type), S_OK);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(lyrics->SetValueAsInt32(2, 1), E_UNEXPECTED); // read-only

    EXPECT_EQ(lyrics->SetValueAsObject(3, ORVOString(u"Writer").Get()), S_OK);
    EXPECT_EQ(lyrics->SetValueAsInt32(4, 250), S_OK);
    // Each text carries its own id, so two properties that were swapped would show: 5 must land in
    // Album, 6 in Title and 9 in CreatorAppVersion. For 7 and 8 just the acceptance is checked.
    for (Integer id : {5, 6, 7, 8, 9})
        EXPECT_EQ(lyrics->SetValueAsObject(id, ORVOString(u"tag" + IntToStr(id)).Get()), S_OK);
    // This is the object behind the adapter and not a copy, so it must not be used after the
    // lyrics object is gone.
    TKUBSubTitles* data = ORVOLyricsToSubTitles(lyrics.Get());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Lyricist, u"Writer");
    EXPECT_EQ(data->Offset, 250);
    EXPECT_EQ(data->Album, u"tag5");
    EXPECT_EQ(data->Title, u"tag6");
    EXPECT_EQ(data->CreatorAppVersion, u"tag9");

    // The index starts at 7, a value no call here returns, so the later checks prove that Find
    // wrote it.
    Integer count = 0, index = 7, start = 0, finish = 0;
    EXPECT_EQ(lyrics->GetCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    IORVOString* raw = nullptr;
    EXPECT_EQ(lyrics->Get(1, &start, &finish, &raw), S_OK);
    TComPtr<IORVOString> text;
    text.Attach(raw);
    EXPECT_EQ(IORVOStringToString(text.Get()), u"later");
    EXPECT_EQ(start, 5000);
    EXPECT_EQ(finish, 9000);
    // Valid indexes run from 0 to the count less one. With two parts, 2 is the first one refused,
    // by Get as well as by Delete.
    EXPECT_EQ(lyrics->Get(2, &start, &finish, &raw), E_INVALIDARG);
    EXPECT_EQ(lyrics->Delete(-1), E_INVALIDARG);
    EXPECT_EQ(lyrics->Delete(2), E_INVALIDARG);

    // The offset moves the search: 4800 + 250 lies in the second part.
    EXPECT_EQ(lyrics->Find(4800, &index, &raw), S_OK);
    text.Attach(raw);
    EXPECT_EQ(index, 1);
    data->Offset = 0;
    // The part that starts at 5000 is now the first. With the offset cleared, 100 lies before it,
    // and Find must then set the index to -1 and the string to null, leaving nothing to release.
    lyrics->Delete(0);
    EXPECT_EQ(lyrics->Find(100, &index, &raw), E_FAIL); // before the first part
    EXPECT_EQ(index, -1);
    EXPECT_EQ(raw, nullptr);

    IORVOLyrics* cloneRaw = nullptr;
    ASSERT_EQ(lyrics->Clone(&cloneRaw), S_OK);
    TComPtr<IORVOLyrics> clone;
    clone.Attach(cloneRaw);
    EXPECT_EQ(LyricsTestText(clone.Get(), 3), u"Writer");
    // Emptying the clone must leave the original with its one part, which shows that the parts
    // were copied and not shared.
    EXPECT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(clone->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lyrics->GetCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(clone->Assign(lyrics.Get()), S_OK);
    EXPECT_EQ(clone->GetCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(clone->Assign(nullptr), E_UNEXPECTED);
}

TEST_F(LyricsServiceTest, LyricsObjectFormatsFilesAndTheAdapterMap)
{
    TComPtr<IORVOLyrics> lyrics(New<TORVOSubTitlesAdapter>());
    IORVOString* raw = nullptr;
    // A format number out of range throws, unlike the file errors below, which come back as result
    // codes.
    EXPECT_THROW(lyrics->SaveToString(&raw, 3), EInvalidArgument);
    EXPECT_THROW(lyrics->LoadFromString(ORVOString(u"x").Get(), -1), EInvalidArgument);

    // The same bytes are stored under two extensions, because the extension alone decides how they
    // are read. Its case does not matter: a.LRC gives two timed parts, while a.lyrics is taken as
    // plain text.
    const std::string lrc = "[00:01.00]first\r\n[00:03.00]second\r\n";
    LyricsTestWrite(Folder.Native("a.LRC"), lrc);
    LyricsTestWrite(Folder.Native("a.lyrics"), lrc);
    Integer count = 0;
    EXPECT_EQ(lyrics->LoadFromFile(ORVOString(Folder.Path("a.LRC")).Get()), S_OK);
    EXPECT_EQ(lyrics->GetCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // Loading replaces what was there: the count goes from 2 to 1 and not to 3.
    EXPECT_EQ(lyrics->LoadFromFile(ORVOString(Folder.Path("a.lyrics")).Get()), S_OK);
    EXPECT_EQ(lyrics->GetCount(&count), S_OK);
    EXPECT_EQ(count, 1); // plain text: one part
    EXPECT_NE(lyrics->LoadFromFile(ORVOString(Folder.Path("missing.lrc")).Get()), S_OK);

    // Saving replaces the file whole, with the byte-order mark.
    lyrics->LoadFromString(ORVOString(u"[00:02.50]only").Get(), ORVOLyricsFormatLRC);
    // The old contents are longer on purpose. If saving merely wrote over the start of the file,
    // their tail would remain after the new line.
    LyricsTestWrite(Folder.Native("out.lrc"), "old contents that are longer than the new ones");
    EXPECT_EQ(lyrics->SaveToFile(ORVOString(Folder.Path("out.lrc")).Get()), S_OK);
    EXPECT_EQ(LyricsTestRead(Folder.Native("out.lrc")), "\xEF\xBB\xBF[00:02.50]only\r\n");
    EXPECT_EQ(lyrics->SaveToFile(ORVOString(Folder.Path("no-such-folder/out.lrc")).Get()), E_UNEXPECTED);
    EXPECT_EQ(lyrics->SaveToString(&raw, ORVOLyricsFormatSRT), S_OK);
    TComPtr<IORVOString> srt;
    srt.Attach(raw);
    // An LRC line has a start but no end, so the SRT entry ends where it starts: 00:02.50 becomes
    // 00:00:02,500 on both sides. Numbering begins at 0.
    EXPECT_EQ(IORVOStringToString(srt.Get()), u"0\r\n00:00:02,500 --> 00:00:02,500\r\nonly\r\n\r\n");

    // The core makes lyrics objects, and finds the adapter of a native object.
    void* p = nullptr;
    ASSERT_EQ(CoreInstance()->CreateObject(IORVOLyrics::IID, &p), S_OK);
    TComPtr<IORVOLyrics> made;
    made.Attach(static_cast<IORVOLyrics*>(p));
    // The adapter made below refers to this object and does not copy it. Being declared first, it
    // is destroyed after the adapter.
    TKUBSubTitles native;
    native.Add(u"native", 0, 0);
    p = nullptr;
    ASSERT_EQ(TORVOCoreAdaptersMap::GetAdapter(&native, IORVOLyrics::IID, &p), S_OK);
    TComPtr<IORVOLyrics> view;
    view.Attach(static_cast<IORVOLyrics*>(p));
    EXPECT_EQ(LyricsTestText(view.Get(), 1), u"native\r\n");
    EXPECT_EQ(ORVOLyricsToSubTitles(view.Get()), &native);
    // An object that is not a lyrics adapter raises an error here instead of giving a null
    // pointer.
    EXPECT_THROW(ORVOLyricsToSubTitles(static_cast<IORVOServiceLyrics*>(Service.Get())), EInvalidCast);
}

// --- The service ---------------------------------------------------------------------

TEST_F(LyricsServiceTest, ProvidersNewestFirstByCategoryAndOptions)
{
    WithoutBuiltIn();
    std::vector<UnicodeString> order;
    // Registers through the core under the service's interface id, so the path from the core to
    // the service is tested too. The provider is returned so that the caller can unregister it
    // later.
    auto add = [&](Integer ACategory, HRESULT AResult, const char16_t* AText) {
        TComPtr<TLyricsTestProvider> provider(New<TLyricsTestProvider>(ACategory, AResult, AText));
        provider->Order = &order;
        EXPECT_EQ(CoreInstance()->RegisterExtension(IORVOServiceLyrics::IID,
                                                    static_cast<IORVOExtensionLyricsProvider*>(provider.Get())),
                  S_OK);
        return provider;
    };
    auto info = Track("song.mp3");

    // No provider: a search still ends and delivers empty lyrics.
    EXPECT_EQ(Search(info.get()), u"");
    EXPECT_FALSE(TORVOServiceLyrics::HasProvidersOf(ORVOLyricsCategoryLocalFiles));

    auto first = add(ORVOLyricsCategoryLocalFiles, S_OK, u"first");
    auto second = add(ORVOLyricsCategoryLocalFiles, E_FAIL, u"second");
    auto web = add(ORVOLyricsCategoryInternet, S_OK, u"web");
    EXPECT_TRUE(TORVOServiceLyrics::HasProvidersOf(ORVOLyricsCategoryInternet));

    // The newest local provider, "second", is asked first and fails, so the search goes on to
    // "first" and ends there. "web" is not asked, because a local provider has delivered.
    EXPECT_EQ(Search(info.get()), u"first\r\n");
    EXPECT_EQ(order, (std::vector<UnicodeString>{u"second", u"first"}));

    order.clear();
    TORVOServiceLyricsSearchOptions options;
    // With all categories off no provider is called, yet the search still finishes and delivers
    // empty lyrics.
    options.DisableAll();
    EXPECT_EQ(Search(info.get(), &options), u"");
    EXPECT_TRUE(order.empty());

    // Internet providers only when the local ones found nothing; a find is
    // saved beside the track when asked.
    options.SetFindInInternet(true);
    options.SetFindInInternetAutoSaveToDisk(true);
    // The local providers are still switched off by DisableAll, so "web" is the only one called.
    EXPECT_EQ(Search(info.get(), &options), u"web\r\n");
    EXPECT_EQ(order, (std::vector<UnicodeString>{u"web"}));
    // The 18 bytes are 3 for the byte-order mark, 10 for the time, 3 for the word and 2 for the
    // line break. Text without times is saved at 00:00.00, under the track's name with the
    // extension lrc.
    EXPECT_EQ(LyricsTestRead(Folder.Native("song.lrc")).substr(0, 18), "\xEF\xBB\xBF[00:00.00]web\r\n");

    Impl->UnregisterExtension(static_cast<IORVOExtensionLyricsProvider*>(web.Get()));
    EXPECT_FALSE(TORVOServiceLyrics::HasProvidersOf(ORVOLyricsCategoryInternet));
}

TEST_F(LyricsServiceTest, PluginCallbackCancelAndTheCallingThread)
{
    WithoutBuiltIn();
    struct TCall {
        int Calls = 0;
        bool WasNil = false;
    } call;
    // The callback is a plain function pointer, so the lambda captures nothing and its state
    // travels through the data pointer. That state is a local of this test, so the search has to
    // be waited for.
    auto callback = [](IORVOLyrics* ALyrics, void* AData) {
        auto* c = static_cast<TCall*>(AData);
        ++c->Calls;
        c->WasNil = ALyrics == nullptr;
    };
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    UInt64 task = 0;
    EXPECT_EQ(Service->Get(info.Get(), 0, callback, &call, &task), S_OK);
    EXPECT_NE(task, 0u);
    EXPECT_TRUE(TaskDispatcher()->WaitFor(task));
    // For a search without a result the callback gets null, whereas a receiver gets an empty
    // lyrics object.
    EXPECT_EQ(call.Calls, 1);
    EXPECT_TRUE(call.WasNil); // nothing found
    EXPECT_EQ(Service->Cancel(task, ORVOLyricsCancelWait), S_OK); // finished: no harm
    EXPECT_TRUE(TORVOServiceLyrics::CancelSearch(task, true));

    // A cancelled search answers nobody.
    std::vector<UnicodeString> order;
    TComPtr<TLyricsTestProvider> slow(New<TLyricsTestProvider>(ORVOLyricsCategoryLocalFiles, S_OK, u"late"));
    slow->Order = &order;
    Impl->RegisterExtension(static_cast<IORVOExtensionLyricsProvider*>(slow.Get()));
    TaskDispatcher()->SetMaxActiveTasks(1);
    // Fills the single active slot until it is cancelled, so the search started below stays queued
    // and its provider cannot have been entered yet.
    const TNUXTaskHandle blocker = TaskDispatcher()->Run([](const TNUXTaskCancelCallback& ACanceled) {
        while (!ACanceled())
            Sleep(1);
    });
    TComPtr<TLyricsTestReceiver> receiver(New<TLyricsTestReceiver>());
    auto record = Track("queued.mp3");
    const TNUXTaskHandle queued = TORVOServiceLyrics::Get(record.get(), receiver.Get());
    EXPECT_TRUE(TORVOServiceLyrics::CancelSearch(queued, true));
    // The blocker is released after the queued search has been cancelled. The other way round the
    // search could start and call the provider.
    TaskDispatcher()->Cancel(blocker, true);
    TaskDispatcher()->SetMaxActiveTasks(4);
    EXPECT_EQ(receiver->Calls, 0);
    EXPECT_TRUE(order.empty());

    // Flags 4: the search runs before Get returns, in this thread.
    UnicodeString text, lyricist;
    EXPECT_TRUE(TORVOServiceLyrics::Get(record.get(), text, lyricist));
    EXPECT_EQ(text, u"late\r\n");
    // The provider fills the text alone, so the lyricist stays empty.
    EXPECT_EQ(lyricist, u"");

    // That search may run after this test: it must not reach its locals.
    slow->Order = nullptr;
    // Without a handle this search cannot be waited for, and the provider is still registered,
    // which is why its pointer to the local vector was cleared first.
    EXPECT_EQ(Service->Get(info.Get(), 0, nullptr, nullptr, nullptr), S_OK); // no callback, no handle
}

namespace {

// A provider that runs until its search is cancelled and notes whether the
// file manager, which stops after the service, was still there.
class TLyricsTestWaitingProvider : public TInterfacedObjectEx, public virtual IORVOExtensionLyricsProvider {
    DECLARE_CLASS(TLyricsTestWaitingProvider, TInterfacedObjectEx)
public:
    // Does not return until its search is cancelled, so it suits only a test that cancels or stops
    // the service. The file manager is looked at after the cancel, which is the moment when a
    // wrong stop order would show.
    HRESULT Get(IORVOTaskOwner* AOwner, IORVOFileInfo*, Integer, IORVOLyrics*) override
    {
        Entered.store(true);
        while (!AOwner->IsCanceled())
            Sleep(1);
        FileManagerWasThere.store(FileManagerAssigned());
        return E_ABORT;
    }
    Integer GetCategory() override { return ORVOLyricsCategoryLocalFiles; }

    // Written in the search's thread and read by the test's thread, hence atomic.
    std::atomic<bool> Entered{false}, FileManagerWasThere{false};
};

} // namespace

IMPLEMENT_CLASS(TLyricsTestWaitingProvider, [](TClassBuilder<TLyricsTestWaitingProvider>& c) {
    c.Implements<IORVOExtensionLyricsProvider>();
})

TEST_F(LyricsServiceTest, StoppingTheServiceEndsItsSearchesFirst)
{
    WithoutBuiltIn();
    TComPtr<TLyricsTestWaitingProvider> provider(New<TLyricsTestWaitingProvider>());
    Impl->RegisterExtension(static_cast<IORVOExtensionLyricsProvider*>(provider.Get()));
    TComPtr<TLyricsTestReceiver> receiver(New<TLyricsTestReceiver>());
    auto record = Track("running.mp3");
    // The handle is dropped, so nothing but stopping the units can end this search.
    TORVOServiceLyrics::Get(record.get(), receiver.Get());
    // Waits until the provider is really running; otherwise the stop might meet a search that is
    // still queued and prove nothing about a running one.
    while (!provider->Entered.load())
        Sleep(1);
    Service = nullptr;
    Impl = nullptr;
    // Must cancel the search and wait for the provider to return. The flag is read right
    // afterwards and would still be false if the stop came back early.
    StopUnits();
    EXPECT_TRUE(provider->FileManagerWasThere.load());
    EXPECT_EQ(receiver->Calls, 0);
}

TEST_F(LyricsServiceTest, HelpersWithoutTheServiceAndTheOptions)
{
    Service = nullptr;
    StopUnits();
    // Starts the units again without the lyrics service, and TearDown stops these.
    StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXThreadingUnit, &NUXObjectLinksUnit,
                &NUXThreadingPoolUnit, &ORVOCoreServicesAdaptersUnit, &ORVOCoreServicesAdaptersClassesUnit});
    TKUBFileInfo info;
    // Caught by hand because the message is compared, not just the type of the error.
    try {
        TORVOServiceLyrics::Get(&info, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"The TORVOServiceLyrics service is not available");
    }
    // Unlike Get, these two helpers do not throw without the service: one returns false and the
    // other null.
    EXPECT_FALSE(TORVOServiceLyrics::CancelSearch(1, false));
    EXPECT_EQ(ORVOLyricsSearchOptions(), nullptr);

    TORVOServiceLyricsSearchOptions options;
    // Masks may be entered one to a line. Each line break becomes one semicolon, so three lines
    // give three masks in a single string.
    options.SetFindInFoldersMasks(u"%artist%\r\nLyrics/%filename%\r\n%title%");
    EXPECT_EQ(options.FindInFoldersMasks(), u"%artist%;Lyrics/%filename%;%title%");
    TNUXIniFile ini;
    TORVOServiceLyricsSearchOptions defaults;
    defaults.ConfigSave(&ini, SLyricsConfigSection);
    EXPECT_FALSE(ini.ExistsSection(SLyricsConfigSection)); // defaults write no key
    // One changed value is enough to make the section appear, next to the changed masks.
    options.SetFindInInternet(true);
    options.ConfigSave(&ini, SLyricsConfigSection);
    TORVOServiceLyricsSearchOptions loaded;
    loaded.ConfigLoad(&ini, SLyricsConfigSection);
    EXPECT_EQ(loaded.FindInFoldersMasks(), options.FindInFoldersMasks());
    EXPECT_TRUE(loaded.FindInInternet());
    // This value was at its default and so was not written; the loaded object keeps its own
    // default, which is on.
    EXPECT_TRUE(loaded.FindInFolders());
}

// --- The built-in file provider --------------------------------------------------------

TEST_F(LyricsServiceTest, FileProviderCandidatesStayInTheTracksFolder)
{
    // Gives the candidate names relative to the test folder. The adapter just refers to the
    // record, which stays owned by the caller's pointer.
    auto names = [&](TKUBCustomFileInfo* AInfo) {
        TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>(AInfo, 0, soReference));
        std::vector<UnicodeString> candidates;
        TORVOLyricsServiceFileBasedProvider::GetCandidates(info.Get(), candidates);
        for (UnicodeString& c : candidates)
            c = c.substr(Folder.Dir().size());
        return candidates;
    };
    auto song = Track("Song.mp3", u"../../notes", u"a/b");
    // With the default mask the names come from the file name, so the path parts in the tags have
    // no effect. The order lrc, srt, txt is also the order of preference.
    EXPECT_EQ(names(song.get()), (std::vector<UnicodeString>{u"Song.lrc", u"Song.srt", u"Song.txt"}));

    // The empty mask between the two semicolons is skipped, so two masks with three extensions
    // give six names. A slash written in the mask stays a folder separator, while one from a tag
    // becomes an underscore: "a/b" turns into "a_b". The missing album is replaced by "Unknown".
    ORVOLyricsSearchOptions()->SetFindInFoldersMasks(u"Lyrics/%artist% - %title%;;%album%");
    EXPECT_EQ(names(song.get()),
              (std::vector<UnicodeString>{u"Lyrics/.._.._notes - a_b.lrc", u"Lyrics/.._.._notes - a_b.srt",
                                          u"Lyrics/.._.._notes - a_b.txt", u"Unknown.lrc", u"Unknown.srt",
                                          u"Unknown.txt"}));

    // A tag that would lead out of the folder finds nothing there.
    std::filesystem::create_directories(Folder.Native("Lyrics"));
    // This file sits exactly where "Lyrics/../notes.lrc" would lead, and the Lyrics folder exists
    // so that such a path would resolve. If the tag were used unchanged, the search would return
    // "outside".
    LyricsTestWrite(Folder.Native("notes.lrc"), "[00:01]outside");
    ORVOLyricsSearchOptions()->SetFindInFoldersMasks(u"Lyrics/%artist%");
    auto sneaky = Track("x.mp3", u"../notes");
    EXPECT_EQ(Search(sneaky.get()), u"");
    ORVOLyricsSearchOptions()->SetFindInFoldersMasks(u"%artist%");
    // A leading slash must not make the path absolute; it becomes an underscore as well.
    auto rooted = Track("y.mp3", u"/notes");
    EXPECT_EQ(names(rooted.get())[0], u"_notes.lrc");
}

TEST_F(LyricsServiceTest, FileProviderFindsByExtensionOrderAndCredits)
{
    auto song = Track("Song.mp3");
    EXPECT_EQ(Search(song.get()), u""); // nothing there yet
    // The files are added from the least to the most preferred extension and none is removed, so
    // each new result shows that the newer file wins over those still there. It also shows that an
    // earlier result, even an empty one, is not remembered.
    LyricsTestWrite(Folder.Native("Song.txt"), "plain words");
    EXPECT_EQ(Search(song.get()), u"plain words\r\n");
    LyricsTestWrite(Folder.Native("Song.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\nsrt line\r\n");
    EXPECT_EQ(Search(song.get()), u"srt line\r\n");
    LyricsTestWrite(Folder.Native("Song.lrc"), "[00:01.00]lrc line\r\n");
    EXPECT_EQ(Search(song.get()), u"lrc line\r\n");

    // A title with a guest credit: the second try uses the bare title.
    ORVOLyricsSearchOptions()->SetFindInFoldersMasks(u"%artist% - %title%");
    LyricsTestWrite(Folder.Native("A - Tune.lrc"), "[00:01.00]found again\r\n");
    // The first try, "A - Tune (feat. B)", has no file. The second drops the credit and finds "A -
    // Tune.lrc".
    auto credited = Track("other.mp3", u"A", u"Tune (feat. B)");
    EXPECT_EQ(Search(credited.get()), u"found again\r\n");
    // The artist still counts: "C - Tune" has no file, and the one for artist A must not be taken
    // instead.
    auto plain = Track("other.mp3", u"C", u"Tune");
    EXPECT_EQ(Search(plain.get()), u"");
}
