/*
 * Builds two default skin packages in memory, one for a lyrics window and one for a music library
 * window, and can pack a package into a single compressed byte string. A package is a name plus a
 * list of named files: an XML layout first, then pictures drawn from small descriptions, and for
 * the music library also language files. The layout refers to pictures by file name without the
 * extension and to texts by number, so the XML, the picture lists and the language table have to
 * be changed together. Building and packing are separate steps, and packing works on any package
 * with the same structure.
 */
#include "tools/converter-defaults/ConverterDefaults.h"

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/rtl/NumberText.h"

namespace {

// --- Pictures ----------------------------------------------------------------------

enum TGlyph { gNone, gCross, gBar, gArrowUp, gArrowDown };

// Describes one picture file. The lists below fill it by position, so the field order is part of
// their meaning; entries that stop after the margins get no glyph.
struct TPictureLook {
    // The name as the layout writes it, such as "lyfClose.Skin"; AddPictures adds the extension.
    const char16_t* Name;
    Integer Width;  // of one frame
    Integer Height; // of one frame
    Integer Frames; // stacked vertically
    // The face colour of the first frame; the border and later frames are derived from it. Its
    // alpha applies to every pixel outside the glyph.
    TAlphaColor Color;
    // Given as left, top, right, bottom and stored once for the image, not per frame.
    TRect Margins;
    TGlyph Glyph = gNone;
};

// Scales the three colour channels by a percentage and leaves alpha alone. Division drops the
// fraction: 0xFF303438 at 60 percent turns 48, 52, 56 into 28, 31, 33.
TRGBQuad Shade(TAlphaColor color, Integer percent)
{
    auto channel = [&](Integer shift) {
        // The clamp is needed for lightened frames: the accent's blue 0xC2 is 194, and at 145
        // percent it would be 281, which would wrap around in a byte instead of stopping at 255.
        return Byte(std::clamp(Integer((color >> shift) & 0xFF) * percent / 100, 0, 255));
    };
    // The order is blue, green, red, alpha, so the lowest byte of the colour comes first.
    return {channel(0), channel(8), channel(16), Byte(color >> 24)};
}

// Tells whether a pixel of one frame belongs to the white glyph. Coordinates are taken within the
// frame, not the whole image, so each stacked frame gets the glyph in the same place.
bool GlyphCovers(TGlyph glyph, Integer x, Integer y, Integer w, Integer h)
{
    // Moves the origin to the pixel at w/2, h/2 and limits the reach to a quarter of the shorter
    // side. For 16 by 16 the centre is (8, 8) and r is 4, so a glyph spans at most 4 to 12 and
    // stays clear of the border.
    const Integer cx = x - w / 2, cy = y - h / 2, r = std::min(w, h) / 4;
    switch (glyph) {
    // The two diagonals crossing in the centre; in a 16 by 16 frame they run from (4, 4) to (12,
    // 12) and from (12, 4) to (4, 12).
    case gCross: return std::abs(cx) <= r && std::abs(cy) <= r && (cx == cy || cx == -cy);
    // A line one pixel high and 2r + 1 wide: 11 pixels, x from 5 to 15, in a 20 by 20 frame.
    case gBar: return std::abs(cx) <= r && cy == 0;
    // Each row down is one pixel wider on both sides. In a 10 by 10 frame r is 2, so rows 4, 5 and
    // 6 are 1, 3 and 5 pixels wide, with the point on top.
    case gArrowUp: return cy >= -r / 2 && cy <= r / 2 && std::abs(cx) <= cy + r / 2;
    // The same triangle upside down: in a 10 by 10 frame rows 4, 5 and 6 are 5, 3 and 1 pixels
    // wide.
    case gArrowDown: return cy >= -r / 2 && cy <= r / 2 && std::abs(cx) <= r / 2 - cy;
    // gNone ends up here, so a picture without a glyph keeps its plain face.
    default: return false;
    }
}

// Frames lighter one after the other (normal, hot, pressed, ...), each with
// a darker one-pixel border and the glyph in white.
std::string Picture(const TPictureLook& look)
{
    // Each factor is widened before multiplying, so the product is computed in size_t rather than
    // Integer. The loops below write every element once.
    std::vector<TRGBQuad> bits(size_t(look.Width) * size_t(look.Height) * size_t(look.Frames));
    for (Integer frame = 0; frame < look.Frames; ++frame)
        for (Integer y = 0; y < look.Height; ++y)
            for (Integer x = 0; x < look.Width; ++x) {
                // Tested against the size of one frame, so each frame in the stack has its own
                // closed border.
                const bool border = x == 0 || y == 0 || x == look.Width - 1 || y == look.Height - 1;
                // The border stays at 60 percent in all frames while the face goes 100, 115, 130,
                // 145, so a four-frame button differs between states only in its face.
                TRGBQuad pixel = Shade(look.Color, border ? 60 : 100 + 15 * frame);
                // Comes after shading so that the glyph wins over the face. It is opaque white
                // whatever the alpha of the colour.
                if (GlyphCovers(look.Glyph, x, y, look.Width, look.Height))
                    pixel = {255, 255, 255, 255};
                // Frames follow each other in memory, rows top to bottom. With 16 by 16 frames,
                // frame 1, y 2, x 3 lands at (16 + 2) * 16 + 3 = 291.
                bits[(size_t(frame) * size_t(look.Height) + size_t(y)) * size_t(look.Width) + size_t(x)] = pixel;
            }
    TNUXSkinImage image;
    // The image is loaded at its full stacked height, 16 by 64 for four 16 by 16 frames; the
    // layout and frame count set next say how it divides.
    image.LoadFromBits(bits.data(), look.Width, look.Height * look.Frames);
    image.SetLayout(ilVertical);
    image.SetFrameCount(look.Frames);
    image.SetMargins(look.Margins);
    // The bits already fit the premultiplied form without any conversion: the colours in use are
    // either opaque or, like Shadow, pure black, and for those both forms hold the same bytes. A
    // translucent colour that is not black would have to be multiplied by its alpha first.
    image.CheckBitsState(ibsPremultiplied);
    TMemoryStream stream;
    image.SaveToStream(&stream);
    // The string is only a byte container. The length is passed explicitly because image data may
    // contain zero bytes.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// Draws each described picture and appends it to the package under its name plus the extension,
// for example "lyfClose.Skin" and ".img" as "lyfClose.Skin.img". Files already in the package stay
// in front, and names are not checked for duplicates.
void AddPictures(TConverterPackage& package, std::initializer_list<TPictureLook> looks, const char16_t* extension)
{
    for (const TPictureLook& look : looks)
        package.Files.emplace_back(look.Name + UnicodeString(extension), Picture(look));
}

// The colours of the default windows: a dark frame with blue accents.
constexpr TAlphaColor Frame = 0xFF303438;
// The background shade, darker than Frame, so areas using the one stand out against the other.
constexpr TAlphaColor Panel = 0xFF24272A;
// Marks scroll thumbs, selection and focus. It is the brightest of these colours and the one whose
// blue channel reaches the clamp in Shade at the fourth frame.
constexpr TAlphaColor Accent = 0xFF3A78C2;
// Black with alpha 0x60, or 96 of 255. Scaling black leaves black, so the border and face of a
// shadow picture come out identical.
constexpr TAlphaColor Shadow = 0x60000000;
// Margins of four pixels on every side; in a 16 by 16 picture that leaves an 8 by 8 middle and
// keeps the one-pixel border inside the margins.
constexpr TRect M4{4, 4, 4, 4};
// Margins at top and bottom only, for the scroll bar tracks and thumbs, which are 10 pixels wide
// and 16 high.
constexpr TRect MBar{0, 4, 0, 4};

// --- Documents ---------------------------------------------------------------------

const char* const LyricsFrameXml = R"(<?xml version="1.0" encoding="utf-8"?>
<layout>
  <items>
    <item class="Container" name="lyfShadow">
      <properties>
        <property name="Alignment" value="laClient"/>
        <property name="SizeMinimal" value="360,240"/>
        <property name="Texture" value="lyfShadow.Texture"/>
        <property name="Bindings">
          <link Source="LyricsFrame" SourcePin="Active" TargetPin="State"/>
        </property>
      </properties>
      <items>
        <item class="Container" name="lyfContent">
          <properties>
            <property name="Alignment" value="laClient"/>
            <property name="Margins" value="6,6,6,6"/>
            <property name="Texture" value="lyfContent.Texture"/>
          </properties>
          <controls>
            <control class="Button" name="lyfQTE">
              <properties>
                <property name="PlaceInfo" anchors="akRight,akTop" Size="16,16" margins="0,8,30,0"/>
                <property name="Skin" value="lyfQTE.Skin"/>
              </properties>
            </control>
            <control class="Button" name="lyfClose">
              <properties>
                <property name="PlaceInfo" anchors="akRight,akTop" Size="16,16" margins="0,8,8,0"/>
                <property name="Skin" value="lyfClose.Skin"/>
              </properties>
            </control>
            <control class="TextDisplay" name="lyfTitle">
              <properties>
                <property name="PlaceInfo" anchors="akLeft,akTop,akRight" Size="200,16" margins="8,8,54,0"/>
                <property name="Skin" value="lyfTitle.Skin"/>
                <property name="Template" value="LYRICS BOX"/>
              </properties>
            </control>
          </controls>
          <items>
            <item class="Texture" name="lyfLyricsArea">
              <properties>
                <property name="Alignment" value="laClient"/>
                <property name="Margins" value="8,32,8,8"/>
                <property name="Texture" value="lyfLyricsArea.Texture"/>
              </properties>
              <items>
                <item class="ScrollView" name="lyfLyricsScrollableArea">
                  <properties>
                    <property name="Alignment" value="laClient"/>
                    <property name="Texture" value="lyfLyricsScrollableArea.Texture"/>
                  </properties>
                  <controls>
                    <control class="TextDisplayEx" name="lyfTrackLyrics">
                      <properties>
                        <property name="Skin" value="lyfTrackLyrics.Skin"/>
                        <property name="Bindings">
                          <link Source="prvPlayingFileInfo" SourcePin="LiveLyrics" TargetPin="DisplayValue"/>
                        </property>
                      </properties>
                    </control>
                  </controls>
                </item>
                <item class="Container" name="lyfLyricsScrollbar">
                  <properties>
                    <property name="Alignment" value="laRight"/>
                    <property name="Size" value="10,0"/>
                    <property name="Texture" value="lyfLyricsScrollbar.Texture"/>
                  </properties>
                  <controls>
                    <control class="ScrollBarVertical" name="lyfTrackLyricsScrollbar">
                      <properties>
                        <property name="Skin" value="lyfTrackLyricsScrollbar.Skin"/>
                        <property name="SkinButtonDown" value="lyfTrackLyricsScrollbar.SkinButtonDown"/>
                        <property name="SkinButtonUp" value="lyfTrackLyricsScrollbar.SkinButtonUp"/>
                        <property name="SkinThumb" value="lyfTrackLyricsScrollbar.SkinThumb"/>
                        <property name="Bindings">
                          <link Source="lyfLyricsScrollableArea" SourcePin="ScrollBarVert" TargetPin="Action"/>
                        </property>
                      </properties>
                    </control>
                  </controls>
                </item>
              </items>
            </item>
          </items>
        </item>
      </items>
    </item>
  </items>
</layout>
)";

// The music library's own controls (the grouping tree and the table) come
// with the music library; "MLTable" answers the pins the status line's
// provider links to.
const char* const MusicLibraryFrameXml = R"(<?xml version="1.0" encoding="utf-8"?>
<layout>
  <items>
    <item class="Container" name="clfShadow">
      <properties>
        <property name="Alignment" value="laClient"/>
        <property name="SizeMinimal" value="480,320"/>
        <property name="Texture" value="clfShadow.Texture"/>
      </properties>
      <items>
        <item class="Container" name="clfContent">
          <properties>
            <property name="Alignment" value="laClient"/>
            <property name="Margins" value="6,6,6,6"/>
            <property name="Texture" value="clfContent.Texture"/>
          </properties>
          <controls>
            <control class="Button" name="clfMenu">
              <properties>
                <property name="PlaceInfo" anchors="akLeft,akTop" Size="16,16" margins="8,7,0,0"/>
                <property name="Skin" value="clfMenu.Skin"/>
                <property name="Template" value="@Lng:1;"/>
              </properties>
            </control>
            <control class="TextDisplay" name="clfTitle">
              <properties>
                <property name="PlaceInfo" anchors="akLeft,akTop,akRight" Size="200,16" margins="30,7,76,0"/>
                <property name="Skin" value="clfTitle.Skin"/>
                <property name="Template" value="@Lng:10;"/>
              </properties>
            </control>
            <control class="Button" name="clfMinimize">
              <properties>
                <property name="PlaceInfo" anchors="akRight,akTop" Size="16,16" margins="0,7,52,0"/>
                <property name="Skin" value="clfMinimize.Skin"/>
              </properties>
            </control>
            <control class="Button" name="clfMaximize">
              <properties>
                <property name="PlaceInfo" anchors="akRight,akTop" Size="16,16" margins="0,7,30,0"/>
                <property name="Skin" value="clfMaximize.Skin"/>
              </properties>
            </control>
            <control class="Button" name="clfClose">
              <properties>
                <property name="PlaceInfo" anchors="akRight,akTop" Size="16,16" margins="0,7,8,0"/>
                <property name="Skin" value="clfClose.Skin"/>
              </properties>
            </control>
          </controls>
          <items>
            <item class="Texture" name="clfToolbar">
              <properties>
                <property name="Alignment" value="laTop"/>
                <property name="Margins" value="0,30,0,0"/>
                <property name="Size" value="0,26"/>
                <property name="Texture" value="clfToolbar.Texture"/>
              </properties>
              <controls>
                <control class="Button" name="clfViewCard">
                  <properties>
                    <property name="PlaceInfo" anchors="akLeft,akTop" Size="20,20" margins="6,3,0,0"/>
                    <property name="Skin" value="clfViewCard.Skin"/>
                    <property name="Hint" value="@Lng:5;"/>
                  </properties>
                </control>
                <control class="Button" name="clfViewTable">
                  <properties>
                    <property name="PlaceInfo" anchors="akLeft,akTop" Size="20,20" margins="30,3,0,0"/>
                    <property name="Skin" value="clfViewTable.Skin"/>
                    <property name="Hint" value="@Lng:6;"/>
                  </properties>
                </control>
                <control class="Button" name="clfGroupingTree">
                  <properties>
                    <property name="PlaceInfo" anchors="akLeft,akTop" Size="20,20" margins="54,3,0,0"/>
                    <property name="Skin" value="clfGroupingTree.Skin"/>
                    <property name="Hint" value="@Lng:7;"/>
                  </properties>
                </control>
                <control class="SearchEdit" name="clfSearch">
                  <properties>
                    <property name="PlaceInfo" anchors="akRight,akTop" Size="160,20" margins="0,3,6,0"/>
                    <property name="Skin" value="clfSearch.Skin"/>
                  </properties>
                </control>
              </controls>
            </item>
            <item class="Texture" name="clfStatusBar">
              <properties>
                <property name="Alignment" value="laBottom"/>
                <property name="Size" value="0,20"/>
                <property name="Texture" value="clfStatus.Texture"/>
              </properties>
              <controls>
                <control class="TextDisplay" name="clfStatus">
                  <properties>
                    <property name="PlaceInfo" anchors="akLeft,akTop,akRight,akBottom" Size="200,20" margins="6,0,6,0"/>
                    <property name="Bindings">
                      <link Source="clfMLTableInfoHelper" SourcePin="Result" TargetPin="DisplayValue"/>
                    </property>
                  </properties>
                </control>
                <control class="Panel" name="liContentBackgroundTaskInfo">
                  <properties>
                    <property name="PlaceInfo" anchors="akRight,akTop" Size="16,16" margins="0,2,6,0"/>
                    <property name="Skin" value="liContentBackgroundTaskInfo.Skin"/>
                    <property name="Bindings">
                      <link Source="liLibraryContentBackgroundTaskInfoHelper2" SourcePin="Result" TargetPin="Visible"/>
                    </property>
                  </properties>
                </control>
              </controls>
            </item>
            <item class="Container" name="liContent">
              <properties>
                <property name="Alignment" value="laClient"/>
                <property name="Texture" value="liContent.Texture"/>
              </properties>
              <controls>
                <control class="MLGroupingTree" name="MLGroupingTree">
                  <properties>
                    <property name="PlaceInfo" anchors="akLeft,akTop,akBottom" Size="160,200" margins="0,0,0,0"/>
                  </properties>
                </control>
                <control class="MLTable" name="MLTable">
                  <properties>
                    <property name="PlaceInfo" anchors="akLeft,akTop,akRight,akBottom" Size="300,200" margins="164,0,0,0"/>
                  </properties>
                </control>
              </controls>
            </item>
          </items>
        </item>
      </items>
    </item>
  </items>
</layout>
)";

