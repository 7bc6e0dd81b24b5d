#pragma once
// What the preview shares with the emulated player: the playlist entry, the
// five rating stars, the editor's own theme and the start-up step that
// installs it with the system cursors.
#include <array>
#include <memory>

#include "platform/rtl/Event.h"
#include "platform/vcl/Controls.h"
#include "version2/Toolkit/DrelvoBitmap32.h"
#include "version2/Toolkit/DrelvoEngine.h"

namespace v2 {

enum TORVOEntryTag : Byte { etAlbum, etArtist, etDate, etGenre, etTitle, etTrack };
enum TORVOEntryValue : Byte { evBitrate, evChannels, evDuration, evFileSize, evUnused, evSampleRate };

// Entry flags: the file's information has not been read yet, the file name
// is a URL, and a state that belongs to the file named.
inline constexpr Cardinal pefNeedsReading = 2;
inline constexpr Cardinal pefURL = 8;
inline constexpr Cardinal pefFileState = 16;

class TORVOPlaylistEntry : public TObject {
    DECLARE_CLASS(TORVOPlaylistEntry, TObject)
public:
    TORVOPlaylistEntry() = default;
    explicit TORVOPlaylistEntry(const UnicodeString& AFileName) { SetFileName(AFileName); }
    // Stays silent while it clears itself.
    ~TORVOPlaylistEntry() override;

    Integer OwnerValue = 0;
    Integer CacheValue = 0;
    TNotifyEvent OnChange;

    const UnicodeString& FileName() const { return FFileName; }
    // A name equal ignoring case changes nothing; a name with "~" takes the
    // spelling the file system keeps.
    void SetFileName(const UnicodeString& AName);
    const UnicodeString& GetTag(TORVOEntryTag AIndex) const { return FTags[AIndex]; }
    // Silent when the text is already stored exactly.
    void SetTag(TORVOEntryTag AIndex, const UnicodeString& AText);
    // The tag, else the URL, else the file's name without folder and
    // extension as the virtual files manager shows it.
    UnicodeString GetDisplayTitle(TORVOEntryTag AIndex) const;
    Integer GetValue(TORVOEntryValue AIndex) const { return FValues[AIndex]; }
    void SetValue(TORVOEntryValue AIndex, Integer AValue) { FValues[AIndex] = AValue; }
    bool HasFlag(Cardinal AFlag) const { return (FFlags & AFlag) != 0; }
    void SetFlag(Cardinal AFlag, bool AOn);

    // Nil clears; a copy carries the source's display title as its title.
    void Assign(const TORVOPlaylistEntry* ASource);
    // The values and tags; the file name and the flags stay.
    void Clear();

private:
    void Changed();

    UnicodeString FFileName;
    Cardinal FFlags = pefNeedsReading;
    std::array<UnicodeString, 6> FTags;
    std::array<Integer, 6> FValues{};
};

using TORVORatingStarsChange = TEvent<void(TObject* Sender, Integer AValue)>;

// Five stars from a picture of four frames side by side: empty, set, hover
// and disabled.
class TORVORatingStars : public TObject {
    DECLARE_CLASS(TORVORatingStars, TObject)
public:
    // The built-in picture "STARS".
    explicit TORVORatingStars(TWinControl* AOwnerWindow);

    TDrelvoBitmap32* Picture() const { return FPicture.get(); }
    // An empty bitmap brings the built-in picture back.
    void SetPicture(const TDrelvoBitmap32* ABitmap);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    Byte Value() const { return FValue; }
    void SetValue(Byte AValue);
    Byte HoverValue() const { return FHoverValue; }
    bool HoverHighlight = true;
    TORVORatingStarsChange OnChange;

    // A quarter of the picture times five, truncated (22 pixels give 27).
    Integer GetWidth() const { return FPicture->Width() * 5 / 4; }
    Integer GetHeight() const { return FPicture->Height(); }
    const TRect& DrawnRect() const { return FRect; }
    // The value under x in the last drawn rectangle, 0 to 5.
    Byte ValueAt(Integer X) const;
    // True when the point is on the stars.
    bool MouseMove(Integer X, Integer Y);
    void Click(Integer X, Integer Y);
    void Draw(HDC DC, Integer X, Integer Y);

private:
    void LoadBuiltInPicture();
    void SetHover(bool AInside, Byte AValue);
    void Invalidate();

    std::unique_ptr<TDrelvoBitmap32> FPicture;
    TWinControl* FOwnerWindow;
    bool FEnabled = true;
    Byte FValue = 0;
    Byte FHoverValue = 0;
    bool FMouseInside = false;
    TRect FRect{};
};

// The editor's Drelvo theme: the built-in "DRELVO" data with a larger form
// header in its own colours.
class TORVOCustomTheme : public TDrelvoTheme {
    DECLARE_CLASS(TORVOCustomTheme, TDrelvoTheme)
public:
    using TDrelvoTheme::TDrelvoTheme;
    void LoadBuiltInTheme() override;
};

// Once, when the main window is made: the editor theme class and the
// system's cursors for the screen's shared cursor numbers.
void InstallPlayerSystemTypes();

} // namespace v2
