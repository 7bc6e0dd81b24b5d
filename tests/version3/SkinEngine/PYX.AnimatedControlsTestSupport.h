#pragma once
// What the tests of the standard skin controls share: the window timers and
// the animation clock on the fake clock, a host with one container filling
// its scene, the fake provider, and skins whose frames tell themselves
// apart by their blue byte.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/Units.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"

namespace v3 {

// The units the standard controls need, then a host whose scene is filled
// by one container, and the fake provider; gone in the reverse order.
struct TPYXControlsStage {
    explicit TPYXControlsStage(const TRect& AScreenBounds)
    {
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit});
        Host = std::make_unique<TPYXTestHost>(AScreenBounds);
        Provider = New<TFakeProvider>(nullptr);
        Container = Host->AddContainer();
        Host->Realign();
    }
    ~TPYXControlsStage()
    {
        Host.reset();
        Free(Provider);
    }

    std::unique_ptr<TPYXTestHost> Host;
    TFakeProvider* Provider = nullptr;
    TPYXLayoutContainer* Container = nullptr;
};

class TPYXAnimatedControlsTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        Stage = std::make_unique<TPYXControlsStage>(TRect{100, 100, 400, 300});
        Host = Stage->Host.get();
        Provider = Stage->Provider;
        Container = Stage->Container;
    }
    void TearDown() override
    {
        Stage.reset();
        THostFormTest::TearDown();
    }

    // Each due timer fires once an advance, so a run of ticks takes as many.
    static void Ticks(Integer ACount, UInt64 AInterval = 50)
    {
        for (Integer i = 0; i < ACount; ++i)
            Advance(AInterval);
    }
    template <class T>
    T* Add(const TRect& R)
    {
        return Host->AddControl<T>(Container, R);
    }
    void Link(TPYXControl* AControl, const UnicodeString& ASourcePin, const UnicodeString& ATargetPin)
    {
        AControl->Bindings()->LinkAdd(Provider, ASourcePin, ATargetPin);
    }

    // Opaque frames side by side; frame i has blue ABase + 10 * (i + 1).
    static void FillStrip(TNUXSkinImage* AImage, Integer AFrames, Integer AFrameWidth, Integer AFrameHeight,
                          Integer ABase = 0)
    {
        AImage->BeginUpdate();
        AImage->SetSize(AFrames * AFrameWidth, AFrameHeight);
        for (Integer y = 0; y < AFrameHeight; ++y)
            for (Integer x = 0; x < AFrames * AFrameWidth; ++x)
                AImage->Bits()[y * AFrames * AFrameWidth + x] = {Byte(ABase + 10 * (x / AFrameWidth + 1)), 0, 0, 255};
        AImage->SetFrameCount(AFrames);
        AImage->EndUpdate();
    }
    static Byte FrameLabel(Integer AFrame, Integer ABase = 0) { return Byte(ABase + 10 * (AFrame + 1)); }

    // The control's picture as its container paints it.
    class TPicture {
    public:
        explicit TPicture(TPYXControl* AControl)
        {
            FBitmap.SetPixelFormat(pf32bit);
            FBitmap.SetSize(AControl->Width(), AControl->Height());
            AControl->DrawContent(FBitmap.Canvas());
        }
        TRGBQuad At(Integer X, Integer Y) const { return static_cast<const TRGBQuad*>(FBitmap.ScanLine(Y))[X]; }
        Byte Blue(Integer X, Integer Y) const { return At(X, Y).rgbBlue; }

    private:
        TBitmap FBitmap;
    };

    std::unique_ptr<TPYXControlsStage> Stage;
    TPYXTestHost* Host = nullptr;
    TFakeProvider* Provider = nullptr;
    TPYXLayoutContainer* Container = nullptr;
};

} // namespace v3
