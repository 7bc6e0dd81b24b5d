#pragma once
// The preview's elements on a headless host form, with the fake timer
// clock, pictures made pixel by pixel and packages of "main.ini" sections.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "tests/version2/SkinEditor/SkinPackageTestSupport.h"
#include "platform/vcl/ControlMessages.h"
#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"

namespace v2 {

using TPixelOf = std::function<Cardinal(Integer X, Integer Y)>;

// Opaque everywhere unless the pixel function says otherwise.
inline void SetPicture(TDrelvoBitmap32* AImage, Integer AWidth, Integer AHeight, const TPixelOf& APixel = {})
{
    TDrelvoBitmap32 source;
    source.SetSize(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y)
        for (Integer x = 0; x < AWidth; ++x) {
            const Cardinal pixel = APixel ? APixel(x, y) : 0xFF808080u;
            std::memcpy(static_cast<void*>(&source.Pixels()[size_t(y) * size_t(AWidth) + size_t(x)]), &pixel, 4);
        }
    AImage->Assign(&source);
}

// A 24-bit BMP file of one colour.
inline std::string PlainBitmapFile(Integer AWidth, Integer AHeight)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(AWidth, AHeight);
    return TextureFileImage(&bitmap);
}

class TSkinElementsTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        StartUnits({&ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit});
    }

    // A container-3 package of "main.ini" and pictures.
    static TOwned<TORVOSkinPackage> SkinPackage(std::u16string_view AIni,
                                                std::vector<std::pair<std::string, std::string>> AEntries = {})
    {
        AEntries.insert(AEntries.begin(), {"main.ini", Utf16Ini(AIni)});
        TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
        EXPECT_TRUE(Loaded(package.get(), PackageBytes(3, AEntries)));
        return package;
    }

    static TPoint At(TControl* AControl, Integer X, Integer Y) { return AControl->ClientToScreen(TPoint{X, Y}); }
    static void Press(TPoint APoint, TPointerButton AButton = TPointerButton::Left)
    {
        MoveTo(APoint);
        Pump();
        Headless().PressButton(AButton);
        Pump();
    }
    static void Release(TPoint APoint, TPointerButton AButton = TPointerButton::Left)
    {
        MoveTo(APoint);
        Pump();
        Headless().ReleaseButton(AButton);
        Pump();
    }
    // Pressed, moved a pixel at a time as a hand does, let go; a second
    // after anything before, so the press makes no double click.
    static void DragBy(TPoint AFrom, Integer DX, Integer DY)
    {
        Advance(1000);
        Press(AFrom);
        const Integer steps = std::max({std::abs(DX), std::abs(DY), 1});
        for (Integer i = 1; i <= steps; ++i) {
            MoveTo(TPoint{AFrom.X + DX * i / steps, AFrom.Y + DY * i / steps});
            Pump();
        }
        Release(TPoint{AFrom.X + DX, AFrom.Y + DY});
    }
    static void Wheel(TControl* AControl, Integer ADelta)
    {
        const TPoint p = At(AControl, 1, 1);
        AControl->Perform(CM_MOUSEWHEEL, WPARAM(Cardinal(ADelta) << 16), MAKELPARAM(WORD(p.X), WORD(p.Y)));
    }
};

} // namespace v2
