// Skin text and cached textures, colour resources, the font and texture
// adapters, and the unit that registers them.
#include "SkinEngine/Runtime/PYX.Graphics.h"

#include <iterator>

#include "NUX/Base/NUX.Utils.RTTI.h"

namespace {
// Null except between InitializeGraphicsUnit and FinalizeGraphicsUnit. The skin text calls
// overwrite its name, colour and shadow, so no caller may count on what an earlier one left in it.
TNUXFont* SharedFont = nullptr;

// Fills the shared font from AFont and hands it back. The result stays owned by the unit and holds
// AFont's values only until the next call, so it must be used at once.
TNUXFont* PrepareSharedFont(TPYXFont* AFont)
{
    TNUXFont* font = SharedTextFont();
    // What the shared font's Assign ends in, without the two casts it tries
    // first, which fail for a skin font (a resource, not a platform font),
    // nor the casts of the target AssignTo makes.
    AFont->AssignToTextFont(font);
    return font;
}
} // namespace

TNUXFont* SharedTextFont()
{
    // Text drawn before start-up or after shutdown ends here in an exception instead of a null
    // font reaching the drawing code.
    if (!SharedFont)
        throw EInvalidOperation(u"The skin graphics unit is not started");
    return SharedFont;
}

void DrawSkinText(HDC DC, const TRect& R, const UnicodeString& AText, bool AEndEllipsis,
                  TVerticalAlignment AVertAlign, TAlignment AHorzAlign, TPYXFont* AFont)
{
    // DrawText32 takes the horizontal alignment before the vertical one, the reverse of this
    // function's own parameters.
    DrawText32(DC, R, AText, PrepareSharedFont(AFont), AHorzAlign, AVertAlign, AEndEllipsis);
}

void DrawSkinText(HDC DC, const TRect& R, const UnicodeString& AText, bool AEndEllipsis,
                  TVerticalAlignment AVertAlign, TAlignment AHorzAlign, TPYXFont* AFont, TAlphaColor AColor)
{
    TNUXFont* font = PrepareSharedFont(AFont);
    // Has to follow PrepareSharedFont, which sets AFont's own colour and would overwrite AColor.
    // The shadow stays AFont's, and AFont itself is not changed.
    font->SetAlphaColor(AColor);
    DrawText32(DC, R, AText, font, AHorzAlign, AVertAlign, AEndEllipsis);
}

void DrawSkinText(HDC DC, const TRect& R, const UnicodeString& AText, TPYXFont* AFont, const TPoint& ATextOffset,
                  Integer ADuplicateOffset)
{
    DrawText32Duplicated(DC, R, AText, ATextOffset, ADuplicateOffset, PrepareSharedFont(AFont));
}

void DrawSkinText(HDC DC, const TRect& R, const UnicodeString& AText, TPYXFont* AFont)
{
    DrawText32AtMargins(DC, R, AText, PrepareSharedFont(AFont));
}

void DrawCachedTexture(HDC DC, const TRect& R, TNUXResourceTexture* ATexture, TPYXCacheLayer*& ALayer,
                       Integer AFrameIndex)
{
    // The new layer goes back through the reference, so the caller must keep the pointer for the
    // next call and free the layer in the end.
    if (!ALayer)
        ALayer = New<TPYXCacheLayer>(R);
    // CachedFrameIndex starts at -1, so the first draw of frame 0 already counts as a change. The
    // texture itself is not compared: if its picture changes under the same index and size, the
    // layer's holder must mark it dirty.
    if (ALayer->CachedFrameIndex != AFrameIndex)
        ALayer->SetIsDirty(true);
    if (ALayer->CheckNeedUpdate(R)) {
        // Drawn at full opacity in the layer's own coordinates, hence ClientRect and not R; R
        // matters again only when the layer is blended onto DC.
        ATexture->Draw(ALayer->Handle(), ALayer->ClientRect(), AFrameIndex, Byte(255));
        ALayer->CachedFrameIndex = AFrameIndex;
        ALayer->SetIsDirty(false);
    }
    ALayer->DrawAlphaBlend(DC, R, 255, false);
}

TNUXResourceColor* CreateColorResource(TClass AResourceClass, TPersistent* AOwner, TAlphaColor ADefault)
{
    // The cast is unchecked: AResourceClass must be TNUXResourceColor or a descendant.
    auto* color = static_cast<TNUXResourceColor*>(CreateObject(AResourceClass, AOwner));
    color->InitailizeDefaults(UnicodeString(), ADefault);
    return color;
}

TNUXResourceColor* CreateGdiColorResource(TClass AResourceClass, TPersistent* AOwner, TColor ADefault)
{
    auto* color = static_cast<TNUXResourceColor*>(CreateObject(AResourceClass, AOwner));
    // ADefault's type, TColor here and TAlphaColor above, picks the InitailizeDefaults overload,
    // so changing the parameter type changes which one runs.
    color->InitailizeDefaults(UnicodeString(), ADefault);
    return color;
}

// --- Adapters ------------------------------------------------------------------------

TClass TPYXFontSchemaAdapter::AdaptedClass() const
{
    return TPYXFont::StaticClass();
}

