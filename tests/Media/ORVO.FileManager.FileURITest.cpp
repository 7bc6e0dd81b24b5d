/*
 * Checks names of the form container:part, which address one piece inside a file such as a cue
 * sheet. The tests go from the rules for splitting and building such names, through a service that
 * offers the operations on string objects with result codes, to the container and the cache that
 * find virtual files by them. Fakes that know nothing but their URI feed these last two. Spelling
 * alone does not decide whether a text is such a name: a file existing under the full name and the
 * installed test for remote names both have a say.
 */
#include "Media/ORVO.FileManager.FileURI.h"

#include <gtest/gtest.h>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "tests/support/MediaTestSupport.h"

namespace {

// A virtual file that knows only its URI (property 0).
class TFakeVirtualFile : public TORVOPropertyList, public virtual IORVOVirtualFile {
    DECLARE_CLASS(TFakeVirtualFile, TORVOPropertyList)
public:
    explicit TFakeVirtualFile(const UnicodeString& AURI) : FURI(AURI) {}
    HRESULT OpenStream(IORVOStream** AStream) override { return E_NOTIMPL; }
    HRESULT FillFileInfo(IORVOFileInfo*) override { return E_NOTIMPL; }
    Integer Exists() override { return 1; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Refresh() override { return S_OK; }

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        // The result takes hold of the string before the temporary made by ORVOString is
        // destroyed. IDs other than 0 give null.
        return AID == 0 ? TComPtr<IUnknown>(ORVOString(FURI).Get()) : nullptr;
    }

private:
    UnicodeString FURI;
};

IMPLEMENT_CLASS(TFakeVirtualFile, [](TClassBuilder<TFakeVirtualFile>& c) { c.Implements<IORVOVirtualFile>(); })

TComPtr<IORVOVirtualFile> MakeFakeVirtualFile(const UnicodeString& AURI)
{
    TComPtr<IORVOVirtualFile> file;
    file = New<TFakeVirtualFile>(AURI);
    return file;
}

// Files keep the order of the URIs given, so a test can fetch a particular one by its index.
TComPtr<IORVOObjectList> MakeVirtualFileList(std::initializer_list<const char16_t*> AURIs)
{
    TComPtr<IORVOObjectList> list;
    list = New<TORVOObjectListAdapter>();
    for (const char16_t* uri : AURIs)
        list->Add(MakeFakeVirtualFile(uri).Get());
    return list;
}

// Takes over the reference that a service call handed out and releases it on return. A string may
// therefore be passed here once per reference received and must not be used through that reference
// afterwards.
UnicodeString ServiceText(IORVOString* AString)
{
    TComPtr<IORVOString> holder;
    holder.Attach(AString);
    return IORVOStringToString(AString);
}

} // namespace

TEST(FileURI, RecognisesContainerAndPart)
{
    struct Case {
        const char16_t* Text;
        bool IsURI;
        const char16_t* Container;
        const char16_t* Part;
    };
    // The last colon splits, so the second Windows path gives the folder and a.cue as container,
    // while a drive colon alone, as in C:\x, makes no URI. A colon at either end leaves one side
    // empty and is refused, as is a part that begins with an underscore, a space or a « sign.
    const Case cases[] = {
        {u"/music/a.cue:Track 01", true, u"/music/a.cue", u"Track 01"},
        {u"C:\\Music\\a.cue:Track 01", true, u"C:\\Music\\a.cue", u"Track 01"},
        {u"/music/a.mp3", false, u"", u""},
        {u"C:\\x", false, u"", u""},
        {u"a.cue:", false, u"", u""},
        {u":x", false, u"", u""},
        {u"a.cue:_1", false, u"", u""},
        {u"a.cue: 1", false, u"", u""},
        {u"a.cue:\u00AB1", false, u"", u""},
        {u"http://host:8080/x", false, u"", u""}, // remote: no file system for http
    };
    // For a text that is no URI both outputs stay empty, and ExtractContainerFileName gives the
    // whole text back, so it can be called on plain file names too.
    for (const Case& c : cases) {
        UnicodeString container, part;
        EXPECT_EQ(TORVOFileURI::Parse(c.Text, container, part), c.IsURI) << StringToUtf8(c.Text);
        EXPECT_EQ(container, c.Container);
        EXPECT_EQ(part, c.Part);
        EXPECT_EQ(TORVOFileURI::ExtractContainerFileName(c.Text), c.IsURI ? c.Container : c.Text);
    }
    // Positions count from 1 and 0 means none. The second argument limits the search: the first 3
    // characters of a:b:c are a:b, so the colon at 4 is out of reach and 2 is the answer.
    EXPECT_EQ(LastColonPos(u"a:b:c", 3), 2);
    EXPECT_EQ(LastColonPos(u"abc", 3), 0);
    // Longer than a vector's units, the colon first, last, or past the length.
    const std::u16string_view tail = u":/a/long/folder/name/and/more/text.mp3:";
    // The text has 39 characters with colons at 1 and 39. A length of 38 must run back to position
    // 1. With the first character cut off and a length of 37 neither colon is in reach, so reading
    // too far would show as a wrong hit. A negative length finds nothing.
    EXPECT_EQ(LastColonPos(tail, Integer(tail.size())), Integer(tail.size()));
    EXPECT_EQ(LastColonPos(tail, Integer(tail.size()) - 1), 1);
    EXPECT_EQ(LastColonPos(tail.substr(1), Integer(tail.size()) - 2), 0);
    EXPECT_EQ(LastColonPos(tail, -1), 0);
}

