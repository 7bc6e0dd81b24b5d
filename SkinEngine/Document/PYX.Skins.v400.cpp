/*
 * Converts skins whose forms are XML documents by walking the "Schema" document and then the
 * layout document of each form, calling a virtual hook at each kind of node. Convert loads the
 * schema, ConvertSchema visits the menu and the forms, and ConvertControl and ConvertLayoutItem
 * recurse into nested controls and items. Work for one control class is registered in a map by
 * class name, and the generic hooks run after it. The schema pointer is shared by all hooks but is
 * set only while ConvertSchema runs. The second converter builds on this walk for the step to
 * 450.0 and then reframes two shared images.
 */
#include "SkinEngine/Document/PYX.Skins.v400.h"

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Document/ORVOSESkinPackageMerge.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXSkinConverter400)
IMPLEMENT_CLASS(TPYXSkinConverter400To450)

namespace {

constexpr const char16_t* SSkinCustoms = u"SkinCustoms";
constexpr const char16_t* SLyricsFormName = u"LyricsFrame";

bool IsPropertyNamed(TNUXXMLNode* property, std::u16string_view name)
{
    // Letter case is ignored, so "bindings" is taken for "Bindings" too.
    return SameText(property->Attributes()->GetValue("name"), name);
}

// Calls proc for each child; proc may change the child but not its siblings.
template <class Proc>
void ForEachChildNode(TNUXXMLNode* node, Proc&& proc)
{
    // A null node counts as one without children, so callers can pass the result of FindNode
    // unchecked. Count is asked again on each turn, so a child appended during the pass is visited
    // as well, while a removed one would shift the rest and make the loop skip a node.
    if (node)
        for (Integer i = 0; i < node->Count(); ++i)
            proc(node->Nodes(i));
}

} // namespace

UnicodeString SchemaPropertyValue(TNUXXMLNode* property)
{
    return property->Attributes()->GetValue(SPropertyValue);
}

UnicodeString SchemaPropertyValue(TNUXXMLNode* properties, std::u16string_view name)
{
    TNUXXMLNode* property;
    return properties && SchemaFindProperty(properties, name, property) ? SchemaPropertyValue(property)
                                                                         : UnicodeString();
}

// --- The walk ----------------------------------------------------------------------

TPYXSkinConverter400::TPYXSkinConverter400(TPYXSkin* skin) : TPYXSkinConverter(skin)
{
    skin->Files()->ReplaceExt(SkinImageExtRaviv, u".img");
    skin->Files()->ReplaceExt(u".myimgset", u".imgset");
}

void TPYXSkinConverter400::Convert()
{
    TPYXObjectPtr<TNUXXMLDocument> schema(Resources()->LoadSchema(u"Schema"));
    // FSchema only borrows the document that the local pointer holds, so it is valid during
    // ConvertSchema alone and is reset on both ways out. A hook that uses Schema() or FindForm
    // outside this window would meet a null pointer.
    FSchema = schema.get();
    try {
        ConvertSchema();
    } catch (...) {
        FSchema = nullptr;
        Resources()->SaveSchema(u"Schema", schema.get());
        throw;
    }
    FSchema = nullptr;
    Resources()->SaveSchema(u"Schema", schema.get());
}

void TPYXSkinConverter400::ConvertSchema()
{
    TNUXXMLNode* menu;
    if (FSchema->FindNode({"skin", "properties", "menu"}, menu, false))
        ConvertMenu(menu);
    TNUXXMLNode* forms;
    if (FSchema->FindNode({"skin", "forms"}, forms, false))
        ForEachChildNode(forms, [&](TNUXXMLNode* form) { ConvertForm(form); });
    // The lyrics form is added after the loop over the forms, so this pass does not convert it: it
    // is already written in the form this step leaves behind.
    AddLyricsForm();
}

void TPYXSkinConverter400::ConvertForm(TNUXXMLNode* form)
{
    TPYXObjectPtr<TNUXXMLDocument> document(Resources()->LoadSchema(form->Attributes()->GetValue("name")));
    // A form lives in two places. Its node in the schema carries the properties and is handled
    // like a control, while its layout is in a document of the same name, of which the first root
    // node is converted. A document without nodes is not saved back.
    ConvertControl(form);
    if (document->Count() > 0) {
        ConvertLayoutItem(document->Nodes(0));
        Resources()->SaveSchema(form->Attributes()->GetValue("name"), document.get());
    }
}

