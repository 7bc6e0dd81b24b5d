/*
 * Keeps the state of the emulated player in one controller and shows it through skin elements
 * registered with it. A setter stores a changed value and calls StatusChanged with a flag for the
 * kind of change; the elements then pull their text, frame or rating back from the controller.
 * User actions run the other way: a click on an element calls the controller, which changes its
 * state or raises an event for the host. BeginUpdate and EndUpdate must be paired, as reports are
 * held back between them. Controller and elements hold plain pointers to each other, so both sides
 * must be unhooked before either goes away.
 */
#include "version2/SkinEditor/ORVO2SkinStatusController.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"

namespace v2 {

IMPLEMENT_CLASS(TORVO2SkinStatusController, [](TClassBuilder<TORVO2SkinStatusController>& c) {
    c.Property(u"MenuSeekBarJumpTo", &TORVO2SkinStatusController::MenuSeekBarJumpTo,
               &TORVO2SkinStatusController::SetMenuSeekBarJumpTo);
    c.Property(u"OnGetCoverArt", &TORVO2SkinStatusController::OnGetCoverArt);
    c.Property(u"OnGetMark", &TORVO2SkinStatusController::OnGetMark);
    c.Property(u"OnHintMove", &TORVO2SkinStatusController::OnHintMove);
    c.Property(u"OnInfoChanged", &TORVO2SkinStatusController::OnInfoChanged);
    c.Property(u"OnSetMark", &TORVO2SkinStatusController::OnSetMark);
    c.Property(u"OnTrackPosChange", &TORVO2SkinStatusController::OnTrackPosChange);
})
IMPLEMENT_CLASS(TORVO2SkinCustomStatusElement, [](TClassBuilder<TORVO2SkinCustomStatusElement>& c) {
    c.Property(u"Controller", &TORVO2SkinCustomStatusElement::Controller,
               &TORVO2SkinCustomStatusElement::SetController);
})
IMPLEMENT_CLASS(TORVONumLabel, [](TClassBuilder<TORVONumLabel>& c) {
    c.Property(u"FramesCount", &TORVONumLabel::FramesCount, &TORVONumLabel::SetFramesCount).Default(13);
    c.Property(u"FramesVisible", &TORVONumLabel::FramesVisible, &TORVONumLabel::SetFramesVisible).Default(3);
    c.Property(u"SourceFormat", &TORVONumLabel::SourceFormat, &TORVONumLabel::SetSourceFormat).Default(nlsNone);
})
IMPLEMENT_CLASS(TORVOStatus, [](TClassBuilder<TORVOStatus>& c) {
    // These defaults restate what the TORVOStatus constructor sets, so change both places
    // together.
    c.Property(u"FramesCount").Default(3);
    c.Property(u"FramesVisible").Default(1);
})
IMPLEMENT_CLASS(TORVOTextLabel, [](TClassBuilder<TORVOTextLabel>& c) {
    c.Property(u"Source", &TORVOTextLabel::Source, &TORVOTextLabel::SetSource).Default(tlsNone);
})
IMPLEMENT_CLASS(TORVO2SkinCoverArtDisplay)
IMPLEMENT_CLASS(TORVO2SkinRatingElement)

namespace {

// A character's index here is the number of its frame in the skin picture: '7' is frame 7, ':' is
// 10, '-' is 11 and the space is 12. A picture of 13 frames therefore ends with the space.
// Reordering the string would break existing skins.
constexpr std::u16string_view GlyphTable = u"0123456789:- GMKb";

// Pads to at least two digits but never cuts: 5 gives "05" and 125 stays "125". Meant for values
// of zero and above.
UnicodeString TwoDigits(Int64 AValue)
{
    return (AValue < 10 ? u"0" : u"") + IntToStr(AValue);
}

} // namespace

// The label width used when a skin gives no "Digits": eight cells hold "hh:mm:ss", and six hold a
// sign plus "mm:ss".
Integer DefaultDigits(TORVO2NumLabelSource ASource)
{
    switch (ASource) {
    case nlsSleepTimer:
        return 8;
    case nlsStatus:
    case nlsFormat:
        return 1;
    case nlsTimer:
        return 6;
    case nlsBitrate:
        return 3;
    case nlsSampleRate:
        return 2;
    default:
        return 3;
    }
}

// The date form takes seconds as a fraction of a day and gives hours: 3725 becomes "01:02:05", or
// "01 02 05" unless AFormat is 1. The plain form lets minutes run on, so 3725 becomes "62:05". Its
// digits come from the absolute value, so a negative time shows its minus only if AWithSign is
// set.
UnicodeString FormatTime(Integer ASeconds, bool AAsDateTime, bool AWithSign, Integer AFormat)
{
    UnicodeString text;
    if (AAsDateTime) {
        text = FormatDateTime(AFormat == 1 ? u"hh:mm:ss" : u"hh mm ss", TDateTime(ASeconds / 86400.0),
                              InvariantFormatSettings());
    } else {
        // Widened before abs, because the lowest Integer has no positive counterpart in 32 bits.
        const Int64 s = std::abs(Int64(ASeconds));
        text = TwoDigits(s / 60) + u":" + TwoDigits(s % 60);
    }
    // A space stands in for the plus, so 75 and -75 give " 01:15" and "-01:15", of equal length,
    // and the digits keep their cells when the sign changes.
    if (AWithSign)
        text = (ASeconds < 0 ? u"-" : u" ") + text;
    return text;
}

// --- Controller -----------------------------------------------------------------------------

TORVO2SkinStatusController::TORVO2SkinStatusController(TComponent* AOwner)
    : TComponent(AOwner), FTrack(std::make_unique<TORVOPlaylistEntry>()),
      FCoverArtChangedMessage(RegisterWindowMessage(u"MessageCoverArtChanged"))
{
}

TORVO2SkinStatusController::~TORVO2SkinStatusController()
{
    Free(FCover);
}

void TORVO2SkinStatusController::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FMenuSeekBarJumpTo)
        FMenuSeekBarJumpTo = nullptr;
}

