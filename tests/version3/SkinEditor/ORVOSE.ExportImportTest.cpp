// A skin taken apart into a folder and put together again: the layout of
// the folder, the images with their sidecars, the notes and the preview, and
// names that would leave the folder.
#include <filesystem>
#include <fstream>

#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "platform/gfx/Codecs.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/SkinEditor/ORVOSE.ExportImport.h"

using namespace v3test;

namespace {

// Parent folders are made first because an output stream won't create them. Binary mode keeps the
// bytes as given, and the temporary stream closes at the end of its statement, so the file is
// complete on return.
void WriteNative(const std::string& AFileName, const std::string& ABytes)
{
    std::filesystem::create_directories(std::filesystem::path(AFileName).parent_path());
    std::ofstream(AFileName, std::ios::binary) << ABytes;
}

// Low byte first, so u"A" (0x0041) becomes the bytes 41 00. No byte order mark is added; a caller
// that expects one puts it in front.
std::string Utf16(std::u16string_view AText)
{
    std::string bytes;
    for (char16_t c : AText)
        bytes += {char(c & 0xFF), char(c >> 8)};
    return bytes;
}

// Four opaque pixels a frame, two frames side by side, with every setting
// the sidecar keeps away from its default.
void FillImage(TNUXSkinImage& AImage)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(4, 2);
    // Red grows by 60 a column and blue by 90 a row, so no two pixels are equal and a swapped row
    // or column shows up. The last one, x = 3 and y = 1, is 0xFFB4005A.
    for (Integer y = 0; y < 2; ++y)
        for (Integer x = 0; x < 4; ++x)
            static_cast<Cardinal*>(bitmap.ScanLine(y))[x] = 0xFF000000 | Cardinal(x * 60) << 16 | Cardinal(y * 90);
    AImage.LoadFromBitmap(&bitmap);
    AImage.SetFrameCount(2);
    // Two frames across 4 pixels are 2 pixels wide each, so a left and a right margin of 1 just
    // fit.
    AImage.SetMargins({1, 0, 1, 0});
    AImage.SetStretchMode(mbsTile);
    AImage.SetTilePoint({0, 1, 1, 1});
    AImage.SetTilePointMode(tpmVertical);
    AImage.SetHitTestMaskMode(htmMask);
    AImage.SetHitTestMaskFrameIndex(1);
}

// Reads the image back row by row. The bitmap is turned into 32 bits first, since the cast to
// Cardinal reads four bytes a pixel whatever format the image was saved in.
std::vector<Cardinal> PixelsOf(TNUXSkinImage& AImage)
{
    TBitmap bitmap;
    AImage.SaveToBitmap(&bitmap);
    bitmap.SetPixelFormat(pf32bit);
    std::vector<Cardinal> pixels;
    for (Integer y = 0; y < bitmap.Height(); ++y)
        for (Integer x = 0; x < bitmap.Width(); ++x)
            pixels.push_back(static_cast<Cardinal*>(bitmap.ScanLine(y))[x]);
    return pixels;
}

// Names come in the order the skin's list holds them and are not sorted here, so comparing the
// result checks that order too.
std::vector<UnicodeString> FileNames(TPYXSkin& ASkin)
{
    std::vector<UnicodeString> names;
    for (Integer i = 0; i < ASkin.GetFiles()->Count(); ++i)
        names.push_back(ASkin.GetFiles()->GetItem(i)->Name());
    return names;
}

class ORVOSEExportImportTest : public PYXSkinsTest {
protected:
    // As the editor runs: images keep their source pixels, so they can be
    // stored in mode 1.
    void SetUp() override
    {
        StartUnits({&NUXGraphicsUnit, &NUXGdiPlusUnit, &PYXSkinsUnit});
        SetDefaultSkinImageAlphaFormat(iafOriginal);
    }
    void TearDown() override
    {
        // The default format is shared by the whole process, so it is put back for the tests that
        // run afterwards.
        SetDefaultSkinImageAlphaFormat(iafPremultiplied);
        StopUnits();
    }

