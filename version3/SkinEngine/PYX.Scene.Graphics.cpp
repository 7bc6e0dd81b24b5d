/*
 * Stores, recolours and draws skin fonts that may carry a shadow. Load reads the font and its
 * shadow colour from a schema node, then shifts both when the schema has an active coloration;
 * Save writes the current values back. The drawing functions paint the shadow before the text so
 * that the text lies on top, and DrawTextAtPoint repeats that pair of passes across the rectangle
 * for scrolling text.
 */
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Geometry.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Graphics.Text32.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXFont, [](TClassBuilder<TPYXFont>& c) {
    c.Implements<IPYXSchemaComplexProperty>();
    c.Property(u"ShadowColor", &TPYXFont::ShadowColor, &TPYXFont::SetShadowColor)
        .Type(TColorTypeInfo())
        .Default(clNone);
})

void TPYXFont::Assign(TPersistent* ASource)
{
    // A source that is not a TPYXFont has no shadow colour to give, so the present one stays.
    if (auto* source = dynamic_cast<TPYXFont*>(ASource))
        SetShadowColor(source->ShadowColor());
    inherited::Assign(ASource);
}

void TPYXFont::SetShadowColor(TColor AValue)
{
    if (AValue == FShadowColor)
        return;
    FShadowColor = AValue;
    Changed();
}

void TPYXFont::Load(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    StringToFont(ANode->Attributes()->GetValue("value"), this);
    // Save leaves the attribute out when there is no shadow, so a missing one must reset the
    // colour to clNone, even if the font had a shadow before.
    SetShadowColor(ANode->Attributes()->GetValueAsInteger("ShadowColor", clNone));
    const TPYXColorationParams& coloration = ASchema->Coloration;
    if (!coloration.Active())
        return;
    // System colours are indices, not channel values, so they are resolved to RGB before hue and
    // saturation are applied.
    TColor color = TColor(ColorToRGB(Color()));
    ApplyColorSchemaToColor(color, coloration.Hue, coloration.Saturation);
    SetColor(color);
    // clNone is a marker; recolouring it would turn "no shadow" into a real colour.
    if (TColor shadow = FShadowColor; shadow != clNone) {
        ApplyColorSchemaToColor(shadow, coloration.Hue, coloration.Saturation);
        SetShadowColor(shadow);
    }
}

void TPYXFont::Save(TNUXXMLNode* ANode, TPYXSchema*)
{
    ANode->Attributes()->SetValue("value", FontToString(this));
    if (FShadowColor != clNone)
        ANode->Attributes()->SetValueAsInteger("ShadowColor", FShadowColor);
}

void DrawTextWithShadow(HDC DC, const TRect& R, const UnicodeString& AText, TPYXFont* AFont,
                        TAlignment AHorzAlign, TVerticalAlignment AVertAlign, bool AEndEllipsis, TColor AColor)
{
    if (AFont->ShadowColor() != clNone)
        DrawText32(DC, RectOffset(R, 1, 1), AText, AFont, AHorzAlign, AVertAlign, AEndEllipsis, AFont->ShadowColor());
    DrawText32(DC, R, AText, AFont, AHorzAlign, AVertAlign, AEndEllipsis, AColor);
}

void DrawTextDuplicatedWithShadow(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& APoint,
                                  Integer AOffset, TPYXFont* AFont)
{
    if (AFont->ShadowColor() != clNone)
        DrawTextDuplicated32(DC, RectOffset(R, 1, 1), AText, APoint, AOffset, AFont, AFont->ShadowColor());
    DrawTextDuplicated32(DC, R, AText, APoint, AOffset, AFont, clDefault);
}

void DrawTextAtPoint(HDC DC, const TRect& R, const UnicodeString& AText, TPYXFont* AFont, Integer ARepeatDistance,
                     const TPoint& APoint)
{
    if (ARepeatDistance <= 0) {
        DrawTextDuplicatedWithShadow(DC, R, AText, APoint, 0, AFont);
        return;
    }
    // Copies that end left of R are skipped, so a point far outside costs
    // no more than one across R.
    TSize size;
    MeasureTextWithFont(AFont, AText, size);
    // One call covers two copies, ARepeatDistance apart, so the loop advances by twice that. Int64
    // keeps the sums from overflowing for distant points.
    const Int64 step = 2 * Int64(ARepeatDistance);
    Int64 x = APoint.X;
    // Moves by whole steps, which keeps the phase of the scroll; the extra 1 is the shadow's
    // pixel. With a distance of 100, a width of 50 and x = -1000, the sum is -849, 849 / 200 gives
    // 4 steps, and x becomes -200.
    if (x + ARepeatDistance + size.cx + 1 < 0)
        x += (-(x + ARepeatDistance + size.cx + 1) / step) * step;
    for (; x < R.Width(); x += step)
        DrawTextDuplicatedWithShadow(DC, R, AText, {Integer(x), APoint.Y}, ARepeatDistance, AFont);
}

} // namespace v3