// The texts of the music library window by key, in the four languages.
struct TLanguage {
    // Goes into the package as it stands, extension included; AddPictures is not involved.
    const char16_t* FileName;
    // The position is the key: the first text is number 1. The layout's "@Lng:5;" matches the
    // fifth text, "Card View" in English, and "@Lng:10;" the tenth, "MUSIC LIBRARY".
    std::vector<const char16_t*> Texts;
};

// All four lists hold 13 texts in the same order. Add new texts at the end of every list; one
// inserted in the middle would shift the numbers after it and the layout would show the wrong
// words. The seventh text ends in a space in each language.
const TLanguage Languages[] = {
    {u"English.lng",
     {u"MENU", u"Music Library", u"Playlist", u"Unknown", u"Card View", u"Table View",
      u"Grouping Tree - Show / Hide ", u"Visualizations", u"ALBUM ART", u"MUSIC LIBRARY", u"PLAYLIST",
      u"VISUALIZATION", u"View"}},
    {u"Italian.lng",
     {u"MENU", u"Libreria musicale", u"Playlist", u"Sconosciuto", u"Vista a schede", u"Vista tabella",
      u"Albero di raggruppamento - Mostra / Nascondi ", u"Visualizzazioni", u"COPERTINA", u"LIBRERIA MUSICALE",
      u"PLAYLIST", u"VISUALIZZAZIONE", u"Vista"}},
    {u"Polish.lng",
     {u"MENU", u"Biblioteka muzyczna", u"Lista odtwarzania", u"Nieznany", u"Widok kart", u"Widok tabeli",
      u"Drzewo grupowania - Pokaż / Ukryj ", u"Wizualizacje", u"OKŁADKA", u"BIBLIOTEKA MUZYCZNA",
      u"LISTA ODTWARZANIA", u"WIZUALIZACJA", u"Widok"}},
    {u"Russian.lng",
     {u"МЕНЮ", u"Медиатека", u"Плейлист", u"Неизвестно", u"Карточки", u"Таблица",
      u"Дерево группировки - Показать / Скрыть ", u"Визуализации", u"ОБЛОЖКА", u"МЕДИАТЕКА", u"ПЛЕЙЛИСТ",
      u"ВИЗУАЛИЗАЦИЯ", u"Вид"}},
};

