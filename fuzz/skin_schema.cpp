// Any XML loaded through the schema into a fixed object with a property of
// every kind and every adapter, from an old and a current skin, and into a
// skin theme. A bad input may only end in an exception; what loads must
// save, load into a fresh object and save again to the same text.
#include <string>

#include "NUX/Base/NUX.Geometry.h"
#include "SkinEngine/Document/PYX.Schema.Adapters.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "fuzz/xml_input.h"
#include "platform/classes/Component.h"
#include "platform/classes/Stream.h"
#include "fuzz/fuzz_support.h"

// Runs one parsed document through two round trips: into a control, once per skin version, and
// then into a theme. Each round loads, saves to text, parses that text, loads a second object and
// compares its saved text with the first. Every load and save builds its own schema over the
// skin's resources, so the skin is what the steps of a round share. A refused first load ends that
// round quietly, while a refused second load fails a check.
DECLARE_ENUM(TFuzzAlign, faNone, faLeft, faRight)
using TFuzzOptions = TSet<TFuzzAlign>;

namespace {
class TFuzzInner : public TPersistent {
    DECLARE_CLASS(TFuzzInner, TPersistent)
public:
    Integer FDepth = 0;
};

// The object fields are created with the control and freed by its destructor; FPartner only refers
// to another component and starts null.
class TFuzzControl : public TComponent {
    DECLARE_CLASS(TFuzzControl, TComponent)
public:
    TFuzzControl() : TComponent(nullptr)
    {
        SetName(u"Fuzz");
        FTint->InitailizeDefaults(u"", TAlphaColor(0xFF000000));
    }
    ~TFuzzControl() override
    {
        // The list type is spelled out because the pointers have different classes, from which a
        // braced list could deduce no common type.
        for (TObject* o : std::initializer_list<TObject*>{FMargins, FExtent, FBitmap, FInner, FTint, FTextFont,
                                                         FBackground, FSkinFont, FSkinTexture})
            Free(o);
    }
    UnicodeString FCaption;
    Integer FCount = 0;
    Double FScale = 0;
    bool FVisible = true;
    TFuzzAlign FAlign = faLeft;
    TFuzzOptions FOptions;
    char16_t FHotKey = 0;
    Cardinal FColor = 0;
    TNUXRect* FMargins = New<TNUXRect>();
    TNUXSize* FExtent = New<TNUXSize>();
    TNUXBitmap* FBitmap = New<TNUXBitmap>();
    TFuzzInner* FInner = New<TFuzzInner>();
    TNUXResourceColor* FTint = New<TNUXResourceColor>(nullptr);
    TNUXResourceFont* FTextFont = New<TNUXResourceFont>(nullptr);
    TNUXResourceTexture* FBackground = New<TNUXResourceTexture>(nullptr);
    TPYXFont* FSkinFont = New<TPYXFont>(nullptr);
    TPYXTexture* FSkinTexture = New<TPYXTexture>(nullptr);
    TComponent* FPartner = nullptr;
};
} // namespace

IMPLEMENT_CLASS(TFuzzInner, [](TClassBuilder<TFuzzInner>& c) { c.Property(u"Depth", &TFuzzInner::FDepth).Default(0); })
IMPLEMENT_CLASS(TFuzzControl, [](TClassBuilder<TFuzzControl>& c) {
    c.Property(u"Caption", &TFuzzControl::FCaption);
    // Each default declared here equals the field's initial value, such as true for FVisible and
    // faLeft for FAlign. Keep the pairs equal: a property left out of a document because it holds
    // its default must still come out right in a fresh control.
    c.Property(u"Count", &TFuzzControl::FCount).Default(0);
    c.Property(u"Scale", &TFuzzControl::FScale);
    c.Property(u"Visible", &TFuzzControl::FVisible).Default(true);
    c.Property(u"Align", &TFuzzControl::FAlign).Default(faLeft);
    c.Property(u"Options", &TFuzzControl::FOptions).Default(TFuzzOptions{});
    c.Property(u"HotKey", &TFuzzControl::FHotKey).Default(0);
    c.Property(u"Color", &TFuzzControl::FColor).Default(0);
    c.Property(u"Margins", &TFuzzControl::FMargins);
    c.Property(u"Extent", &TFuzzControl::FExtent);
    c.Property(u"Bitmap", &TFuzzControl::FBitmap);
    c.Property(u"Inner", &TFuzzControl::FInner);
    c.Property(u"Tint", &TFuzzControl::FTint);
    c.Property(u"TextFont", &TFuzzControl::FTextFont);
    c.Property(u"Background", &TFuzzControl::FBackground);
    c.Property(u"SkinFont", &TFuzzControl::FSkinFont);
    c.Property(u"SkinTexture", &TFuzzControl::FSkinTexture);
    c.Property(u"Partner", &TFuzzControl::FPartner);
})

