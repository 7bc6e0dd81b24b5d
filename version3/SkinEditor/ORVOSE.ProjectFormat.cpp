/*
 * Reads and writes the editor's project files as a skin document with plain contents. Loading
 * takes the skin version, checks the CRC, then reads the details block and the file list; the base
 * class fixes that sequence and the version classes replace single steps of it. Version 1 fills
 * the details from files inside the skin, version 2 uses a fixed skin version, and version 3
 * stores the version and can also save. Saving mirrors the loading order, so a change to one side
 * needs the same change on the other.
 */
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"

#include <utility>

#include "Common/Common.ProjectLayout.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "version3/Bridge/Bridge.Skins.h"
#include "version3/NUX/NUX.StreamUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEProjectFormatOVK3)
IMPLEMENT_CLASS(TORVOSEProjectFormatOVK3v1)
IMPLEMENT_CLASS(TORVOSEProjectFormatOVK3v2)
IMPLEMENT_CLASS(TORVOSEProjectFormatOVK3v3)
IMPLEMENT_CLASS(TORVOSEProjectFormat)

namespace {

const char16_t SStreamReadError[] = u"Stream read error";
const char16_t SStreamWriteError[] = u"Stream write error";
const char16_t SDetailsTooLong[] = u"The skin's details are too long to be saved: shorten the %s";
// The size the package writer fits a preview into.
constexpr Integer PreviewWidth = 120, PreviewHeight = 90;
const char16_t SPreviewTooLarge[] = u"The skin's details are too long to be saved: the Preview is too large";

Cardinal ReadCardinal(TStream* AStream)
{
    Cardinal value;
    StreamReadBuffer(AStream, &value, sizeof value);
    return value;
}

} // namespace

// --- All versions --------------------------------------------------------------

void TORVOSEProjectFormatOVK3::Load(TStream* AStream, TPYXSkin* ASkin) const
{
    // The limit is on the whole stream, header included, and exactly 1 GiB (1,073,741,824 bytes)
    // still passes.
    if (AStream->Size() > MaxFileSize)
        throw EReadError(Format(u"%s.Load fails: the project is larger than 1 GiB", {ClassName()}));
    // Has to come before the CRC check: version 3 stores this field between the header and the
    // CRC, while versions 1 and 2 answer with a constant and leave the stream where it is.
    ASkin->Details()->Version = ReadSkinVersion(AStream);
    CheckProjectCrc(AStream, SStreamReadError);
    LoadDetailsBlock(AStream, ASkin->Details(), 0);
    LoadContent(AStream, ASkin);
}

// Holds for each project version, as none of them overrides it; a caller that wants the details
// alone has to load the whole project.
void TORVOSEProjectFormatOVK3::LoadDetails(TStream* AStream, TPYXSkinDetails* ADetails) const
{
    throw ENotSupportedException(ClassName() + u".LoadDetails");
}

void TORVOSEProjectFormatOVK3::LoadContent(TStream* AStream, TPYXSkin* ASkin) const
{
    // Texts read as far as the data goes, where version 4 reads names whole.
    const TPlainFilesReading reading{SStreamReadError, false, ReadForgivingProjectText};
    // The callback's Add takes the file's bytes straight from the stream, so it has to consume
    // exactly ASize of them for the next entry to be found.
    ReadPlainFiles(AStream, reading,
                   [&](const UnicodeString& AName, Integer ASize) { ASkin->GetFiles()->Add(AName, ASize, AStream); });
}

void TORVOSEProjectFormatOVK3::SaveContent(TStream* AStream, TPYXSkin* ASkin) const
{
    ASkin->GetFiles()->SaveToStream(AStream);
}

void TORVOSEProjectFormatOVK3::LoadDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal) const
{
    // The cast makes an oversized count negative: a stored 0xFFFFFFFF becomes -1 and is refused by
    // the range check.
    const Integer length = Integer(ReadCardinal(AStream));
    if (length < MinDetailsSize || length > MaxDetailsSize)
        throw Exception(ClassName() + u".DetailsLoad fails");
    if (length > StreamBytesLeft(AStream))
        throw EReadError(SStreamReadError);
    // Parsing a separate copy keeps an overlong text from running on into the file list. It also
    // leaves AStream right after the block, whatever padding or unread bytes the block ends with.
    TMemoryStream block;
    block.SetSize(length);
    StreamReadBuffer(AStream, block.Memory(), length);
    ADetails->Name = ReadForgivingProjectText(&block);
    ADetails->Author = ReadForgivingProjectText(&block);
    ADetails->Description = ReadForgivingProjectText(&block);
    Byte hasPreview;
    StreamReadBuffer(&block, &hasPreview, 1);
    if (!hasPreview)
        return;
    // A damaged picture costs the preview and not the project; emptying it drops whatever was half
    // read.
    try {
        ADetails->Preview()->LoadFromStream(&block);
    } catch (const Exception&) {
        ADetails->Preview()->SetSize(0, 0);
    }
}

