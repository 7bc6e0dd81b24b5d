/*
 * Gives the skin engine its shared helpers: calls to the design desktop, recolouring, size limits,
 * margin flags and painting of scene items. The design calls go through one global desktop pointer
 * and do nothing, or return null or false, while it is unset. The recolouring functions return or
 * keep their input when the parameters are inactive; those for colours and bitmaps share one hue
 * and saturation step.
 */
#include "version3/SkinEngine/PYX.Types.h"

#include "Common/Common.Colors.h"
#include "platform/gfx/DC.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {

namespace {

// Null while no designer is attached, so each use tests it first. It keeps a reference to the
// desktop until it is replaced or the unit shuts down.
TComPtr<IPYXDesignDesktop> GDesignDesktop;

// The notification and hook interfaces are optional: a desktop lacking one is treated like no
// desktop, and the caller skips its call.
template <class I>
bool DesktopSupports(TComPtr<I>& AIntf)
{
    return GDesignDesktop && Supports(GDesignDesktop.Get(), AIntf);
}

// The colour's hue set, its saturation scaled; the lightness stays.
void ColorizeRGB(const TPYXColorationParams& AParams, Byte& R, Byte& G, Byte& B)
{
    Single h, s, l;
    RGBToHSL(R, G, B, h, s, l);
    // Hue runs from 0 to 255 for 0 to 1, and saturation is a percentage: 100 keeps the colour's
    // own, 50 halves it.
    HSLToRGB(AParams.Hue / 255.0f, s * AParams.Saturation / 100.0f, l, R, G, B);
}

// A limit of 0 or less means no limit, and a negative value first becomes 0. The minimum is
// applied last and wins over a smaller maximum: 50 with minimum 30 and maximum 20 goes to 20 and
// then to 30.
Integer Clamp(Integer AValue, Integer AMin, Integer AMax)
{
    if (AValue < 0)
        AValue = 0;
    if (AMax > 0 && AValue >= AMax)
        AValue = AMax;
    if (AMin > 0 && AMin >= AValue)
        AValue = AMin;
    return AValue;
}

} // namespace

void SetDesignDesktop(IPYXDesignDesktop* ADesktop) { GDesignDesktop = TComPtr<IPYXDesignDesktop>(ADesktop); }

IPYXDesignDesktop* DesignDesktop() { return GDesignDesktop.Get(); }

bool TPYXDesignHelper::IsDesigning() { return GDesignDesktop != nullptr; }

TWinControl* TPYXDesignHelper::ContainerGet() { return GDesignDesktop ? GDesignDesktop->GetContainer() : nullptr; }

void TPYXDesignHelper::ContainerRealign(TObject* AForm)
{
    if (GDesignDesktop)
        GDesignDesktop->RealignContainer(AForm);
}

void TPYXDesignHelper::NotifyBoundsChanged(TObject* AObject)
{
    TComPtr<IPYXDesignDesktopNotifications> notifications;
    if (DesktopSupports(notifications))
        notifications->BoundsChanged(AObject);
}

void TPYXDesignHelper::NotifyNameChanged(TObject* AObject)
{
    TComPtr<IPYXDesignDesktopNotifications> notifications;
    if (DesktopSupports(notifications))
        notifications->NameChanged(AObject);
}

void TPYXDesignHelper::NotifyReferenceNotFound(TObject* AObject, const UnicodeString& APropertyName,
                                               const UnicodeString& AComponentName)
{
    TComPtr<IPYXDesignDesktopNotifications> notifications;
    if (DesktopSupports(notifications))
        notifications->ReferenceNotFound(AObject, APropertyName, AComponentName);
}

void TPYXDesignHelper::NotifyStructureChanged(TObject* AObject)
{
    TComPtr<IPYXDesignDesktopNotifications> notifications;
    if (DesktopSupports(notifications))
        notifications->StructureChanged(AObject);
}

bool TPYXDesignHelper::ProcessMessage(TMessage& AMessage, TObject* AForm)
{
    TComPtr<IPYXDesignDesktopHook> hook;
    return DesktopSupports(hook) && hook->ProcessMessage(AMessage, AForm);
}

TColor ColorizeColor(const TPYXColorationParams& AParams, TColor AColor)
{
    if (!AParams.Active() || AColor == clNone)
        return AColor;
    // System colours are resolved to real ones first, so the result is a plain colour that no
    // longer follows the system setting. Red is in the low byte here, whereas ColorizeAlphaColor
    // has it in the third.
    COLORREF rgb = ColorToRGB(AColor);
    Byte r = Byte(rgb), g = Byte(rgb >> 8), b = Byte(rgb >> 16);
    ColorizeRGB(AParams, r, g, b);
    return TColor(r | g << 8 | b << 16);
}

