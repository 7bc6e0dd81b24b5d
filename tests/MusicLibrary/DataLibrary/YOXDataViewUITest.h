#pragma once
// The fixture of the data views' tests: a form of the headless desktop, the
// data views' units, and a storage and controller over a generated library
// of 1,000 rows whose settings loaded.
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestFixture.h"
#include "tests/NUX/UI/UITestSupport.h"

class YOXDataViewUITest : public TNUXUITest, public TYOXDataViewParts {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &YOXGroupingTreeViewUnit});
        StartParts();
        MakeHost(600, 400);
        Make({.Rows = 1000});
        LoadDefaults();
    }
    void TearDown() override
    {
        for (TControl*& view : Views)
            FreeAndNil(view);
        StopParts();
        TNUXUITest::TearDown();
    }
    // A view of the control class V on the host.
    template <class V>
    V* Place(Integer left, Integer width)
    {
        auto* view = New<V>(Host);
        view->SetParent(Host);
        view->SetBounds(left, 0, width, 400);
        Views.push_back(view);
        Pump();
        return view;
    }
    void Settle()
    {
        Dispatcher->WaitIdle();
        Pump();
    }

    std::vector<TControl*> Views;
};
