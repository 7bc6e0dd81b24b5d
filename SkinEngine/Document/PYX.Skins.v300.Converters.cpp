/*
 * Turns an old INI skin into XML schemas: one for the styles and forms, and one for the layout of
 * each form that has an old layout file. Convert loads Main.ini, lets PrepareConfig adjust its
 * keys, builds the main schema and then converts the layouts. ConvertLayoutNode walks an old
 * layout recursively, and at containers ConvertObjects adds the controls whose "Parents" entry
 * names that container. The configuration, the schema and the list of unplaced objects are shared
 * by the methods for one run of Convert. Old layout files are removed as they are read, which
 * makes the order of the steps matter.
 */
#include "SkinEngine/Document/PYX.Skins.v300.Converters.h"

#include <algorithm>
#include <cstring>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Document/PYX.Skins.v300.Bitmaps.h"
#include "SkinEngine/Document/PYX.Skins.v300.Objects.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVK3v2Converter)

namespace {

// Old file names and the forms they become, in the order they are converted.
const std::pair<const char16_t*, const char16_t*> IniLayoutForms[] = {
    {u"MainFrame", u"ORVOMainForm"}, {u"PlaylistFrame", u"PlaylistFrame"},   {u"EqualizerFrame", u"EqualizerFrame"},
    {u"DropWheel", u"DropWheel"},    {u"QFI", u"QFI"},                       {u"TrayControl", u"TrayControl"},
    {u"TrayControlFlow", u"TrayControlFlow"}};

// Indexed by the old alignment number, so the order is fixed: 0 is left, 1 right and 2 centred.
const char16_t* const IniAlignmentNames[] = {u"taLeftJustify", u"taRightJustify", u"taCenter"};

// The values index IniLayoutKindClasses, so a new kind needs its class name at the same position
// there.
enum class TIniLayoutKind { Item, Container, Texture, TabControl, Site, DockSite, PlaylistSite };

// Two kinds have no class of their own: a TabControl is written as a Container and a PlaylistSite
// as an Item. They differ in what ConvertLayoutNode puts inside them.
const char16_t* const IniLayoutKindClasses[] = {u"Item", u"Container", u"Texture", u"Container",
                                                 u"Site", u"DockSite",  u"Item"};

// These two frames are forms of their own, unless the skin is in all-in-one mode, where they
// become part of the main form.
bool IsIniDockedFormName(std::u16string_view name)
{
    return SameText(name, u"PlaylistFrame") || SameText(name, u"EqualizerFrame");
}

TIniLayoutKind IniLayoutKindOf(TNUXXMLNode* node, bool allInOne)
{
    // The class decides first, and the name matters just for dock sites. A dock site named
    // "PlaylistFrame" is an Item in all-in-one mode and a DockSite otherwise, while one with an
    // unlisted name is a plain Site. An unknown class becomes an Item.
    UnicodeString className = node->Attributes()->GetValue("class");
    UnicodeString name = node->Attributes()->GetValue("name");
    if (SameText(className, u"TORVOLayoutContainerItem"))
        return TIniLayoutKind::Container;
    if (SameText(className, u"TORVOLayoutTextureItem"))
        return TIniLayoutKind::Texture;
    if (!SameText(className, u"TORVOLayoutDockSiteItem"))
        return TIniLayoutKind::Item;
    if (SameText(name, u"TabCtrl"))
        return TIniLayoutKind::TabControl;
    if (SameText(name, u"Container"))
        return TIniLayoutKind::PlaylistSite;
    if (IsIniDockedFormName(name))
        return allInOne ? TIniLayoutKind::Item : TIniLayoutKind::DockSite;
    return TIniLayoutKind::Site;
}

// Every character an identifier cannot hold, as the old editor allowed them.
const char16_t IniNameInvalidChars[] = u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D\u00AB\u00BB' \r\n\t_";

UnicodeString IniAlignmentName(Integer value)
{
    // A number outside 0 to 2 falls back to left alignment instead of reading past the table.
    return IniAlignmentNames[value >= 0 && value <= 2 ? value : 0];
}

TNUXXMLNode* AddIniLink(TNUXXMLNode* properties, const UnicodeString& source, const UnicodeString& sourcePin,
                        const UnicodeString& targetPin)
{
    // The "bindings" node is found or added, so several links of one control gather in the same
    // node. Empty pins are left out, and the link is returned so that the caller can add an
    // expression to it.
    TNUXXMLNode* link = SchemaFindOrAddProperty(properties, u"bindings")->Add("link");
    link->Attributes()->Add("Source", source);
    if (!sourcePin.empty())
        link->Attributes()->Add("SourcePin", sourcePin);
    if (!targetPin.empty())
        link->Attributes()->Add("TargetPin", targetPin);
    return link;
}

void CopyIniAttribute(TNUXXMLNode* node, TNUXXMLNode* properties, std::string_view attribute,
                      const UnicodeString& property)
{
    // A missing attribute adds no property, which is different from adding an empty one.
    UnicodeString value;
    if (node->Attributes()->GetValue(attribute, value))
        SchemaAddProperty(properties, property, value);
}

} // namespace

TPYXSkinFormatOVK3v2Converter::TPYXSkinFormatOVK3v2Converter(TPYXSkin* skin) : TPYXSkinConverter(skin)
{
    // Done on construction, because the methods below look images up by their name + ".img" and
    // would miss files that still have an older extension.
    skin->Files()->ReplaceExt(SkinImageExtRaviv, u".img");
    skin->Files()->ReplaceExt(u".myimgset", u".imgset");
}

TPYXSkinFormatOVK3v2Converter::~TPYXSkinFormatOVK3v2Converter() = default;

void TPYXSkinFormatOVK3v2Converter::Convert()
{
    // BuildSchema later finds these nodes by their paths, so the names here and there have to
    // agree.
    FSchema = std::make_unique<TNUXXMLDocument>();
    TNUXXMLNode* root = FSchema->Add("skin");
    root->Add("forms");
    TNUXXMLNode* properties = root->Add("properties");
    properties->Add("blur");
    properties->Add("menu");
    properties->Add("hint");

    FConfig.reset(New<TNUXIniFile>());
    TMemoryStream* stream;
    // Without Main.ini the configuration stays empty, and the conversion goes on with the default
    // values given at the reads.
    if (FSkin->Files()->Find(u"Main.ini", stream))
        FConfig->LoadFromStream(stream);
    FSkin->Files()->Remove(u"Main.ini");
    // A failure drops the state of this run before the exception goes on, so the converter holds
    // no half-built schema. Changes already made to the skin's files stay.
    try {
        PrepareConfig();
        BuildSchema();
        // The main form has to come first. In all-in-one mode it takes in the playlist and
        // equalizer layouts, and LoadOldLayout removes their files, so their own turn then finds
        // nothing and writes no schema.
        for (const auto& [oldName, formName] : IniLayoutForms)
            ConvertLayout(oldName, formName);
    } catch (...) {
        FConfig.reset();
        FSchema.reset();
        ForgetChildren();
        throw;
    }
    FConfig.reset();
    // Saved last, when the layouts have been converted without an exception.
    FSkin->Resources()->SaveSchema(u"Schema", FSchema.get());
    FSchema.reset();
    ForgetChildren();
}

