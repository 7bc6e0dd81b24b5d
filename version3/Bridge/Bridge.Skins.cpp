/*
 * Reads and converts skins of older formats with ORVOSE's readers and converters, and hands the
 * results back as plain texts and named byte strings. LoadOlderSkin picks a reader by the header
 * and returns the details, the files and the skin's version; ConvertOlderSkin takes such a version
 * and files, runs the matching converter and rewrites the pictures this generation could not read.
 * Filling in details from loose legacy files is a separate path. While an ORVOSE reader or
 * converter runs, the shared default code page is switched and afterwards put back.
 */
#include "version3/Bridge/Bridge.Skins.h"

#include <cstring>

#include "Common/Common.Formats.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "SkinEngine/Document/PYX.Skins.v300.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

namespace {

// ORVOSE's classes are public; the bridge calls them directly, so no
// version 4 skin manager is made and nothing of this generation is
// registered there.
const TPYXSkinFormatClass OlderFormats[] = {
    FormatClass<TPYXSkinFormatOVK3v1>(),  FormatClass<TPYXSkinFormatOVK3v2>(),  FormatClass<TPYXSkinFormatOVKPv30>(),
    FormatClass<TPYXSkinFormatOVKPv32>(), FormatClass<TPYXSkinFormatOVKPv33>(), FormatClass<TPYXSkinFormatOVKPv3>(),
    FormatClass<TPYXSkinFormatOVKPv2>(),
};

// ORVOSE's readers take texts without a signature in ORVOSE's code page:
// while one reads for this program, that is the page its language chose.
class TThisProgramsCodePage {
public:
    // One exchange sets this program's page and yields the previous one, which the destructor
    // restores, also when a reader throws.
    TThisProgramsCodePage() : FSaved(::DefaultCodePage.exchange(v3::DefaultCodePage.load())) {}
    ~TThisProgramsCodePage() { ::DefaultCodePage.store(FSaved); }
    // A copy would restore the saved page a second time, possibly in the middle of another read.
    TThisProgramsCodePage(const TThisProgramsCodePage&) = delete;
    TThisProgramsCodePage& operator=(const TThisProgramsCodePage&) = delete;

private:
    Cardinal FSaved;
};

// The converter whose source version equals AVersion, which must be in the form ToCardinal gives.
// An unknown version raises and never yields nil, so callers use the result unchecked.
TPYXSkinConverterClass OlderConverter(Cardinal AVersion)
{
    const TPYXSkinConverterClass converters[] = {
        ConverterClass<TPYXSkinFormatOVK3v1Converter>(),  ConverterClass<TPYXSkinFormatOVK3v2Converter>(),
        ConverterClass<TPYXSkinFormatOVKPv30Converter>(), ConverterClass<TPYXSkinFormatOVKPv32Converter>(),
        ConverterClass<TPYXSkinFormatOVKPv33Converter>(), ConverterClass<TPYXSkinFormatOVKPv3Converter>(),
        ConverterClass<TPYXSkinFormatOVKPv2Converter>(),
    };
    const ::TPYXSkinVersion version = ::TPYXSkinVersion::FromCardinal(AVersion);
    for (TPYXSkinConverterClass converter : converters)
        if (converter->SourceVersion == version)
            return converter;
    throw EInvalidOperation(u"No converter for skin version " + IntToStr(Int64(version.TargetApplicationVersion)) +
                            u"." + IntToStr(Int64(version.FormatEdition)));
}

// Takes the length from the stream and not from a terminator, so zero bytes survive; the stream's
// position does not matter.
std::string StreamBytes(TMemoryStream* AStream)
{
    return std::string(static_cast<const char*>(AStream->Memory()), size_t(AStream->Size()));
}

// The bytes are copied, so the result stays valid after the skin and its streams are freed.
TBridgeSkinFiles FilesOf(::TPYXSkin* ASkin)
{
    TBridgeSkinFiles files;
    for (::TPYXSkinFile* file : *ASkin->Files())
        files.push_back({file->Name(), std::string(static_cast<const char*>(file->Data()->Memory()),
                                                   size_t(file->Size()))});
    return files;
}

// The signature is exactly 8 characters with no room for a terminator, hence memcmp. The size test
// comes first, so a file of 7 bytes answers False without a read past its end.
bool HasSignature(const std::string& ABytes, const char (&ASignature)[8])
{
    return ABytes.size() >= 8 && std::memcmp(ABytes.data(), ASignature, 8) == 0;
}

// The picture as the version 4 image draws it, written by this generation's
// writer: its straight pixels (with the alpha its analysis left) as the
// original bits, and only the sizing its ActualSizingMode uses, since the
// version 3 image picks tile parts first and margins second by itself.
std::string Version3ImageBytes(const std::string& ABytes)
{
    TMemoryStream in;
    in.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    // Writing left the position at the end, and the load would start there.
    in.SetPosition(0);
    ::TNUXSkinImage source;
    source.LoadFromStream(&in);
    // Keys a magenta picture first, as drawing it would.
    source.CheckBitsState(ibsUnpremultiplied);

    TNUXSkinImage target(iafOriginal);
    target.BeginUpdate();
    target.SetSize(source.Width(), source.Height());
    // The size is set first so that the target has memory for the pixels. At 4 bytes each, a 32 by
    // 16 picture copies 2048 bytes; an empty one has nothing to copy.
    if (!target.GetEmpty())
        std::memcpy(target.Bits(), source.Bits(), size_t(source.Width()) * size_t(source.Height()) * 4);
    target.SetLayout(source.Layout() == ilVertical ? mbslVertical : mbslHorizontal);
    target.SetFrameCount(source.FrameCount());
    const TNUXSkinImageSizingMode sizing = source.ActualSizingMode();
    if (sizing == ismMargins)
        target.SetMargins(source.Margins());
    if (sizing == ismTilePoint) {
        const TNUXSkinImageTilePoint& point = source.TilePoint();
        target.SetTilePoint(
            {point.Part1TileStart, point.Part1TileWidth, point.Part2TileStart, point.Part2TileWidth});
    }
    target.SetTilePointMode(source.TilePointMode() == ::tpmVertical ? v3::tpmVertical : v3::tpmHorizontal);
    // Stretch mode and hit-test mode are carried over by number, so both generations' enumerations
    // must keep the same values in the same order. Layout and tile-point mode are matched by name
    // instead.
    target.SetStretchMode(TNUXSkinImageStretch(source.StretchMode()));
    target.SetHitTestMaskMode(TNUXSkinImageHitTestMode(source.HitTestMask()));
    target.SetHitTestMaskFrameIndex(source.HitTestMaskFrameIndex());
    target.SetContentOffsets(source.ContentOffsets());
    // Closes the update bracket before the image is written out.
    target.EndUpdate();

    TMemoryStream out;
    target.SaveToStream(&out, 1);
    return StreamBytes(&out);
}

// The converters' own pictures are "NUXIMG32" streams, which this
// generation's reader would leave empty; the rest it reads as they are.
std::string HandedOverImage(const std::string& ABytes)
{
    return HasSignature(ABytes, SkinImageSignatureNUXIMG32) ? Version3ImageBytes(ABytes) : ABytes;
}

} // namespace

