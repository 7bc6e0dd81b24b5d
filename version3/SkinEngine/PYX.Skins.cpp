/*
 * Keeps a skin in memory as a name-sorted list of files and turns those files into bitmaps,
 * images, XML documents and installed fonts. The skin owns its details and resources, and the
 * resources own the file list. Loading and saving append a fixed extension to the name, then go
 * through Find or Add on that list. The streams handed out are the files' own, rewound to 0, so
 * their position and content are shared by all callers. Lookup is a binary search, so whatever
 * changes a name or inserts a file must keep the order.
 */
#include "version3/SkinEngine/PYX.Skins.h"

#include <cstring>

#include "Common/Common.ProjectLayout.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "version3/Bridge/Bridge.Skins.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSkinFile)
IMPLEMENT_CLASS(TPYXSkinFiles)
IMPLEMENT_CLASS(TPYXSkinFont)
IMPLEMENT_CLASS(TPYXSkinFonts)
IMPLEMENT_CLASS(TPYXSkinResources)
IMPLEMENT_CLASS(TPYXSkinDetails)
IMPLEMENT_CLASS(TPYXSkin)

namespace {

// Must compare exactly as TPYXSkinFiles::Find does, or the binary search would miss files after a
// sort.
Integer CompareFileNames(void* A, void* B)
{
    return WideCompare(static_cast<TPYXSkinFile*>(A)->Name(), static_cast<TPYXSkinFile*>(B)->Name(), true);
}

} // namespace

TPYXSkinHeader TPYXSkinHeader::Make(const char (&AID)[5], Byte AVersion)
{
    TPYXSkinHeader header;
    // AID is four characters and a terminator; only the four are stored, so ID is not a terminated
    // string and Equals compares it with memcmp.
    std::memcpy(header.ID, AID, 4);
    header.Version = AVersion;
    return header;
}

bool TPYXSkinHeader::Equals(const TPYXSkinHeader& AHeader) const
{
    return std::memcmp(ID, AHeader.ID, 4) == 0 && Version == AHeader.Version;
}

// --- Files ---------------------------------------------------------------------

TPYXSkinFile::TPYXSkinFile(UnicodeString AName) : FName(std::move(AName)), FData(New<TMemoryStream>()) {}

TPYXSkinFile::~TPYXSkinFile() { Free(FData); }

TMemoryStream* TPYXSkinFile::GetData() const
{
    // Rewinding acts on the one shared stream, so a second call disturbs a reader still using the
    // first result. The file keeps ownership.
    FData->SetPosition(0);
    return FData;
}

bool TPYXSkinFile::CompareByData(const TPYXSkinFile* AFile) const
{
    Int64 size = FData->Size();
    // Sizes are compared first, so memcmp stays within both blocks; two empty files are equal
    // without their memory being looked at.
    return size == AFile->FData->Size() &&
           (size == 0 || std::memcmp(FData->Memory(), AFile->FData->Memory(), size_t(size)) == 0);
}

TPYXSkinFileType TPYXSkinFile::GetFileType() const
{
    static const std::pair<std::u16string_view, TPYXSkinFileType> types[] = {
        {PYXSkinImageExt, sftImage},
        {PYXSkinSchemaExt, sftSchema},
        {PYXSkinFontExt, sftFont},
        {PYXSkinBitmapExt, sftBitmap},
    };
    UnicodeString ext = WideExtractFileExt(FName);
    for (const auto& [text, type] : types)
        if (WideSameText(ext, text))
            return type;
    return sftUnknown;
}

bool TPYXSkinFiles::Find(const UnicodeString& AName, Integer& AIndex) const
{
    // Items before lo sort before AName and items after hi sort after it. Searching "c" in "b",
    // "d", "f" tries "d", then "b", and stops with lo at 1, the insertion index. An empty list
    // skips the loop and gives 0.
    Integer lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        Integer mid = (lo + hi) / 2;
        Integer order = WideCompare(GetItem(mid)->Name(), AName, true);
        if (order < 0)
            lo = mid + 1;
        else if (order > 0)
            hi = mid - 1;
        else {
            AIndex = mid;
            return true;
        }
    }
    AIndex = lo;
    return false;
}

