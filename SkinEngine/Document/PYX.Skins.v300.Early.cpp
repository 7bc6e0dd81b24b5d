// The rewriting of "Main.ini", the layouts and the bitmaps of INI skins of
// 300.0, the first edition of the version 3 editor.
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Document/PYX.Skins.v300.Bitmaps.h"
#include "SkinEngine/Document/PYX.Skins.v300.Converters.h"
#include "platform/rtl/StringUtils.h"

// Brings a 300.0 skin up to the form the 300.2 converter expects, working in place on the shared
// INI config and the skin's files. PrepareConfig runs the steps in a fixed order and then hands
// over to the inherited chain. The steps are tied together by object names: parents and layout
// items are written with new names such as "TCINFO", "EQ" and "MainDock", and RenameObjects later
// moves the matching sections and bitmaps to those names. Layouts are turned bottom-up into named,
// classed items, after which their alignments are repaired. A change to a name in one step
// therefore has to be followed through the others.
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv30Converter)

namespace {

const char16_t* const EarlyParentsSection = u"Parents";

// Drop-wheel objects cut from the built-in picture: the strip (four frames
// side by side) and where a frame sits on the wheel.
struct TEarlyWheelStrip {
    // Left, Top, Width and Height cut the strip out of the picture; X and Y place one frame on the
    // wheel. Width spans four frames, so it must divide by 4: "DropWheel_TOP" is 300 wide and
    // shows as 75.
    const char16_t* Name;
    Integer Left, Top, Width, Height, X, Y;
};

const TEarlyWheelStrip EarlyWheelStrips[] = {
    {u"DropWheel_TOP", 0, 0, 300, 30, 21, 6},   {u"DropWheel_RND", 0, 121, 120, 75, 6, 21},
    {u"DropWheel_CUR", 120, 121, 120, 75, 81, 21}, {u"DropWheel_BTM", 0, 30, 300, 30, 21, 81},
    {u"DropWheel_OK", 0, 60, 244, 61, 28, 28}};

// The edge alphas of a running line, from the outer edge inwards.
const Byte EarlyRunningLineAlphas[] = {230, 204, 178, 153, 127, 102, 76, 51, 25, 0};

// Ignores the case of ASCII letters. The sizes are compared first, so the walk over `name` cannot
// run past its end.
bool IsEarlyNodeNamed(TNUXXMLNode* node, std::string_view name)
{
    const AnsiString& own = node->NodeName();
    return own.size() == name.size() && std::equal(own.begin(), own.end(), name.begin(), [](char a, char b) {
               return UpperAscii(char16_t(a)) == UpperAscii(char16_t(b));
           });
}

bool IsEarlyAligned(TNUXXMLNode* node, std::u16string_view align)
{
    return SameText(node->Attributes()->GetValue("align"), align);
}

// An empty `align` leaves the attribute out instead of writing an empty one.
TNUXXMLNode* AddEarlyLayoutItem(TNUXXMLNode* parent, const UnicodeString& name, const UnicodeString& align,
                                const UnicodeString& className)
{
    TNUXXMLNode* item = parent->Add("item");
    if (!align.empty())
        item->Attributes()->SetValue("align", align);
    item->Attributes()->SetValue("name", name);
    item->Attributes()->SetValue("class", className);
    return item;
}

// The children of `from` appended to `to`, from the last to the first.
void MoveEarlyChildrenReversed(TNUXXMLNode* from, TNUXXMLNode* to, TNUXXMLNode* except = nullptr)
{
    // Counting down keeps the remaining indexes valid while SetParent takes nodes out of `from`.
    // `to` may itself be a child of `from` and is skipped so that it isn't made its own parent.
    // Children A, B, C arrive as C, B, A.
    for (Integer i = from->Count() - 1; i >= 0; --i)
        if (from->Nodes(i) != except && from->Nodes(i) != to)
            from->Nodes(i)->SetParent(to);
}

// Left-aligned children around no client one get a client child.
void FixEarlyAlignment(TNUXXMLNode* node)
{
    // Inner nodes are settled first; the changes below touch only the alignment of this node's
    // direct children.
    for (Integer i = 0; i < node->Count(); ++i)
        FixEarlyAlignment(node->Nodes(i));
    // A client node holding exactly two left children becomes a client and right pair. The scan
    // below then finds a client child and leaves the pair alone.
    if (IsEarlyAligned(node, u"Client") && node->Count() == 2 && IsEarlyAligned(node->Nodes(0), u"left") &&
        IsEarlyAligned(node->Nodes(1), u"left")) {
        node->Nodes(0)->Attributes()->SetValue("align", u"client");
        node->Nodes(1)->Attributes()->SetValue("align", u"right");
    }
    TNUXXMLNode *firstLeft = nullptr, *firstRight = nullptr;
    bool client = false, topOrBottom = false;
    for (Integer i = 0; i < node->Count(); ++i) {
        TNUXXMLNode* child = node->Nodes(i);
        if (IsEarlyAligned(child, u"left") && !firstLeft)
            firstLeft = child;
        else if (IsEarlyAligned(child, u"right") && !firstRight)
            firstRight = child;
        client = client || IsEarlyAligned(child, u"client");
        topOrBottom = topOrBottom || IsEarlyAligned(child, u"top") || IsEarlyAligned(child, u"bottom");
    }
    // Nothing is changed without a left child, or when a client child already fills the rest.
    if (!firstLeft || client)
        return;
    // The first right child is preferred: left, right becomes left, client. Without a right child,
    // the first left one is promoted, but only beside a top or bottom child: top, left becomes
    // top, client. A node with left children alone stays as it is.
    if (firstRight)
        firstRight->Attributes()->SetValue("align", u"client");
    else if (topOrBottom)
        firstLeft->Attributes()->SetValue("align", u"client");
}

} // namespace

