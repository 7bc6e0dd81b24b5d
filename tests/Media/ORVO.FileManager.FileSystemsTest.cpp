/*
 * Checks file access from the bottom up: streams, attributes and commands of the default file
 * system on real files, then the service that picks a file system by the scheme of a name, and
 * last the manager calls for the clipboard and for drag and drop. Local cases use temporary files,
 * while schemes such as ftp are played by fakes registered for the test. A recurring point is that
 * commands are separate interfaces, so a file system may be found for a name and still lack the
 * command asked for.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "tests/Media/FileManagerTestSupport.h"

namespace {

// CreateStream returns a raw pointer with a reference already on it, which Attach takes over
// without adding another. The pointer starts as null, so after a failed call AStream is empty and
// no longer holds the stream of an earlier call.
HRESULT OpenDefaultStream(TORVODefaultFileSystem* AFileSystem, const UnicodeString& AFileName, Int64 AOffset,
                          Int64 ASize, Cardinal AFlags, TComPtr<IORVOStream>& AStream)
{
    IORVOStream* stream = nullptr;
    const HRESULT result = AFileSystem->CreateStream(ORVOString(AFileName).Get(), AOffset, ASize, AFlags, &stream);
    AStream.Attach(stream);
    return result;
}

} // namespace

TEST(DefaultFileSystem, StreamsByFlags)
{
    TTempDir dir;
    const UnicodeString file = dir.File("a.bin");
    WriteBytes(file, std::string(200, 'x'));
    TComPtr<TORVODefaultFileSystem> fs(New<TORVODefaultFileSystem>());
    TComPtr<IORVOStream> stream;
    ASSERT_EQ(OpenDefaultStream(fs.Get(), file, 0, 0, 0, stream), S_OK); // no clip
    EXPECT_EQ(stream->GetSize(), 200);
    // The clip starts at byte 100 and is 50 long, inside the 200 bytes of the file, and GetSize
    // reports the clip rather than the file.
    ASSERT_EQ(OpenDefaultStream(fs.Get(), file, 100, 50, 0, stream), S_OK);
    EXPECT_EQ(stream->GetSize(), 50);
    // The pair -1, -1 asks for the whole file, just as 0, 0 did above.
    ASSERT_EQ(OpenDefaultStream(fs.Get(), file, -1, -1, 4, stream), S_OK);
    EXPECT_EQ(stream->GetSize(), 200);
    // A clip that works with flags 0 is refused with 1 and with 2. Flag 4 cannot be joined with 1
    // either, even when no clip is asked for.
    for (Cardinal flags : {1u, 2u})
        EXPECT_EQ(OpenDefaultStream(fs.Get(), file, 100, 50, flags, stream), E_INVALIDARG);
    EXPECT_EQ(OpenDefaultStream(fs.Get(), file, -1, -1, 4 | 1, stream), E_INVALIDARG);
    EXPECT_FALSE(stream);

    // Writing creates the file; failures carry the system's error.
    ASSERT_EQ(OpenDefaultStream(fs.Get(), dir.File("new.bin"), -1, -1, 1, stream), S_OK);
    Integer written = 0;
    EXPECT_EQ(stream->Write("abc", 3, &written), S_OK);
    // Letting go of the stream closes the file before its size is read from disk.
    stream = nullptr;
    EXPECT_EQ(WideFileSize(dir.File("new.bin")), 3);
    // 0x80070002 is Win32 error 2, file not found, wrapped as an HRESULT: failure bit, facility 7,
    // code 2. A missing folder gives the same code, because the system reports number 2 for both.
    EXPECT_EQ(OpenDefaultStream(fs.Get(), dir.File("missing.bin"), -1, -1, 0, stream), HRESULT(0x80070002));
    EXPECT_EQ(OpenDefaultStream(fs.Get(), dir.File("no/such/dir.bin"), -1, -1, 1, stream), HRESULT(0x80070002));
}

TEST(DefaultFileSystem, FileInfoAndCommands)
{
    TTempDir dir;
    const UnicodeString file = dir.File("a.cue");
    WriteBytes(file, "12345");
    TComPtr<TORVODefaultFileSystem> fs(New<TORVODefaultFileSystem>());
    TORVOFileAttributes attrs{};
    ASSERT_EQ(fs->GetFileAttrs(ORVOString(file).Get(), &attrs), S_OK);
    // 0x10 is the directory bit of Windows file attributes, so it must be clear for a file.
    EXPECT_EQ(attrs.Attributes & 0x10, 0u);
    // The time counts in days, so 86400 turns it into seconds, and rounding removes the noise of
    // the fraction. A second such as 7 would leave a remainder of 1 and fail the next check.
    const double seconds = attrs.TimeLastWrite * 86400;
    EXPECT_NEAR(std::fmod(std::round(seconds), 2.0), 0.0, 1e-9); // two-second steps
    // A folder is not answered with the directory bit set: the call fails outright.
    EXPECT_EQ(fs->GetFileAttrs(ORVOString(dir.Path()).Get(), &attrs), E_FAIL);
    Int64 size = 0;
    EXPECT_EQ(fs->GetFileSize(ORVOString(file).Get(), &size), S_OK);
    EXPECT_EQ(size, 5);
    // For a part the container decides: a.cue is on disk and b.cue is not. Whether Track 1 is
    // really inside is not examined, as a.cue holds nothing but the text 12345.
    EXPECT_EQ(fs->IsFileExists(ORVOString(file + u":Track 1").Get()), S_OK);
    EXPECT_EQ(fs->IsFileExists(ORVOString(u"http://host/x").Get()), S_OK);
    EXPECT_EQ(fs->IsFileExists(ORVOString(dir.File("b.cue") + u":Track 1").Get()), E_FAIL);

    TComPtr<IORVOFileSystemCommandDelete> remove;
    ASSERT_TRUE(Supports(static_cast<IORVOFileSystemCommandStreaming*>(fs.Get()), remove));
    // Deleting is limited to whole local files: a URL is refused, and so is a part, although its
    // container exists. Opening the folder has no such limit and accepts the URL.
    EXPECT_EQ(remove->CanProcess(ORVOString(u"http://host/x").Get()), E_FAIL);
    EXPECT_EQ(remove->CanProcess(ORVOString(file + u":Track 1").Get()), E_FAIL);
    EXPECT_EQ(remove->CanProcess(ORVOString(file).Get()), S_OK);
    TComPtr<IORVOFileSystemCommandOpenFileFolder> folder;
    ASSERT_TRUE(Supports(static_cast<IORVOFileSystemCommandStreaming*>(fs.Get()), folder));
    EXPECT_EQ(folder->CanProcess(ORVOString(u"http://host/x").Get()), S_OK);
}

TEST(ServiceFileSystems, ExtensionsByScheme)
{
    TORVOServiceFileSystems service;
    // Schemes ignore case, so these two compete for the same one. The first to register keeps it,
    // as the pointer comparison below shows.
    TComPtr<TFMFakeFileSystem> ftp1(New<TFMFakeFileSystem>(u"Ftp"));
    TComPtr<TFMFakeFileSystem> ftp2(New<TFMFakeFileSystem>(u"ftp"));
    service.RegisterExtension(ftp1.Get());
    service.RegisterExtension(ftp2.Get());
    EXPECT_TRUE(service.HasExtensionFor(u"FTP"));
    EXPECT_FALSE(service.HasDropSourceSupport(u"ftp"));
    TComPtr<IORVOFileSystemCommandFileInfo> info;
    ASSERT_TRUE(service.Get(u"ftp://host/a.mp3", info));
    // One object can have a different address for each interface, so the fake is cast to the very
    // interface that Get filled in before the two are compared.
    EXPECT_EQ(info.Get(), static_cast<IORVOFileSystemCommandFileInfo*>(ftp1.Get()));
    // The extension lacks the command: no fallback to the default.
    TComPtr<IORVOFileSystemCommandStreaming> streaming;
    EXPECT_FALSE(service.Get(u"ftp://host/a.mp3", streaming));
    // No extension is registered for plain paths or for http, so the default file system answers
    // both.
    EXPECT_TRUE(service.Get(u"/a.mp3", streaming));
    EXPECT_TRUE(service.Get(u"http://host/a.mp3", streaming));

    // An empty scheme serves plain paths from then on.
    TComPtr<TFMFakeFileSystem> plain(New<TFMFakeFileSystem>(u""));
    service.RegisterExtension(plain.Get());
    EXPECT_FALSE(service.Get(u"/a.mp3", streaming));
    service.UnregisterExtension(plain.Get());
    // Removing ftp1 is enough to free the scheme: ftp2, which came second, does not step into its
    // place.
    service.UnregisterExtension(ftp1.Get());
    EXPECT_FALSE(service.HasExtensionFor(u"ftp"));
}

TEST_F(FileManagerTest, CopyToClipboardKeepsTheFirstEntrysScheme)
{
    auto ftp = Register(TComPtr<TFMFakeFileSystem>(New<TFMFakeFileSystem>(u"ftp")));
    Register(TComPtr<TFMFakeFileSystem>(New<TFMFakeFileSystem>(u"sftp")));
    TNUXStringList files;
    // Names with the scheme of the first entry are kept, ignoring case. The second is local, the
    // third is sftp, the fourth matches and the fifth repeats the first, which leaves 1.mp3 and
    // 4.mp3 in their original spelling.
    for (const char16_t* name : {u"ftp://a/1.mp3", u"/local/2.mp3", u"sftp://b/3.mp3", u"FTP://a/4.mp3",
                                 u"ftp://a/1.mp3"})
        files.Add(name);
    EXPECT_TRUE(Manager->CopyToClipboard(&files));
    EXPECT_EQ(ftp->Copied, u"ftp://a/1.mp3|FTP://a/4.mp3");
    TNUXStringList none;
    EXPECT_FALSE(Manager->CopyToClipboard(&none));
    EXPECT_TRUE(Manager->CanCopyToClipboard(u"/local/2.mp3"));
    EXPECT_FALSE(Manager->CanCopyToClipboard(u""));
    EXPECT_FALSE(Manager->CanDelete(u"ftp://a/1.mp3")); // the fake has no delete command
    EXPECT_TRUE(Manager->CanDelete(u"/local/2.mp3"));
}

TEST_F(FileManagerTest, DropSourceOffersFilesOrStreams)
{
    TTempDir dir;
    WriteBytes(dir.File("a.mp3"), "a");
    WriteBytes(dir.File("b.mp3"), "b");
    TNUXStringList files;
    files.Add(dir.File("a.mp3"));
    files.Add(dir.File("gone.mp3"));
    files.Add(dir.File("b.mp3"));
    std::unique_ptr<TNUXDropSource, void (*)(TObject*)> source(New<TNUXDropSource>(nullptr), &Free);
    // The two providers treat gone.mp3 differently: the list of URIs keeps all three names, while
    // the file list has the two that exist.
    Manager->PrepareDropSource(&files, source.get());
    ASSERT_EQ(source->DataProviders()->Count(), 2);
    auto* uris = dynamic_cast<TNUXDragDropDataProviderFileURIs*>(source->DataProviders()->Items(0));
    ASSERT_NE(uris, nullptr);
    EXPECT_EQ(uris->Data()->GetCount(), 3); // the names as given
    auto* drop = source->DataProviders()->Items(1);
    // Comparing ClassType demands this exact class, where a dynamic_cast would also accept a
    // derived one. It also backs the static_cast on the next line.
    EXPECT_EQ(drop->ClassType(), TNUXDragDropDataProviderFiles::StaticClass()); // a plain file list
    EXPECT_EQ(static_cast<TNUXDragDropDataProviderFiles*>(drop)->Data()->GetCount(), 2); // existing files only
}
