#include <algorithm>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSkinFormatOVK3v5Converter)

namespace {

Cardinal* PixelRow(TBitmap* ABitmap, Integer AY) { return static_cast<Cardinal*>(ABitmap->ScanLine(AY)); }

// A 32-bit copy of the bitmap; pixels without an alpha byte become opaque.
void CopyAs32Bit(TBitmap* ASource, TBitmap* ATarget)
{
    bool hadAlpha = ASource->PixelFormat() == pf32bit;
    ATarget->Assign(ASource);
    ATarget->SetPixelFormat(pf32bit);
    if (hadAlpha)
        return;
    for (Integer y = 0; y < ATarget->Height(); ++y)
        for (Integer x = 0; x < ATarget->Width(); ++x)
            PixelRow(ATarget, y)[x] |= 0xFF000000;
}

// The source rectangle stretched onto the target one, nearest neighbour:
// each target pixel takes the source pixel under its centre. Source pixels
// outside the bitmap leave the target as it is.
void StretchPixels(TBitmap* ASource, const TRect& AFrom, TBitmap* ATarget, const TRect& ATo)
{
    const Integer sw = AFrom.Right - AFrom.Left, sh = AFrom.Bottom - AFrom.Top;
    const Integer tw = ATo.Right - ATo.Left, th = ATo.Bottom - ATo.Top;
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    for (Integer y = 0; y < th; ++y) {
        Integer sy = AFrom.Top + Integer((2 * Int64(y) + 1) * sh / (2 * Int64(th)));
        Integer ty = ATo.Top + y;
        if (sy < 0 || sy >= ASource->Height() || ty < 0 || ty >= ATarget->Height())
            continue;
        const Cardinal* from = PixelRow(ASource, sy);
        Cardinal* to = PixelRow(ATarget, ty);
        for (Integer x = 0; x < tw; ++x) {
            Integer sx = AFrom.Left + Integer((2 * Int64(x) + 1) * sw / (2 * Int64(tw)));
            Integer tx = ATo.Left + x;
            if (sx >= 0 && sx < ASource->Width() && tx >= 0 && tx < ATarget->Width())
                to[tx] = from[sx];
        }
    }
}

void FillRow(TBitmap* ABitmap, Integer AY, Cardinal AArgb)
{
    for (Integer x = 0; x < ABitmap->Width(); ++x)
        PixelRow(ABitmap, AY)[x] = AArgb;
}

TBitmap* NewBitmap32(TBitmap& ABitmap, Integer AWidth, Integer AHeight)
{
    ABitmap.SetPixelFormat(pf32bit);
    ABitmap.SetSize(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y)
        FillRow(&ABitmap, y, 0);
    return &ABitmap;
}

} // namespace

void TPYXSkinFormatOVK3v5Converter::Convert()
{
    FSchema = FSkin->Resources()->LoadSchema(u"Schema");
    try {
        ConvertSchema();
    } catch (...) {
        FSkin->Resources()->SaveSchema(u"Schema", FSchema.get());
        throw;
    }
    FSkin->Resources()->SaveSchema(u"Schema", FSchema.get());
}

void TPYXSkinFormatOVK3v5Converter::ConvertSchema()
{
    TNUXXMLNode* node;
    if (FSchema->FindNode({"skin", "properties", "Menu"}, false, node))
        ConvertMenu(node);
    if (FSchema->FindNode({"skin", "forms"}, false, node))
        for (Integer i = 0; i < node->Count(); ++i)
            ConvertForm(node->Nodes(i)->Attributes()->GetValue("name"));
}

void TPYXSkinFormatOVK3v5Converter::ConvertForm(const UnicodeString& AName)
{
    std::unique_ptr<TNUXXMLDocument> document = FSkin->Resources()->LoadSchema(AName);
    if (document->Count() == 0)
        return;
    ConvertNode(document->Nodes(0));
    FSkin->Resources()->SaveSchema(AName, document.get());
}

void TPYXSkinFormatOVK3v5Converter::ConvertNode(TNUXXMLNode* ANode)
{
    TNUXXMLNode* child;
    TNUXXMLNode* texture;
    if (ANode->FindNode("properties", child) && SchemaFindProperty(child, u"Texture", texture))
        ConvertTexture(texture);
    if (ANode->FindNode("controls", child))
        for (Integer i = 0; i < child->Count(); ++i)
            ConvertControl(child->Nodes(i));
    if (ANode->FindNode("items", child))
        for (Integer i = 0; i < child->Count(); ++i)
            ConvertNode(child->Nodes(i));
}

void TPYXSkinFormatOVK3v5Converter::ConvertControl(TNUXXMLNode* AControl)
{
    if (SameText(AControl->Attributes()->GetValue("link"), u"Playlist"))
        ConvertPlaylist(AControl);
}

