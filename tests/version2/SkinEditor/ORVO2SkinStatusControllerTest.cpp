#include "version2/SkinEditor/ORVO2SkinStatusController.h"

#include <gtest/gtest.h>

#include "platform/gfx/Bitmap.h"
#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"

namespace v2 {
namespace {

// Hears every change the controller reports.
class TRecordingElement : public IORVO2SkinStatusElement {
public:
    explicit TRecordingElement(std::vector<std::pair<Integer, Byte>>* ALog, Integer AId) : FLog(ALog), FId(AId) {}
    TSize GetPreferredCoverSize() override { return {}; }
    void StatusChanged(Byte AFlags) override { FLog->emplace_back(FId, AFlags); }

private:
    std::vector<std::pair<Integer, Byte>>* FLog;
    Integer FId;
};

// A picture of Count frames one pixel wide, frame i with red 10 + 10 i.
void SetGlyphs(TDrelvoBitmap32* AImage, Integer ACount)
{
    TDrelvoBitmap32 glyphs;
    glyphs.SetSize(ACount, 1);
    for (Integer i = 0; i < ACount; ++i)
        glyphs.Pixels()[i] = TMyPixel{0, 0, Byte(10 + 10 * i), 255};
    AImage->Assign(&glyphs);
}

class ORVO2SkinStatusTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        StartUnits({&ORVO2SkinElementsUnit});
        MakeHost();
        Controller = New<TORVO2SkinStatusController>(nullptr);
    }
    void TearDown() override
    {
        FreeAndNil(Controller);
        TDrelvoToolkitTest::TearDown();
    }
    template <class T>
    T* Element()
    {
        auto* element = New<T>(Host);
        element->SetParent(Host);
        element->SetController(Controller);
        return element;
    }
    UnicodeString Text(TORVO2NumLabelSource ASource, bool AReverse = false, bool AStatic = false) const
    {
        return Controller->NumberText(ASource, AReverse, AStatic);
    }
    // The glyph frame each cell of the label shows, read back from the screen.
    std::vector<Integer> Cells(TControl* ALabel)
    {
        ALabel->Invalidate();
        Pump();
        const TPoint at = ALabel->ClientToScreen({0, 0});
        const TImageData image = Headless().ScreenImage({at.X, at.Y, at.X + ALabel->Width(), at.Y + 1});
        std::vector<Integer> frames;
        for (Integer x = 0; x < ALabel->Width(); ++x)
            frames.push_back((Integer((image.Row(0)[x] >> 16) & 0xFF) - 10) / 10);
        return frames;
    }

    static void Click(TControl* AControl, Integer X, Integer Y)
    {
        MoveTo(AControl->ClientToScreen({X, Y}));
        Pump();
        Headless().PressButton(TPointerButton::Left);
        Pump();
        Headless().ReleaseButton(TPointerButton::Left);
        Pump();
    }

    TORVO2SkinStatusController* Controller = nullptr;
};

TEST_F(ORVO2SkinStatusTest, TimeTexts)
{
    struct TCase {
        Integer Seconds;
        bool AsDateTime, WithSign;
        Integer Format;
        const char16_t* Text;
    } cases[] = {{187, false, true, 0, u" 03:07"}, {7425, false, false, 0, u"123:45"}, {-13, false, true, 0, u"-00:13"},
                 {3661, true, false, 0, u"01 01 01"}, {3660, true, false, 1, u"01:01:00"}};
    for (const TCase& t : cases)
        EXPECT_EQ(FormatTime(t.Seconds, t.AsDateTime, t.WithSign, t.Format), t.Text) << t.Seconds;
}

TEST_F(ORVO2SkinStatusTest, NumberTextsBySource)
{
    TORVOPlaylistEntry track(u"/demo.mp3");
    track.SetValue(evBitrate, 64);
    track.SetValue(evSampleRate, 44100);
    Controller->SetTrack(&track);
    Controller->SetTrackPosition(187);
    EXPECT_EQ(Text(nlsTimer), u" 03:07");
    Controller->SetTrackDuration(200);
    EXPECT_EQ(Text(nlsTimer, false, true), u"03:20") << "a static label shows the duration";
    Controller->SetShowRemaining(true);
    EXPECT_EQ(Text(nlsTimer), u"-00:13");
    EXPECT_EQ(Text(nlsTimer, true), u" 03:07") << "reversed";
    Controller->SetTrackPosition(0);
    Controller->SetTrackDuration(6000);
    EXPECT_EQ(Text(nlsTimer), u"100:00") << "no sign from 100 minutes on";
    EXPECT_EQ(Text(nlsBitrate), u"064");
    EXPECT_EQ(Text(nlsSampleRate), u"44");
    Controller->SetSleepTimer(3661);
    EXPECT_EQ(Text(nlsSleepTimer), u"01 01 01");
    Controller->SetSleepTimer(3660);
    EXPECT_EQ(Text(nlsSleepTimer), u"01:01:00");
    EXPECT_EQ(Text(nlsStatus), u"");
}

