/*
 * Reads two layouts of INI skin packages into a TPYXSkin and registers the related formats and
 * converters. In one, a version and a 4-byte key precede the content; in the other, a fixed header
 * precedes a packed body of named files, which may come with a list of aliases. Both loaders fill
 * the skin's files first and then take its details from them. The reads follow the order of the
 * stream, so they cannot be rearranged.
 */
#include "SkinEngine/Document/PYX.Skins.v300.h"

#include <cstring>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Document/PYX.Skins.v300.Converters.h"
#include "platform/os/CodePages.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVK3v2)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v1)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv33)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv32)
IMPLEMENT_CLASS(TPYXSkinFormatOVK2)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv30)

namespace {

const char16_t* LinksFileName = u"links.system";

// A zero-terminated ANSI field, or all of it.
std::string_view FieldText(const char* field, size_t size) { return {field, strnlen(field, size)}; }

} // namespace

// --- Scrambled early packages ----------------------------------------------------

void TPYXSkinFormatOVK3v2::Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    skin->Details()->SetVersion(ReadSkinVersion(stream));
    Cardinal key;
    StreamReadBuffer(stream, &key, 4);
    LoadContent(stream, skin, onProgress, &key);
    // Works on the loaded files, so it must follow LoadContent.
    LoadSkinDetailsFromContent(skin);
}

// A missing file leaves its details as they were. Main.ini, when present, sets both author and
// name, to empty text if the keys are absent.
void TPYXSkinFormatOVK3v2::LoadSkinDetailsFromContent(TPYXSkin* skin)
{
    TPYXSkinDetails* details = skin->Details();
    TMemoryStream* stream;
    if (skin->Files()->Find(u"Info.txt", stream)) {
        UnicodeString text;
        StreamReadText(stream, nullptr, text);
        details->SetDescription(text);
    }
    if (skin->Files()->Find(u"Preview.bmp", stream)) {
        // A damaged preview costs the preview, not the skin.
        try {
            details->Preview()->LoadFromStream(stream);
        } catch (const std::exception&) {
            // Drops whatever part of the picture had been read before the exception.
            details->Preview()->SetSize(0, 0);
        }
    }
    if (skin->Files()->Find(u"Main.ini", stream)) {
        TPYXObjectPtr<TNUXIniFile> ini(New<TNUXIniFile>());
        ini->LoadFromStream(stream);
        details->SetAuthor(ini->ReadString(u"FILE", u"Author", {}));
        details->SetName(ini->ReadString(u"FILE", u"SkinName", {}));
    }
}

void TPYXSkinFormatOVKPv33::LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    skin->Files()->ReadEntries(stream);
}

// --- The 76-byte header ------------------------------------------------------------

UnicodeString TPYXSkinFormatOVK2::ConvertFileName(std::string_view name)
{
    // Used for packed names and link records alike, so that the two match: PlayBtn_skin.bmp
    // becomes PlayBtn.bmp in both.
    return WideReplace(AnsiToWideStringCP(name, DefaultSystemCodePage()), u"_skin", u"", false, false);
}

AnsiString TPYXSkinFormatOVK2::ReadFileName(TStream* stream) const
{
    // One length byte precedes the text, so a name has 0 to 255 bytes and no closing zero.
    Byte length;
    StreamReadBuffer(stream, &length, 1);
    AnsiString name(length, '\0');
    StreamReadBuffer(stream, name.data(), length);
    return name;
}

void TPYXSkinFormatOVK2::Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    skin->Details()->SetVersion(SkinVersion());
    char header[HeaderRestSize];
    StreamReadBuffer(stream, header, HeaderRestSize);
    const char* name = header;
    const char* author = header + 32;
    Integer count;
    // The file count is the last 4 bytes of the header. It is copied out because the char buffer
    // need not be aligned for an Integer. Zero or less means no files are read.
    std::memcpy(&count, header + HeaderRestSize - 4, 4);

    std::unique_ptr<TMemoryStream> body = InflateStreamScrambled(stream, nullptr, 0, PackingProgress(onProgress));
    TPYXSkinFiles* files = skin->Files();
    for (Integer i = 0; i < count; ++i) {
        UnicodeString fileName = ConvertFileName(ReadFileName(body.get()));
        Cardinal size;
        StreamReadBuffer(body.get(), &size, 4);
        files->Add(fileName, size, body.get());
    }
    body.reset();
    // Done before the details are read, so Info.txt, Preview.bmp or Main.ini may itself be an
    // alias.
    ResolveLinks(files);

    TPYXSkinFormatOVK3v2::LoadSkinDetailsFromContent(skin);
    // The header wins over Main.ini, which is why this follows the content details. An empty field
    // keeps the value from Main.ini.
    if (author[0])
        skin->Details()->SetAuthor(AnsiToWideString(FieldText(author, 32)));
    if (name[0])
        skin->Details()->SetName(AnsiToWideString(FieldText(name, 32)));
}

void TPYXSkinFormatOVK2::ResolveLinks(TPYXSkinFiles* files)
{
    TPYXSkinFile* links;
    if (!files->Find(LinksFileName, links))
        return;
    // The records stay readable while aliases replace files.
    TComPtr<IPYXSkinFileData> records = links->Data();
    // Taken out before the loop, so no record can use the list itself as its target.
    files->Remove(links);
    TMemoryStream* stream = records->Stream();
    // Whole records alone are counted; a shorter tail is ignored.
    Int64 count = records->Size() / LinkRecordSize;
    for (Int64 i = 0; i < count; ++i) {
        char record[LinkRecordSize];
        StreamReadBuffer(stream, record, LinkRecordSize);
        UnicodeString alias = ConvertFileName(FieldText(record, 32));
        UnicodeString target = ConvertFileName(FieldText(record + 32, 32));
        TPYXSkinFile* targetFile;
        // With no target the record is skipped, and an existing file under the alias name stays.
        if (!files->Find(target, targetFile))
            continue;
        // Shared, and taken before the alias goes: an alias may name its target.
        TComPtr<IPYXSkinFileData> data = targetFile->Data();
        files->Remove(alias);
        // Added at once, so a later record can name this alias as its target: B for A, then C for
        // B, works in that order.
        files->Add(alias)->SetData(data);
    }
    // An alias may have brought this name back during the loop.
    files->Remove(LinksFileName);
}

const TUnit PYXSkinsV300Unit{"PYX.Skins.v300",
                             [] {
                                 // The five converters and five formats are entered by class in
                                 // the skin manager's two lists.
                                 TPYXSkinConverterList* converters = SkinManager()->Converters();
                                 converters->Add(ConverterClass<TPYXSkinFormatOVK3v1Converter>());
                                 converters->Add(ConverterClass<TPYXSkinFormatOVK3v2Converter>());
                                 converters->Add(ConverterClass<TPYXSkinFormatOVKPv30Converter>());
                                 converters->Add(ConverterClass<TPYXSkinFormatOVKPv32Converter>());
                                 converters->Add(ConverterClass<TPYXSkinFormatOVKPv33Converter>());
                                 TPYXSkinFormatList* formats = SkinManager()->Formats();
                                 formats->Add(FormatClass<TPYXSkinFormatOVK3v1>());
                                 formats->Add(FormatClass<TPYXSkinFormatOVK3v2>());
                                 formats->Add(FormatClass<TPYXSkinFormatOVKPv30>());
                                 formats->Add(FormatClass<TPYXSkinFormatOVKPv32>());
                                 formats->Add(FormatClass<TPYXSkinFormatOVKPv33>());
                             },
                             nullptr};