// Writes the texts of one language as an INI file with a single section, "SkinCustoms", and
// returns its bytes.
std::string LanguageFile(const TLanguage& language)
{
    // The pointer owns the INI object and releases it on return, after its contents have been
    // saved to the stream.
    TPYXObjectPtr<TNUXIniFile> ini(New<TNUXIniFile>());
    // Keys start at 1 while the vector starts at 0, hence the i + 1: "MENU" at index 0 is stored
    // under key "1" and the last text under "13".
    for (size_t i = 0; i < language.Texts.size(); ++i)
        ini->WriteString(u"SkinCustoms", IntToStr(Int64(i + 1)), language.Texts[i]);
    TMemoryStream stream;
    ini->SaveToStream(&stream);
    // Copies the bytes out before the local stream goes away with the function.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// The lyrics window's package. Its picture list matches the layout one to one: each Texture, Skin,
// SkinButtonDown, SkinButtonUp and SkinThumb value in LyricsFrameXml has one entry here. Adding or
// renaming a picture in the XML needs the same change in this list.
TConverterPackage LyricsBox()
{
    // The layout is the first file; the pictures are appended behind it.
    TConverterPackage package{u"OVK3_DEFAULT_LYRICSBOX", {{u"LyricsFrame.xml", LyricsFrameXml}}};
    // Buttons have four frames and zero or one glyph, while backgrounds have one frame and
    // margins. The thumb is the exception, with four frames and margins but no glyph.
    AddPictures(package,
                {
                    {u"lyfClose.Skin", 16, 16, 4, Frame, {}, gCross},
                    {u"lyfContent.Texture", 16, 16, 1, Panel, M4},
                    {u"lyfLyricsArea.Texture", 16, 16, 1, Frame, M4},
                    {u"lyfLyricsScrollableArea.Texture", 8, 8, 1, Frame, {2, 2, 2, 2}},
                    {u"lyfLyricsScrollbar.Texture", 10, 16, 1, Panel, MBar},
                    {u"lyfQTE.Skin", 16, 16, 4, Frame, {}, gBar},
                    {u"lyfShadow.Texture", 24, 24, 1, Shadow, {8, 8, 8, 8}},
                    {u"lyfTitle.Skin", 16, 16, 1, Panel, M4},
                    {u"lyfTrackLyrics.Skin", 8, 8, 1, Frame, {2, 2, 2, 2}},
                    {u"lyfTrackLyricsScrollbar.Skin", 10, 16, 1, Panel, MBar},
                    {u"lyfTrackLyricsScrollbar.SkinButtonDown", 10, 10, 4, Frame, {}, gArrowDown},
                    {u"lyfTrackLyricsScrollbar.SkinButtonUp", 10, 10, 4, Frame, {}, gArrowUp},
                    {u"lyfTrackLyricsScrollbar.SkinThumb", 10, 16, 4, Accent, MBar},
                },
                u".img");
    return package;
}

// The music library window's package. The list covers every picture MusicLibraryFrameXml names and
// many it does not, such as the "MLTable." and "MLGroupingTree." ones; a name missing from the
// layout is therefore no sign that an entry can go.
TConverterPackage MusicLibrary()
{
    // As in LyricsBox, the layout comes first. Pictures follow and the language files come last,
    // so the order of the files is the same on every build.
    TConverterPackage package{u"OVK3_DEFAULT_MLW", {{u"MusicLibraryFrame.xml", MusicLibraryFrameXml}}};
    // The old image extension: the next step renames it with the skin's own.
    AddPictures(package,
                {
                    {u"clfBackground.Texture", 16, 16, 1, Panel, M4},
                    {u"clfCaption.Texture", 16, 16, 1, Frame, M4},
                    {u"clfClose.Skin", 16, 16, 4, Frame, {}, gCross},
                    {u"clfContent.Texture", 16, 16, 1, Panel, M4},
                    {u"clfGroupingTree.Skin", 20, 20, 4, Frame, {}, gBar},
                    {u"clfMaximize.Skin", 16, 16, 4, Frame, {}, gArrowUp},
                    {u"clfMenu.Skin", 16, 16, 4, Frame, {}, gArrowDown},
                    {u"clfMinimize.Skin", 16, 16, 4, Frame, {}, gBar},
                    {u"clfSearch.Skin", 16, 20, 4, Panel, M4},
                    {u"clfSeparator.Texture", 4, 2, 1, Frame, {}},
                    {u"clfShadow.Texture", 24, 24, 1, Shadow, {8, 8, 8, 8}},
                    {u"clfStatus.Texture", 16, 16, 1, Frame, M4},
                    {u"clfTitle.Skin", 16, 16, 1, Panel, M4},
                    {u"clfToolbar.Texture", 16, 16, 1, Frame, M4},
                    {u"clfViewCard.Skin", 20, 20, 4, Frame, {}, gCross},
                    {u"clfViewTable.Skin", 20, 20, 4, Frame, {}, gBar},
                    {u"liAlbumArt.Texture", 16, 16, 1, Panel, M4},
                    {u"liAlbumArtFrame.Texture", 16, 16, 1, Frame, M4},
                    {u"liCardBackground.Texture", 16, 16, 1, Panel, M4},
                    {u"liCardFocus.Texture", 16, 16, 1, Accent, M4},
                    {u"liCardSelection.Texture", 16, 16, 1, Accent, M4},
                    {u"liCardSubTitle.Skin", 16, 16, 1, Panel, M4},
                    {u"liCardTitle.Skin", 16, 16, 1, Panel, M4},
                    {u"liContent.Texture", 16, 16, 1, Panel, M4},
                    {u"liContentBackgroundTaskInfo.Skin", 16, 16, 4, Accent, {}, gArrowDown},
                    {u"liEmpty.Skin", 16, 16, 1, Panel, M4},
                    {u"liFooter.Texture", 16, 16, 1, Frame, M4},
                    {u"liHeader.Texture", 16, 16, 1, Frame, M4},
                    {u"liHeaderText.Skin", 16, 16, 1, Frame, M4},
                    {u"liPlaylist.Texture", 16, 16, 1, Panel, M4},
                    {u"liPlaylistButton.Skin", 16, 16, 4, Frame, {}, gBar},
                    {u"liProgress.Skin", 16, 8, 2, Accent, {2, 2, 2, 2}},
                    {u"liScrollbar.Skin", 10, 16, 1, Panel, MBar},
                    {u"liScrollbar.SkinButtonDown", 10, 10, 4, Frame, {}, gArrowDown},
                    {u"liScrollbar.SkinButtonUp", 10, 10, 4, Frame, {}, gArrowUp},
                    {u"liScrollbar.SkinThumb", 10, 16, 4, Accent, MBar},
                    {u"liTabs.Skin", 16, 16, 4, Frame, M4},
                    {u"liTabsBackground.Texture", 16, 16, 1, Panel, M4},
                    {u"liVisualization.Texture", 16, 16, 1, Panel, M4},
                    {u"liVisualizationButton.Skin", 16, 16, 4, Frame, {}, gArrowUp},
                    {u"MLGroupingTree.Background", 16, 16, 1, Panel, M4},
                    {u"MLGroupingTree.Collapse", 9, 9, 2, Frame, {}, gBar},
                    {u"MLGroupingTree.Expand", 9, 9, 2, Frame, {}, gCross},
                    {u"MLGroupingTree.Focus", 16, 16, 1, Accent, M4},
                    {u"MLGroupingTree.Header", 16, 16, 1, Frame, M4},
                    {u"MLGroupingTree.Hot", 16, 16, 1, Frame, M4},
                    {u"MLGroupingTree.Line", 2, 2, 1, Frame, {}},
                    {u"MLGroupingTree.ScrollBar", 10, 16, 1, Panel, MBar},
                    {u"MLGroupingTree.ScrollBarButtonDown", 10, 10, 4, Frame, {}, gArrowDown},
                    {u"MLGroupingTree.ScrollBarButtonUp", 10, 10, 4, Frame, {}, gArrowUp},
                    {u"MLGroupingTree.ScrollBarThumb", 10, 16, 4, Accent, MBar},
                    {u"MLGroupingTree.Selection", 16, 16, 1, Accent, M4},
                    {u"MLTable.Background", 16, 16, 1, Panel, M4},
                    {u"MLTable.Focus", 16, 16, 1, Accent, M4},
                    {u"MLTable.GridLine", 2, 2, 1, Frame, {}},
                    {u"MLTable.Header", 16, 16, 3, Frame, M4},
                    {u"MLTable.HeaderSortArrow", 9, 9, 2, Frame, {}, gArrowUp},
                    {u"MLTable.HeaderSorted", 16, 16, 3, Accent, M4},
                    {u"MLTable.Hot", 16, 16, 1, Frame, M4},
                    {u"MLTable.Row", 16, 16, 1, Panel, M4},
                    {u"MLTable.RowAlternate", 16, 16, 1, Frame, M4},
                    {u"MLTable.ScrollBar", 10, 16, 1, Panel, MBar},
                    {u"MLTable.ScrollBarThumb", 10, 16, 4, Accent, MBar},
                    {u"MLTable.Selection", 16, 16, 1, Accent, M4},
                },
                u".raviv");
    // One file per language, in table order. A language added to Languages is packed without any
    // change here.
    for (const TLanguage& language : Languages)
        package.Files.emplace_back(language.FileName, LanguageFile(language));
    return package;
}

} // namespace

