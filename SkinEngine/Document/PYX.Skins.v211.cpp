/*
 * Turns the flat tables of an old skin's configuration into one section per object, then hands the
 * result to the inherited conversion. PrepareConfig takes a working copy of the INI file, clears
 * the original and refills it step by step. Many values are moved rather than copied, so what is
 * left of the width and font tables can be carried over at the end. Order matters: parents are
 * written before objects look them up, leftover fonts before the default window takes its colours
 * from them, and bitmaps are renamed only after objects have measured them.
 */
#include "SkinEngine/Document/PYX.Skins.v211.h"

#include "NUX/Base/NUX.Utils.Common.h"
#include "SkinEngine/Document/PYX.Skins.v300.Bitmaps.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Graphics.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVKPv2)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv2Converter)

AnsiString TPYXSkinFormatOVKPv2::ReadFileName(TStream* stream) const
{
    char field[NameFieldSize];
    // The whole field is read even for a short name, which leaves the stream at whatever follows
    // the field.
    StreamReadBuffer(stream, field, NameFieldSize);
    // A name that fills the field has no terminating zero, so the search for one is capped at the
    // field size.
    return AnsiString(field, strnlen(field, NameFieldSize));
}

namespace {

// The default quick file information window.
constexpr Integer V211InfoWidth = 322;
constexpr Integer V211InfoHeight = 146;
constexpr TRect V211InfoBounds{0, 0, V211InfoWidth, V211InfoHeight};

// Bounds are in window pixels. Gray selects the gray colour over the normal text colour, and Right
// is written as 1 to both "align" and "TextAlign".
struct TV211InfoLabel {
    const char16_t* Name;
    TRect Bounds;
    bool Gray, Bold, Right;
};

// The upper labels end at x = 220 or before, where the cover begins. The file name can run to 315
// because it sits below the cover, which ends at y = 117.
const TV211InfoLabel V211InfoLabels[] = {
    {u"QFITitle", {12, 25, 215, 37}, false, true, false},     {u"QFIAlbum", {12, 40, 215, 53}, false, false, false},
    {u"QFIArtist", {12, 53, 215, 66}, false, false, false},   {u"QFIGenre", {12, 66, 215, 79}, false, false, false},
    {u"QFIYear", {150, 66, 210, 79}, false, false, true},     {u"QFIDuration", {12, 86, 150, 99}, false, true, false},
    {u"QFIRating", {155, 86, 220, 100}, false, false, true},
    {u"QFIFileInfo", {12, 102, 215, 115}, false, false, false},
    {u"QFIFileName", {12, 126, 315, 138}, true, false, false}};

// Glyph holds rectangles relative to the button's own 16 x 16 picture, not to the window. They are
// filled in one colour, so overlaps do no harm. The list does not own its elements: they live as
// long as the table entry that was brace-initialised with them.
struct TV211InfoButton {
    const char16_t* Name;
    TRect Bounds;
    std::initializer_list<TRect> Glyph;
};

const TV211InfoButton V211InfoButtons[] = {
    {u"QFIClose",
     {302, 2, 318, 18},
     {{3, 3, 5, 5},
      {4, 4, 6, 6},
      {5, 5, 7, 7},
      {6, 6, 10, 10},
      {9, 5, 11, 7},
      {10, 4, 12, 6},
      {11, 3, 13, 5},
      {3, 11, 5, 13},
      {4, 10, 6, 12},
      {5, 9, 7, 11},
      {9, 9, 11, 11},
      {10, 10, 12, 12},
      {11, 11, 13, 13}}},
    {u"QFICopyFile",
     {282, 2, 298, 18},
     {{4, 3, 10, 4}, {4, 3, 5, 10}, {4, 9, 8, 10}, {9, 3, 10, 7}, {7, 6, 13, 7}, {7, 6, 8, 13}, {12, 6, 13, 13},
      {7, 12, 13, 13}}},
    {u"QFIEditTags",
     {262, 2, 278, 18},
     {{3, 3, 4, 13}, {3, 3, 11, 4}, {3, 12, 11, 13}, {10, 3, 11, 13}, {12, 4, 14, 6}, {10, 5, 13, 7}, {9, 7, 12, 8},
      {8, 8, 11, 10}}},
    {u"QFICopyFileInfo", {4, 2, 20, 18}, {{7, 2, 10, 5}, {7, 6, 10, 12}, {5, 12, 12, 14}, {5, 6, 7, 8}}}};

// These objects get "EQ" as their parent even if the skin's own parent table says something else
// or does not mention them.
const char16_t* const V211EqualizerObjects[] = {
    u"TempoSlider",  u"ORVOSlider1",  u"ORVOSlider2",  u"ORVOSlider3",  u"ORVOSlider4",   u"ORVOSlider5",
    u"ORVOSlider6",  u"ORVOSlider7",  u"ORVOSlider8",  u"ORVOSlider9",  u"ORVOSlider10",  u"ORVOSlider11",
    u"ORVOSlider12", u"ORVOSlider13", u"ORVOSlider14", u"ORVOSlider15", u"ORVOSlider16",  u"ORVOSlider17",
    u"ORVOSlider18", u"ORVOEQDisplay", u"Balance",     u"CFG",          u"Chorus",        u"DSPBox",
    u"Echo",         u"EQSwitch",     u"Flanger",      u"HideBtn",      u"LIB",           u"PitchSlider",
    u"Preamp",       u"Reverb",       u"Speed"};

bool IsV211RectEmpty(const TRect& rect)
{
    // Right and bottom are exclusive, so a rectangle such as 5, 5, 5, 9 has no width and counts as
    // empty, as does one with swapped edges.
    return rect.Right <= rect.Left || rect.Bottom <= rect.Top;
}

std::vector<UnicodeString> V211Keys(TNUXIniFile* ini, std::u16string_view section)
{
    // The names are collected first because callers delete keys from the section while they loop
    // over them.
    std::vector<UnicodeString> keys;
    ini->ReadKeys(section, [&](const UnicodeString& key) { keys.push_back(key); });
    return keys;
}

void CopyV211Section(TNUXIniFile* from, std::u16string_view fromSection, TNUXIniFile* to,
                     std::u16string_view toSection)
{
    // Without this test a missing source section would still touch the target; now the target is
    // left as it is.
    if (from->ExistsSection(fromSection))
        to->SetSectionData(toSection, from->GetSectionData(fromSection));
}

// The old key's text under the new section and key, and the old key gone.
void MoveV211Key(TNUXIniFile* old, std::u16string_view oldSection, std::u16string_view oldKey, TNUXIniFile* config,
                 std::u16string_view section, std::u16string_view key)
{
    UnicodeString value;
    if (!old->ReadStringEx(oldSection, oldKey, value))
        return;
    config->WriteString(section, key, value);
    // Deleting the key keeps it out of the leftover tables that KeepRemainingTables copies later,
    // so a moved value does not turn up twice.
    old->DeleteKey(oldSection, oldKey);
}

// The same without the existence test: a missing key writes an empty text.
void CopyV211Key(TNUXIniFile* old, std::u16string_view oldSection, std::u16string_view oldKey, TNUXIniFile* config,
                 std::u16string_view section, std::u16string_view key)
{
    config->WriteString(section, key, old->ReadString(oldSection, oldKey, {}));
    old->DeleteKey(oldSection, oldKey);
}

// Step 0 gives the first colour and step = steps the second; steps must not be zero. Each channel
// is blended in whole numbers: from 100 to 200 at step 73 of 145 adds 7300 / 145 = 50, giving 150.
// The alpha of both inputs is ignored and the result is opaque.
uint32_t V211BlendPixel(uint32_t from, uint32_t to, Integer step, Integer steps)
{
    uint32_t result = 0xFF000000;
    for (Integer shift : {0, 8, 16}) {
        const Integer a = Integer(from >> shift & 0xFF), b = Integer(to >> shift & 0xFF);
        result |= uint32_t(a + (b - a) * step / steps) << shift;
    }
    return result;
}

} // namespace