void TORVO2SkinStatusController::SetMenuSeekBarJumpTo(TPopupMenu* AMenu)
{
    if (AMenu == FMenuSeekBarJumpTo)
        return;
    // The old menu's notice is dropped before the new one is asked for, so only the current menu
    // reports its removal to this controller.
    if (FMenuSeekBarJumpTo)
        FMenuSeekBarJumpTo->RemoveFreeNotification(this);
    FMenuSeekBarJumpTo = AMenu;
    if (AMenu)
        AMenu->FreeNotification(this);
}

// Removing the element first keeps it in the list once however often it registers; a second call
// moves it to the end, where it is told first. Registering sends no report by itself.
void TORVO2SkinStatusController::RegisterElement(IORVO2SkinStatusElement* AElement)
{
    UnregisterElement(AElement);
    FElements.push_back(AElement);
}

void TORVO2SkinStatusController::UnregisterElement(IORVO2SkinStatusElement* AElement)
{
    std::erase(FElements, AElement);
}

void TORVO2SkinStatusController::BeginUpdate()
{
    ++FLockCount;
}

// Calls nest: after two BeginUpdate calls only the second EndUpdate reports. A call without an
// open update is ignored, so the count cannot drop below zero.
void TORVO2SkinStatusController::EndUpdate()
{
    if (FLockCount == 0 || --FLockCount > 0)
        return;
    // The pending flags are cleared before the elements are told, so a change made during the
    // report starts from an empty set.
    StatusChanged(std::exchange(FPendingFlags, 0));
}

// While an update is open, the flags only add up: scInfo and then scTime leave 1 | 4 = 5, sent
// later as one report. Otherwise the elements are told at once, from a copy of the list. An
// element that registers during the report waits for the next one.
void TORVO2SkinStatusController::StatusChanged(Byte AFlags)
{
    if (FLockCount > 0) {
        FPendingFlags |= AFlags;
        return;
    }
    // From the last to the first; an element may leave while it is told.
    const std::vector<IORVO2SkinStatusElement*> elements = FElements;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (std::find(FElements.begin(), FElements.end(), *it) != FElements.end())
            (*it)->StatusChanged(AFlags);
}