namespace {
// The object is written under a single top node, which the caller gets back as Nodes(0) after
// parsing the text.
std::string Saved(TFuzzControl* AControl, TPYXSkin* ASkin)
{
    TPYXSchema schema(ASkin->Resources());
    TNUXXMLDocument document;
    schema.SaveObject(AControl, document.Add("item"));
    TMemoryStream stream;
    document.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// Returns false when an Exception stops the load, which may leave the control partly filled.
// Anything thrown that is not an Exception passes through.
bool Load(TFuzzControl* AControl, TPYXSkin* ASkin, TNUXXMLNode* ANode, TPYXSkinVersion AVersion)
{
    TPYXSchema schema(ASkin->Resources());
    schema.SetSkinVersion(AVersion);
    try {
        schema.LoadObject(AControl, ANode);
        // References are resolved after the whole object is read. No other component exists here,
        // so the resolver answers null for every name.
        schema.FixupReferences([](const UnicodeString&) -> TComponent* { return nullptr; });
        return true;
    } catch (const Exception&) {
        return false;
    }
}
std::string SavedTheme(TPYXSkinTheme* ATheme, TPYXSkin* ASkin)
{
    TPYXSchema schema(ASkin->Resources());
    TNUXXMLDocument document;
    ATheme->SaveSkin(&schema, &document);
    TMemoryStream stream;
    document.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

bool LoadTheme(TPYXSkinTheme* ATheme, TPYXSkin* ASkin, TNUXXMLNode* ANode)
{
    TPYXSchema schema(ASkin->Resources());
    try {
        ATheme->LoadSkin(&schema, ANode);
        return true;
    } catch (const Exception&) {
        // A load that throws must still have ended the theme's loading state.
        Check(!ATheme->Loading());
        return false;
    }
}

void CheckTheme(TNUXXMLDocument* ADocument)
{
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    // Declared after the skin, so it is destroyed before it.
    TPYXObjectPtr<TPYXSkinTheme> theme(New<TPYXSkinTheme>(nullptr));
    if (!LoadTheme(theme.get(), skin.get(), ADocument))
        return;
    const std::string first = SavedTheme(theme.get(), skin.get());
    TNUXXMLDocument saved;
    saved.LoadFromString(first);
    TPYXObjectPtr<TPYXSkinTheme> copy(New<TPYXSkinTheme>(nullptr));
    Check(LoadTheme(copy.get(), skin.get(), &saved));
    Check(SavedTheme(copy.get(), skin.get()) == first);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer calls this once, before the first input, so the units are started when any skin is
    // created.
    StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit, &PYXGraphicsUnit});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TNUXXMLDocument document;
    if (!LoadFuzzDocument(document, data, size))
        return 0;
    for (TPYXSkinVersion version : {TPYXSkinVersion{350, 0}, TPYXSkinVersion{450, 0}}) {
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        TFuzzControl control;
        // Goes on instead of returning, so input refused as version 350 is still tried as 450 and
        // as a theme.
        if (!Load(&control, skin.get(), document.Nodes(0), version))
            continue;
        const std::string first = Saved(&control, skin.get());
        TNUXXMLDocument saved;
        saved.LoadFromString(first);
        TFuzzControl copy;
        copy.SetName(control.Name()); // a document keeps names beside the properties
        // Read as 450 on both passes, since Saved sets no version on its schema: input loaded as
        // 350 is not saved back as 350.
        Check(Load(&copy, skin.get(), saved.Nodes(0), {450, 0}));
        Check(Saved(&copy, skin.get()) == first);
    }
    // The theme takes the whole document, not its first node, and is tried even if both control
    // loads were refused.
    CheckTheme(&document);
    return 0;
}
