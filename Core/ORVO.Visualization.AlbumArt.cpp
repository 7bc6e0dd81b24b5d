/*
 * Keeps a ready-painted bitmap of the playing file's cover, so that drawing a frame is a single
 * copy. A size change or a message from the core's dispatcher repaints the bitmap through Redraw,
 * which falls back to a built-in picture. FBuffer is the state they all share: it is null before
 * the first usable size and after Finalize, and painting and drawing then do nothing.
 */
#include "Core/ORVO.Visualization.AlbumArt.h"

#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "NUX/Graphics/NUX.Graphics.h"

IMPLEMENT_CLASS(TORVOAlbumArtVisualization, [](TClassBuilder<TORVOAlbumArtVisualization>& c) {
    c.Implements<IORVOExtensionEmbeddedVisualization>();
    c.Implements<IORVOMessageHook>();
})

void TORVOAlbumArtVisualization::AfterConstruction()
{
    TNUXInterfacedObject::AfterConstruction();
    // Without a core or a dispatcher nothing is hooked, and the picture then changes only through
    // SetSize.
    if (TORVOCore* core = CoreInstance(); core && core->Dispatcher())
        core->Dispatcher()->Hook(this);
}

TORVOAlbumArtVisualization::~TORVOAlbumArtVisualization() { FreeAndNil(FBuffer); }

void TORVOAlbumArtVisualization::CoreMessage(Cardinal AMessage, Integer, void*, HRESULT&)
{
    if (AMessage == ORVO_EVENT_TRACK_FINISHED || AMessage == ORVO_EVENT_PLAYING_FILE_INFO_CHANGED)
        Redraw();
}

HRESULT TORVOAlbumArtVisualization::GetName(IORVOString** AName)
{
    if (!AName)
        return E_POINTER;
    TComPtr<IORVOString> name(New<TORVOStringAdapter>(UnicodeString(SORVOAlbumArtVisualizationName)));
    *AName = name.Detach();
    return S_OK;
}

HRESULT TORVOAlbumArtVisualization::Initialize(Integer AWidth, Integer AHeight)
{
    SetSize(AWidth, AHeight);
    return S_OK;
}

void TORVOAlbumArtVisualization::Draw(HDC DC, const TORVOVisualData*)
{
    if (FBuffer)
        BitBlt(DC, 0, 0, FBuffer->Width(), FBuffer->Height(), FBuffer->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TORVOAlbumArtVisualization::SetSize(Integer AWidth, Integer AHeight)
{
    if (!FBuffer || FBuffer->Width() != AWidth || FBuffer->Height() != AHeight) {
        // The pointer is cleared first, so a size such as 0 x 0 leaves no buffer; that is how
        // Finalize stops the painting.
        FreeAndNil(FBuffer);
        if (AWidth > 0 && AHeight > 0)
            FBuffer = New<TNUXBitmap>(AWidth, AHeight, pf32bit);
    }
    Redraw();
}

void TORVOAlbumArtVisualization::Redraw()
{
    if (!FBuffer)
        return;
    ++FRedraws;
    FBuffer->Reset();
    const TRect bounds{0, 0, FBuffer->Width(), FBuffer->Height()};
    TComPtr<IORVOServicePlayer> player;
    TComPtr<IORVOPropertyList> info;
    IORVOPropertyList* infoPtr = nullptr;
    void* imagePtr = nullptr;
    TComPtr<IORVOImage> image;
    // A failure anywhere along this chain leaves image empty and leads to the default picture.
    if (TORVOCore* core = CoreInstance(); core && Supports(static_cast<IORVOCore*>(core), player) &&
                                          Succeeded(player->GetPlayingFileInfo(&infoPtr)) && infoPtr) {
        info.Attach(infoPtr);
        if (Succeeded(info->GetValueAsObject(ORVO_FILEINFO_ALBUMART, IORVOImage::IID, &imagePtr)) && imagePtr)
            image.Attach(static_cast<IORVOImage*>(imagePtr));
    }
    // A cover that fails to draw also falls through to the default picture.
    if (image && Succeeded(image->Draw(FBuffer->Canvas()->Handle(), bounds, 1, nullptr)))
        return;
    TNUXSkinImage* picture = New<TNUXSkinImage>();
    try {
        picture->LoadFromImageResource(HInstance, u"DEFAULT-ALBUMART", RT_BITMAP);
        picture->SetStretchMode(isCenter);
        picture->SetMargins(TRect{4, 4, 4, 4});
        picture->Draw(FBuffer->Canvas()->Handle(), bounds, 0, Byte(255));
    } catch (...) {
        // The picture is held by a plain pointer, so it is freed here before the exception travels
        // on.
        Free(picture);
        throw;
    }
    Free(picture);
}
