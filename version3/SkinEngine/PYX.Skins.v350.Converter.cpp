/*
 * Lifts a skin by rewriting its schema documents and the images they name. The main schema is
 * loaded once and held while its menu is converted and its list of forms is walked; each form is a
 * document of its own, loaded, changed and saved in turn. Within a form the walk looks for
 * textures and playlist controls. New pictures are stored in the skin's resources before the
 * property naming them is added.
 */
#include <algorithm>
#include <optional>

#include "Common/Common.MenuTexture350.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSkinFormatOVK3v5Converter)

namespace {

// The row is read as 32-bit pixels, so the bitmap must already be pf32bit; both callers set that
// format first.
Cardinal* PixelRow(TBitmap* ABitmap, Integer AY) { return static_cast<Cardinal*>(ABitmap->ScanLine(AY)); }

// The stored bitmap's pixels; those without an alpha byte become opaque.
TArgbPicture BitmapPixels(TBitmap* ABitmap)
{
    TBitmap copy;
    copy.Assign(ABitmap);
    copy.SetPixelFormat(pf32bit);
    // Asked of the source, since the copy is 32-bit by now. For a 24-bit source the pixel
    // 0x00102030 becomes 0xFF102030; a 32-bit source keeps its alpha.
    const bool hadAlpha = ABitmap->PixelFormat() == pf32bit;
    TArgbPicture picture(copy.Width(), copy.Height());
    for (Integer y = 0; y < picture.Height; ++y)
        for (Integer x = 0; x < picture.Width; ++x)
            picture.At(x, y) = PixelRow(&copy, y)[x] | (hadAlpha ? 0 : 0xFF000000);
    return picture;
}

// A vertical skin image of the pixels, as the editor stores them.
void SaveImage(TPYXSkinResources* AResources, const UnicodeString& AName, const TArgbPicture& APicture,
               const TRect& AMargins, Integer AFrames)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(APicture.Width, APicture.Height);
    // Copied row by row through ScanLine, so the result does not depend on the order in which the
    // bitmap keeps its rows in memory.
    for (Integer y = 0; y < APicture.Height; ++y)
        std::copy_n(&APicture.Pixels[size_t(y) * size_t(APicture.Width)], APicture.Width, PixelRow(&bitmap, y));
    TNUXSkinImage image;
    image.LoadFromBitmap(&bitmap);
    image.SetLayout(mbslVertical);
    image.SetFrameCount(AFrames);
    image.SetMargins(AMargins);
    AResources->SaveImage(AName, &image);
}

} // namespace

// The walk over the documents stays this generation's: version 4's step
// walks through its 400.0 base, which also renames ".raviv" and its links.
void TPYXSkinFormatOVK3v5Converter::Convert()
{
    FSchema = FSkin->Resources()->LoadSchema(u"Schema");
    try {
        ConvertSchema();
    } catch (...) {
        // Written back on failure too, so that the menu properties changed so far stay together
        // with the images already stored; the exception then goes on to the caller.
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

// Only "items" are walked recursively. Children of "controls" go to ConvertControl, which looks at
// the playlist link and descends no further.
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
    // Only a mask taken from frame 0 is replaced. Images with another mode or another mask frame
    // are not saved again.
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
    // An alpha colour drawn over the transparent bitmap is that colour.
    const Cardinal argb = Cardinal(StrToIntDef(background->Attributes()->GetValue("value"), 0));
    // The font's system colour is resolved and "none" draws nothing, where
    // version 4's converter takes the colour as it is stored.
    std::optional<Cardinal> line;
    TNUXXMLNode* font;
    if (SchemaFindProperty(resources, u"HeaderFont", font)) {
        std::vector<UnicodeString> fields = SplitString(font->Attributes()->GetValue("value"), u",");
        // The colour is the second comma-separated field of the font. A missing or unreadable
        // field counts as 0, which is black, so a line is still drawn.
        TColor color = fields.size() > 1 ? StrToIntDef(fields[1], 0) : 0;
        if (color != clNone) {
            // Red in the low byte; the pixel wants it in the third.
            Cardinal rgb = ColorToRGB(color);
            // For example 0x00332211, with red 0x11, becomes 0xFF112233.
            line = 0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
        }
    }
    // Stored as two frames, one above the other, with a bottom margin of 3.
    SaveImage(FSkin->Resources(), u"Playlist.HeaderBackground", PlaylistHeaderBackground350(argb, line), {0, 0, 0, 3},
              2);
    // The old HeaderBackgroundColor property stays; the new one is added beside it.
    SchemaAddProperty(resources, u"HeaderBackground", u"Playlist.HeaderBackground");
}

void TPYXSkinFormatOVK3v5Converter::ConvertMenu(TNUXXMLNode* AMenu)
{
    TNUXXMLNode* texture;
    if (!SchemaFindProperty(AMenu, u"Texture", texture))
        return;
    TBitmap stored;
    FSkin->Resources()->LoadBitmap(texture->Attributes()->GetValue("value"), &stored);
    if (stored.Empty())
        return;
    // The cutting is done before the menu node changes, so a texture that yields no parts leaves
    // the menu as it was.
    const std::vector<TMenuTexturePart> parts = CutMenuTexture350(BitmapPixels(&stored));
    if (parts.empty())
        return;
    // The node is gone after this and must not be read again; its value was needed only for
    // loading the bitmap above.
    Free(texture);
    for (const TMenuTexturePart& part : parts) {
        // The part's property name serves twice: it names the new menu property and, behind
        // "ContextMenu.", the image that property refers to.
        const UnicodeString name = UnicodeString(u"ContextMenu.") + part.Property;
        SaveImage(FSkin->Resources(), name, part.Picture, part.Margins, part.Frames);
        SchemaAddProperty(AMenu, part.Property, name);
    }
}

} // namespace v3
