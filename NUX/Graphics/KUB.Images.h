#pragma once
// Image objects of the media side (album art): a decoded picture and a
// container of a picture's encoded bytes, each with its own lock so that
// worker threads and the main thread can share them; and helpers that
// recognise image formats by their first bytes, read dimensions from file
// headers without decoding, map formats to MIME types, extensions and dialog
// filters, and crop or rescale encoded pictures.
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/classes/Stream.h"

#include <string_view>

struct IKUBImage : virtual IUnknown {
    DECLARE_INTERFACE(IKUBImage, IUnknown, "{4B554249-6D61-6765-0000-000000000000}")
    virtual void Clone(TComPtr<IKUBImage>& AImage) = 0;
    // Owned by the caller.
    virtual HBITMAP CloneAsBitmap(TAlphaFormat AAlphaFormat) = 0;
    virtual void Crop(const TRect& AMargins) = 0;
    // Fitted into R by the mode and centred; the quality stays set.
    virtual void Draw(HDC DC, const TRect& R, TNUXFitMode AFitMode, TNUXStretchMode AStretchMode,
                      TGpInterpolationMode AQuality) = 0;
    virtual void LoadFromBitmap(HBITMAP ABitmap) = 0;
    // Premultiplied pixels.
    virtual void LoadFromBits(const TRGBQuad* ABits, Integer AWidth, Integer AHeight) = 0;
    virtual void LoadFromResource(HINSTANCE AInstance, const UnicodeString& AResName,
                                  const UnicodeString& AResType) = 0;
    virtual void LoadFromStream(TStream* AStream) = 0;
    // ifUnknown writes nothing.
    virtual void SaveToStream(TStream* AStream, TNUXImageFormat AFormat) = 0;
    virtual TNUXImageFormat GetFormat() = 0;
    virtual TSize GetSize() = 0;
    // High-quality bicubic resampling.
    virtual void SetSize(const TSize& AValue) = 0;
};

struct IKUBImageContainer : virtual IUnknown {
    DECLARE_INTERFACE(IKUBImageContainer, IUnknown, "{4B554249-6D61-6765-436F-6E7461696E72}")
    // Not locked: bracket direct access with LockData / UnlockData.
    virtual void* GetDataPtr() = 0;
    virtual Int64 GetDataSize() = 0;
    // The format and the dimensions from the header ((0, 0) when unreadable).
    virtual TNUXImageFormat GetInfo(TSize& ASize) = 0;
    // Zero-filled.
    virtual bool SetDataSize(Int64 AValue) = 0;
    virtual TMemoryStream* LockData() = 0;
    virtual void UnlockData() = 0;
};

class TKUBImage : public TInterfacedObject, public virtual IKUBImage {
    DECLARE_CLASS(TKUBImage, TInterfacedObject)
public:
    TKUBImage();
    // Premultiplied alpha.
    explicit TKUBImage(TBitmap* ABitmap);
    explicit TKUBImage(const UnicodeString& AFileName);
    explicit TKUBImage(TStream* AStream);
    // A bitmap resource.
    TKUBImage(HINSTANCE AInstance, const UnicodeString& AName);
    // Takes the image over.
    static TKUBImage* CreateOwned(TNUXGdiplusImage* AData);
    ~TKUBImage() override;

    void Clone(TComPtr<IKUBImage>& AImage) override;
    HBITMAP CloneAsBitmap(TAlphaFormat AAlphaFormat) override;
    void Crop(const TRect& AMargins) override;
    void Draw(HDC DC, const TRect& R, TNUXFitMode AFitMode, TNUXStretchMode AStretchMode,
              TGpInterpolationMode AQuality) override;
    void LoadFromBitmap(HBITMAP ABitmap) override;
    void LoadFromBits(const TRGBQuad* ABits, Integer AWidth, Integer AHeight) override;
    void LoadFromResource(HINSTANCE AInstance, const UnicodeString& AResName,
                          const UnicodeString& AResType) override;
    void LoadFromStream(TStream* AStream) override;
    void SaveToStream(TStream* AStream, TNUXImageFormat AFormat) override;
    TNUXImageFormat GetFormat() override;
    TSize GetSize() override;
    void SetSize(const TSize& AValue) override;

private:
    explicit TKUBImage(TNUXGdiplusImage* AData);
    template <class F>
    auto Locked(F&& fn);

