/*
 * Upgrades the schema and pictures of older skins to the version 4 layout, in two converters built
 * on TPYXSkinConverter400. The first cuts the single menu texture into separate pictures, paints a
 * playlist header background and replaces one kind of hit-test mask. The second renames control
 * classes and properties, works out frame attributes from the frame counts of pictures, spreads
 * the playlist's fonts and colours over new containers and finally adds the music library. Both
 * work in place on two shared stores, the schema tree and the resources: a picture is loaded
 * through the name in a property, changed, and saved under a name the schema refers to.
 */
#include "SkinEngine/Document/PYX.Skins.v350.Converters.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

#include "Common/Common.MenuTexture350.h"
#include "SkinEngine/Document/ORVOSESkinPackageMerge.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVK3v5Converter)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v6Converter)

namespace {

// The colour that draws nothing, as stored in old skins.
constexpr Integer OldColorNone = 0x1FFFFFFF;

// A font as old skins store it: "name,colour,height,style".
struct TOldFontText {
    UnicodeString Name;
    Integer Color = 0;
    Integer Height = 0;
    Integer Style = 0;

    // Names may hold commas: the last three fields are the numbers (0 when
    // they do not parse). Fewer than four fields are name, colour, height.
    static TOldFontText Parse(const UnicodeString& text)
    {
        // The list starts with one empty field, so back() is valid from the first character on,
        // and an empty text gives an empty name and three zeros.
        std::vector<UnicodeString> fields{UnicodeString()};
        for (char16_t c : text)
            if (c == u',')
                fields.emplace_back();
            else
                fields.back() += c;
        // "A,B,255,-11,1" splits into five fields, so two belong to the name: Name is "A,B", Color
        // 255, Height -11, Style 1. With four fields or fewer only the first is the name, which
        // also keeps the unsigned subtraction from wrapping on short texts.
        const size_t named = fields.size() > 4 ? fields.size() - 3 : 1;
        TOldFontText font;
        for (size_t i = 0; i < named; ++i)
            font.Name += (i > 0 ? u"," : u"") + fields[i];
        // At most three fields are left after the name in either case, so the index into this
        // array stays in range. Numbers without a field keep their 0: "Arial,255,-11" leaves Style
        // at 0.
        Integer* numbers[] = {&font.Color, &font.Height, &font.Style};
        for (size_t i = named; i < fields.size(); ++i)
            *numbers[i - named] = StrToIntDef(Trim(fields[i]), 0);
        return font;
    }
    // All four fields are written even if the parsed text had fewer. Parse reads the result back
    // unchanged, also with commas in the name, because it counts the numbers from the end.
    UnicodeString ToString() const { return Format(u"%s,%d,%d,%d", {Name, Color, Height, Style}); }
};

// A quad's bytes are the pixel's in memory order.
static_assert(sizeof(TRGBQuad) == sizeof(Cardinal));

// Alpha is set to 255 whatever the colour is, so OldColorNone would come out as a visible colour
// too. A caller that wants "none" to draw nothing has to test for it first, as
// ConvertCoverArtDisplay does.
Cardinal OpaqueColorPixel(Integer color)
{
    const TRGBQuad quad = TNUXPixel::ToQuad(AlphaColorFromColor(TColor(color), 255));
    Cardinal pixel;
    std::memcpy(&pixel, &quad, sizeof pixel);
    return pixel;
}

// Unpremultiplied, as a picture made from them by LoadFromBits expects.
TArgbPicture SkinImagePixels(TNUXSkinImage* image, Integer height)
{
    // This has to come before Bits() is read, since the copy below takes the bytes as they stand.
    image->CheckBitsState(ibsUnpremultiplied);
    TArgbPicture pixels(image->Width(), height);
    // The copy starts at the first row and its length follows the requested height, so a smaller
    // height gives the top rows only. The height must not exceed that of the image, or the copy
    // would read past its bits.
    if (!image->Empty())
        std::memcpy(pixels.Pixels.data(), image->Bits(), pixels.Pixels.size() * sizeof(Cardinal));
    return pixels;
}

// Carries pixels only. Callers set layout, margins and frame count afterwards, on the loaded
// image.
void LoadSkinImagePixels(TNUXSkinImage* image, const TArgbPicture& pixels)
{
    image->LoadFromBits(pixels.Pixels.data(), pixels.Width, pixels.Height);
}

// For conversions that must go ahead even if the control has no such child. The converters that
// only adjust existing settings use FindNode instead and return when it gives null.
TNUXXMLNode* FindOrAddConvertNode(TNUXXMLNode* node, std::string_view name)
{
    TNUXXMLNode* child = node->FindNode(name);
    return child ? child : node->Add(name);
}

TNUXXMLNode* FindOrAddBindings(TNUXXMLNode* properties)
{
    return SchemaFindOrAddProperty(properties, u"Bindings");
}

// "link" of the control equals the text, ignoring case.
bool IsLinkedTo(TNUXXMLNode* control, std::u16string_view link)
{
    return SameText(control->Attributes()->GetValue("link"), link);
}

// The resource name is "ContextMenu." plus the part's property name. ConvertMenu writes the same
// text into the schema, so the two have to change together.
void SaveMenuImage(TPYXSkinResources* resources, const TMenuTexturePart& part)
{
    TNUXSkinImage image;
    LoadSkinImagePixels(&image, part.Picture);
    image.SetLayout(ilVertical);
    image.SetMargins(part.Margins);
    image.SetFrameCount(part.Frames);
    resources->SaveImage(u"ContextMenu." + UnicodeString(part.Property), &image);
}

} // namespace

