/*
 * Lets a test feed image code any dimensions or a failing size query, since GetSize answers with
 * whatever the constructor was given, while loading, saving, cloning and resizing are all refused
 * with E_NOTIMPL.
 */
#pragma once
// A plug-in image that tells any size (or fails to) and counts its draws.
#include "Core/ORVO.Core.Services.Adapters.Images.h"

class TSizedImage : public TComObject<IORVOImage> {
public:
    TSizedImage(Integer width, Integer height, HRESULT sizeResult = S_OK)
        : FWidth(width), FHeight(height), FSizeResult(sizeResult)
    {
    }
    HRESULT LoadFromFile(IORVOString*) override { return E_NOTIMPL; }
    HRESULT LoadFromStream(IORVOStream*) override { return E_NOTIMPL; }
    HRESULT SaveToFile(IORVOString*, Integer) override { return E_NOTIMPL; }
    HRESULT SaveToStream(IORVOStream*, Integer) override { return E_NOTIMPL; }
    Integer GetFormatID() override { return 0; }
    HRESULT GetSize(Integer* AWidth, Integer* AHeight) override
    {
        *AWidth = FWidth;
        *AHeight = FHeight;
        // Both sizes are already written even when this is a failure code, so a caller that
        // ignores the result still sees them.
        return FSizeResult;
    }
    HRESULT Clone(IORVOImage**) override { return E_NOTIMPL; }
    HRESULT Draw(HDC, const TRect&, Integer, IUnknown*) override { return ++Draws, S_OK; }
    HRESULT Resize(Integer, Integer) override { return E_NOTIMPL; }
    int Draws = 0;

private:
    Integer FWidth, FHeight;
    HRESULT FSizeResult;
};