void TPYXSkinFormatOVK3v2Converter::ForgetChildren()
{
    // The flag goes together with the list: left set, it would make a later run see no objects,
    // because ConvertObjects would not read "Parents" again.
    FChildren.clear();
    FChildrenLoaded = false;
}

void TPYXSkinFormatOVK3v2Converter::PrepareConfig()
{
    // The file gets the name that IniLayoutForms and AddEqualizerPlacement look for. The section
    // gets the form's name, because AddForm uses one name for both the form and its section.
    FSkin->Files()->Rename(u"EqFrame.xml", u"EqualizerFrame.xml");
    FConfig->RenameSection(u"MainFrame", u"ORVOMainForm");
}

// --- Helpers -----------------------------------------------------------------------

void TPYXSkinFormatOVK3v2Converter::CopyKey(TNUXXMLNode* node, const UnicodeString& section, const UnicodeString& key,
                                            const UnicodeString& property)
{
    // A missing key adds no property, so callers that need a fallback test ExistsKey first.
    UnicodeString value;
    if (FConfig->ReadStringEx(section, key, value))
        SchemaAddProperty(node, property, value);
}

void TPYXSkinFormatOVK3v2Converter::RenameImage(TNUXXMLNode* node, const UnicodeString& property,
                                                const UnicodeString& from, const UnicodeString& to)
{
    // The property is written whether or not there was a file to rename. From here on the image is
    // known by its new name, so code that needs the old one has to run earlier. With from and to
    // equal, the call just adds the property.
    FSkin->Files()->Rename(from + u".img", to + u".img");
    SchemaAddProperty(node, property, to);
}

TSize TPYXSkinFormatOVK3v2Converter::ImageFrameSize(const UnicodeString& name)
{
    // The size of a single frame, not of the whole picture.
    TNUXSkinImage image;
    FSkin->Resources()->LoadImage(name, &image);
    return image.FrameSize();
}

void TPYXSkinFormatOVK3v2Converter::ApplyStarsImage(const UnicodeString& name)
{
    // Makes sure that a rating image is there and has its frames. A skin without one gets the
    // built-in image, added as it is. An image that counts as a single frame is divided into 4 and
    // saved again, and one with more frames is kept.
    Integer index;
    if (!FSkin->Files()->Find(name + u".img", index)) {
        AddIniResourceFile(FSkin, u"DEFAULT-STARS", name + u".img");
        return;
    }
    TNUXSkinImage image;
    FSkin->Resources()->LoadImage(name, &image);
    if (image.FrameCount() == 1) {
        image.SetFrameCount(4);
        FSkin->Resources()->SaveImage(name, &image);
    }
}

std::unique_ptr<TNUXXMLDocument> TPYXSkinFormatOVK3v2Converter::LoadOldLayout(const UnicodeString& name)
{
    // The stream belongs to the skin's file, so it is parsed in full before the file is removed.
    // Each layout can therefore be taken once, and a second request for the same name returns
    // null.
    TMemoryStream* stream;
    if (!FSkin->Files()->Find(name + u".xml", stream))
        return nullptr;
    auto document = std::make_unique<TNUXXMLDocument>();
    document->SetValidation(false);
    // Old layouts are read with Windows code page 1251 as the given encoding, and without
    // validation.
    document->LoadFromStream(stream, TNUXXMLEncoding(mxeWindows, 1251));
    FSkin->Files()->Remove(name + u".xml");
    return document;
}

// --- Schema ------------------------------------------------------------------------

void TPYXSkinFormatOVK3v2Converter::BuildSchema()
{
    // Runs before the layouts are converted: AddEqualizerPlacement needs the old equalizer layout,
    // and image sizes are read here under their old names.
    AddIniResourceFile(FSkin, u"DEFAULT_FLOATARROW", u"FloatArrow.img");
    AddIniResourceFile(FSkin, u"DEFAULT_FLOATARROW_VERT", u"FloatArrowVert.img");
    ConvertMenuStyle(FSchema->FindNode({"skin", "properties", "menu"}, true));
    ConvertHintStyle(FSchema->FindNode({"skin", "properties", "hint"}, true));

    TNUXXMLNode* blur = FSchema->FindNode({"skin", "properties", "blur"}, true);
    // Both properties are written even when the keys are missing, with blur off and a sensitivity
    // of 128.
    SchemaAddProperty(blur, u"Enabled", FConfig->ReadBool(u"FILE", u"Blur", false));
    SchemaAddProperty(blur, u"MaskSensitivity", FConfig->ReadInteger(u"FILE", u"BlurMaskSensitivity", 128));

    TNUXXMLNode* forms = FSchema->FindNode({"skin", "forms"}, true);
    AddForm(forms, u"ORVOMainForm");
    AddForm(forms, u"QFI");
    AddForm(forms, u"DropWheel");
    // In all-in-one mode the two frames are embedded in the main form's layout, so they get no
    // forms of their own. Otherwise the main form is their master.
    if (!AllInOneMode()) {
        AddForm(forms, u"PlaylistFrame", u"ORVOMainForm");
        AddForm(forms, u"EqualizerFrame", u"ORVOMainForm");
    }
    AddForm(forms, u"TrayControl");
    AddForm(forms, u"TrayControlFlow", u"TrayControl");
}

void TPYXSkinFormatOVK3v2Converter::AddForm(TNUXXMLNode* forms, const UnicodeString& name,
                                            const UnicodeString& master)
{
    // The form's name is also the section its keys are read from. A form without a master has no
    // such attribute.
    TNUXXMLNode* form = forms->Add("form");
    form->Attributes()->Add("name", name);
    if (!master.empty())
        form->Attributes()->Add("master", master);
    TNUXXMLNode* properties = form->Add("properties");
    CopyKey(properties, name, u"MagnetRectOffsets");
    CopyKey(properties, name, u"SizingHitTestAreaWidth");
    if (name == u"EqualizerFrame")
        AddEqualizerPlacement(properties);
    else if (name == u"TrayControlFlow")
        AddTrayPlacement(properties);
}

