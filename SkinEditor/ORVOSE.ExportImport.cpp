/*
 * Writes a skin out as a folder of separate files and reads such a folder back into a skin.
 * ExportDir checks the names, sends each skin file to the subfolder for its type and adds the
 * preview and the notes; ImportDir clears the skin, walks its table of folders and extensions, and
 * reads the version last. An unpacked image travels as a picture with an XML file of parameters
 * beside it. TPYXSkinImageHelper keeps margins, offsets and tile point in rectangle objects for
 * this: StoreParams fills them from the image and ApplyParams writes them back, so XML is loaded
 * between the two.
 */
#include "SkinEditor/ORVOSE.ExportImport.h"

#include <strings.h>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXSkinImageHelper, [](TClassBuilder<TPYXSkinImageHelper>& c) {
    using H = TPYXSkinImageHelper;
    c.Property(u"Layout", &H::Layout, &H::SetLayout).Default(ilHorizontal);
    c.Property(u"AllowColoration", &H::AllowColoration, &H::SetAllowColoration).Default(true);
    c.Property(u"ContentOffsets", &H::ContentOffsetsRect, &H::SetContentOffsetsRect);
    c.Property(u"FrameCount", &H::FrameCount, &H::SetFrameCount).Default(1);
    c.Property(u"HitTestMask", &H::HitTestMaskFlag, &H::SetHitTestMaskFlag).Default(false);
    c.Property(u"HitTestMaskFrameIndex", &H::HitTestMaskFrameIndex, &H::SetHitTestMaskFrameIndex).Default(0);
    c.Property(u"HitTestMaskMode", &H::HitTestMask, &H::SetHitTestMask);
    c.Property(u"Margins", &H::MarginsRect, &H::SetMarginsRect);
    c.Property(u"StretchMode", &H::StretchMode, &H::SetStretchMode).Default(isStretch);
    c.Property(u"TilePoint", &H::TilePointRect, &H::SetTilePointRect);
    c.Property(u"TilePointMode", &H::TilePointMode, &H::SetTilePointMode).Default(tpmHorizontal);
    c.Property(u"SizingMode", &H::SizingMode, &H::SetSizingMode).Default(ismDefault);
})

namespace {

constexpr const char16_t* SExportCannotCreatePath = u"%s: can't create path for \"%s\"";
constexpr const char16_t* SExportUnsafeFileName = u"%s: the file name \"%s\" cannot be exported";
constexpr const char16_t* SExportPreviewName = u"Preview.bmp";
constexpr const char16_t* SExportNotesName = u"Notes.txt";

// The folders that an import reads, each with the extensions it takes.
struct TImportFolder {
    const char16_t* Folder;
    std::initializer_list<const char16_t*> Exts;
};
// The subfolders have to agree with those that SubFolder returns. Images/ does not list .xml,
// because such a file there holds a picture's parameters and is read along with the picture.
const TImportFolder ImportFolders[] = {
    {u"", {u".xml", u".bmp", u".txt"}},
    {u"Fonts/", {u".ttf"}},
    {u"Images/", {u".png", u".bmp", u".img", u".imgset"}},
    {u"Langs/", {u".lng"}},
    {u"Scripts/", {u".script"}},
};

bool ImportHasExt(const UnicodeString& AName, std::initializer_list<const char16_t*> AExts)
{
    // The extension includes its dot, and case does not matter: "A.PNG" matches ".png".
    const UnicodeString ext = ExtractFileExt(AName);
    for (const char16_t* e : AExts)
        if (SameText(ext, e))
            return true;
    return false;
}

void WriteExportBytes(const UnicodeString& AFileName, TStream* AData)
{
    SaveFileAtomically(AFileName, [&](const UnicodeString& ATempName) {
        // fmCreate makes the file even when there is no data. A count of 0 makes CopyFrom rewind
        // the source and copy all of it, so the stream's current position does not matter.
        TFileStream target(ATempName, fmCreate);
        if (AData->Size() > 0)
            target.CopyFrom(AData, 0);
    });
}

} // namespace

// --- Skin image helper ---------------------------------------------------------

TPYXSkinImageHelper::TPYXSkinImageHelper()
    : FContentOffsets(New<TNUXRect>()), FMargins(New<TNUXRect>()), FTilePoint(New<TNUXRect>())
{
}

TPYXSkinImageHelper::~TPYXSkinImageHelper()
{
    Free(FTilePoint);
    Free(FMargins);
    Free(FContentOffsets);
}

void TPYXSkinImageHelper::StoreParams()
{
    FMargins->SetValue(Margins());
    FContentOffsets->SetValue(ContentOffsets());
    const TNUXSkinImageTilePoint& point = TilePoint();
    // The rectangle is only a carrier of four numbers: a first part at 10 of width 5 and a second
    // at 40 of width 6 become {10, 5, 40, 6}.
    FTilePoint->SetValue({point.Part1TileStart, point.Part1TileWidth, point.Part2TileStart, point.Part2TileWidth});
}