void TPYXSkinFormatOVKPv2Converter::PrepareConfig()
{
    // The spreading reads from this copy and removes keys from it, while the converter's own
    // configuration is emptied and rebuilt.
    TPYXObjectPtr<TNUXIniFile> old(New<TNUXIniFile>());
    old->Assign(Config());
    Config()->Clear();
    try {
        SpreadTables(old.get());
    } catch (...) {
        // If spreading fails halfway, the width and font entries not yet moved are still saved
        // before the error goes on to the caller. The layout files, the default window and the
        // inherited step are then skipped.
        KeepRemainingTables(old.get());
        throw;
    }
    KeepRemainingTables(old.get());
    AddLayoutFiles();
    // A skin that brings its own window picture keeps its layout. This has to follow
    // KeepRemainingTables, which fills the "Fonts" section the default colours are read from.
    if (LoadIniBitmap(FSkin, u"QFIClient").Pixels.empty())
        AddDefaultQuickInfo();
    TPYXSkinFormatOVKPv3Converter::PrepareConfig();
}

void TPYXSkinFormatOVKPv2Converter::SpreadTables(TNUXIniFile* old)
{
    TNUXIniFile* config = Config();
    CopyV211Section(old, u"File", config, u"File");
    CopyV211Section(old, u"PARENTS", config, u"Parents");
    CopyV211Section(old, u"SKIN_VIRTUAL_OBJS", config, u"Clones");
    // Added after the clone table has been copied, and only for a skin that gives this object a
    // real area.
    if (!IsV211RectEmpty(old->ReadRect(u"SKIN_OBJS", u"AnalogEQ_DSP")))
        config->WriteString(u"Clones", u"AnalogEQ_DSP", u"EQBTN");
    // Only whether the old value is empty counts: an empty one puts the object under "TCCTRL", any
    // other text under "TCINFO".
    for (const UnicodeString& key : V211Keys(old, u"TC_PARENTS"))
        config->WriteString(u"Parents", key, old->ReadString(u"TC_PARENTS", key, {}).empty() ? u"TCCTRL" : u"TCINFO");
    for (const char16_t* object : V211EqualizerObjects)
        config->WriteString(u"Parents", object, u"EQ");
    // The parent table must be complete by now, because SpreadObjects reads it back to find each
    // object's parent picture.
    SpreadRects(old);
    SpreadObjects(old);
    SpreadOtherKeys(old);
}