void TPYXSkinFormatOVK3v2Converter::AddEqualizerPlacement(TNUXXMLNode* properties)
{
    // The Top value of "Extends" chooses the case. Below -1 it is a distance that the EQ image
    // overlaps, -1 asks for centring, and other values are used as margins directly.
    TRect margins = FConfig->ReadRect(u"EquaForm", u"Extends");
    // The old rectangle holds left and right the other way round from the new margins.
    std::swap(margins.Left, margins.Right);
    Integer value = 2;
    if (margins.Top < -1) {
        value = 1;
        // With an EQ frame 116 high and a Top of -20 this gives 96. If the layout's first item is
        // EQ, its vertical margins are added: 2 above and 3 below make 101.
        Integer top = ImageFrameSize(u"EQ").cy - std::abs(margins.Top);
        // The old equalizer layout is still in the skin here: forms convert later.
        TMemoryStream* stream;
        if (FSkin->Files()->Find(u"EqualizerFrame.xml", stream)) {
            TNUXXMLDocument layout;
            layout.SetValidation(false);
            layout.LoadFromStream(stream, TNUXXMLEncoding(mxeWindows, 1251));
            // A layout without a root, or a root without children, gives null and leaves the
            // height as computed.
            TNUXXMLNode* first = layout.Count() > 0 && layout.Nodes(0)->Count() > 0 ? layout.Nodes(0)->Nodes(0) : nullptr;
            if (first && first->Attributes()->GetValue("Name") == u"EQ") {
                TRect alignMargins = first->Attributes()->GetValueAsRect("AlignMargins");
                top += alignMargins.Top + alignMargins.Bottom;
            }
        }
        // The left, right and bottom margins of the old rectangle are dropped in this case.
        margins = TRect{0, top, 0, 0};
    } else if (margins.Top == -1) {
        // Centres the equalizer against the client and dock images together: frames 200 and 40
        // high with an EQ of 116 give (200 + 40 - 116) / 2 = 62.
        margins.Top = (ImageFrameSize(u"MainClient").cy + ImageFrameSize(u"MainDock").cy - ImageFrameSize(u"EQ").cy) / 2;
    }
    TNUXXMLNode* placement = SchemaAddProperty(properties, u"Placement", value);
    placement->Attributes()->SetValueAsRect("margins", margins);
}

void TPYXSkinFormatOVK3v2Converter::AddTrayPlacement(TNUXXMLNode* properties)
{
    // The indent is taken off the top and bottom offsets: an offset of 5 with the default indent
    // of 2 leaves a margin of 3. The left and right offsets are not used.
    TRect offsets = FConfig->ReadRect(u"TrayControl", u"MagnetRectOffsets");
    Integer indent = FConfig->ReadInteger(u"TCCTRL", u"Indent", 2);
    TNUXXMLNode* placement = SchemaAddProperty(properties, u"Placement", Integer(1));
    placement->Attributes()->SetValueAsRect("margins", TRect{0, offsets.Top - indent, 0, offsets.Bottom - indent});
}

void TPYXSkinFormatOVK3v2Converter::ConvertHintStyle(TNUXXMLNode* hint)
{
    CopyKey(hint, u"Fonts", u"InfoBorderColor", u"ColorBorder");
    CopyKey(hint, u"Fonts", u"InfoHintColor", u"ColorContent1");
    CopyKey(hint, u"Fonts", u"HintColor", u"ColorContent2");
    CopyKey(hint, u"Fonts", u"HintText", u"ColorText");
}

void TPYXSkinFormatOVK3v2Converter::ConvertMenuStyle(TNUXXMLNode* menu)
{
    const char16_t* fonts = u"Fonts";
    // The image list keeps its ".bmp" form, unlike the images that RenameImage handles.
    FSkin->Files()->Rename(u"ImgList.bmp", u"MenuImages.bmp");
    CopyKey(menu, fonts, u"MenuFont", u"Font");
    // Both border colours are written in either case. Without the first key, the system's menu bar
    // colour is resolved to a plain RGB value at conversion time.
    if (FConfig->ExistsKey(fonts, u"BorderColor"))
        CopyKey(menu, fonts, u"BorderColor", u"ColorBorder1");
    else
        SchemaAddProperty(menu, u"ColorBorder1", Integer(ColorToRGB(clMenuBar)));
    if (FConfig->ExistsKey(fonts, u"BorderColor2"))
        CopyKey(menu, fonts, u"BorderColor2", u"ColorBorder2");
    else
        SchemaAddProperty(menu, u"ColorBorder2", Integer(16777215));
    SchemaAddProperty(menu, u"Texture", UnicodeString(u"Menu"));

    // The two state fonts share the name and height of MenuFont and bring their own colour and
    // style. Without those keys, colour and style are 0 and not those of MenuFont.
    UnicodeString fontName;
    Integer fontColor = 0, fontHeight = 0;
    Byte fontStyle = 0;
    FConfig->ReadFont(fonts, u"MenuFont", fontName, fontColor, fontHeight, fontStyle);
    auto addStateFont = [&](const UnicodeString& property, const UnicodeString& colorKey,
                            const UnicodeString& styleKey) {
        Integer color = FConfig->ReadInteger(fonts, colorKey, 0);
        Byte style = Byte(FConfig->ReadInteger(fonts, styleKey, 0));
        SchemaAddProperty(menu, property, FontToString(fontName, color, fontHeight, style));
    };
    addStateFont(u"FontSelected", u"MenuFont_Sel", u"MenuFont_SelStyle");
    addStateFont(u"FontDisabled", u"MenuFont_Disabled", u"MenuFont_DisabledStyle");

    CopyKey(menu, fonts, u"BMColorBorder", u"ColorListBorder");
    // One old colour fills both row colours, so the rows of the list look alike.
    CopyKey(menu, fonts, u"BMColorContent", u"ColorListRow1");
    CopyKey(menu, fonts, u"BMColorContent", u"ColorListRow2");
    CopyKey(menu, fonts, u"BMColorFont", u"ColorListText");
    // The selection colour comes from BMColorSelection, else from BMSelectionColor, else from the
    // content colour made a tenth darker. The result is written back to the configuration so that
    // the two CopyKey calls below find it.
    if (!FConfig->ExistsKey(fonts, u"BMColorSelection")) {
        Integer content = FConfig->ReadColor(fonts, u"BMColorContent", Integer(clDefault));
        Integer rgb = Integer(ColorToRGB(TColor(content)));
        // The fraction is cut off: a channel of 255 gives 229.5 and becomes 229. The channels are
        // separated first and shifted back into place afterwards.
        auto darker = [](Integer channel) { return Integer(channel * 0.9); };
        Integer shaded = darker(rgb & 0xFF) | darker((rgb >> 8) & 0xFF) << 8 | darker((rgb >> 16) & 0xFF) << 16;
        FConfig->WriteColor(fonts, u"BMColorSelection", FConfig->ReadColor(fonts, u"BMSelectionColor", shaded));
    }
    CopyKey(menu, fonts, u"BMColorSelection", u"ColorListSelection");
    CopyKey(menu, fonts, u"BMColorSelection", u"ColorListSelectionHot");
}

