/*
 * Runs the file manager against real media files copied to temporary folders and against fakes
 * that count how often they are asked. Most tests take the same path: a fake is registered on the
 * manager, a file name or container URI is looked up, and the returned record is compared with the
 * fake's counter. The counters show which stage answered: cache, virtual files, providers or
 * decoders. Later steps in a test build on the state left by earlier ones, so the expected counts
 * hold only in the written order. The last test runs lookups on pool threads while formats are
 * being added.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <filesystem>
#include <vector>

#include "Core/ORVO.Core.VirtualFiles.h"
#include "Media/ORVO.FileInfo.Formatter.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "tests/Media/FileManagerTestSupport.h"

// Each class builder lists the interfaces its fake implements. An interface left out here would
// not be part of the class description, even if the C++ class derives from it.
IMPLEMENT_CLASS(TFMFakeVirtualFile, [](TClassBuilder<TFMFakeVirtualFile>& c) { c.Implements<IORVOVirtualFile>(); })
IMPLEMENT_CLASS(TFMFakeContainerExpander,
                [](TClassBuilder<TFMFakeContainerExpander>& c) { c.Implements<IORVOExtensionFileExpander>(); })
IMPLEMENT_CLASS(TFMCountingProvider,
                [](TClassBuilder<TFMCountingProvider>& c) { c.Implements<IORVOExtensionFileInfoProvider>(); })
IMPLEMENT_CLASS(TFMFakeFileSystem, [](TClassBuilder<TFMFakeFileSystem>& c) {
    // Two command interfaces are listed next to the file system itself, so one object stands for
    // both the scheme and its commands.
    c.Implements<IORVOExtensionFileSystem, IORVOFileSystemCommandFileInfo, IORVOFileSystemCommandCopyToClipboard>();
})

namespace {

// 16-bit stereo at 44100 Hz, 10 seconds of samples.
class TFMFakeContainer : public TComObject<IORVOFileContainer> {
public:
    // The container is empty: no child is found and the count is zero. The cache test needs
    // nothing from it but its name.
    bool FindChild(const UnicodeString&, TComPtr<IORVOVirtualFile>&) override { return false; }
    void GetChild(Integer, TComPtr<IORVOVirtualFile>&) override {}
    Integer GetChildCount() override { return 0; }
    UnicodeString GetChildFileURI(Integer) override { return {}; }
    // The name is the key under which the virtual files cache is asked for this container, so it
    // must match the literal used in InstanceAndServices.
    UnicodeString GetFileName() override { return u"/A/b.cue"; }
};

// Reports a stream format and a PCM size but fills no file info itself, so a duration has to be
// worked out from those numbers.
class TFMFakeDecoder : public TComObject<IORVOAudioDecoder> {
public:
    // Zero adds nothing to the record, which leaves the duration to be derived from the format and
    // the PCM size.
    Integer FillFileInfo(IORVOFileInfo*) override { return 0; }
    Integer GetStreamFormat(Integer* ASampleRate, Integer* AChannels, Integer* ASampleFormat) override
    {
        *ASampleRate = 44100;
        *AChannels = 2;
        *ASampleFormat = 2;
        return 1;
    }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    // 44100 frames of 4 bytes (2 channels of 2 bytes) for 10 seconds make 1764000 bytes. Divided
    // by 176400 bytes per second, that gives back the 10000 ms expected in DecodersGiveStreamInfo.
    Int64 GetPCMSize() override { return 44100LL * 4 * 10; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
};

// Hands out a new decoder for any stream or URI, whatever the content, so even a file of plain
// filler bytes gets stream info.
class TFMFakeDecoders : public TComObject<IORVOServiceAudioDecoders> {
public:
    HRESULT NewDecoderForStream(IORVOStream*, Cardinal, IUnknown*, IORVOAudioDecoder** ADecoder) override
    {
        *ADecoder = new TFMFakeDecoder();
        // The new object goes out through the pointer and the service keeps no copy of it, so the
        // caller is the one to release it.
        return S_OK;
    }
    HRESULT NewDecoderForFileURI(IORVOString*, Cardinal, IUnknown*, IORVOAudioDecoder** ADecoder) override
    {
        *ADecoder = new TFMFakeDecoder();
        return S_OK;
    }
};

// Sets the modification time in whole seconds since the epoch. The assertion returns from this
// helper alone; after a failure the calling test goes on, though it is marked as failed.
void SetWriteTime(const UnicodeString& AFileName, time_t ASeconds)
{
    // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the
    // modification time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {ASeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, StringToUtf8(AFileName).c_str(), times, 0), 0);
}

} // namespace

// Checks the services found through the core, then that stopping the units takes them away again.
TEST_F(FileManagerTest, InstanceAndServices)
{
    TComPtr<IORVOServiceFileInfo> info;
    EXPECT_TRUE(Supports(CoreInstance(), info));
    TComPtr<IORVOServiceFileURI2> uris;
    EXPECT_TRUE(Supports(CoreInstance(), uris));
    TComPtr<IORVOServiceFileFormats> formats;
    EXPECT_TRUE(Supports(CoreInstance(), formats));
    TComPtr<IORVOServiceFileSystems> systems;
    EXPECT_TRUE(Supports(static_cast<IORVOServiceFileInfo*>(Manager), systems));
    // Three extensions are present before the test registers any, so a change in what the started
    // units register shows up here.
    EXPECT_EQ(Manager->Extensions()->Count(), 3);
    // The plug-in host flushes the opened containers through the core.
    TComPtr<IORVOServiceVirtualFilesCache> virtualFiles;
    ASSERT_TRUE(Supports(CoreInstance(), virtualFiles));
    // The temporary pointer lets go of the container at the end of this statement, so the Contains
    // check below relies on the cache holding a reference of its own.
    Manager->VirtualFilesCache()->Add(MakeCom<TFMFakeContainer>().Get());
    ASSERT_TRUE(Manager->VirtualFilesCache()->Contains(u"/A/b.cue"));
    virtualFiles->FlushVirtualFiles();
    EXPECT_FALSE(Manager->VirtualFilesCache()->Contains(u"/A/b.cue"));
    // The references are dropped before StopUnits, so the test holds none of these services while
    // they are being shut down.
    virtualFiles = nullptr;
    info = nullptr;
    uris = nullptr;
    formats = nullptr;
    systems = nullptr;
    StopUnits();
    // After the stop the accessor throws instead of returning null, while a query through the core
    // simply answers false.
    EXPECT_THROW(FileManagerInstance(), Exception);
    TComPtr<IORVOServiceFileInfo> gone;
    EXPECT_FALSE(Supports(CoreInstance(), gone));
}

TEST_F(FileManagerTest, LocalFileFromTheTagsThenFromTheCache)
{
    TTempDir dir;
    const UnicodeString file = dir.File("song.mp3");
    std::filesystem::copy_file(StringToUtf8(MediaDataFile("v24.mp3")), StringToUtf8(file));
    // The counting provider supplies no data. It records the question, and the lookup goes on to
    // the tags, which is why the count and the title can both be checked.
    auto counter = Register(TComPtr<TFMCountingProvider>(New<TFMCountingProvider>()));

    TComPtr<IKUBFileInfo> first = Manager->FileGetInfo(file, fgioAll);
    ASSERT_TRUE(first);
    // The tags manager reads the same file directly, giving a reference result that does not pass
    // through the file manager.
    std::unique_ptr<TQEMTag> expected;
    ASSERT_TRUE(TagsManager()->GetInfo(file, expected));
    EXPECT_EQ(first->GetData()->Title(), expected->Title());
    EXPECT_EQ(first->GetData()->StreamInfo, expected->StreamInfo);
    EXPECT_EQ(first->GetData()->FileName(), file);
    EXPECT_EQ(counter->AskedFor(file), 1); // the newest provider is asked first

    TComPtr<IKUBFileInfo> second = Manager->FileGetInfo(file, fgioAll);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetData()->Title(), expected->Title());
    EXPECT_EQ(second->GetData()->FileName(), file); // a hit carries the name it was asked by
    // Still 1 after two lookups, so the second was answered without asking the providers.
    EXPECT_EQ(counter->AskedFor(file), 1);

    // A write time of 2000 seconds differs from that of the fresh copy, so the cached entry no
    // longer matches the file. The next lookup has to ask the providers again, taking the count
    // from 1 to 2.
    SetWriteTime(file, 2000);
    ASSERT_TRUE(Manager->FileGetInfo(file, fgioAll));
    EXPECT_EQ(counter->AskedFor(file), 2);
}

// Counts a record's change notifications.
struct TFMChangeCounter : TObject {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

TEST_F(FileManagerTest, ACacheHitIntoARecordReplacesItAndNotifiesOnce)
{
    TTempDir dir;
    const UnicodeString file = dir.File("song.mp3");
    std::filesystem::copy_file(StringToUtf8(MediaDataFile("v24.mp3")), StringToUtf8(file));
    // This lookup fills the cache, so the one into the second record below is a hit.
    TKUBFileInfo first;
    ASSERT_TRUE(Manager->FileGetInfo(file, &first));

    TKUBFileInfo record;
    // The old comment is set before the handler is attached, so its own change is not counted. It
    // also proves that a hit replaces the whole record instead of merging into it.
    record.SetComment(u"left from before");
    TFMChangeCounter counter;
    record.OnChanged = TNotifyEvent(&counter, &TFMChangeCounter::Changed);
    ASSERT_TRUE(Manager->FileGetInfo(file, &record));
    // Several fields change, yet one notification is expected: the handler runs once for the whole
    // replacement, not once per field.
    EXPECT_EQ(counter.Count, 1);
    EXPECT_EQ(record.Title(), first.Title());
    EXPECT_EQ(record.Comment(), first.Comment());
    EXPECT_EQ(record.StreamInfo, first.StreamInfo);
    EXPECT_EQ(record.FileName(), file);

    // Without the cache the tags are read again, into the same record.
    TORVOFileManagerFileGetInfoOptions options = fgioAll;
    // With the cache option removed the record is filled by the other path, which must also clear
    // the old comment.
    options.Exclude(fgioAskCache);
    record.SetComment(u"left from before");
    ASSERT_TRUE(Manager->FileGetInfo(file, &record, options));
    EXPECT_EQ(record.Comment(), first.Comment());
    EXPECT_EQ(record.Title(), first.Title());
}

TEST_F(FileManagerTest, MissingAndRemoteFiles)
{
    TKUBFileInfo record;
    record.SetTitle(u"kept");
    // No file system serves this scheme yet, so the lookup stops before the record is cleared. A
    // missing local file behaves differently: the record is emptied and given the name that was
    // asked for.
    EXPECT_FALSE(Manager->FileGetInfo(u"radio://host/stream", &record));
    EXPECT_EQ(record.Title(), u"kept"); // not touched
    EXPECT_TRUE(Manager->IsRemoteFile(u"radio://host/stream"));
    EXPECT_FALSE(Manager->FileGetInfo(u"", &record));

    EXPECT_FALSE(Manager->FileGetInfo(u"/nonexistent/a.mp3", &record));
    EXPECT_EQ(record.Title(), u"");
    EXPECT_EQ(record.FileName(), u"/nonexistent/a.mp3");
    EXPECT_FALSE(Manager->IsFileExists(u"/nonexistent/a.mp3"));
    EXPECT_EQ(Manager->FileGetSize(u"/nonexistent/a.mp3"), 0);
    TORVOFileAttributes attrs;
    EXPECT_FALSE(Manager->FileGetAttrs(u"/nonexistent/a.mp3", attrs));
    // The format comes from the name alone, in upper case, so the file need not exist. The other
    // two names give an empty format: "song name" is not accepted as an extension, and a remote
    // URL gets none even when it ends in .mp3.
    EXPECT_EQ(Manager->FileGetFormat(u"/nonexistent/Track.flac"), u"FLAC");
    EXPECT_EQ(Manager->FileGetFormat(u"/x/my.song name"), u"");
    EXPECT_EQ(Manager->FileGetFormat(u"radio://host/a.mp3"), u"");

    // Once the scheme has a file system, its URLs run the pipeline.
    auto counter = Register(TComPtr<TFMCountingProvider>(New<TFMCountingProvider>()));
    // Registered as "Radio" but asked for as "radio", so the scheme is found despite the
    // difference in case.
    auto radio = Register(TComPtr<TFMFakeFileSystem>(New<TFMFakeFileSystem>(u"Radio")));
    EXPECT_FALSE(Manager->IsRemoteFile(u"radio://host/stream"));
    // The lookup still fails because no provider has data for the stream, but the provider was
    // asked and the record now carries the URL.
    EXPECT_FALSE(Manager->FileGetInfo(u"radio://host/stream", &record));
    EXPECT_EQ(counter->AskedFor(u"radio://host/stream"), 1);
    EXPECT_EQ(record.FileName(), u"radio://host/stream");
    EXPECT_TRUE(Manager->IsFileExists(u"radio://host/stream"));
    EXPECT_EQ(Manager->FileGetSize(u"radio://host/stream"), 77);
    // Unregistering takes effect at once: the same URL counts as remote again.
    Manager->UnregisterExtension(radio.Get());
    EXPECT_TRUE(Manager->IsRemoteFile(u"radio://host/stream"));
}

TEST_F(FileManagerTest, VirtualFilesResolveThroughTheirContainer)
{
    TTempDir dir;
    const UnicodeString cue = dir.File("album.cue");
    // The content is irrelevant, since the fake expander makes up the parts; the file only has to
    // exist.
    WriteBytes(cue, "cue");
    auto expander = Register(TComPtr<TFMFakeContainerExpander>(New<TFMFakeContainerExpander>()));
    auto counter = Register(TComPtr<TFMCountingProvider>(New<TFMCountingProvider>()));

    TKUBFileInfo record;
    ASSERT_TRUE(Manager->FileGetInfo(cue + u":T1", &record));
    EXPECT_EQ(record.Title(), u"Part T1");
    EXPECT_EQ(record.FileName(), cue + u":T1");
    // A part is answered by its container, so the providers are not asked about it.
    EXPECT_EQ(counter->AskedFor(cue + u":T1"), 0);
    EXPECT_EQ(Manager->FileInfoCache()->Count(), 0); // never cached
    // One expansion serves all the lookups of this container. The count is still 1 after T2 and
    // the absent T9 have been asked for below.
    EXPECT_EQ(expander->Calls, 1);

    EXPECT_TRUE(Manager->IsFileExists(cue + u":T2"));
    EXPECT_EQ(Manager->GetAudioSource(cue + u":T2"), dir.File("album.flac"));
    EXPECT_EQ(Manager->GetAudioSourcePath(cue + u":T2"), dir.Path());
    EXPECT_EQ(Manager->FileGetFormat(cue + u":T2"), u"CUEPART");
    EXPECT_EQ(Manager->FileGetSize(cue + u":T2"), 1234);
    // Expanded but without the part.
    EXPECT_FALSE(Manager->IsFileExists(cue + u":T9"));
    // When the part is not found, the container's own path is returned as the audio source instead
    // of an empty name.
    EXPECT_EQ(Manager->GetAudioSource(cue + u":T9"), cue);
    EXPECT_EQ(expander->Calls, 1);

    // Without the virtual files, providers get the whole URI.
    EXPECT_FALSE(Manager->FileGetInfo(cue + u":T1", &record, {fgioAskProviders}));
    EXPECT_EQ(counter->AskedFor(cue + u":T1"), 1);

    // A container no expander takes is tried once; its parts exist while the file does.
    const UnicodeString other = dir.File("other.bin");
    WriteBytes(other, "x");
    EXPECT_TRUE(Manager->IsFileExists(other + u":A"));
    EXPECT_TRUE(Manager->IsFileExists(other + u":B"));
    // One call for the first container and one for this one. Part B causes no third call, so the
    // failed expansion is remembered.
    EXPECT_EQ(expander->Calls, 2);
    EXPECT_FALSE(Manager->IsFileExists(dir.File("gone.bin") + u":A"));
}

TEST_F(FileManagerTest, AFileNamedWithAColonIsAPlainFile)
{
    TTempDir dir;
    // The name could also be read as part "b.mp3" of a container "a". As a file with the full name
    // exists, it must be treated as that file for existence, tags, audio source and format alike.
    const UnicodeString file = dir.File("a:b.mp3");
    std::filesystem::copy_file(StringToUtf8(MediaDataFile("v24.mp3")), StringToUtf8(file));
    EXPECT_TRUE(Manager->IsFileExists(file));
    TKUBFileInfo record;
    ASSERT_TRUE(Manager->FileGetInfo(file, &record));
    EXPECT_FALSE(record.Title().empty());
    EXPECT_EQ(Manager->GetAudioSource(file), file);
    EXPECT_EQ(Manager->FileGetFormat(file), u"MP3");
}

TEST_F(FileManagerTest, PlayingRefreshesAndReexpandsOnce)
{
    TTempDir dir;
    const UnicodeString cue = dir.File("album.cue");
    WriteBytes(cue, "cue");
    auto expander = Register(TComPtr<TFMFakeContainerExpander>(New<TFMFakeContainerExpander>()));
    // The first refresh of a part is made to fail, which forces the manager to expand the
    // container a second time.
    expander->FailFirstRefresh = true;
    TComPtr<IORVOVirtualFile> file;
    ASSERT_TRUE(Manager->GetVirtualFile(cue + u":T1", file));
    TComPtr<IORVOVirtualFile> playing = Manager->GetVirtualFileForPlaying(cue + u":T1");
    ASSERT_TRUE(playing); // the container was expanded again
    // The old part is still held by "file", so its address cannot be reused and differing pointers
    // do mean a new object.
    EXPECT_NE(playing.Get(), file.Get());
    EXPECT_EQ(expander->Calls, 2);

    // The stream falls back to the audio source when the part has none.
    WriteBytes(dir.File("album.flac"), "0123456789");
    TComPtr<IORVOVirtualFile> streamed;
    TComPtr<IORVOStream> stream;
    ASSERT_EQ(Manager->CreateStreamForFileURI(cue + u":T1", streamed, stream), S_OK);
    EXPECT_TRUE(streamed);
    EXPECT_EQ(stream->GetSize(), 10);
}

TEST_F(FileManagerTest, DecodersGiveStreamInfo)
{
    TComPtr<IUnknown> decoders;
    decoders.Attach(static_cast<IORVOServiceAudioDecoders*>(new TFMFakeDecoders()));
    CoreInstance()->RegisterService(decoders.Get());
    TTempDir dir;
    const UnicodeString file = dir.File("tone.raw");
    // Filler bytes carry no tags, so the stream info can come only from the decoder. The 160000
    // bytes become the file size, independent of the decoder's PCM size.
    WriteBytes(file, std::string(160000, 'x'));
    TKUBFileInfo record;
    ASSERT_TRUE(Manager->FileGetInfo(file, &record));
    EXPECT_EQ(record.StreamInfo.Duration, 10000u);
    EXPECT_EQ(record.StreamInfo.Channels, 2);
    EXPECT_EQ(record.StreamInfo.SampleRate, 44100u);
    EXPECT_EQ(record.FileSize(), 160000);
    EXPECT_EQ(record.StreamInfo.BitRate, TKUBStreamInfoUtils::CalcBitrate(160000, 10000)); // size first

    // A clip shortens the duration and the size in proportion.
    TComPtr<IORVOFileInfo> clipped(New<TORVOFileInfoAdapter>());
    TFMFakeDecoder decoder;
    // The decoder is passed in directly here. The clip covers 2.5 of 10 seconds, a quarter, so the
    // size becomes 160000 / 4 = 40000.
    ASSERT_TRUE(Manager->GetFileInfoFromAudioStream(file, clipped.Get(), 2.5, &decoder));
    Int64 size = 0;
    clipped->GetValueAsInt64(19, &size);
    EXPECT_EQ(size, 40000);
    // Taken out of the core while the test still holds the service, so no later lookup finds it.
    CoreInstance()->UnregisterService(decoders.Get());
}

TEST_F(FileManagerTest, MarksNeedTheLibraryAndTheMainThread)
{
    // With no music library set, setting a mark and asking for statistics report failure, and
    // reading a mark gives 0.
    EXPECT_FALSE(Manager->FileSetMark(u"/a.mp3", 3));
    EXPECT_EQ(Manager->FileGetMark(u"/a.mp3"), 0);
    TORVOFileStatistics statistics;
    EXPECT_FALSE(Manager->FileGetStatistics(u"/a.mp3", statistics));
}

TEST_F(FileManagerTest, PoolThreadsReadWhileFormatsAreRegistered)
{
    TTempDir dir;
    std::vector<UnicodeString> files;
    for (const char* name : {"v23.mp3", "v24.mp3", "tone.flac", "tone.ogg"}) {
        files.push_back(dir.File(name));
        std::filesystem::copy_file(StringToUtf8(MediaDataFile(name)), StringToUtf8(files.back()));
    }
    std::vector<UnicodeString> serial;
    for (const UnicodeString& file : files) {
        TKUBFileInfo record;
        // Read one at a time from the providers, these results are the reference for the parallel
        // run.
        ASSERT_TRUE(Manager->FileGetInfo(file, &record, {fgioAskProviders}));
        serial.push_back(UnicodeString(record.Title()) + u"|" + IntToStr(Integer(record.StreamInfo.Duration)));
    }
    constexpr size_t Rounds = 16;
    // 4 files times 16 rounds give 64 slots, sized in advance. Each task writes only slot k, so
    // the vector needs no lock and is not reallocated while tasks run.
    std::vector<UnicodeString> parallel(files.size() * Rounds);
    // Declared after the vectors the tasks refer to, so the pool is destroyed before them.
    std::unique_ptr<TNUXTaskDispatcher, void (*)(TObject*)> pool(New<TNUXTaskDispatcher>(), &Free);
    std::vector<TNUXTaskHandle> handles;
    for (size_t k = 0; k < parallel.size(); ++k)
        handles.push_back(pool->Run([&, k](const TNUXTaskCancelCallback&) {
            // Each task has its own record. If a lookup fails its slot stays empty, which the
            // final comparison reports.
            TKUBFileInfo record;
            if (Manager->FileGetInfo(files[k % files.size()], &record))
                parallel[k] = UnicodeString(record.Title()) + u"|" + IntToStr(Integer(record.StreamInfo.Duration));
        }));
    // Runs on the test thread while the workers may be looking formats up, so reading and adding
    // overlap.
    for (int i = 0; i < 50; ++i)
        Manager->KnownFormats()->Add(u"More", u"*.x" + IntToStr(i) + u";", ffcAudio);
    // The tasks hold references to local variables, and their results may be read only once all of
    // them have finished.
    for (TNUXTaskHandle handle : handles)
        pool->WaitFor(handle);
    for (size_t k = 0; k < parallel.size(); ++k)
        EXPECT_EQ(parallel[k], serial[k % files.size()]) << k;
}
