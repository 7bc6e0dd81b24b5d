/*
 * Writes a skin out as a folder of plain files, reads such a folder back into a skin, and moves
 * single pictures between memory and picture files, with or without a dialog. Export chooses a
 * subfolder by file type and can turn images into PNG files, each with an XML sidecar for the
 * settings that pixels cannot hold. Import walks the matching folders, rebuilds images from PNG
 * and adds other files as they are. Preview and notes travel as files of their own. Failed picture
 * reads and writes mostly raise, while a cancelled dialog answers false.
 */
#include "version3/SkinEditor/ORVOSE.ExportImport.h"

#include "platform/classes/Stream.h"
#include "platform/gfx/Codecs.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

// The sidecar is written from and read into these properties, so their names are part of its
// format.
IMPLEMENT_CLASS(TPYXSkinImageHelper, [](TClassBuilder<TPYXSkinImageHelper>& c) {
    using H = TPYXSkinImageHelper;
    c.Property(u"Layout", &H::Layout, &H::SetLayout).Default(mbslHorizontal);
    c.Property(u"FrameCount", &H::FrameCount, &H::SetFrameCount).Default(1);
    c.Property(u"HitTestMask", &H::HitTestMask, &H::SetHitTestMask).Stored(false);
    c.Property(u"HitTestMaskMode", &H::HitTestMaskMode, &H::SetHitTestMaskMode).Default(htmOpaque);
    c.Property(u"HitTestMaskFrameIndex", &H::HitTestMaskFrameIndex, &H::SetHitTestMaskFrameIndex).Default(0);
    c.Property(u"Margins", &H::MarginsValue, &H::SetMargins);
    c.Property(u"StretchMode", &H::StretchMode, &H::SetStretchMode).Default(mbsStretch);
    c.Property(u"TilePoint", &H::TilePointValue, &H::SetTilePoint);
    c.Property(u"TilePointMode", &H::TilePointMode, &H::SetTilePointMode).Default(tpmHorizontal);
})