// --- Pictures ----------------------------------------------------------------------

void SkinImageFlipBitsVertically(TNUXSkinImage* image)
{
    if (image->Empty())
        return;
    const Integer width = image->Width();
    // Frames of a vertical layout lie below one another, so each is flipped within its own rows;
    // one flip over the whole height would also reverse their order. In the other layouts a single
    // pass over the full height is used.
    const Integer frames = image->Layout() == ilVertical ? image->FrameCount() : 1;
    // A picture 12 rows high with 3 frames gives 4 rows per frame: the first frame swaps rows 0
    // and 3, then 1 and 2, and the next one starts at row 4.
    const Integer frameHeight = image->Height() / frames;
    std::vector<TRGBQuad> row(static_cast<size_t>(width));
    const size_t rowBytes = size_t(width) * sizeof(TRGBQuad);
    for (Integer frame = 0; frame < frames; ++frame) {
        TRGBQuad* top = image->Bits() + size_t(frame) * size_t(frameHeight) * size_t(width);
        // Going only to half the height swaps each pair once; going further would undo the flip.
        // The middle row of an odd height stays where it is.
        for (Integer y = 0; y < frameHeight / 2; ++y) {
            TRGBQuad* upper = top + size_t(y) * size_t(width);
            TRGBQuad* lower = top + size_t(frameHeight - 1 - y) * size_t(width);
            std::memcpy(row.data(), upper, rowBytes);
            std::memcpy(upper, lower, rowBytes);
            std::memcpy(lower, row.data(), rowBytes);
        }
    }
}

// --- 350.0 to 350.1 ----------------------------------------------------------------

void TPYXSkinFormatOVK3v5Converter::ConvertMenu(TNUXXMLNode* menu)
{
    // Replaces the "Texture" property with one property per part cut from it. A missing property,
    // an empty bitmap or a texture that gives no parts leaves the menu as it was.
    TNUXXMLNode* texture;
    if (!SchemaFindProperty(menu, u"Texture", texture))
        return;
    TBitmap bitmap;
    Resources()->LoadBitmap(SchemaPropertyValue(texture), &bitmap);
    if (bitmap.Empty())
        return;
    TNUXSkinImage image;
    image.LoadFromBitmap(&bitmap);
    const std::vector<TMenuTexturePart> parts = CutMenuTexture350(SkinImagePixels(&image, image.Height()));
    if (parts.empty())
        return;
    // The node is released only after its value has been read and parts are known to exist, so the
    // earlier returns keep the old property. It must not be used from here on.
    Free(texture);
    for (const TMenuTexturePart& part : parts)
        SaveMenuImage(Resources(), part);
    for (const TMenuTexturePart& part : parts)
        SchemaAddProperty(menu, part.Property, u"ContextMenu." + UnicodeString(part.Property));
}

// The inherited conversion runs first, so the header picture is made from what that step leaves in
// the control.
void TPYXSkinFormatOVK3v5Converter::ConvertControl(TNUXXMLNode* control)
{
    TPYXSkinConverter400::ConvertControl(control);
    if (IsLinkedTo(control, u"Playlist"))
        ConvertPlaylistHeader(control);
}