bool TPYXSkinFiles::Find(const UnicodeString& AName, TPYXSkinFile*& AFile) const
{
    Integer index;
    AFile = Find(AName, index) ? GetItem(index) : nullptr;
    return AFile != nullptr;
}

bool TPYXSkinFiles::Find(const UnicodeString& AName, TMemoryStream*& AStream) const
{
    TPYXSkinFile* file;
    AStream = Find(AName, file) ? file->GetData() : nullptr;
    return AStream != nullptr;
}

TPYXSkinFile* TPYXSkinFiles::Add(const UnicodeString& AName)
{
    Integer index;
    // A hit reuses the file object, so pointers to it stay valid and its name keeps the old letter
    // case. After a miss, index is already the place that keeps the list sorted.
    if (Find(AName, index)) {
        TPYXSkinFile* file = GetItem(index);
        file->FData->Clear();
        return file;
    }
    auto* file = New<TPYXSkinFile>(AName);
    Insert(index, file);
    return file;
}

TPYXSkinFile* TPYXSkinFiles::Add(const UnicodeString& AName, Int64 ASize, TStream* AStream)
{
    // This check comes before Add because Add empties an existing file of that name, whose bytes
    // would be lost if the stream were too short.
    if (ASize < 0 || ASize > StreamBytesLeft(AStream))
        throw EReadError(SReadError);
    TPYXSkinFile* file = Add(AName);
    file->FData->SetSize(ASize);
    StreamReadBuffer(AStream, file->FData->Memory(), ASize);
    return file;
}

TPYXSkinFile* TPYXSkinFiles::AddFromFile(const UnicodeString& AFileName)
{
    // Raises EFOpenError when the file does not open.
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
    return Add(WideExtractFileName(AFileName), stream.Size(), &stream);
}

void TPYXSkinFiles::Remove(TPYXSkinFile* AFile)
{
    Integer index = IndexOf(AFile);
    if (index >= 0)
        Delete(index);
}

void TPYXSkinFiles::Remove(const UnicodeString& AName)
{
    Integer index;
    if (Find(AName, index))
        Delete(index);
}

bool TPYXSkinFiles::Rename(const UnicodeString& AOldName, const UnicodeString& ANewName)
{
    TPYXSkinFile* file;
    if (AOldName == ANewName || !Find(AOldName, file))
        return false;
    TPYXSkinFile* taken;
    // Finding the file itself is fine: renaming "menu.xml" to "Menu.xml" matches the same entry,
    // because the search ignores case.
    if (Find(ANewName, taken) && taken != file)
        return false;
    // The name changes in place and may break the order, so Find can't be relied on until the sort
    // is done.
    file->FName = ANewName;
    Sort(&CompareFileNames);
    return true;
}

namespace {

// A name too long for its 16-bit count fails the write.
const TPlainFilesWriting PlainFilesWriting{
    u"Stream write error", [](TStream* AStream, std::u16string_view AName) { StreamWriteWideStringWithLength(AStream, AName); }};

} // namespace

void TPYXSkinFiles::LoadFromStream(TStream* AStream)
{
    // The old files are gone before reading starts, and nothing here restores them on failure. If
    // a name occurs twice, the later entry's bytes replace the earlier ones.
    Clear();
    // A negative count is damage; a name longer than the bytes left too.
    const TPlainFilesReading reading{SReadError, false,
                                     [](TStream* AFrom) { return StreamReadWideStringWithLength(AFrom); }};
    ReadPlainFiles(AStream, reading, [&](const UnicodeString& AName, Integer ASize) { Add(AName, ASize, AStream); });
}

