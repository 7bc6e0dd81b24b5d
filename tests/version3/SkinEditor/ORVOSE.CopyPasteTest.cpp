// The property clipboard on the headless desktop's clipboard: one control's
// look pasted onto another (and onto another class), the block reader's
// bounds on outside data, and unreadable data leaving the target alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ole/Clipboard.h"
#include "platform/ole/GlobalMemory.h"
#include "tests/support/TestData.h"
#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "version3/SkinEditor/ORVOSE.CopyPaste.h"

namespace v3 {
namespace {

// Each test gets a freshly built skin with two buttons and a slider: the buttons cover a paste
// within one class, the slider a paste onto another. The three pointers are looked up in the skin
// and the fixture doesn't free them.
class ORVOSECopyPasteTest : public TV3EditorTest {
protected:
    void SetUp() override
    {
        TV3EditorTest::SetUp();
        BuildTestSkin(nullptr);
        Play = FindSkinControl<TPYXButton>(u"Body", u"Play");
        Add = FindSkinControl<TPYXButton>(u"Items", u"Add");
        Seek = FindSkinControl<TPYXSliderHorizontal>(u"Body", u"Seek");
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use the
        // three pointers without checking them again.
        ASSERT_TRUE(Play && Add && Seek);
    }
    // Puts raw bytes on the clipboard under the editor's format, as any
    // other program could.
    static void PutForeignBlock(const std::string& ABytes)
    {
        ASSERT_TRUE(OpenClipboard(0));
        // Drops what an earlier copy left, so that the block put next is the only format a paste
        // can find.
        EmptyClipboard();
        // Once SetClipboardData succeeds the memory belongs to the clipboard, which is why the
        // handle is not freed here.
        SetClipboardData(RegisterClipboardFormat(ORVOSEClipboardFormat),
                         GlobalAllocCopy(ABytes.data(), ABytes.size()));
        CloseClipboard();
    }
    static std::string Pixels(TNUXSkinImage* AImage)
    {
        // Takes the whole picture at four bytes a pixel, so 8 by 25 pixels give 800 bytes. The
        // length is passed because pixel data may hold zero bytes.
        return std::string(reinterpret_cast<const char*>(AImage->Bits()), size_t(AImage->Width() * AImage->Height()) * 4);
    }