void TPYXSkinImageHelper::ApplyParams()
{
    // The sides must be taken in the order in which StoreParams packed them.
    const TRect& r = FTilePoint->Value();
    SetTilePoint({r.Left, r.Top, r.Right, r.Bottom});
    SetMargins(FMargins->Value());
    SetContentOffsets(FContentOffsets->Value());
}

void TPYXSkinImageHelper::Export(const UnicodeString& AFileName, TNUXImageFormat AFormat)
{
    SaveToImageFile(AFileName, AFormat);
    // The schema saves this object, so the rectangles need the image's current values first;
    // otherwise the XML would get whatever they held before.
    StoreParams();
    TNUXXMLDocument document;
    TPYXSchema schema(nullptr);
    schema.SaveObject(this, document.Add("image"));
    // The parameters share the picture's name: "Button.png" gets "Button.xml", which is where
    // Import looks for them.
    document.SaveToFile(ChangeFileExt(AFileName, u".xml"), xdfText, {cfsLevelIndents, cfsEachNodeFromNewLine});
}

void TPYXSkinImageHelper::Import(const UnicodeString& AFileName)
{
    LoadFromImageFile(AFileName);
    TNUXXMLDocument document;
    document.LoadFromFile(ChangeFileExt(AFileName, u".xml"));
    LoadParams(&document);
}

void TPYXSkinImageHelper::LoadParams(TNUXXMLDocument* ADocument)
{
    // ApplyParams writes all three rectangles back, so they start from the loaded image's own
    // values. A parameter that the XML leaves out then keeps its value instead of being reset.
    StoreParams();
    // Only the first top-level node is read, whatever its name; an empty document changes nothing.
    if (ADocument->Count() > 0) {
        TPYXSchema schema(nullptr);
        schema.LoadObject(this, ADocument->Nodes(0));
    }
    ApplyParams();
}

// --- Export --------------------------------------------------------------------

UnicodeString TORVOSEExportHelper::SubFolder(TPYXSkinFileType AType)
{
    // Each folder ends with a slash because ExportDir simply joins the strings. Types without a
    // folder of their own give an empty string and land in the root.
    switch (AType) {
    case sftImage:
    case sftImageSet:
        return u"Images/";
    case sftFont:
        return u"Fonts/";
    case sftLocalization:
        return u"Langs/";
    case sftScript:
        return u"Scripts/";
    default:
        return {};
    }
}

void TORVOSEExportHelper::ExportDir(TPYXSkin* ASkin, const UnicodeString& APath, TPYXSkinExportOptions AOptions,
                                    const TNUXProgressEvent& AProgressEvent)
{
    TPYXSkinFiles* files = ASkin->Files();
    // The names become parts of paths. All are checked before the first write, so a refused name
    // stops the export while the folder is still untouched.
    for (Integer i = 0; i < files->Count(); ++i)
        if (!IsPlainFileName(files->GetItem(i)->Name()))
            throw EORVOSEExportError(Format(SExportUnsafeFileName, {u"TORVOSEExportHelper", files->GetItem(i)->Name()}));
    for (Integer i = 0; i < files->Count(); ++i) {
        TPYXSkinFile* file = files->GetItem(i);
        // APath must already end with a separator, as nothing adds one here or for the preview and
        // notes.
        ExportFile(file, APath + SubFolder(file->Type()) + file->Name(), AOptions);
        // Reports percent done after each file: of 8 files the first gives 12.5 and the last 100.
        // A skin without files never gets to the division.
        if (AProgressEvent)
            AProgressEvent(nullptr, Single(Double(i + 1) / files->Count() * 100));
    }
    TPYXSkinDetails* details = ASkin->Details();
    if (!details->Preview()->Empty())
        SaveFileAtomically(APath + SExportPreviewName, [&](const UnicodeString& ATempName) {
            TFileStream stream(ATempName, fmCreate);
            details->Preview()->SaveToStream(&stream);
        });
    TPYXObjectPtr<TNUXStringList> notes(New<TNUXStringList>());
    // ReadNotes relies on this order. The description goes last because it may run over several
    // lines.
    notes->Add(details->Author());
    notes->Add(details->Name());
    notes->Add(details->Description());
    // SaveToFile tells of a failure by its result, which is turned into an exception here like the
    // other export errors.
    if (!notes->SaveToFile(APath + SExportNotesName, TEncoding::Unicode()))
        throw EFCreateError(Format(SExportCannotCreatePath, {u"TORVOSEExportHelper", APath + SExportNotesName}));
}

