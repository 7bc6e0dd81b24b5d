/*
 * Gives file manager tests a running manager and fakes to plug into it. The fixture starts the
 * units, fetches the manager and makes the tag library's extensions known as audio; a test then
 * creates a fake and passes it through Register. The expander turns one name into virtual files
 * that answer from their own URI, and the counters in the expander and the provider let a test see
 * whether a request was made again.
 */
#pragma once
// The file manager with the tag library and plug-in fakes: a container
// expander for "*.cue" files, file systems for schemes, a counting provider
// and an audio decoder service.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "Core/ORVO.Core.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.Services.h"
#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.FLAC.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.FileFormats.OggVorbis.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "Media/QEM.Tags.VorbisComments.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestData.h"

// A part of a fake container: title "Part <name>", size 1234, format "CUEPART".
class TFMFakeVirtualFile : public TORVOPropertyList, public virtual IORVOVirtualFile {
    DECLARE_CLASS(TFMFakeVirtualFile, TORVOPropertyList)
public:
    TFMFakeVirtualFile(const UnicodeString& AURI, const UnicodeString& ASource, HRESULT ARefreshResult)
        : FURI(AURI), FSource(ASource), FRefreshResult(ARefreshResult)
    {
    }
    HRESULT OpenStream(IORVOStream**) override { return E_NOTIMPL; }
    HRESULT FillFileInfo(IORVOFileInfo* AInfo) override
    {
        // The title uses what follows the last colon, so "C:/disc.cue:T1" gives "Part T1". Without
        // a colon, rfind returns npos, adding 1 wraps to 0 and the whole URI is used.
        AInfo->SetValueAsObject(25, ORVOString(u"Part " + FURI.substr(FURI.rfind(u':') + 1)).Get());
        AInfo->SetValueAsInt64(19, 1234);
        return S_OK;
    }
    Integer Exists() override { return 1; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    // The answer is fixed at construction, so a part that failed once keeps failing; only a new
    // expansion brings parts that refresh.
    HRESULT Refresh() override { return FRefreshResult; }

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        // Id 0 is the part's own URI and id 1 the audio file behind it. Other ids answer null.
        switch (AID) {
        case 0: return TComPtr<IUnknown>(ORVOString(FURI).Get());
        case 1: return TComPtr<IUnknown>(ORVOString(FSource).Get());
        case 5: return TComPtr<IUnknown>(ORVOString(u"CUEPART").Get());
        default: return nullptr;
        }
    }

private:
    UnicodeString FURI;
    UnicodeString FSource;
    HRESULT FRefreshResult;
};

// Expands "<name>.cue" files into the parts T1 and T2 (audio source
// "<name>.flac"); counts its calls. With FailFirstRefresh the parts of the
// first expansion fail to refresh.
class TFMFakeContainerExpander : public TInterfacedObjectEx, public virtual IORVOExtensionFileExpander {
    DECLARE_CLASS(TFMFakeContainerExpander, TInterfacedObjectEx)
public:
    HRESULT ExpandToList(IORVOString* AFileName, IORVOObjectList** AList, IUnknown*) override
    {
        // Counted before the name is checked, so refused files count too. FailFirstRefresh looks
        // at this number: if the first call is for another kind of file, no later expansion has
        // failing parts.
        ++Calls;
        const UnicodeString name = IORVOStringToString(AFileName);
        // The comparison is case-sensitive, so "disc.CUE" is refused. AList is left untouched in
        // that case.
        if (!name.ends_with(u".cue"))
            return E_FAIL;
        TComPtr<IORVOObjectList> list(New<TORVOObjectListAdapter>());
        // The last four characters are replaced: "disc.cue" becomes "disc.flac", and both parts
        // name that same source.
        const UnicodeString source = name.substr(0, name.size() - 4) + u".flac";
        for (const char16_t* part : {u"T1", u"T2"})
            list->Add(TComPtr<IORVOVirtualFile>(New<TFMFakeVirtualFile>(
                          name + u":" + part, source, FailFirstRefresh && Calls == 1 ? E_FAIL : S_OK))
                          .Get());
        *AList = list.Detach();
        // Detach gave up the local reference, so the list now belongs to the caller.
        return S_OK;
    }
    // Atomic, so that calls from several threads are counted correctly and a test can read the
    // number meanwhile.
    std::atomic<int> Calls{0};
    bool FailFirstRefresh = false;
};