// RewriteParents comes before RewriteLayouts and AddQuickInfoTemplates, whose own "Parents"
// entries are already in the new form. The layouts load "TabCtrl" and its buttons as bitmaps, and
// the running line masks edit bitmaps too, so both must precede the inherited call, where the
// 300.4 step turns bitmaps into skin images.
void TPYXSkinFormatOVKPv30Converter::PrepareConfig()
{
    AddObjectAliases();
    AddDropWheel();
    RewriteParents();
    RewriteLayouts();
    AddQuickInfoTemplates();
    RenameObjects();
    AddRunningLineMask(u"InfoBar");
    AddRunningLineMask(u"TrayRS");
    TPYXSkinFormatOVKPv32Converter::PrepareConfig();
}

// Writes fixed entries over whatever the skin holds under the same keys. In "CustomObjects" the
// key is an object and the value a class, in some entries followed by a semicolon and a number; in
// "Clones" both are object names.
void TPYXSkinFormatOVKPv30Converter::AddObjectAliases()
{
    TNUXIniFile* config = Config();
    const std::pair<const char16_t*, const char16_t*> customs[] = {
        {u"SeekBar", u"ClassSeekBar"},        {u"TraySeek", u"ClassSeekBar"},     {u"Time", u"ClassNumLabel;4"},
        {u"TrayTime", u"ClassNumLabel;4"},    {u"BRINFO", u"ClassNumLabel;5"},    {u"TrayKBPS", u"ClassNumLabel;5"},
        {u"SRINFO", u"ClassNumLabel;6"},      {u"TrayKHZ", u"ClassNumLabel;6"},   {u"PlayerMode", u"ClassNumLabel;2"},
        {u"TrayStatus", u"ClassNumLabel;2"},  {u"TraySleepTime", u"ClassNumLabel;1"}};
    for (const auto& [key, value] : customs)
        config->WriteString(u"CustomObjects", key, value);
    const std::pair<const char16_t*, const char16_t*> clones[] = {
        {u"TrayOpt", u"ORVOOptions"}, {u"Balance", u"BalanceSlider"}, {u"TrayNext", u"NextBtn"},
        {u"TrayOpen", u"OpenBtn"},    {u"TrayPause", u"PauseBtn"},    {u"TrayPlay", u"PlayBtn"},
        {u"TrayPrev", u"PrevBtn"},    {u"TrayRep", u"Repeat_"},       {u"TrayRnd", u"Shuffle"},
        {u"TraySleepBtn", u"SleepBtn"}, {u"Speed", u"SpeedSlider"},   {u"TrayStop", u"StopBtn"},
        {u"TrayVol", u"VolumeBar"}};
    for (const auto& [key, value] : clones)
        config->WriteString(u"Clones", key, value);
}

