/*
 * Reads older skin packages and lifts their files to a newer skin version by handing both jobs to
 * the bridge and copying its results into the skin object. On loading, a header and stream become
 * one content record, from which the details and files are filled in. On conversion, the skin's
 * files go out with the source version and the returned set takes their place. The unit's start
 * function registers the converters and formats with the skin manager.
 */
#include "version3/SkinEngine/PYX.Skins.v300.h"

#include "version3/Bridge/Bridge.Skins.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSkinFormatOVK3v2)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v1)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv33)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv32)
IMPLEMENT_CLASS(TPYXSkinFormatOVK2)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv30)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v2Converter)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v1Converter)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv33Converter)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv32Converter)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv30Converter)

namespace {

void AddFile(TPYXSkinFiles* AFiles, const TBridgeSkinFile& AFile)
{
    TPYXMappedStream data(AFile.Bytes.data(), Integer(AFile.Bytes.size()));
    AFiles->Add(AFile.Name, data.Size(), &data);
}

} // namespace

void PYXLoadOlderSkin(const TPYXSkinHeader& AHeader, TStream* AStream, TPYXSkin* ASkin)
{
    // The bridge reads the whole package before the skin is touched, so an exception here leaves
    // the skin as it was.
    TBridgeSkinContent content = LoadOlderSkin(AHeader.ID, AHeader.Version, AStream);
    TPYXSkinDetails* details = ASkin->Details();
    details->Version = TPYXSkinVersion::FromCardinal(content.Version);
    details->Name = content.Name;
    details->Author = content.Author;
    details->Description = content.Description;
    // Emptied first because a package without a preview skips the block below and would otherwise
    // keep the picture of an earlier load.
    details->Preview()->SetSize(0, 0);
    if (!content.Preview.empty()) {
        TPYXMappedStream preview(content.Preview.data(), Integer(content.Preview.size()));
        // A preview that does not decode costs the preview, not the skin.
        try {
            details->Preview()->LoadFromStream(&preview);
        } catch (const Exception&) {
            details->Preview()->SetSize(0, 0);
        }
    }
    for (const TBridgeSkinFile& file : content.Files)
        AddFile(ASkin->GetFiles(), file);
}

// The derived converters share this body and differ in Source(), which is virtual; the static
// SourceVersion() named here would give 300.5 for every one of them.
void TPYXSkinFormatOVK3v2Converter::Convert()
{
    TBridgeSkinFiles files;
    TPYXSkinFiles* skinFiles = FSkin->GetFiles();
    for (Integer i = 0; i < skinFiles->Count(); ++i) {
        const TPYXSkinFile* file = skinFiles->GetItem(i);
        // The explicit length keeps zero bytes inside binary files, where a plain character
        // pointer would stop at the first one.
        files.push_back({file->Name(), std::string(static_cast<const char*>(file->GetData()->Memory()),
                                                   size_t(file->GetSize()))});
    }
    // Converted whole before the skin changes: a failing step leaves it as
    // it was loaded.
    TBridgeSkinFiles converted = ConvertOlderSkin(Source().ToCardinal(), files);
    // Cleared so that files the conversion renamed or dropped do not remain beside the new set.
    skinFiles->Clear();
    for (const TBridgeSkinFile& file : converted)
        AddFile(skinFiles, file);
}

const TUnit PYXSkinsV300Unit{"PYX.Skins.v300",
                             [] {
                                 TPYXSkinManager* manager = SkinManager();
                                 manager->Converters().Add(ConverterClass<TPYXSkinFormatOVK3v1Converter>());
                                 manager->Converters().Add(ConverterClass<TPYXSkinFormatOVK3v2Converter>());
                                 manager->Converters().Add(ConverterClass<TPYXSkinFormatOVKPv30Converter>());
                                 manager->Converters().Add(ConverterClass<TPYXSkinFormatOVKPv32Converter>());
                                 manager->Converters().Add(ConverterClass<TPYXSkinFormatOVKPv33Converter>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVK3v1>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVK3v2>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVKPv30>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVKPv32>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVKPv33>());
                             },
                             nullptr};

} // namespace v3
