/*
 * Holds the player's playlist entries, its clickable rating stars, its theme and the start-up
 * registration of theme and cursors. An entry keeps tags, values and flags; a changed tag resets
 * its cache value and reports through OnChange. The stars remember the rectangle of their last
 * drawing, and mouse handling and repainting work from it, so Draw has to come first. A click
 * passes through the hover state into the value and then to the handler.
 */
#include "version2/SkinEditor/ORVOPlayerTypes.h"

#include <algorithm>

#include "platform/classes/Resources.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"
#include "platform/win/Painting.h"
#include "version2/SkinEditor/ORVOVirtualFiles.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOPlaylistEntry)
IMPLEMENT_CLASS(TORVORatingStars)
IMPLEMENT_CLASS(TORVOCustomTheme)

// --- TORVOPlaylistEntry ---------------------------------------------------------------------

TORVOPlaylistEntry::~TORVOPlaylistEntry()
{
    // Clear ends in Changed, and the handler must not be called with an entry that is being
    // destroyed.
    OnChange = nullptr;
    Clear();
}

void TORVOPlaylistEntry::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TORVOPlaylistEntry::SetFlag(Cardinal AFlag, bool AOn)
{
    FFlags = AOn ? FFlags | AFlag : FFlags & ~AFlag;
}

void TORVOPlaylistEntry::SetFileName(const UnicodeString& AName)
{
    // The comparison ignores case, so a name that differs only in case leaves the stored spelling
    // and the flags as they are.
    if (WideSameText(AName, FFileName))
        return;
    SetFlag(pefFileState, false);
    // Only names with a tilde, as in Windows short names like PROGRA~1, go through the conversion.
    FFileName = AName.find(u'~') != UnicodeString::npos ? WideGetRealFileName(AName) : AName;
    SetFlag(pefURL, IsURL(FFileName));
}

void TORVOPlaylistEntry::SetTag(TORVOEntryTag AIndex, const UnicodeString& AText)
{
    if (FTags[AIndex] == AText)
        return;
    CacheValue = 0;
    FTags[AIndex] = AText;
    Changed();
}

UnicodeString TORVOPlaylistEntry::GetDisplayTitle(TORVOEntryTag AIndex) const
{
    const UnicodeString& tag = FTags[AIndex];
    // The tag comes first, then the whole address for a URL, else the file's title, taken from the
    // manager's display path if there is a manager.
    if (!tag.empty())
        return tag;
    if (HasFlag(pefURL))
        return FFileName;
    const TORVO2VirtualFilesManager* manager = VirtualFilesManager();
    return WideExtractFileTitle(manager ? manager->GetDisplayPath(FFileName) : FFileName);
}

void TORVOPlaylistEntry::Assign(const TORVOPlaylistEntry* ASource)
{
    if (!ASource) {
        Clear();
        return;
    }
    SetTag(etDate, ASource->GetTag(etDate));
    // The displayed title is copied, so the copy has a title text even where the source's tag is
    // empty.
    SetTag(etTitle, ASource->GetDisplayTitle(etTitle));
    SetTag(etAlbum, ASource->GetTag(etAlbum));
    SetTag(etGenre, ASource->GetTag(etGenre));
    SetFlag(pefNeedsReading, ASource->HasFlag(pefNeedsReading));
    SetTag(etArtist, ASource->GetTag(etArtist));
    FValues = ASource->FValues;
    // SetFileName clears pefFileState when the name changes, so that flag is copied after it.
    SetFileName(ASource->FFileName);
    OwnerValue = ASource->OwnerValue;
    SetFlag(pefFileState, ASource->HasFlag(pefFileState));
    SetTag(etTrack, ASource->GetTag(etTrack));
    // Must stay behind the tags, because SetTag sets CacheValue to 0.
    CacheValue = ASource->CacheValue;
}

void TORVOPlaylistEntry::Clear()
{
    CacheValue = 0;
    OwnerValue = 0;
    FValues.fill(0);
    // The tags are emptied directly, so OnChange is called once and not for each tag. The file
    // name and the flags stay.
    for (UnicodeString& tag : FTags)
        tag.clear();
    Changed();
}

// --- TORVORatingStars -----------------------------------------------------------------------

TORVORatingStars::TORVORatingStars(TWinControl* AOwnerWindow)
    : FPicture(std::make_unique<TDrelvoBitmap32>()), FOwnerWindow(AOwnerWindow)
{
    LoadBuiltInPicture();
}

void TORVORatingStars::LoadBuiltInPicture()
{
    TResourceStream stream(HInstance, u"STARS", u"DATA");
    FPicture->LoadFromStream(&stream);
    // Draw picks frames 0 to 3, so each newly loaded picture has to be divided into four.
    FPicture->SetFrameCount(4);
}