void TPYXFontSchemaAdapter::LoadOldFormat(TNUXResource* AResource, TNUXXMLNode* ANode, TPYXSchema* ASchema) const
{
    // The base goes first because the alpha is joined below to the colour the font has by then.
    TPYXSchemaResourceFontAdapter::LoadOldFormat(AResource, ANode, ASchema);
    auto* font = static_cast<TPYXFont*>(AResource);
    const TNUXXMLAttributes* attributes = ANode->Attributes();
    // A missing attribute means opaque. Clamping comes before the cast: 300 gives 255, where a
    // bare Byte cast would give 44, and -5 gives 0.
    const auto alpha = [&](std::string_view AName) {
        return Byte(std::clamp(attributes->GetValueAsInteger(AName, 255), 0, 255));
    };
    font->SetColor(AlphaColorFromColor(font->AsColor(), alpha("ColorAlpha")));
    // Shadow() makes the shadow even when the node has none of these attributes; it then receives
    // the fallback values below.
    TPYXFontShadow* shadow = font->Shadow();
    shadow->SetColor(TColor(attributes->GetValueAsInteger("ShadowColor", Integer(clNone))));
    shadow->SetColorAlpha(alpha("ShadowColorAlpha"));
    shadow->SetBlur(attributes->GetValueAsInteger("ShadowBlur", 0));
    shadow->SetSize(attributes->GetValueAsInteger("ShadowSize", 1));
    const Integer direction = attributes->GetValueAsInteger("ShadowDirection", Integer(mzRightBottom));
    // The number is checked before it becomes an enum value, so anything outside
    // mzLeftTop..mzClient falls back to mzRightBottom, as a missing attribute does.
    shadow->SetDirection(direction >= mzLeftTop && direction <= mzClient ? TNUXMarginZone(direction) : mzRightBottom);
}

TClass TPYXTextureSchemaAdapter::AdaptedClass() const
{
    return TPYXTexture::StaticClass();
}

void TPYXTextureSchemaAdapter::LoadTextureImage(TNUXResourceTexture* ATexture, TNUXXMLNode* ANode,
                                                TPYXSchema* ASchema) const
{
    TPYXSchemaResourceTextureAdapter::LoadTextureImage(ATexture, ANode, ASchema);
    // Null when the texture shows no image set or a plain one, which has no place for these three
    // settings.
    auto* set = static_cast<TPYXTexture*>(ATexture)->ImageSetEx();
    if (!set)
        return;
    // The order here fixes the indices into found: 0 cover, 1 mask frame, 2 mask mode.
    static constexpr std::string_view names[] = {"CoverFrame", "MaskFrame", "MaskMode"};
    TNUXXMLAttributeValue found[std::size(names)];
    ANode->AttributeValues(names, found);
    UnicodeString room;
    set->SetCoverFrameIndex(IntegerOr(found[0], room, -1));
    set->SetMaskFrameIndex(IntegerOr(found[1], room, -1));
    // A mode out of range is refused by name, as the property would refuse
    // it; without one, the setter takes the value "0" would give.
    if (found[2])
        TRTTI::SetPropValue(set, u"MaskMode", found[2].Get(room));
    else
        set->SetMaskMode(tmmApplyToAll);
}

void TPYXTextureSchemaAdapter::SaveTextureImage(TNUXResourceTexture* ATexture, TNUXXMLNode* ANode,
                                                TPYXSchema* ASchema, const UnicodeString& APath) const
{
    TPYXSchemaResourceTextureAdapter::SaveTextureImage(ATexture, ANode, ASchema, APath);
    auto* texture = static_cast<TPYXTexture*>(ATexture);
    TNUXXMLAttributes* attributes = ANode->Attributes();
    // Only values that differ from what loading assumes are written. Frame 2 becomes CoverFrame=2,
    // while -1 leaves no attribute and loads as -1 again. The texture's getters return defaults
    // without an image set, so no null check is needed.
    if (texture->CoverFrameIndex() >= 0)
        attributes->SetValueAsInteger("CoverFrame", texture->CoverFrameIndex());
    if (texture->MaskFrameIndex() >= 0)
        attributes->SetValueAsInteger("MaskFrame", texture->MaskFrameIndex());
    if (texture->MaskMode() == tmmApplyToContent)
        attributes->SetValueAsInteger("MaskMode", Integer(tmmApplyToContent));
}

// --- Unit ------------------------------------------------------------------------------

namespace {
void InitializeGraphicsUnit()
{
    // Registration takes the adapters' addresses, so they are statics that outlive this function.
    static const TPYXFontSchemaAdapter fontAdapter;
    static const TPYXTextureSchemaAdapter textureAdapter;
    RegisterSchemaAdapter(&fontAdapter);
    RegisterSchemaAdapter(&textureAdapter);
    TNUXResourceClassRepository::Register(TPYXFont::StaticClass());
    TNUXResourceClassRepository::Register(TPYXTexture::StaticClass());
    SharedFont = New<TNUXFont>();
}

void FinalizeGraphicsUnit()
{
    TNUXResourceClassRepository::Unregister(TPYXTexture::StaticClass());
    TNUXResourceClassRepository::Unregister(TPYXFont::StaticClass());
    // Setting the pointer to null as well makes a late SharedTextFont call throw rather than
    // return a freed font.
    FreeAndNil(SharedFont);
}
} // namespace

const TUnit PYXGraphicsUnit = {"PYX.Graphics", &InitializeGraphicsUnit, &FinalizeGraphicsUnit};
