// The older "main.ini" of container 2 packages (sections by kind of value,
// keys by object name) turned into one section per object. Many reads take
// their key out of the old file, because what is left of two sections is
// copied whole at the end.
#include "Common/Common.Drawing.h"
#include "platform/rtl/NumberText.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSkinPackageInfoOVK2)

namespace {


// The lines' names of a section, taken before reads remove them.
std::vector<UnicodeString> KeysOf(TORVOIniFileW* AIni, std::u16string_view ASection)
{
    std::vector<UnicodeString> keys;
    TORVOIniFileWSection* section;
    if (AIni->FindSection(ASection, section) >= 0)
        for (Integer i = 0; i < section->Count(); ++i)
            if (!section->GetName(i).empty())
                keys.push_back(section->GetName(i));
    return keys;
}

// Turns the old file into the info's own settings in place: FNew is AInfo's Ini(), FOld the
// caller's temporary file. Neither is owned here, and FOld is used up along the way, so an
// instance is good for one Run.
class TConversion {
public:
    TConversion(TORVOSkinPackageInfo* AInfo, TORVOIniFileW* AOld) : FInfo(AInfo), FNew(AInfo->Ini()), FOld(AOld) {}

    // Fills the new settings in three stages: whole sections, then single objects, then what is
    // left. The leftovers are copied even when an object fails to convert, and the exception goes
    // on to Load afterwards.
    void Run()
    {
        FNew->Clear();
        // Both texts go in before ConvertObjects, which adds single keys to [Parents] and
        // [Clones].
        FNew->WriteSectionText(u"Parents", FOld->ReadSectionText(u"PARENTS"));
        FNew->WriteSectionText(u"Clones", FOld->ReadSectionText(u"SKIN_VIRTUAL_OBJS"));
        try {
            ConvertObjects();
        } catch (...) {
            ConvertLeftovers();
            throw;
        }
        ConvertLeftovers();
    }

private:
    UnicodeString Take(std::u16string_view ASection, std::u16string_view AKey, const UnicodeString& ADefault = {})
    {
        UnicodeString value;
        // The true takes the key out of the old file, so a value placed in an object's section
        // does not turn up a second time in [Widths] or [Fonts].
        FOld->ReadString(ASection, AKey, value, true, ADefault);
        return value;
    }

    // Moves the old key AObject + ASuffix to ANewKey in the object's section, and writes nothing
    // without it. For an object "Abc", "Abc_BK" in SKIN_FONTS becomes FontBK in [Abc], and with an
    // empty suffix plain "Abc" becomes Font.
    void Copy(std::u16string_view ASection, const UnicodeString& AObject, std::u16string_view ASuffix,
              std::u16string_view ANewKey)
    {
        const UnicodeString key = AObject + UnicodeString(ASuffix);
        if (FOld->ValueExists(ASection, key))
            FNew->WriteString(AObject, ANewKey, Take(ASection, key));
    }

    // Unlike Copy, this does not ask whether the key exists: an absent one is written with an
    // empty value.
    void Move(std::u16string_view ASection, std::u16string_view ATarget, std::u16string_view AKey)
    {
        FNew->WriteString(ATarget, AKey, Take(ASection, AKey));
    }

    // 0 tiles, any other value stretches; without a value nothing is written.
    void Stretch(const UnicodeString& AObject, std::u16string_view ASuffix)
    {
        // Read without taking it, so the key also reaches [Widths] with the leftovers and a
        // repeated call for the same object gives the same result. The default -1 stands for "no
        // value".
        const Integer value = FOld->ReadInteger(u"SKIN_WIDTHS", AObject + UnicodeString(ASuffix), false, -1);
        if (value >= 0)
            FNew->WriteInteger(AObject, u"StretchMode", value == 0 ? 1 : 0);
    }

