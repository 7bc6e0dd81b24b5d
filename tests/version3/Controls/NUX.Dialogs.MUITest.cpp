/*
 * Runs the language selection dialog without a display and checks which language it preselects,
 * how it looks and which language file ends up loaded. SelectLanguage blocks in a modal loop, so
 * each test stores its steps in Script beforehand, and the application's idle event plays them
 * while the dialog is open. The language files are written to a temporary folder that
 * LangFilesFolder points to, and the user's language comes from LC_ALL in the sandbox. The loaded
 * localization outlives a dialog, so it is cleared after each test.
 */
#include "version3/Controls/NUX.Dialogs.MUI.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/Input.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {
namespace {

class V3LanguageDialogTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&NUXMUIUnit});
        LangFilesFolder = Folder.Dir();
        MakeHost(400, 300);
        // The idle event is the only way into the dialog: SelectLanguage does not return until a
        // step has closed it.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Sandbox.Set("LC_ALL", "de_DE.UTF-8");
    }
    void TearDown() override
    {
        // The event points at Script, a member of this fixture, so it is detached before the
        // fixture goes away.
        Application->SetOnIdle({});
        CurrentLocalization()->Clear();
        TV3ControlsTest::TearDown();
    }
    // A language file; with an icon from the test data when asked.
    void WriteLanguage(const char* AFile, const char16_t* AName, Integer ALangId, bool AIcon = false)
    {
        TNUXIniFile ini;
        // File/Name is the name the dialog lists; the same name under Probe lets a test ask the
        // loaded localization which file it came from.
        ini.WriteString(u"File", u"Name", AName);
        ini.WriteInteger(u"File", u"LangId", ALangId);
        ini.WriteString(u"Probe", u"Name", AName);
        if (AIcon) {
            std::ifstream in(TestDataFolder() + "/gfx/pattern.ico", std::ios::binary);
            const std::string ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            TMemoryStream data;
            data.WriteBuffer(ico.data(), Int64(ico.size()));
            // Writing leaves the position at the end of the data, so it is set back for the icon
            // to be read from its first byte.
            data.SetPosition(0);
            ini.WriteStream(u"File", u"Icon", &data);
        }
        ASSERT_TRUE(ini.SaveToFile(Folder.Path(AFile), teUnicode));
    }
    static TNUXLanguageDialog* Dialog() { return TDialogScript::Modal<TNUXLanguageDialog>(); }
    // The name of the preselected language.
    UnicodeString Preselected()
    {
        UnicodeString name;
        Script.Steps = {[&] {
            // A failed ASSERT leaves only this lambda, not the test around it.
            ASSERT_NE(Dialog(), nullptr);
            name = Dialog()->ComboBox()->Text();
            Headless().TypeKey(VK_ESCAPE);
        }};
        // Preselected runs several times in one test, so the script has to start again at its
        // first step.
        Script.Next = 0;
        SelectLanguage(Host->Handle());
        return name;
    }

    TTestFolder Folder{"v3-langdialog"};
    TXdgSandbox Sandbox;
    TDialogScript Script;
};

TEST_F(V3LanguageDialogTest, TheUsersLanguageThenEnglishThenTheFirstIsPreselected)
{
    WriteLanguage("Zulu.lng", u"isiZulu", 53);
    WriteLanguage("English.lng", u"English", 9);
    WriteLanguage("Deutsch.lng", u"Deutsch", 7);
    EXPECT_EQ(Preselected(), u"Deutsch");
    Sandbox.Set("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(Preselected(), u"English");
    // With French set and English gone no file matches, and Deutsch sorts before Zulu although it
    // was written last.
    std::filesystem::remove(Folder.Native("English.lng"));
    EXPECT_EQ(Preselected(), u"Deutsch") << "the first file in sorted order";
}

TEST_F(V3LanguageDialogTest, ListsTheFilesWithIconsAndLoadsTheChosenOne)
{
    WriteLanguage("Deutsch.lng", u"Deutsch", 7, true);
    WriteLanguage("English.lng", u"English", 9);
    TRect client;
    UnicodeString caption;
    bool topmost = false, closeDisabled = false;
    std::vector<std::pair<Integer, Integer>> items; // image index, tag
    // The first step records the dialog and moves from the preselected Deutsch to English; the
    // second confirms with a real click on OK.
    Script.Steps = {[&] {
                        TNUXLanguageDialog* d = Dialog();
                        ASSERT_NE(d, nullptr);
                        client = d->ClientRect();
                        caption = d->Caption();
                        topmost = d->IsStayOnTop();
                        closeDisabled = (GetMenuState(GetSystemMenu(d->Handle(), false), SC_CLOSE, MF_BYCOMMAND) &
                                         MF_GRAYED) != 0;
                        for (Integer i = 0; i < d->ComboBox()->Items()->Count(); ++i)
                            items.push_back({d->ComboBox()->Items()->GetItem(i)->ImageIndex(),
                                             d->ComboBox()->Items()->GetItem(i)->Tag()});
                        Headless().TypeKey(VK_DOWN);
                    },
                    [] {
                        TNUXButton* ok = Dialog()->ButtonOK();
                        const TPoint p = ok->ClientToScreen({ok->Width() / 2, ok->Height() / 2});
                        Headless().Click(POINT{p.X, p.Y});
                    }};
    SelectLanguage(Host->Handle());
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(client, Rect(0, 0, 220, 75));
    EXPECT_EQ(caption, u"Select Language");
    EXPECT_TRUE(topmost);
    EXPECT_TRUE(closeDisabled);
    // Deutsch has an icon and gets image 0, English has none and gets -1; the tags 0 and 1 follow
    // the sorted files.
    EXPECT_EQ(items, (std::vector<std::pair<Integer, Integer>>{{0, 0}, {-1, 1}}));
    EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"English.lng");
    EXPECT_EQ(ReadLocalizedString(u"Probe", u"Name", {}), u"English");

    // However the dialog ends, the language shown is taken.
    Script.Steps = {[] { Headless().TypeKey(VK_ESCAPE); }};
    // LC_ALL still names German, so this run opens on Deutsch again and Esc replaces the English
    // loaded before.
    Script.Next = 0;
    SelectLanguage(Host->Handle());
    EXPECT_EQ(ReadLocalizedString(u"Probe", u"Name", {}), u"Deutsch");
}

} // namespace
} // namespace v3
