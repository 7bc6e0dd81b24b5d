/*
 * Tests reading tags through the tags library provider, editing them through the tag editor
 * service, and statistics and marks through a fake music library. The provider is tested alone,
 * with just the tag format units running; the other tests build on the file manager fixture, as
 * the editor and the library need the whole service. Edits go to a temporary copy and are checked
 * by reading that file again. Worker threads are used to show that changes are refused off the
 * main thread.
 */
#include "Media/ORVO.FileManager.Services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.FileFormats.OPUS.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "tests/Media/FileManagerTestSupport.h"
#include "tests/support/TestData.h"

namespace {

class TagsLibraryProviderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The core comes first, followed by the tag and file formats the provider needs for MP3
        // files. No file manager is started.
        StartUnits({&QEMCoreUnit, &QEMCoreGenresUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit,
                    &QEMFileFormatsMP3Unit});
    }
    void TearDown() override { StopUnits(); }

    static UnicodeString MediaDataFile(const char* AName) { return Utf8ToString(TestDataFolder() + "/media/" + AName); }

    // Created together with the fixture, so it exists before SetUp starts the units and is
    // released after TearDown has stopped them.
    TComPtr<IORVOExtensionFileInfoProvider> Provider{New<TORVOTagsLibraryFileInfoProvider>()};
};

} // namespace

TEST_F(TagsLibraryProviderTest, FillsTheMergedTagsOfAFile)
{
    const UnicodeString file = MediaDataFile("v24.mp3");
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    ASSERT_EQ(Provider->GetFileInfo(ORVOString(file).Get(), info.Get()), S_OK);
    std::unique_ptr<TQEMTag> expected;
    ASSERT_TRUE(TagsManager()->GetInfo(file, expected));
    TComPtr<IKUBFileInfo> record;
    ASSERT_TRUE(Supports(info.Get(), record));
    // The accented letter shows that the text was decoded properly, which a plain ASCII title
    // would not.
    EXPECT_EQ(record->GetData()->Title(), u"Título");
    EXPECT_EQ(record->GetData()->Artist(), expected->Artist());
    EXPECT_EQ(record->GetData()->StreamInfo, expected->StreamInfo);

    // The stream form learns the format from the stream's file name.
    TComPtr<IORVOExtensionFileInfoProviderEx> streams;
    ASSERT_TRUE(Supports(Provider.Get(), streams));
    // The stream adapter is opened by name, which gives the provider a file name to take the
    // format from; sharing is left open to other users of the file.
    TComPtr<IORVOStream> stream(New<TORVOFileStreamAdapter>(file, Word(fmOpenRead | fmShareDenyNone)));
    TComPtr<IORVOFileInfo> fromStream(New<TORVOFileInfoAdapter>());
    ASSERT_EQ(streams->GetFileInfo(stream.Get(), fromStream.Get()), S_OK);
}

TEST_F(TagsLibraryProviderTest, FailuresAnswerResultCodes)
{
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    // Bad input is answered with a result code, not an exception: E_FAIL when the file cannot be
    // read as audio, E_INVALIDARG when there is no info to fill.
    EXPECT_EQ(Provider->GetFileInfo(ORVOString(u"/nonexistent/a.mp3").Get(), info.Get()), E_FAIL);
    EXPECT_EQ(Provider->GetFileInfo(ORVOString(MediaDataFile("v24.mp3")).Get(), nullptr), E_INVALIDARG);
    TTempDir dir;
    const UnicodeString text = dir.File("notes.txt");
    WriteBytes(text, "no audio here");
    EXPECT_EQ(Provider->GetFileInfo(ORVOString(text).Get(), info.Get()), E_FAIL);
    // The extension starts at the first dot of the file name, not the last, so "a.live.mp3" gives
    // ".live.mp3".
    EXPECT_EQ(TORVOTagsLibraryFileInfoProvider::FormatExtension(u"/m/a.live.mp3"), u".live.mp3");
}