    void ConvertObjects()
    {
        TRect r;
        FOld->ReadRect(u"SKIN_OBJS", u"AnalogEQ_DSP", r);
        if (!IsEmptyRect(r))
            FNew->WriteString(u"Clones", u"AnalogEQ_DSP", u"EQBTN");
        // Only whether the old value is empty counts: an empty one puts the object under TCCTRL,
        // any other under TCINFO.
        for (const UnicodeString& key : KeysOf(FOld, u"TC_PARENTS"))
            FNew->WriteString(u"Parents", key, Take(u"TC_PARENTS", key).empty() ? u"TCCTRL" : u"TCINFO");
        for (const UnicodeString& key : KeysOf(FOld, u"SKIN_RECTS")) {
            // Taken before the name is checked, so a key without an underscore is dropped for
            // good.
            const UnicodeString value = Take(u"SKIN_RECTS", key);
            const size_t at = key.find(u'_');
            if (at == UnicodeString::npos)
                continue;
            // The first underscore splits object and key: "Abc_Tile_X" gives key "Tile_X" in
            // [Abc]. When an object has both _Stretch and _SD, the second call overwrites the
            // StretchMode of the first.
            const UnicodeString object = key.substr(0, at);
            Stretch(object, u"_Stretch");
            Stretch(object, u"_SD");
            FNew->WriteString(object, key.substr(at + 1), value);
        }
        ConvertBounds();
        FNew->WriteString(u"QuickSearch", u"Align", Take(u"SKIN_WIDTHS", u"QS_Align"));
        for (const char16_t* key : {u"CustomTab", u"ActiveTab"})
            Move(u"SKIN_FONTS", u"TabCtrl", key);
        for (const char16_t* key : {u"ActiveTabMargineOffset", u"ActiveTabTextOffset", u"CustomTabMargineOffset",
                                    u"CustomTabTextOffset", u"Offset", u"TabCtrlIsUp"})
            Move(u"SKIN_WIDTHS", u"TabCtrl", key);
        for (const char16_t* key : {u"Color", u"PeakColor", u"Peaks"})
            Copy(u"SKIN_OPTIONS", u"Spectrum", key, key);
        FNew->WriteRect(u"EquaForm", u"Extends",
                        {FOld->ReadInteger(u"SKIN_WIDTH", u"BorderL", false, 0),
                         FOld->ReadInteger(u"SKIN_WIDTH", u"BorderT", false, -1),
                         FOld->ReadInteger(u"SKIN_WIDTH", u"BorderR", false, 0), 0});
        // The six letters are compared ignoring case, and the character after them is dropped:
        // "Switch_Abc" becomes "Abc" in [Playlist]. The length check keeps substr(7) from throwing
        // on a bare "Switch", which gets an empty name instead.
        for (const UnicodeString& key : KeysOf(FOld, u"SKIN_WIDTHS"))
            if (WideSameText(std::u16string_view(key).substr(0, 6), u"Switch"))
                FNew->WriteString(u"Playlist", key.size() > 7 ? key.substr(7) : UnicodeString(),
                                  Take(u"SKIN_WIDTHS", key));
        // The loop over SKIN_RECTS reaches only objects with a key there; these four get their
        // StretchMode without one.
        for (const char16_t* object : {u"PlsLeftBar", u"PlsRightBar", u"PlsLBrdr", u"PlsRBrdr"})
            Stretch(object, u"_Stretch");
        TORVOTexture dock;
        // The size of the dock picture serves as the parent's bounds for PlsClose: a picture of
        // 200 x 30 gives {0, 0, 200, 30}. Without a readable picture no ParentBounds is written.
        FInfo->LoadTexture(&dock, u"PlsTopDock", false);
        if (!dock.Empty())
            FNew->WriteRect(u"PlsClose", u"ParentBounds", {0, 0, dock.Width(), dock.Height()});
    }