void TPYXSkinFormatOVKPv2Converter::AddStretchMode(TNUXIniFile* old, const UnicodeString& section,
                                                   std::initializer_list<const char16_t*> suffixes)
{
    // The meaning is inverted: an old 0 becomes 1 and a positive number becomes 0. Missing,
    // negative or non-numeric texts write nothing. If several suffixes qualify, the last one wins,
    // so "_Stretch" = 0 followed by "_SD" = 3 ends as 0. The old keys are not deleted here.
    for (const char16_t* suffix : suffixes) {
        UnicodeString text;
        Integer value;
        if (old->ReadStringEx(u"SKIN_WIDTHS", section + suffix, text) && TryStrToInt(text, value) && value >= 0)
            Config()->WriteInteger(section, u"StretchMode", value == 0 ? 1 : 0);
    }
}

void TPYXSkinFormatOVKPv2Converter::SpreadRects(TNUXIniFile* old)
{
    for (const UnicodeString& key : V211Keys(old, u"SKIN_RECTS")) {
        // Only the first underscore splits, so "Foo_Bar_Baz" becomes key "Bar_Baz" in section
        // "Foo".
        const size_t split = key.find(u'_');
        // A key without both names would make an empty section or key.
        if (split == UnicodeString::npos || split == 0 || split + 1 == key.size())
            continue;
        const UnicodeString section = key.substr(0, split);
        AddStretchMode(old, section, {u"_Stretch", u"_SD"});
        MoveV211Key(old, u"SKIN_RECTS", key, Config(), section, key.substr(split + 1));
    }
}