// Takes a null entry for "no track". The rating, cover and info changes are bundled into one
// report, and OnInfoChanged is raised after EndUpdate, so its handler finds the elements already
// refreshed unless an outer update is still open.
void TORVO2SkinStatusController::SetTrack(const TORVOPlaylistEntry* AEntry)
{
    BeginUpdate();
    try {
        FHasTrack = AEntry != nullptr;
        FTrack->Assign(AEntry);
        SetRating(GetRating());
        LoadCover();
        StatusChanged(scInfo);
    } catch (...) {
        // The lock must be released on failure too, or the elements would never be told again.
        // OnInfoChanged is still raised, since the track may already have changed, and the
        // exception then goes on to the caller.
        EndUpdate();
        if (OnInfoChanged)
            OnInfoChanged(this);
        throw;
    }
    EndUpdate();
    if (OnInfoChanged)
        OnInfoChanged(this);
}

void TORVO2SkinStatusController::LoadCover()
{
    // The old picture and file name go first, so a track without cover art, or a missing handler,
    // leaves no cover from the track before.
    FreeAndNil(FCover);
    FCoverFileName.clear();
    if (FHasTrack && OnGetCoverArt) {
        HBITMAP bitmap = 0;
        OnGetCoverArt(FTrack->FileName(), bitmap, FCoverFileName);
        if (bitmap) {
            FCover = New<TDrelvoGDIPlusImage>(bitmap, HPALETTE(0));
            FCover->Proportional = true;
        }
    }
    // Posted whether or not a cover was found, so the main form also learns that one has gone.
    // Being posted, it is handled later, not inside SetTrack. The HandleAllocated test keeps this
    // from creating the form's window too early.
    if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
        PostMessage(Application->MainForm()->Handle(), FCoverArtChangedMessage, 0, 0);
}

// Setting the same value again is silent, here and in the setters below, so the host can repeat
// them on each tick without causing repaints.
void TORVO2SkinStatusController::SetFormatState(Byte AValue)
{
    if (AValue == FFormatState)
        return;
    FFormatState = AValue;
    StatusChanged(scStates);
}

void TORVO2SkinStatusController::SetStatusState(Byte AValue)
{
    if (AValue == FStatusState)
        return;
    FStatusState = AValue;
    StatusChanged(scStates);
}

void TORVO2SkinStatusController::SetShowRemaining(bool AValue)
{
    if (AValue == FShowRemaining)
        return;
    FShowRemaining = AValue;
    StatusChanged(scTime);
}

void TORVO2SkinStatusController::SetSleepTimer(Integer AValue)
{
    if (AValue == FSleepTimer)
        return;
    FSleepTimer = AValue;
    StatusChanged(scTime);
}

void TORVO2SkinStatusController::SetTrackDuration(Integer AValue)
{
    if (AValue == FTrackDuration)
        return;
    FTrackDuration = AValue;
    StatusChanged(scTime);
}

void TORVO2SkinStatusController::SetTrackPosition(Integer AValue)
{
    if (AValue == FTrackPosition)
        return;
    FTrackPosition = AValue;
    StatusChanged(scTime);
}

// Asks the host each time and leaves FRating alone; without a track or a handler the answer is 0.
Integer TORVO2SkinStatusController::GetRating()
{
    if (!FHasTrack || !OnGetMark)
        return 0;
    Cardinal value = 0;
    OnGetMark(FTrack->FileName(), value);
    return Integer(value);
}

void TORVO2SkinStatusController::SetRating(Integer AValue)
{
    if (AValue == FRating || !OnSetMark || !FHasTrack)
        return;
    Cardinal value = Cardinal(AValue);
    OnSetMark(FTrack->FileName(), value);
    // Taken from the variable after the handler has run, so the stored rating is what the handler
    // left there. If the handler throws, the old rating stays and no element is told.
    FRating = Integer(value);
    StatusChanged(scRating);
}

// Turns a step in seconds into a percentage: at second 50 of 200 with a step of 10, forward gives
// 60 / 200 * 100 = 30. The zero test also guards the division. FTrackPosition is not touched here;
// it changes through SetTrackPosition.
void TORVO2SkinStatusController::SeekByStep(bool AForward)
{
    if (FTrackDuration == 0 || !OnTrackPosChange)
        return;
    const Integer step = SharedOptions()->SeekStep;
    const Integer position = AForward ? FTrackPosition + step : FTrackPosition - step;
    OnTrackPosChange(this, Single(position) / Single(FTrackDuration) * 100);
}

void TORVO2SkinStatusController::TrackPositionChanged(Single APercent)
{
    if (OnTrackPosChange)
        OnTrackPosChange(this, APercent);
}