void SaveFittedPreviewToStream(TBitmap* ABitmap, TStream* AStream)
{
    ::PYXSaveFittedPreviewToStream(ABitmap, AStream);
}

// Runs the loader for legacy skins over a temporary skin that holds just the three files it is
// given here. Other files in AFiles are passed over, and names match without regard to case, so
// "info.TXT" counts.
void FillDetailsFromLegacyFiles(const TBridgeSkinFiles& AFiles, TBridgeSkinDetails& ADetails)
{
    const TThisProgramsCodePage codePage;
    const char16_t* const legacyFiles[] = {u"Info.txt", u"Preview.bmp", u"Main.ini"};
    TPYXObjectPtr<::TPYXSkin> skin(New<::TPYXSkin>());
    ::TPYXSkinDetails* details = skin->Details();
    // The caller's values go in first, so a text that the loader leaves alone comes back as it
    // was.
    details->SetName(ADetails.Name);
    details->SetAuthor(ADetails.Author);
    details->SetDescription(ADetails.Description);
    for (const TBridgeSkinFile& file : AFiles)
        for (const char16_t* name : legacyFiles)
            if (SameText(file.Name, name))
                skin->Files()->Add(file.Name)->Data()->Stream()->WriteBuffer(file.Bytes.data(),
                                                                              Int64(file.Bytes.size()));
    TMemoryStream* preview;
    // Asked before the loader runs, so the answer is about the files handed in. Only the result
    // counts; the stream is merely the required out parameter.
    const bool hasPreview = skin->Files()->Find(u"Preview.bmp", preview);
    TPYXSkinFormatOVK3v2::LoadSkinDetailsFromContent(skin.get());
    ADetails.Name = details->Name();
    ADetails.Author = details->Author();
    ADetails.Description = details->Description();
    // Without a Preview.bmp the caller's picture stays untouched.
    if (hasPreview)
        ADetails.Preview->Assign(details->Preview());
}