void TPYXSkinConverter400::ConvertControl(TNUXXMLNode* control)
{
    // The class converter runs first, so the properties, links and child controls it adds or
    // changes still go through the generic hooks below. The "properties" and "controls" nodes are
    // looked up only after it returns, because it may have replaced them.
    auto converter = FControlConverters.find(control->Attributes()->GetValue("class"));
    if (converter != FControlConverters.end())
        converter->second(control);
    TNUXXMLNode* properties = control->FindNode("properties");
    ForEachChildNode(properties, [&](TNUXXMLNode* property) { ConvertControlProperty(control, property); });
    ForEachChildNode(control->FindNode("controls"), [&](TNUXXMLNode* child) { ConvertControl(child); });
}

void TPYXSkinConverter400::ConvertControlProperty(TNUXXMLNode* control, TNUXXMLNode* property)
{
    ConvertBindings(property);
}

void TPYXSkinConverter400::ConvertLayoutItem(TNUXXMLNode* item)
{
    if (TNUXXMLNode* properties = item->FindNode("properties"))
        ConvertLayoutProperties(item, properties);
    ForEachChildNode(item->FindNode("controls"), [&](TNUXXMLNode* control) { ConvertControl(control); });
    ForEachChildNode(item->FindNode("items"), [&](TNUXXMLNode* child) { ConvertLayoutItem(child); });
}

void TPYXSkinConverter400::ConvertLayoutProperties(TNUXXMLNode* item, TNUXXMLNode* properties)
{
    ForEachChildNode(properties, [&](TNUXXMLNode* property) { ConvertLayoutProperty(item, property); });
}

void TPYXSkinConverter400::ConvertLayoutProperty(TNUXXMLNode* item, TNUXXMLNode* property)
{
    ConvertBindings(property);
}

void TPYXSkinConverter400::ConvertBindings(TNUXXMLNode* property)
{
    if (IsPropertyNamed(property, u"Bindings"))
        ForEachChildNode(property, [&](TNUXXMLNode* link) { ConvertBindingLink(link); });
}

void TPYXSkinConverter400::RegisterControlConverter(const UnicodeString& className, TControlConvertProc proc)
{
    FControlConverters[className] = std::move(proc);
}

// --- Helpers of every step ---------------------------------------------------------

void TPYXSkinConverter400::ConvertColor(TNUXXMLNode* property)
{
    // The result overwrites the plain colour in the same attribute and nothing marks it as
    // converted, so a property should pass through here once per skin, not once per step.
    Integer color = property->Attributes()->GetValueAsInteger(SPropertyValue, 0);
    property->Attributes()->SetValue(SPropertyValue, UIntToStr(AlphaColorFromColor(TColor(color), 255)));
}

TNUXXMLNode* TPYXSkinConverter400::AppendLink(TNUXXMLNode* bindings, const UnicodeString& source,
                                              const UnicodeString& sourcePin, const UnicodeString& targetPin)
{
    TNUXXMLNode* link = bindings->Add("link");
    link->Attributes()->Add("Source", source);
    link->Attributes()->Add("SourcePin", sourcePin);
    link->Attributes()->Add("TargetPin", targetPin);
    return link;
}

TNUXXMLNode* TPYXSkinConverter400::InsertLink(TNUXXMLNode* bindings, const UnicodeString& source,
                                              const UnicodeString& sourcePin, const UnicodeString& targetPin)
{
    // The link is appended and then moved, so the links already present keep their order behind
    // it.
    TNUXXMLNode* link = AppendLink(bindings, source, sourcePin, targetPin);
    link->SetIndex(0);
    return link;
}

Integer TPYXSkinConverter400::AddSkinCustomsString(const UnicodeString& fileName, const UnicodeString& text)
{
    TPYXObjectPtr<TNUXIniFile> ini(New<TNUXIniFile>());
    TMemoryStream* stream;
    if (FSkin->Files()->Find(fileName, stream))
        ini->LoadFromStream(stream);
    // Keys are tried from 1 upwards and a gap is filled first: with keys 1, 2 and 4 in use the
    // text goes under 3. A language file that is missing leaves the ini empty, so its first text
    // gets key 1.
    Integer key = 1;
    while (ini->ExistsKey(SSkinCustoms, IntToStr(key)))
        ++key;
    ini->WriteString(SSkinCustoms, IntToStr(key), text);
    // UTF-16 whatever the file was: an ANSI file could not hold the new text.
    ini->SaveToStream(FSkin->Files()->Add(fileName)->Data()->Stream());
    return key;
}