void TPYXSkinFormatOVKPv2Converter::SpreadObjects(TNUXIniFile* old)
{
    TNUXIniFile* config = Config();
    const std::pair<const char16_t*, const char16_t*> parentBitmaps[] = {
        {u"Main", u"MainClient"}, {u"EQ", u"Client"}, {u"Top", u"TopPanel"}, {u"BTM", u"BottomPanel"}};
    for (const UnicodeString& object : V211Keys(old, u"SKIN_OBJS")) {
        const TRect bounds = old->ReadRect(u"SKIN_OBJS", object);
        // An object without an area counts as absent: its bitmap is removed and it gets no section
        // of its own.
        if (IsV211RectEmpty(bounds)) {
            FSkin->Files()->Remove(object + u".bmp");
            continue;
        }
        config->WriteRect(object, u"Bounds", bounds);
        const UnicodeString parent = config->ReadString(u"Parents", object, {});
        for (const auto& [name, bitmap] : parentBitmaps)
            if (SameText(parent, name)) {
                // The equalizer's picture is still called "Client" at this point;
                // KeepRemainingTables renames that file later. A 200 x 100 picture gives parent
                // bounds of 0, 0, 200, 100, and a picture that cannot be loaded gives none.
                const TImageData picture = LoadIniBitmap(FSkin, bitmap);
                if (!picture.Pixels.empty())
                    config->WriteRect(object, u"ParentBounds", {0, 0, picture.Width, picture.Height});
            }
        // Each of these is optional and leaves no key behind when the old table lacks it. Note
        // that "Digits" and "style" follow the object name without an underscore.
        MoveV211Key(old, u"SKIN_WIDTHS", object + u"_HORIZONTAL", config, object, u"Orientation");
        MoveV211Key(old, u"SKIN_WIDTHS", object + u"Digits", config, object, u"Digits");
        MoveV211Key(old, u"SKIN_WIDTHS", object + u"style", config, object, u"Style");
        MoveV211Key(old, u"SKIN_TEXTALIGNS", object, config, object, u"TextAlign");
        MoveV211Key(old, u"SKIN_FONTS", object, config, object, u"Font");
        MoveV211Key(old, u"SKIN_FONTS", object + u"_BK", config, object, u"FontBK");
        MoveV211Key(old, u"SKIN_FONTS", object + u"_NRMFONT", config, object, u"FontPopup");
        MoveV211Key(old, u"SKIN_FONTS", object + u"_Color", config, object, u"Color");
        // Unlike the keys above, the alignment is always written, with "0" standing in for a
        // missing one.
        config->WriteString(object, u"align", old->ReadString(u"SKIN_WIDTHS", object + u"_align", u"0"));
        old->DeleteKey(u"SKIN_WIDTHS", object + u"_align");
    }
    // The loop above stores the cover's entry from the font table as "Font", so the rename has to
    // wait until the loop is done.
    config->RenameKey(u"QFICover", u"Font", u"Border");
}

void TPYXSkinFormatOVKPv2Converter::SpreadOtherKeys(TNUXIniFile* old)
{
    TNUXIniFile* config = Config();
    MoveV211Key(old, u"SKIN_WIDTHS", u"QS_Align", config, u"QuickSearch", u"align");
    for (const char16_t* key : {u"CustomTab", u"ActiveTab"})
        CopyV211Key(old, u"SKIN_FONTS", key, config, u"TabCtrl", key);
    // These keys are written even when the old skin lacks them, so AddLayoutFiles has to cope with
    // an empty "TabCtrlIsUp".
    for (const char16_t* key : {u"ActiveTabMargineOffset", u"ActiveTabTextOffset", u"CustomTabMargineOffset",
                                u"CustomTabTextOffset", u"Offset", u"TabCtrlIsUp"})
        CopyV211Key(old, u"SKIN_WIDTHS", key, config, u"TabCtrl", key);
    MoveV211Key(old, u"SKIN_OPTIONS", u"SpectrumColor", config, u"Spectrum", u"Color");
    MoveV211Key(old, u"SKIN_OPTIONS", u"SpectrumPeakColor", config, u"Spectrum", u"PeakColor");
    MoveV211Key(old, u"SKIN_OPTIONS", u"SpectrumPeaks", config, u"Spectrum", u"Peaks");

    config->WriteRect(u"EquaForm", u"Extends",
                      {old->ReadInteger(u"SKIN_WIDTH", u"BorderL", 0), old->ReadInteger(u"SKIN_WIDTH", u"BorderT", -1),
                       old->ReadInteger(u"SKIN_WIDTH", u"BorderR", 0), 0});

    // The character after the prefix is skipped as a separator, whatever it is: "Switch_Left" is
    // stored as "Left" in the playlist section.
    constexpr size_t SwitchPrefix = 6, SwitchNameStart = 7;
    for (const UnicodeString& key : V211Keys(old, u"SKIN_WIDTHS"))
        // "Switch" alone, or with one character after it, names no key.
        if (key.size() > SwitchNameStart && SameText(std::u16string_view(key).substr(0, SwitchPrefix), u"Switch"))
            MoveV211Key(old, u"SKIN_WIDTHS", key, config, u"Playlist", key.substr(SwitchNameStart));
    // These bars get their stretch mode here whether or not the rectangle table has entries for
    // them.
    for (const char16_t* bar : {u"PlsLeftBar", u"PlsRightBar", u"PlsLBrdr", u"PlsRBrdr"})
        AddStretchMode(old, bar, {u"_Stretch"});
}

