/*
 * Reads and writes editor project files and sets up which skin formats the editor knows. Load and
 * Save mirror each other: version, checksum, details block, file container. The older generations
 * inherit this sequence and vary it by overriding steps such as ReadSkinVersion, LoadDetailsBlock
 * or LoadFiles. Progress is split into two stages, one for the checksum pass and one for the
 * files. A separate routine lets the user pick a picture for a texture.
 */
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"

#include "Common/Common.ProjectLayout.h"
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

TProjectCrcProgress CrcProgress(const TNUXProgressEvent& onProgress)
{
    // The event is captured by copy, so the callback does not depend on how long the stage passed
    // in by Load or Save lives.
    return [onProgress](Int64 position, Int64 size) { CallProgressEvent(nullptr, onProgress, position, size); };
}

TPlainFilesProgress FilesProgress(const TNUXProgressEvent& onProgress)
{
    return [onProgress](Integer done, Integer count) { CallProgressEvent(nullptr, onProgress, done, count); };
}

} // namespace

void TORVOSEProjectFormatOVK4::Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    TPYXTwoStageProgress progress(onProgress);
    // The header is not read here, so the stream must already stand behind it. ReadSkinVersion is
    // virtual: the two oldest generations return a fixed version and consume nothing, which puts
    // their checksum directly after the header.
    skin->Details()->SetVersion(ReadSkinVersion(stream));
    CheckProjectCrc(stream, SReadError, CrcProgress(progress.NextStage()));
    // A null key goes with the block being stored in clear; Save passes the same.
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
    // Begun after the header and version, so neither is covered by the checksum. The returned
    // start must reach EndProjectCrc unchanged.
    const Int64 start = BeginProjectCrc(stream, SWriteError);
    SaveDetailsBlock(stream, skin->Details(), nullptr);
    SaveFiles(stream, skin, progress.NextStage());
    // Has to come last: the checksum stands ahead of the data it covers and is known only once the
    // details and files are written. That makes it the second progress stage here, but the first
    // in Load.
    EndProjectCrc(stream, start, SWriteError, CrcProgress(progress.NextStage()));
}

void TORVOSEProjectFormatOVK4::LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    skin->Files()->ReadEntries(stream, FilesProgress(onProgress));
}

void TORVOSEProjectFormatOVK4::SaveFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    skin->Files()->SaveToStream(stream, FilesProgress(onProgress));
}

void TORVOSEProjectFormatOVK3v1::LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    // The files must be in the skin first, because this generation's LoadDetailsBlock is empty and
    // the details are then taken from those files.
    TORVOSEProjectFormatOVK3v2::LoadFiles(stream, skin, onProgress);
    TPYXSkinFormatOVK3v2::LoadSkinDetailsFromContent(skin);
}

void RegisterEditorSkinFormats(TPYXSkinFormatList* formats)
{
    // TORVOSEProjectFormat is not added: it inherits its extension and header from
    // TORVOSEProjectFormatOVK4, which is in the list.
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
    // Added to the dialog's existing options rather than replacing them.
    dialog->SetOptions(dialog->Options() | TNUXFileDialogOptions{ofFileMustExist});
    if (!dialog->Execute(false, AOwner))
        return false;
    AImage->LoadFromImageFile(dialog->FileName());
    return true;
}
