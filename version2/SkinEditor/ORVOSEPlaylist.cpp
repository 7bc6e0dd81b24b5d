/*
 * Draws a sample playlist in the skin editor and carries its colours, fonts, alpha values and
 * pictures between the property list, a loaded skin and a saved one. GetProperties offers the
 * values, and ApplyProperty takes edits back by property name. Save and LoadFromSkin share the
 * section, the keys and the font order, so a key changed in one must change in the other. Paint
 * lays out a header and four fixed rows and leaves each row to DrawTrack.
 */
#include "version2/SkinEditor/ORVOSEPlaylist.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEPlaylist, [](TClassBuilder<TORVOSEPlaylist>& c) { c.Implements<IORVO2SkinAdapter>(); })

namespace {

constexpr char16_t Section[] = u"Playlist";

// The stored key of each font, in the fonts' order.
constexpr const char16_t* FontKeys[] = {u"NrmHdr", u"SelHdr", u"ActHdr", u"Nrm", u"Sel", u"Act", u"Header"};
// The order the section stores and reads them.
constexpr TORVOSEPlaylistFont StoredFontOrder[] = {pfHeader,   pfMainPlayed, pfMainNormal, pfMainSelected,
                                                   pfSubPlayed, pfSubNormal,  pfSubSelected};

// A font height is negative when it leaves out the internal leading, so the sign is dropped: -13
// gives 13.
Integer FontLineHeight(TFont* AFont) { return std::abs(AFont->Height()); }

TRect Inset(const TRect& R, Integer ABy) { return {R.Left + ABy, R.Top + ABy, R.Right - ABy, R.Bottom - ABy}; }

} // namespace

TORVOSEPlaylist::TORVOSEPlaylist(TComponent* AOwner)
    : TORVOSEControl(AOwner), FSwitchOn(New<TORVOSkinBmp32>()), FSwitchOff(New<TORVOSkinBmp32>()),
      FRating(New<TORVOSkinBmp32>()), FWallpaper(New<TORVOTexture>()), FStars(new TORVORatingStars(nullptr))
{
    // The fonts belong to this control, which frees them in its destructor.
    for (TFont*& font : FFonts)
        font = New<TFont>();
    SetAlign(alClient);
    FStars->SetValue(4);
}

TORVOSEPlaylist::~TORVOSEPlaylist()
{
    Free(FWallpaper);
    Free(FRating);
    Free(FSwitchOff);
    Free(FSwitchOn);
    for (TFont* font : FFonts)
        Free(font);
}

void TORVOSEPlaylist::RebuildStars()
{
    FStars->SetPicture(FRating);
    // FRating takes back the picture the stars hold after SetPicture, so Save writes the one they
    // draw with.
    FRating->Assign(FStars->Picture());
}

void TORVOSEPlaylist::GetProperties(IORVOSEPropertySink* ASink)
{
    // A colour is passed as the address of its holder, but an integer only by value, which is why
    // ApplyProperty has to copy the alpha values back.
    auto colour = [&](const UnicodeString& AName, TORVOSEColorHolder& AHolder) {
        ASink->AddProperty(New<TORVOSEProperty>(AName, pkColor, &AHolder, this));
    };
    auto integer = [&](const UnicodeString& AName, Integer AValue) {
        ASink->AddProperty(New<TORVOSEProperty>(AName, pkInteger, AValue, this));
    };
    auto picture = [&](const UnicodeString& AName, TORVOSkinBmp32* APicture) {
        ASink->AddProperty(New<TORVOSETextureProperty>(AName, APicture, 0, this));
    };
    auto font = [&](const UnicodeString& AName, TORVOSEPlaylistFont AFont) {
        ASink->AddProperty(New<TORVOSEProperty>(AName, pkFont, FFonts[AFont], this));
    };
    colour(u"ColorBkg", Background);
    colour(u"ColorSelected", Selected);
    colour(u"ColorPlayed", Played);
    colour(u"ColorDeadLink", DeadLink);
    integer(u"OverlayAlpha", OverlayAlpha);
    colour(u"OverlayColor", Overlay);
    integer(u"SelectionAlpha", SelectionAlpha);
    picture(u"SkinSwitchOn", FSwitchOn);
    picture(u"SkinSwitchOff", FSwitchOff);
    picture(u"SkinRatingStars", FRating);
    // Unlike the other pictures, which pass 0, the wallpaper also offers its view parameters and
    // margins.
    ASink->AddProperty(New<TORVOSETextureProperty>(u"SkinWallpaper", FWallpaper, tpoViewParams | tpoMargins, this));
    font(u"FontMainNormal", pfMainNormal);
    font(u"FontMainSelected", pfMainSelected);
    font(u"FontMainPlayed", pfMainPlayed);
    font(u"FontSubNormal", pfSubNormal);
    font(u"FontSubSelected", pfSubSelected);
    font(u"FontSubPlayed", pfSubPlayed);
    font(u"FontHeader", pfHeader);
}