// Paints the header as a two-frame picture and adds it as "HeaderBackground" next to the old
// colour, which stays in the resources. Only "HeaderBackgroundColor" is required; without it
// nothing is added.
void TPYXSkinFormatOVK3v5Converter::ConvertPlaylistHeader(TNUXXMLNode* control)
{
    TNUXXMLNode* properties = control->FindNode("properties");
    TNUXXMLNode *resources, *background, *font;
    if (!properties || !SchemaFindProperty(properties, u"Resources", resources) ||
        !SchemaFindProperty(resources, u"HeaderBackgroundColor", background))
        return;
    // The stored value already is an alpha colour. The font's colour is
    // made opaque, "none" too: version 3's own converter resolves system
    // colours and leaves out "none", this one is the version 4 rule.
    const Cardinal color = Cardinal(background->Attributes()->GetValueAsInteger(SPropertyValue, 0));
    // Stays unset when there is no "HeaderFont", which is different from a line in colour 0.
    std::optional<Cardinal> line;
    if (SchemaFindProperty(resources, u"HeaderFont", font))
        line = OpaqueColorPixel(TOldFontText::Parse(SchemaPropertyValue(font)).Color);
    TNUXSkinImage image;
    LoadSkinImagePixels(&image, PlaylistHeaderBackground350(color, line));
    image.SetLayout(ilVertical);
    image.SetFrameCount(2);
    image.SetMargins({0, 0, 0, 3});
    Resources()->SaveImage(u"Playlist.HeaderBackground", &image);
    SchemaAddProperty(resources, u"HeaderBackground", UnicodeString(u"Playlist.HeaderBackground"));
}

// Acts only on a texture whose hit-test mask is taken from frame 0: it becomes opaque and is saved
// under the name it already had, so the property needs no change. Masks from other frames are
// kept.
void TPYXSkinFormatOVK3v5Converter::ConvertLayoutProperty(TNUXXMLNode* item, TNUXXMLNode* property)
{
    if (!SameText(property->Attributes()->GetValue("name"), u"Texture"))
        return;
    TNUXSkinImage image;
    LoadImage(property, &image);
    if (image.Empty() || image.HitTestMask() != ihtmMask || image.HitTestMaskFrameIndex() != 0)
        return;
    image.SetHitTestMask(ihtmOpaque);
    Resources()->SaveImage(SchemaPropertyValue(property), &image);
}

// --- 350.1 to 400.0 ----------------------------------------------------------------

TPYXSkinFormatOVK3v6Converter::TPYXSkinFormatOVK3v6Converter(TPYXSkin* skin) : TPYXSkinConverter400(skin)
{
    using TProc = void (TPYXSkinFormatOVK3v6Converter::*)(TNUXXMLNode*);
    // Maps old control classes to the methods that convert them. The four displays that need
    // nothing but a cover frame share one method.
    const std::pair<const char16_t*, TProc> converters[] = {
        {u"Button", &TPYXSkinFormatOVK3v6Converter::ConvertButton},
        {u"Switch", &TPYXSkinFormatOVK3v6Converter::ConvertSwitch},
        {u"RunningLine", &TPYXSkinFormatOVK3v6Converter::ConvertCoverFrameDisplay},
        {u"SpectrogramDisplay", &TPYXSkinFormatOVK3v6Converter::ConvertCoverFrameDisplay},
        {u"VisualDisplay", &TPYXSkinFormatOVK3v6Converter::ConvertCoverFrameDisplay},
        {u"WaveFormDisplay", &TPYXSkinFormatOVK3v6Converter::ConvertCoverFrameDisplay},
        {u"TextDisplay", &TPYXSkinFormatOVK3v6Converter::ConvertTextDisplay},
        {u"CoverArtDisplay", &TPYXSkinFormatOVK3v6Converter::ConvertCoverArtDisplay},
        {u"SpectrumDisplay", &TPYXSkinFormatOVK3v6Converter::ConvertSpectrumDisplay},
        {u"PlaylistBox", &TPYXSkinFormatOVK3v6Converter::ConvertPlaylistBox},
        {u"PlaylistTabs", &TPYXSkinFormatOVK3v6Converter::ConvertPlaylistTabs},
    };
    for (const auto& converter : converters) {
        TProc proc = converter.second;
        // The method pointer is captured by value, as the loop's variables are gone when the
        // callback runs. The object is captured by pointer, so a callback may run only while this
        // converter exists.
        RegisterControlConverter(converter.first, [this, proc](TNUXXMLNode* control) { (this->*proc)(control); });
    }
    // Only the class name changes here, so no method of the converter is needed.
    RegisterControlConverter(u"ScrollBar", [](TNUXXMLNode* control) {
        control->Attributes()->SetValue("class", u"ScrollBarVertical");
    });
}

