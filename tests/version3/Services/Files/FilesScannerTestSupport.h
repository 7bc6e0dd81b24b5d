#pragma once
// What the scanner's tests share: the file manager beside the forms and
// controls, a clock that the file-info provider moves on by 150 ms per file
// it is asked for (from the worker), and that can hold the scan at a file
// until the test lets it go; a receiver that records every report. Their
// classes are implemented in ORVO.FilesScannerTest.cpp.
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "platform/classes/Threads.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Timers.h"
#include "tests/support/TestFolder.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Files/ORVO.FilesScanner.Dialog.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

inline std::atomic<UInt64> ScanNow{0};
inline UInt64 ScanClock() { return ScanNow.load(); }

// Title: the file's first line; size: the file's; duration: the number on
// its second line, in ms. Each call moves the clock on by 150 ms; the call
// number HoldAt waits until Release.
class TSteppingInfoProvider : public TNUXInterfacedObject, public virtual IORVOExtensionFileInfoProvider {
    DECLARE_CLASS(TSteppingInfoProvider, TNUXInterfacedObject)
public:
    HRESULT GetFileInfo(IORVOString* AFileName, IUnknown* AInfo) override
    {
        ScanNow += 150;
        if (++Calls == HoldAt) {
            Held.SetEvent();
            Released.WaitFor(10000);
        }
        std::ifstream file(StringToUtf8(TORVOStringHelper::ToString(AFileName)), std::ios::binary | std::ios::ate);
        if (!file)
            return E_FAIL;
        TKUBFileInfo info;
        info.SetFileSize(Int64(file.tellg()));
        file.seekg(0);
        std::string title, duration;
        std::getline(file, title);
        std::getline(file, duration);
        info.SetTitle(Utf8ToString(title));
        info.StreamInfo.Duration = Cardinal(std::atoi(duration.c_str()));
        return AssignFileInfo(AInfo, &info);
    }
    std::atomic<int> Calls{0};
    int HoldAt = 0;
    TNUXEvent Held{true, false};
    TNUXEvent Released{true, false};
};

// Every report in the main thread, as text in order.
class TScanRecorder : public TORVOFilesScannerUIReceiver {
    DECLARE_CLASS(TScanRecorder, TORVOFilesScannerUIReceiver)
public:
    std::vector<std::string> Log;
    // Name, then the title and size of its information or "-".
    std::vector<std::string> Files;
    bool OffMainThread = false;
    bool CancelOnFirstFile = false;
    TNUXEvent Finished{true, false};

protected:
    void DoScanStarted(TNUXTask* ATask) override
    {
        TORVOFilesScannerUIReceiver::DoScanStarted(ATask);
        Record("started");
    }
    void DoFileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo) override
    {
        Record("file");
        std::string entry = StringToUtf8(AName.substr(AName.rfind(u'/') + 1));
        if (AFileInfo)
            entry += " " + StringToUtf8(AFileInfo->GetData()->Title()) + " " +
                     std::to_string(AFileInfo->GetData()->FileSize());
        else
            entry += " -";
        Files.push_back(entry);
        if (CancelOnFirstFile)
            TaskDispatcher()->Cancel(Task(), false);
    }
    void DoProgress(const UnicodeString& AName, Integer AIndex, Integer ACount) override
    {
        Record("progress " + std::to_string(AIndex) + "/" + std::to_string(ACount));
    }
    void DoScanFinished(bool ACanceled) override
    {
        Record(ACanceled ? "finished canceled" : "finished");
        Finished.SetEvent();
    }

private:
    void Record(const std::string& AText)
    {
        OffMainThread |= GetCurrentThreadId() != MainThreadID();
        Log.push_back(AText);
    }
};

// Serves the scan's calls into the main thread and the messages until
// ADone answers true, for at most 5 s.
template <class F>
bool ServeUntil(F ADone)
{
    for (int i = 0; i < 1000 && !ADone(); ++i) {
        CheckSynchronize();
        Application->ProcessMessages();
        usleep(5000);
    }
    return ADone();
}

// Starts the file manager's units on top of whatever the fixture started,
// with the stepping provider and "*.mp3" known.
class TFilesScannerEnvironment {
public:
    TFilesScannerEnvironment()
    {
        StartUnits({&NUXMUIUnit, &NUXThreadingTasksUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit,
                    &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit,
                    &ORVOFileManagerUnit});
        FileManagerInstance()->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
        FileManagerInstance()->RegisterExtension(static_cast<IORVOExtensionFileInfoProvider*>(Provider.Get()));
        ScanNow = 1000;
        SetTimerClock(&ScanClock);
    }

    // A file whose information reads as ATitle, ADurationMs and the file's size
    // (at least ASize bytes).
    void Write(const std::string& AName, const std::string& ATitle, int ADurationMs = 0, size_t ASize = 0)
    {
        std::string text = ATitle + "\n" + std::to_string(ADurationMs) + "\n";
        if (text.size() < ASize)
            text.resize(ASize, ' ');
        std::ofstream(Folder.Native(AName), std::ios::binary) << text;
    }
    // Runs AScanner and waits for its end, serving its calls meanwhile.
    static void Run(TORVOFilesScanner* AScanner, TScanRecorder* ARecorder)
    {
        TaskDispatcher()->Run(AScanner);
        ASSERT_TRUE(ARecorder->Finished.WaitFor(10000));
        EXPECT_FALSE(ARecorder->OffMainThread);
    }

    TComPtr<TSteppingInfoProvider> Provider{New<TSteppingInfoProvider>()};
    TTestFolder Folder{"v3-scanner"};
};

} // namespace v3
