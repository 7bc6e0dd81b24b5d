#pragma once
// What the emulated player is playing, held once for the preview's elements:
// the status controller keeps the track, the states, the time, the cover and
// the rating, formats their texts and tells its registered elements which
// kinds of information changed. The elements that show it: bitmap digits,
// state pictures, text labels, the cover and the rating stars.
#include <memory>
#include <vector>

#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVO2SkinStatus.h"
#include "version2/SkinEditor/ORVOPlayerTypes.h"
#include "version2/Toolkit/DrelvoGDIPlus.h"

namespace v2 {

DECLARE_ENUM(TORVO2NumLabelSource, nlsNone, nlsSleepTimer, nlsStatus, nlsFormat, nlsTimer, nlsBitrate, nlsSampleRate)
DECLARE_ENUM(TORVO2TextLabelSource, tlsNone, tlsArtist, tlsAlbum, tlsGenre, tlsYear, tlsTitle)

using TORVO2SkinStatusEvent = TEvent<void(const UnicodeString& AFileName, Cardinal& AValue)>;
// The handler answers a device bitmap (or 0), which stays its own.
using TORVO2SkinStatusGetCoverArt =
    TEvent<void(const UnicodeString& AFileName, HBITMAP& ABitmap, UnicodeString& ACoverArtFileName)>;
using TORVO2SkinTrackPositionChange = TEvent<void(TObject* Sender, Single APercent)>;
using TORVO2SkinHintMoveEvent = TEvent<void(TObject* Sender, Integer ANewPos, TMoveType AMoveType)>;

// Seconds as "mm:ss" (minutes unbounded), or as a time of day with "hh:mm:ss"
// (format 1) or "hh mm ss" (format 0); with a sign a blank or "-" first.
UnicodeString FormatTime(Integer ASeconds, bool AAsDateTime, bool AWithSign, Integer AFormat);
// The digits a number label of that source shows unless its skin says.
Integer DefaultDigits(TORVO2NumLabelSource ASource);

class TORVO2SkinStatusController : public TComponent, public IORVO2SkinSeekController {
    DECLARE_CLASS(TORVO2SkinStatusController, TComponent)
public:
    explicit TORVO2SkinStatusController(TComponent* AOwner);
    ~TORVO2SkinStatusController() override;

    TComponent* ControllerComponent() override { return this; }
    // At most once each, the last registered told first.
    void RegisterElement(IORVO2SkinStatusElement* AElement) override;
    void UnregisterElement(IORVO2SkinStatusElement* AElement) override;
    Integer TrackDuration() override { return FTrackDuration; }
    Integer TrackPosition() override { return FTrackPosition; }
    void SeekByStep(bool AForward) override;
    void TrackPositionChanged(Single APercent) override;
    void SeekBarHintMove(TObject* ASeekBar, Integer APosition, TMoveType AMoveType) override;
    TPopupMenu* MenuSeekBarJumpTo() override { return FMenuSeekBarJumpTo; }
    void SetMenuSeekBarJumpTo(TPopupMenu* AMenu);

    // While locked, changes only collect their flags.
    void BeginUpdate();
    void EndUpdate();
    void StatusChanged(Byte AFlags);

    // A copy of the entry (nil: no track), its rating and its cover.
    void SetTrack(const TORVOPlaylistEntry* AEntry);
    const TORVOPlaylistEntry* Track() const { return FTrack.get(); }
    bool HasTrack() const { return FHasTrack; }
    Byte FormatState() const { return FFormatState; }
    void SetFormatState(Byte AValue);
    Byte StatusState() const { return FStatusState; }
    void SetStatusState(Byte AValue);
    bool ShowRemaining() const { return FShowRemaining; }
    void SetShowRemaining(bool AValue);
    // Seconds; a change tells the time flag.
    Integer SleepTimer() const { return FSleepTimer; }
    void SetSleepTimer(Integer AValue);
    void SetTrackDuration(Integer AValue);
    void SetTrackPosition(Integer AValue);
    Integer Rating() const { return FRating; }
    // OnGetMark's answer for the track, else 0.
    Integer GetRating();
    // Only with a track and OnSetMark, which may change the value.
    void SetRating(Integer AValue);
    // The state a number label of that source shows.
    Byte GetState(TORVO2NumLabelSource ASource) const;

    bool HasCover() const { return FCover != nullptr; }
    const UnicodeString& CoverFileName() const { return FCoverFileName; }
    bool HasCoverFile() const;
    void OpenCoverFile();
    // Fitted and centred; answers HasCover.
    bool DrawCover(HDC DC, const TRect& ARect);
    UINT CoverArtChangedMessage() const { return FCoverArtChangedMessage; }

    UnicodeString NumberText(TORVO2NumLabelSource ASource, bool AReverse, bool AStatic) const;
    UnicodeString LabelText(TORVO2TextLabelSource ASource) const;

    TORVO2SkinStatusGetCoverArt OnGetCoverArt;
    TORVO2SkinStatusEvent OnGetMark;
    TORVO2SkinHintMoveEvent OnHintMove;
    TNotifyEvent OnInfoChanged;
    TORVO2SkinStatusEvent OnSetMark;
    TORVO2SkinTrackPositionChange OnTrackPosChange;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void LoadCover();