// Fails every request, counting the URIs it was asked for.
class TFMCountingProvider : public TInterfacedObjectEx, public virtual IORVOExtensionFileInfoProvider {
    DECLARE_CLASS(TFMCountingProvider, TInterfacedObjectEx)
public:
    HRESULT GetFileInfo(IORVOString* AFileURI, IORVOFileInfo*) override
    {
        // Requests may come from other threads than the one that reads the counts, so the map is
        // only touched under the lock.
        std::lock_guard lock(FLock);
        ++Asked[IORVOStringToString(AFileURI)];
        return E_FAIL;
    }
    int AskedFor(const UnicodeString& AURI)
    {
        std::lock_guard lock(FLock);
        // Indexing adds a zero entry for a URI that was not asked for, so this lookup can change
        // the map and needs the lock as well.
        return Asked[AURI];
    }

private:
    std::mutex FLock;
    std::map<UnicodeString, int> Asked;
};

// A file system for one scheme: every file exists with size 77; the
// clipboard command keeps the list it got.
class TFMFakeFileSystem : public TORVOPropertyList,
                          public virtual IORVOExtensionFileSystem,
                          public virtual IORVOFileSystemCommandFileInfo,
                          public virtual IORVOFileSystemCommandCopyToClipboard {
    DECLARE_CLASS(TFMFakeFileSystem, TORVOPropertyList)
public:
    explicit TFMFakeFileSystem(const UnicodeString& AScheme) : FScheme(AScheme) {}
    HRESULT GetFileAttrs(IORVOString*, TORVOFileAttributes* AAttrs) override
    {
        *AAttrs = TORVOFileAttributes{0x20, 1, 2, 3, 0, 0, 0};
        return S_OK;
    }
    HRESULT GetFileSize(IORVOString*, Int64* ASize) override
    {
        *ASize = 77;
        return S_OK;
    }
    HRESULT IsFileExists(IORVOString*) override { return S_OK; }
    HRESULT CopyToClipboard(IORVOObjectList* AFiles) override
    {
        // The converted list is owned here and freed on return. Its texts are kept as one string
        // with "|" as separator, and a later command replaces it.
        std::unique_ptr<TNUXStringList> files(ObjectListToStringList(AFiles));
        Copied = files->GetAsText(u"|", false);
        return S_OK;
    }
    UnicodeString Copied;

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        // Only id 1 has a value, the scheme this file system was made for.
        return AID == 1 ? TComPtr<IUnknown>(ORVOString(FScheme).Get()) : nullptr;
    }

private:
    UnicodeString FScheme;
};

class FileManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The tag and format units are listed ahead of the file manager units, which build on
        // them.
        StartUnits({&QEMCoreUnit, &QEMCoreGenresUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit,
                    &QEMTagsVorbisCommentsUnit, &QEMFileFormatsMP3Unit, &QEMFileFormatsFLACUnit,
                    &QEMFileFormatsOggVorbisUnit, &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit});
        Manager = FileManagerInstance();
        // The extensions come from the tag manager, so this has to follow the start of the units.
        Manager->KnownFormats()->Add(u"Audio", TagsManager()->SupportExts(), ffcAudio);
    }
    void TearDown() override { StopUnits(); }

    static UnicodeString MediaDataFile(const char* AName) { return Utf8ToString(TestDataFolder() + "/media/" + AName); }

    template <class T>
    TComPtr<T> Register(TComPtr<T> AExtension)
    {
        // The extension is returned so that a test can register it and keep a typed pointer to
        // read its counters in one step.
        Manager->RegisterExtension(AExtension.Get());
        return AExtension;
    }

    // Not owned: it is set in SetUp and must not be used once the units are stopped.
    TORVOFileManager* Manager = nullptr;
};