// The handler gets the seek bar as sender, whereas OnTrackPosChange gets the controller.
void TORVO2SkinStatusController::SeekBarHintMove(TObject* ASeekBar, Integer APosition, TMoveType AMoveType)
{
    if (OnHintMove)
        OnHintMove(ASeekBar, APosition, AMoveType);
}

Byte TORVO2SkinStatusController::GetState(TORVO2NumLabelSource ASource) const
{
    switch (ASource) {
    case nlsStatus:
        return FStatusState;
    case nlsFormat:
        return FFormatState;
    default:
        return 0;
    }
}

// Looks at the disk on each call, so a file deleted after the track was loaded no longer gives a
// hand cursor or opens on a click.
bool TORVO2SkinStatusController::HasCoverFile() const
{
    return !FCoverFileName.empty() && WideFileExists(FCoverFileName);
}

void TORVO2SkinStatusController::OpenCoverFile()
{
    if (HasCoverFile())
        ShellOpen(FCoverFileName);
}

bool TORVO2SkinStatusController::DrawCover(HDC DC, const TRect& ARect)
{
    if (FCover)
        FCover->Draw(DC, ARect);
    return HasCover();
}

UnicodeString TORVO2SkinStatusController::NumberText(TORVO2NumLabelSource ASource, bool AReverse, bool AStatic) const
{
    switch (ASource) {
    case nlsSleepTimer:
        // The separators blink with the seconds.
        return FormatTime(FSleepTimer, true, false, FSleepTimer % 2 == 0 ? 1 : 0);
    case nlsTimer: {
        if (AStatic)
            return FormatTime(FTrackDuration, false, false, 0);
        // Reverse swaps the meaning: with remaining time switched on, a normal label counts down
        // while a reversed one shows the elapsed time, and the other way round.
        const bool remaining = FShowRemaining != AReverse;
        // Remaining time is negative, which brings the minus: second 50 of 200 gives -150 and
        // "-02:30". With no duration known, the elapsed time is shown instead.
        const Integer value =
            remaining && FTrackDuration != 0 ? FTrackPosition - FTrackDuration : FTrackPosition;
        // Below 6000 seconds the minutes have two digits and the sign fills the sixth cell, as in
        // "-99:59". From 100 minutes on the sign is left out, so "100:00" still fits six cells.
        return FormatTime(value, false, std::abs(Int64(value)) < 6000, 0);
    }
    case nlsBitrate:
        // Zeros pad to three digits, so 64 shows as "064".
        return FormatFloat(u"000", FTrack->GetValue(evBitrate), InvariantFormatSettings());
    case nlsSampleRate:
        // Shown in thousands without decimals: 44100 gives "44".
        return FormatFloat(u"00", FTrack->GetValue(evSampleRate) / 1000, InvariantFormatSettings());
    default:
        return {};
    }
}

UnicodeString TORVO2SkinStatusController::LabelText(TORVO2TextLabelSource ASource) const
{
    // An empty result clears the labels once the track is gone.
    if (!FHasTrack)
        return {};
    switch (ASource) {
    case tlsArtist:
        return FTrack->GetTag(etArtist);
    case tlsAlbum:
        return FTrack->GetTag(etAlbum);
    case tlsGenre:
        return FTrack->GetTag(etGenre);
    case tlsYear:
        return FTrack->GetTag(etDate);
    case tlsTitle:
        return FTrack->GetDisplayTitle(etTitle);
    default:
        return {};
    }
}

// --- Status element -------------------------------------------------------------------------

void TORVO2SkinCustomStatusElement::BeforeDestruction()
{
    // Leaves the controller while this object is still whole; otherwise the controller's list
    // would keep a pointer to a destroyed element and call it at the next report.
    SetController(nullptr);
    TORVO2SkinCustomObject::BeforeDestruction();
}

void TORVO2SkinCustomStatusElement::SetController(TORVO2SkinStatusController* AValue)
{
    if (AValue == FController)
        return;
    // Registration and the removal notice are given up together and taken up together, so the old
    // controller keeps no trace of this element.
    if (FController) {
        FController->UnregisterElement(this);
        FController->RemoveFreeNotification(this);
    }
    FController = AValue;
    if (FController) {
        FController->RegisterElement(this);
        FController->FreeNotification(this);
    }
}