// Builds both packages anew on each call, drawing all pictures again, so a caller that needs them
// more than once should keep the result. The lyrics package comes first.
std::vector<TConverterPackage> BuildConverterPackages()
{
    return {LyricsBox(), MusicLibrary()};
}

// Works in two stages: all files are gathered into one container stream, then that container is
// compressed as a whole. The result is the packed bytes alone; the package's own name is not
// written, so the caller has to keep it alongside.
std::string PackConverterPackage(const TConverterPackage& package)
{
    // Holds the file set for the length of the function and releases it on every way out,
    // exceptions included.
    TPYXObjectPtr<TPYXSkinFiles> files(New<TPYXSkinFiles>());
    // Each entry is created under its file name and its stream filled with the raw bytes. The size
    // comes from the string, so zero bytes inside pictures are kept. An empty package skips the
    // loop and still yields a packed container.
    for (const auto& [name, bytes] : package.Files)
        files->Add(name)->Data()->Stream()->WriteBuffer(bytes.data(), Int64(bytes.size()));
    // Two separate streams: the first holds the uncompressed container and is only an intermediate
    // step, the second receives the output.
    TMemoryStream container, packed;
    files->SaveToStream(&container);
    // Must come after SaveToStream, since it reads what that call put into the container.
    DeflateStreamScrambled(&container, &packed, nullptr);
    return std::string(static_cast<const char*>(packed.Memory()), size_t(packed.Size()));
}