namespace {

// Gives the title, or an empty text if the call fails, so a check for a non-empty title covers
// both cases.
UnicodeString InfoTitleOf(IORVOFileInfo* AInfo)
{
    void* value = nullptr;
    if (Failed(AInfo->GetValueAsObject(25, IORVOString::IID, &value)))
        return UnicodeString();
    TComPtr<IORVOString> text;
    text.Attach(static_cast<IORVOString*>(value));
    return IORVOStringToString(text.Get());
}

class TagEditingTest : public FileManagerTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the manager is running when the editor units are added
        // and the service is queried.
        FileManagerTest::SetUp();
        StartUnits({&QEMFileFormatsOPUSUnit, &ORVOFileManagerServicesUnit});
        ASSERT_TRUE(Supports(CoreInstance(), Service));
    }
    void TearDown() override
    {
        // Released before the base fixture shuts down, so the test does not hold the service past
        // its unit.
        Service = nullptr;
        FileManagerTest::TearDown();
    }

    // S_OK and the object, or the failure.
    template <Interface I>
    HRESULT EditTag(const UnicodeString& AFileName, Integer ATagID, TComPtr<I>& AObj)
    {
        // Starts as null, so a call that fails without writing to it leaves AObj empty.
        void* obj = nullptr;
        const HRESULT result = Service->EditTag(ORVOString(AFileName).Get(), ATagID, I::IID, &obj);
        AObj.Attach(static_cast<I*>(obj));
        return result;
    }

    TComPtr<IORVOServiceFileTagEditor> Service;
};

// Counts the statistics requests; marks are 2.5 and set ones are kept.
class TTagsFakeMusicLibrary : public TComObject<IORVOMusicLibrary> {
public:
    bool FileGetInfo(const UnicodeString&, TKUBCustomFileInfo*) override { return false; }
    bool FileGetMark(const UnicodeString&, TORVOFileMark& AMark) override
    {
        AMark.Value = 2.5f;
        return true;
    }
    bool FileGetStats(const UnicodeString&, TORVOFileStatistics& AStatistics) override
    {
        // Counting the requests shows whether the adapter asked the library again or used the
        // statistics it already had.
        ++StatisticsAsked;
        AStatistics.PlayCount = 7;
        return true;
    }
    void FileSetMark(const UnicodeString&, Single AValue) override { LastMark = AValue; }
    void FileUpdate(TKUBCustomFileInfo*) override {}
    int StatisticsAsked = 0;
    // Starts at -1, a mark none of the tests sets, so it cannot pass for a stored one.
    Single LastMark = -1;
};

} // namespace

TEST_F(TagEditingTest, SingleTagsByKind)
{
    TComPtr<IORVOFileInfo> tag;
    ASSERT_EQ(EditTag(MediaDataFile("tone.opus"), 5, tag), S_OK); // Vorbis and FLAC find nothing first
    EXPECT_FALSE(InfoTitleOf(tag.Get()).empty());
    // Each failure has its own code: an unsupported tag id is an invalid argument, a supported tag
    // that the file lacks is E_FAIL, and a file that cannot be opened is E_UNEXPECTED.
    EXPECT_EQ(EditTag(MediaDataFile("tone.opus"), 7, tag), E_INVALIDARG);
    EXPECT_EQ(EditTag(MediaDataFile("tone.flac"), 2, tag), E_FAIL);
    EXPECT_EQ(EditTag(u"/nonexistent/a.mp3", 3, tag), E_UNEXPECTED);
    void* obj = nullptr;
    EXPECT_EQ(Service->EditTag(nullptr, 3, IORVOFileInfo::IID, &obj), E_INVALIDARG);
}