void TORVO2SkinCustomStatusElement::Notification(TComponent* AComponent, TOperation AOperation)
{
    TORVO2SkinCustomObject::Notification(AComponent, AOperation);
    // The controller itself is going, so the pointer is just dropped; there is no need to
    // unregister from its list.
    if (AOperation == opRemove && AComponent == FController)
        FController = nullptr;
}

// --- Number label ---------------------------------------------------------------------------

TORVONumLabel::TORVONumLabel(TComponent* AOwner) : TORVO2SkinCustomStatusElement(AOwner)
{
    Image()->SetFrameCount(FFramesCount);
}

// Whole pixels per frame: a picture 130 wide with 13 frames gives cells of 10. FramesCount is kept
// at 1 or more, so the division is defined.
Integer TORVONumLabel::CellWidth() const
{
    return Image()->Width() / FFramesCount;
}

// The requested size is ignored, because the picture and the number of visible cells decide it:
// three cells of 10 make a width of 30. Callers that only want a fresh size pass zeros.
void TORVONumLabel::SetBounds(Integer ALeft, Integer ATop, Integer, Integer)
{
    TORVO2SkinCustomStatusElement::SetBounds(ALeft, ATop, FFramesVisible * CellWidth(), Image()->Height());
}

void TORVONumLabel::ImageChanged()
{
    SetBounds(Left(), Top(), 0, 0);
    Invalidate();
}

void TORVONumLabel::SetFramesCount(Integer AValue)
{
    AValue = std::max(AValue, 1);
    if (AValue == FFramesCount)
        return;
    FFramesCount = AValue;
    Image()->SetFrameCount(AValue);
    ImageChanged();
}

void TORVONumLabel::SetFramesVisible(Integer AValue)
{
    AValue = std::max(AValue, 0);
    if (AValue == FFramesVisible)
        return;
    FFramesVisible = AValue;
    ImageChanged();
}

void TORVONumLabel::SetSourceFormat(TORVO2NumLabelSource AValue)
{
    if (AValue == FSourceFormat)
        return;
    FSourceFormat = AValue;
    // Asks for the new source's value at once instead of waiting for the controller's next report.
    // The call is virtual, so TORVOStatus picks its frame here.
    StatusChanged(scInfo | scStates | scTime);
}

// Makes the caption exactly FramesVisible characters long. With three cells "64" becomes " 64",
// aligned right, and "1234" becomes "12-", where the dash marks the cut. Zero cells are handled
// apart because n - 1 would wrap round.
UnicodeString TORVONumLabel::FittedCaption() const
{
    const UnicodeString& caption = Caption();
    const size_t n = size_t(FFramesVisible);
    if (caption.size() == n)
        return caption;
    if (caption.size() > n)
        return n == 0 ? UnicodeString() : caption.substr(0, n - 1) + u"-";
    return UnicodeString(n - caption.size(), u' ') + caption;
}

void TORVONumLabel::StatusChanged(Byte)
{
    if (!Controller())
        return;
    const UnicodeString text = Controller()->NumberText(FSourceFormat, Reverse, Static);
    // Compared first, so a label whose text stays the same is not repainted on each time report.
    // The caption keeps the full text; fitting it to the cells waits until Paint.
    if (text != Caption()) {
        SetCaption(text);
        Invalidate();
    }
}

void TORVONumLabel::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVO2SkinCustomStatusElement::LoadFromSkin(ASettings);
    Reverse = ASettings->ReadInteger(Name(), u"Reverse", 0) != 0;
    Static = ASettings->ReadInteger(Name(), u"Static", 0) != 0;
    SetFramesVisible(ASettings->ReadInteger(Name(), u"Digits", DefaultDigits(FSourceFormat)));
    // Set again after the base has loaded, so that ImageChanged works out the size with this
    // label's own number of frames.
    Image()->SetFrameCount(FFramesCount);
    ImageChanged();
}

void TORVONumLabel::Click()
{
    TORVO2SkinCustomStatusElement::Click();
    // The switch sits in the controller, so a click on one timer label flips the others on that
    // controller too. A Static label shows the duration and does not react.
    if (FSourceFormat == nlsTimer && !Static && Controller())
        Controller()->SetShowRemaining(!Controller()->ShowRemaining());
}