void TPYXSkinFiles::SaveToStream(TStream* AStream) const
{
    WritePlainFiles(AStream, PlainFilesWriting, Count(), [this](Integer AIndex) {
        TPYXSkinFile* file = GetItem(AIndex);
        return TPlainFile{file->Name(), file->FData->Memory(), file->GetSize()};
    });
}

// --- Fonts -----------------------------------------------------------------------

TPYXSkinFont::TPYXSkinFont(TStream* AStream, bool AKeepData, const UnicodeString& AFileName) : FFileName(AFileName)
{
    // The whole stream is copied, whatever its position. The system makes its own copy of the
    // font, so this buffer may go when the constructor ends.
    TMemoryStream bytes;
    AStream->SetPosition(0);
    bytes.CopyFrom(AStream, 0);
    DWORD installed = 0;
    FHandle = AddFontMemResourceEx(bytes.Memory(), DWORD(bytes.Size()), nullptr, &installed);
    bytes.SetPosition(0);
    // The family name is read only once the font is installed. Otherwise the file name serves, so
    // "Digits.ttf" becomes "Digits".
    if (!FHandle || installed == 0 || !TPYXSkinHelper::GetFontFamilyName(&bytes, FName))
        FName = WideExtractFileNameWithoutExt(AFileName);
    if (AKeepData) {
        FData = New<TMemoryStream>();
        // A count of 0 copies the whole source from its start, so it doesn't matter where reading
        // the name left the position.
        FData->CopyFrom(&bytes, 0);
    }
}

TPYXSkinFont::~TPYXSkinFont()
{
    if (FHandle)
        RemoveFontMemResourceEx(FHandle);
    Free(FData);
}

TMemoryStream* TPYXSkinFont::GetData() const
{
    if (FData)
        FData->SetPosition(0);
    return FData;
}

TPYXSkinFont* TPYXSkinFonts::Add(TStream* AStream, const UnicodeString& AFileName)
{
    auto* font = New<TPYXSkinFont>(AStream, FKeepData, AFileName);
    TNUXObjectList::Add(font);
    return font;
}

TPYXSkinFont* TPYXSkinFonts::Add(TPYXSkinFile* AFile) { return Add(AFile->GetData(), AFile->Name()); }

TPYXSkinFont* TPYXSkinFonts::Add(const UnicodeString& AFileName)
{
    // Raises EFOpenError when the file does not open.
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
    return Add(&stream, WideExtractFileName(AFileName));
}

void TPYXSkinFonts::Assign(const TPYXSkinFonts* AFonts)
{
    Clear();
    // Each font is installed again under its own handle, so the two lists can be freed
    // independently. If one font has no data, the exception leaves those before it in the list.
    for (Integer i = 0; i < AFonts->Count(); ++i) {
        TPYXSkinFont* font = AFonts->GetItem(i);
        if (!font->GetData())
            throw Exception(u"Cannot assign font, TPYXSkinFont.Data is nil");
        Add(font->GetData(), font->FileName());
    }
}

void TPYXSkinFonts::Load(TPYXSkin* ASkin)
{
    TPYXSkinFiles* files = ASkin->GetFiles();
    // Fonts are appended; those already in the list stay.
    for (Integer i = 0; i < files->Count(); ++i)
        if (WideSameText(WideExtractFileExt(files->GetItem(i)->Name()), PYXSkinFontExt))
            Add(files->GetItem(i));
}

void TPYXSkinFonts::Save(TPYXSkin* ASkin) const
{
    for (Integer i = 0; i < Count(); ++i) {
        TMemoryStream* data = GetItem(i)->GetData();
        // Fonts without kept bytes are skipped silently, unlike in Assign. A skin file of the same
        // name gets its bytes replaced.
        if (data)
            ASkin->GetFiles()->Add(GetItem(i)->FileName(), data->Size(), data);
    }
}

// --- Resources, details and the skin -------------------------------------------