// --- Layouts -----------------------------------------------------------------------

void TPYXSkinFormatOVK3v2Converter::ConvertLayout(const UnicodeString& oldName, const UnicodeString& formName)
{
    // Without an old layout, or with an empty one, no schema is saved for the form.
    std::unique_ptr<TNUXXMLDocument> old = LoadOldLayout(oldName);
    if (!old || old->Count() == 0)
        return;
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("item");
    ConvertLayoutNode(old->Nodes(0), root);
    // The prefix test covers both TrayControl and TrayControlFlow.
    if (formName == u"ORVOMainForm" && AllInOneMode())
        WrapLayoutRoot(root, true);
    else if (StartsText(u"TrayControl", oldName))
        WrapLayoutRoot(root, false);
    FSkin->Resources()->SaveSchema(formName, &document);
}

void TPYXSkinFormatOVK3v2Converter::WrapLayoutRoot(TNUXXMLNode* root, bool mainForm)
{
    // Puts one client-aligned item between the root and its former children, so that size limits
    // can be set on that item.
    TNUXXMLNode* items = root->FindNode({"items"}, true);
    TNUXXMLNode* wrapper = items->Add("item");
    wrapper->Attributes()->Add("class", UnicodeString(u"Item"));
    TNUXXMLNode* inner = wrapper->Add("items");
    // The wrapper was added last, so Count() - 2 is the last of the old children: with three of
    // them, the loop runs over 2, 1 and 0. Counting down keeps the remaining indexes valid as
    // nodes leave the list.
    for (Integer i = items->Count() - 2; i >= 0; --i)
        items->Nodes(i)->SetParent(inner);
    TNUXXMLNode* properties = wrapper->Add("properties");
    SchemaAddProperty(properties, u"Alignment", UnicodeString(u"laClient"));
    // Tray layouts are fixed in size in any case, the main form just when the skin asks for it.
    if (!mainForm || FConfig->ReadBool(u"FILE", u"FormDisableResizing", false)) {
        SchemaAddProperty(properties, u"AllowResizeByHeight", false);
        SchemaAddProperty(properties, u"AllowResizeByWidth", false);
    }
    if (mainForm) {
        Integer width = FConfig->ReadInteger(u"FILE", u"FormMinW", 0);
        Integer height = FConfig->ReadInteger(u"FILE", u"FormMinH", 0);
        // One limit is enough: a width of 300 with a height of 0 is still written.
        if (width != 0 || height != 0)
            SchemaAddProperty(properties, u"SizeMinimal", SizeToString(TSize{width, height}));
    }
}

void TPYXSkinFormatOVK3v2Converter::ConvertLayoutNode(TNUXXMLNode* node, TNUXXMLNode* item)
{
    bool allInOne = AllInOneMode();
    // The original name is kept here, because the cases below overwrite the attribute on the old
    // node. That node also serves to pass changed values on to ConvertLayoutNodeProperties.
    UnicodeString name = node->Attributes()->GetValue("name");
    // In all-in-one mode this dock is left out together with its children.
    if (allInOne && SameText(name, u"PlsTopDock"))
        return;
    TIniLayoutKind kind = IniLayoutKindOf(node, allInOne);
    // The frame's own layout is copied in as a child that fills the node, and the loop at the end
    // converts it like the others. It has to be a copy, because the loaded document is gone after
    // this block.
    if (allInOne && IsIniDockedFormName(name)) {
        if (std::unique_ptr<TNUXXMLDocument> embedded = LoadOldLayout(name); embedded && embedded->Count() > 0) {
            TNUXXMLNode* copy = node->Add(embedded->Nodes(0)->NodeName());
            copy->Assign(embedded->Nodes(0));
            copy->Attributes()->SetValue("Align", u"Client");
        }
    }

    item->Attributes()->SetValue("class", IniLayoutKindClasses[Integer(kind)]);
    TNUXXMLNode* properties = item->Add("properties");
    switch (kind) {
    case TIniLayoutKind::Site:
    case TIniLayoutKind::DockSite:
        // The control keeps the plain name and the site gets a suffix: PlaylistFrame is shown in
        // the item PlaylistFrameSite. The link for MainDock below refers to that name.
        SchemaAddProperty(properties, u"ControlName", name);
        node->Attributes()->SetValue("name", name + u"Site");
        break;
    case TIniLayoutKind::Container:
    case TIniLayoutKind::Texture:
        SchemaAddProperty(properties, u"Texture", name);
        // Overrides what the old layout says about this item's width.
        if (SameText(name, u"TCCTRL"))
            node->Attributes()->SetValue("AllowResizeByWidth", u"0");
        // The state of MainDock follows the visibility of the playlist's site.
        if (!allInOne && SameText(name, u"MainDock"))
            AddIniLink(properties, u"PlaylistFrameSite", u"Visibility", u"State");
        // The dock is visible while the playlist frame is not docked, so the value passed on is
        // negated.
        if (!allInOne && SameText(name, u"PlsTopDock"))
            AddIniLink(properties, u"PlaylistFrame", u"Docked", u"Visibility")
                ->Attributes()
                ->Add("Expression", UnicodeString(u"not Value"));
        if (kind == TIniLayoutKind::Container) {
            CopyIniAttribute(node, properties, "ClipChildrens", u"ClipChildrens");
            TNUXXMLNode* controls = item->Add("controls");
            // Objects are looked up by the original name, which is what "Parents" refers to. If
            // none are found, the empty node is dropped again.
            ConvertObjects(controls, name);
            SchemaDropEmptyNode(controls, false);
        }
        break;
    case TIniLayoutKind::TabControl:
        node->Attributes()->SetValue("name", u"PlaylistTabsSite");
        // The frame size has to be read before AddPlaylistTabs, which renames TabCtrl.img.
        node->Attributes()->SetValue("MinSize", SizeToString(ImageFrameSize(u"TabCtrl")));
        AddPlaylistTabs(item->Add("controls"));
        break;
    case TIniLayoutKind::PlaylistSite:
        node->Attributes()->SetValue("name", u"PlaylistSite");
        // FindNode adds the "items" node if needed, and the loop at the end finds the same node
        // for further children.
        AddPlaylistSite(item->FindNode({"items"}, true));
        break;
    default:
        break;
    }
    // Comes after the switch, since it reads the name, minimum size and width flag that the cases
    // may have changed.
    ConvertLayoutNodeProperties(node, properties);
    SchemaDropEmptyNode(properties, false);

    // The count includes a frame layout that was embedded above.
    if (node->Count() > 0) {
        TNUXXMLNode* items = item->FindNode({"items"}, true);
        for (Integer i = 0; i < node->Count(); ++i)
            ConvertLayoutNode(node->Nodes(i), items->Add("item"));
    }
}