// The two renames are independent: the name written by the first does not match the second, so a
// link is changed at most once.
void TPYXSkinFormatOVK3v6Converter::ConvertBindingLink(TNUXXMLNode* link)
{
    TNUXXMLAttributes* attributes = link->Attributes();
    if (SameText(attributes->GetValue("Source"), u"acOpenFolder"))
        attributes->SetValue("Source", u"acMainOpenFolder");
    if (SameText(attributes->GetValue("Source"), u"acSendTo"))
        attributes->SetValue("Source", u"acCopyTo");
}

// Runs after the inherited step. Unlike the link and layout checks, the property names are
// compared exactly, with case.
void TPYXSkinFormatOVK3v6Converter::ConvertControlProperty(TNUXXMLNode* control, TNUXXMLNode* property)
{
    TPYXSkinConverter400::ConvertControlProperty(control, property);
    const UnicodeString name = property->Attributes()->GetValue("name");
    if (name == u"ColorPreamp" || name == u"ColorCurve")
        ConvertColor(property);
    else if (name == u"Placement") {
        bool prevent;
        if (SameText(control->Attributes()->GetValue("master"), u"TrayControl"))
            prevent = true;
        else {
            // The default of -1 makes a property without a value count as neither 0 nor 2. So 0
            // and 2 give "1", while 1 or a missing value gives "0"; a control whose master is
            // TrayControl gets "1" whatever the value is.
            const Integer value = property->Attributes()->GetValueAsInteger(SPropertyValue, -1);
            prevent = value == 0 || value == 2;
        }
        property->Attributes()->SetValue("PreventExceedScreenEdges", prevent ? u"1" : u"0");
    }
}

// The rename follows the inherited call, which therefore still sees the property under its old
// name.
void TPYXSkinFormatOVK3v6Converter::ConvertLayoutProperty(TNUXXMLNode* item, TNUXXMLNode* property)
{
    TPYXSkinConverter400::ConvertLayoutProperty(item, property);
    if (SameText(property->Attributes()->GetValue("name"), u"ClipChildrens"))
        property->Attributes()->SetValue("name", u"ClipChildren");
}

// The link decides which extra conversion applies, and at most one does, after the inherited one.
void TPYXSkinFormatOVK3v6Converter::ConvertControl(TNUXXMLNode* control)
{
    TPYXSkinConverter400::ConvertControl(control);
    if (IsLinkedTo(control, u"Playlist"))
        ConvertPlaylist(control);
    else if (IsLinkedTo(control, u"PlaylistSearch"))
        ConvertPlaylistSearch(control);
}

// A control without a "Skin" property counts as having one frame, so callers need no case of their
// own for it.
Integer TPYXSkinFormatOVK3v6Converter::SkinFrameCount(TNUXXMLNode* properties)
{
    TNUXXMLNode* skin;
    if (!SchemaFindProperty(properties, u"Skin", skin))
        return 1;
    TNUXSkinImage image;
    LoadImage(skin, &image);
    return image.FrameCount();
}

// Marks frame 1 as the cover only if the picture has more than one frame. A single-frame or
// missing skin is left alone.
void TPYXSkinFormatOVK3v6Converter::ApplyCoverFrame(TNUXXMLNode* properties)
{
    TNUXXMLNode* skin;
    if (SchemaFindProperty(properties, u"Skin", skin) && SkinFrameCount(properties) > 1)
        skin->Attributes()->SetValueAsInteger("CoverFrame", 1);
}

// Writes the number of frames per state explicitly, judged from the total: 6 or 7 frames give 3,
// any other count gives 4. A button without a skin counts as one frame and so gets 4.
void TPYXSkinFormatOVK3v6Converter::ConvertButton(TNUXXMLNode* control)
{
    if (TNUXXMLNode* properties = control->FindNode("properties")) {
        const Integer frames = SkinFrameCount(properties);
        SchemaFindOrAddProperty(properties, u"FramesPerState")
            ->Attributes()
            ->SetValueAsInteger(SPropertyValue, frames == 6 || frames == 7 ? 3 : 4);
    }
}

// The limit differs from that of buttons: 8 frames or more give 4 per state, anything below gives
// 3. A switch without a skin therefore gets 3 where a button gets 4.
void TPYXSkinFormatOVK3v6Converter::ConvertSwitch(TNUXXMLNode* control)
{
    if (TNUXXMLNode* properties = control->FindNode("properties")) {
        const Integer frames = SkinFrameCount(properties);
        SchemaFindOrAddProperty(properties, u"FramesPerState")
            ->Attributes()
            ->SetValueAsInteger(SPropertyValue, frames > 7 ? 4 : 3);
    }
}