TGpColor ColorizeAlphaColor(const TPYXColorationParams& AParams, TGpColor AColor)
{
    // Zero, fully transparent black, passes through unchanged. For other colours the alpha byte is
    // carried over as it is.
    if (!AParams.Active() || AColor == 0)
        return AColor;
    Byte r = Byte(AColor >> 16), g = Byte(AColor >> 8), b = Byte(AColor);
    ColorizeRGB(AParams, r, g, b);
    return (AColor & 0xFF000000) | Cardinal(r) << 16 | Cardinal(g) << 8 | b;
}

void ColorizeFont(const TPYXColorationParams& AParams, TFont* AFont)
{
    if (AParams.Active())
        AFont->SetColor(ColorizeColor(AParams, AFont->Color()));
}

void ColorizeBitmap(const TPYXColorationParams& AParams, TBitmap* ABitmap)
{
    if (!AParams.Active() || ABitmap->Empty())
        return;
    // The work is done on a 32-bit copy so that each pixel takes four bytes whatever the bitmap's
    // own format.
    TBitmap pixels;
    pixels.Assign(ABitmap);
    pixels.SetPixelFormat(pf32bit);
    for (Integer y = 0; y < pixels.Height(); ++y) {
        auto* row = static_cast<Byte*>(pixels.ScanLine(y));
        for (Integer x = 0; x < pixels.Width(); ++x) {
            Byte* p = row + 4 * x;
            // The bytes lie as blue, green, red and alpha. Pure magenta keeps its colour, and the
            // alpha byte is not touched.
            if (!(p[2] == 255 && p[1] == 0 && p[0] == 255))
                ColorizeRGB(AParams, p[2], p[1], p[0]);
        }
    }
    // Put back into the source's format before assigning, so the caller's bitmap keeps the format
    // it had.
    pixels.SetPixelFormat(ABitmap->PixelFormat());
    ABitmap->Assign(&pixels);
}

void ColorizeImage(const TPYXColorationParams& AParams, TNUXSkinImage* AImage)
{
    if (AParams.Active())
        AImage->ApplyColorSchema(AParams.Hue, AParams.Saturation);
}

Integer ClampWidth(const TPYXConstraints& AConstraints, Integer AValue)
{
    return Clamp(AValue, AConstraints.MinWidth, AConstraints.MaxWidth);
}

Integer ClampHeight(const TPYXConstraints& AConstraints, Integer AValue)
{
    return Clamp(AValue, AConstraints.MinHeight, AConstraints.MaxHeight);
}

// Without a maximum the width can always change. Minimum and maximum both 200 fix it; 100 and 200
// leave it sizable.
bool IsWidthSizable(const TPYXConstraints& AConstraints)
{
    return !(AConstraints.MaxWidth > 0 && AConstraints.MinWidth >= AConstraints.MaxWidth);
}

bool IsHeightSizable(const TPYXConstraints& AConstraints)
{
    return !(AConstraints.MaxHeight > 0 && AConstraints.MinHeight >= AConstraints.MaxHeight);
}

// Left, top, right and bottom are bits 1, 2, 4 and 8, so margins 5, 0, 3, 0 give 5. FlagsToMargins
// turns that into 1, 0, 1, 0: which sides are set survives, their widths do not.
Byte MarginsToFlags(const TRect& AMargins)
{
    return Byte((AMargins.Left != 0 ? 1 : 0) | (AMargins.Top != 0 ? 2 : 0) | (AMargins.Right != 0 ? 4 : 0) |
                (AMargins.Bottom != 0 ? 8 : 0));
}

TRect FlagsToMargins(Byte AFlags)
{
    return {AFlags & 1 ? 1 : 0, AFlags & 2 ? 1 : 0, AFlags & 4 ? 1 : 0, AFlags & 8 ? 1 : 0};
}

void PaintSceneItem(TCanvas* ACanvas, TControl* AControl, IPYXSceneItem* AItem)
{
    // Declared outside the condition so that its reference keeps the item alive while the plain
    // pointer is used for painting.
    TComPtr<IPYXSceneItem> own;
    if (!AItem && SupportsObjectEx(AControl, own))
        AItem = own.Get();
    if (!AItem)
        return;
    HDC dc = ACanvas->Handle();
    int saved = SaveDC(dc);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    // Moves the origin so that the item paints from its own 0, 0: with origin 0 and Left 10 it
    // becomes -10, and the item's x of 0 lands at 10.
    SetWindowOrgEx(dc, origin.x - AControl->Left(), origin.y - AControl->Top(), nullptr);
    try {
        AItem->Paint(ACanvas);
    } catch (...) {
        // The canvas is shared with other painting, so the saved state is restored on failure as
        // well, before the exception goes on.
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

const TUnit PYXTypesUnit{"PYX.Types", nullptr, [] { GDesignDesktop = nullptr; }};

} // namespace v3