    // Goes through the objects of SKIN_OBJS and gathers each one's bounds, fonts and options,
    // which the old file keeps in separate sections, under the object's own section.
    void ConvertBounds()
    {
        for (const UnicodeString& object : KeysOf(FOld, u"SKIN_OBJS")) {
            TRect bounds;
            FOld->ReadRect(u"SKIN_OBJS", object, bounds);
            // An object without area counts as absent: its picture leaves the package and the
            // values below are not gathered. Its width and font keys are not taken either, so they
            // stay among the leftovers.
            if (IsEmptyRect(bounds)) {
                FInfo->Package()->Files()->Remove(WideToAnsi(object + u".bmp"));
                continue;
            }
            FNew->WriteRect(object, u"Bounds", bounds);
            Copy(u"SKIN_WIDTHS", object, u"_HORIZONTAL", u"Orientation");
            Copy(u"SKIN_WIDTHS", object, u"Digits", u"Digits");
            Copy(u"SKIN_TEXTALIGNS", object, u"", u"TextAlign");
            Copy(u"SKIN_WIDTHS", object, u"style", u"Style");
            Copy(u"SKIN_FONTS", object, u"", u"Font");
            Copy(u"SKIN_FONTS", object, u"_BK", u"FontBK");
            Copy(u"SKIN_FONTS", object, u"_NRMFONT", u"FontPopup");
            Copy(u"SKIN_FONTS", object, u"_Color", u"Color");
            // Written for each object with an area, "0" when the old file names no alignment,
            // whereas the Copy calls above leave absent keys out.
            FNew->WriteString(object, u"Align", Take(u"SKIN_WIDTHS", object + u"_align", u"0"));
        }
        // Has to follow the loop, which is what writes this object's Font.
        FNew->RenameKey(u"QFICover", u"Font", u"Border");
    }

    // Must run last: only after the objects have taken their keys do SKIN_WIDTHS and SKIN_FONTS
    // hold just the remainder that goes over whole.
    void ConvertLeftovers()
    {
        FNew->WriteSectionText(u"Widths", FOld->ReadSectionText(u"SKIN_WIDTHS"));
        FNew->WriteString(u"Widths", u"TrayCtrlIndent", Take(u"TC_OPTIONS", u"OffsetInterval", u"2"));
        if (FOld->ValueExists(u"SKIN_OPTIONS", u"Widths"))
            FNew->WriteString(u"Widths", u"QFI", Take(u"SKIN_OPTIONS", u"Widths"));
        // Taken before the text of SKIN_FONTS is read below, otherwise both keys would land in
        // [Fonts] as well.
        for (const char16_t* key : {u"EQVISL", u"EQVISE"})
            Move(u"SKIN_FONTS", u"ORVOEQDisplay", key);
        FNew->WriteSectionText(u"Fonts", FOld->ReadSectionText(u"SKIN_FONTS"));
        TORVOSkinPackageFiles* files = FInfo->Package()->Files();
        // Renamed only now because ConvertBounds removes pictures by their old object names.
        files->Rename("Client.bmp", "MainEquaFrame.bmp");
        files->Rename("switch_on.bmp", "playlist_on.bmp");
        files->Rename("switch_off.bmp", "playlist_off.bmp");
    }

