#pragma once
// Album art in its two native forms: a decoded image that can be drawn, and
// a container of the encoded bytes as a tag stores them; and the helpers
// that recognise an encoded image by its first bytes and read its pixel
// size from the header without decoding it.
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/gfx/GdiPlus.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Geometry.h"

namespace v3 {

// The numbers are the plug-in interface's format ids.
enum TKUBImageFormat : Byte { kifUnknown = 0, kifBMP = 1, kifGIF = 2, kifJPEG = 3, kifPNG = 4 };

struct IKUBImage : virtual IUnknown {
    DECLARE_INTERFACE(IKUBImage, IUnknown, "{4B554249-6D61-6765-0000-000000000000}")
    virtual TComPtr<IKUBImage> Clone() = 0;
    // Fitted into R by AFitMode and centred, clipped to R, fully opaque.
    virtual void Draw(HDC DC, const TRect& R, InterpolationMode AInterpolation, bool ASmooth,
                      TNUXFitMode AFitMode) = 0;
    virtual bool LoadFromStream(TStream* AStream) = 0;
    // False for kifUnknown and when encoding fails.
    virtual bool SaveToStream(TStream* AStream, TKUBImageFormat AFormat) = 0;
    virtual TKUBImageFormat GetFormat() = 0;
    virtual TSize GetSize() = 0;
    // Resampled with the best filter; the same size does nothing.
    virtual void Resize(Integer AWidth, Integer AHeight) = 0;
};

struct IKUBImageContainer : virtual IUnknown {
    DECLARE_INTERFACE(IKUBImageContainer, IUnknown, "{4B554249-6D61-6765-436F-6E7461696E72}")
    virtual TMemoryStream* GetData() = 0;
    virtual void* GetDataPtr() = 0;
    virtual Integer GetDataSize() = 0;
    // The format, and the size from the header ((0, 0) when unreadable).
    virtual TKUBImageFormat GetInfo(TSize& ASize) = 0;
};

class TKUBImage : public TNUXInterfacedObject, public virtual IKUBImage {
    DECLARE_CLASS(TKUBImage, TNUXInterfacedObject)
public:
    TKUBImage();
    // Decodes the stream's rest; empty when that fails.
    explicit TKUBImage(TStream* AStream);
    // Takes the image over.
    explicit TKUBImage(TNUXGdiplusImage* AImage);

    TComPtr<IKUBImage> Clone() override;
    void Draw(HDC DC, const TRect& R, InterpolationMode AInterpolation, bool ASmooth, TNUXFitMode AFitMode) override;
    bool LoadFromStream(TStream* AStream) override;
    bool SaveToStream(TStream* AStream, TKUBImageFormat AFormat) override;
    TKUBImageFormat GetFormat() override { return FFormat; }
    TSize GetSize() override;
    void Resize(Integer AWidth, Integer AHeight) override;

private:
    void TakeFormat();

    std::unique_ptr<TNUXGdiplusImage> FImage;
    TKUBImageFormat FFormat = kifUnknown;
};

class TKUBImageContainer : public TNUXInterfacedObject, public virtual IKUBImageContainer {
    DECLARE_CLASS(TKUBImageContainer, TNUXInterfacedObject)
public:
    TKUBImageContainer() = default;
    // The whole stream from its start.
    explicit TKUBImageContainer(TStream* AStream);
    // The next ASize bytes; EReadError when ASize is negative or more than
    // the stream has left.
    TKUBImageContainer(TStream* AStream, Int64 ASize);

    TMemoryStream* GetData() override { return &FData; }
    void* GetDataPtr() override { return FData.Memory(); }
    Integer GetDataSize() override { return Integer(FData.Size()); }
    TKUBImageFormat GetInfo(TSize& ASize) override;

private:
    TMemoryStream FData;
};

class TKUBImageFormatHelper {
public:
    // Fewer than 4 bytes: unknown.
    static TKUBImageFormat GetFormat(const void* AData, Int64 ALength);
    static TKUBImageFormat GetFormat(IKUBImageContainer* AContainer);
    // The 4 bytes at the position, which stays.
    static TKUBImageFormat GetFormat(TStream* AStream);
    // Empty for kifUnknown.
    static UnicodeString GetMimeType(TKUBImageFormat AFormat);
    static UnicodeString GetMimeType(IKUBImageContainer* AContainer) { return GetMimeType(GetFormat(AContainer)); }
    static UnicodeString GetExt(TKUBImageFormat AFormat);
    // The open dialog's row and extension of the MIME type, ignoring case;
    // false with both empty for any type but JPEG, BMP and PNG.
    static bool GetDialogFilter(std::u16string_view AMimeType, UnicodeString& AFilterRow, UnicodeString& AExt);
    // From the header at the stream's position, which stays; false when it
    // cannot be read, and for GIF and unknown formats.
    static bool GetSize(TStream* AStream, TKUBImageFormat AFormat, TSize& ASize);
};

class TKUBImageContainerHelper {
public:
    // Both there, with the same size and bytes.
    static bool Compare(IKUBImageContainer* A, IKUBImageContainer* B);
};

// The GDI+ image's save code of a format; -1 for kifUnknown.
Integer KUBImageSaveCode(TKUBImageFormat AFormat);

} // namespace v3