void TORVONumLabel::Paint()
{
    HDC dc = Canvas()->Handle();
    if (IsDesigning()) {
        DrawDesignPlaceholder(dc, ClientRect());
        return;
    }
    const Integer cell = CellWidth();
    const UnicodeString text = FittedCaption();
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t glyph = GlyphTable.find(text[i]);
        const Integer left = Integer(i) * cell;
        // A character missing from the table is drawn as frame 0, the picture of the digit 0.
        Image()->DrawFrame(dc, {left, 0, left + cell, Height()},
                           glyph == std::u16string_view::npos ? 0 : Integer(glyph));
    }
}

// --- State picture --------------------------------------------------------------------------

TORVOStatus::TORVOStatus(TComponent* AOwner) : TORVONumLabel(AOwner)
{
    SetFramesCount(3);
    SetFramesVisible(1);
}

void TORVOStatus::StatusChanged(Byte)
{
    if (!Controller())
        return;
    // The state is the frame number, held within the picture: with three frames a state of 5 shows
    // frame 2. Sources other than nlsStatus and nlsFormat give state 0.
    const Integer frame = std::clamp<Integer>(Controller()->GetState(SourceFormat()), 0, FramesCount() - 1);
    if (frame != FFrame) {
        FFrame = frame;
        Invalidate();
    }
}

void TORVOStatus::Paint()
{
    HDC dc = Canvas()->Handle();
    if (IsDesigning()) {
        DrawDesignPlaceholder(dc, ClientRect());
        return;
    }
    Image()->SetFrameCount(FramesCount());
    Image()->DrawFrame(dc, ClientRect(), FFrame);
}

// --- Text label -----------------------------------------------------------------------------

TORVOTextLabel::TORVOTextLabel(TComponent* AOwner) : TORVO2SkinCustomStatusElement(AOwner)
{
    SetAutoSizeToImage(true);
}

void TORVOTextLabel::SetSource(TORVO2TextLabelSource AValue)
{
    if (AValue == FSource)
        return;
    FSource = AValue;
    StatusChanged(scInfo);
}

void TORVOTextLabel::StatusChanged(Byte)
{
    if (!Controller())
        return;
    const UnicodeString text = Controller()->LabelText(FSource);
    if (text != Caption()) {
        SetCaption(text);
        Invalidate();
    }
}

void TORVOTextLabel::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVO2SkinCustomStatusElement::LoadFromSkin(ASettings);
    ASettings->ReadFont(Name(), u"Font", Font());
    TextAlign = ASettings->ReadInteger(Name(), u"TextAlign", 0);
}

void TORVOTextLabel::Paint()
{
    // Single line, vertically centred, ended by an ellipsis, no prefixes.
    constexpr UINT Flags = 0x8824;
    // DrawText uses 1 for centred and 2 for right, while TextAlign has them the other way round;
    // other values align left.
    const UINT align = TextAlign == 1 ? 2 : TextAlign == 2 ? 1 : 0;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    WideDrawText(canvas->Handle(), Caption(), ClientRect(), Flags | align);
}

// --- Cover ----------------------------------------------------------------------------------

TSize TORVO2SkinCoverArtDisplay::GetPreferredCoverSize()
{
    const TRect r = RectShrinkByMargins(ClientRect(), Offsets);
    // Offsets wider than the element would give a negative size, so each side stops at 0.
    return {std::max(r.Width(), 0), std::max(r.Height(), 0)};
}

void TORVO2SkinCoverArtDisplay::ImageChanged()
{
    // An empty picture leaves the size as it is, so the element does not collapse to nothing.
    if (!Image()->Empty())
        AdjustSizeToImage();
}

void TORVO2SkinCoverArtDisplay::StatusChanged(Byte AFlags)
{
    // Covers change only with the track information, so time reports do not redraw the picture.
    if (AFlags & scInfo)
        Invalidate();
}

void TORVO2SkinCoverArtDisplay::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVO2SkinCustomStatusElement::LoadFromSkin(ASettings);
    ASettings->ReadRect(Name(), u"Offsets", Offsets);
    // The fallback colour stands for "no border": Paint compares with this same value and then
    // skips the frame, so the two must stay equal.
    BorderColor = ASettings->ReadColor(Name(), u"Border", TColor(0x1FFFFFFF));
}