    // The sample skin of the round trip, images kept with their source pixels.
    void FillSkin(TPYXSkin& ASkin)
    {
        ASkin.Resources()->SetImageSaveMode(1);
        ASkin.Details()->Name = u"Folder Skin";
        ASkin.Details()->Author = u"Folder Author";
        // There is no line break after the last line; the import brings the text back with one.
        ASkin.Details()->Description = u"Line one\r\nLine two";
        ASkin.Details()->Preview()->SetPixelFormat(pf24bit);
        ASkin.Details()->Preview()->SetSize(3, 2);
        TNUXSkinImage image;
        FillImage(image);
        ASkin.Resources()->SaveImage(u"Button", &image);
        // An image that was never loaded. It is stored under a name, yet the export is expected to
        // leave no file for it.
        TNUXSkinImage empty;
        ASkin.Resources()->SaveImage(u"Empty", &empty);
        // The two attributes are the source of the version 350, 1 that the imported skin must
        // report.
        SetFile(ASkin, u"Schema.xml", R"(<skin target="350" edition="1"><forms/></skin>)");
        // Three files that part ways by extension: the font moves to Fonts, the bitmap stays in
        // the root and is imported again, and the .dat is exported but not taken back.
        SetFile(ASkin, u"Face.ttf", "not really a font");
        SetFile(ASkin, u"Logo.bmp", "BM bytes");
        SetFile(ASkin, u"Other.dat", "kept aside");
    }

    // The fixture is built anew for each test, and so is this folder. Dir() ends with a separator,
    // which the tests rely on when they append a subfolder's name.
    TTestFolder Folder{"orvo-v3-export"};
};

TEST_F(ORVOSEExportImportTest, ASkinGoesThroughAFolderAndComesBack)
{
    TPYXSkin skin;
    FillSkin(skin);
    TORVOSEExportHelper::ExportToFolder(&skin, Folder.Dir(), true);

    std::vector<std::string> written;
    // Directories are skipped and paths are taken relative to the root. Sorting is needed because
    // the iterator promises no order.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder.Native()))
        if (entry.is_regular_file())
            written.push_back(std::filesystem::relative(entry.path(), Folder.Native()).string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"Fonts/Face.ttf", "Images/Button.png", "Images/Button.xml",
                                                 "Logo.bmp", "Notes.txt", "Other.dat", "Preview.bmp",
                                                 "Schema.xml"}));
    // Author comes first, then name, then the description, each line ended by CR LF, behind a
    // little-endian byte order mark.
    EXPECT_EQ(ReadFileBytes(Folder.Native("Notes.txt")),
              "\xFF\xFE" + Utf16(u"Folder Author\r\nFolder Skin\r\nLine one\r\nLine two\r\n"));
    EXPECT_EQ(ReadFileBytes(Folder.Native("Fonts/Face.ttf")), "not really a font");
    const std::string sidecar = ReadFileBytes(Folder.Native("Images/Button.xml"));
    // The quote after TilePoint keeps that search from being satisfied by TilePointMode.
    for (const char* setting : {"FrameCount", "Margins", "StretchMode", "TilePoint\"", "TilePointMode",
                                "HitTestMaskMode", "HitTestMaskFrameIndex"})
        EXPECT_NE(sidecar.find(setting), std::string::npos) << setting;
    // The quotes on both sides matter: without them HitTestMaskMode, which is present, would
    // match. The sample sets a mask mode but no mask.
    EXPECT_EQ(sidecar.find("\"HitTestMask\""), std::string::npos);

    TPYXSkin imported;
    imported.Resources()->SetImageSaveMode(1);
    TORVOSEImportHelper::ImportFromFolder(&imported, Folder.Dir());
    // The exported preview is a bitmap in the root, so a file of the skin too.
    EXPECT_EQ(FileNames(imported), (std::vector<UnicodeString>{u"Button.raviv", u"Face.ttf", u"Logo.bmp",
                                                               u"Preview.bmp", u"Schema.xml"}));
    EXPECT_EQ(imported.Details()->Author, u"Folder Author");
    EXPECT_EQ(imported.Details()->Name, u"Folder Skin");
    // The notes end each line with a break, so the description gains one on its way through the
    // folder.
    EXPECT_EQ(imported.Details()->Description, u"Line one\r\nLine two\r\n");
    EXPECT_EQ(imported.Details()->Preview()->Width(), 3);
    EXPECT_EQ(imported.Details()->Version, TPYXSkinVersion::Make(350, 1));

    // Both images are loaded from their skins and compared as decoded pixels. The imported skin
    // was filled from the folder alone, so the settings below must have come through the sidecar.
    TNUXSkinImage original, back;
    skin.Resources()->LoadImage(u"Button", &original);
    imported.Resources()->LoadImage(u"Button", &back);
    EXPECT_EQ(PixelsOf(back), PixelsOf(original));
    EXPECT_EQ(back.FrameCount(), 2);
    EXPECT_EQ(back.Margins(), (TRect{1, 0, 1, 0}));
    EXPECT_EQ(back.StretchMode(), mbsTile);
    EXPECT_EQ(back.TilePoint(), (TRect{0, 1, 1, 1}));
    EXPECT_EQ(back.TilePointMode(), tpmVertical);
    EXPECT_EQ(back.HitTestMaskMode(), htmMask);
    EXPECT_EQ(back.HitTestMaskFrameIndex(), 1);
}