Integer TPYXSkinConverter400::AddLyricsStrings()
{
    Integer russian = AddSkinCustomsString(u"Russian.lng", u"Текст песни");
    Integer english = AddSkinCustomsString(u"English.lng", u"Lyrics Box");
    return std::max(russian, english);
}

TNUXXMLNode* TPYXSkinConverter400::FindForm(const UnicodeString& name)
{
    // The search goes through FSchema and therefore works only while ConvertSchema runs. Names are
    // compared without regard to case and the first match wins.
    TNUXXMLNode* forms;
    if (FSchema->FindNode({"skin", "forms"}, forms, false))
        for (Integer i = 0; i < forms->Count(); ++i)
            if (SameText(forms->Nodes(i)->Attributes()->GetValue("name"), name))
                return forms->Nodes(i);
    return nullptr;
}

void TPYXSkinConverter400::AddLyricsForm()
{
    // Every step runs this pass: a skin converted from 350.0 would otherwise
    // get the form and its texts three times.
    if (FindForm(SLyricsFormName))
        return;
    ORVOSEMergeSkinPackage(FSkin, u"OVK3_DEFAULT_LYRICSBOX");
    TNUXXMLNode* forms = FSchema->FindNode({"skin", "forms"}, true);
    Integer index = AddLyricsStrings();
    TNUXXMLNode* form = forms->Add("form");
    form->Attributes()->Add("master", u"ORVOMainForm");
    form->Attributes()->Add("name", SLyricsFormName);
    TNUXXMLNode* properties = form->Add("properties");
    SchemaAddProperty(properties, u"CaptionAreaHeight", Integer(30));
    // The caption is stored as a reference to a language string and not as text: an index of 3
    // gives "@Lng:3;".
    SchemaAddProperty(properties, u"DisplayName", u"@Lng:" + IntToStr(index) + u";");
    SchemaAddProperty(properties, u"InitialVisible", false);
    SchemaAddProperty(properties, u"MagnetRectOffsets", UnicodeString(u"5,5,5,5"));
    SchemaAddProperty(properties, u"RegisterInMenu", true);
    SchemaAddProperty(properties, u"SizingHitTestAreaWidth", Integer(5));
}

void TPYXSkinConverter400::LoadImage(TNUXXMLNode* property, TNUXSkinImage* image)
{
    // A null property is allowed. The image is cleared explicitly because callers may pass one
    // that still holds an earlier picture.
    UnicodeString name = property ? SchemaPropertyValue(property) : UnicodeString();
    if (name.empty())
        image->Clear();
    else
        Resources()->LoadImage(name, image);
}

// --- 400.0 to 450.0 ----------------------------------------------------------------

TPYXSkinConverter400To450::TPYXSkinConverter400To450(TPYXSkin* skin) : TPYXSkinConverter400(skin)
{
    // The procedures capture this object and are kept in its own map, so they do not outlive it.
    // Both scroll bar classes share one conversion, as their thumb properties have the same names.
    RegisterControlConverter(u"SearchEdit", [this](TNUXXMLNode* control) { ConvertSearchEdit(control); });
    RegisterControlConverter(u"SpectrumDisplay", [this](TNUXXMLNode* control) { ConvertSpectrumDisplay(control); });
    RegisterControlConverter(u"ScrollBarHorizontal", [this](TNUXXMLNode* control) { ConvertScrollBar(control); });
    RegisterControlConverter(u"ScrollBarVertical", [this](TNUXXMLNode* control) { ConvertScrollBar(control); });
}

void TPYXSkinConverter400To450::Convert()
{
    TPYXSkinConverter400::Convert();
    // One image object serves both strips in turn, each load replacing the picture saved just
    // before. The forms are finished by now, so a failure here leaves the converted schema already
    // saved.
    TNUXSkinImage image;
    Resources()->LoadImage(u"TrayIcons", &image);
    image.SetLayout(ilHorizontal);
    image.SetFrameCount(4);
    Resources()->SaveImage(u"TrayIcons", &image);

    // Menu images are taken as square, so the height gives the frame width: a strip 160 wide and
    // 16 high becomes 160 / 16 = 10 frames. The division drops a remainder, so 100 by 16 gives 6.
    Resources()->LoadImage(u"MenuImages", &image);
    image.SetLayout(ilHorizontal);
    // An empty image has no height: it asks for no frames, which the image makes 1.
    image.SetFrameCount(image.Height() > 0 ? image.Width() / image.Height() : 0);
    Resources()->SaveImage(u"MenuImages", &image);
}

