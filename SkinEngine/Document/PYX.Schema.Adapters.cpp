/*
 * Converts single property objects to and from their XML property nodes on behalf of TPYXSchema,
 * which picks an adapter by the object's class. Rectangles and sizes fit in the node's value
 * attribute, while bitmaps and texture images go to the schema's resources under the property path
 * and leave only that path in the node. Other style resources are saved as child property nodes,
 * and the skin version decides whether they are read that way or through LoadOldFormat. The
 * adapters hold no state, so one static instance of each serves every schema.
 */
#include "SkinEngine/Document/PYX.Schema.Adapters.h"

#include <iterator>

#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.RTTI.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/NumberText.h"

namespace {

// The cast is unchecked: the object must be of the adapter's AdaptedClass or descend from it,
// which the lookup by class has to ensure.
template <class T>
T* As(TObject* AObject)
{
    return static_cast<T*>(AObject);
}
} // namespace

std::span<const TPYXSchemaClassAdapter* const> BuiltinSchemaAdapters()
{
    // Static, as are the others and the table, because the span returned and the adapter map
    // filled from it keep pointing at them after this call.
    static const TPYXSchemaRectAdapter rect;
    static const TPYXSchemaResourceAdapter resource;
    static const TPYXSchemaResourceCollectionAdapter collection;
    static const TPYXSchemaResourceColorAdapter color;
    static const TPYXSchemaResourceFontAdapter font;
    static const TPYXSchemaResourceTextureAdapter texture;
    static const TPYXSchemaBitmapAdapter bitmap;
    static const TPYXSchemaSizeAdapter size;
    static const TPYXSchemaClassAdapter* const all[] = {&rect,    &resource, &collection, &color,
                                                        &font,    &texture,  &bitmap,     &size};
    return all;
}

// --- Rectangles and sizes --------------------------------------------------------

TClass TPYXSchemaRectAdapter::AdaptedClass() const
{
    return TNUXRect::StaticClass();
}

bool TPYXSchemaRectAdapter::IsStored(TObject* AObject) const
{
    // Asked even when the schema stores all properties, so a rectangle at its default never gets a
    // node. On loading, a property without a node is not touched and keeps the value the object
    // already has.
    return As<TNUXRect>(AObject)->Value() != As<TNUXRect>(AObject)->DefaultValue();
}

void TPYXSchemaRectAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema*) const
{
    As<TNUXRect>(AObject)->SetValue(ANode->Attributes()->GetValueAsRect(SPropertyValue));
}

void TPYXSchemaRectAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema*, const UnicodeString&) const
{
    ANode->Attributes()->SetValueAsRect(SPropertyValue, As<TNUXRect>(AObject)->Value());
}

TClass TPYXSchemaSizeAdapter::AdaptedClass() const
{
    return TNUXSize::StaticClass();
}

bool TPYXSchemaSizeAdapter::IsStored(TObject* AObject) const
{
    // The same rule as for rectangles: only a size that differs from the object's own default is
    // written.
    return As<TNUXSize>(AObject)->Value() != As<TNUXSize>(AObject)->DefaultValue();
}

void TPYXSchemaSizeAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema*) const
{
    As<TNUXSize>(AObject)->SetValue(ANode->Attributes()->GetValueAsSize(SPropertyValue));
}

void TPYXSchemaSizeAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema*, const UnicodeString&) const
{
    ANode->Attributes()->SetValueAsSize(SPropertyValue, As<TNUXSize>(AObject)->Value());
}

// --- Bitmaps ---------------------------------------------------------------------

TClass TPYXSchemaBitmapAdapter::AdaptedClass() const
{
    return TBitmap::StaticClass();
}

bool TPYXSchemaBitmapAdapter::IsStored(TObject* AObject) const
{
    return !As<TBitmap>(AObject)->Empty();
}

void TPYXSchemaBitmapAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const
{
    auto* bitmap = As<TBitmap>(AObject);
    ASchema->Resources()->LoadBitmap(ANode->Attributes()->GetValue(SPropertyValue), bitmap);
    // Without a colour schema the picture stays as loaded, and an empty bitmap has nothing to
    // recolour or to pass through a stream.
    if (!ASchema->ColorSchema().IsAssigned() || bitmap->Empty())
        return;
    // This class can recolour itself, so it is changed in place and needs no round trip.
    if (auto* own = dynamic_cast<TNUXBitmap*>(bitmap)) {
        own->ApplyColorSchema(ASchema->ColorSchema());
        return;
    }
    // A plain bitmap is recoloured in a copy that goes back through its file form.
    TPYXObjectPtr<TNUXBitmap> copy(New<TNUXBitmap>());
    TMemoryStream stream;
    bitmap->SaveToStream(&stream);
    // Saving leaves the position behind the written data; the copy has to read from the start.
    stream.SetPosition(0);
    copy->LoadFromStream(&stream);
    copy->ApplyColorSchema(ASchema->ColorSchema());
    // Drops the first image, so that the stream holds nothing but the recoloured one when it is
    // read back.
    stream.Clear();
    copy->SaveToStream(&stream);
    stream.SetPosition(0);
    bitmap->LoadFromStream(&stream);
}

void TPYXSchemaBitmapAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema,
                                   const UnicodeString& APath) const
{
    // The path is the owner's name, a dot and the property name. A property Glyph of Button1 is
    // kept as "Button1.Glyph"; for the first unnamed object of a schema it is "00000001.Glyph".
    // Load hands the same text back to the resources to find the picture.
    ASchema->Resources()->SaveBitmap(APath, As<TBitmap>(AObject));
    ANode->Attributes()->SetValue(SPropertyValue, APath);
}

// --- Style resources -------------------------------------------------------------

TClass TPYXSchemaResourceAdapter::AdaptedClass() const
{
    return TNUXResource::StaticClass();
}

void TPYXSchemaResourceAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const
{
    // 420.0 itself already counts as the new form; a skin of 350.0, for example, takes the old
    // one. LoadOldFormat is virtual, so colours and fonts bring their own reading while sharing
    // this choice.
    if (ASchema->SkinVersion().IsEqualOrNewer(420, 0))
        ASchema->LoadObjectProperties(AObject, ANode);
    else
        LoadOldFormat(As<TNUXResource>(AObject), ANode, ASchema);
}

void TPYXSchemaResourceAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema,
                                     const UnicodeString&) const
{
    // The skin version is not consulted: resources are always written in the child node form, so
    // the version stored with the skin has to be 420.0 or newer for Load to choose the matching
    // branch.
    ASchema->SaveObjectProperties(AObject, ANode, UnicodeString());
}

void TPYXSchemaResourceAdapter::LoadOldFormat(TNUXResource* AResource, TNUXXMLNode* ANode,
                                              TPYXSchema* ASchema) const
{
    // A node without children leaves the resource as it was.
    if (ANode->Count() > 0)
        ASchema->LoadObjectProperties(AResource, ANode);
}

TClass TPYXSchemaResourceCollectionAdapter::AdaptedClass() const
{
    // Having an adapter of its own keeps a collection out of the general branch of
    // SaveObjectProperty: the adapter is found, its IsStored says no, and nothing is written.
    // Without it the collection's properties would be saved one by one.
    return TNUXResourceCollection::StaticClass();
}

TClass TPYXSchemaResourceColorAdapter::AdaptedClass() const
{
    return TNUXResourceColor::StaticClass();
}

void TPYXSchemaResourceColorAdapter::LoadOldFormat(TNUXResource* AResource, TNUXXMLNode* ANode, TPYXSchema*) const
{
    auto* color = static_cast<TNUXResourceColor*>(AResource);
    // A node without the attribute gives 0. The number is signed, so a colour with its top bit set
    // is stored as negative: -16777216 becomes 0xFF000000 through the cast to Cardinal, with its
    // bits unchanged. The resource, not the file, decides whether the number is read with alpha or
    // as a plain TColor.
    const Integer value = ANode->Attributes()->GetValueAsInteger(SPropertyValue, 0);
    if (color->IsAlphaSupported())
        color->SetValue(TAlphaColor(Cardinal(value)));
    else
        color->SetAsColor(TColor(value));
}

TClass TPYXSchemaResourceFontAdapter::AdaptedClass() const
{
    return TNUXResourceFont::StaticClass();
}