    TNUXGdiplusImage* FData;
    TNUXCriticalSection FDataLock{this, u"Image.Lock"};
};

class TKUBImageContainer : public TInterfacedObject, public virtual IKUBImageContainer {
    DECLARE_CLASS(TKUBImageContainer, TInterfacedObject)
public:
    TKUBImageContainer() = default;
    // As BMP file bytes.
    explicit TKUBImageContainer(TBitmap* ABitmap);
    // The whole stream, from its start.
    explicit TKUBImageContainer(TStream* AStream);
    // A copy of the bytes.
    explicit TKUBImageContainer(std::string_view ABytes);
    // ASize bytes from the position; EReadError when fewer remain (checked
    // before anything is allocated).
    TKUBImageContainer(TStream* AStream, Int64 ASize);
    explicit TKUBImageContainer(const UnicodeString& AFileName);

    void* GetDataPtr() override { return FData.Memory(); }
    Int64 GetDataSize() override;
    TNUXImageFormat GetInfo(TSize& ASize) override;
    bool SetDataSize(Int64 AValue) override;
    TMemoryStream* LockData() override;
    void UnlockData() override { FDataLock.Leave(); }

private:
    TMemoryStream FData;
    TNUXCriticalSection FDataLock{this, u"ImageContainer.Lock"};
};

class TKUBImageFormatHelper {
public:
    TKUBImageFormatHelper() = delete;
    // By the first bytes: "BM", FF D8 FF, "GIF", "PNG" after one byte.
    static TNUXImageFormat GetFormat(const void* AData, Int64 ADataSize);
    static TNUXImageFormat GetFormat(IKUBImageContainer* AContainer);
    // The first 4 bytes at the position, which stays.
    static TNUXImageFormat GetFormat(TStream* AStream);
    // Ignoring case.
    static TNUXImageFormat GetFormat(std::u16string_view AMimeType);
    static UnicodeString GetMimeType(TNUXImageFormat AFormat);
    static UnicodeString GetMimeType(TStream* AStream) { return GetMimeType(GetFormat(AStream)); }
    static UnicodeString GetMimeType(IKUBImageContainer* AContainer) { return GetMimeType(GetFormat(AContainer)); }
    // By extension (".jpeg"), ignoring case; empty when unknown.
    static UnicodeString GetMimeTypeOfExt(std::u16string_view AExt);
    static UnicodeString GetExt(TNUXImageFormat AFormat);
    static bool GetDialogFilter(std::u16string_view AMimeType, UnicodeString& AFilter, UnicodeString& AExt);
    // From the header without decoding; False when it cannot be read. The
    // position stays.
    static bool GetImageDimensions(TStream* AStream, TSize& ADimensions);
    static bool GetImageDimensions(TStream* AStream, TNUXImageFormat AStreamFormat, TSize& ADimensions);
};

class TKUBImageContainerHelper {
public:
    TKUBImageContainerHelper() = delete;
    // Same size and bytes; False when either is nil.
    static bool Compare(IKUBImageContainer* AContainer1, IKUBImageContainer* AContainer2);
    // Re-encodes the picture in its own format, cropped and scaled. False, with
    // the bytes unchanged, when the format is unknown.
    static bool CropAndResize(IKUBImageContainer* AContainer, const TRect& ACropMargins, Double AScale);
};

// Images on the clipboard: as a bitmap and as PNG bytes ("PNG").
class TKUBImageClipboardHelper {
public:
    TKUBImageClipboardHelper() = delete;
    // Replaces the clipboard's content. Encoding errors pass on.
    static void Copy(IKUBImage* AImage);
    static bool CanPaste();
    // The PNG bytes, else the bitmap encoded as PNG; nil when neither is there.
    static void Paste(TComPtr<IKUBImageContainer>& AContainer);
};