// Runs after the spreading, on success and on failure alike, and carries over whatever the moves
// have left in the width and font tables.
void TPYXSkinFormatOVKPv2Converter::KeepRemainingTables(TNUXIniFile* old)
{
    TNUXIniFile* config = Config();
    CopyV211Section(old, u"SKIN_WIDTHS", config, u"Widths");
    config->WriteString(u"Widths", u"TrayCtrlIndent", old->ReadString(u"TC_OPTIONS", u"OffsetInterval", u"2"));
    MoveV211Key(old, u"SKIN_OPTIONS", u"Widths", config, u"Widths", u"QFI");
    // Taken out before the font table is copied below, so that these two do not also end up in
    // "Fonts".
    for (const char16_t* key : {u"EQVISL", u"EQVISE"})
        CopyV211Key(old, u"SKIN_FONTS", key, config, u"ORVOEQDisplay", key);
    CopyV211Section(old, u"SKIN_FONTS", config, u"Fonts");
    // Must come after SpreadObjects, which loads the picture under its old name to measure the
    // equalizer's parent.
    FSkin->Files()->Rename(u"Client.bmp", u"MainEquaFrame.bmp");
    FSkin->Files()->Rename(u"switch_on.bmp", u"playlist_on.bmp");
    FSkin->Files()->Rename(u"switch_off.bmp", u"playlist_off.bmp");
}

void TPYXSkinFormatOVKPv2Converter::AddLayoutFiles()
{
    auto add = [](TNUXXMLDocument& layout, const char16_t* align, const char16_t* control,
                  const UnicodeString& level = {}) {
        TNUXXMLNode* item = layout.Add("item");
        item->Attributes()->SetValue("Align", align);
        item->Attributes()->SetValue("Control", control);
        // Items without a level get no attribute at all rather than an empty one.
        if (!level.empty())
            item->Attributes()->SetValue("Level", level);
    };
    // Several top items, as the old editor wrote them.
    TNUXXMLDocument main;
    main.SetValidation(false);
    add(main, u"Top", u"MainFrame");
    add(main, u"Client", u"PlaylistFrame");
    FSkin->Resources()->SaveSchema(u"MainLayout", &main);

    const UnicodeString isUp = Config()->ReadString(u"TabCtrl", u"TabCtrlIsUp", {});
    // A missing or empty setting means the tabs are up; the value is only parsed as a boolean when
    // there is text.
    const bool tabsUp = isUp.empty() || Config()->ReadBool(u"TabCtrl", u"TabCtrlIsUp", true);
    TNUXXMLDocument playlist;
    playlist.SetValidation(false);
    // Both controls are aligned to the top, so the level sets their order: 0 and 1 with the tabs
    // up, swapped otherwise.
    add(playlist, u"Top", u"TabCtrl", tabsUp ? u"0" : u"1");
    add(playlist, u"Top", u"TopPanel", tabsUp ? u"1" : u"0");
    add(playlist, u"Bottom", u"BottomPanel");
    add(playlist, u"Client", u"Container");
    FSkin->Resources()->SaveSchema(u"PlaylistLayout", &playlist);
}