void TPYXSkinFormatOVKPv30Converter::AddDropWheel()
{
    TNUXIniFile* config = Config();
    SaveIniBitmap(FSkin, u"DropWheel", IniResourcePicture(u"DEFAULT-DROP-WHEEL-BK"));
    config->WriteInteger(u"DropWheel", u"SkinFrames", 1);
    const TImageData wheel = IniResourcePicture(u"DEFAULT-DROP-WHEEL");
    for (const TEarlyWheelStrip& strip : EarlyWheelStrips) {
        // Placement is written in the old alignment and bounds form, because the inherited 300.2
        // step is what turns it into anchors and a size. "DropWheel_OK" is 244 by 61 at 28, 28, so
        // one frame is 61 wide and its bounds are 28, 28, 89, 89.
        config->WriteInteger(strip.Name, u"PlaceAlign", 0);
        config->WriteRect(strip.Name, u"PlaceBounds",
                          {strip.X, strip.Y, strip.X + strip.Width / 4, strip.Y + strip.Height});
        config->WriteRect(strip.Name, u"PlaceMargins", {strip.X, strip.Y, 0, 0});
        config->WriteInteger(strip.Name, u"SkinFrames", 4);
        config->WriteString(EarlyParentsSection, strip.Name, u"DropWheel");
        SaveIniBitmap(FSkin, strip.Name, CopyIniRect(wheel, strip.Left, strip.Top, strip.Width, strip.Height));
    }
}

void TPYXSkinFormatOVKPv30Converter::RewriteParents()
{
    TNUXIniFile* config = Config();
    // These parents are defaults: an entry the skin already has is kept. The two playlist entries
    // below are instead overwritten, since their container "PlsTopDock" is added by RewriteLayout.
    for (const auto& [key, value] : {std::pair{u"ORVOEQDisplay", u"EQ"}, std::pair{u"MultiDisplay", u"Main"},
                                     std::pair{u"InfoBar", u"Main"}, std::pair{u"TrayRS", u"TCINFO"}})
        if (!config->ExistsKey(EarlyParentsSection, key))
            config->WriteString(EarlyParentsSection, key, value);
    config->RenameKey(EarlyParentsSection, u"Cfg", u"DspCfg");
    config->WriteString(EarlyParentsSection, u"PlsClose", u"PlsTopDock");
    config->WriteString(EarlyParentsSection, u"PlsMenu", u"PlsTopDock");
    // The keys are gathered before the loop because it deletes keys from the section being read.
    std::vector<UnicodeString> keys;
    config->ReadKeys(EarlyParentsSection, [&](const UnicodeString& key) { keys.push_back(key); });
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        UnicodeString value = config->ReadString(EarlyParentsSection, *key, {});
        if (SameText(value, u"Top"))
            config->WriteString(EarlyParentsSection, *key, u"TopPanel");
        else if (SameText(value, u"BTM"))
            config->WriteString(EarlyParentsSection, *key, u"BottomPanel");
        else if (SameText(value, u"QFIClient"))
            config->WriteString(EarlyParentsSection, *key, u"QFI");
        else if (SameText(value, u"ORVOSEMainDesktopFrame")) {
            // An object of this parent is dropped whole, its parent entry together with its own
            // section.
            config->DeleteKey(EarlyParentsSection, *key);
            config->DeleteSection(*key);
        }
    }
}

// --- Layouts -----------------------------------------------------------------------

void TPYXSkinFormatOVKPv30Converter::RewriteLayouts()
{
    // Each pair is a layout file and its single item. "TCCTRL", "TCINFO", "EQ" and "QFI" are the
    // names RenameObjects gives later to the sections and bitmaps of the old objects.
    const std::pair<const char16_t*, const char16_t*> forms[] = {{u"DropWheel", u"DropWheel"},
                                                                 {u"EqFrame", u"EQ"},
                                                                 {u"QFI", u"QFI"},
                                                                 {u"TrayControl", u"TCCTRL"},
                                                                 {u"TrayControlFlow", u"TCINFO"}};
    for (const auto& [file, item] : forms) {
        TNUXXMLDocument layout;
        TNUXXMLNode* node = AddEarlyLayoutItem(layout.Add("layout"), item, u"top", u"TORVOLayoutContainerItem");
        node->Attributes()->SetValue("AllowResizeByHeight", u"0");
        node->Attributes()->SetValue("AllowResizeByWidth", u"0");
        FSkin->Resources()->SaveSchema(file, &layout);
    }
    RewriteLayout(u"MainLayout", u"MainFrame", false);
    RewriteLayout(u"PlaylistLayout", u"PlaylistFrame", true);
}

