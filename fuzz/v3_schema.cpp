// Any bytes read as a stored skin object: the root element's "class" picks
// one of a small class set, whose properties then load from the XML. Bad
// input may only end in the XML reader's error, a property conversion's or a
// component's refusal of a name;
// what loads saves, and saving what that loads again gives the same text.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/classes/Component.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.RTTI.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Skins.h"

using namespace v3;

DECLARE_ENUM(TFuzzAlign, faLeft, faCenter, faRight)
DECLARE_ENUM(TFuzzOption, foA, foB, foC)

namespace v3 {

class TPYXFuzzInner : public TPersistent {
    DECLARE_CLASS(TPYXFuzzInner, TPersistent)
public:
    Byte FLevel = 0;
    TRect FMargins{};
};

class TPYXLayoutFuzzItem : public TComponent {
    DECLARE_CLASS(TPYXLayoutFuzzItem, TComponent)
public:
    explicit TPYXLayoutFuzzItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TPYXLayoutFuzzItem() override
    {
        Free(FGlyph);
        Free(FPicture);
        Free(FFont);
        Free(FInner);
    }
    UnicodeString FCaption;
    Integer FCount = 0;
    Int64 FBig = 0;
    Double FScale = 0;
    bool FVisible = true;
    TFuzzAlign FAlign = faLeft;
    TSet<TFuzzOption> FOptions;
    TSize FExtent{};
    TColor FColor = clNone;
    TGpColor FTint = 0;
    TNUXSkinImage* FGlyph = New<TNUXSkinImage>();
    TBitmap* FPicture = New<TBitmap>();
    TFont* FFont = New<TFont>();
    TPYXFuzzInner* FInner = New<TPYXFuzzInner>();
    TComponent* FPartner = nullptr;
};

} // namespace v3

IMPLEMENT_CLASS(TPYXFuzzInner, [](TClassBuilder<TPYXFuzzInner>& c) {
    c.Property(u"Level", &TPYXFuzzInner::FLevel).Default(0);
    c.Property(u"Margins", &TPYXFuzzInner::FMargins);
})
IMPLEMENT_CLASS(TPYXLayoutFuzzItem, [](TClassBuilder<TPYXLayoutFuzzItem>& c) {
    c.Property(u"Caption", &TPYXLayoutFuzzItem::FCaption);
    c.Property(u"Count", &TPYXLayoutFuzzItem::FCount).Default(0);
    c.Property(u"Big", &TPYXLayoutFuzzItem::FBig);
    c.Property(u"Scale", &TPYXLayoutFuzzItem::FScale);
    c.Property(u"Visible", &TPYXLayoutFuzzItem::FVisible).Default(true);
    c.Property(u"Align", &TPYXLayoutFuzzItem::FAlign).Default(faLeft);
    c.Property(u"Options", &TPYXLayoutFuzzItem::FOptions).Default(TSet<TFuzzOption>{});
    c.Property(u"Extent", &TPYXLayoutFuzzItem::FExtent);
    c.Property(u"Color", &TPYXLayoutFuzzItem::FColor).Type(TColorTypeInfo()).Default(clNone);
    c.Property(u"Tint", &TPYXLayoutFuzzItem::FTint).Type(TGpColorTypeInfo()).Default(0);
    c.Property(u"Glyph", &TPYXLayoutFuzzItem::FGlyph);
    c.Property(u"Picture", &TPYXLayoutFuzzItem::FPicture);
    c.Property(u"Font", &TPYXLayoutFuzzItem::FFont);
    c.Property(u"Inner", &TPYXLayoutFuzzItem::FInner);
    c.Property(u"Partner", &TPYXLayoutFuzzItem::FPartner);
})

namespace {
std::string SaveText(TNUXXMLDocument& ADocument)
{
    TMemoryStream stream;
    ADocument.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// Loads the document's root into a new object of its class and saves that
// object as a new document's root; nil for a class outside the set.
std::unique_ptr<TNUXXMLDocument> LoadAndSave(TNUXXMLDocument& ADocument, TPYXSkinResources& AResources)
{
    if (ADocument.Count() == 0)
        return nullptr;
    TNUXXMLNode* root = ADocument.Nodes(0);
    TClass cls;
    if (!SchemaFindClass(root, TComponent::StaticClass(), cls))
        return nullptr;
    TComponent owner(nullptr);
    auto* object = static_cast<TComponent*>(CreateObject(cls, &owner));
    TPYXSchema reader(&AResources);
    reader.LoadObject(object, root);
    reader.FixupReferences([&](const UnicodeString& AName) { return owner.FindComponent(AName); });

    auto saved = std::make_unique<TNUXXMLDocument>();
    TNUXXMLNode* node = saved->Add("item");
    node->Attributes()->Add("class", SchemaGetClassName(object));
    TPYXSchema writer(&AResources);
    writer.SaveObject(object, node);
    return saved;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartUnits({&NUXGraphicsUnit});
        RegisterClass(TPYXLayoutFuzzItem::StaticClass());
        return true;
    }();
    (void)started;
    TPYXSkinResources resources(2);
    std::unique_ptr<TNUXXMLDocument> first;
    try {
        TNUXXMLDocument input;
        input.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
        first = LoadAndSave(input, resources);
    } catch (const EACXMLDocument&) {
        return 0;
    } catch (const EPropertyConvertError&) {
        return 0;
    } catch (const ERangeError&) {
        return 0;
    } catch (const EComponentError&) {
        return 0;
    }
    if (!first)
        return 0;
    // What was saved loads without error and is saved again the same way.
    auto second = LoadAndSave(*first, resources);
    auto third = LoadAndSave(*second, resources);
    if (SaveText(*second) != SaveText(*third))
        std::abort();
    return 0;
}
