#pragma once
// Pictures through the plug-in interface: decoded images and containers of a
// picture's file bytes over the graphics library's images, each remembering
// the file it came from, and the ways back to the native image or container.
#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/classes/Units.h"

// Start-up registers the core's factories of images and containers.
extern const TUnit ORVOCoreServicesAdaptersImagesUnit;

// Format ids: 0 none, 1 BMP, 2 GIF, 3 JPEG, 4 PNG.
struct IORVOImage : virtual IUnknown {
    DECLARE_INTERFACE(IORVOImage, IUnknown, "{4F52564F-496D-6167-6500-000000000000}")
    virtual HRESULT LoadFromFile(IORVOString* AFileName) = 0;
    virtual HRESULT LoadFromStream(IORVOStream* AStream) = 0;
    virtual HRESULT SaveToFile(IORVOString* AFileName, Integer AFormatID) = 0;
    virtual HRESULT SaveToStream(IORVOStream* AStream, Integer AFormatID) = 0;
    virtual Integer GetFormatID() = 0;
    virtual HRESULT GetSize(Integer* AWidth, Integer* AHeight) = 0;
    virtual HRESULT Clone(IORVOImage** AImage) = 0;
    // Flags: ORVOImageDraw... ; attributes must be nil.
    virtual HRESULT Draw(HDC DC, const TRect& R, Integer AFlags, IUnknown* AAttributes) = 0;
    virtual HRESULT Resize(Integer AWidth, Integer AHeight) = 0;
};

struct IORVOImage2 : virtual IORVOImage {
    DECLARE_INTERFACE(IORVOImage2, IORVOImage, "{4F52564F-496D-6167-6532-000000000000}")
    virtual HRESULT LoadFromResource(HINSTANCE AInstance, const char16_t* AResName, const char16_t* AResType) = 0;
    virtual HRESULT LoadFromBitmap(HBITMAP ABitmap) = 0;
    virtual HRESULT LoadFromBits(const TRGBQuad* ABits, Integer AWidth, Integer AHeight) = 0;
    virtual HRESULT CopyToClipboard() = 0;
    virtual HRESULT CanPasteFromClipboard() = 0;
    virtual HRESULT PasteFromClipboard() = 0;
};

struct IORVODPIAware : virtual IUnknown {
    DECLARE_INTERFACE(IORVODPIAware, IUnknown, "{4F52564F-4450-4941-7761-726500000000}")
    virtual Integer GetDPI() = 0;
    virtual HRESULT SetDPI(Integer AValue) = 0;
};

struct IORVOImageContainer : virtual IUnknown {
    DECLARE_INTERFACE(IORVOImageContainer, IUnknown, "{4F52564F-496D-6167-6543-6F6E746E7200}")
    virtual HRESULT CreateImage(IORVOImage** AImage) = 0;
    virtual HRESULT GetInfo(TSize* ASize, Integer* AFormatID) = 0;
    virtual void* GetData() = 0;
    virtual Integer GetDataSize() = 0;
    virtual HRESULT SetDataSize(Integer ASize) = 0;
};

inline constexpr Integer ORVOImageDrawFill = 1;                 // else
inline constexpr Integer ORVOImageDrawProportionalStretch = 2;  // else stretch
inline constexpr Integer ORVOImageDrawTile = 4;
inline constexpr Integer ORVOImageDrawLowQuality = 8;           // else
inline constexpr Integer ORVOImageDrawHighQuality = 16;         // else default

class TORVOImageAdapter : public TNUXInterfacedObject, public virtual IORVODPIAware, public virtual IORVOImage2 {
    DECLARE_CLASS(TORVOImageAdapter, TNUXInterfacedObject)
public:
    // An empty image.
    TORVOImageAdapter();
    explicit TORVOImageAdapter(TBitmap* ABitmap);
    // Remembers the file name.
    explicit TORVOImageAdapter(const UnicodeString& AFileName);
    explicit TORVOImageAdapter(TStream* AStream);
    // Wraps the image.
    explicit TORVOImageAdapter(IKUBImage* AData) : FData(AData) {}
    static TORVOImageAdapter* CreateOwned(IKUBImage* AData, const UnicodeString& ASourceFileName);