TEST(FileURI, ExistingFileWithColonIsNoURI)
{
    TTempDir dir;
    const UnicodeString name = dir.File("a:b.mp3");
    // The answer for one and the same name changes with the disk: it is a URI until a file with
    // the colon in its name exists, and then it is a plain file.
    EXPECT_TRUE(TORVOFileURI::IsURI(name));
    WriteBytes(name, "x");
    EXPECT_FALSE(TORVOFileURI::IsURI(name));
}

TEST(FileURI, RegisteredSchemeMakesURLsLocal)
{
    // This replaces a global setting, so ftp names stop counting as remote and are split like
    // local ones, at the last colon, here the one before the port.
    SetORVOIsRemoteFileProc([](std::u16string_view AText) { return WideIsURL(AText) && !AText.starts_with(u"ftp"); });
    UnicodeString container, part;
    EXPECT_TRUE(TORVOFileURI::Parse(u"ftp://host:8080/x", container, part));
    EXPECT_EQ(part, u"8080/x");
    EXPECT_FALSE(TORVOFileURI::IsURI(u"http://host:8080/x"));
    // Puts the default back for the tests that run later in the same process. The checks above use
    // EXPECT, which carries on after a failure, so this line is still reached.
    SetORVOIsRemoteFileProc(nullptr);
}

TEST(FileURI, BuildChecksThePart)
{
    EXPECT_EQ(TORVOFileURI::Build(u"/a/b.cue", u""), u"/a/b.cue");
    EXPECT_EQ(TORVOFileURI::Build(u"/a/b.cue", u"T1"), u"/a/b.cue:T1");
    // The inner handler checks the message and throws again; without that, EXPECT_THROW would see
    // no exception and fail.
    EXPECT_THROW(
        try { TORVOFileURI::Build(u"/a/b.cue", u"T:1"); } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), SPartNameIsInvalid);
            throw;
        },
        Exception);
    // _1 contains no colon and passes the first check, but /a/b.cue:_1 would not be recognised as
    // a URI, so Build fails with its other message.
    EXPECT_THROW(
        try { TORVOFileURI::Build(u"/a/b.cue", u"_1"); } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), SBuildGoesWrong);
            throw;
        },
        Exception);
}

TEST(FileURI, ServicePathOperations)
{
    TComPtr<IORVOServiceFileURI2> service;
    service = New<TORVOServiceFileURI>();
    TComPtr<IORVOString> uri = ORVOString(u"/A/b.cue:T1.flac");
    IORVOString* out = nullptr;
    ASSERT_EQ(service->ExtractFileName(uri.Get(), &out), S_OK);
    EXPECT_EQ(ServiceText(out), u"b.cue:T1.flac");
    ASSERT_EQ(service->ExtractFilePath(uri.Get(), &out), S_OK);
    EXPECT_EQ(ServiceText(out), u"/A/");
    // The parent of a part is its container, b.cue. For a plain file it is the folder name, as the
    // call for /A/b.mp3 further down shows.
    ASSERT_EQ(service->ExtractFileParentName(uri.Get(), &out), S_OK);
    EXPECT_EQ(ServiceText(out), u"b.cue");
    ASSERT_EQ(service->ExtractFileParentDirName(uri.Get(), &out), S_OK);
    EXPECT_EQ(ServiceText(out), u"A");
    // The last argument chooses whose extension is meant: 2 gives that of the part, .flac, and 0
    // that of the container, .cue.
    ASSERT_EQ(service->ExtractFileExt(uri.Get(), &out, 2), S_OK);
    EXPECT_EQ(ServiceText(out), u".flac");
    ASSERT_EQ(service->ExtractFileExt(uri.Get(), &out, 0), S_OK);
    EXPECT_EQ(ServiceText(out), u".cue");
    ASSERT_EQ(service->ExtractFileParentName(ORVOString(u"/A/b.mp3").Get(), &out), S_OK);
    EXPECT_EQ(ServiceText(out), u"A");

    // The call replaces the string through the pointer, so Detach first gives up the smart
    // pointer's hold on it. ServiceText then releases whatever the pointer refers to afterwards.
    IORVOString* changed = ORVOString(u"/A/b.cue:T1.flac").Detach();
    ASSERT_EQ(service->ChangeFileExt(&changed, ORVOString(u".mp3").Get(), 2), S_OK);
    EXPECT_EQ(ServiceText(changed), u"/A/b.cue:T1.mp3");

    IORVOString* container = nullptr;
    IORVOString* part = nullptr;
    TComPtr<IORVOString> plain = ORVOString(u"/A/b.mp3");
    // S_OK does not mean that the name is a URI: a plain name also succeeds, and the null part is
    // what tells them apart.
    ASSERT_EQ(service->Parse(plain.Get(), &container, &part), S_OK);
    EXPECT_EQ(container, plain.Get()); // the same object
    EXPECT_EQ(part, nullptr);
    // Called for the release alone, since Parse returned the same object with a further reference.
    ServiceText(container);

    // The static Build throws for a part with a colon; the service turns the same case into a
    // result code.
    EXPECT_EQ(service->Build(ORVOString(u"/a").Get(), ORVOString(u"x:y").Get(), &out), E_INVALIDARG);
    EXPECT_EQ(service->IsURL(ORVOString(u"http://x").Get()), S_OK);
    EXPECT_EQ(service->IsURL(ORVOString(u"/x").Get()), E_FAIL);
    ASSERT_EQ(service->GetScheme(ORVOString(u"Ftp://x").Get(), &out), S_OK);
    EXPECT_EQ(ServiceText(out), u"Ftp");
    EXPECT_EQ(service->GetScheme(ORVOString(u"/x").Get(), &out), E_FAIL);
}

