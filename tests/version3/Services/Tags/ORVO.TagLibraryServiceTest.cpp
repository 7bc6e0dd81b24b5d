/*
 * Runs the tag service and the file-info provider against small files written by the shared
 * fixture, whose content is "TAGS" followed by a title line and an artist line. The provider only
 * reads merged tags from a path or a stream. An editor from the service holds a file's tags in
 * memory: changes go to single tags or to all of them, and reach the disk when Save is called.
 * Errors are reported as HRESULT codes, including calls from a thread other than the test's own.
 */
#include "version3/Services/Tags/ORVO.TagLibraryService.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/version3/Services/Files/FileManagerTestSupport.h"

namespace v3 {
namespace {

class V3TagLibraryServiceTest : public V3FileManagerTest {
protected:
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. If
    // EditFile fails, raw stays null and the editor comes back empty, so a caller has to test it
    // before use.
    TComPtr<IORVOFileTagEditor> Edit(const std::string& AName)
    {
        TComPtr<IORVOString> name = CreateString(Utf8ToString(AName));
        IORVOFileTagEditor* raw = nullptr;
        EXPECT_EQ(Service->EditFile(name.Get(), IORVOFileTagEditor::IID, reinterpret_cast<void**>(&raw)), S_OK);
        TComPtr<IORVOFileTagEditor> editor;
        editor.Attach(raw);
        return editor;
    }
    static std::string Read(const std::string& AName)
    {
        std::ifstream in(AName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TComPtr<TORVOServiceTagsLibrary> Service{New<TORVOServiceTagsLibrary>()};
    TTestFolder Folder{"v3-tags"};
};

// AInfo has to be a file-info object of this system, since the data pointer is dereferenced
// without a test.
UnicodeString TitleOf(IUnknown* AInfo) { return UnicodeString(FileInfoData(AInfo)->Title()); }

} // namespace

TEST_F(V3TagLibraryServiceTest, TheProviderReadsTheMergedTags)
{
    const std::string name = Folder.Native("a.mp3");
    WriteTags(name, "Song", "Band");
    TComPtr<TORVOTagsLibraryFileInfoProvider> provider(New<TORVOTagsLibraryFileInfoProvider>());
    TComPtr<IUnknown> info = NewFileInfoAdapter();
    TComPtr<IORVOString> text = CreateString(Utf8ToString(name));
    ASSERT_EQ(provider->GetFileInfo(text.Get(), info.Get()), S_OK);
    EXPECT_EQ(TitleOf(info.Get()), u"Song");
    EXPECT_EQ(FileInfoData(info.Get())->Artist(), u"Band");

    TComPtr<IUnknown> stream;
    // The same file is read once more through a stream, and must give the same title as the path
    // did.
    ASSERT_EQ(Manager->CreateStreamForFile(Utf8ToString(name), 0, 0, 0, stream), S_OK);
    TComPtr<IUnknown> fromStream = NewFileInfoAdapter();
    ASSERT_EQ(provider->GetFileInfo(stream.Get(), fromStream.Get()), S_OK);
    EXPECT_EQ(TitleOf(fromStream.Get()), u"Song");
    EXPECT_EQ(provider->GetFileInfo(static_cast<IUnknown*>(nullptr), fromStream.Get()), E_INVALIDARG);

    WriteFile(Folder.Native("b.mp3"), "no tags");
    text = CreateString(Folder.Path("b.mp3"));
    // A file that exists but has no known tags is a failure, E_FAIL, unlike the missing source
    // above, which is a wrong argument.
    EXPECT_EQ(provider->GetFileInfo(text.Get(), info.Get()), E_FAIL);
}

TEST_F(V3TagLibraryServiceTest, AnEditorSavesItsTagsIntoTheFile)
{
    const std::string name = Folder.Native("a.mp3");
    WriteTags(name, "Old", "Band");
    TComPtr<IORVOFileTagEditor> editor = Edit(name);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetTagCount(), 2);

    IUnknown* mixed = nullptr;
    ASSERT_EQ(editor->GetMixedInfo(&mixed), S_OK);
    TComPtr<IUnknown> owned;
    owned.Attach(mixed);
    EXPECT_EQ(TitleOf(owned.Get()), u"Old");
    EXPECT_EQ(FileInfoData(owned.Get())->Artist(), u"Band");