    TPYXButton* Play = nullptr;
    TPYXButton* Add = nullptr;
    TPYXSliderHorizontal* Seek = nullptr;
};

TEST_F(ORVOSECopyPasteTest, ALookCopiedOntoAnotherControlKeepsItsNameAndPlace)
{
    EXPECT_FALSE(TORVOSEClipboardHelper::CanPaste(Add));
    // Four different values, set before the copy, show on the target both that the margins
    // travelled and that no side was swapped.
    Play->Skin()->SetMargins({3, 4, 5, 6});
    // These margins belong to the control's place in its parent, not to its skin picture; a paste
    // must change the latter and leave these alone.
    const TRect place = Add->PlaceInfo()->Margins();
    ASSERT_TRUE(TORVOSEClipboardHelper::Copy(Play));
    EXPECT_TRUE(TORVOSEClipboardHelper::CanPaste(Add));
    EXPECT_FALSE(TORVOSEClipboardHelper::CanPaste(nullptr));
    UnicodeString reason;
    ASSERT_TRUE(TORVOSEClipboardHelper::Paste(Add, reason));
    EXPECT_EQ(reason, u"");
    EXPECT_EQ(Add->Name(), u"Add");
    EXPECT_EQ(Add->PlaceInfo()->Margins(), place);
    EXPECT_EQ(Add->Skin()->Margins(), (TRect{3, 4, 5, 6}));
    EXPECT_EQ(Add->Skin()->FrameCount(), Play->Skin()->FrameCount());
    EXPECT_EQ(Pixels(Add->Skin()), Pixels(Play->Skin()));

    // Another class takes only what it has.
    const Integer thumbFrames = Seek->SkinThumb()->FrameCount();
    // Pastes a second time from the same copy, so a paste must not use up the clipboard. The
    // button has no thumb, hence the slider's thumb frames have to stay as they were.
    ASSERT_TRUE(TORVOSEClipboardHelper::Paste(Seek, reason));
    EXPECT_EQ(Seek->Skin()->Margins(), (TRect{3, 4, 5, 6}));
    EXPECT_EQ(Seek->SkinThumb()->FrameCount(), thumbFrames);
    EXPECT_EQ(Seek->Name(), u"Seek");
}

TEST_F(ORVOSECopyPasteTest, OnlyControlsAreCopiedAndForeignDataIsRefused)
{
    EXPECT_FALSE(TORVOSEClipboardHelper::Copy(nullptr));
    EXPECT_FALSE(TORVOSEClipboardHelper::Copy(SkinEngineManager()->GetMainForm()));
    // A count of files the block cannot hold.
    PutForeignBlock(std::string("\xFF\xFF\xFF\x7F", 4));
    const TRect before = Add->Skin()->Margins();
    // CanPaste goes by the format on the clipboard and still says yes; only Paste reads the
    // content and can refuse it.
    EXPECT_TRUE(TORVOSEClipboardHelper::CanPaste(Add));
    UnicodeString reason;
    EXPECT_FALSE(TORVOSEClipboardHelper::Paste(Add, reason));
    EXPECT_NE(reason, u"") << "a refusal says why";
    EXPECT_EQ(Add->Skin()->Margins(), before);
    // Plain text is no skin object: nothing to paste, nothing to tell.
    SetClipboardText(u"Hello");
    EXPECT_FALSE(TORVOSEClipboardHelper::CanPaste(Add));
    EXPECT_FALSE(TORVOSEClipboardHelper::Paste(Add, reason));
    // The string still held the previous refusal's text when Paste was called, so this also shows
    // that Paste clears it.
    EXPECT_EQ(reason, u"");
}

// Writes the layout the block reader expects: a 32-bit file count, then for each file a 16-bit
// name length, the UTF-16 name, a 32-bit data size and the data. Numbers go out in the machine's
// own byte order.
std::string Block(std::initializer_list<std::pair<std::u16string, std::string>> AFiles)
{
    std::string out;
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(uint32_t(AFiles.size()));
    for (const auto& [name, data] : AFiles) {
        // The length counts UTF-16 units, not bytes, so "Clipboard.xml" is stored as 13 and
        // followed by 26 bytes. A name must stay below 65536 units to fit.
        const uint16_t length = uint16_t(name.size());
        out.append(reinterpret_cast<const char*>(&length), 2);
        out.append(reinterpret_cast<const char*>(name.data()), name.size() * 2);
        u32(uint32_t(data.size()));
        out += data;
    }
    return out;
}

TEST_F(ORVOSECopyPasteTest, ALookThatFailsHalfwayChangesNothingAndSaysWhy)
{
    // Play's look, its picture first, then a filling of no such name.
    Play->Skin()->SetMargins({3, 4, 5, 6});
    ASSERT_TRUE(TORVOSEClipboardHelper::Copy(Play));
    TPYXSkinFiles files;
    {
        ASSERT_TRUE(OpenClipboard(0));
        // The handle belongs to the clipboard and may be used only while it is open, so the bytes
        // are taken before CloseClipboard.
        const TBytes bytes = GlobalBytes(GetClipboardData(RegisterClipboardFormat(ORVOSEClipboardFormat)));
        CloseClipboard();
        ReadClipboardObjects(bytes.data(), bytes.size(), &files);
    }
    std::string block;
    auto u32 = [&](uint32_t v) { block.append(reinterpret_cast<const char*>(&v), 4); };
    u32(uint32_t(files.Count()));
    // Packs the files again in the layout that Block writes. Block takes an initializer list,
    // which cannot be filled with a number of files known only at run time.
    for (Integer i = 0; i < files.Count(); ++i) {
        TPYXSkinFile* file = files.GetItem(i);
        std::string data(static_cast<const char*>(file->GetData()->Memory()), size_t(file->GetSize()));
        if (file->Name() == u"Clipboard.xml") {
            const size_t end = data.find("</properties>");
            ASSERT_NE(end, std::string::npos) << data;
            // Placed just before the closing tag, the bad value comes after the good properties. A
            // paste that applied each one as it read it would have changed the slider by then.
            data.insert(end, "<property name=\"ProgressFillingMode\" value=\"pfmNothing\"/>");
        }
        const uint16_t length = uint16_t(file->Name().size());
        block.append(reinterpret_cast<const char*>(&length), 2);
        block.append(reinterpret_cast<const char*>(file->Name().data()), file->Name().size() * 2);
        // The size is taken from the edited data; the file's own size would be too small for
        // Clipboard.xml after the insertion.
        u32(uint32_t(data.size()));
        block += data;
    }
    PutForeignBlock(block);
    const TRect margins = Seek->Skin()->Margins();
    const std::string pixels = Pixels(Seek->Skin());
    UnicodeString reason;
    EXPECT_FALSE(TORVOSEClipboardHelper::Paste(Seek, reason));
    EXPECT_NE(reason.find(u"pfmNothing"), UnicodeString::npos) << StringToUtf8(reason);
    EXPECT_EQ(Seek->Skin()->Margins(), margins) << "nothing of the look applied";
    // Compared inside EXPECT_TRUE, so a failure does not print two pictures' worth of bytes.
    EXPECT_TRUE(Pixels(Seek->Skin()) == pixels) << "the picture as it was";
    EXPECT_EQ(Seek->ProgressFillingMode(), pfmOverlay);
}


TEST_F(ORVOSECopyPasteTest, TheBlockReaderBoundsEveryCountAndSize)
{
    // The block is 80 bytes long: 4 for the count, 2 + 26 + 4 + 12 for the first file and 2 + 22 +
    // 4 + 4 for the second.
    const std::string good = Block({{u"Clipboard.xml", "<Clipboard/>"}, {u"Image.raviv", "1234"}});
    {
        TPYXSkinFiles files;
        ReadClipboardObjects(good.data(), good.size(), &files);
        ASSERT_EQ(files.Count(), 2);
        TMemoryStream* data;
        ASSERT_TRUE(files.Find(u"Image.raviv", data));
        EXPECT_EQ(data->Size(), 4);
    }
    std::string sizeBeyond = good;
    // The offset skips the count, the name length and the 26 bytes of the name. The size changes
    // from 12 to 127, while only 44 bytes follow the size field.
    sizeBeyond[4 + 2 + 26] = '\x7F'; // the first file's size, low byte
    // The first case ends after 4 of the name's 26 bytes, the third promises five files and holds
    // none, and the last is too short for the count itself. The explicit lengths matter: without
    // them a string would end at its first zero byte.
    const std::pair<const char*, std::string> bad[] = {
        {"cut inside a name", good.substr(0, 10)},
        {"a size beyond the block", sizeBeyond},
        {"a count beyond the block", std::string("\x05\x00\x00\x00", 4)},
        {"cut before the count", std::string("\x01", 1)},
    };
    for (const auto& [what, bytes] : bad) {
        TPYXSkinFiles files;
        EXPECT_THROW(ReadClipboardObjects(bytes.data(), bytes.size(), &files), EReadError) << what;
    }
    // Above the cap nothing is read.
    TPYXSkinFiles files;
    // Only good.size() bytes stand behind the pointer, so the length has to be refused before
    // anything is read.
    EXPECT_THROW(ReadClipboardObjects(good.data(), ORVOSEClipboardMaxSize + 1, &files), Exception);
    EXPECT_EQ(files.Count(), 0);
}

// The fuzz target's seeds are copies as the editor makes them today: a
// button with an empty picture and one whose picture has pixels, each
// stored as a resource file beside "Clipboard.xml".
TEST_F(ORVOSECopyPasteTest, TheCommittedClipboardSeedsAreCopiesOfButtons)
{
    auto* plain = FindSkinControl<TPYXButton>(u"Body", u"Play");
    auto* pictured = Add;
    // Clearing Play's picture gives the first seed; Add keeps the one it was built with for the
    // second.
    plain->Skin()->Clear();
    const std::pair<const char*, TPYXButton*> seeds[] = {{"button.bin", plain}, {"button-with-image.bin", pictured}};
    for (const auto& [name, button] : seeds) {
        TPYXSkinResources resources(1);
        SaveObjectProperties(button, &resources);
        TMemoryStream block;
        resources.Files()->SaveToStream(&block);
        const std::string bytes(static_cast<const char*>(block.Memory()), size_t(block.Size()));
        const std::string fileName = SourceFolder() + "/fuzz/corpus/v3_clipboard_objects/" + name;
        // When regenerating, the temporary stream closes at the end of its statement, so the
        // comparison below already reads the new file.
        if (std::getenv("ORVO_REGENERATE_FIXTURES"))
            std::ofstream(fileName, std::ios::binary) << bytes;
        EXPECT_EQ(v3test::ReadFileBytes(fileName), bytes) << "run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
    }
}

} // namespace
} // namespace v3