void TPYXSkinConverter400To450::ConvertControl(TNUXXMLNode* control)
{
    // The base method reaches nested controls through this same override, so a link at any depth
    // sets the flag. The flag is only ever raised here; ConvertForm lowers it.
    TPYXSkinConverter400::ConvertControl(control);
    if (control->Attributes()->Contains("link"))
        FHasLinkedControl = true;
}

void TPYXSkinConverter400To450::ConvertForm(TNUXXMLNode* form)
{
    // One converter serves all forms, so without this reset a linked control in one form would
    // register every later form as well. The form's own node also passes through ConvertControl,
    // so a "link" on it counts too.
    FHasLinkedControl = false;
    TPYXSkinConverter400::ConvertForm(form);
    if (FHasLinkedControl)
        if (TNUXXMLNode* properties = form->FindNode("properties"))
            SchemaAddProperty(properties, u"RegisterInMenu", true);
}

void TPYXSkinConverter400To450::ConvertScrollBar(TNUXXMLNode* control)
{
    TNUXXMLNode* properties = control->FindNode("properties");
    TNUXXMLNode *offsets, *thumb;
    if (!properties || !SchemaFindProperty(properties, u"SkinThumbOffsets", offsets) ||
        !SchemaFindProperty(properties, u"SkinThumb", thumb))
        return;
    TNUXSkinImage image;
    LoadImage(thumb, &image);
    if (image.Empty())
        return;
    // The thumb's offsets move from the control into the picture. The picture is saved under its
    // own name, so when several scroll bars use the same one, the offsets of the last converted
    // stay.
    image.SetContentOffsets(offsets->Attributes()->GetValueAsRect(SPropertyValue));
    Resources()->SaveImage(SchemaPropertyValue(thumb), &image);
}

void TPYXSkinConverter400To450::ConvertSearchEdit(TNUXXMLNode* control)
{
    TNUXXMLNode* properties = control->FindNode("properties");
    TNUXXMLNode *skin, *color;
    if (!properties || !SchemaFindProperty(properties, u"Skin", skin) ||
        !SchemaFindProperty(properties, u"Color", color))
        return;
    TNUXSkinImage image;
    LoadImage(skin, &image);
    // The colour is replaced only when the picture really loads with content; an edit whose skin
    // is unnamed or empty keeps its own colour.
    if (!image.Empty())
        color->Attributes()->SetValue(SPropertyValue, u"0");
}

void TPYXSkinConverter400To450::ConvertSpectrumDisplay(TNUXXMLNode* control)
{
    TNUXXMLNode* properties = control->FindNode("properties");
    if (!properties)
        return;
    TNUXXMLNode* property;
    for (const char16_t* name : {u"Color", u"PeakColor"})
        if (SchemaFindProperty(properties, name, property))
            ConvertColor(property);
    // Removing a property is possible here because class converters run before ConvertControl
    // starts its loop over the properties; inside that loop it would make the next property be
    // skipped.
    if (SchemaFindProperty(properties, u"PopupMenu", property))
        Free(property);
    // A single link without pins was the old way to show the visualization.
    if (SchemaFindProperty(properties, u"Bindings", property) && property->Count() == 1) {
        TNUXXMLNode* link = property->Nodes(0);
        // Both pins must be empty, so a link that names either one is kept as it is. The new link
        // is in place before the generic pass and is therefore seen by ConvertBindingLink like the
        // others.
        if (link->Attributes()->GetValue("TargetPin").empty() && link->Attributes()->GetValue("SourcePin").empty()) {
            Free(link);
            AppendLink(property, u"prvVisual", u"DisplayValue", u"DisplayValue");
        }
    }
}

const TUnit PYXSkinsV400Unit{"PYX.Skins.v400",
                             [] { SkinManager()->Converters()->Add(ConverterClass<TPYXSkinConverter400To450>()); },
                             nullptr};