void TPYXSkinFormatOVK3v5Converter::ConvertTexture(TNUXXMLNode* AProperty)
{
    UnicodeString name = AProperty->Attributes()->GetValue("value");
    TNUXSkinImage image;
    FSkin->Resources()->LoadImage(name, &image);
    if (image.GetEmpty() || image.HitTestMaskMode() != htmMask || image.HitTestMaskFrameIndex() != 0)
        return;
    image.SetHitTestMaskMode(htmOpaque);
    FSkin->Resources()->SaveImage(name, &image);
}

void TPYXSkinFormatOVK3v5Converter::ConvertPlaylist(TNUXXMLNode* AControl)
{
    TNUXXMLNode* properties;
    TNUXXMLNode* resources;
    TNUXXMLNode* background;
    if (!AControl->FindNode("properties", properties) || !SchemaFindProperty(properties, u"Resources", resources) ||
        !SchemaFindProperty(resources, u"HeaderBackgroundColor", background))
        return;
    TBitmap bitmap;
    NewBitmap32(bitmap, 10, 10);
    // An alpha colour drawn over the transparent bitmap is that colour.
    Cardinal argb = Cardinal(StrToIntDef(background->Attributes()->GetValue("value"), 0));
    for (Integer y = 0; y < bitmap.Height(); ++y)
        FillRow(&bitmap, y, argb);

    TNUXXMLNode* font;
    if (SchemaFindProperty(resources, u"HeaderFont", font)) {
        std::vector<UnicodeString> fields = SplitString(font->Attributes()->GetValue("value"), u",");
        TColor color = fields.size() > 1 ? StrToIntDef(fields[1], 0) : 0;
        if (color != clNone) {
            // A system colour: red in the low byte; the pixel wants it in the third.
            Cardinal rgb = ColorToRGB(color);
            FillRow(&bitmap, bitmap.Height() - 2,
                    0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
        }
    }

    TNUXSkinImage image;
    image.LoadFromBitmap(&bitmap);
    image.SetLayout(mbslVertical);
    image.SetFrameCount(2);
    image.SetMargins({0, 0, 0, 3});
    FSkin->Resources()->SaveImage(u"Playlist.HeaderBackground", &image);
    SchemaAddProperty(resources, u"HeaderBackground", u"Playlist.HeaderBackground");
}

void TPYXSkinFormatOVK3v5Converter::ConvertMenu(TNUXXMLNode* AMenu)
{
    TNUXXMLNode* texture;
    if (!SchemaFindProperty(AMenu, u"Texture", texture))
        return;
    TBitmap stored;
    FSkin->Resources()->LoadBitmap(texture->Attributes()->GetValue("value"), &stored);
    const Integer w = stored.Width(), h = stored.Height();
    const Integer g = h == 45 ? 20 : 25;
    const Integer n = h == 65 ? 6 : 2;
    // Lower than the three rows it is cut into, or not wider than its
    // gutter: it stays as it is.
    if (stored.Empty() || h < 45 || w <= g)
        return;
    Free(texture);
    TBitmap source;
    CopyAs32Bit(&stored, &source);

    TBitmap gutter;
    NewBitmap32(gutter, 25, 20 * n);
    StretchPixels(&source, {0, 0, g, 20}, &gutter, {0, 0, 25, 20});
    StretchPixels(&source, {0, 20, g, 40}, &gutter, {0, 20, 25, 40});
    if (h == 65)
        for (Integer k = 0; k < 4; ++k)
            StretchPixels(&source, {k * g, 45, (k + 1) * g, 65}, &gutter, {0, 40 + 20 * k, 25, 60 + 20 * k});

    TBitmap body;
    NewBitmap32(body, w - g, 40);
    StretchPixels(&source, {g, 0, w, 40}, &body, {0, 0, w - g, 40});

    TBitmap separator;
    NewBitmap32(separator, w - g + 25, 5);
    StretchPixels(&source, {0, 40, g, 45}, &separator, {0, 0, 25, 5});
    StretchPixels(&source, {g, 40, w, 45}, &separator, {25, 0, w - g + 25, 5});

    auto save = [&](const char16_t* AProperty, TBitmap* ABitmap, const TRect& AMargins, Integer AFrames) {
        TNUXSkinImage image;
        image.LoadFromBitmap(ABitmap);
        image.SetLayout(mbslVertical);
        image.SetFrameCount(AFrames);
        image.SetMargins(AMargins);
        UnicodeString name = UnicodeString(u"ContextMenu.") + AProperty;
        FSkin->Resources()->SaveImage(name, &image);
        SchemaAddProperty(AMenu, AProperty, name);
    };
    save(u"TextureGutter", &gutter, {4, 4, 4, 4}, n);
    save(u"Texture", &body, {4, 4, 4, 4}, 2);
    save(u"TextureSeparator", &separator, {28, 0, 4, 0}, 1);
}

} // namespace v3