void TPYXSkinFormatOVK3v6Converter::ConvertCoverFrameDisplay(TNUXXMLNode* control)
{
    if (TNUXXMLNode* properties = control->FindNode("properties"))
        ApplyCoverFrame(properties);
}

void TPYXSkinFormatOVK3v6Converter::ConvertTextDisplay(TNUXXMLNode* control)
{
    TNUXXMLNode* properties = control->FindNode("properties");
    if (!properties)
        return;
    // The property is created if absent, so the image may turn out empty; the frame test below
    // then decides on that empty image.
    TNUXXMLNode* skin = SchemaFindOrAddProperty(properties, u"Skin");
    TNUXSkinImage image;
    LoadImage(skin, &image);
    // A second frame that masks the first is no cover.
    const bool maskFrame = image.HitTestMask() == ihtmMask && image.HitTestMaskFrameIndex() == 1;
    // With two frames, a mask in frame 1 means no cover, while a mask in frame 0 or no mask at all
    // makes the second frame the cover.
    if (image.FrameCount() > 1 && !maskFrame)
        skin->Attributes()->SetValueAsInteger("CoverFrame", 1);
}

void TPYXSkinFormatOVK3v6Converter::ConvertCoverArtDisplay(TNUXXMLNode* control)
{
    TNUXXMLNode* properties = control->FindNode("properties");
    if (!properties)
        return;
    TNUXXMLNode* skin = SchemaFindOrAddProperty(properties, u"Skin");
    // The border image is saved below; without a name of its own every such
    // display would share one file.
    if (SchemaPropertyValue(skin).empty())
        skin->Attributes()->SetValue(SPropertyValue, control->Attributes()->GetValue("name") + u".Skin");
    TNUXSkinImage image;
    LoadImage(skin, &image);
    // Two frames give only CoverFrame 2; three or more also give MaskFrame 3 with MaskMode 1. The
    // counts are read here, before the border picture below can replace an empty image.
    if (image.FrameCount() > 1)
        skin->Attributes()->SetValueAsInteger("CoverFrame", 2);
    if (image.FrameCount() > 2) {
        skin->Attributes()->SetValueAsInteger("MaskFrame", 3);
        skin->Attributes()->SetValueAsInteger("MaskMode", 1);
    }
    TNUXXMLNode* property;
    if (SchemaFindProperty(properties, u"ContentOffsets", property))
        image.SetContentOffsets(property->Attributes()->GetValueAsRect(SPropertyValue));
    if (image.Empty() && SchemaFindProperty(properties, u"BorderColor", property)) {
        const Integer color = property->Attributes()->GetValueAsInteger(SPropertyValue, 0);
        // The old "none" colour means no border is painted. A property without a value falls back
        // to 0, which is not "none", so it does give a border.
        if (color != OldColorNone) {
            // The picture holds three stacked frames of 4 by 4 pixels, and only the third, rows 8
            // to 11, is painted. Rows 8 and 11 are its top and bottom edges; in rows 9 and 10 only
            // columns 0 and 3 are set, which leaves the middle open. The margins of 1 match the
            // one-pixel border.
            TArgbPicture pixels(4, 12);
            const Cardinal border = OpaqueColorPixel(color);
            for (Integer x = 0; x < 4; ++x)
                pixels.At(x, 8) = pixels.At(x, 11) = border;
            for (Integer y = 9; y < 11; ++y)
                pixels.At(0, y) = pixels.At(3, y) = border;
            LoadSkinImagePixels(&image, pixels);
            image.SetLayout(ilVertical);
            image.SetMargins({1, 1, 1, 1});
            image.SetFrameCount(3);
        }
    }
    // Saved even if no border was painted, because the content offsets set above are kept in the
    // image.
    Resources()->SaveImage(SchemaPropertyValue(skin), &image);
}