void TPYXSkinFormatOVK3v2Converter::ConvertLayoutNodeProperties(TNUXXMLNode* node, TNUXXMLNode* properties)
{
    UnicodeString align;
    // The new names are the old ones with a prefix: "Client" becomes "laClient".
    if (node->Attributes()->GetValue("Align", align))
        SchemaAddProperty(properties, u"Alignment", u"la" + align);
    UnicodeString name;
    if (node->Attributes()->GetValue("Name", name)) {
        // Forbidden characters become underscores first, so "My Bar" turns into "My_Bar". A name
        // like "1-2" turns into "1_2", which still starts with a digit, and gets a generated
        // identifier instead.
        if (!IsValidIdent(name)) {
            name = WideReplaceChars(name, {IniNameInvalidChars, std::size(IniNameInvalidChars)}, u'_');
            if (!IsValidIdent(name))
                name = NewIdentifier();
        }
        SchemaAddProperty(properties, u"name", name);
        // The playlist bars take their state from whether the playlist frame is docked. In
        // all-in-one mode there is no separate frame to link to.
        if (!AllInOneMode() && (name == u"PlsLeftBar" || name == u"PlsRightBar" || name == u"PlsBottomBar"))
            AddIniLink(properties, u"PlaylistFrame", u"Docked", u"State");
    }
    CopyIniAttribute(node, properties, "AlignLevel", u"AlignmentLevel");
    CopyIniAttribute(node, properties, "AlignMargins", u"AlignmentMargins");
    UnicodeString maxSize;
    // A maximum of exactly 5 by 2000 is written as "0,0"; other values are kept as text.
    if (node->Attributes()->GetValue("MaxSize", maxSize))
        SchemaAddProperty(properties, u"SizeMaximal",
                          StringToSize(maxSize) == TSize{5, 2000} ? UnicodeString(u"0,0") : maxSize);
    CopyIniAttribute(node, properties, "MinSize", u"SizeMinimal");
    CopyIniAttribute(node, properties, "AllowResizeByHeight", u"AllowResizeByHeight");
    CopyIniAttribute(node, properties, "AllowResizeByWidth", u"AllowResizeByWidth");
    CopyIniAttribute(node, properties, "AutoSize", u"AutoSize");
}

void TPYXSkinFormatOVK3v2Converter::AddPlaylistTabs(TNUXXMLNode* controls)
{
    const char16_t* section = u"TabCtrl";
    TNUXXMLNode* control = controls->Add("control");
    control->Attributes()->Add("class", UnicodeString(u"PlaylistTabs"));
    TNUXXMLNode* properties = control->Add("properties");
    SchemaAddProperty(properties, u"name", UnicodeString(u"PlaylistTabs"));
    SchemaAddProperty(properties, u"PopupMenu", UnicodeString(u"pmPlaylistTabs"));
    // The tabs take over the old TabCtrl image under a new name. The button image further down is
    // a different one.
    RenameImage(properties, u"Skin", u"TabCtrl", u"PlaylistTabs");
    CopyKey(properties, section, u"TabsOffset");
    CopyKey(properties, section, u"VerticalLayout");
    // The colour of the ordinary tab's font marks the drop position, for both the fill and the
    // border.
    Integer indicator = FontColor(section, u"CustomTab");
    SchemaAddProperty(properties, u"DragDropIndicator", indicator);
    SchemaAddProperty(properties, u"DragDropIndicatorBorder", indicator);
    SchemaAddProperty(properties, u"PlaceInfo")->Attributes()->Add("anchors", UnicodeString(u"1,1,1,1"));

    // These settings are nested in a property of their own, so the keys below go to options and
    // not to properties.
    TNUXXMLNode* options = SchemaAddProperty(properties, u"TabsOptions");
    RenameImage(options, u"Skin", u"TabCtrlTab", u"PlaylistTabsButton");
    CopyKey(options, section, u"CustomTab", u"Font");
    CopyKey(options, section, u"ActiveTab", u"FontActive");
    CopyKey(options, section, u"PlayingTab", u"FontPlaying");
    // A playing tab that is also active has its own font if the skin gives one, and otherwise
    // looks like an active tab.
    CopyKey(options, section, FConfig->ExistsKey(section, u"PlayingActiveTab") ? u"PlayingActiveTab" : u"ActiveTab",
            u"FontPlayingActive");
    CopyKey(options, section, u"IndentBetweenTabs");
    CopyKey(options, section, u"CustomTabTextOffset", u"TextOffsets");
    CopyKey(options, section, u"ActiveTabTextOffset", u"TextOffsetsActive");
    // Centred when the key is missing; IniAlignmentName handles numbers out of range.
    SchemaAddProperty(options, u"TextAlignment", IniAlignmentName(FConfig->ReadInteger(section, u"TextAlignment", 2)));
    const char16_t* sortings[] = {u"tctzFromLeftAndRightToMain", u"tctzFromLeftToRight", u"tctzFromRightToLeft"};
    // A number outside 0 to 2 counts as 0, which keeps the index inside the table.
    Integer sorting = FConfig->ReadInteger(section, u"TabsZOrderSorting", 0);
    SchemaAddProperty(options, u"ZOrderSorting", UnicodeString(sortings[sorting >= 0 && sorting <= 2 ? sorting : 0]));
}

