/*
 * Provides the fakes, file writers and fixture for testing the file manager with real files on
 * disk. The fixture starts the units and registers a tags container for each test; the expander
 * and the provider join when a test asks for them, and the returned pointers give access to their
 * counters. WriteFile and WriteTags produce the text that the provider and the tags container read
 * back. Background tasks may need the main thread, so tests wait through ServeTasksUntil or call
 * PumpMainThread instead of blocking.
 */
#pragma once
// The file manager on the core with plug-in fakes: a container expander
// for "*.cue" files whose parts are the core's virtual files, and a
// file-info provider that counts its calls and reads each file's first line
// as its title.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "platform/win/MessageCore.h"
#include "tests/support/TestFolder.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

// A part of a fake container: title "Part <name>", size 1234, format "CUEPART".
class TTestVirtualFile : public ::TORVOPropertyList, public virtual ::IORVOVirtualFile {
    DECLARE_CLASS(TTestVirtualFile, ::TORVOPropertyList)
public:
    TTestVirtualFile(const UnicodeString& AName, const UnicodeString& ASource, HRESULT ASynchronizeResult)
        : FName(AName), FSource(ASource), FSynchronizeResult(ASynchronizeResult)
    {
    }
    HRESULT OpenStream(::IORVOStream**) override { return E_NOTIMPL; }
    HRESULT FillFileInfo(::IORVOFileInfo* AInfo) override
    {
        // The part's name is what follows the last colon: "album.cue:01" gives "Part 01".
        // Searching from the end keeps an earlier colon in the path out of the way.
        AInfo->SetValueAsObject(fipTitle, CreateString(u"Part " + FName.substr(FName.rfind(u':') + 1)).Get());
        AInfo->SetValueAsInt64(fipFileSize, 1234);
        return S_OK;
    }
    Integer Exists() override { return 1; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    // Answers with the result chosen at construction; this is how a part reports that its
    // container has changed.
    HRESULT Refresh() override { return FSynchronizeResult; }

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        // Answers three property numbers: the part's own name, its audio source and its format.
        // Others yield null.
        switch (AID) {
        case 0: return TComPtr<IUnknown>(CreateString(FName).Get());
        case 1: return TComPtr<IUnknown>(CreateString(FSource).Get());
        case 5: return TComPtr<IUnknown>(CreateString(u"CUEPART").Get());
        default: return nullptr;
        }
    }

private:
    UnicodeString FName, FSource;
    HRESULT FSynchronizeResult;
};

// "<name>.cue" holds the parts 01 and 02 (audio source "<name>.flac");
// "bad.cue" fails. With FailFirstSynchronize the first expansion's parts
// report a change.
class TTestContainerExpander : public TNUXInterfacedObject, public virtual IORVOExtensionFileExpander {
    DECLARE_CLASS(TTestContainerExpander, TNUXInterfacedObject)
public:
    HRESULT Expand(IORVOString* AFileName, IORVOObjectList** AList, IUnknown*) override
    {
        // Counted before the name is checked, so a refused file counts too and can use up the
        // first call that FailFirstSynchronize looks at.
        ++Calls;
        const UnicodeString name = TORVOStringHelper::ToString(AFileName);
        // Both tests look at the end of the name, so "notbad.cue" is refused as well. AList is not
        // touched on failure.
        if (!name.ends_with(u".cue") || name.ends_with(u"bad.cue"))
            return E_FAIL;
        // The smart pointer owns the list until Detach hands its reference to the caller.
        TComPtr<IORVOObjectList> list(New<TORVOObjectListAdapter>());
        // Cuts the four characters of ".cue": "album.cue" becomes "album.flac".
        const UnicodeString source = name.substr(0, name.size() - 4) + u".flac";
        for (const char16_t* part : {u"01", u"02"}) {
            TComPtr<::IORVOVirtualFile> file(
                New<TTestVirtualFile>(name + u":" + part, source, FailFirstSynchronize && Calls == 1 ? E_FAIL : S_OK));
            list->Add(file.Get());
        }
        *AList = list.Detach();
        return S_OK;
    }
    std::atomic<int> Calls{0};
    // Has to be set before the first Expand. The parts of later expansions refresh with S_OK, so
    // expanding again cures the reported change.
    bool FailFirstSynchronize = false;
};

// Title: the file's first line; counts the files it was asked for.
class TTestInfoProvider : public TNUXInterfacedObject, public virtual IORVOExtensionFileInfoProvider {
    DECLARE_CLASS(TTestInfoProvider, TNUXInterfacedObject)
public:
    HRESULT GetFileInfo(IORVOString* AFileName, IUnknown* AInfo) override
    {
        const UnicodeString name = TORVOStringHelper::ToString(AFileName);
        {
            // The lock covers the counter alone; the file is read outside it, so calls on several
            // threads don't wait for each other's reading.
            std::lock_guard lock(FLock);
            ++Asked[StringToUtf8(name)];
        }
        std::ifstream file(StringToUtf8(name));
        std::string title;
        // An empty file fails here just like a missing one, but a file that starts with a blank
        // line succeeds with an empty title.
        if (!file || !std::getline(file, title))
            return E_FAIL;
        TKUBFileInfo info;
        info.SetTitle(Utf8ToString(title));
        return AssignFileInfo(AInfo, &info);
    }
    int AskedFor(const std::string& AName)
    {
        std::lock_guard lock(FLock);
        // A name that was not asked for gives 0, and the lookup leaves an entry for it in the map.
        return Asked[AName];
    }
    std::map<std::string, int> Asked;

private:
    std::mutex FLock;
};