// The segmentation rename applies to every display. The rest is for the orientation "guvBottom"
// only: the property is turned into "FlipVertically", and the pictures themselves are mirrored to
// go with it.
void TPYXSkinFormatOVK3v6Converter::ConvertSpectrumDisplay(TNUXXMLNode* control)
{
    TNUXXMLNode* properties = control->FindNode("properties");
    if (!properties)
        return;
    SchemaRenameProperty(properties, u"PeakSegmentation", u"PeakColumnsSegmentation");
    TNUXXMLNode *orientation, *placeInfo;
    if (!SchemaFindProperty(properties, u"Orientation", orientation) ||
        SchemaPropertyValue(orientation) != u"guvBottom")
        return;
    orientation->Attributes()->SetValue("name", u"FlipVertically");
    orientation->Attributes()->SetValue(SPropertyValue, u"1");
    if (!SchemaFindProperty(properties, u"PlaceInfo", placeInfo))
        return;
    // Used only to crop tiled pictures. A height of 0 or less switches the cropping off but not
    // the flip.
    const Integer height = placeInfo->Attributes()->GetValueAsSize("Size").cy;
    for (const char16_t* name : {u"Skin", u"PeakColumns", u"PeakLimits"}) {
        TNUXXMLNode* property;
        if (!SchemaFindProperty(properties, name, property))
            continue;
        TNUXSkinImage image;
        LoadImage(property, &image);
        if (image.Empty())
            continue;
        // A tiled picture taller than the display keeps only the rows it shows.
        if (image.StretchMode() == isTile && height > 0 && height < image.Height()) {
            TNUXSkinImage cropped;
            LoadSkinImagePixels(&cropped, SkinImagePixels(&image, height));
            image.Assign(&cropped);
        }
        // The flip must follow the crop. With a display of 50 rows and a picture of 80, rows 0 to
        // 49 are kept and row 49 ends up first; flipping first would keep rows 79 to 30 instead.
        SkinImageFlipBitsVertically(&image);
        Resources()->SaveImage(SchemaPropertyValue(property), &image);
    }
}

// Turns the box into a button that shows the active playlist's name through a binding and opens a
// popup menu.
void TPYXSkinFormatOVK3v6Converter::ConvertPlaylistBox(TNUXXMLNode* control)
{
    control->Attributes()->SetValue("class", u"Button");
    TNUXXMLNode* properties = FindOrAddConvertNode(control, "properties");
    // The rename reports false when there was no "TextAlign"; left alignment is then written
    // explicitly.
    if (!SchemaRenameProperty(properties, u"TextAlign", u"Alignment"))
        SchemaAddProperty(properties, u"Alignment", UnicodeString(u"taLeftJustify"));
    SchemaFindOrAddProperty(properties, u"PopupMenu")->Attributes()->SetValue("Value", u"pmPlaylistList");
    InsertLink(FindOrAddBindings(properties), u"prvPlaylistManager", u"ActivePlaylistName", u"DisplayValue");
    TNUXXMLNode* font;
    // The old font is copied to all four states so that they look alike. Without one the states
    // are still created but get no value, and the font pointer must not be read.
    const bool hasFont = SchemaFindProperty(properties, u"Font", font);
    TNUXXMLNode* fonts = SchemaAddProperty(properties, u"Fonts");
    for (const char16_t* state : {u"Disabled", u"Hot", u"Normal", u"Pressed"}) {
        TNUXXMLNode* child = SchemaAddProperty(fonts, state);
        if (hasFont)
            child->Attributes()->SetValue(SPropertyValue, SchemaPropertyValue(font));
    }
}

void TPYXSkinFormatOVK3v6Converter::ConvertPlaylistTabs(TNUXXMLNode* control)
{
    control->Attributes()->SetValue("class", u"TabControl");
    TNUXXMLNode* properties = FindOrAddConvertNode(control, "properties");
    InsertLink(FindOrAddBindings(properties), u"prvPlaylistManager", u"Action", u"Action");
}

