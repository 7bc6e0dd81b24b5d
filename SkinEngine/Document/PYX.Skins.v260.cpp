/*
 * Brings the keys and bitmaps of a version 2 skin into the form that the inherited 300.0
 * conversion reads. PrepareConfig runs the steps in turn over the shared configuration and the
 * skin's files, then hands over to the base class. Objects exchange their old rectangles for
 * anchors, margins and sizes, and pairs of state bitmaps become one picture with two frames, one
 * above the other. The order of the steps matters, because later ones read or delete what earlier
 * ones wrote. The unit constant at the end registers the format and its converter with the skin
 * manager.
 */
#include "SkinEngine/Document/PYX.Skins.v260.h"

#include <algorithm>

#include "SkinEngine/Document/PYX.Skins.v300.Bitmaps.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVKPv3)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv3Converter)

namespace {

bool IsV260RectEmpty(const TRect& rect)
{
    // An inverted rectangle counts as empty too, and one dimension without extent is enough: {10,
    // 5, 10, 20} is empty.
    return rect.Right <= rect.Left || rect.Bottom <= rect.Top;
}

// The anchors (left, top, right, bottom) of an old "align" value.
const char16_t* V260Anchors(Integer align)
{
    // The top anchor is set and the bottom one clear in all four results. Value 1 holds to the
    // right edge, 2 to both sides so that the object stretches, 3 to neither side. The rest, with
    // the 0 that stands for a missing key, hold to the left.
    switch (align) {
    case 1: return u"0,1,1,0";
    case 2: return u"1,1,1,0";
    case 3: return u"0,1,0,0";
    default: return u"1,1,0,0";
    }
}

std::vector<UnicodeString> V260SectionNames(TNUXIniFile* config)
{
    // A copy of the names, so that callers can write, delete or rename while they loop without
    // shifting the indexes.
    std::vector<UnicodeString> names;
    for (Integer i = 0; i < config->SectionCount(); ++i)
        names.push_back(config->Sections(i));
    return names;
}

} // namespace

void TPYXSkinFormatOVKPv3Converter::PrepareConfig()
{
    // AddTrackInfoLabels has to see Bounds, and MoveVersion2Keys has to add ParentBounds, before
    // ConvertBoundsToPlacement uses up both keys. The inherited step comes last because it expects
    // the newer keys to be in place.
    TNUXIniFile* config = Config();
    SetTwoVerticalFrames(u"TrayLC");
    SetTwoVerticalFrames(u"TrayRC");
    config->WriteInteger(u"TrayRC", u"Source", 1);
    ConvertMenuImages();
    AddTextTemplates();
    MoveVersion2Keys();
    AddTrackInfoLabels();
    ConvertBoundsToPlacement();
    CombinePlaylistSwitches();
    AddExpandButtons();
    AddIniResourceFile(FSkin, u"DEFAULT-TRAY-ICONS", u"TrayIcons.bmp");
    CombineTabButtons();
    TPYXSkinFormatOVKPv30Converter::PrepareConfig();
}

bool TPYXSkinFormatOVKPv3Converter::CombineBitmaps(const UnicodeString& first, const UnicodeString& second,
                                                   bool bothRequired, const UnicodeString& target)
{
    const TImageData upper = LoadIniBitmap(FSkin, first), lower = LoadIniBitmap(FSkin, second);
    const bool hasUpper = !upper.Pixels.empty(), hasLower = !lower.Pixels.empty();
    // On failure neither file has been touched yet, so the caller can try another way. With
    // bothRequired false, one picture is enough.
    if (bothRequired ? !(hasUpper && hasLower) : !(hasUpper || hasLower))
        return false;
    const TImageData& size = hasUpper ? upper : lower;
    // Twice the height, within the caps of the codecs.
    TImageData combined = ClearedIniBitmap(size.Width, size.Height * 2);
    // A missing picture is empty and StretchIniBitmap skips it, so its half stays transparent.
    StretchIniBitmap(combined, {0, 0, size.Width, size.Height}, upper);
    StretchIniBitmap(combined, {0, size.Height, size.Width, size.Height * 2}, lower);
    // The sources go before the save: CombineTabButtons passes the same name as first and target,
    // and removing them later would delete the result.
    FSkin->Files()->Remove(first + u".bmp");
    FSkin->Files()->Remove(second + u".bmp");
    SaveIniBitmap(FSkin, target, combined);
    return true;
}

void TPYXSkinFormatOVKPv3Converter::SetTwoVerticalFrames(const UnicodeString& section)
{
    // An existing SkinLayout keeps SkinFrames as it is, too.
    if (Config()->ExistsKey(section, u"SkinLayout"))
        return;
    Config()->WriteString(section, u"SkinLayout", u"1");
    Config()->WriteInteger(section, u"SkinFrames", 2);
}