TEST_F(ORVO2SkinStatusTest, ChangesWhileLockedArriveOnceAtTheLastEndUpdate)
{
    std::vector<std::pair<Integer, Byte>> log;
    TRecordingElement first(&log, 1), second(&log, 2);
    Controller->RegisterElement(&first);
    Controller->RegisterElement(&second);
    Controller->RegisterElement(&first);
    Controller->SetStatusState(1);
    EXPECT_EQ(log, (std::vector<std::pair<Integer, Byte>>{{1, scStates}, {2, scStates}}))
        << "the last registered first";
    log.clear();
    Controller->BeginUpdate();
    Controller->BeginUpdate();
    Controller->SetFormatState(2);
    Controller->SetShowRemaining(true);
    Controller->EndUpdate();
    EXPECT_TRUE(log.empty());
    Controller->EndUpdate();
    EXPECT_EQ(log, (std::vector<std::pair<Integer, Byte>>{{1, scStates | scTime}, {2, scStates | scTime}}));
    log.clear();
    Controller->BeginUpdate();
    Controller->EndUpdate();
    EXPECT_EQ(log.size(), 2u) << "the collected flags go out even when there are none";
    Controller->UnregisterElement(&first);
    Controller->UnregisterElement(&second);
}

TEST_F(ORVO2SkinStatusTest, TrackRatingAndCover)
{
    Cardinal stored = 3;
    UnicodeString asked;
    TEventFunction<TORVO2SkinStatusEvent> getMark([&](const UnicodeString& AFileName, Cardinal& AValue) {
        asked = AFileName;
        AValue = stored;
    });
    TEventFunction<TORVO2SkinStatusEvent> setMark([&](const UnicodeString&, Cardinal& AValue) { stored = AValue; });
    TBitmap cover;
    cover.SetSize(8, 8);
    TEventFunction<TORVO2SkinStatusGetCoverArt> getCover(
        [&](const UnicodeString&, HBITMAP& ABitmap, UnicodeString& AFile) {
            ABitmap = cover.Handle();
            AFile = u"/nowhere/cover.jpg";
        });
    Integer infoChanges = 0;
    TEventFunction<TNotifyEvent> infoChanged([&](TObject*) { ++infoChanges; });
    Controller->OnGetMark = getMark.Event();
    Controller->OnGetCoverArt = getCover.Event();
    Controller->OnInfoChanged = infoChanged.Event();

    TORVOPlaylistEntry track(u"/music/Song.mp3");
    Controller->SetTrack(&track);
    EXPECT_EQ(Controller->Rating(), 0) << "without OnSetMark the rating cannot change";
    Controller->OnSetMark = setMark.Event();
    Controller->SetTrack(&track);
    EXPECT_EQ(asked, u"/music/Song.mp3");
    EXPECT_EQ(Controller->Rating(), 3);
    EXPECT_TRUE(Controller->HasCover());
    EXPECT_FALSE(Controller->HasCoverFile()) << "the cover's file does not exist";
    EXPECT_EQ(Controller->LabelText(tlsTitle), u"Song");
    EXPECT_EQ(infoChanges, 2);
    Controller->SetTrack(nullptr);
    EXPECT_FALSE(Controller->HasTrack());
    EXPECT_FALSE(Controller->HasCover());
    EXPECT_EQ(Controller->LabelText(tlsTitle), u"");
}