// Moves the playlist's flat list of fonts and colours into containers with one child per item
// state. The cover frame and the default menu are handled first because they do not depend on
// "Resources", whose absence ends the conversion early.
void TPYXSkinFormatOVK3v6Converter::ConvertPlaylist(TNUXXMLNode* control)
{
    TNUXXMLNode* properties = control->FindNode("properties");
    if (!properties)
        return;
    ApplyCoverFrame(properties);
    TNUXXMLNode *popupMenu, *resources;
    if (!SchemaFindProperty(properties, u"PopupMenu", popupMenu))
        SchemaAddProperty(properties, u"PopupMenu", UnicodeString(u"pmPlaylistMain"));
    if (!SchemaFindProperty(properties, u"Resources", resources))
        return;
    TNUXXMLNode* property;
    if (SchemaFindProperty(resources, u"BackgroundColor", property))
        ConvertColor(property);
    SchemaRenameProperty(resources, u"Skin", u"Background");
    SchemaRenameProperty(resources, u"SkinMarks", u"ItemMarks");
    SchemaRenameProperty(resources, u"SkinSwitches", u"ItemSwitches");

    // (new name, old property, dead) per child of each new container.
    using TChildren = std::vector<std::tuple<UnicodeString, UnicodeString, bool>>;
    // Old skins have one selected look where the new layout has three. "Selected" becomes
    // Selected, SelectedFocused and SelectedInactive, all filled from the same old property.
    auto selected = [](TChildren& children, const UnicodeString& prefix, const UnicodeString& from, bool dead) {
        for (const char16_t* suffix : {u"", u"Focused", u"Inactive"})
            children.emplace_back(prefix + suffix, from, dead);
    };
    // Gives twelve children per line. For line "1", DeadSelectedInactive takes its text from
    // ItemLine1FontSelected and, through the dead flag, its colour from elsewhere. Mind the word
    // order: the new PlayingSelected is read from the old name ending in SelectedPlaying.
    auto lineFonts = [&](const UnicodeString& line) {
        const UnicodeString base = u"ItemLine" + line + u"Font";
        TChildren children{{u"Normal", base, false}};
        selected(children, u"Selected", base + u"Selected", false);
        children.emplace_back(u"Playing", base + u"Playing", false);
        selected(children, u"PlayingSelected", base + u"SelectedPlaying", false);
        children.emplace_back(u"Dead", base, true);
        selected(children, u"DeadSelected", base + u"Selected", true);
        return children;
    };
    TChildren backgrounds{{u"Normal", u"ItemBackgroundColor", false}, {u"Normal2", u"ItemBackgroundColor2", false}};
    selected(backgrounds, u"Selected", u"ItemHighlightColorSelected", false);
    backgrounds.emplace_back(u"Playing", u"ItemHighlightColorPlaying", false);
    selected(backgrounds, u"PlayingSelected", u"ItemHighlightColorSelectedPlaying", false);
    TChildren headerBackgrounds;
    selected(headerBackgrounds, u"Selected", u"HeaderHighlightColorSelected", false);
    TChildren headerFonts{{u"Normal", u"HeaderFont", false}};
    selected(headerFonts, u"Selected", u"HeaderFontSelected", false);
    const std::pair<const char16_t*, TChildren> containers[] = {
        {u"ItemLine1Fonts", lineFonts(u"1")},         {u"ItemLine2Fonts", lineFonts(u"2")},
        {u"ItemBackgroundColors", backgrounds},       {u"HeaderBackgroundColors", headerBackgrounds},
        {u"HeaderFonts", headerFonts},
    };

    // Null means the skin has no separate colour for dead items; their children then copy the live
    // font unchanged.
    TNUXXMLNode* deadColor = nullptr;
    SchemaFindProperty(resources, u"ItemTextColorDead", deadColor);
    for (const auto& [containerName, children] : containers) {
        TNUXXMLNode* container = SchemaAddProperty(resources, containerName);
        for (const auto& [name, from, dead] : children) {
            // The child is added before its source is looked up, so each container always has its
            // full set of children, and those without an old property simply carry no value.
            TNUXXMLNode* child = SchemaAddProperty(container, name);
            TNUXXMLNode* old;
            if (!SchemaFindProperty(resources, from, old))
                continue;
            UnicodeString value = SchemaPropertyValue(old);
            if (dead && deadColor) {
                // Only the colour is replaced. With a dead colour of 8421504, "Tahoma,0,-11,0"
                // becomes "Tahoma,8421504,-11,0".
                TOldFontText font = TOldFontText::Parse(value);
                font.Color = deadColor->Attributes()->GetValueAsInteger(SPropertyValue, 0);
                value = font.ToString();
            }
            child->Attributes()->SetValue(SPropertyValue, value);
        }
    }
}

// Both class and name are replaced, and the action is bound to the playlist's quick search. The
// three colours are converted only where the skin sets them.
void TPYXSkinFormatOVK3v6Converter::ConvertPlaylistSearch(TNUXXMLNode* control)
{
    control->Attributes()->SetValue("class", u"SearchEdit");
    control->Attributes()->SetValue("name", u"QuickSearchEdit");
    TNUXXMLNode* properties = FindOrAddConvertNode(control, "properties");
    InsertLink(FindOrAddBindings(properties), u"Playlist", u"QuickSearch", u"Action");
    TNUXXMLNode* property;
    for (const char16_t* name : {u"Color", u"SelectionColor", u"SelectionTextColor"})
        if (SchemaFindProperty(properties, name, property))
            ConvertColor(property);
}

// The music library is added last, so its merged content and new nodes enter the schema after the
// inherited conversion has run.
void TPYXSkinFormatOVK3v6Converter::ConvertSchema()
{
    TPYXSkinConverter400::ConvertSchema();
    AddMusicLibrary();
}

