/*
 * Keeps two shared scale factors, created on first use and freed at shutdown, and converts sizes
 * between 96 DPI and other resolutions. The system factor measures the screen as soon as it is
 * constructed and again on each Update. Objects without a factor of their own fall back to it.
 */
#include "NUX/Graphics/NUX.Utils.DPIAware.h"

#include "NUX/Graphics/NUX.Graphics.h"

IMPLEMENT_CLASS(TNUXSystemScaleFactor)

namespace {

TNUXSystemScaleFactor* TheSystemScaleFactor = nullptr;
TNUXScaleFactor* TheDefaultScaleFactor = nullptr;

void FinalizeDPIAware()
{
    FreeAndNil(TheDefaultScaleFactor);
    FreeAndNil(TheSystemScaleFactor);
}

} // namespace

const TUnit NUXUtilsDPIAwareUnit = {"NUX.Utils.DPIAware", nullptr, FinalizeDPIAware};

void TNUXSystemScaleFactor::AfterConstruction()
{
    inherited::AfterConstruction();
    Update();
}

void TNUXSystemScaleFactor::Update()
{
    TNUXScreenCanvas* canvas = ScreenCanvas();
    const Integer dpi = GetDeviceCaps(canvas->Handle(), LOGPIXELSY);
    canvas->Release();
    Assign(dpi, 96);
}

Integer TNUXSystemScaleFactor::TargetDPI() const
{
    return ScaleFactorToDPI(this);
}

TNUXSystemScaleFactor* SystemScaleFactor()
{
    if (!TheSystemScaleFactor)
        TheSystemScaleFactor = New<TNUXSystemScaleFactor>();
    return TheSystemScaleFactor;
}

TNUXScaleFactor* DefaultScaleFactor()
{
    if (!TheDefaultScaleFactor)
        TheDefaultScaleFactor = New<TNUXScaleFactor>();
    return TheDefaultScaleFactor;
}

TNUXScaleFactor* GetObjectScaleFactor(TObject* AObject)
{
    TComPtr<INUXScaleFactor> intf;
    void* p = nullptr;
    // GetInterface hands out a counted reference; Attach takes it over without counting again, so
    // it is released on return.
    if (AObject && AObject->GetInterface(INUXScaleFactor::IID, &p)) {
        intf.Attach(static_cast<INUXScaleFactor*>(p));
        return intf->GetScaleFactor();
    }
    return SystemScaleFactor();
}

Integer ScaleFactorToDPI(const TNUXScaleFactor* AFactor)
{
    return AFactor->Apply(96);
}

Integer EnsureDPIRange(Integer ADPI)
{
    return EnsureRange(ADPI, 30, 480);
}

void SetFontHeightScaled(TFont* AFont, Integer AHeight, Integer ATargetDPI)
{
    if (ATargetDPI == 96) {
        AFont->SetHeight(AHeight);
        return;
    }
    Integer height = AHeight;
    // A positive height is a cell height, which includes the internal leading. Measured at 96 DPI
    // with tmHeight 16 and leading 3 it becomes 3 - 16 = -13, and for 192 DPI the result is -26.
    if (height > 0) {
        TNUXScreenCanvas* canvas = ScreenCanvas();
        TFont* font = canvas->Font();
        const Integer oldPixelsPerInch = font->PixelsPerInch();
        font->Assign(AFont);
        font->SetPixelsPerInch(96);
        font->SetHeight(AHeight);
        TEXTMETRICW tm;
        if (GetTextMetricsW(canvas->Handle(), &tm))
            height = tm.tmInternalLeading - tm.tmHeight;
        // The screen canvas is shared, so its font gets its old resolution back before the
        // release.
        font->SetPixelsPerInch(oldPixelsPerInch);
        canvas->Release();
    }
    AFont->SetHeight(MulDiv(height, ATargetDPI, 96));
}