namespace {

const char16_t SCannotCreatePath[] = u"%s: can't create path for \"%s\"";
const char16_t SNotAFileName[] = u"%s: the file name \"%s\" cannot be exported";
const char16_t SPreviewName[] = u"Preview.bmp";
const char16_t SNotesName[] = u"Notes.txt";
const char16_t SSidecarExt[] = u".xml";
const char16_t SPngExt[] = u".png";
const char16_t STextureFilter[] = u"All Textures (*.bmp;*.png;*.jpg;*.gif)|*.bmp;*.png;*.jpg;*.gif;";
const char16_t SPngFilter[] = u"Portable Network Graphics (*.png)|*.png;";
const char16_t SNotAPicture[] = u"\"%s\" is not a picture that can be read";

// The chosen file's name, or false when the dialog is cancelled.
bool ChooseFile(const char16_t* AFilter, bool ASave, HWND AOwner, UnicodeString& AFileName)
{
    TNUXFileDialog dialog(nullptr);
    dialog.SetFilter(AFilter);
    if (ASave) {
        dialog.SetSaveDialogAutoExt(true);
    } else {
        TNUXFileDialogOptions options = dialog.Options();
        // Options() is copied into a local, so the changed set has to be given back to the dialog.
        options.Include(ofFileMustExist);
        dialog.SetOptions(options);
    }
    // On cancel AFileName keeps what the caller had in it.
    if (!dialog.Execute(ASave, AOwner))
        return false;
    AFileName = dialog.FileName();
    return true;
}

// The folders an import reads, each with its masks; subfolders are not
// searched.
struct TImportFolder {
    const char16_t* Folder;
    const char16_t* Masks;
};
// The empty name is the chosen folder itself. Images/ has no *.xml mask, so the sidecars there are
// read by ImportFromPng and do not become files of the skin. The subfolder names must match those
// of TORVOSEExportHelper::SubFolder, or exported files would not be found again.
const TImportFolder ImportFolders[] = {
    {u"", u"*.xml;*.bmp;"},
    {u"Fonts/", u"*.ttf;"},
    {u"Images/", u"*.png;*.raviv;"},
};

void WriteFileBytes(const UnicodeString& AFileName, const void* ABytes, Int64 ACount)
{
    // The view takes its length from ACount, so zero bytes inside the data do not cut it short.
    SaveFileAtomically(AFileName, std::string_view(static_cast<const char*>(ABytes), size_t(ACount)));
}

void WriteNotes(const UnicodeString& AFileName, TPYXSkinDetails* ADetails)
{
    TMemoryStream notes;
    // The byte order mark must come first: it tells a reader of the text which encoding follows.
    StreamWriteBOM(&notes, teUnicode);
    // ReadNotes goes by position, so an empty field still gets its line. The description comes
    // last because all lines after the second are read as its text.
    for (const UnicodeString* line : {&ADetails->Author, &ADetails->Name, &ADetails->Description})
        StreamWriteString(&notes, *line + u"\r\n", teUnicode);
    WriteFileBytes(AFileName, notes.Memory(), notes.Size());
}

// CR LF, LF and CR each end a line; a last line without an end counts.
std::vector<UnicodeString> SplitLines(const UnicodeString& AText)
{
    // "a", CR LF, CR LF, "b" gives three lines: "a", an empty one and "b". Empty lines are kept,
    // since ReadNotes counts lines to tell the fields apart.
    std::vector<UnicodeString> lines;
    size_t start = 0;
    for (size_t i = 0; i < AText.size(); ++i)
        if (AText[i] == u'\r' || AText[i] == u'\n') {
            lines.push_back(AText.substr(start, i - start));
            // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty
            // line.
            if (AText[i] == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    // Text that ends with a line end adds no empty line after it.
    if (start < AText.size())
        lines.push_back(AText.substr(start));
    return lines;
}

void ReadNotes(const UnicodeString& AFileName, TPYXSkinDetails* ADetails)
{
    TFileStream file(AFileName, fmOpenRead | fmShareDenyNone);
    std::vector<UnicodeString> lines = SplitLines(StreamReadText(&file));
    size_t next = 0;
    // With too few lines the author and the name keep their earlier values; the description is
    // always emptied and built anew.
    if (next < lines.size())
        ADetails->Author = lines[next++];
    if (next < lines.size())
        ADetails->Name = lines[next++];
    ADetails->Description.clear();
    for (; next < lines.size(); ++next)
        ADetails->Description += lines[next] + u"\r\n";
}

// A preview that does not decode costs the preview only.
void ReadPreview(const UnicodeString& AFileName, TBitmap* APreview)
{
    // The file is opened inside the block too, so one that cannot be opened is treated like one
    // that does not decode.
    try {
        TFileStream file(AFileName, fmOpenRead | fmShareDenyNone);
        APreview->LoadFromStream(&file);
    } catch (const Exception&) {
        // Drops whatever a broken file may have left in the bitmap.
        APreview->SetSize(0, 0);
    }
}

void ImportFile(TPYXSkin* ASkin, const UnicodeString& AFileName)
{
    // PNG files, whatever the case of their extension, are decoded and stored as skin images;
    // other files enter the skin byte for byte.
    if (SameText(ExtractFileExt(AFileName), SPngExt)) {
        TPYXSkinImageHelper image;
        // The exception leaves the folder walk, so one unreadable PNG ends the whole import, with
        // the skin already cleared.
        if (!image.ImportFromPng(AFileName))
            throw EInvalidGraphic(Format(SNotAPicture, {AFileName}));
        // The image is stored under its bare name: "Images/button.png" becomes "button". An empty
        // picture is passed over.
        if (!image.GetEmpty())
            ASkin->Resources()->SaveImage(ChangeFileExt(ExtractFileName(AFileName), u""), &image);
        return;
    }
    ASkin->GetFiles()->AddFromFile(AFileName);
}

void ReadSchemaVersion(TPYXSkin* ASkin)
{
    std::unique_ptr<TNUXXMLDocument> schema = ASkin->Resources()->LoadSchema(u"Schema");
    TNUXXMLNode* skin;
    // A schema without a "skin" node leaves the version in the details as it was.
    if (!schema->FindNode("skin", skin))
        return;
    UnicodeString target, edition;
    // A missing attribute and one that is not a number are treated alike: target falls back to 350
    // and edition to 0. So target="400" alone gives 400 and 0.
    ASkin->Details()->Version = TPYXSkinVersion::Make(
        Word(skin->Attributes()->GetValue("target", target) ? StrToIntDef(target, 350) : 350),
        Word(skin->Attributes()->GetValue("edition", edition) ? StrToIntDef(edition, 0) : 0));
}

} // namespace

// --- Skin image helper -----------------------------------------------------------

void TPYXSkinImageHelper::ExportToPng(const UnicodeString& AFileName)
{
    // Raising here keeps a sidecar from being written for a picture that was not.
    if (!TPYXSkinHelper::ExportImage(AFileName, this))
        throw EFCreateError(Format(SFCreateErrorEx, {AFileName, u""}));
    TNUXXMLDocument sidecar;
    TPYXSchema schema;
    schema.SaveObject(this, sidecar.Add("image"));
    // The sidecar has the picture's name and folder: "button.png" goes with "button.xml".
    // ImportFromPng finds it by the same rule.
    sidecar.SaveToFile(ChangeFileExt(AFileName, SSidecarExt));
}

bool TPYXSkinImageHelper::ImportFromPng(const UnicodeString& AFileName)
{
    if (!TPYXSkinHelper::ImportImage(AFileName, this))
        return false;
    const UnicodeString sidecarName = ChangeFileExt(AFileName, SSidecarExt);
    // The sidecar is optional; without one the image stays as the picture alone made it. Its
    // settings are applied after the picture has been loaded.
    if (FileExists(sidecarName)) {
        TNUXXMLDocument sidecar;
        sidecar.LoadFromFile(sidecarName);
        // Takes the first node whatever its name; an XML file without nodes changes nothing.
        if (sidecar.Count() > 0) {
            TPYXSchema schema;
            schema.LoadObject(this, sidecar.Nodes(0));
        }
    }
    return true;
}

// --- Export ----------------------------------------------------------------------

UnicodeString TORVOSEExportHelper::SubFolder(TPYXSkinFileType AType)
{
    // Each result ends with a slash or is empty, because the file name is appended to it directly.
    switch (AType) {
    case sftImage:
        return u"Images/";
    case sftFont:
        return u"Fonts/";
    default:
        return {};
    }
}

void TORVOSEExportHelper::ExportToFolder(TPYXSkin* ASkin, const UnicodeString& AFolder, bool AImagesAsPng)
{
    // AFolder must end with a path separator, as names are joined to it without one.
    TPYXSkinFiles* files = ASkin->GetFiles();
    // All names are checked before anything is written, so a name that is no plain file name stops
    // the export with the folder untouched.
    for (Integer i = 0; i < files->Count(); ++i)
        if (!IsPlainFileName(files->GetItem(i)->Name()))
            throw EFCreateError(Format(SNotAFileName, {u"TORVOSEExportHelper", files->GetItem(i)->Name()}));
    for (Integer i = 0; i < files->Count(); ++i) {
        TPYXSkinFile* file = files->GetItem(i);
        const UnicodeString target = AFolder + SubFolder(file->GetFileType()) + file->Name();
        // Made per file, so a subfolder appears only when some file belongs in it.
        if (!ForceDirectories(ExtractFileDir(target)))
            throw EFCreateError(Format(SCannotCreatePath, {u"TORVOSEExportHelper", target}));
        // The image is decoded and written as PNG instead of its own format. An empty one writes
        // nothing, and neither kind reaches the raw copy below.
        if (AImagesAsPng && file->GetFileType() == sftImage) {
            TPYXSkinImageHelper image;
            image.LoadFromStream(file->GetData());
            if (!image.GetEmpty())
                image.ExportToPng(ChangeFileExt(target, SPngExt));
            continue;
        }
        WriteFileBytes(target, file->GetData()->Memory(), file->GetSize());
    }
    TPYXSkinDetails* details = ASkin->Details();
    if (!details->Preview()->Empty())
        details->Preview()->SaveToFile(AFolder + SPreviewName);
    WriteNotes(AFolder + SNotesName, details);
}

// --- Import ----------------------------------------------------------------------

void TORVOSEImportHelper::ImportFromFolder(TPYXSkin* ASkin, const UnicodeString& AFolder)
{
    // The old contents go first, so the skin ends up with the folder's files and not a mixture of
    // both.
    ASkin->Clear();
    for (const TImportFolder& folder : ImportFolders)
        WideEnumFiles(AFolder + folder.Folder, folder.Masks, NUXFindFiles,
                      [&](const UnicodeString& AFileName) { ImportFile(ASkin, AFileName); });
    TPYXSkinDetails* details = ASkin->Details();
    if (FileExists(AFolder + SPreviewName))
        ReadPreview(AFolder + SPreviewName, details->Preview());
    if (FileExists(AFolder + SNotesName))
        ReadNotes(AFolder + SNotesName, details);
    // Must come after the files are added, since the schema it loads is one of the skin's own
    // resources.
    ReadSchemaVersion(ASkin);
}

// --- Picture files ----------------------------------------------------------------

void LoadBitmapFromImageFile(const UnicodeString& AFileName, TBitmap* ABitmap)
{
    if (!TPYXSkinHelper::ImportBitmap(AFileName, ABitmap))
        throw EInvalidGraphic(Format(SNotAPicture, {AFileName}));
}

void SaveBitmapAsPng(const UnicodeString& AFileName, TBitmap* ABitmap, bool AWithAlpha)
{
    if (!TPYXSkinHelper::ExportBitmap(AFileName, ABitmap, AWithAlpha))
        throw EFCreateError(Format(SFCreateErrorEx, {AFileName, u""}));
}

bool OpenTextureFileDialog(TBitmap* ABitmap, HWND AOwner)
{
    UnicodeString fileName;
    // False means only that the user cancelled; a chosen file that cannot be read raises instead.
    if (!ChooseFile(STextureFilter, false, AOwner, fileName))
        return false;
    LoadBitmapFromImageFile(fileName, ABitmap);
    return true;
}

bool LoadSkinImageFromFileDialog(TNUXSkinImage* AImage, HWND AOwner)
{
    // Loading into a local bitmap first leaves AImage unchanged when the user cancels or the
    // picture cannot be read.
    TBitmap bitmap;
    if (!OpenTextureFileDialog(&bitmap, AOwner))
        return false;
    AImage->LoadFromBitmap(&bitmap);
    return true;
}

bool SaveBitmapAsPngDialog(TBitmap* ABitmap, bool AWithAlpha, HWND AOwner)
{
    UnicodeString fileName;
    if (!ChooseFile(SPngFilter, true, AOwner, fileName))
        return false;
    SaveBitmapAsPng(fileName, ABitmap, AWithAlpha);
    return true;
}

bool SaveSkinImageAsPngDialog(TNUXSkinImage* AImage, HWND AOwner)
{
    UnicodeString fileName;
    if (!ChooseFile(SPngFilter, true, AOwner, fileName))
        return false;
    // Writes the picture alone, without the sidecar that ExportToPng adds, so margins, frames and
    // the other settings are not saved.
    if (!TPYXSkinHelper::ExportImage(fileName, AImage))
        throw EFCreateError(Format(SFCreateErrorEx, {fileName, u""}));
    return true;
}

} // namespace v3