void TPYXSkinFormatOVKPv30Converter::RewriteLayout(const UnicodeString& source, const UnicodeString& target,
                                                   bool playlist)
{
    TNUXXMLDocument layout;
    layout.SetValidation(false);
    TMemoryStream* stream;
    // A skin without the old layout that already holds the new one keeps
    // it: an empty document written over it would lose its containers.
    const bool hasSource = FSkin->Files()->Find(source + u".xml", stream);
    TMemoryStream* existing;
    if (!hasSource && FSkin->Files()->Find(target + u".xml", existing))
        return;
    if (hasSource)
        layout.LoadFromStream(stream, TNUXXMLEncoding(mxeWindows, 1251));
    // The later steps treat the first root as the whole layout, so several roots are gathered
    // under one new "layout" node, in reverse order. A lone "items" root only needs the new name.
    if (layout.Count() > 1) {
        TNUXXMLNode* top = layout.Add("layout");
        MoveEarlyChildrenReversed(&layout, top);
    } else if (layout.Count() == 1 && IsEarlyNodeNamed(layout.Nodes(0), "items")) {
        layout.Nodes(0)->SetNodeName("layout");
    }
    for (Integer i = 0; i < layout.Count(); ++i)
        ConvertLayoutNodeTree(layout.Nodes(i));
    if (layout.Count() > 0) {
        TNUXXMLNode* top = layout.Nodes(0);
        TNUXIniFile* config = Config();
        if (!playlist && AllInOneMode()) {
            // Missing or negative minimums count as 0: FormMinW=400 with FormMinH=-1 gives
            // "400,0". Width resizing is switched off in this mode regardless, height resizing
            // only when the skin disables resizing.
            const Integer width = std::max(config->ReadInteger(u"FILE", u"FormMinW", 0), 0);
            const Integer height = std::max(config->ReadInteger(u"FILE", u"FormMinH", 0), 0);
            top->Attributes()->SetValue("MinSize", IntToStr(width) + u"," + IntToStr(height));
            if (config->ReadBool(u"FILE", u"FormDisableResizing", false))
                top->Attributes()->SetValue("AllowResizeByHeight", u"0");
            top->Attributes()->SetValue("AllowResizeByWidth", u"0");
        }
        if (playlist) {
            // The old content moves into a client item before the bars are added; added earlier,
            // the bars would be moved into it as well. The client item also keeps
            // FixEarlyAlignment from realigning the left and right bars.
            TNUXXMLNode* client = top->Add("item");
            client->Attributes()->SetValue("align", u"client");
            MoveEarlyChildrenReversed(top, client);
            AddEarlyLayoutItem(top, u"PlsBottomBar", u"bottom", u"TORVOLayoutTextureItem");
            AddEarlyLayoutItem(top, u"PlsLeftBar", u"left", u"TORVOLayoutTextureItem");
            AddEarlyLayoutItem(top, u"PlsRightBar", u"right", u"TORVOLayoutTextureItem");
            AddEarlyLayoutItem(top, u"PlsTopDock", u"top", u"TORVOLayoutContainerItem");
        }
        // Runs last so that it sees the items added above and during the node conversion.
        for (Integer i = 0; i < layout.Count(); ++i)
            FixEarlyAlignment(layout.Nodes(i));
    }
    FSkin->Resources()->SaveSchema(target, &layout);
}

