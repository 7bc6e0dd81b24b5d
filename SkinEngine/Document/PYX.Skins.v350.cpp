/*
 * Reads the version 3 skin packages, which can be loaded but not written, and registers their
 * formats together with the two converters that bring such a skin from 350.0 to 400.0. Loading
 * inflates the whole content into memory first and then passes it to the file table reader
 * inherited from the version 4 format.
 */
#include "SkinEngine/Document/PYX.Skins.v350.h"

#include "SkinEngine/Document/PYX.Skins.v350.Converters.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVK3v6)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v5)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v3)

void TPYXSkinFormatOVK3v6::Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    throw ENotSupportedException(u"TPYXSkinFormatOVK3v6.Save");
}

void TPYXSkinFormatOVK3v6::LoadContent(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress,
                                       const Cardinal* key) const
{
    TPYXTwoStageProgress progress(onProgress);
    // Version 3 stores no size ahead of the packed data, so 0 is passed and nothing is read first;
    // reading four bytes here would swallow the start of the packed data.
    std::unique_ptr<TMemoryStream> content = InflateStreamScrambled(stream, key, 0, PackingProgress(progress.NextStage()));
    LoadFiles(content.get(), skin, progress.NextStage());
}

const TUnit PYXSkinsV350Unit{"PYX.Skins.v350",
                             [] {
                                 TPYXSkinConverterList* converters = SkinManager()->Converters();
                                 converters->Add(ConverterClass<TPYXSkinFormatOVK3v5Converter>());
                                 converters->Add(ConverterClass<TPYXSkinFormatOVK3v6Converter>());
                                 TPYXSkinFormatList* formats = SkinManager()->Formats();
                                 formats->Add(FormatClass<TPYXSkinFormatOVK3v3>());
                                 formats->Add(FormatClass<TPYXSkinFormatOVK3v5>());
                                 formats->Add(FormatClass<TPYXSkinFormatOVK3v6>());
                             },
                             nullptr};