void TORVOSEPlaylist::ApplyProperty(TORVOSEProperty* AProperty)
{
    const UnicodeString& name = AProperty->Name();
    // Nil when the property carries something other than a colour holder; the loop below then
    // copies nothing.
    auto* holder = dynamic_cast<TORVOSEColorHolder*>(AProperty->Object());
    const std::pair<const char16_t*, TORVOSEColorHolder*> colours[] = {
        {u"ColorBkg", &Background}, {u"ColorSelected", &Selected}, {u"ColorPlayed", &Played},
        {u"ColorDeadLink", &DeadLink}, {u"OverlayColor", &Overlay}};
    for (auto [colourName, target] : colours)
        if (SameText(name, colourName) && holder)
            target->Color = holder->Color;
    // The limit matters because painting casts the alpha to Byte: 300 becomes 255 here, where the
    // bare cast would give 44.
    if (SameText(name, u"OverlayAlpha"))
        OverlayAlpha = std::clamp(AProperty->Value(), 0, 255);
    else if (SameText(name, u"SelectionAlpha"))
        SelectionAlpha = std::clamp(AProperty->Value(), 0, 255);
    else if (SameText(name, u"SkinRatingStars"))
        RebuildStars();
    // Fonts, switches and the wallpaper have no branch above and need only this repaint.
    Invalidate();
}

void TORVOSEPlaylist::Save(IORVOSESaveHelper* AHelper)
{
    // The font's value indexes both FontKeys and FFonts, while StoredFontOrder sets only the
    // sequence. A further font needs its place in all three.
    for (TORVOSEPlaylistFont font : StoredFontOrder)
        AHelper->WriteFont(Section, FontKeys[font], FFonts[font]);
    SaveSkinBitmap(AHelper, u"Playlist_on", FSwitchOn);
    SaveSkinBitmap(AHelper, u"Playlist_off", FSwitchOff);
    SaveSkinBitmap(AHelper, u"PlaylistRating", FRating);
    AHelper->SaveTexture(u"PlaylistWallpaper", FWallpaper, false);
    AHelper->WriteColor(Section, u"BK", Background.Color);
    AHelper->WriteColor(Section, u"SBK", Selected.Color);
    AHelper->WriteColor(Section, u"ABK", Played.Color);
    AHelper->WriteColor(Section, u"DC", DeadLink.Color);
    AHelper->WriteColor(Section, u"Overlay", Overlay.Color);
    AHelper->WriteInteger(Section, u"OverlayAlpha", OverlayAlpha);
    AHelper->WriteInteger(Section, u"SelectionAlpha", SelectionAlpha);
}

void TORVOSEPlaylist::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    for (TORVOSEPlaylistFont font : StoredFontOrder)
        ASettings->ReadFont(Section, FontKeys[font], FFonts[font]);
    ASettings->LoadTexture(FSwitchOn, u"Playlist_on", true);
    ASettings->LoadTexture(FSwitchOff, u"Playlist_off", true);
    ASettings->LoadTexture(FWallpaper, u"PlaylistWallpaper", true);
    ASettings->LoadTexture(FRating, u"PlaylistRating", true);
    // Has to follow the loading of FRating, as the stars would otherwise keep drawing with the
    // earlier picture.
    RebuildStars();
    // The last argument is the fallback for a missing entry: black for these four colours, white
    // for the overlay.
    Background.Color = ASettings->ReadColor(Section, u"BK", 0);
    Selected.Color = ASettings->ReadColor(Section, u"SBK", 0);
    Played.Color = ASettings->ReadColor(Section, u"ABK", 0);
    DeadLink.Color = ASettings->ReadColor(Section, u"DC", 0);
    Overlay.Color = ASettings->ReadColor(Section, u"Overlay", TColor(0xFFFFFF));
    // Clamped as in ApplyProperty, since a skin can hold a number outside the Byte range.
    OverlayAlpha = std::clamp(ASettings->ReadInteger(Section, u"OverlayAlpha", 200), 0, 255);
    SelectionAlpha = std::clamp(ASettings->ReadInteger(Section, u"SelectionAlpha", 255), 0, 255);
    Invalidate();
}

void TORVOSEPlaylist::DrawLine(const UnicodeString& AText, const TRect& ARect, TFont* AFont, TColor AColor,
                               UINT AFormat)
{
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(AFont);
    // Set after Assign, which copies the font's own colour too; this is how a missing track gets
    // the dead link colour without changing the stored font.
    canvas->Font()->SetColor(AColor);
    // A clear brush keeps the text from painting a box over the wallpaper or the row's fill.
    canvas->Brush()->SetStyle(bsClear);
    WideDrawText(canvas->Handle(), AText, ARect, AFormat);
}