void TPYXSkinFormatOVKPv30Converter::ConvertLayoutNodeTree(TNUXXMLNode* node)
{
    // Children go first because the branches below add new items to this node. Visited afterwards,
    // "MainClient" and "MainDock" would fall into the last branch and lose their texture class.
    for (Integer i = 0; i < node->Count(); ++i)
        ConvertLayoutNodeTree(node->Nodes(i));
    TNUXXMLAttributes* attributes = node->Attributes();
    attributes->Remove("ResizeH");
    attributes->Remove("ResizeW");
    attributes->Rename("Control", "name");
    attributes->Rename("Level", "AlignLevel");
    // A "layout" node or one without a name gets the attribute changes above but no class.
    UnicodeString name;
    if (IsEarlyNodeNamed(node, "layout") || !attributes->GetValue("name", name))
        return;
    if (SameText(name, u"MainFrame")) {
        AddEarlyLayoutItem(node, u"MainClient", {}, u"TORVOLayoutTextureItem");
        AddEarlyLayoutItem(node, u"MainDock", u"bottom", u"TORVOLayoutTextureItem");
        attributes->SetValue("AllowResizeByWidth", u"0");
        attributes->SetValue("name", u"Main");
        attributes->SetValue("class", u"TORVOLayoutContainerItem");
    } else if (SameText(name, u"PlaylistFrame") || SameText(name, u"Container") || SameText(name, u"EqualizerFrame")) {
        attributes->SetValue("class", u"TORVOLayoutDockSiteItem");
    } else {
        attributes->SetValue("class", u"TORVOLayoutContainerItem");
        // Only a tab control with a bitmap of its own is split into a textured container and an
        // inner dock site; otherwise it stays a plain container.
        if (SameText(name, u"TabCtrl") && !LoadIniBitmap(FSkin, u"TabCtrl").Pixels.empty())
            ConvertTabControlNode(node);
    }
}

void TPYXSkinFormatOVKPv30Converter::ConvertTabControlNode(TNUXXMLNode* node)
{
    TNUXIniFile* config = Config();
    const char16_t* tabs = u"TabCtrl";
    if (config->ExistsKey(tabs, u"Offset")) {
        // The single number becomes the left side of a rectangle: Offset=5 gives 5, 0, 0, 0.
        config->WriteRect(tabs, u"TabsOffset", {config->ReadInteger(tabs, u"Offset", 0), 0, 0, 0});
        config->DeleteKey(tabs, u"Offset");
    }
    for (const UnicodeString tab : {u"CustomTab", u"ActiveTab"})
        if (config->ExistsKey(tabs, tab + u"TextOffset")) {
            // The same key changes from a number to a rectangle, its old value being read before
            // the write. With a margin of 4 and a text offset of 3 the result is 6, 3, 6, 0.
            const Integer margin = config->ReadInteger(tabs, tab + u"MargineOffset", 0);
            config->WriteRect(tabs, tab + u"TextOffset",
                              {margin + 2, config->ReadInteger(tabs, tab + u"TextOffset", 0), margin + 2, 0});
        }
    node->Attributes()->SetValue("class", u"TORVOLayoutTextureItem");
    node->Attributes()->SetValue("name", u"TabCtrlContainer");
    AddEarlyLayoutItem(node, u"TabCtrl", u"client", u"TORVOLayoutDockSiteItem");
    for (const UnicodeString button : {u"TCN", u"TCP"}) {
        TNUXSkinImage image;
        // A button without a bitmap gets no container, parent or placement.
        if (!LoadObjectImage(button, 1, &image))
            continue;
        // The frame count must be set before the size is taken, so that the container is one frame
        // in size and not the whole strip.
        image.SetFrameCount(4);
        const TSize size = image.FrameSize();
        const UnicodeString container = button + u"_Container";
        TNUXXMLNode* item = AddEarlyLayoutItem(node, container, u"right", u"TORVOLayoutContainerItem");
        item->Attributes()->SetValueAsSize("MinSize", size);
        if (button == u"TCP") {
            if (config->ReadInteger(tabs, u"ScrollBtnPlacement", 0) != 0)
                item->Attributes()->SetValue("align", u"left");
            else
                item->Attributes()->SetValue("AlignLevel", u"1");
        }
        config->WriteString(EarlyParentsSection, button, container);
        config->WriteString(button, u"PlaceAnchors", u"1,1,0,0");
        config->WriteString(button, u"PlaceMargins", u"0,0,0,0");
        config->WriteInteger(button, u"PlaceHeight", size.cy);
        config->WriteInteger(button, u"PlaceWidth", size.cx);
    }
    FSkin->Files()->Rename(u"TabCtrl.bmp", u"TabCtrlContainer.bmp");
    // Copied after the offsets were rewritten, so the container's section has them in the new
    // form. The "TabCtrl" section remains for the inner item, while the bitmap now belongs to the
    // container alone.
    config->SetSectionData(u"TabCtrlContainer", config->GetSectionData(tabs));
}