TEST(FileURI, ContainerKeepsOnePerPartAndRefusesMixedContainers)
{
    TComPtr<IORVOObjectList> list = MakeVirtualFileList({u"/A/b.cue:T1", u"/A/b.cue:T2", u"/A/b.cue:t1", u"/A/plain"});
    TComPtr<IORVOFileContainer> container;
    container = New<TORVOFileContainer>(list.Get());
    // Four files give two children: t1 and T1 are the same part, as case is ignored, and /A/plain
    // has no part at all. T2 keeps index 1.
    ASSERT_EQ(container->GetChildCount(), 2);
    EXPECT_EQ(container->GetFileName(), u"/A/b.cue");
    EXPECT_EQ(container->GetChildFileURI(1), u"/A/b.cue:T2");
    TComPtr<IORVOVirtualFile> file;
    ASSERT_TRUE(container->FindChild(u"T1", file));
    // FindChild would succeed for T1 whichever file had won, so the pointers are compared to show
    // that the later one replaced the earlier. GetObject returns the interface named by the IID as
    // a bare pointer with a reference, which Attach takes over.
    void* later = nullptr; // the virtual file of "t1"
    ASSERT_EQ(list->GetObject(2, IORVOVirtualFile::IID, &later), S_OK);
    TComPtr<IORVOVirtualFile> expected;
    expected.Attach(static_cast<IORVOVirtualFile*>(later));
    EXPECT_EQ(file.Get(), expected.Get());
    EXPECT_FALSE(container->FindChild(u"T3", file));

    TComPtr<IORVOObjectList> mixed = MakeVirtualFileList({u"/A/b.cue:T1", u"/A/c.cue:T1"});
    // FAIL leaves the test at once, so passing requires the exception. Its message names the
    // container already held, the one refused and then the part.
    try {
        TComPtr<IORVOFileContainer> bad;
        bad = New<TORVOFileContainer>(mixed.Get());
        FAIL() << "a list of two containers was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TORVOFileContainer.Add(/A/b.cue,/A/c.cue,T1)");
    }
}

TEST(FileURI, CacheKeysAreExact)
{
    TComPtr<IORVOObjectList> list = MakeVirtualFileList({u"/A/b.cue:T1"});
    TComPtr<IORVOFileContainer> container;
    container = New<TORVOFileContainer>(list.Get());
    std::unique_ptr<TORVOVirtualFileCacheList, void (*)(TORVOVirtualFileCacheList*)> cache(
        New<TORVOVirtualFileCacheList>(), [](TORVOVirtualFileCacheList* c) { Free(c); });
    cache->Add(container.Get());
    TComPtr<IORVOVirtualFile> file;
    EXPECT_TRUE(cache->Get(u"/A/b.cue:t1", file)); // parts ignore case
    EXPECT_FALSE(cache->Get(u"/a/b.cue:T1", file)); // containers do not
    // Get needs a full container:part name, while Contains and Flush take the container alone.
    // Flushing it removes the container with its parts.
    EXPECT_FALSE(cache->Get(u"/A/b.cue", file));
    EXPECT_TRUE(cache->Contains(u"/A/b.cue"));
    cache->Flush(u"/A/b.cue");
    EXPECT_FALSE(cache->Contains(u"/A/b.cue"));
}
