#pragma once
// The fixture of the controller tests.
#include <gtest/gtest.h>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "platform/win/Windows.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestSupport.h"

// A storage and controller over the generated source, a recorder listening
// to both, and the dispatcher their tasks run on; the fixtures start and
// stop the units around it.
struct TYOXDataViewParts {
    void StartParts()
    {
        SetLocalizationFormsProc([](std::vector<HWND>&) {});
        Dispatcher = New<TYOXTestDispatcher>();
    }
    void StopParts()
    {
        Free(Controller);
        Free(Storage);
        Dispatcher->WaitIdle();
        Free(Dispatcher);
        SetLocalizationFormsProc({});
    }
    void Make(TYOXTestStorage::TOptions options = {})
    {
        Free(Controller);
        Free(Storage);
        Storage = New<TYOXTestStorage>(options);
        Controller = New<TYOXTestController>(Storage, Dispatcher);
        Recorder = MakeCom<TYOXEventRecorder>();
        Recorder->Required = {Source()->Artist, Source()->Title};
        Controller->ListenerAdd(Recorder->Intf());
    }
    // Loads the settings and lets every fetch they start end.
    void Load(TNUXIniFile& ini)
    {
        Controller->ConfigLoad(&ini, u"Lib");
        Dispatcher->WaitIdle();
    }
    void LoadDefaults()
    {
        TNUXIniFile ini;
        Load(ini);
    }
    TYOXGeneratedSource* Source() const { return Storage->Source(); }
    // The rows the table holds, by row number (the Title's).
    std::vector<Integer> TableRows() const
    {
        std::vector<Integer> rows;
        TYOXDataControllerTableData* table = Controller->DataForTable();
        for (Integer r = 0; r < table->RowCount(); ++r)
            rows.push_back(StrToInt(VarToStr(table->Rows(r)->Cells[size_t(Source()->Title->Index())]).substr(6)));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The row numbers the predicate accepts.
    std::vector<Integer> RowsWhere(const std::function<bool(Integer)>& accept) const
    {
        std::vector<Integer> rows;
        for (Integer i = 0; i < Source()->RowCount; ++i)
            if (accept(i))
                rows.push_back(i);
        return rows;
    }
    // The search box's rule over the fields the recorder shows (Artist and
    // Title): every blank-separated word in one of their texts.
    static bool RowMatches(Integer i, std::u16string_view search)
    {
        auto lower = [](UnicodeString text) {
            for (char16_t& c : text)
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + 32);
            return text;
        };
        const UnicodeString artist = lower(TYOXGeneratedSource::ArtistName(i % TYOXGeneratedSource::ArtistCount));
        const UnicodeString title = lower(TYOXGeneratedSource::TitleOf(i));
        const UnicodeString words = lower(UnicodeString(search));
        for (size_t start = 0; start < words.size();) {
            size_t end = std::min(words.find(u' ', start), words.size());
            const UnicodeString word = words.substr(start, end - start);
            if (!word.empty() && artist.find(word) == UnicodeString::npos && title.find(word) == UnicodeString::npos)
                return false;
            start = end + 1;
        }
        return true;
    }
    TYOXGroupingTreeNode* ArtistNode(Integer a) const
    {
        for (TYOXGroupingTreeNode* node : Controller->DataForGroupingTree()->Children())
            if (node->Caption() == TYOXGeneratedSource::ArtistName(a))
                return node;
        return nullptr;
    }

    TYOXTestDispatcher* Dispatcher = nullptr;
    TYOXTestStorage* Storage = nullptr;
    TYOXTestController* Controller = nullptr;
    TComPtr<TYOXEventRecorder> Recorder;
};

// The controller tests: window timers run on a clock the test moves.
struct YOXDataViewTest : ::testing::Test, TYOXDataViewParts {
    static inline std::atomic<UInt64> Now{1000000};
    static UInt64 TestClock() { return Now.load(); }

    void SetUp() override
    {
        SetTimerClock(&TestClock);
        StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXThreadingUnit,
                    &NUXMUIUnit});
        StartParts();
    }
    void TearDown() override
    {
        StopParts();
        StopUnits();
        SetTimerClock(nullptr);
    }
    // Moves the clock on and runs the timer ticks that are due.
    static void Advance(UInt64 ms)
    {
        Now += ms;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
};