    // Also IKUBImage (the image itself) and IORVOString (the source file
    // name, when there is one).
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    // Files that cannot be opened or created raise out of these two.
    HRESULT LoadFromFile(IORVOString* AFileName) override;
    HRESULT SaveToFile(IORVOString* AFileName, Integer AFormatID) override;
    HRESULT LoadFromStream(IORVOStream* AStream) override;
    HRESULT SaveToStream(IORVOStream* AStream, Integer AFormatID) override;
    Integer GetFormatID() override;
    HRESULT GetSize(Integer* AWidth, Integer* AHeight) override;
    HRESULT Clone(IORVOImage** AImage) override;
    HRESULT Draw(HDC DC, const TRect& R, Integer AFlags, IUnknown* AAttributes) override;
    HRESULT Resize(Integer AWidth, Integer AHeight) override;
    HRESULT LoadFromResource(HINSTANCE AInstance, const char16_t* AResName, const char16_t* AResType) override;
    HRESULT LoadFromBitmap(HBITMAP ABitmap) override;
    HRESULT LoadFromBits(const TRGBQuad* ABits, Integer AWidth, Integer AHeight) override;
    HRESULT CopyToClipboard() override;
    HRESULT CanPasteFromClipboard() override;
    HRESULT PasteFromClipboard() override;
    Integer GetDPI() override { return FSourceDPI; }
    // Limited to 30 .. 480.
    HRESULT SetDPI(Integer AValue) override;

    const UnicodeString& SourceFileName() const { return FSourceFileName; }

private:
    TComPtr<IKUBImage> FData;
    Integer FSourceDPI = 96;
    UnicodeString FSourceFileName;
};

class TORVOImageContainerAdapter : public TInterfacedObjectEx,
                                   public virtual IORVOImageContainer,
                                   public virtual IORVOHashCode {
    DECLARE_CLASS(TORVOImageContainerAdapter, TInterfacedObjectEx)
public:
    TORVOImageContainerAdapter();
    // The image encoded in the format (negative: its own); nil raises
    // EArgumentNilException with the class name, an image without size gives
    // an empty container.
    explicit TORVOImageContainerAdapter(IORVOImage* AImage, Integer AFormatID = -1);
    explicit TORVOImageContainerAdapter(TStream* AStream);
    // EReadError when fewer bytes remain.
    TORVOImageContainerAdapter(TStream* AStream, Int64 ASize);
    // Remembers the file name.
    explicit TORVOImageContainerAdapter(const UnicodeString& AFileName);
    // Nil raises as above.
    explicit TORVOImageContainerAdapter(IKUBImageContainer* AContainer);

    // Also IKUBImageContainer, IORVOImage (a new image of the data each time)
    // and IORVOString (the source file name, when there is one).
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    HRESULT CreateImage(IORVOImage** AImage) override;
    HRESULT GetInfo(TSize* ASize, Integer* AFormatID) override;
    void* GetData() override { return FContainer->GetDataPtr(); }
    Integer GetDataSize() override;
    HRESULT SetDataSize(Integer ASize) override;
    // The CRC32 of the data, cached.
    Integer GetHashCode() override;
    HRESULT ResetHashCode() override;

private:
    Cardinal FHashCode = 0; // 0: not computed
    UnicodeString FSourceFileName;
    TComPtr<IKUBImageContainer> FContainer;
};

class TORVOImageHelper {
public:
    TORVOImageHelper() = delete;
    // The object's source file name (its IORVOString); empty when none.
    static UnicodeString GetFileName(IUnknown* AObject);
    // The image, else the container's (nil when neither).
    static TComPtr<IORVOImage> GetImage(IORVOImage* AImage, IORVOImageContainer* AContainer);
};

class TORVOImageContainerHelper {
public:
    TORVOImageContainerHelper() = delete;
    // Nil for nil; raises EInvalidGraphicOperation for an object without one.
    static TComPtr<IKUBImageContainer> GetContainer(IUnknown* AContainer);
    // A new container of the image encoded in the format (negative: its own);
    // empty for an image without size or a failing encode.
    static TComPtr<IKUBImageContainer> GetContainer(IORVOImage* AImage, Integer AFormatID);
};

// The image's DPI; 96 when it does not tell.
Integer GetImageDPI(IUnknown* AImage);
