#pragma once
// A desktop frame as the editor shows a player window: a layout box that
// places a top and a client panel and keeps one empty leaf, a text label in
// the top panel and a button in the client panel, all loaded from a package
// fixture; the designer attaches the hook to what it selects, as the main
// window does.
#include "tests/version2/SkinEditor/DesignerTestSupport.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVO2SkinDisplays.h"
#include "version2/SkinEditor/ORVOSEElementsButtons.h"
#include "version2/SkinEditor/ORVOSEElementsText.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"

namespace v2 {

// The main window's part: what is selected gets the hook, and repaints.
class THookingDesigner : public TTestDesigner {
public:
    THookingDesigner()
    {
        Hook = New<TORVOSEHookHelper>();
        Hook->OnCanMove = [](TControl* AControl) { return CanMove(AControl); };
    }
    ~THookingDesigner() override { Free(Hook); }
    void SetSelected(IORVOSESkinObject* AObject) override
    {
        IORVOSESkinObject* before = GetSelected();
        TTestDesigner::SetSelected(AObject);
        Hook->Attach(AObject ? AObject->GetControl() : nullptr);
        for (IORVOSESkinObject* object : {before, AObject})
            if (object)
                object->Invalidate();
    }

    TORVOSEHookHelper* Hook;
};

class TTestDesktopFrame : public TORVOSECustomDesktopFrame {
    DECLARE_CLASS(TTestDesktopFrame, TORVOSECustomDesktopFrame)
public:
    explicit TTestDesktopFrame(TWinControl* ADesktop) : TORVOSECustomDesktopFrame(nullptr, ADesktop) {}
    ~TTestDesktopFrame() override
    {
        SkinContainers()->Remove(TopPanel);
        SkinContainers()->Remove(ClientPanel);
    }

    void LoadFromPackage(IORVOSkinPackageInfo* ASettings) override
    {
        TORVOSECustomDesktopFrame::LoadFromPackage(ASettings);
        Box->LoadLayout(ASettings->GetLayoutXML(0));
    }

    TORVOSELayoutBox* Box = nullptr;
    TORVOPanel* TopPanel = nullptr;
    TORVOPanel* ClientPanel = nullptr;
    TORVOSETextLabel* Title = nullptr;
    TORVOSEBtnEx* PlayBtn = nullptr;
};

inline std::string PlainPicture(Integer AWidth, Integer AHeight, TColor AColor)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(AWidth, AHeight);
    bitmap.Canvas()->Brush()->SetColor(AColor);
    bitmap.Canvas()->FillRect({0, 0, AWidth, AHeight});
    return TextureFileImage(&bitmap);
}

// A container-3 package: the two panels, the label inside the top one and
// the button inside the client one, and the window's layout.
inline std::string DesignFramePackage()
{
    const std::u16string ini = u"[Parents]\r\nTitle=TopPanel\r\nPlayBtn=ClientPanel\r\n"
                               u"[TopPanel]\r\n[ClientPanel]\r\n"
                               u"[Title]\r\nBounds=10,8,130,26\r\nParentBounds=0,0,300,40\r\n"
                               u"Font=DejaVu Sans,16777215,13,0\r\n"
                               u"[PlayBtn]\r\nBounds=20,20,60,50\r\nParentBounds=0,0,240,120\r\n";
    const std::string layout = R"(<layout><item Align="top" Control="TopPanel" ResizeW="1"/>)"
                               R"(<item Align="left" Control="Spare"/>)"
                               R"(<item Align="client" Control="ClientPanel"/></layout>)";
    return PackageBytes(3, {{"main.ini", Utf16Ini(ini)},
                            {"MainLayout.xml", layout},
                            {"TopPanel.bmp", PlainPicture(300, 40, TColor(0x603010))},
                            {"ClientPanel.bmp", PlainPicture(240, 120, TColor(0xC8C8C8))},
                            {"PlayBtn.bmp", PlainPicture(160, 30, TColor(0x3030D0))}});
}

inline TTestDesktopFrame* MakeDesignFrame(TWinControl* ADesktop)
{
    auto* frame = New<TTestDesktopFrame>(ADesktop);
    frame->SetName(u"TestDesktopFrame");
    frame->SetCaption(u"Main window");
    frame->SetBounds(0, 0, 360, 240);
    auto* box = New<TORVOSELayoutBox>(frame);
    box->SetName(u"FrameLayoutBox");
    box->FriendlyTitle = u"Main Window LayoutBox";
    box->SetParent(frame);
    box->Loaded();
    frame->Box = box;
    auto container = [&](const UnicodeString& AName) {
        auto* panel = New<TORVOPanel>(frame);
        panel->SetName(AName);
        panel->SetParent(box);
        SkinContainers()->Add(AName, panel);
        return panel;
    };
    frame->TopPanel = container(u"TopPanel");
    frame->ClientPanel = container(u"ClientPanel");
    frame->Title = New<TORVOSETextLabel>(frame);
    frame->Title->SetName(u"Title");
    frame->Title->SetSource(tlsTitle);
    frame->PlayBtn = New<TORVOSEBtnEx>(frame);
    frame->PlayBtn->SetName(u"PlayBtn");
    return frame;
}

} // namespace v2