void TPYXSkinFormatOVK3v2Converter::AddPlaylistSite(TNUXXMLNode* items)
{
    // The same width is left free beside the list and given to the scroll bar, so the two do not
    // overlap. With 16, the list has a right margin of 16 and the bar is 16 wide.
    Integer scrollWidth = ImageFrameSize(u"PlaylistScroll").cx;
    // Returns the new item with its "properties" already added, so the callers can extend either.
    auto addItem = [&](const UnicodeString& className, const UnicodeString& alignment) {
        TNUXXMLNode* item = items->Add("item");
        item->Attributes()->Add("class", className);
        TNUXXMLNode* properties = item->Add("properties");
        SchemaAddProperty(properties, u"Alignment", alignment);
        return item;
    };
    // The borders are added before the client item, which is meant for the space between them.
    for (const auto& [border, alignment] : {std::pair{u"PlsLBrdr", u"laLeft"}, std::pair{u"PlsRBrdr", u"laRight"}}) {
        TNUXXMLNode* properties = addItem(u"Texture", alignment)->FindNode("properties");
        SchemaAddProperty(properties, u"name", UnicodeString(border));
        SchemaAddProperty(properties, u"Texture", UnicodeString(border));
        CropPlaylistBorder(border);
    }
    TNUXXMLNode* controls = addItem(u"Container", u"laClient")->Add("controls");
    auto addPlaceInfo = [](TNUXXMLNode* properties, const TRect& anchors, const TSize& size, const TRect& margins) {
        TNUXXMLNode* placeInfo = SchemaAddProperty(properties, u"PlaceInfo");
        placeInfo->Attributes()->Add("anchors", RectToString(anchors));
        placeInfo->Attributes()->Add("Size", SizeToString(size));
        placeInfo->Attributes()->Add("margins", RectToString(margins));
    };

    TNUXXMLNode* playlist = controls->Add("control");
    // The list refers to an existing control by "link", while the scroll bar is made new from a
    // "class".
    playlist->Attributes()->Add("link", UnicodeString(u"Playlist"));
    TNUXXMLNode* properties = playlist->Add("properties");
    AddPlaylistResources(properties);
    addPlaceInfo(properties, {1, 1, 1, 1}, {0, 0}, {0, 0, scrollWidth, 0});

    TNUXXMLNode* scrollBar = controls->Add("control");
    scrollBar->Attributes()->Add("class", UnicodeString(u"ScrollBar"));
    properties = scrollBar->Add("properties");
    // Anchored at the top, right and bottom, so the bar follows the right edge and its height
    // follows the container. The size therefore gives just the width.
    addPlaceInfo(properties, {0, 1, 1, 1}, {scrollWidth, 0}, {0, 0, 0, 0});
    SchemaAddProperty(properties, u"Name", UnicodeString(u"PlaylistScrollBar"));
    // Connects the bar to the list's scrolling.
    AddIniLink(properties, u"Playlist", u"Scrolling", u"Action");
    RenameImage(properties, u"Skin", u"PlaylistScroll", u"PlaylistScroll");
    RenameImage(properties, u"SkinButtonDown", u"PlaylistScroll_up", u"PlaylistScrollButtonDown");
    RenameImage(properties, u"SkinButtonUp", u"PlaylistScroll_down", u"PlaylistScrollButtonUp");
    RenameImage(properties, u"SkinThumb", u"PlaylistScroll_thumb", u"PlaylistScrollThumb");
    CopyKey(properties, u"PlaylistScroll_thumb", u"ContentOffset", u"SkinThumbOffsets");
}

void TPYXSkinFormatOVK3v2Converter::CropPlaylistBorder(const UnicodeString& name)
{
    constexpr Integer MaxHeight = 300;
    // Its ".img" or ".bmp"; a skin without the border is left without one.
    TNUXSkinImage image;
    FSkin->Resources()->LoadImage(name, &image);
    // Just taller pictures are cropped: one of 1200 rows keeps its top 300, one of 300 stays as it
    // is.
    if (image.Height() <= MaxHeight)
        return;
    TBitmap source;
    image.SaveToBitmap(&source);
    // An opaque image comes out in 24 bits.
    source.SetPixelFormat(pf32bit);
    TBitmap cropped;
    cropped.SetPixelFormat(pf32bit);
    cropped.SetSize(source.Width(), MaxHeight);
    // The copy takes 4 bytes for a pixel, so both bitmaps must be in 32 bits here; a narrower
    // source row would be read past its end.
    for (Integer y = 0; y < MaxHeight; ++y)
        std::memcpy(cropped.ScanLine(y), source.ScanLine(y), size_t(source.Width()) * sizeof(TRGBQuad));
    // The new image is built from the pixels alone, so frame settings of the old one are not
    // carried over.
    TNUXSkinImage plain;
    plain.LoadFromBitmap(&cropped);
    FSkin->Resources()->SaveImage(name, &plain);
}

void TPYXSkinFormatOVK3v2Converter::AddPlaylistResources(TNUXXMLNode* properties)
{
    const char16_t* section = u"Playlist";
    TNUXXMLNode* resources = SchemaAddProperty(properties, u"Resources");
    // These three colours have no old key. They still pass through the alpha step at the end of
    // the method.
    const Integer noColor = 536870911;
    SchemaAddProperty(resources, u"ItemBackgroundColor", noColor);
    SchemaAddProperty(resources, u"ItemBackgroundColor2", noColor);
    SchemaAddProperty(resources, u"HeaderBackgroundColor", noColor);
    CopyKey(resources, section, u"BK", u"BackgroundColor");
    CopyKey(resources, section, u"ABK", u"ItemHighlightColorPlaying");
    CopyKey(resources, section, u"SBK", u"ItemHighlightColorSelected");
    CopyKey(resources, section, u"SABK", u"ItemHighlightColorSelectedPlaying");
    // Without its own colour, the focus frame is drawn in the text colour of an ordinary item.
    if (FConfig->ExistsKey(section, u"FocusColor"))
        CopyKey(resources, section, u"FocusColor", u"FocusRectColor");
    else
        SchemaAddProperty(resources, u"FocusRectColor", FontColor(section, u"Nrm"));
    // The old keys go in pairs: the ones ending in "Hdr" give the first line of an item, the plain
    // ones the second.
    for (const auto& [property, key] :
         {std::pair{u"ItemLine1Font", u"NrmHdr"}, {u"ItemLine2Font", u"Nrm"}, {u"ItemLine1FontPlaying", u"ActHdr"},
          {u"ItemLine2FontPlaying", u"Act"}, {u"ItemLine1FontSelected", u"SelHdr"}, {u"ItemLine2FontSelected", u"Sel"},
          {u"ItemLine1FontSelectedPlaying", u"SelActHdr"}, {u"ItemLine2FontSelectedPlaying", u"SelAct"}})
        CopyKey(resources, section, key, property);
    RenameImage(resources, u"Skin", u"PlaylistWallpaper", u"PlaylistBackground");
    // The rating image has to get its new name before ApplyStarsImage runs below. Otherwise
    // PlaylistMarks.img would not be found and the built-in stars would be added.
    RenameImage(resources, u"SkinMarks", u"PlaylistRating", u"PlaylistMarks");
    RenameImage(resources, u"SkinSwitches", u"PlaylistSwitches", u"PlaylistSwitches");
    RenameImage(resources, u"HeaderExpandButtons", u"PlaylistExpandButtons", u"PlaylistExpandButtons");
    // Group headers share the switch image of the items, renamed two lines above.
    SchemaAddProperty(resources, u"HeaderSwitches", UnicodeString(u"PlaylistSwitches"));
    CopyKey(resources, section, u"SBK", u"HeaderHighlightColorSelected");
    CopyKey(resources, section, u"Header", u"HeaderFont");
    CopyKey(resources, section, u"Header", u"HeaderFontSelected");
    CopyKey(resources, section, u"DC", u"ItemTextColorDead");
    CopyKey(resources, section, u"OverlayAlpha");
    CopyKey(resources, section, u"Overlay", u"OverlayColor");
    ApplyStarsImage(u"PlaylistMarks");

    // A skin without these keys gets fully opaque colours. The value is cut to one byte.
    Byte selectionAlpha = Byte(FConfig->ReadInteger(section, u"SelectionAlpha", 255));
    Byte overlayAlpha = Byte(FConfig->ReadInteger(section, u"OverlayAlpha", 255));
    // Adds the alpha to colours that are already in the resources, so it has to follow the code
    // that writes them. A colour whose key was missing has no property and is skipped.
    // BackgroundColor and ItemTextColorDead are not listed and stay plain colours.
    for (const auto& [name, alpha] :
         {std::pair{u"FocusRectColor", Byte(255)}, {u"HeaderBackgroundColor", Byte(255)},
          {u"ItemBackgroundColor", Byte(255)}, {u"ItemBackgroundColor2", Byte(255)},
          {u"HeaderHighlightColorSelected", selectionAlpha}, {u"ItemHighlightColorPlaying", selectionAlpha},
          {u"ItemHighlightColorSelected", selectionAlpha}, {u"ItemHighlightColorSelectedPlaying", selectionAlpha},
          {u"OverlayColor", overlayAlpha}}) {
        TNUXXMLNode* color;
        if (SchemaFindProperty(resources, name, color))
            color->Attributes()->SetValue(
                SPropertyValue,
                UIntToStr(AlphaColorFromColor(TColor(color->Attributes()->GetValueAsInteger(SPropertyValue, 0)), alpha)));
    }
}