TPYXSkinResources::TPYXSkinResources(Byte AImageSaveMode) : FFiles(New<TPYXSkinFiles>()), FImageSaveMode(AImageSaveMode)
{
}

TPYXSkinResources::~TPYXSkinResources() { Free(FFiles); }

void TPYXSkinResources::LoadBitmap(const UnicodeString& AName, TBitmap* ABitmap)
{
    TMemoryStream* stream;
    if (FFiles->Find(AName + PYXSkinBitmapExt, stream))
        ABitmap->LoadFromStream(stream);
    else
        ABitmap->SetSize(0, 0);
}

void TPYXSkinResources::LoadImage(const UnicodeString& AName, TNUXSkinImage* AImage)
{
    TMemoryStream* stream;
    if (FFiles->Find(AName + PYXSkinImageExt, stream))
        AImage->LoadFromStream(stream);
    else
        AImage->Clear();
}

std::unique_ptr<TNUXXMLDocument> TPYXSkinResources::LoadSchema(const UnicodeString& AName)
{
    auto document = std::make_unique<TNUXXMLDocument>();
    LoadSchema(AName, document.get());
    return document;
}

void TPYXSkinResources::LoadSchema(const UnicodeString& AName, TNUXXMLDocument* ADocument)
{
    TMemoryStream* stream;
    if (FFiles->Find(AName + PYXSkinSchemaExt, stream))
        ADocument->LoadFromStream(stream);
    else
        ADocument->Clear();
}

void TPYXSkinResources::SaveBitmap(const UnicodeString& AName, TBitmap* ABitmap)
{
    if (ABitmap->Empty())
        return;
    TMemoryStream image;
    ABitmap->SaveToStream(&image);
    // Add copies from the current position, which is at the end after saving; without the rewind
    // no bytes would be left and it would raise the read error. Encoding to a scratch stream first
    // also keeps the old file if encoding fails.
    image.SetPosition(0);
    FFiles->Add(AName + PYXSkinBitmapExt, image.Size(), &image);
}

void TPYXSkinResources::SaveImage(const UnicodeString& AName, TNUXSkinImage* AImage)
{
    // The image is written straight into the file's stream, which Add has already emptied, so a
    // failed save does not keep the old bytes. SaveSchema works the same way.
    AImage->SaveToStream(FFiles->Add(AName + PYXSkinImageExt)->GetData(), FImageSaveMode);
}

void TPYXSkinResources::SaveSchema(const UnicodeString& AName, TNUXXMLDocument* ADocument)
{
    ADocument->SaveToStream(FFiles->Add(AName + PYXSkinSchemaExt)->GetData());
}

TPYXSkinDetails::TPYXSkinDetails() : FPreview(New<TBitmap>()) {}

TPYXSkinDetails::~TPYXSkinDetails() { Free(FPreview); }

void TPYXSkinDetails::Assign(const TPYXSkinDetails* ADetails)
{
    if (!ADetails) {
        Clear();
        return;
    }
    if (ADetails == this)
        return;
    // The pixels go into this object's own bitmap, so pointers from Preview stay valid.
    FPreview->Assign(ADetails->FPreview);
    Author = ADetails->Author;
    Description = ADetails->Description;
    Name = ADetails->Name;
    Version = ADetails->Version;
}

void TPYXSkinDetails::Clear()
{
    Name.clear();
    Author.clear();
    Description.clear();
    FPreview->SetSize(0, 0);
    Version.Clear();
}

TPYXSkin::TPYXSkin() : FDetails(New<TPYXSkinDetails>()), FResources(New<TPYXSkinResources>(2)) {}

TPYXSkin::~TPYXSkin()
{
    Free(FResources);
    Free(FDetails);
}

void TPYXSkin::Clear()
{
    // Only the contents go: the details, resources and file list objects stay, and so does the
    // image save mode.
    FDetails->Clear();
    GetFiles()->Clear();
}

} // namespace v3
