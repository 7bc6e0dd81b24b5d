/*
 * Checks how skin images and whole skins are written to a folder and read back. One test sends an
 * image through a picture and its XML sidecar. The export tests fill a skin's file list and look
 * at the folders, the progress reports and the errors that ExportDir produces. The import tests
 * build a folder or a notes stream by hand and compare the skin details that come out. Files are
 * written below the fixture's Dir, and Path gives the names inside it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "SkinEditor/ORVOSE.ExportImport.h"
#include "tests/SkinEditor/ProjectTestSupport.h"

namespace {

class ORVOSEExportImportTest : public TProjectTest {
protected:
    // A 4-frame image with every drawing parameter away from its default.
    static void MakeSkinImage(TNUXSkinImage& AImage)
    {
        // 64 pixels, 16 wide and 4 high, all opaque. The Byte casts wrap on purpose: at i = 52 the
        // second channel is 260, stored as 4.
        std::vector<TRGBQuad> pixels(16 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = TRGBQuad{Byte(i * 3), Byte(i * 5), Byte(255 - i), 255};
        AImage.LoadFromBits(pixels.data(), 16, 4);
        AImage.SetFrameCount(4);
        AImage.SetMargins({1, 0, 1, 0});
        AImage.SetContentOffsets({0, 1, 0, 1});
        AImage.SetTilePoint({1, 1, 2, 1});
        AImage.SetTilePointMode(tpmVertical);
        AImage.SetSizingMode(ismTilePoint);
        AImage.SetStretchMode(isTile);
        AImage.SetHitTestMask(ihtmTransparent);
        // Frame index 2 is valid because the frame count was set to 4 above.
        AImage.SetHitTestMaskFrameIndex(2);
        AImage.SetAllowColoration(false);
    }
};

TEST_F(ORVOSEExportImportTest, AnUnpackedImageComesBackWithItsParameters)
{
    TPYXObjectPtr<TPYXSkinImageHelper> image(New<TPYXSkinImageHelper>());
    MakeSkinImage(*image);
    // Writes two files: the picture under the given name, and its parameters beside it with the
    // extension changed to xml.
    image->Export(Path("Knob.png"), ifPNG);
    const std::string sidecar = ReadBytes(Path("Knob.xml"));
    EXPECT_NE(sidecar.find("<image>"), std::string::npos);
    EXPECT_NE(sidecar.find("TilePoint"), std::string::npos);

    // A fresh object, so whatever matches below can have come only from the two files.
    TPYXObjectPtr<TPYXSkinImageHelper> back(New<TPYXSkinImageHelper>());
    back->Import(Path("Knob.png"));
    EXPECT_EQ(back->FrameCount(), 4);
    EXPECT_EQ(back->Margins(), image->Margins());
    EXPECT_EQ(back->ContentOffsets(), image->ContentOffsets());
    EXPECT_EQ(back->TilePoint(), image->TilePoint());
    EXPECT_EQ(back->TilePointMode(), tpmVertical);
    EXPECT_EQ(back->SizingMode(), ismTilePoint);
    EXPECT_EQ(back->StretchMode(), isTile);
    EXPECT_EQ(back->HitTestMask(), ihtmTransparent);
    EXPECT_EQ(back->HitTestMaskFrameIndex(), 2);
    EXPECT_FALSE(back->AllowColoration());
    // The whole-object comparison also covers what the single checks above leave out, such as the
    // pixels' size.
    EXPECT_TRUE(image->Equals(back.get()));

    // Without a sidecar the picture comes with the defaults.
    DeleteFile(Path("Knob.xml"));
    // The same 16-pixel-wide picture now counts as one frame, since the 4 stood in the sidecar and
    // not in the PNG.
    TPYXObjectPtr<TPYXSkinImageHelper> plain(New<TPYXSkinImageHelper>());
    plain->Import(Path("Knob.png"));
    EXPECT_EQ(plain->FrameCount(), 1);
    EXPECT_TRUE(plain->AllowColoration());
    EXPECT_EQ(plain->Width(), 16);
}

TEST_F(ORVOSEExportImportTest, FilesGoToTheFoldersOfTheirKinds)
{
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    // The first four extensions have folders of their own; the last three names stay at the top of
    // the target folder.
    for (const char16_t* name : {u"a.ttf", u"b.lng", u"c.script", u"d.imgset", u"Schema.xml", u"e.bmp", u"ToDo.txt"})
        skin->Files()->Add(name)->Data()->Stream()->WriteBuffer("data", 4);
    // The progress event takes an object and one of its methods, so the values are collected in a
    // small local class.
    struct TExportProgress {
        std::vector<Single> Values;
        void Progress(TObject*, Single AValue) { Values.push_back(AValue); }
    } recorder;
    TORVOSEExportHelper::ExportDir(skin.get(), Path("out/"), {}, TNUXProgressEvent(&recorder, &TExportProgress::Progress));
    const std::vector<Single>& progress = recorder.Values;
    // Notes.txt was not among the skin's files. The export writes it from the skin's details.
    for (const char* place : {"Fonts/a.ttf", "Langs/b.lng", "Scripts/c.script", "Images/d.imgset", "Schema.xml", "e.bmp",
                              "ToDo.txt", "Notes.txt"})
        EXPECT_TRUE(std::filesystem::exists(Dir / "out" / place)) << place;
    EXPECT_FALSE(std::filesystem::exists(Dir / "out" / "Preview.bmp")) << "no preview, no picture";
    // One report for each of the seven files added. It is an ASSERT because back() on an empty
    // vector is undefined.
    ASSERT_EQ(progress.size(), 7u);
    EXPECT_FLOAT_EQ(progress.back(), 100.0f);
    // Notes: UTF-16LE with a BOM, CR LF.
    EXPECT_EQ(ReadBytes(Path("out/Notes.txt")).substr(0, 6), std::string("\xFF\xFE\r\0\n\0", 6));
}

TEST_F(ORVOSEExportImportTest, NamesThatLeaveTheFolderAreRefusedBeforeAnythingIsWritten)
{
    // Both separators, an absolute path and the two dot names are covered. A valid A.xml is added
    // ahead of the bad name, so a check made file by file while writing would leave the folder
    // behind.
    for (const char16_t* bad : {u"../escape.xml", u"/abs.xml", u"sub/x.xml", u"back\\slash.xml", u"..", u"."}) {
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        skin->Files()->Add(u"A.xml")->Data()->Stream()->WriteBuffer("a", 1);
        skin->Files()->Add(bad)->Data()->Stream()->WriteBuffer("b", 1);
        try {
            TORVOSEExportHelper::ExportDir(skin.get(), Path("safe/"), {});
            ADD_FAILURE() << StringToUtf8(bad);
        } catch (const EORVOSEExportError& E) {
            // The message has to quote the offending name, so the user can find it in the skin.
            EXPECT_NE(E.Message().find(bad), UnicodeString::npos) << StringToUtf8(E.Message());
        }
        EXPECT_FALSE(std::filesystem::exists(Dir / "safe")) << StringToUtf8(bad);
        // From the folder safe, the name ../escape.xml would land here.
        EXPECT_FALSE(std::filesystem::exists(Dir / "escape.xml"));
    }
}

TEST_F(ORVOSEExportImportTest, ASubFolderThatCannotBeMadeStopsTheExport)
{
    std::filesystem::create_directories(Dir / "out");
    // A regular file takes the name of the folder that a.ttf needs, so creating that folder fails.
    std::ofstream(Dir / "out" / "Fonts") << "a file in the way";
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    skin->Files()->Add(u"a.ttf");
    try {
        TORVOSEExportHelper::ExportDir(skin.get(), Path("out/"), {});
        ADD_FAILURE();
    } catch (const EORVOSEExportError& E) {
        // The message names the file being exported, not the folder that could not be made.
        EXPECT_EQ(E.Message(), u"TORVOSEExportHelper: can't create path for \"" + Path("out/Fonts/a.ttf") + u"\"");
    }
}

TEST_F(ORVOSEExportImportTest, ImportTakesMaskedFilesNotesPreviewAndTheSchemaVersion)
{
    std::filesystem::create_directories(Dir / "in" / "Images");
    std::filesystem::create_directories(Dir / "in" / "Other");
    // Target 400 and edition 2 become the version Create(400, 2) expected below.
    std::ofstream(Dir / "in" / "Schema.xml") << "<SKIN target=\"400\" edition=\"2\"><forms/></SKIN>";
    std::ofstream(Dir / "in" / "Images" / "x.imgset") << "<imageSet/>";
    // An xml file inside Images, one in the folder Other and an ini file at the top are decoys:
    // none of them may show up in the list of names.
    std::ofstream(Dir / "in" / "Images" / "x.xml") << "<image/>";
    std::ofstream(Dir / "in" / "Other" / "o.xml") << "<o/>";
    std::ofstream(Dir / "in" / "skip.ini") << "x";
    std::ofstream(Dir / "in" / "Notes.txt") << "\xEF\xBB\xBFOnly the author\r\n";
    TPYXObjectPtr<TNUXBitmap> preview(New<TNUXBitmap>());
    preview->SetSize(3, 2);
    {
        // The inner scope closes the stream, so the picture is complete on disk before the import
        // opens it.
        TFileStream stream(Path("in/Preview.bmp"), fmCreate);
        preview->SaveToStream(&stream);
    }
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    // An old name shows that the import clears the details first: the notes hold a single line,
    // the author, and the name must end up empty.
    skin->Details()->SetName(u"old");
    TORVOSEImportHelper::ImportDir(skin.get(), Path("in/"));
    std::vector<UnicodeString> names;
    for (Integer i = 0; i < skin->Files()->Count(); ++i)
        names.push_back(skin->Files()->GetItem(i)->Name());
    // The preview is listed as Preview.img although the folder holds Preview.bmp. The comparison
    // fixes the order of the list too.
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"Notes.txt", u"Preview.img", u"Schema.xml", u"x.imgset"}));
    EXPECT_EQ(skin->Details()->Author(), u"Only the author");
    EXPECT_EQ(skin->Details()->Name(), u"");
    EXPECT_EQ(skin->Details()->Description(), u"");
    EXPECT_EQ(skin->Details()->Preview()->Width(), 3);
    EXPECT_EQ(skin->Details()->Version(), TPYXSkinVersion::Create(400, 2));

    // Without a schema the version stays cleared.
    DeleteFile(Path("in/Schema.xml"));
    // The same skin is imported again, so the 400 and 2 from the first run must be reset and not
    // merely left unread.
    TORVOSEImportHelper::ImportDir(skin.get(), Path("in/"));
    EXPECT_EQ(skin->Details()->Version(), TPYXSkinVersion());
}

TEST_F(ORVOSEExportImportTest, NotesTakeTheAuthorTheNameAndTheRestAsDescription)
{
    // Line one is the author, line two the name, and the rest is the description without its final
    // line break. The last case ends without a line break and has no description.
    const struct {
        const char* Text;
        const char16_t* Author;
        const char16_t* Name;
        const char16_t* Description;
    } cases[] = {
        {"", u"", u"", u""},
        {"A\r\nN\r\nline 1\r\nline 2\r\n", u"A", u"N", u"line 1\r\nline 2"},
        {"A\r\nN", u"A", u"N", u""},
    };
    for (const auto& c : cases) {
        TPYXObjectPtr<TPYXSkinDetails> details(New<TPYXSkinDetails>());
        TMemoryStream stream;
        stream.WriteBuffer(c.Text, NativeInt(std::strlen(c.Text)));
        // Writing leaves the position at the end; without the rewind ReadNotes would find nothing
        // to read.
        stream.SetPosition(0);
        TORVOSEImportHelper::ReadNotes(&stream, details.get());
        EXPECT_EQ(details->Author(), c.Author) << c.Text;
        EXPECT_EQ(details->Name(), c.Name) << c.Text;
        EXPECT_EQ(details->Description(), c.Description) << c.Text;
    }
}

} // namespace