TEST_F(ORVOSEExportImportTest, ImportTakesOnlyItsMasksInEachFolderIgnoringCase)
{
    // Names in the other case must match the masks and keep their spelling in the skin. The loose
    // PNG, the text file and the file under Images/Deep are decoys that must be left out.
    WriteNative(Folder.Native("SCHEMA.XML"), "<skin/>");
    WriteNative(Folder.Native("Loose.png"), "a picture out of place");
    WriteNative(Folder.Native("Readme.txt"), "not a skin file");
    WriteNative(Folder.Native("Images/Hand.RAVIV"), "placed by hand");
    WriteNative(Folder.Native("Images/Deep/Below.raviv"), "in a subfolder");
    WriteNative(Folder.Native("Fonts/Face.TTF"), "font");
    // One line without a byte order mark: it goes to the author, and name and description stay
    // empty.
    WriteNative(Folder.Native("Notes.txt"), "Only Author");
    TPYXSkin skin;
    TORVOSEImportHelper::ImportFromFolder(&skin, Folder.Dir());
    EXPECT_EQ(FileNames(skin), (std::vector<UnicodeString>{u"Face.TTF", u"Hand.RAVIV", u"SCHEMA.XML"}));
    TPYXSkinFile* hand;
    // Stops the test when the file is not found, because the pointer has no value until Find sets
    // it.
    ASSERT_TRUE(skin.GetFiles()->Find(u"Hand.RAVIV", hand));
    EXPECT_EQ(FileBytes(hand), "placed by hand");
    EXPECT_EQ(skin.Details()->Author, u"Only Author");
    EXPECT_EQ(skin.Details()->Name, u"");
    EXPECT_EQ(skin.Details()->Description, u"");
    // "target" 350 and "edition" 0 when the node has neither.
    EXPECT_EQ(skin.Details()->Version, TPYXSkinVersion::Make(350, 0));

    // The Fonts folder holds no Schema.xml, so the version stays as a new skin has it, not the
    // 350, 0 read from a node without attributes.
    TPYXSkin bare;
    TORVOSEImportHelper::ImportFromFolder(&bare, Folder.Dir() + u"Fonts/");
    EXPECT_EQ(bare.Details()->Version, TPYXSkinVersion());
}

TEST_F(ORVOSEExportImportTest, APngThatDoesNotReadStopsTheImportNamingIt)
{
    WriteNative(Folder.Native("Schema.xml"), "<skin/>");
    WriteNative(Folder.Native("Images/Broken.png"), "not a picture");
    TPYXSkin skin;
    EXPECT_EQ(ErrorOf<EInvalidGraphic>([&] { TORVOSEImportHelper::ImportFromFolder(&skin, Folder.Dir()); }),
              u"\"" + Folder.Path("Images/Broken.png") + u"\" is not a picture that can be read");
}

