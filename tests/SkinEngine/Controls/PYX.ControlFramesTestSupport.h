#pragma once
// Solid-coloured texture frames, a canvas to paint a layout tree into and a
// fixture with a layout tree of one container.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "platform/classes/Stream.h"
#include "platform/win/Windows.h"

// Frames of AFrameSize laid out vertically, frame i filled with AColors[i].
inline void FillTextureFrames(TNUXResourceTexture* ATexture, TSize AFrameSize, const std::vector<uint32_t>& AColors,
                              Integer ADPI = 96)
{
    TBitmap frames;
    frames.SetPixelFormat(pf32bit);
    frames.SetSize(AFrameSize.cx, AFrameSize.cy * Integer(AColors.size()));
    for (Integer y = 0; y < frames.Height(); ++y)
        for (Integer x = 0; x < AFrameSize.cx; ++x)
            static_cast<uint32_t*>(frames.ScanLine(y))[x] = AColors[size_t(y / AFrameSize.cy)];
    ATexture->ImportFromImage(&frames, ADPI);
    ATexture->Image()->SetLayout(ilVertical);
    ATexture->Image()->SetFrameCount(Integer(AColors.size()));
}

// A 32-bit bitmap that a layout tree paints into.
class TPaintedLayout {
public:
    TPaintedLayout(Integer AWidth, Integer AHeight)
    {
        FBitmap.SetPixelFormat(pf32bit);
        FBitmap.SetSize(AWidth, AHeight);
    }
    void Paint(TPYXLayout* ARoot)
    {
        for (Integer y = 0; y < FBitmap.Height(); ++y)
            for (Integer x = 0; x < FBitmap.Width(); ++x)
                static_cast<uint32_t*>(FBitmap.ScanLine(y))[x] = 0;
        ARoot->Paint(FBitmap.Canvas());
    }
    uint32_t Pixel(Integer X, Integer Y) { return static_cast<const uint32_t*>(FBitmap.ScanLine(Y))[X] & 0xFFFFFF; }
    TBitmap* Bitmap() { return &FBitmap; }

private:
    TBitmap FBitmap;
};

// The schema text of a layout tree.
inline std::string SaveLayoutText(TPYXLayoutCustomItem* ARoot, TPYXSchema* ASchema)
{
    TNUXXMLDocument out;
    ARoot->LayoutSave(out.Add("layout"), ASchema);
    TMemoryStream stream;
    out.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// A root layout holding one client container "Main", with timers and
// animations on a fake clock, and the units of the layout tree and the
// controls started.
class PYXControlTreeTest : public testing::Test {
protected:
    void StartTree(std::initializer_list<const TUnit*> AUnits, TSize ASize)
    {
        SetTimerClock(&Clock);
        SetAnimationClock(&AnimationClock);
        StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUIAnimationUnit,
                    &NUXUIResourcesUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit});
        StartUnits(AUnits);
        Root = New<TPYXLayout>(nullptr);
        Container = New<TPYXLayoutContainer>(nullptr);
        Container->SetName(u"Main");
        Container->SetAlignment(laClient);
        Container->SetParent(Root);
        Root->Resize(TRect{0, 0, ASize.cx, ASize.cy});
    }
    void TearDown() override
    {
        Free(Root);
        Free(FSchema);
        Free(FSkin);
        StopUnits();
        SetAnimationClock(nullptr);
        SetTimerClock(nullptr);
    }
    // Moves the clock on and lets the due timers run.
    static void Advance(UInt64 AMilliseconds)
    {
        Now() += AMilliseconds;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    // Loads a form document; the controls of its container "Main".
    TPYXControls* LoadLayout(const std::string& AText)
    {
        if (!FSkin) {
            FSkin = New<TPYXSkin>();
            FSchema = New<TPYXSchema>(FSkin->Resources());
        }
        TNUXXMLDocument document;
        document.LoadFromString(AText);
        Root->LayoutLoad(document.Nodes(0), FSchema);
        TPYXLayoutCustomItem* found = nullptr;
        auto* main = Root->Find(u"Main", found) ? dynamic_cast<TPYXLayoutContainer*>(found) : nullptr;
        return main ? main->GetControls() : nullptr;
    }
    // What the tree saves, after checking that loading it saves it unchanged.
    std::string SavedLayout()
    {
        const std::string saved = SaveLayoutText(Root, FSchema);
        LoadLayout(saved);
        EXPECT_EQ(SaveLayoutText(Root, FSchema), saved);
        return saved;
    }

    TPYXLayout* Root = nullptr;
    TPYXLayoutContainer* Container = nullptr;

private:
    static std::atomic<UInt64>& Now()
    {
        static std::atomic<UInt64> now{1000000};
        return now;
    }
    static UInt64 Clock() { return Now().load(); }
    static Int64 AnimationClock() { return TimeToTickCount(Int64(Now().load())); }

    TPYXSkin* FSkin = nullptr;
    TPYXSchema* FSchema = nullptr;
};