void TPYXSkinFormatOVKPv3Converter::ConvertMenuImages()
{
    const TImageData images = LoadIniBitmap(FSkin, u"ImgList");
    if (images.Pixels.empty())
        return;
    // The first frame is a square at the left: the height wide.
    const Integer frameWidth = std::min(images.Width, images.Height);
    // The top byte of a pixel is its alpha, and the search ends at the first pixel that is not
    // fully transparent. A strip of 160 by 16 is tested over its first 16 columns.
    bool transparent = true;
    for (Integer y = 0; y < images.Height && transparent; ++y)
        for (Integer x = 0; x < frameWidth && transparent; ++x)
            transparent = (images.Row(y)[x] >> 24) == 0;
    // An invisible first frame drops the whole file. Otherwise the picture is saved again in 32
    // bits, under the name that ConvertMenuStyle looks for later.
    if (transparent)
        FSkin->Files()->Remove(u"ImgList.bmp");
    else
        SaveIniBitmap(FSkin, u"ImgList", images);
}

void TPYXSkinFormatOVKPv3Converter::AddTextTemplates()
{
    const char16_t* const templates[] = {u"%R", u"%A", u"%G", u"%Y", u"%T"};
    TNUXIniFile* config = Config();
    std::vector<UnicodeString> keys;
    config->ReadKeys(u"CustomObjects", [&](const UnicodeString& key) { keys.push_back(key); });
    for (const UnicodeString& key : keys) {
        const UnicodeString value = config->ReadString(u"CustomObjects", key, {});
        // The number after the class name picks the template: "ClassTextLabel;3;..." gives %G. An
        // entry without a semicolon is passed over.
        const size_t separator = value.find(u';');
        if (separator == UnicodeString::npos || !SameText(value.substr(0, separator), u"ClassTextLabel"))
            continue;
        UnicodeString part = value.substr(separator + 1);
        // Without a second semicolon find returns npos, and substr then keeps the whole rest.
        part = part.substr(0, part.find(u';'));
        // Text that is not a number counts as 0, which gives an empty template, as 6 and above do.
        const Integer index = StrToIntDef(part, 0);
        config->WriteString(key, u"Template", index >= 1 && index <= 5 ? templates[index - 1] : u"");
    }
}

void TPYXSkinFormatOVKPv3Converter::MoveVersion2Keys()
{
    TNUXIniFile* config = Config();
    // Overwrites the target, but leaves it alone when the source key is missing.
    auto copy = [&](const char16_t* fromSection, const char16_t* fromKey, const char16_t* toSection,
                    const char16_t* toKey) {
        UnicodeString value;
        if (config->ReadStringEx(fromSection, fromKey, value))
            config->WriteString(toSection, toKey, value);
    };
    copy(u"TabCtrl", u"ActiveTab", u"TabCtrl", u"PlayingTab");
    copy(u"Widths", u"TrayCtrlIndent", u"TrayCtrl", u"Indent");
    config->DeleteKey(u"Widths", u"TrayCtrlIndent");
    // A selected item that is playing takes the look of a selected one, because
    // AddPlaylistResources reads SABK, SelAct and SelActHdr as separate keys.
    copy(u"Playlist", u"SBK", u"Playlist", u"SABK");
    copy(u"Playlist", u"Sel", u"Playlist", u"SelAct");
    copy(u"Playlist", u"SelHdr", u"Playlist", u"SelActHdr");
    config->WriteInteger(u"PlaylistRating", u"SkinFrames", 4);
    config->WriteInteger(u"MultiDisplay", u"SkinFrames", 1);
    // The dock's size serves as the parent rectangle of both buttons, so that
    // ConvertBoundsToPlacement can work out their right and bottom margins.
    const TImageData dock = LoadIniBitmap(FSkin, u"PlsTopDock");
    if (!dock.Pixels.empty())
        for (const char16_t* button : {u"PlsClose", u"PlsMenu"})
            config->WriteRect(button, u"ParentBounds", {0, 0, dock.Width, dock.Height});
}

void TPYXSkinFormatOVKPv3Converter::AddTrackInfoLabels()
{
    TNUXIniFile* config = Config();
    for (const auto& [section, text] : {std::pair{u"iTitle", u"%T"}, std::pair{u"iArtist", u"%R"},
                                        std::pair{u"iAlbum", u"%A"}, std::pair{u"iGenre", u"%G"}}) {
        // A label without area loses its section and is not registered as an object.
        if (IsV260RectEmpty(config->ReadRect(section, u"Bounds"))) {
            config->DeleteSection(section);
            continue;
        }
        // No template number follows the class name here; the text goes straight into the label's
        // own section.
        config->WriteString(u"CustomObjects", section, u"ClassTextLabel");
        config->WriteString(section, u"Template", text);
    }
}