Integer TPYXSkinFormatOVK3v2Converter::FontColor(const UnicodeString& section, const UnicodeString& key)
{
    // ReadFont returns the whole font, so the name, height and style are read just to be dropped.
    UnicodeString name;
    Integer color = 0, height = 0;
    Byte style = 0;
    FConfig->ReadFont(section, key, name, color, height, style);
    return color;
}

// --- Objects -----------------------------------------------------------------------

void TPYXSkinFormatOVK3v2Converter::ConvertObjects(TNUXXMLNode* controls, const UnicodeString& parent)
{
    // An empty parent would match objects whose "Parents" value is empty or missing.
    if (parent.empty())
        return;
    // The list is read once for a run and shrinks as objects are placed. An object is therefore
    // placed at most once, even if two containers have the same name.
    if (!FChildrenLoaded) {
        TPYXObjectPtr<TNUXStringList> keys(New<TNUXStringList>());
        FConfig->ReadKeys(u"Parents", keys.get());
        for (Integer i = 0; i < keys->Count(); ++i)
            FChildren.push_back(keys->Strings(i));
        FChildrenLoaded = true;
    }
    std::vector<UnicodeString> placed;
    // Runs backwards so that erasing an entry does not shift those still to be tested.
    for (Integer i = Integer(FChildren.size()) - 1; i >= 0; --i)
        if (SameText(FConfig->ReadString(u"Parents", FChildren[i], {}), parent)) {
            placed.push_back(FChildren[i]);
            FChildren.erase(FChildren.begin() + i);
        }
    // Taken from the last to the first: back into "Parents" order first.
    std::reverse(placed.begin(), placed.end());
    // Controls are added from the lowest ZOrder to the highest, and equal values keep their
    // "Parents" order. With A at 1, B without the key and C at 1, the order is B, A, C.
    std::vector<std::pair<Integer, UnicodeString>> ordered;
    for (const UnicodeString& name : placed)
        ordered.emplace_back(FConfig->ReadInteger(name, u"ZOrder", 0), name);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [zOrder, name] : ordered)
        ConvertObject(controls, name);
}