void TORVO2SkinCoverArtDisplay::Paint()
{
    HDC dc = Canvas()->Handle();
    const TRect client = ClientRect();
    Image()->Draw(dc, client);
    if (BorderColor != TColor(0x1FFFFFFF))
        FrameRectSolid(dc, client, BorderColor);
    // Drawn last and inside the offsets, so the cover lies on top of the skin picture and the
    // border.
    if (Controller() && Controller()->HasCover())
        Controller()->DrawCover(dc, RectShrinkByMargins(client, Offsets));
}

void TORVO2SkinCoverArtDisplay::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    SetCursor(Controller() && Controller()->HasCoverFile() ? crHandPoint : crDefault);
    TORVO2SkinCustomStatusElement::MouseMove(Shift, X, Y);
}

void TORVO2SkinCoverArtDisplay::Click()
{
    TORVO2SkinCustomStatusElement::Click();
    if (Controller())
        Controller()->OpenCoverFile();
}

// --- Rating ---------------------------------------------------------------------------------

TORVO2SkinRatingElement::TORVO2SkinRatingElement(TComponent* AOwner)
    : TORVO2SkinCustomStatusElement(AOwner), FStars(std::make_unique<TORVORatingStars>(nullptr))
{
    FStars->HoverHighlight = false;
    // A rating picked in the stars comes back through StarsChanged, which hands it to the
    // controller.
    FStars->OnChange = TORVORatingStarsChange(this, &TORVO2SkinRatingElement::StarsChanged);
    SetBounds(Left(), Top(), 0, 0);
}

void TORVO2SkinRatingElement::SetBounds(Integer ALeft, Integer ATop, Integer, Integer)
{
    // The base's constructor sizes the element before the stars exist.
    TORVO2SkinCustomStatusElement::SetBounds(ALeft, ATop, FStars ? FStars->GetWidth() : 0,
                                             FStars ? FStars->GetHeight() : 0);
}

void TORVO2SkinRatingElement::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVO2SkinCustomStatusElement::LoadFromSkin(ASettings);
    TORVOSkinBmp32 picture;
    ASettings->LoadTexture(&picture, Name(), true);
    FStars->SetPicture(&picture);
    // The star picture decides the size, so the bounds are taken again after it has changed; the
    // zeros are ignored.
    SetBounds(Left(), Top(), 0, 0);
}

void TORVO2SkinRatingElement::StatusChanged(Byte)
{
    if (!Controller())
        return;
    // The host's mark may be any number, but the stars show 0 to 5.
    const Integer rating = std::clamp(Controller()->Rating(), 0, 5);
    // Both the value and the enabled state must match to skip the repaint, since a track with
    // rating 0 and no track at all differ only in the second.
    if (FStars->Value() == rating && FStars->Enabled() == Controller()->HasTrack())
        return;
    FStars->SetEnabled(Controller()->HasTrack());
    FStars->SetValue(Byte(rating));
    Invalidate();
}

void TORVO2SkinRatingElement::StarsChanged(TObject*, Integer AValue)
{
    if (!Controller() || !Controller()->HasTrack())
        return;
    Controller()->SetRating(AValue);
    Invalidate();
}

void TORVO2SkinRatingElement::CMHitTest(TMessage& Message)
{
    // The whole rectangle takes the mouse, so see-through parts of the star picture can be clicked
    // as well.
    Message.Result = HTCLIENT;
}

void TORVO2SkinRatingElement::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    SetCursor(Controller() && Controller()->HasTrack() ? crHandPoint : crDefault);
    FStars->MouseMove(X, Y);
    TORVO2SkinCustomStatusElement::MouseMove(Shift, X, Y);
}

void TORVO2SkinRatingElement::TrackedMouseLeave()
{
    TORVO2SkinCustomStatusElement::TrackedMouseLeave();
    // The point (-1, -1) lies outside the stars, which tells them that the mouse is over none of
    // them.
    FStars->MouseMove(-1, -1);
    Invalidate();
}

void TORVO2SkinRatingElement::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    FStars->Click(X, Y);
    TORVO2SkinCustomStatusElement::MouseUp(Button, Shift, X, Y);
}

void TORVO2SkinRatingElement::Paint()
{
    FStars->Draw(Canvas()->Handle(), 0, 0);
}

} // namespace v2