    std::vector<IORVO2SkinStatusElement*> FElements;
    std::unique_ptr<TORVOPlaylistEntry> FTrack;
    bool FHasTrack = false;
    TDrelvoGDIPlusImage* FCover = nullptr;
    UnicodeString FCoverFileName;
    Byte FFormatState = 0, FStatusState = 0;
    Integer FRating = 0;
    bool FShowRemaining = false;
    Integer FSleepTimer = 0, FTrackDuration = 0, FTrackPosition = 0;
    Integer FLockCount = 0;
    Byte FPendingFlags = 0;
    UINT FCoverArtChangedMessage;
    TPopupMenu* FMenuSeekBarJumpTo = nullptr;
};

class TORVO2SkinCustomStatusElement : public TORVO2SkinCustomObject, public IORVO2SkinStatusElement {
    DECLARE_CLASS(TORVO2SkinCustomStatusElement, TORVO2SkinCustomObject)
public:
    using TORVO2SkinCustomObject::TORVO2SkinCustomObject;
    void BeforeDestruction() override;

    TORVO2SkinStatusController* Controller() const { return FController; }
    // Registers with the new controller; the element is not refreshed.
    void SetController(TORVO2SkinStatusController* AValue);
    TSize GetPreferredCoverSize() override { return {}; }
    void StatusChanged(Byte) override {}

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TORVO2SkinStatusController* FController = nullptr;
};

// Digits and signs from a picture of FramesCount glyphs side by side, in the
// order of "0123456789:- GMKb".
class TORVONumLabel : public TORVO2SkinCustomStatusElement {
    DECLARE_CLASS(TORVONumLabel, TORVO2SkinCustomStatusElement)
public:
    explicit TORVONumLabel(TComponent* AOwner);

    Integer FramesCount() const { return FFramesCount; }
    // At least 1; also the picture's frame count.
    void SetFramesCount(Integer AValue);
    Integer FramesVisible() const { return FFramesVisible; }
    void SetFramesVisible(Integer AValue);
    TORVO2NumLabelSource SourceFormat() const { return FSourceFormat; }
    void SetSourceFormat(TORVO2NumLabelSource AValue);
    bool Reverse = false;
    bool Static = false;
    Integer CellWidth() const;
    // The caption as the cells show it.
    UnicodeString FittedCaption() const;

    // The size always follows the cells and the picture.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void ImageChanged() override;
    void StatusChanged(Byte AFlags) override;
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void Click() override;

protected:
    void Paint() override;

private:
    Integer FFramesCount = 13;
    Integer FFramesVisible = 3;
    TORVO2NumLabelSource FSourceFormat = nlsNone;
};

// One picture frame per state of its source.
class TORVOStatus : public TORVONumLabel {
    DECLARE_CLASS(TORVOStatus, TORVONumLabel)
public:
    explicit TORVOStatus(TComponent* AOwner);
    Integer Frame() const { return FFrame; }
    void StatusChanged(Byte AFlags) override;

protected:
    void Paint() override;

private:
    Integer FFrame = 0;
};

class TORVOTextLabel : public TORVO2SkinCustomStatusElement {
    DECLARE_CLASS(TORVOTextLabel, TORVO2SkinCustomStatusElement)
public:
    explicit TORVOTextLabel(TComponent* AOwner);

    TORVO2TextLabelSource Source() const { return FSource; }
    void SetSource(TORVO2TextLabelSource AValue);
    // 0 left, 1 right, 2 centre; others draw as left.
    Integer TextAlign = 0;
    bool CanStretch() override { return true; }
    void StatusChanged(Byte AFlags) override;
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;

protected:
    void Paint() override;

private:
    TORVO2TextLabelSource FSource = tlsNone;
};

class TORVO2SkinCoverArtDisplay : public TORVO2SkinCustomStatusElement {
    DECLARE_CLASS(TORVO2SkinCoverArtDisplay, TORVO2SkinCustomStatusElement)
public:
    using TORVO2SkinCustomStatusElement::TORVO2SkinCustomStatusElement;

    TRect Offsets{};
    // 0x1FFFFFFF: no border.
    TColor BorderColor = TColor(0x1FFFFFFF);
    TSize GetPreferredCoverSize() override;
    void ImageChanged() override;
    void StatusChanged(Byte AFlags) override;
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void Click() override;

protected:
    void Paint() override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
};

class TORVO2SkinRatingElement : public TORVO2SkinCustomStatusElement {
    DECLARE_CLASS(TORVO2SkinRatingElement, TORVO2SkinCustomStatusElement)
public:
    explicit TORVO2SkinRatingElement(TComponent* AOwner);

    TORVORatingStars* Stars() const { return FStars.get(); }
    // The stars' size, whatever was asked.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void StatusChanged(Byte AFlags) override;
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void TrackedMouseLeave() override;

protected:
    void Paint() override;
    void CMHitTest(TMessage& Message) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void StarsChanged(TObject* Sender, Integer AValue);

    std::unique_ptr<TORVORatingStars> FStars;
};

} // namespace v2