void TORVOSEExportHelper::ExportFile(TPYXSkinFile* AFile, const UnicodeString& AFileName, TPYXSkinExportOptions AOptions)
{
    const UnicodeString folder = ExtractFilePath(AFileName);
    // ForceDirectories also makes missing parent folders, so the target folder need not exist
    // beforehand.
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
        throw EORVOSEExportError(Format(SExportCannotCreatePath, {u"TORVOSEExportHelper", AFileName}));
    // Image sets are not unpacked: like the other types, and like images without this option, they
    // are written byte for byte.
    if (AOptions.Contains(seoUnpackImages) && AFile->Type() == sftImage) {
        TPYXObjectPtr<TPYXSkinImageHelper> image(New<TPYXSkinImageHelper>());
        image->LoadFromStream(AFile->Data()->Stream());
        // The file's own extension gives way to .png, and Export adds the XML next to it.
        image->Export(ChangeFileExt(AFileName, u".png"), ifPNG);
    } else
        WriteExportBytes(AFileName, AFile->Data()->Stream());
}

// --- Import --------------------------------------------------------------------

void TORVOSEImportHelper::ImportDir(TPYXSkin* ASkin, const UnicodeString& APath)
{
    // The import replaces the skin's content instead of merging into it.
    ASkin->Clear();
    for (const TImportFolder& place : ImportFolders) {
        const UnicodeString folder = APath + place.Folder;
        TSearchRec rec;
        // A result other than 0 ends the loop, so a folder that does not exist is passed over
        // without an error. Attribute 0 asks for ordinary files and leaves out directories.
        for (Integer found = FindFirst(folder + u"*", 0, rec); found == 0; found = FindNext(rec))
            if (ImportHasExt(rec.Name, place.Exts))
                ImportFile(ASkin, folder + rec.Name);
    }
    if (FileExists(APath + SExportPreviewName)) {
        TFileStream stream(APath + SExportPreviewName, fmOpenRead);
        ASkin->Details()->Preview()->LoadFromStream(&stream);
    }
    if (FileExists(APath + SExportNotesName)) {
        TFileStream stream(APath + SExportNotesName, fmOpenRead);
        ReadNotes(&stream, ASkin->Details());
    }
    // This has to follow the folder loop, because the version is read from a schema that the loop
    // has only just brought in. Without a skin node the details keep their version.
    TPYXSkinVersion version;
    if (ReadSchemaVersion(ASkin, version))
        ASkin->Details()->SetVersion(version);
}

void TORVOSEImportHelper::ImportFile(TPYXSkin* ASkin, const UnicodeString& AFileName)
{
    const UnicodeString name = ExtractFileName(AFileName);
    // Pictures come with parameters and are turned into a skin image; all other files, .img and
    // .imgset among them, are added as they are.
    if (ImportHasExt(name, {u".png", u".bmp"})) {
        TPYXObjectPtr<TPYXSkinImageHelper> image(New<TPYXSkinImageHelper>());
        image->Import(AFileName);
        // The image is stored under its bare name: "Button.png" becomes "Button".
        ASkin->Resources()->SaveImage(ChangeFileExt(name, u""), image.get());
    } else {
        TFileStream stream(AFileName, fmOpenRead);
        ASkin->Files()->Add(name, stream.Size(), &stream);
    }
}

void TORVOSEImportHelper::ReadNotes(TStream* AStream, TPYXSkinDetails* ADetails)
{
    TPYXObjectPtr<TNUXStringList> lines(New<TNUXStringList>());
    lines->LoadFromStream(AStream);
    // Each line read is deleted, so the next field is again at index 0. Lines A, B, C, D give
    // author A, name B and a description of C and D; a file of one line sets the author and leaves
    // the name alone.
    if (lines->Count() > 0) {
        ADetails->SetAuthor(lines->Strings(0));
        lines->Delete(0);
    }
    if (lines->Count() > 0) {
        ADetails->SetName(lines->Strings(0));
        lines->Delete(0);
    }
    ADetails->SetDescription(lines->GetAsText(u"\r\n", false));
}

bool TORVOSEImportHelper::ReadSchemaVersion(TPYXSkin* ASkin, TPYXSkinVersion& AVersion)
{
    std::unique_ptr<TNUXXMLDocument> schema(ASkin->Resources()->LoadSchema(u"Schema"));
    for (Integer i = 0; i < schema->Count(); ++i) {
        TNUXXMLNode* node = schema->Nodes(i);
        // Case is ignored, and the first matching top-level node decides.
        if (strcasecmp(node->NodeName().c_str(), "skin") != 0)
            continue;
        // A missing target counts as 350 and a missing edition as 0; both are narrowed to 16 bits.
        AVersion = TPYXSkinVersion::Create(Word(node->Attributes()->GetValueAsInteger("target", 350)),
                                           Word(node->Attributes()->GetValueAsInteger("edition", 0)));
        return true;
    }
    // AVersion is left untouched here, so callers must check the result before using it.
    return false;
}