void TORVORatingStars::SetPicture(const TDrelvoBitmap32* ABitmap)
{
    if (!ABitmap || ABitmap->Empty()) {
        LoadBuiltInPicture();
        return;
    }
    FPicture->Assign(ABitmap);
    FPicture->SetFrameCount(4);
}

void TORVORatingStars::Invalidate()
{
    // Asking for Handle would create the window, so one without a handle is left alone.
    if (FOwnerWindow && FOwnerWindow->HandleAllocated()) {
        const RECT r = ToRECT(FRect);
        InvalidateRect(FOwnerWindow->Handle(), &r, false);
    }
}

void TORVORatingStars::SetEnabled(bool AValue)
{
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    Invalidate();
}

void TORVORatingStars::SetValue(Byte AValue)
{
    // The hover value follows, so the highlight agrees with the new value until the mouse moves.
    FHoverValue = AValue;
    if (AValue == FValue)
        return;
    FValue = AValue;
    Invalidate();
}

void TORVORatingStars::SetHover(bool AInside, Byte AValue)
{
    const bool changed = AInside != FMouseInside || AValue != FHoverValue;
    FMouseInside = AInside;
    FHoverValue = AValue;
    if (changed && HoverHighlight)
        Invalidate();
}

Byte TORVORatingStars::ValueAt(Integer X) const
{
    const Integer width = FRect.Width();
    if (width <= 0)
        return 0;
    // The factor 5.5 leaves a narrow strip at the left for 0, so a click there clears the rating.
    // With a width of 110, offset 8 gives 0.4 and so 0, 55 gives 2.75 and so 3, and 109 gives 5.45
    // and so 5. At the very edge the clamp holds it at 5.
    return Byte(std::clamp<Int64>(Round((X - FRect.Left) * 5.5 / width), 0, 5));
}

bool TORVORatingStars::MouseMove(Integer X, Integer Y)
{
    const bool inside = PtInRect(FRect, TPoint{X, Y});
    // Outside the stars the last hover value is kept; FMouseInside alone turns the highlight off.
    SetHover(inside, inside ? ValueAt(X) : FHoverValue);
    return inside;
}

void TORVORatingStars::Click(Integer X, Integer Y)
{
    if (!MouseMove(X, Y))
        return;
    SetValue(ValueAt(X));
    // Called for each click on the stars, even when the value stays the same.
    if (OnChange)
        OnChange(this, FValue);
}

void TORVORatingStars::Draw(HDC DC, Integer X, Integer Y)
{
    FRect = {X, Y, X + GetWidth(), Y + GetHeight()};
    const Integer slice = FRect.Width() / 5;
    for (Integer i = 1; i <= 5; ++i) {
        Integer frame = 0;
        // Disabled wins over hover and hover over the value. With value 4 and the mouse on 2,
        // stars 1 and 2 use frame 2, stars 3 and 4 frame 1, and star 5 frame 0.
        if (!FEnabled)
            frame = 3;
        else if (HoverHighlight && FMouseInside && FHoverValue >= i)
            frame = 2;
        else if (FValue >= i)
            frame = 1;
        const Integer left = X + (i - 1) * slice;
        FPicture->DrawFrame(DC, {left, Y, left + slice, FRect.Bottom}, frame);
    }
}

// --- TORVOCustomTheme -----------------------------------------------------------------------

void TORVOCustomTheme::LoadBuiltInTheme()
{
    TResourceStream stream(HInstance, u"DRELVO", u"DATA");
    LoadFromStream(&stream);
    // These settings come after the stream so that they override what it holds. TColor keeps red
    // in the lowest byte: 0x008AFF is an orange, 0x000080 a dark red.
    SetFormHeaderTextSize(15);
    SetColor(tcFormHeaderShadow, TColor(0x000000));
    SetColor(tcFormHeaderText, TColor(0x008AFF));
    SetColor(tcContent, TColor(0xE0DFE3));
    SetColor(tcGroupCaption, TColor(0x000080));
}

void InstallPlayerSystemTypes()
{
    SetEditorThemeClass([]() -> TDrelvoCustomTheme* { return New<TORVOCustomTheme>(nullptr); });
    const std::pair<TCursor, UINT_PTR> cursors[] = {
        {crAppStart, IDC_APPSTARTING}, {crHandPoint, IDC_HAND},   {crHourGlass, IDC_WAIT},
        {crNo, IDC_NO},                {crSizeAll, IDC_SIZEALL},  {crSizeNESW, IDC_SIZENESW},
        {crSizeNS, IDC_SIZENS},        {crSizeNWSE, IDC_SIZENWSE}, {crSizeWE, IDC_SIZEWE},
    };
    // With instance 0 LoadCursor returns the system's shared cursors, which must not be destroyed.
    // Screen has to exist before this runs.
    for (const auto& [cursor, id] : cursors)
        Screen->SetCursors(cursor, LoadCursor(0, id));
}

} // namespace v2
