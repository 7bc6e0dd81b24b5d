// The about box: the banner's scrolling, pausing and dragging, the credits'
// translations and the language-specific history and licence files.
#include <filesystem>

#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.About.h"
#include "platform/win/Input.h"
#include "platform/win/SystemSettings.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// Two tests need the banner alone and get it from MakeBanner on a bare host; the other two create
// the whole about form themselves.
class TAboutTest : public TMainFormTest {
protected:
    TORVOAboutBanner* MakeBanner(const UnicodeString& AText)
    {
        MakeHost(300, 200);
        auto* banner = New<TORVOAboutBanner>(Host);
        banner->SetParent(Host);
        banner->SetBounds(0, 0, 300, 200);
        Pump();
        // The text is expected to begin at the banner's height, 200 here, so the bounds are set
        // before the start.
        banner->Start(AText);
        return banner;
    }
};

} // namespace

TEST_F(TAboutTest, TheBannerScrollsUpAndWithShiftDownWrappingAtBothEnds)
{
    TORVOAboutBanner* banner = MakeBanner(u"Heading\r\n+Entry\r\n\r\n+Last");
    // The empty line between the entries counts as a line of its own.
    ASSERT_EQ(banner->Lines().size(), 4u);
    EXPECT_EQ(banner->Position(), 200) << "the first line starts below the bottom edge";
    EXPECT_TRUE(banner->Running());
    banner->Tick();
    EXPECT_EQ(banner->Position(), 199);
    // Tick() above moves the text directly; this step lets the timer do it, one interval for one
    // pixel.
    Advance(TORVOAboutBanner::TickInterval);
    EXPECT_EQ(banner->Position(), 198) << "the timer ticks every 30 ms";

    // Four lines of 16 pixels make the text 64 high, so at -64 it has just left the top. The wrap
    // comes a little later: -65 is still reached, and the tick after it gives 199, not 200.
    banner->SetPosition(-4 * 16);
    banner->Tick();
    EXPECT_EQ(banner->Position(), -65);
    banner->Tick();
    EXPECT_EQ(banner->Position(), 199) << "past the text's height it comes back at the bottom";

    Headless().PressKey(VK_SHIFT);
    Pump();
    // The same wrap mirrored: 201 is one past the bottom edge, and the next tick lands at -64 + 1
    // = -63.
    banner->SetPosition(199);
    banner->Tick();
    EXPECT_EQ(banner->Position(), 200);
    banner->Tick();
    EXPECT_EQ(banner->Position(), 201);
    banner->Tick();
    EXPECT_EQ(banner->Position(), -63) << "below the bottom it wraps to above the top";
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    banner->Tick();
    EXPECT_EQ(banner->Position(), -64);
}

TEST_F(TAboutTest, SpacePausesAndDraggingMovesTheTextByHand)
{
    TORVOAboutBanner* banner = MakeBanner(u"One\r\nTwo");
    banner->SetFocus();
    Pump();
    Headless().TypeKey(VK_SPACE, u" ");
    Pump();
    EXPECT_FALSE(banner->Running());
    // Ten intervals of 30 ms would bring a running banner to 190.
    Advance(300);
    EXPECT_EQ(banner->Position(), 200);
    Headless().TypeKey(VK_SPACE, u" ");
    Pump();
    EXPECT_TRUE(banner->Running());

    Advance(1000); // no double click
    // Set only after the wait, because the banner runs again and the second's ticks have moved the
    // text.
    banner->SetPosition(50);
    const TPoint at = banner->ClientToScreen({100, 100});
    MoveTo(at);
    Pump();
    Headless().PressButton();
    Pump();
    const Integer threshold = GetSystemMetrics(SM_CYDRAG);
    MoveTo({at.X, at.Y + threshold - 1});
    Pump();
    EXPECT_FALSE(banner->ScrollingByMouse()) << "not yet past the drag threshold";
    // The distance counts from the press, not from where the threshold was passed: 50 + 30 = 80.
    MoveTo({at.X, at.Y + 30});
    Pump();
    EXPECT_TRUE(banner->ScrollingByMouse());
    EXPECT_EQ(banner->Position(), 80);
    banner->Tick();
    EXPECT_EQ(banner->Position(), 80) << "no ticks while dragged";
    Headless().ReleaseButton();
    Pump();
    EXPECT_FALSE(banner->ScrollingByMouse());
    banner->Tick();
    EXPECT_EQ(banner->Position(), 79) << "the timer goes on from the dragged place";
}

TEST_F(TAboutTest, TheCreditsEndWithOneEntryPerLanguageFileSortedLogically)
{
    auto* form = New<TORVOSEAboutForm>(nullptr);
    UnicodeString credits = form->CreditsText();
    EXPECT_TRUE(credits.ends_with(u"\r\nTranslations\r\n\r\n")) << "no language files";

    const auto langs = std::filesystem::path(StringToUtf8(CoreConfigGetPath(ORVO_PATH_LANGS)));
    // copy_file throws when the target exists, so the folder must not hold these two files yet.
    for (const char* name : {"German.lng", "English.lng"})
        std::filesystem::copy_file(std::filesystem::path(TestDataFolder()) / "langs" / name, langs / name);
    // The same form is asked again, so the text has to take in files added since the first call.
    credits = form->CreditsText();
    const size_t at = credits.find(u"Translations\r\n");
    ASSERT_NE(at, UnicodeString::npos);
    // The order follows the names shown: Deutsch comes before English, although English.lng sorts
    // before German.lng.
    EXPECT_EQ(credits.substr(at), u"Translations\r\n+Deutsch - Testteam\r\n+English - Test team\r\n\r\n");
    Free(form);
}

TEST_F(TAboutTest, HistoryAndLicenceFollowTheLanguage)
{
    // The language's suffix goes between the name and the extension, and the folder stays as it
    // is.
    EXPECT_EQ(ORVOAboutLocalizedFileName(u"/opt/orvo/History.txt", 1049), u"/opt/orvo/History-ru.txt");
    EXPECT_EQ(ORVOAboutLocalizedFileName(u"/opt/orvo/License.rtf", 1033), u"/opt/orvo/License-en.rtf");
    auto* form = New<TORVOSEAboutForm>(nullptr);
    // The language changes after the form is created, so the file names must follow the current
    // one when asked.
    CurrentLocalization()->SetLangID(1049);
    EXPECT_EQ(form->HistoryFileName(), CoreProgramFolder() + u"History-ru.txt");
    CurrentLocalization()->SetLangID(1033);
    EXPECT_EQ(form->LicenseFileName(), CoreProgramFolder() + u"License-en.rtf");
    EXPECT_TRUE(form->lbBuildDate->Caption().starts_with(u"Portable (")) << "the editor's profile is portable";
    EXPECT_EQ(form->lbVersionInfo->Caption(), CoreVersionInfoText());
    Free(form);
}
