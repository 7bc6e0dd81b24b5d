/*
 * Tests the Win32-style common dialog calls and the dialog components built on them by swapping in
 * a presenter, a callback that stands where the user would choose. A test sets up a request, the
 * call passes it to the presenter, and the presenter's answer is then checked in the caller's
 * record or the component's properties. The installed presenter is shared by every call, so each
 * test has to remove its own before the next one starts.
 */
#include <gtest/gtest.h>

#include "platform/os/Files.h"
#include "platform/vcl/Dialogs.h"

namespace {

// Installs a presenter for one test and removes it afterwards.
struct TFileNamePresenterScope {
    explicit TFileNamePresenterScope(TFileNamePresenter APresenter) { SetFileNamePresenter(std::move(APresenter)); }
    ~TFileNamePresenterScope() { SetFileNamePresenter({}); }
};

// Splits a buffer of null-terminated strings laid end to end, stopping at the first empty one. The
// list therefore needs a second null after its last string; a buffer that starts with null gives
// no strings.
std::vector<UnicodeString> BufferStrings(const char16_t* ABuffer)
{
    std::vector<UnicodeString> strings;
    for (const char16_t* p = ABuffer; *p; p += std::char_traits<char16_t>::length(p) + 1)
        strings.emplace_back(p);
    return strings;
}

TEST(FileNameDialogsTest, TheRecordIsReadAndTheBufferFilledAsTheSystemDoes)
{
    TFileNameRequest seen;
    std::vector<UnicodeString> answer;
    // Both locals are captured by reference, so assigning to answer between calls changes what the
    // same presenter returns next. They are declared before the scope and so outlive the installed
    // callback.
    TFileNamePresenterScope scope([&](const TFileNameRequest& ARequest, std::vector<UnicodeString>& APaths,
                                      Integer& AFilterIndex) {
        seen = ARequest;
        APaths = answer;
        AFilterIndex = 2;
        return true;
    });
    char16_t buffer[64] = u"preset.png";
    OPENFILENAMEW ofn;
    // The written final null and the literal's own terminator together form the double null that
    // ends the list.
    ofn.lpstrFilter = u"Pictures\0*.png;\0All\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 64;
    ofn.lpstrTitle = u"Pick";
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER;

    answer = {u"/srv/a.png", u"/srv/b.png", u"/srv/c.png"};
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(seen.Filter, u"Pictures|*.png;|All|*.*");
    EXPECT_EQ(seen.FileName, u"preset.png");
    EXPECT_EQ(seen.Title, u"Pick");
    EXPECT_FALSE(seen.Save);
    EXPECT_EQ(BufferStrings(buffer), (std::vector<UnicodeString>{u"/srv", u"a.png", u"b.png", u"c.png"}));
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // The folder "/srv" takes four characters and its null one, so the first name starts at 5.
    EXPECT_EQ(ofn.nFileOffset, 5u);

    // One chosen file is one full path, multiple selection or not.
    answer = {u"/srv/a.png"};
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(BufferStrings(buffer), (std::vector<UnicodeString>{u"/srv/a.png"}));
    EXPECT_EQ(ofn.nFileOffset, 5u);
    // In "/srv/a.png" the name starts at index 5 and the extension, past the dot, at 7.
    EXPECT_EQ(ofn.nFileExtension, 7u);
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_TRUE(seen.Save);

    // Names that do not fit leave the buffer and fail.
    answer = {u"/srv/a-rather-long-name-that-does-not-fit-in-the-buffer.png", u"/srv/b.png"};
    // Only the stated size shrinks, so the array still holds the previous answer and can show that
    // the failed call wrote nothing.
    ofn.nMaxFile = 16;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(BufferStrings(buffer), (std::vector<UnicodeString>{u"/srv/a.png"}));
}

TEST(FileNameDialogsTest, CancelAndAMissingPresenterFail)
{
    char16_t buffer[8] = {};
    OPENFILENAMEW ofn;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 8;
    // No presenter is installed yet, so this failure is the missing one; the next call fails
    // because the presenter returns false.
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    TFileNamePresenterScope scope([](const TFileNameRequest&, std::vector<UnicodeString>&, Integer&) { return false; });
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(buffer[0], u'\0');
}

TEST(FileNameDialogsTest, TheOpenDialogKeepsTheCurrentFolderAndGivesEveryFile)
{
    const UnicodeString before = GetCurrentDir();
    TFileNamePresenterScope scope([](const TFileNameRequest& ARequest, std::vector<UnicodeString>& APaths, Integer&) {
        // Moves the process to another folder on purpose, so that the later check proves Execute
        // restores it.
        SetCurrentDir(u"/");
        APaths = {ARequest.InitialDir + u"/x", ARequest.InitialDir + u"/y.txt"};
        return true;
    });
    // Names only: the presenter stands in for the file dialog, nothing is written.
    auto* dialog = New<TSaveDialog>(nullptr);
    dialog->SetInitialDir(u"/home/designer");
    dialog->SetDefaultExt(u"bmp");
    ASSERT_TRUE(dialog->Execute());
    EXPECT_EQ(GetCurrentDir(), before);
    // "x" has no extension and gains the default one, while "y.txt" below keeps its own.
    EXPECT_EQ(dialog->FileName(), u"/home/designer/x.bmp");
    ASSERT_EQ(dialog->Files()->Count(), 2);
    EXPECT_EQ(dialog->Files()->Strings(1), u"/home/designer/y.txt");
    // Given with its dot, the extension gets no second one.
    dialog->SetDefaultExt(u".bmp");
    ASSERT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName(), u"/home/designer/x.bmp");
    Free(dialog);
}

TEST(ColorDialogTest, ThePresenterGetsTheColourAndTheCustomColours)
{
    CHOOSECOLORW seen;
    SetColorDialogPresenter([&](CHOOSECOLORW& AChoice) {
        // Copied before the answer is written, so seen.rgbResult still holds the colour the dialog
        // sent in.
        seen = AChoice;
        AChoice.lpCustColors[3] = 0x123456;
        AChoice.rgbResult = 0x00FF00;
        return true;
    });
    auto* dialog = New<TColorDialog>(nullptr);
    dialog->SetColor(TColor(0x0000FF));
    dialog->SetOptions({cdFullOpen});
    ASSERT_TRUE(dialog->Execute());
    EXPECT_EQ(seen.rgbResult, 0x0000FFu);
    EXPECT_EQ(seen.Flags, CC_RGBINIT | CC_FULLOPEN);
    EXPECT_EQ(dialog->Color(), TColor(0x00FF00));
    EXPECT_EQ(dialog->CustomColors()[3], 0x123456u);

    SetColorDialogPresenter([](CHOOSECOLORW&) { return false; });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->Color(), TColor(0x00FF00)) << "a cancel keeps the colour";
    // The callback refers to nothing local by now, but it must still be cleared so that later
    // tests start without a presenter.
    SetColorDialogPresenter({});
    EXPECT_FALSE(dialog->Execute());
    CHOOSECOLORW noCustom;
    EXPECT_FALSE(ChooseColorW(&noCustom));
    Free(dialog);
}

} // namespace