    TORVOSkinPackageInfo* FInfo;
    TORVOIniFileW* FNew;
    TORVOIniFileW* FOld;
};

// --- The default quick-file-info window ------------------------------------------

struct TQuickInfoLabel {
    const char16_t* Name;
    TRect Bounds;
    // Written as TextAlign unchanged; 1 also sets the label's Align to 1, so it holds for the text
    // and for the label itself.
    Integer Alignment;
    bool Gray, Bold;
};

const TQuickInfoLabel QuickInfoLabels[] = {
    {u"QFITitle", {12, 25, 215, 37}, 0, false, true},      {u"QFIAlbum", {12, 40, 215, 53}, 0, false, false},
    {u"QFIArtist", {12, 53, 215, 66}, 0, false, false},    {u"QFIGenre", {12, 66, 215, 79}, 0, false, false},
    {u"QFIYear", {150, 66, 210, 79}, 1, false, false},     {u"QFIDuration", {12, 86, 150, 99}, 0, false, true},
    {u"QFIRating", {155, 86, 220, 100}, 1, false, false},  {u"QFIFileInfo", {12, 102, 215, 115}, 0, false, false},
    {u"QFIFileName", {12, 126, 315, 138}, 0, true, false},
};

// The glyph of each button as filled rectangles in its 16 x 16 state.
struct TQuickInfoButton {
    const char16_t* Name;
    TRect Bounds;
    std::vector<TRect> Glyph;
};

// Each Bounds is 16 x 16, the size of one state in the strip that MakeQuickInfoTexture paints.
const TQuickInfoButton QuickInfoButtons[] = {
    // a cross
    {u"QFIClose", {302, 2, 318, 18}, {{4, 4, 6, 6}, {6, 6, 10, 10}, {10, 4, 12, 6}, {4, 10, 6, 12}, {10, 10, 12, 12}}},
    // two sheets
    {u"QFICopyFile", {282, 2, 298, 18}, {{3, 3, 10, 4}, {3, 3, 4, 11}, {6, 6, 13, 7}, {6, 6, 7, 13}, {12, 6, 13, 13}, {6, 12, 13, 13}}},
    // a pen
    {u"QFIEditTags", {262, 2, 278, 18}, {{10, 3, 13, 6}, {8, 5, 11, 8}, {6, 7, 9, 10}, {4, 9, 7, 12}, {3, 12, 5, 13}}},
    // lines of text
    {u"QFICopyFileInfo", {4, 2, 20, 18}, {{3, 4, 13, 5}, {3, 7, 13, 8}, {3, 10, 10, 11}}},
};

// Leaves the canvas brush in AColor; callers set their own colour before they use the brush again.
void FillRect(TBitmap* ABitmap, const TRect& ARect, TColor AColor)
{
    ABitmap->Canvas()->Brush()->SetColor(AColor);
    ABitmap->Canvas()->FillRect(ARect);
}

void Bitmap24(Integer AWidth, Integer AHeight, TBitmap& ABitmap)
{
    ABitmap.SetPixelFormat(pf24bit);
    ABitmap.SetSize(AWidth, AHeight);
}

// Paints the window's background and button pictures into the package and writes the matching
// sections. The colours come from [Fonts], which ConvertLeftovers fills, so the conversion must be
// finished first; a missing colour falls back to black, white or a gray.
void MakeQuickInfoTexture(TORVOSkinPackageInfo* AInfo)
{
    TORVOIniFileW* ini = AInfo->Ini();
    auto color = [&](const char16_t* AKey, Integer ADefault) { return TColor(ini->ReadInteger(u"Fonts", AKey, false, ADefault)); };
    const TColor text = color(u"HintText", 0), border = color(u"InfoBorderColor", 0);
    const TColor back = color(u"HintColor", 0xFFFFFF), infoBack = color(u"InfoHintColor", 0xFFFFFF);
    const TColor gray = color(u"HintGrayText", 0x808080), lite = color(u"LiteBorder", 0xC0C0C0);
    TORVOSkinPackageFiles* files = AInfo->Package()->Files();

    TBitmap client;
    Bitmap24(322, 146, client);
    // ColorToRGB resolves system colours, which a TColor may hold, into the plain RGB values that
    // painting by device context needs.
    FillRectGradientLines(client.Canvas()->Handle(), {0, 0, 322, 146}, ColorToRGB(infoBack),
                          ColorToRGB(back), false);
    client.Canvas()->Brush()->SetColor(border);
    client.Canvas()->FrameRect({0, 0, 322, 146});
    TFont* font = client.Canvas()->Font();
    font->SetName(u"Tahoma");
    font->SetHeight(10);
    font->SetStyle(TFontStyles{fsBold});
    font->SetColor(text);
    // With a clear brush the title's background stays transparent and the gradient shows through;
    // the solid style returns before the separator lines are filled.
    client.Canvas()->Brush()->SetStyle(bsClear);
    WideDrawText(client.Canvas()->Handle(), u"ORVO2: Quick File Info", {64, 4, 239, 18},
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    client.Canvas()->Brush()->SetStyle(bsSolid);
    // Both separators are one pixel high and lie in gaps between labels: 82 is between the year
    // (bottom 79) and the duration (top 86), 120 between the file info (bottom 115) and the file
    // name (top 126).
    FillRect(&client, {12, 82, 62, 83}, lite);
    FillRect(&client, {12, 120, 315, 121}, lite);
    files->Add("QFIClient.bmp", TextureFileImage(&client));

    for (const TQuickInfoLabel& label : QuickInfoLabels) {
        ini->WriteRect(label.Name, u"Bounds", label.Bounds);
        ini->WriteInteger(label.Name, u"Align", label.Alignment == 1 ? 1 : 0);
        ini->WriteInteger(label.Name, u"TextAlign", label.Alignment);
        // Name, colour, height and style as ReadFont expects them, where style 2 is bold. With the
        // default colours QFITitle gets "Tahoma,0,11,2" and the gray QFIFileName
        // "Tahoma,8421504,11,0".
        ini->WriteString(label.Name, u"Font",
                         u"Tahoma," + IntToStr(Integer(label.Gray ? gray : text)) + u",11," + (label.Bold ? u"2" : u"0"));
    }
    ini->WriteRect(u"QFICover", u"Bounds", {220, 22, 315, 117});
    ini->WriteInteger(u"QFICover", u"Align", 0);
    ini->WriteInteger(u"QFICover", u"TextAlign", 0);
    ini->WriteInteger(u"QFICover", u"Font", Integer(border));

    for (const TQuickInfoButton& button : QuickInfoButtons) {
        TBitmap states;
        // Four states of 16 pixels side by side, all with the same glyph. The part {4, 4, 6, 6} is
        // shifted by 32 for state 2 and fills {36, 4, 38, 6}.
        Bitmap24(64, 16, states);
        FillRect(&states, {0, 0, 64, 16}, infoBack);
        for (const TRect& part : button.Glyph)
            for (Integer state = 0; state < 4; ++state)
                FillRect(&states, {part.Left + state * 16, part.Top, part.Right + state * 16, part.Bottom}, border);
        files->Add(WideToAnsi(UnicodeString(button.Name) + u".bmp"), TextureFileImage(&states));
        ini->WriteRect(button.Name, u"Bounds", button.Bounds);
    }
}

} // namespace

// Parses the old "main.ini" into a temporary file, converts it and then supplies a quick-file-info
// window if the skin has none. Raw packages and those without the entry leave at once, so they get
// no default window either.
void TORVOSkinPackageInfoOVK2::Load()
{
    TORVOSkinPackageFileEntry* entry;
    if (Package()->Raw() || !Package()->Files()->Find("main.ini", entry))
        return;
    TORVOIniFileW* old = New<TORVOIniFileW>(u"", false);
    try {
        std::unique_ptr<TStream> stream = TORVOSkinPackageFiles::OpenStream(entry);
        old->LoadFromStream(stream.get());
        // Run may still read the old file after a failure, to save the leftovers, so it is freed
        // only once Run has returned or thrown.
        TConversion(this, old).Run();
    } catch (...) {
        Free(old);
        throw;
    }
    Free(old);
    TORVOTexture client;
    // Empty both without the entry and with an unreadable picture. The check comes after the
    // conversion because the replacement is painted with the converted colours.
    LoadTexture(&client, u"QFIClient", false);
    if (client.Empty())
        MakeQuickInfoTexture(this);
}

// Index 0 gives a fixed document, index 1 one that depends on the converted settings, and any
// other index an empty string.
AnsiString TORVOSkinPackageInfoOVK2::GetLayoutXML(Integer AIndex)
{
    if (AIndex == 0)
        return R"(<item Align="Top" Control="MainFrame"/><item Align="Client" Control="PlaylistFrame"/>)";
    if (AIndex != 1)
        return {};
    // The setting swaps the two levels: non-zero gives TabCtrl level 0 and TopPanel level 1, zero
    // the reverse. Without the key the tabs count as up.
    const bool up = Ini()->ReadInteger(u"TabCtrl", u"TabCtrlIsUp", false, 1) != 0;
    return AnsiString(R"(<item Align="Top" Control="TabCtrl" Level=")") + (up ? "0" : "1") + R"("/>)" +
           R"(<item Align="Top" Control="TopPanel" Level=")" + (up ? "1" : "0") + R"("/>)" +
           R"(<item Align="Bottom" Control="BottomPanel" />)" + R"(<item Control="Container"/>)";
}

} // namespace v2