void TPYXSkinFormatOVKPv2Converter::AddDefaultQuickInfo()
{
    TNUXIniFile* config = Config();
    const char16_t* fonts = u"Fonts";
    const Integer text = config->ReadColor(fonts, u"HintText", Integer(clDefault));
    const Integer border = config->ReadColor(fonts, u"InfoBorderColor", Integer(clDefault));
    const Integer top = config->ReadColor(fonts, u"InfoHintColor", Integer(clWhite));
    const Integer bottom = config->ReadColor(fonts, u"HintColor", Integer(clWhite));
    const Integer gray = config->ReadColor(fonts, u"HintGrayText", 0x808080);
    const Integer lite = config->ReadColor(fonts, u"LiteBorder", 0xC0C0C0);

    TImageData window = ClearedIniBitmap(V211InfoWidth, V211InfoHeight);
    // The last row is 145, so dividing by the height minus one makes the gradient reach the bottom
    // colour exactly there.
    for (Integer y = 0; y < V211InfoHeight; ++y)
        FillIniRect(window, {0, y, V211InfoWidth, y + 1},
                    V211BlendPixel(OpaqueIniPixel(top), OpaqueIniPixel(bottom), y, V211InfoHeight - 1));
    FrameIniRect(window, V211InfoBounds, OpaqueIniPixel(border));
    {
        // The background goes through a 32-bit bitmap so that GDI can draw the title on it.
        // Copying row by row makes no assumption about the order in which the bitmap stores its
        // rows.
        TBitmap caption;
        caption.SetPixelFormat(pf32bit);
        caption.SetSize(V211InfoWidth, V211InfoHeight);
        for (Integer y = 0; y < V211InfoHeight; ++y)
            std::memcpy(caption.ScanLine(y), window.Row(y), size_t(V211InfoWidth) * 4);
        TCanvas* canvas = caption.Canvas();
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetName(u"Tahoma");
        canvas->Font()->SetHeight(-10);
        canvas->Font()->SetStyle(TFontStyles{fsBold});
        canvas->Font()->SetColor(TColor(text));
        HDC dc = canvas->Handle();
        // Set on the device context after the font, so the title comes out in the gray colour and
        // not in the font's own.
        SetTextColor(dc, ColorToRGB(TColor(gray)));
        SetBkMode(dc, TRANSPARENT);
        // This area lies between the button at the left, which ends at x = 20, and the group at
        // the right, which starts at 262.
        RECT rect{64, 4, 239, 18};
        const UnicodeString title = u"ORVO2: Quick File Info";
        DrawText(dc, title.c_str(), Integer(title.size()), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The window is opaque: text drawn into a 32-bit surface may leave alpha unset.
        for (Integer y = 0; y < V211InfoHeight; ++y) {
            const uint32_t* row = static_cast<const uint32_t*>(caption.ScanLine(y));
            for (Integer x = 0; x < V211InfoWidth; ++x)
                window.Row(y)[x] = row[x] | 0xFF000000;
        }
    }
    // One-pixel separators: the first lies between genre and duration, the second between file
    // info and file name.
    FillIniRect(window, {12, 82, 62, 83}, OpaqueIniPixel(lite));
    FillIniRect(window, {12, 120, 315, 121}, OpaqueIniPixel(lite));
    SaveIniBitmap(FSkin, u"QFIClient", window);

    // Bounds are relative to the window, so each part also records the full window size as its
    // parent bounds and "QFIClient" as its parent.
    auto place = [&](const UnicodeString& name, const TRect& bounds) {
        config->WriteRect(name, u"Bounds", bounds);
        config->WriteRect(name, u"ParentBounds", V211InfoBounds);
        config->WriteString(u"Parents", name, u"QFIClient");
    };
    for (const TV211InfoLabel& label : V211InfoLabels) {
        place(label.Name, label.Bounds);
        config->WriteInteger(label.Name, u"align", label.Right ? 1 : 0);
        config->WriteInteger(label.Name, u"TextAlign", label.Right ? 1 : 0);
        // The text holds font name, colour as a decimal number, size and bold flag. With the
        // fallback gray 0x808080, the file name label gets "Tahoma,8421504,11,0".
        config->WriteString(label.Name, u"Font",
                            u"Tahoma," + IntToStr(label.Gray ? gray : text) + u",11," + IntToStr(label.Bold ? 1 : 0));
    }
    place(u"QFICover", {220, 22, 315, 117});
    config->WriteInteger(u"QFICover", u"align", 0);
    config->WriteInteger(u"QFICover", u"TextAlign", 0);
    config->WriteString(u"QFICover", u"Font", IntToStr(border));

    // Each button picture is a strip of four 16 x 16 frames, 64 x 16 in all, and a frame matches
    // the size of the button's bounds.
    constexpr Integer Frame = 16;
    for (const TV211InfoButton& button : V211InfoButtons) {
        TImageData picture = ClearedIniBitmap(Frame * 4, Frame);
        FillIniRect(picture, {0, 0, Frame * 4, Frame}, OpaqueIniPixel(top));
        for (const TRect& rect : button.Glyph)
            FillIniRect(picture, rect, OpaqueIniPixel(border));
        // Frames 1 and 2 repeat the glyph of frame 0 and add a light border. Frame 0 stays without
        // one, so the border is never copied along. Frame 3 keeps only the background.
        for (Integer frame = 1; frame <= 2; ++frame) {
            for (Integer y = 0; y < Frame; ++y)
                std::copy(picture.Row(y), picture.Row(y) + Frame, picture.Row(y) + frame * Frame);
            FrameIniRect(picture, {frame * Frame, 0, (frame + 1) * Frame, Frame}, OpaqueIniPixel(lite));
        }
        SaveIniBitmap(FSkin, button.Name, picture);
        place(button.Name, button.Bounds);
    }
}

// Adds the converter and the format to the skin manager's lists. The format's SkinVersion and the
// converter's SourceVersion both give 211, 0.
const TUnit PYXSkinsV211Unit{"PYX.Skins.v211",
                             [] {
                                 SkinManager()->Converters()->Add(ConverterClass<TPYXSkinFormatOVKPv2Converter>());
                                 SkinManager()->Formats()->Add(FormatClass<TPYXSkinFormatOVKPv2>());
                             },
                             nullptr};