// --- Objects -----------------------------------------------------------------------

void TPYXSkinFormatOVKPv30Converter::AddQuickInfoTemplates()
{
    TNUXIniFile* config = Config();
    const std::pair<const char16_t*, const char16_t*> templates[] = {
        {u"QFIAlbum", u"%A"},    {u"QFIArtist", u"%R"},   {u"QFIDuration", u"%L"},
        {u"QFIFileInfo", u"%H, %B, %C, %S"}, {u"QFIFileName", u"%F"}, {u"QFIGenre", u"%G"},
        {u"QFITitle", u"%T"},    {u"QFIYear", u"%Y"}};
    for (const auto& [section, text] : templates) {
        config->WriteString(section, u"Template", text);
        // Replaces any parent the skin gave these objects. "QFI" is the item of the layout made in
        // RewriteLayouts.
        config->WriteString(EarlyParentsSection, section, u"QFI");
    }
    for (const char16_t* object : {u"QFICover", u"QFIRating", u"QFIClose", u"QFICopyFile", u"QFIEditTags",
                                   u"QFICopyFileInfo"})
        config->WriteString(EarlyParentsSection, object, u"QFI");
}

void TPYXSkinFormatOVKPv30Converter::RenameObjects()
{
    TNUXIniFile* config = Config();
    const std::pair<const char16_t*, const char16_t*> renames[] = {
        {u"TrayInfo", u"TCINFO"}, {u"TrayCtrl", u"TCCTRL"}, {u"BottomDock", u"MainDock"},
        {u"MainEquaFrame", u"EQ"}, {u"QFIClient", u"QFI"},  {u"CFG", u"DSPCfg"}};
    for (const auto& [from, to] : renames) {
        FSkin->Files()->Rename(UnicodeString(from) + u".bmp", UnicodeString(to) + u".bmp");
        config->RenameSection(from, to);
    }
    // Set after the renames, so the values land in the section that came from "BottomDock" and
    // replace its own.
    config->WriteInteger(u"MainDock", u"SkinLayout", 1);
    config->WriteInteger(u"MainDock", u"SkinFrames", 2);
}

void TPYXSkinFormatOVKPv30Converter::AddRunningLineMask(const UnicodeString& name)
{
    constexpr Integer Edge = Integer(std::size(EarlyRunningLineAlphas));
    const TImageData line = LoadIniBitmap(FSkin, name);
    // Both edges take ten pixels, so a line of 20 or fewer has no middle and is left unchanged; 21
    // is the narrowest that gets a mask.
    if (line.Width <= 2 * Edge)
        return;
    // Twice the height, within the caps of the codecs.
    TImageData masked = ClearedIniBitmap(line.Width, line.Height * 2);
    // The upper half is the unchanged line. The lower half, starting at row `line.Height`, becomes
    // the mask: the line's own edge colours, fading out towards a transparent middle.
    std::copy(line.Pixels.begin(), line.Pixels.end(), masked.Pixels.begin());
    for (Integer y = 0; y < line.Height; ++y) {
        uint32_t* row = masked.Row(line.Height + y);
        std::copy(line.Row(y), line.Row(y) + line.Width, row);
        for (Integer i = 0; i < Edge; ++i) {
            const uint32_t alpha = uint32_t(EarlyRunningLineAlphas[i]) << 24;
            // The low 24 bits keep the colour and the top byte takes the alpha. Both sides use the
            // same index, so pixel 0 and the last pixel get 230 and the tenth from either side
            // gets 0.
            row[i] = (row[i] & 0x00FFFFFF) | alpha;
            row[line.Width - 1 - i] = (row[line.Width - 1 - i] & 0x00FFFFFF) | alpha;
        }
        // The end is exclusive: at a width of 100 this clears pixels 10 to 90. Pixel 90 is the
        // innermost of the right edge, whose alpha is already 0.
        std::fill(row + Edge, row + line.Width - Edge + 1, 0u);
    }
    // The section must describe the doubled picture as two frames, or the mask would count as part
    // of the line's height.
    Config()->WriteInteger(name, u"SkinLayout", 1);
    Config()->WriteInteger(name, u"SkinFrames", 2);
    SaveIniBitmap(FSkin, name, masked);
}
