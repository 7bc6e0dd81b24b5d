/*
 * Installs the fonts a skin carries for this process and moves them between a skin's file list and
 * a font list. Whatever the source, adding ends in the TPYXSkinFont constructor, which installs
 * the font and, on request, keeps its bytes. Assign and Save work from those kept bytes, so
 * StoreFontsData has to be on before the fonts are added.
 */
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/gfx/Text.h"

IMPLEMENT_CLASS(TPYXSkinFont)
IMPLEMENT_CLASS(TPYXSkinFonts)

TPYXSkinFont::TPYXSkinFont(TStream* data, UnicodeString name, bool storeData) : FName(std::move(name))
{
    TMemoryStream content;
    // The font API needs one contiguous block. Windows keeps its own copy of it, so this one may
    // go when the constructor ends.
    StreamCopyAll(&content, data);
    DWORD installed = 0;
    if (content.Size() > 0)
        FHandle = AddFontMemResourceEx(content.Memory(), DWORD(content.Size()), nullptr, &installed);
    // With no install or no readable family name the file name stands in: "Blue.ttf" is shown as
    // "Blue".
    if (!FHandle || installed == 0 || !ReadTrueTypeFamilyName(&content, FDisplayName))
        FDisplayName = WideExtractFileNameWithoutExt(FName);
    if (storeData) {
        FData = New<TMemoryStream>();
        FData->SetSize(content.Size());
        content.SetPosition(0);
        if (content.Read(FData->Memory(), content.Size()) != content.Size())
            throw EWriteError(SWriteError);
    }
}

TPYXSkinFont::~TPYXSkinFont()
{
    if (FHandle)
        RemoveFontMemResourceEx(FHandle);
    Free(FData);
}

TMemoryStream* TPYXSkinFont::Data() const
{
    // Rewound on each call, so a reader starts at the first byte; the font still owns the stream.
    if (FData)
        FData->SetPosition(0);
    return FData;
}

TPYXSkinFont* TPYXSkinFonts::Add(TStream* stream, const UnicodeString& name)
{
    auto* font = New<TPYXSkinFont>(stream, name, StoreFontsData);
    TNUXObjectList<TPYXSkinFont>::Add(font);
    return font;
}

TPYXSkinFont* TPYXSkinFonts::Add(TPYXSkinFile* file) { return Add(file->Data()->Stream(), file->Name()); }

TPYXSkinFont* TPYXSkinFonts::Add(const UnicodeString& fileName)
{
    std::unique_ptr<TNUXBufferedFileStream> stream = OpenBufferedFileForReading(fileName);
    return Add(stream.get(), WideExtractFileName(fileName));
}

void TPYXSkinFonts::Assign(const TPYXSkinFonts* source)
{
    Clear();
    for (TPYXSkinFont* font : *source) {
        if (!font->Data())
            throw Exception(u"Cannot assign font, TPYXSkinFont.Data is nil");
        Add(font->Data(), font->Name());
    }
}

void TPYXSkinFonts::Load(TPYXSkin* skin)
{
    for (TPYXSkinFile* file : *skin->Files())
        if (WideIsMaskListContainsExt(u"*.ttf;", WideExtractFileExt(file->Name())))
            Add(file);
}

void TPYXSkinFonts::Save(TPYXSkin* skin)
{
    // Fonts added without kept bytes are skipped here, where Assign throws for them.
    for (TPYXSkinFont* font : *this)
        if (TMemoryStream* data = font->Data())
            skin->Files()->Add(font->Name(), data->Size(), data);
}