void TPYXSkinFormatOVKPv3Converter::ConvertBoundsToPlacement()
{
    TNUXIniFile* config = Config();
    for (const UnicodeString& section : V260SectionNames(config)) {
        if (!config->ExistsKey(section, u"Bounds"))
            continue;
        const TRect bounds = config->ReadRect(section, u"Bounds");
        const TRect parent = config->ReadRect(section, u"ParentBounds");
        config->WriteString(section, u"PlaceAnchors", V260Anchors(config->ReadInteger(section, u"align", 0)));
        // The right and bottom margins are distances to the parent's far edges. Bounds of {280, 4,
        // 296, 20} in a parent of 300 by 24 give the margins {280, 4, 4, 4} and a size of 16 by
        // 16.
        config->WriteRect(section, u"PlaceMargins",
                          {bounds.Left, bounds.Top, parent.Right - parent.Left - bounds.Right,
                           parent.Bottom - parent.Top - bounds.Bottom});
        config->WriteInteger(section, u"PlaceHeight", bounds.Bottom - bounds.Top);
        config->WriteInteger(section, u"PlaceWidth", bounds.Right - bounds.Left);
        for (const char16_t* key : {u"Bounds", u"ParentBounds", u"align"})
            config->DeleteKey(section, key);
    }
}

void TPYXSkinFormatOVKPv3Converter::CombinePlaylistSwitches()
{
    bool combined = CombineBitmaps(u"Playlist_off", u"Playlist_on", true, u"PlaylistSwitches");
    if (!combined) {
        // With the "on" picture alone, the upper half stays transparent. With "off" alone, nothing
        // is changed.
        const TImageData on = LoadIniBitmap(FSkin, u"Playlist_on");
        if (!on.Pixels.empty()) {
            TImageData switches = ClearedIniBitmap(on.Width, on.Height * 2);
            // Both pictures have the same width, so the pixel block can be copied in one piece to
            // the first row of the lower half.
            std::copy(on.Pixels.begin(), on.Pixels.end(), switches.Row(on.Height));
            FSkin->Files()->Remove(u"Playlist_on.bmp");
            SaveIniBitmap(FSkin, u"PlaylistSwitches", switches);
            combined = true;
        }
    }
    if (!combined)
        return;
    Config()->DeleteSection(u"Playlist_off");
    // Renamed before SetTwoVerticalFrames runs, so that a SkinLayout from the old "on" section
    // still counts.
    Config()->RenameSection(u"Playlist_on", u"PlaylistSwitches");
    SetTwoVerticalFrames(u"PlaylistSwitches");
}

void TPYXSkinFormatOVKPv3Converter::AddExpandButtons()
{
    // Two square cells side by side, both with a frame of 9 by 9 and a horizontal bar 5 pixels
    // wide. The first also gets a vertical bar and shows a plus, the second shows a minus. With dx
    // at 13, the second frame covers columns 15 to 23.
    constexpr Integer Cell = 13;
    UnicodeString name;
    Integer color = 0, height = 0;
    Byte style = 0;
    Config()->ReadFont(u"Playlist", u"Header", name, color, height, style);
    const uint32_t ink = OpaqueIniPixel(color);
    TImageData buttons = ClearedIniBitmap(2 * Cell, Cell);
    for (Integer cell = 0; cell < 2; ++cell) {
        const Integer dx = cell * Cell;
        FrameIniRect(buttons, {dx + 2, 2, dx + 11, 11}, ink);
        FillIniRect(buttons, {dx + 4, 6, dx + 9, 7}, ink);
        if (cell == 0)
            FillIniRect(buttons, {dx + 6, 4, dx + 7, 9}, ink);
    }
    SaveIniBitmap(FSkin, u"PlaylistExpandButtons", buttons);
    Config()->WriteInteger(u"PlaylistExpandButtons", u"SkinFrames", 2);
}

void TPYXSkinFormatOVKPv3Converter::CombineTabButtons()
{
    TNUXIniFile* config = Config();
    // Either bitmap is enough here. The section of the active tab supplies the settings of the
    // combined picture.
    if (CombineBitmaps(u"CustomTab", u"ActiveTab", false, u"TabCtrlTab")) {
        config->DeleteSection(u"CustomTab");
        config->RenameSection(u"ActiveTab", u"TabCtrlTab");
        SetTwoVerticalFrames(u"TabCtrlTab");
    }
    // X.bmp and X_sel.bmp become the upper and lower frame of a new X.bmp. The names are listed
    // here, after the tab sections have been renamed.
    for (const UnicodeString& section : V260SectionNames(config))
        if (CombineBitmaps(section, section + u"_sel", true, section))
            SetTwoVerticalFrames(section);
}

// Both classes give 260, 0 as their version: the format in SkinVersion, the converter in
// SourceVersion.
const TUnit PYXSkinsV260Unit{"PYX.Skins.v260",
                             [] {
                                 SkinManager()->Formats()->Add(FormatClass<TPYXSkinFormatOVKPv3>());
                                 SkinManager()->Converters()->Add(ConverterClass<TPYXSkinFormatOVKPv3Converter>());
                             },
                             nullptr};