void TORVOSEProjectFormatOVK3::SaveDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal) const
{
    const std::pair<const char16_t*, const UnicodeString*> texts[] = {
        {u"Name", &ADetails->Name}, {u"Author", &ADetails->Author}, {u"Description", &ADetails->Description}};
    // The longest text is the one to shorten; each takes its count, the flag
    // one byte and the padding at least one.
    Int64 textsSize = 1 + 1;
    const std::pair<const char16_t*, const UnicodeString*>* longest = &texts[0];
    for (const auto& text : texts) {
        // Two bytes of count and two per character. Texts of 4, 3 and 10 characters give 2 + 10 +
        // 8 + 22 = 42.
        textsSize += 2 + 2 * Int64(text.second->size());
        // Strictly longer, so on a tie the earlier field is the one named in the error.
        if (text.second->size() > longest->second->size())
            longest = &text;
    }
    if (textsSize > MaxDetailsSize)
        throw EWriteError(Format(SDetailsTooLong, {longest->first}));

    TMemoryStream block;
    for (const auto& text : texts)
        StreamWriteWideStringWithLength(&block, *text.second);
    const bool hasPreview = !ADetails->Preview()->Empty();
    const Byte flag = hasPreview ? 1 : 0;
    StreamWriteBuffer(&block, &flag, 1);
    // One larger than a package's is fitted as the package writer fits it;
    // a smaller one keeps its bytes.
    TBitmap* preview = ADetails->Preview();
    // 120 x 90 itself is written as it is; 121 x 50 is already fitted, since one side over is
    // enough.
    if (hasPreview && (preview->Width() > PreviewWidth || preview->Height() > PreviewHeight))
        SaveFittedPreviewToStream(preview, &block);
    else if (hasPreview)
        preview->SaveToStream(&block);
    // Adds one to four zeros: 41 bytes get three, and 40, though already a multiple of four, get
    // four.
    StreamWriteZeros(&block, Integer(4 - block.Size() % 4));
    // Measured on the finished block, as the picture's size is known only once it has been
    // written.
    if (block.Size() > MaxDetailsSize)
        throw EWriteError(SPreviewTooLarge);

    const Cardinal length = Cardinal(block.Size());
    StreamWriteBuffer(AStream, &length, sizeof length);
    StreamWriteBuffer(AStream, block.Memory(), block.Size());
}

// --- Version 1 -------------------------------------------------------------------

void TORVOSEProjectFormatOVK3v1::LoadContent(TStream* AStream, TPYXSkin* ASkin) const
{
    // The files come first because the details of this version are taken from them.
    TORVOSEProjectFormatOVK3::LoadContent(AStream, ASkin);
    TBridgeSkinFiles files;
    for (const char16_t* name : {u"Info.txt", u"Preview.bmp", u"Main.ini"}) {
        TMemoryStream* data;
        // The explicit size keeps zero bytes inside the picture data; a file that is absent is
        // simply left out.
        if (ASkin->GetFiles()->Find(name, data))
            files.push_back({name, std::string(static_cast<const char*>(data->Memory()), size_t(data->Size()))});
    }
    TPYXSkinDetails* details = ASkin->Details();
    // The preview is handed over as the skin's own object, while the three texts are copies and
    // are assigned back below.
    TBridgeSkinDetails legacy{details->Name, details->Author, details->Description, details->Preview()};
    FillDetailsFromLegacyFiles(files, legacy);
    details->Name = legacy.Name;
    details->Author = legacy.Author;
    details->Description = legacy.Description;
}

// --- Version 3 -------------------------------------------------------------------

TPYXSkinVersion TORVOSEProjectFormatOVK3v3::ReadSkinVersion(TStream* AStream) const
{
    return TPYXSkinVersion::FromCardinal(ReadCardinal(AStream));
}

void TORVOSEProjectFormatOVK3v3::Save(TStream* AStream, TPYXSkin* ASkin) const
{
    // Details the reader would refuse fail here, before the stream is touched.
    TMemoryStream details;
    SaveDetailsBlock(&details, ASkin->Details(), 0);
    const TPYXSkinHeader header = Header();
    StreamWriteBuffer(AStream, &header, sizeof header);
    const Cardinal version = ASkin->Details()->Version.ToCardinal();
    StreamWriteBuffer(AStream, &version, sizeof version);
    // The version is already written, so the CRC does not cover it; what follows up to
    // EndProjectCrc is covered.
    const Int64 start = BeginProjectCrc(AStream, SStreamWriteError);
    StreamWriteBuffer(AStream, details.Memory(), details.Size());
    SaveContent(AStream, ASkin);
    EndProjectCrc(AStream, start, SStreamWriteError);
}

// TORVOSEProjectFormat is not listed: the files it saves carry the version 3 header, which the
// third class reads.
void RegisterProjectFormats(TPYXSkinFormatList& AFormats)
{
    AFormats.Add(FormatClass<TORVOSEProjectFormatOVK3v1>());
    AFormats.Add(FormatClass<TORVOSEProjectFormatOVK3v2>());
    AFormats.Add(FormatClass<TORVOSEProjectFormatOVK3v3>());
}

} // namespace v3
