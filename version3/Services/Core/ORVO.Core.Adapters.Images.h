#pragma once
// Album art as plug-in objects: a decoded image and a container of encoded
// bytes, each remembering the file it came from, so the file-info adapter
// can hand pictures to providers and take them back.
#include "platform/classes/Units.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Tags/KUB.Images.h"

namespace v3 {

// Format ids: 0 unknown, 1 BMP, 2 GIF, 3 JPEG, 4 PNG. Streams are plug-in
// streams (IORVOStream).
struct IORVOImage : virtual IUnknown {
    DECLARE_INTERFACE(IORVOImage, IUnknown, "{4F52564F-496D-6167-6500-000000000000}")
    virtual HRESULT LoadFromFile(IORVOString* AFileName) = 0;
    virtual HRESULT LoadFromStream(IUnknown* AStream) = 0;
    virtual HRESULT SaveToFile(IORVOString* AFileName, Integer AFormatID) = 0;
    virtual HRESULT SaveToStream(IUnknown* AStream, Integer AFormatID) = 0;
    virtual Integer GetFormatID() = 0;
    virtual HRESULT GetSize(TSize* ASize) = 0;
    virtual HRESULT Clone(IORVOImage** AImage) = 0;
    // Flags: ORVOImageDraw...; attributes must be nil.
    virtual HRESULT Draw(HDC DC, const TRect& R, Integer AFlags, IUnknown* AAttributes) = 0;
    virtual HRESULT Resize(Integer AWidth, Integer AHeight) = 0;
};

inline constexpr Integer ORVOImageDrawFill = 1;         // cover, else
inline constexpr Integer ORVOImageDrawProportional = 2; // fit inside, else stretch
inline constexpr Integer ORVOImageDrawSmooth = 4;
inline constexpr Integer ORVOImageDrawLowQuality = 8;   // else
inline constexpr Integer ORVOImageDrawHighQuality = 16; // else the default

struct IORVOImageContainer : virtual IUnknown {
    DECLARE_INTERFACE(IORVOImageContainer, IUnknown, "{4F52564F-496D-6167-6543-6F6E746E7200}")
    virtual HRESULT CreateImage(IORVOImage** AImage) = 0;
    virtual HRESULT GetInfo(TSize* ASize, Integer* AFormatID) = 0;
    virtual void* GetData() = 0;
    virtual Integer GetDataSize() = 0;
    virtual HRESULT SetDataSize(Integer ASize) = 0;
};

// Also answers IKUBImage (its inner image) and IORVOString (the file name,
// when known).
class TORVOImageAdapter : public TNUXInterfacedObject, public virtual IORVOImage {
    DECLARE_CLASS(TORVOImageAdapter, TNUXInterfacedObject)
public:
    TORVOImageAdapter();
    TORVOImageAdapter(IKUBImage* AImage, const UnicodeString& AFileName);

    HRESULT QueryInterface(const TGUID& iid, void** obj) override;
    HRESULT LoadFromFile(IORVOString* AFileName) override;
    HRESULT LoadFromStream(IUnknown* AStream) override;
    HRESULT SaveToFile(IORVOString* AFileName, Integer AFormatID) override;
    HRESULT SaveToStream(IUnknown* AStream, Integer AFormatID) override;
    Integer GetFormatID() override;
    HRESULT GetSize(TSize* ASize) override;
    HRESULT Clone(IORVOImage** AImage) override;
    HRESULT Draw(HDC DC, const TRect& R, Integer AFlags, IUnknown* AAttributes) override;
    HRESULT Resize(Integer AWidth, Integer AHeight) override;

private:
    HRESULT Load(TStream* AStream);

    TComPtr<IKUBImage> FImage;
    UnicodeString FFileName;
};

// Also answers IKUBImageContainer (its inner container), IORVOImage (a new
// image of the bytes) and IORVOString (the file name, when known).
class TORVOImageContainerAdapter : public TNUXInterfacedObject,
                                   public virtual IORVOImageContainer,
                                   public virtual IORVOHashCode {
    DECLARE_CLASS(TORVOImageContainerAdapter, TNUXInterfacedObject)
public:
    TORVOImageContainerAdapter();
    // The image encoded in its own format.
    explicit TORVOImageContainerAdapter(IORVOImage* AImage);
    // The whole stream.
    explicit TORVOImageContainerAdapter(TStream* AStream);
    // Raises with the class name for nil.
    explicit TORVOImageContainerAdapter(IKUBImageContainer* AContainer, const UnicodeString& AFileName = {});

    HRESULT QueryInterface(const TGUID& iid, void** obj) override;
    HRESULT CreateImage(IORVOImage** AImage) override;
    HRESULT GetInfo(TSize* ASize, Integer* AFormatID) override;
    void* GetData() override { return FContainer->GetDataPtr(); }
    Integer GetDataSize() override { return FContainer->GetDataSize(); }
    // Zero-filled; E_INVALIDARG for a negative size.
    HRESULT SetDataSize(Integer ASize) override;
    // The CRC-32 of the bytes, cached.
    Integer GetHashCode() override;
    HRESULT Recalculate() override;

private:
    TComPtr<IKUBImageContainer> FContainer;
    Cardinal FHashCode = 0; // 0: not computed
    UnicodeString FFileName;
};

class TORVOImageContainerHelper {
public:
    // Nil for a nil image; else a container of the image in AFormatID (-1:
    // its own format), empty when the image has no size or does not save.
    static TComPtr<IKUBImageContainer> FromImage(IORVOImage* AImage, Integer AFormatID);
    // The native container behind a plug-in one, or nil.
    static TComPtr<IKUBImageContainer> GetContainer(IUnknown* AContainer);
};

class TORVOImageHelper {
public:
    // AImage when given, else the container's image.
    static TComPtr<IORVOImage> GetImage(IORVOImage* AImage, IUnknown* AContainer);
    // The text of the object's IORVOString, or empty.
    static UnicodeString GetFileName(IUnknown* AObject);
};

// Start-up lets the core's object factory make empty images and containers.
extern const TUnit ORVOCoreAdaptersImagesUnit;

} // namespace v3
