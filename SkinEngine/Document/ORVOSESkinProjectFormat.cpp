#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"

#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "SkinEngine/Document/PYX.Skins.v260.h"

IMPLEMENT_CLASS(TORVOSEProjectFormatOVK4)
IMPLEMENT_CLASS(TORVOSEProjectFormatOVK3v3)
IMPLEMENT_CLASS(TORVOSEProjectFormatOVK3v2)
IMPLEMENT_CLASS(TORVOSEProjectFormatOVK3v1)
IMPLEMENT_CLASS(TORVOSEProjectFormat)

namespace {

// The CRC32 from the stream's position to its end.
Cardinal CalculateCRC(TStream* stream, const TNUXProgressEvent& onProgress)
{
    TNUXHashCRC32::TState state;
    TNUXHashCRC32::Initialize(state);
    TNUXHashCRC32::Update(state, stream, onProgress);
    return state.Value;
}

// A name count and a size.
constexpr Int64 MinProjectEntrySize = 2 + 4;

} // namespace

void TORVOSEProjectFormatOVK4::Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    TPYXTwoStageProgress progress(onProgress);
    skin->Details()->SetVersion(ReadSkinVersion(stream));
    Cardinal stored;
    StreamReadBuffer(stream, &stored, 4);
    Int64 start = stream->Position();
    if (CalculateCRC(stream, progress.NextStage()) != stored)
        throw Exception(u"CRC32 not matchs");
    stream->SetPosition(start);
    LoadDetailsBlock(stream, skin->Details(), nullptr);
    LoadFiles(stream, skin, progress.NextStage());
}

void TORVOSEProjectFormatOVK4::LoadDetails(TStream* stream, TPYXSkinDetails* details) const
{
    throw ENotSupportedException(ClassName() + u".LoadDetails");
}

void TORVOSEProjectFormatOVK4::Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    TPYXTwoStageProgress progress(onProgress);
    TPYXSkinHeader header = Header();
    StreamWriteBuffer(stream, &header, sizeof header);
    Cardinal version = skin->Details()->Version().ToCardinal();
    StreamWriteBuffer(stream, &version, 4);
    StreamWriteZeros(stream, 4);
    Int64 start = stream->Position();
    SaveDetailsBlock(stream, skin->Details(), nullptr);
    SaveFiles(stream, skin, progress.NextStage());
    stream->SetPosition(start);
    Cardinal crc = CalculateCRC(stream, progress.NextStage());
    stream->SetPosition(start - 4);
    StreamWriteBuffer(stream, &crc, 4);
    stream->Seek(0, soEnd);
}

void TORVOSEProjectFormatOVK4::LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    Integer count;
    StreamReadBuffer(stream, &count, 4);
    if (count > 0 && Int64(count) * MinProjectEntrySize > stream->Size() - stream->Position())
        throw EReadError(SReadError);
    for (Integer i = 0; i < count; ++i) {
        UnicodeString name = StreamReadWideStringWithLength(stream);
        Integer size;
        StreamReadBuffer(stream, &size, 4);
        skin->Files()->Add(name, size, stream);
        CallProgressEvent(nullptr, onProgress, i + 1, count);
    }
}

void TORVOSEProjectFormatOVK4::SaveFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    TPYXSkinFiles* files = skin->Files();
    Integer count = files->Count();
    StreamWriteBuffer(stream, &count, 4);
    for (Integer i = 0; i < count; ++i) {
        TPYXSkinFile* file = files->GetItem(i);
        StreamWriteWideStringWithLength(stream, file->Name());
        Integer size = file->Size();
        StreamWriteBuffer(stream, &size, 4);
        StreamWriteBuffer(stream, file->Data()->Memory(), size);
        CallProgressEvent(nullptr, onProgress, i + 1, count);
    }
}

void TORVOSEProjectFormatOVK3v1::LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    TORVOSEProjectFormatOVK3v2::LoadFiles(stream, skin, onProgress);
    TPYXSkinFormatOVK3v2::LoadSkinDetailsFromContent(skin);
}

void RegisterEditorSkinFormats(TPYXSkinFormatList* formats)
{
    formats->Clear();
    formats->Add(FormatClass<TORVOSEProjectFormatOVK4>());
    formats->Add(FormatClass<TORVOSEProjectFormatOVK3v1>());
    formats->Add(FormatClass<TORVOSEProjectFormatOVK3v2>());
    formats->Add(FormatClass<TORVOSEProjectFormatOVK3v3>());
    formats->Add(FormatClass<TPYXSkinFormatOVKPv3>());
    formats->Add(FormatClass<TPYXSkinFormatOVKPv2>());
}

bool PickTextureImageFile(TNUXSkinImage* AImage, HWND AOwner)
{
    TPYXObjectPtr<TNUXFileDialog> dialog(New<TNUXFileDialog>(nullptr));
    dialog->SetFilter(u"All Textures (*.bmp;*.png;*.jpg;*.gif)|*.bmp;*.png;*.jpg;*.gif;");
    dialog->SetOptions(dialog->Options() | TNUXFileDialogOptions{ofFileMustExist});
    if (!dialog->Execute(false, AOwner))
        return false;
    AImage->LoadFromImageFile(dialog->FileName());
    return true;
}