// A skin's file names come from the project file: none may lead the export
// out of the chosen folder, and a refused one writes nothing at all.
TEST_F(ORVOSEExportImportTest, NamesThatLeaveTheFolderAreRefusedBeforeWriting)
{
    // A parent path, a subfolder, an absolute path, the bare parent and a drive prefix. Even the
    // subfolder, which would stay inside, is refused.
    for (const char16_t* name : {u"../Outside.xml", u"Sub/Inside.xml", u"/Absolute.xml", u"..", u"C:Drive.xml"}) {
        SCOPED_TRACE(StringToUtf8(name));
        TPYXSkin skin;
        // An acceptable name beside the refused one: if names were checked one by one while
        // writing, this file could already be on disk.
        SetFile(skin, u"A.xml", "first");
        SetFile(skin, name, "escaping");
        // The target lies one level down, so ../Outside.xml would land in the test's own folder,
        // where the last check looks for it.
        const UnicodeString target = Folder.Dir() + u"Export/";
        EXPECT_EQ(ErrorOf<EFCreateError>([&] { TORVOSEExportHelper::ExportToFolder(&skin, target, true); }),
                  u"TORVOSEExportHelper: the file name \"" + UnicodeString(name) + u"\" cannot be exported");
        EXPECT_FALSE(std::filesystem::exists(Folder.Native("Export")));
        EXPECT_FALSE(std::filesystem::exists(Folder.Native("Outside.xml")));
    }
    // A folder that cannot be made (a file stands in its way).
    WriteNative(Folder.Native("Blocked/Fonts"), "a file");
    TPYXSkin skin;
    SetFile(skin, u"Face.ttf", "font");
    const UnicodeString blocked = Folder.Dir() + u"Blocked/";
    // A .ttf goes to Fonts, but a plain file has that name here. The message gives the full path
    // of the font, not of the folder.
    EXPECT_EQ(ErrorOf<EFCreateError>([&] { TORVOSEExportHelper::ExportToFolder(&skin, blocked, true); }),
              u"TORVOSEExportHelper: can't create path for \"" + Folder.Dir() + u"Blocked/Fonts/Face.ttf\"");
}

// The image editors' picture files: PNG keeps the alpha channel when asked
// to, and a file that is no picture fails naming it.
TEST_F(ORVOSEExportImportTest, PicturesSaveAsPngAndLoadAs32BitBitmaps)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(2, 1);
    static_cast<Cardinal*>(bitmap.ScanLine(0))[0] = 0x80402010;
    static_cast<Cardinal*>(bitmap.ScanLine(0))[1] = 0xFF0000FF;
    // Both rounds use the same file name, so the second save also has to replace the first file.
    for (bool withAlpha : {true, false}) {
        SCOPED_TRACE(withAlpha);
        SaveBitmapAsPng(Folder.Path("picture.png"), &bitmap, withAlpha);
        // A PNG signature has its three letters after one leading byte, hence the offset of 1.
        EXPECT_EQ(ReadFileBytes(Folder.Native("picture.png")).substr(1, 3), "PNG");
        TBitmap loaded;
        LoadBitmapFromImageFile(Folder.Path("picture.png"), &loaded);
        // Checked before the pixels are read, since the casts below assume four bytes each.
        ASSERT_EQ(loaded.PixelFormat(), pf32bit);
        ASSERT_EQ(loaded.Width(), 2);
        // Without alpha the pixel becomes opaque and its colour stays 402010; it is not blended
        // with a background.
        EXPECT_EQ(static_cast<Cardinal*>(loaded.ScanLine(0))[0], withAlpha ? 0x80402010 : 0xFF402010);
        EXPECT_EQ(static_cast<Cardinal*>(loaded.ScanLine(0))[1], 0xFF0000FF);
    }
    WriteNative(Folder.Native("notes.png"), "just text");
    TBitmap target;
    EXPECT_EQ(ErrorOf<EInvalidGraphic>([&] { LoadBitmapFromImageFile(Folder.Path("notes.png"), &target); }),
              u"\"" + Folder.Path("notes.png") + u"\" is not a picture that can be read");
    // Saving does not create a missing folder, unlike the export.
    EXPECT_EQ(ErrorOf<EFCreateError>([&] { SaveBitmapAsPng(Folder.Path("missing/a.png"), &bitmap, true); }),
              u"Cannot create file \"" + Folder.Path("missing/a.png") + u"\". ");
}

} // namespace