// The merge has to come first: it replaces the language files, and both the file list and the
// lyrics text further down rely on that having happened.
void TPYXSkinFormatOVK3v6Converter::AddMusicLibrary()
{
    ORVOSEMergeSkinPackage(FSkin, u"OVK3_DEFAULT_MLW");
    TNUXXMLNode* forms = Schema()->FindNode({"skin", "forms"}, true);
    TNUXXMLNode* form = forms->Add("form");
    form->Attributes()->Add("master", u"ORVOMainForm");
    form->Attributes()->Add("name", u"MusicLibraryFrame");
    TNUXXMLNode* properties = form->Add("properties");
    SchemaAddProperty(properties, u"CaptionAreaHeight", Integer(30));
    SchemaAddProperty(properties, u"MagnetRectOffsets", UnicodeString(u"5,5,5,5"));
    SchemaAddProperty(properties, u"SizingHitTestAreaWidth", Integer(5));
    SchemaAddProperty(properties, u"DisplayName", UnicodeString(u"@Lng:2;"));
    SchemaAddProperty(properties, u"InitialVisible", false);

    TNUXXMLNode* providers = Schema()->FindNode({"skin", "providers"}, true);
    // Returns the new provider's "properties" node rather than the provider, so that bindings and
    // expressions can be added to the result directly.
    auto addProvider = [&](const UnicodeString& name, const UnicodeString& className) {
        TNUXXMLNode* provider = providers->Add("provider");
        provider->Attributes()->Add("name", name);
        provider->Attributes()->Add("class", className);
        return provider->Add("properties");
    };
    TNUXXMLNode* helper =
        addProvider(u"liLibraryContentBackgroundTaskInfoHelper1", u"LogicalOperatorDelayer");
    AppendLink(SchemaAddProperty(helper, u"Bindings"), u"prvMusicLibraryManager", u"BackgroundTaskCount", u"Value1");
    // The second helper receives the first one's Result as Value1 and the raw task count as
    // Value2. While the count is above 0 the expression gives Value1; as soon as it is 0 it gives
    // Value2, that is 0, without waiting for the first helper.
    helper = addProvider(u"liLibraryContentBackgroundTaskInfoHelper2", u"LogicalOperatorCommutator");
    SchemaAddProperty(helper, u"Expression", UnicodeString(u"if(Value2 > 0, Value1, Value2)"));
    TNUXXMLNode* bindings = SchemaAddProperty(helper, u"Bindings");
    AppendLink(bindings, u"liLibraryContentBackgroundTaskInfoHelper1", u"Result", u"Value1");
    AppendLink(bindings, u"prvMusicLibraryManager", u"BackgroundTaskCount", u"Value2");
    helper = addProvider(u"clfMLTableInfoHelper", u"StringOperatorConcatenator");
    SchemaAddProperty(helper, u"Expression", UnicodeString(u"%TextValue1 / %TextValue2 / %TextValue3"));
    bindings = SchemaAddProperty(helper, u"Bindings");
    // The order of these links does not matter, since each names its target: Count goes to Value1,
    // Duration to Value2 and Size to Value3.
    AppendLink(bindings, u"MLTable", u"Size", u"Value3");
    AppendLink(bindings, u"MLTable", u"Duration", u"Value2");
    AppendLink(bindings, u"MLTable", u"Count", u"Value1");

    TNUXXMLNode* localizations = Schema()->FindNode({"skin", "localizations"}, true);
    localizations->Attributes()->SetValue("default", u"English.lng");
    // A file listed twice would be loaded twice.
    for (const char16_t* fileName : {u"Russian.lng", u"English.lng"}) {
        // Only whether a node was found matters; the node itself is not used. The file names are
        // compared without case.
        TNUXXMLNode* listed;
        if (!localizations->FindNodeByData(
                listed, [&](TNUXXMLNode* node) { return SameText(node->NodeValue(), fileName); }, false))
            localizations->Add("item")->SetNodeValue(fileName);
    }

    // The package replaced the language files, and with them the lyrics
    // form's text: it gets its texts again.
    if (TNUXXMLNode* lyrics = FindForm(u"LyricsFrame")) {
        // Only a display name that starts with "@Lng:" refers to the language files; a literal
        // title is kept. AddLyricsStrings is called only in that case, and the number it returns
        // becomes the new reference: 57 would give "@Lng:57;".
        TNUXXMLNode* displayName;
        if (TNUXXMLNode* lyricsProperties = lyrics->FindNode("properties"))
            if (SchemaFindProperty(lyricsProperties, u"DisplayName", displayName) &&
                StartsText(u"@Lng:", SchemaPropertyValue(displayName)))
                displayName->Attributes()->SetValue(SPropertyValue,
                                                    u"@Lng:" + IntToStr(AddLyricsStrings()) + u";");
    }
}
