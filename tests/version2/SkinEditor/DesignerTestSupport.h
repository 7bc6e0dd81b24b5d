#pragma once
// A designer standing in for the main window: it holds the selection and the
// desktop colour, is published while it lives and counts what it was asked.
#include <vector>

#include "version2/SkinEditor/ORVOSEInterfaces.h"

namespace v2 {

class TTestDesigner : public TORVOUnknownObject, public IORVOSEDesigner {
public:
    TColor DesktopColor = 0x808080;
    // Every object it was given, in order (nil for a cleared selection).
    std::vector<IORVOSESkinObject*> Selections;
    Integer TreeRefreshes = 0;

    TTestDesigner() { PublishDesigner(this); }
    ~TTestDesigner() override { WithdrawDesigner(this); }
    TTestDesigner(const TTestDesigner&) = delete;
    TTestDesigner& operator=(const TTestDesigner&) = delete;

    TColor GetDesktopColor() override { return DesktopColor; }
    IORVOSESkinObject* GetSelected() override { return FSelected; }
    void SetSelected(IORVOSESkinObject* AObject) override
    {
        FSelected = AObject;
        Selections.push_back(AObject);
    }
    void RefreshTree() override { ++TreeRefreshes; }

private:
    IORVOSESkinObject* FSelected = nullptr;
};

} // namespace v2