void TORVOSEPlaylist::DrawTrack(TRect ARow, Integer ANumber, TFont* AMainFont, TFont* ASubFont, TColor ARowColor,
                                TORVOSkinBmp32* ASwitch, bool AMissing)
{
    TCanvas* canvas = Canvas();
    ASwitch->Draw(canvas->Handle(), {ARow.Left, ARow.Top, ARow.Left + ASwitch->Width(), ARow.Top + ASwitch->Height()});
    // ARow is a copy and shrinks as the row is built, so the fill below starts beside the switch
    // and leaves it uncovered.
    ARow.Left += ASwitch->Width();
    const bool wallpaper = !FWallpaper->Empty();
    // Over a wallpaper, a row in the background colour is not filled, so the wallpaper and its
    // overlay show through. A row in another colour is blended with SelectionAlpha. Without a
    // wallpaper each row is filled solid.
    if (ARowColor != Background.Color || !wallpaper) {
        if (wallpaper)
            AlphaFillRect(canvas, ARow, ARowColor, Byte(SelectionAlpha));
        else
            FillRectWithColor(canvas->Handle(), ARow, ARowColor);
    }
    ARow.Left += 2;
    ARow.Right -= 2;
    // A row from 20 to 46 splits at 33 into two lines of 13 pixels. The lower line takes its
    // height from the upper, so both stay equal even if the row's height is odd.
    const Integer middle = (ARow.Top + ARow.Bottom) / 2;
    const TRect upper{ARow.Left, ARow.Top, ARow.Right, middle};
    const TRect lower{ARow.Left, middle, ARow.Right, middle + upper.Height()};
    constexpr UINT line = DT_VCENTER | DT_SINGLELINE;
    const TColor mainColor = AMissing ? DeadLink.Color : AMainFont->Color();
    const TColor subColor = AMissing ? DeadLink.Color : ASubFont->Color();
    DrawLine(IntToStr(ANumber) + u". Artist - Title", upper, AMainFont, mainColor, DT_LEFT | line);
    DrawLine(u"03:38", upper, AMainFont, mainColor, DT_RIGHT | line);
    DrawLine(AMissing ? u"<not found>" : u"MP3 :: 44 Khz, 128 kbps, Stereo", lower, ASubFont, subColor,
             DT_LEFT | line);
    // One stars object serves all rows, so its state is set anew for each of them.
    FStars->SetEnabled(!AMissing);
    FStars->Draw(canvas->Handle(), lower.Right - FStars->GetWidth(), lower.Top);
}

void TORVOSEPlaylist::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (FWallpaper->Empty()) {
        FillRectWithColor(canvas->Handle(), r, Background.Color);
        // Both branches end 4 pixels inside the control, so the rows sit in the same place with or
        // without a wallpaper.
        r = Inset(r, 4);
    } else {
        FWallpaper->Draw(canvas, r);
        r = Inset(r, 2);
        // The overlay starts 2 pixels in, which leaves a frame of bare wallpaper around it.
        AlphaFillRect(canvas, r, Overlay.Color, Byte(OverlayAlpha));
        r = Inset(r, 2);
    }
    // The main normal font alone sets the height of the header and of all rows. At 13 pixels the
    // header takes 14, the extra one for its bottom border, and each row 28.
    const Integer lineHeight = FontLineHeight(FFonts[pfMainNormal]);
    TRect header{r.Left, r.Top, r.Right, r.Top + lineHeight + 1};
    DrawLine(u"Group By Directory", header, FFonts[pfHeader], FFonts[pfHeader]->Color(), 0);
    DrawBorders(canvas->Handle(), header, FFonts[pfHeader]->Color(), TMyBorders{mBottom});
    const Integer rowHeight = 2 * lineHeight + 2;
    TRect row{r.Left, header.Bottom, r.Right, header.Bottom + rowHeight};
    // Each row starts where the last one ended, without a gap.
    auto next = [&] { row = {row.Left, row.Bottom, row.Right, row.Bottom + rowHeight}; };
    DrawTrack(row, 1, FFonts[pfMainNormal], FFonts[pfSubNormal], Background.Color, FSwitchOn, false);
    next();
    DrawTrack(row, 2, FFonts[pfMainSelected], FFonts[pfSubSelected], Selected.Color, FSwitchOn, false);
    next();
    DrawTrack(row, 3, FFonts[pfMainPlayed], FFonts[pfSubPlayed], Played.Color, FSwitchOn, false);
    next();
    // The missing track: switched off, with both text lines in the dead link colour and the stars
    // disabled.
    DrawTrack(row, 3, FFonts[pfMainNormal], FFonts[pfSubNormal], Background.Color, FSwitchOff, true);
    // Drawn last and over the whole client area, so that no row covers the selection.
    TORVOSEDesignHelper::DrawSelection(canvas, ClientRect(), this);
}

} // namespace v2