// "TAGS" and two lines: the first tag's title (an "id3v2" tag), the second
// tag's artist. Saving rewrites the first line with the first tag's title.
class TTestTagsContainer : public TQEMTagsContainer {
public:
    explicit TTestTagsContainer(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
    {
        First = AddTag<TQEMTag>();
        First->TagName = u"id3v2";
        Second = AddTag<TQEMTag>();
        Second->TagName = u"APE";
    }
    bool Load(TStream* AStream) override
    {
        // Counts attempts, including those that end in false.
        ++Loads;
        const std::string bytes = ReadAll(AStream);
        if (bytes.compare(0, 4, "TAGS") != 0)
            return false;
        const size_t first = bytes.find('\n', 4);
        const size_t second = bytes.find('\n', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            return false;
        // For "TAGSabc\nxyz\n" the line ends are at 7 and 11. The title is the 3 bytes from 4, the
        // artist the 3 bytes from 8, and both sizes come to 4 because they include the line end.
        First->SetTitle(Utf8ToString(bytes.substr(4, first - 4)));
        First->TagSize = Integer(first - 3);
        Second->SetArtist(Utf8ToString(bytes.substr(first + 1, second - first - 1)));
        Second->TagSize = Integer(second - first);
        return true;
    }
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override
    {
        const std::string bytes = ReadAll(AStream);
        // Nothing is written to the stream; the change is handed back as an edit. With the title
        // "abc" the line end is at 7, so the edit covers 3 bytes from position 4. The artist is
        // not saved.
        AEdits.push_back({4, Int64(bytes.find('\n')) - 4, StringToUtf8(First->Title())});
        return true;
    }
    TQEMTag* First;
    TQEMTag* Second;
    // Shared by all containers, since Create makes a new one on each call; SetUp puts it back to
    // 0.
    static inline std::atomic<int> Loads{0};

private:
    static std::string ReadAll(TStream* AStream)
    {
        std::string bytes(size_t(AStream->Size()), '\0');
        // Reads from the start wherever the stream stood, and leaves it at the end.
        AStream->SetPosition(0);
        AStream->ReadBuffer(bytes.data(), Int64(bytes.size()));
        return bytes;
    }
};

class TTestReceiver : public TNUXInterfacedObject, public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TTestReceiver, TNUXInterfacedObject)
public:
    void Add(const UnicodeString& AFileName, IUnknown*, bool&) override { Files.push_back(StringToUtf8(AFileName)); }
    std::vector<std::string> Files;
};

// The temporary stream closes at the end of the statement, so the file is complete when the
// function returns.
inline void WriteFile(const std::string& AName, const std::string& AText) { std::ofstream(AName) << AText << "\n"; }

inline void PumpMainThread()
{
    // Runs the calls queued for the main thread, then empties the message queue. It does not wait
    // for work that arrives later.
    CheckSynchronize();
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

class V3FileManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit,
                    &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit,
                    &ORVOFileManagerUnit});
        Manager = FileManagerInstance();
        // The lambda and the registration both point into the fixture. TearDown stops the units
        // before these members are destroyed.
        TagsClass.Create = [this] { return new TTestTagsContainer(&TagsClass); };
        TagsManager()->RegisterContainer(&TagsClass);
        TTestTagsContainer::Loads = 0;
    }
    void TearDown() override { StopUnits(); }

    TComPtr<TTestContainerExpander> RegisterContainers()
    {
        TComPtr<TTestContainerExpander> expander(New<TTestContainerExpander>());
        Manager->RegisterExtension(static_cast<IORVOExtensionFileExpander*>(expander.Get()));
        return expander;
    }
    TComPtr<TTestInfoProvider> RegisterProvider()
    {
        TComPtr<TTestInfoProvider> provider(New<TTestInfoProvider>());
        Manager->RegisterExtension(static_cast<IORVOExtensionFileInfoProvider*>(provider.Get()));
        return provider;
    }

    static void WriteTags(const std::string& AName, const std::string& ATitle, const std::string& AArtist)
    {
        // Binary mode keeps each line end a single byte, which the offsets in TTestTagsContainer
        // rely on.
        std::ofstream(AName, std::ios::binary) << "TAGS" << ATitle << "\n" << AArtist << "\n";
    }

    TORVOFileManager* Manager = nullptr;
    TQEMTagsContainerClass TagsClass{u"TTestTags", nullptr, {tcaCanCheckByContent}, u"*.mp3;"};
};

// Serves the background tasks' waiting main-thread calls until ADone, for at
// most 5 s.
template <class F>
bool ServeTasksUntil(F ADone)
{
    // Nobody sets this event, so each wait lasts its full 10 ms while main-thread calls are
    // served; 500 rounds make the 5 s. ADone is asked before each wait and once more at the end,
    // so it must bear repeated calls.
    TNUXEvent never(true, false);
    for (int i = 0; i < 500 && !ADone(); ++i)
        WaitForHandle(never.Handle(), 10);
    return ADone();
}

} // namespace v3