TEST_F(TagEditingTest, EditorSetsEveryTagAndSaves)
{
    TTempDir dir;
    const UnicodeString file = dir.File("song.mp3");
    // Saving rewrites the file, so the test works on a copy and leaves the shared media data as it
    // was.
    std::filesystem::copy_file(StringToUtf8(MediaDataFile("v24.mp3")), StringToUtf8(file));
    TComPtr<IORVOFileTagEditor> editor;
    {
        void* obj = nullptr;
        ASSERT_EQ(Service->EditFile(ORVOString(file).Get(), IORVOFileTagEditor::IID, &obj), S_OK);
        editor.Attach(static_cast<IORVOFileTagEditor*>(obj));
    }
    ASSERT_GT(editor->GetTagCount(), 0);
    bool sawID3v2 = false;
    for (Integer i = 0; i < editor->GetTagCount(); ++i) {
        void* obj = nullptr;
        ASSERT_EQ(editor->GetTag(i, IORVOFileTag::IID, &obj), S_OK);
        TComPtr<IORVOFileTag> tag;
        tag.Attach(static_cast<IORVOFileTag*>(obj));
        Integer kind = 0;
        // Id 101 gives the kind of the tag, 3 being ID3v2. It can be read but not changed, hence
        // the refused write below.
        ASSERT_EQ(tag->GetValueAsInt32(101, &kind), S_OK);
        sawID3v2 = sawID3v2 || kind == 3;
        EXPECT_EQ(tag->SetValueAsInt32(101, 1), E_INVALIDARG);
    }
    EXPECT_TRUE(sawID3v2);

    TKUBFileInfo changes;
    changes.SetTitle(u"New Title");
    changes.SetArtist(u"New Artist");
    // Refers to the record on the stack without owning it, so "changes" has to live as long as
    // this adapter.
    TComPtr<IORVOFileInfo> source(New<TORVOFileInfoAdapter>(&changes, 0, soReference));
    std::unique_ptr<TNUXTaskDispatcher, void (*)(TObject*)> pool(New<TNUXTaskDispatcher>(), &Free);
    // Starts as S_OK, so the check for E_ACCESSDENIED also fails if the task never ran. WaitFor
    // ensures that the result is written before it is read.
    HRESULT fromWorker = S_OK;
    pool->WaitFor(pool->Run([&](const TNUXTaskCancelCallback&) { fromWorker = editor->SetToAll(source.Get()); }));
    EXPECT_EQ(fromWorker, E_ACCESSDENIED);
    EXPECT_EQ(editor->SetToAll(source.Get()), S_OK);
    EXPECT_EQ(editor->Save(), S_OK);
    // The editor is let go before the file is read again, so the titles compared come from the
    // saved file.
    editor = nullptr;
    std::unique_ptr<TQEMTag> reread;
    ASSERT_TRUE(TagsManager()->GetInfo(file, reread));
    EXPECT_EQ(reread->Title(), u"New Title");
    EXPECT_EQ(reread->Artist(), u"New Artist");
}

TEST_F(FileManagerTest, StatisticsAndMarksThroughTheLibrary)
{
    TComPtr<TTagsFakeMusicLibrary> library;
    // Attach takes over the reference of the new object, and the typed pointer keeps the counters
    // within reach after the library is handed to the manager.
    library.Attach(new TTagsFakeMusicLibrary());
    Manager->SetMusicLibrary(library.Get());
    TKUBFileInfo record;
    record.SetFileName(u"/music/a.mp3");
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>(&record, 0, soReference));
    Integer count = 0;
    EXPECT_EQ(info->GetValueAsInt32(43, &count), S_OK);
    EXPECT_EQ(count, 7);
    // The second read is answered from the statistics already fetched, so the library has been
    // asked once.
    info->GetValueAsInt32(43, &count);
    EXPECT_EQ(library->StatisticsAsked, 1);
    // A new file name makes the fetched statistics invalid, so the next read asks the library a
    // second time.
    info->SetValueAsObject(18, ORVOString(u"/music/b.mp3").Get());
    info->GetValueAsInt32(43, &count);
    EXPECT_EQ(library->StatisticsAsked, 2);

    Double mark = 0;
    EXPECT_EQ(info->GetValueAsFloat(22, &mark), S_OK);
    EXPECT_EQ(mark, 2.5);
    EXPECT_EQ(info->SetValueAsFloat(22, 4), S_OK);
    EXPECT_EQ(library->LastMark, 4);
    EXPECT_TRUE(Manager->FileSetMark(u"/music/b.mp3", 3));
    std::unique_ptr<TNUXTaskDispatcher, void (*)(TObject*)> pool(New<TNUXTaskDispatcher>(), &Free);
    // Starts as true, so only a refusal by the manager can make it false. The last mark staying at
    // 3 shows that the refused call did not reach the library.
    bool fromWorker = true;
    pool->WaitFor(pool->Run([&](const TNUXTaskCancelCallback&) { fromWorker = Manager->FileSetMark(u"/b.mp3", 1); }));
    EXPECT_FALSE(fromWorker);
    EXPECT_EQ(library->LastMark, 3);
    // Detached while the test still holds the library, before the fixture shuts the manager down.
    Manager->SetMusicLibrary(nullptr);
}