void TPYXSchemaResourceFontAdapter::LoadOldFormat(TNUXResource* AResource, TNUXXMLNode* ANode,
                                                  TPYXSchema* ASchema) const
{
    // Old skins hold a font either as child property nodes or as one text in the value attribute.
    // Both are gathered in a temporary font, so the resource changes once, in the final Assign.
    TPYXObjectPtr<TFont> font(New<TFont>());
    if (ANode->Count() > 0) {
        ASchema->LoadObjectProperties(font.get(), ANode);
    } else {
        UnicodeString name;
        // Zeroed so that the setters below get defined values even for a part that StringToFont
        // does not fill in.
        Integer color = 0, height = 0;
        Byte style = 0;
        StringToFont(ANode->Attributes()->GetValue(SPropertyValue), name, color, height, style);
        font->SetName(name);
        font->SetColor(TColor(color));
        font->SetHeight(height);
        // Bits past the four styles name none: kept, they would be saved as
        // numbers that no reader takes.
        font->SetStyle(TFontStyles::FromBits(style) & TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut});
        // Quality is not part of the font text but an attribute beside it. A missing one is looked
        // up as "fqDefault"; an unknown name yields a negative number, which must not be cast to
        // the enumeration and falls back to fqDefault.
        const Int64 quality = GetEnumValue(TypeInfo<TFontQuality>(),
                                           ANode->Attributes()->GetValueDef("Quality", u"fqDefault"));
        font->SetQuality(quality >= 0 ? TFontQuality(quality) : fqDefault);
    }
    AResource->Assign(font.get());
}

// --- Textures --------------------------------------------------------------------

TClass TPYXSchemaResourceTextureAdapter::AdaptedClass() const
{
    return TNUXResourceTexture::StaticClass();
}

Integer TPYXSchemaResourceTextureAdapter::IntegerOr(const TNUXXMLAttributeValue& AValue, UnicodeString& ARoom,
                                                    Integer ADefault)
{
    // Left unset on purpose: it is read only after TryStrToInt has succeeded. "12" gives 12, while
    // "12x" or an absent attribute gives ADefault.
    Integer value;
    return AValue && TryStrToInt(AValue.Get(ARoom), value) ? value : ADefault;
}

void TPYXSchemaResourceTextureAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const
{
    auto* texture = As<TNUXResourceTexture>(AObject);
    UnicodeString room;
    // Set even without a link, which clears an ID left from before. The empty ID then marks a
    // texture with its own image. This override replaces the inherited Load, so textures do not
    // depend on the skin version.
    texture->SetID(ANode->AttributeValue("link").Get(room));
    if (texture->ID().empty()) {
        texture->SetOverriden(true);
        LoadTextureImage(texture, ANode, ASchema);
    }
}

void TPYXSchemaResourceTextureAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema,
                                            const UnicodeString& APath) const
{
    auto* texture = As<TNUXResourceTexture>(AObject);
    // When all properties are stored, a linked texture is written with its image as well. Its node
    // then has no link, so loading it back gives an overridden texture.
    if (!texture->Overriden() && !ASchema->StoreAllProperties())
        ANode->Attributes()->SetValue("link", texture->ID());
    else
        SaveTextureImage(texture, ANode, ASchema, APath);
}

void TPYXSchemaResourceTextureAdapter::LoadTextureImage(TNUXResourceTexture* ATexture, TNUXXMLNode* ANode,
                                                        TPYXSchema* ASchema) const
{
    // The order fixes the indexes below: found[0] is the image path and found[1] the Scalable
    // value.
    static constexpr std::string_view names[] = {SPropertyValue, "Scalable"};
    TNUXXMLAttributeValue found[std::size(names)];
    ANode->AttributeValues(names, found);
    // Shared by both values in turn. Text from the first Get may live in it, so that text has to
    // be used up before the second Get.
    UnicodeString room;
    ASchema->Resources()->LoadImage(found[0].Get(room), ATexture->ImageSet());
    // Through the property, so a number out of range is refused by name;
    // without one, the setter takes the value "0" would give.
    if (found[1])
        TRTTI::SetPropValue(ATexture, u"Scalable", found[1].Get(room));
    else
        ATexture->SetScalable(nuxDefault);
}

void TPYXSchemaResourceTextureAdapter::SaveTextureImage(TNUXResourceTexture* ATexture, TNUXXMLNode* ANode,
                                                        TPYXSchema* ASchema, const UnicodeString& APath) const
{
    ASchema->Resources()->SaveImage(APath, ATexture->ImageSet());
    ANode->Attributes()->SetValue(SPropertyValue, APath);
    // Left out at the default, which LoadTextureImage restores when the attribute is absent. Other
    // values are written as the enumeration's number.
    if (ATexture->Scalable() != nuxDefault)
        ANode->Attributes()->SetValueAsInteger("Scalable", Integer(ATexture->Scalable()));
}