TEST_F(ORVO2SkinStatusTest, NumberLabelsFitTheirCaptionToTheCells)
{
    auto* label = Element<TORVONumLabel>();
    SetGlyphs(label->Image(), 17);
    label->SetFramesCount(17);
    label->SetFramesVisible(6);
    EXPECT_EQ(label->Width(), 6) << "one cell per visible frame";
    label->SetBounds(3, 4, 100, 100);
    EXPECT_EQ(label->BoundsRect(), (TRect{3, 4, 9, 5})) << "the size follows the cells";
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"1000:00", u"1000:-"}, {u"7:05", u"  7:05"}, {u"123456", u"123456"}};
    for (const auto& [caption, fitted] : cases) {
        label->SetCaption(caption);
        EXPECT_EQ(label->FittedCaption(), fitted);
    }
    label->SetCaption(u"9x:- b");
    EXPECT_EQ(Cells(label), (std::vector<Integer>{9, 0, 10, 11, 12, 16})) << "unknown characters show frame 0";

    TORVOPlaylistEntry track;
    track.SetValue(evBitrate, 1411);
    Controller->SetTrack(&track);
    label->SetFramesVisible(3);
    label->SetSourceFormat(nlsBitrate);
    EXPECT_EQ(label->FittedCaption(), u"14-");
}

TEST_F(ORVO2SkinStatusTest, ClickingATimerSwitchesToTheRemainingTime)
{
    auto* label = Element<TORVONumLabel>();
    SetGlyphs(label->Image(), 13);
    label->SetFramesVisible(6);
    label->SetSourceFormat(nlsTimer);
    Controller->SetTrackDuration(200);
    Controller->SetTrackPosition(187);
    EXPECT_EQ(label->Caption(), u" 03:07");
    Click(label, 1, 0);
    EXPECT_TRUE(Controller->ShowRemaining());
    EXPECT_EQ(label->Caption(), u"-00:13");
}

TEST_F(ORVO2SkinStatusTest, StatePicturesAndTextLabels)
{
    auto* status = Element<TORVOStatus>();
    SetGlyphs(status->Image(), 3);
    status->SetSourceFormat(nlsStatus);
    Controller->SetStatusState(2);
    EXPECT_EQ(status->Frame(), 2);
    Controller->SetStatusState(9);
    EXPECT_EQ(status->Frame(), 2) << "clamped to the frames";
    EXPECT_EQ(Cells(status), (std::vector<Integer>{2}));

    auto* artist = Element<TORVOTextLabel>();
    artist->SetSource(tlsArtist);
    TORVOPlaylistEntry track;
    track.SetTag(etArtist, u"The Band");
    Controller->SetTrack(&track);
    EXPECT_EQ(artist->Caption(), u"The Band");
}

TEST_F(ORVO2SkinStatusTest, RatingStarsFollowTheControllerAndSetTheRating)
{
    Cardinal stored = 2;
    TEventFunction<TORVO2SkinStatusEvent> getMark([&](const UnicodeString&, Cardinal& AValue) { AValue = stored; });
    TEventFunction<TORVO2SkinStatusEvent> setMark([&](const UnicodeString&, Cardinal& AValue) { stored = AValue; });
    Controller->OnGetMark = getMark.Event();
    Controller->OnSetMark = setMark.Event();
    auto* rating = Element<TORVO2SkinRatingElement>();
    rating->SetBounds(10, 10, 1, 1);
    EXPECT_EQ(rating->Width(), rating->Stars()->GetWidth());
    Controller->StatusChanged(scAll);
    EXPECT_FALSE(rating->Stars()->Enabled()) << "no track";
    TORVOPlaylistEntry track(u"/a.mp3");
    Controller->SetTrack(&track);
    EXPECT_TRUE(rating->Stars()->Enabled());
    EXPECT_EQ(rating->Stars()->Value(), 2);
    rating->Invalidate();
    Pump();
    Click(rating, rating->Width() - 1, 1);
    EXPECT_EQ(stored, 5u);
    EXPECT_EQ(Controller->Rating(), 5);
    EXPECT_EQ(rating->Stars()->Value(), 5);
}

TEST_F(ORVO2SkinStatusTest, ElementsForgetAFreedControllerAndLeaveWhenFreed)
{
    std::vector<std::pair<Integer, Byte>> log;
    TRecordingElement watcher(&log, 1);
    auto* label = Element<TORVOTextLabel>();
    Controller->RegisterElement(&watcher);
    Free(label);
    Controller->StatusChanged(scInfo);
    EXPECT_EQ(log.size(), 1u) << "a freed element left the controller";
    Controller->UnregisterElement(&watcher);
    auto* other = Element<TORVOTextLabel>();
    FreeAndNil(Controller);
    EXPECT_EQ(other->Controller(), nullptr);
}

} // namespace
} // namespace v2