    ::IORVOFileTag* raw = nullptr;
    ASSERT_EQ(editor->GetTag(0, ::IORVOFileTag::IID, reinterpret_cast<void**>(&raw)), S_OK);
    TComPtr<::IORVOFileTag> tag;
    tag.Attach(raw);
    Integer id = 0;
    ASSERT_EQ(tag->GetValueAsInt32(101, &id), S_OK);
    EXPECT_EQ(id, 3) << "a tag named id3v2";
    EXPECT_EQ(tag->SetValueAsObject(fipTitle, CreateString(u"New").Get()), S_OK);
    // From here the tag holds the last reference the test has to this editing session, and its
    // values must remain readable.
    editor.Reset(); // the tag keeps its editor
    IORVOString* title = nullptr;
    ASSERT_EQ(tag->GetValueAsObject(fipTitle, IORVOString::IID, reinterpret_cast<void**>(&title)), S_OK);
    TComPtr<IORVOString> titleText;
    titleText.Attach(title);
    EXPECT_EQ(TORVOStringHelper::ToString(titleText.Get()), u"New");
    tag.Reset();

    // A new editor reads the file again. The title "New" was set in the earlier session without a
    // Save, so it is not part of what follows.
    editor = Edit(name);
    // Only the title is set, so the artist "Band" has to survive both saves.
    TKUBFileInfo changes;
    changes.SetTitle(u"Longer title");
    EXPECT_EQ(editor->SetToAll(NewFileInfoAdapter(&changes, false).Get()), S_OK);
    ASSERT_EQ(editor->Save(), S_OK);
    EXPECT_EQ(Read(name), "TAGSLonger title\nBand\n");
    // The title first grows from 3 to 12 characters and now shrinks to 5, so leftovers of the
    // longer text would show in the file.
    changes.SetTitle(u"Third");
    editor->SetToAll(NewFileInfoAdapter(&changes, false).Get());
    ASSERT_EQ(editor->Save(), S_OK);
    EXPECT_EQ(Read(name), "TAGSThird\nBand\n") << "a second save reads the file the first one wrote";
}

TEST_F(V3TagLibraryServiceTest, WrongSourcesThreadsAndInfos)
{
    const std::string name = Folder.Native("a.mp3");
    WriteTags(name, "Song", "Band");
    void* raw = nullptr;
    // This object has no string interface, so it is refused both as a source and, further down, as
    // file information, with a different code each time.
    TComPtr<TTestReceiver> notAString(New<TTestReceiver>());
    EXPECT_EQ(Service->EditFile(static_cast<IORVOFileManagerFilesReceiver*>(notAString.Get()), IORVOFileTagEditor::IID,
                                &raw),
              E_INVALIDARG);
    TComPtr<IORVOString> missing = CreateString(Folder.Path("none.mp3"));
    EXPECT_EQ(Service->EditFile(missing.Get(), IORVOFileTagEditor::IID, &raw), E_FAIL);
    TComPtr<IORVOString> file = CreateString(Utf8ToString(name));
    EXPECT_EQ(Service->EditTag(file.Get(), 7, IORVOFileTagEditor::IID, &raw), E_INVALIDARG);

    TComPtr<IORVOFileTagEditor> editor = Edit(name);
    EXPECT_EQ(editor->SetToAll(static_cast<IORVOFileManagerFilesReceiver*>(notAString.Get())), E_HANDLE);
    // Both start as S_OK, so a call that did not set its result would fail the checks. join()
    // comes before they are read, which rules out a race.
    HRESULT fromWorker = S_OK, editFromWorker = S_OK;
    std::thread([&] {
        fromWorker = editor->Save();
        editFromWorker = Service->EditFile(file.Get(), IORVOFileTagEditor::IID, &raw);
    }).join();
    EXPECT_EQ(fromWorker, E_ACCESSDENIED);
    EXPECT_EQ(editFromWorker, E_ACCESSDENIED);
    EXPECT_EQ(Read(name), "TAGSSong\nBand\n");
}

TEST_F(V3TagLibraryServiceTest, TagIDsByName)
{
    // Names are matched without regard to case, and a name outside the list gives 0.
    const struct {
        const char16_t* name;
        Integer id;
    } cases[] = {{u"APE", 1}, {u"id3v1", 2}, {u"ID3V2", 3}, {u"m4a", 4}, {u"Vorbis", 5}, {u"WMA", 6}, {u"Lyrics3", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TagIDOfName(c.name), c.id) << StringToUtf8(c.name);
}

// The core makes this system's file-info objects.
TEST_F(V3TagLibraryServiceTest, TheCoreMakesFileInfoObjects)
{
    ::IORVOFileInfo* raw = nullptr;
    ASSERT_EQ(CoreCreateObject(ORVOFileInfoIID, reinterpret_cast<void**>(&raw)), S_OK);
    TComPtr<::IORVOFileInfo> info;
    info.Attach(raw);
    EXPECT_NE(FileInfoData(info.Get()), nullptr);
}

} // namespace v3