TBridgeSkinContent LoadOlderSkin(const char (&AID)[4], Byte AVersion, TStream* AStream)
{
    TPYXSkinHeader header;
    std::memcpy(header.ID, AID, 4);
    header.Version = AVersion;
    TPYXSkinFormatClass format = nullptr;
    // The first format that accepts the header wins, as later ones are no longer compared once
    // format is set. The order of OlderFormats therefore matters wherever two could accept the
    // same header.
    for (TPYXSkinFormatClass candidate : OlderFormats)
        if (!format && candidate->Header().Compare(header))
            format = candidate;
    // Raised before anything is read, so AStream is still where the caller left it.
    if (!format)
        throw EInvalidOperation(u"No older skin format " + header.ToString());

    const TThisProgramsCodePage codePage;
    TPYXObjectPtr<::TPYXSkin> skin(New<::TPYXSkin>());
    format->Load(AStream, skin.get(), {});
    ::TPYXSkinDetails* details = skin->Details();
    TBridgeSkinContent content;
    // The version the reader stored in the skin, not the AVersion byte of the header;
    // ConvertOlderSkin expects this form.
    content.Version = details->Version().ToCardinal();
    content.Name = details->Name();
    content.Author = details->Author();
    content.Description = details->Description();
    // A skin without a picture leaves content.Preview as an empty string.
    if (!details->Preview()->Empty()) {
        TMemoryStream preview;
        details->Preview()->SaveToStream(&preview);
        content.Preview = StreamBytes(&preview);
    }
    content.Files = FilesOf(skin.get());
    return content;
}

TBridgeSkinFiles ConvertOlderSkin(Cardinal AVersion, const TBridgeSkinFiles& AFiles)
{
    // Looked up first, so an unknown version raises before a skin is built or the code page
    // changes.
    TPYXSkinConverterClass converterClass = OlderConverter(AVersion);
    const TThisProgramsCodePage codePage;
    TPYXObjectPtr<::TPYXSkin> skin(New<::TPYXSkin>());
    // The skin is rebuilt from bare files, which do not carry the version, so it is set from the
    // converter.
    skin->Details()->SetVersion(converterClass->SourceVersion);
    for (const TBridgeSkinFile& file : AFiles)
        skin->Files()->Add(file.Name)->Data()->Stream()->WriteBuffer(file.Bytes.data(), Int64(file.Bytes.size()));
    // Made for the skin, the converter renames ".raviv" to ".img" at once.
    converterClass->Create(skin.get())->Convert();

    // Collected after the conversion, so files the converter added, renamed or removed are
    // reflected in the result.
    TBridgeSkinFiles files = FilesOf(skin.get());
    for (TBridgeSkinFile& file : files)
        if (SameText(ExtractFileExt(file.Name), u".img")) {
            // Every ".img" file gets this generation's extension, including those whose bytes
            // HandedOverImage returns unchanged; files with other extensions keep both name and
            // bytes.
            file.Name = ChangeFileExt(file.Name, SkinImageExtRaviv);
            file.Bytes = HandedOverImage(file.Bytes);
        }
    return files;
}

} // namespace v3