void TPYXSkinFormatOVK3v2Converter::ConvertObject(TNUXXMLNode* controls, const UnicodeString& name)
{
    TSize size{FConfig->ReadInteger(name, u"PlaceWidth", 0), FConfig->ReadInteger(name, u"PlaceHeight", 0)};
    // An object without any size is left out. A single zero passes, as a width of 0 does for an
    // object whose anchors give it its width.
    if (size.cx == 0 && size.cy == 0)
        return;
    // Anchors and margins are copied as text from the placement keys, while the size is put
    // together from the two numbers read above.
    auto addPlaceInfo = [&](TNUXXMLNode* properties, const UnicodeString& section) {
        TNUXXMLNode* placeInfo = SchemaAddProperty(properties, u"PlaceInfo");
        placeInfo->Attributes()->Add("anchors", FConfig->ReadString(section, u"PlaceAnchors", {}));
        placeInfo->Attributes()->Add("margins", FConfig->ReadString(section, u"PlaceMargins", {}));
        placeInfo->Attributes()->Add("Size", SizeToString(size));
    };

    TPYXControlInfo info;
    // An object the lookup does not know is either one of the special cases here, which link to
    // existing controls, or left out of the schema.
    if (!LookupControlInfo(FConfig.get(), name, info)) {
        if (SameText(name, u"QuickSearch")) {
            TNUXXMLNode* control = controls->Add("control");
            control->Attributes()->Add("link", UnicodeString(u"PlaylistSearch"));
            TNUXXMLNode* properties = control->Add("properties");
            // The search box changes its name, so its image is renamed along with it. The drop
            // wheel buttons below keep their names and need no rename.
            RenameImage(properties, u"Skin", u"QuickSearch", u"PlaylistSearch");
            addPlaceInfo(properties, name);
            SchemaAddProperty(properties, u"TextAlign", IniAlignmentName(FConfig->ReadInteger(name, u"TextAlign", 0)));
            CopyKey(properties, name, u"Color");
            CopyKey(properties, name, u"Font");
            return;
        }
        for (const char16_t* dropWheel : {u"DropWheel_OK", u"DropWheel_CUR", u"DropWheel_BTM", u"DropWheel_TOP",
                                          u"DropWheel_RND", u"DropWheel_CANCEL"})
            if (SameText(name, dropWheel)) {
                TNUXXMLNode* control = controls->Add("control");
                control->Attributes()->Add("link", name);
                TNUXXMLNode* properties = control->Add("properties");
                SchemaAddProperty(properties, u"Skin", name);
                addPlaceInfo(properties, name);
                return;
            }
        return;
    }

    TNUXXMLNode* control = controls->Add("control");
    control->Attributes()->Add("class", info.ClassName);
    TNUXXMLNode* properties = control->Add("properties");
    // The control and its image share the object's name.
    SchemaAddProperty(properties, u"Name", name);
    SchemaAddProperty(properties, u"Skin", name);
    addPlaceInfo(properties, name);
    // This is the basic link of the control. Some classes below add further ones to the same
    // source.
    if (!info.BindingSource.empty())
        AddIniLink(properties, info.BindingSource, info.BindingSourcePin, info.BindingTargetPin);
    if (!info.PopupMenu.empty())
        SchemaAddProperty(properties, u"PopupMenu", info.PopupMenu);
    CopyKey(properties, name, u"Font");

    const UnicodeString& className = info.ClassName;
    // The number of digits depends on the object's name when the skin gives none: 8 for SleepTime,
    // 6 for Time and TrayTime, 3 or 2 for the bit and sample rate fields, 1 otherwise.
    auto digits = [&] {
        Integer def = 1;
        if (SameText(name, u"SleepTime"))
            def = 8;
        else if (SameText(name, u"Time") || SameText(name, u"TrayTime"))
            def = 6;
        else if (SameText(name, u"BRINFO") || SameText(name, u"TrayKBPS"))
            def = 3;
        else if (SameText(name, u"SRINFO") || SameText(name, u"TrayKHZ"))
            def = 2;
        SchemaAddProperty(properties, u"Digits", FConfig->ReadInteger(name, u"Digits", def));
        CopyKey(properties, name, u"IndentBetweenDigits");
    };
    if (SameText(className, u"CoverArtDisplay")) {
        CopyKey(properties, name, u"Border", u"BorderColor");
        CopyKey(properties, name, u"Offsets", u"ContentOffsets");
    } else if (SameText(className, u"Switch")) {
        // The pin that already drives the control also sets its state, through a second link.
        if (SameText(name, u"TrayDHFI") || SameText(name, u"TraySot"))
            AddIniLink(properties, info.BindingSource, info.BindingSourcePin, u"State");
    } else if (SameText(className, u"TextDisplay")) {
        SchemaAddProperty(properties, u"Alignment", IniAlignmentName(FConfig->ReadInteger(name, u"TextAlign", 0)));
        if (!SameText(name, u"QFIFileName"))
            CopyKey(properties, name, u"Template");
    } else if (SameText(className, u"DigitsDisplay")) {
        digits();
    } else if (SameText(className, u"TimeDisplay")) {
        digits();
        // For these two sources the display also follows the source's flashing.
        if (info.BindingSource == u"prvSleepTime" || info.BindingSource == u"prvSystemTime")
            AddIniLink(properties, info.BindingSource, u"Flashing", u"Flashing");
    } else if (SameText(className, u"SliderHorizontal") || SameText(className, u"SliderVertical")) {
        // The slider's thumb has an image of its own, named after the object: "Volume" would use
        // "Volume_thumb".
        SchemaAddProperty(properties, u"SkinThumb", name + u"_thumb");
        SchemaAddProperty(properties, u"ProgressFillingMode",
                          UnicodeString(FConfig->ReadInteger(name, u"ProgressFillingMode", 0) != 0 ? u"pfmReplace"
                                                                                                   : u"pfmOverlay"));
        CopyKey(properties, name, u"Segmentation");
    } else if (SameText(className, u"SpectrumDisplay")) {
        CopyKey(properties, name, u"Color");
        CopyKey(properties, name, u"Indent", u"ColumnsIndent");
        CopyKey(properties, name, u"Peaks", u"ColumnsCount");
        CopyKey(properties, name, u"DisablePeaks");
        CopyKey(properties, name, u"PeakColor");
        SchemaAddProperty(properties, u"PeakColumns", name + u"Peaks");
        SchemaAddProperty(properties, u"PeakLimits", name + u"PeakLimits");
        // One number sets two properties. With 0 the result is guvTop and ssCommon, with 1
        // guvBottom and ssLeft, with 2 or more guvBottom and ssRight.
        Integer orientation = FConfig->ReadInteger(name, u"Orientation", 0);
        SchemaAddProperty(properties, u"Orientation", UnicodeString(orientation != 0 ? u"guvBottom" : u"guvTop"));
        const char16_t* sources[] = {u"ssCommon", u"ssLeft", u"ssRight"};
        SchemaAddProperty(properties, u"Source", UnicodeString(sources[std::clamp(orientation, 0, 2)]));
    } else if (SameText(className, u"Gauge")) {
        CopyKey(properties, name, u"ReactionSpeedLevelDown");
        CopyKey(properties, name, u"ReactionSpeedLevelUp");
        // Styles outside 0 to 3 are moved to the nearest end of that range.
        SchemaAddProperty(properties, u"Kind", std::clamp(FConfig->ReadInteger(name, u"Style", 0), 0, 3));
    } else if (SameText(className, u"Animator")) {
        CopyKey(properties, name, u"AnimationInterval");
    } else if (SameText(className, u"PlaylistBox")) {
        // The popup list has its own font and background, nested below the control's properties.
        TNUXXMLNode* popup = SchemaAddProperty(properties, u"PopupResources");
        CopyKey(popup, name, u"FontPopup", u"Font");
        CopyKey(popup, name, u"FontBk", u"ColorBackground");
        SchemaAddProperty(properties, u"TextAlign", IniAlignmentName(FConfig->ReadInteger(name, u"TextAlign", 0)));
    } else if (SameText(className, u"EqualizerDisplay")) {
        CopyKey(properties, name, u"EQVISE", u"ColorCurve");
        CopyKey(properties, name, u"EQVISL", u"ColorPreamp");
    } else if (SameText(className, u"Rating")) {
        // The control is visible just while its source reports the mark as available.
        AddIniLink(properties, info.BindingSource, u"MarkAvailable", u"Visibility");
        // The old key speaks of digits, but here it sets the distance between the frames of the
        // stars.
        CopyKey(properties, name, u"IndentBetweenDigits", u"IndentBetweenFrames");
        // The image keeps the object's name. If the skin has none, the built-in stars are stored
        // under that name, which the Skin property already holds.
        ApplyStarsImage(name);
    }
}
