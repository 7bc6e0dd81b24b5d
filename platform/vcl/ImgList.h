#pragma once
// The class library's image list: images of one size kept as premultiplied
// 32-bit pixels in one strip, drawn by alpha blending, with change links
// that tell their owners of every change.
//
// How the alpha of an added bitmap counts: with a mask colour, pixels of that
// colour are transparent and all others opaque; a 32-bit bitmap whose alpha
// bytes are not all 0 keeps them (straight unless afPremultiplied); any other
// bitmap is opaque. Lists of less than 32 bits keep only "transparent or
// opaque" of each pixel. Masked, BlendColor and ImageType are kept for
// streams; dsFocus and dsSelected draw as dsNormal.
#include <vector>

#include "platform/classes/Component.h"
#include "platform/vcl/Graphics.h"

class TCustomImageList;

DECLARE_ENUM(TColorDepth, cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit)
DECLARE_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
DECLARE_ENUM(TImageType, itImage, itMask)

// A listener of one image list: its OnChange runs on every change of the list.
// Freeing the link unregisters it.
class TChangeLink : public TObject {
    DECLARE_CLASS(TChangeLink, TObject)
public:
    ~TChangeLink() override;
    TCustomImageList* Sender() const { return FSender; }
    void SetSender(TCustomImageList* value) { FSender = value; }
    // Fires OnChange with the list as sender.
    virtual void Change();
    TNotifyEvent OnChange;

private:
    TCustomImageList* FSender = nullptr;
};

inline constexpr const char16_t* SInvalidImageSize = u"Invalid image size";
inline constexpr const char16_t* SImageIndexError = u"Invalid ImageList Index";
inline constexpr const char16_t* SReplaceImage = u"Unable to Replace Image";

class TCustomImageList : public TComponent {
    DECLARE_CLASS(TCustomImageList, TComponent)
public:
    // 16 x 16, 24-bit colour depth, masked, no background colour.
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;
    void Assign(TPersistent* Source) override;

    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { SetSize(Value, FHeight); }
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value) { SetSize(FWidth, Value); }
    // Clears the list when the size changes; sides must be 1..32768
    // (EInvalidOperation SInvalidImageSize).
    void SetSize(Integer AWidth, Integer AHeight);
    Integer Count() const { return FCount; }

    // Appends the images of the bitmap (Width / Width of the list of them, at
    // least one; missing pixels are transparent) and answers the index of
    // the first; -1 for an empty bitmap. Mask bitmaps are not used: masks
    // come from a mask colour (AddMasked).
    Integer Add(TBitmap* Image, TBitmap* Mask = nullptr);
    // MaskColor clDefault takes the colour of the bottom-left pixel.
    Integer AddMasked(TBitmap* Image, TColor MaskColor);
    // The icon scaled to the list's size; -1 for an empty icon.
    Integer AddIcon(TIcon* Image);
    // Index in 0..Count-1, else EInvalidOperation SImageIndexError.
    void Replace(Integer Index, TBitmap* Image, TBitmap* Mask = nullptr);
    void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
    void Delete(Integer Index);
    void Clear();
    // The image as a pf32bit bitmap with premultiplied alpha of the list's
    // size; false for an index out of range.
    bool GetBitmap(Integer Index, TBitmap* Image);

    // Draws the image blended onto the canvas; a disabled image is grey and
    // half transparent. Indexes out of range draw nothing.
    void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
    void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
              bool Enabled = true);
    // Style bits of DoDraw.
    static constexpr Cardinal DrawStyleOf(TDrawingStyle style, TImageType type)
    {
        return Cardinal(style) | (Cardinal(type) << 8);
    }

    TColorDepth ColorDepth() const { return FColorDepth; }
    // Clears the list when the depth changes.
    void SetColorDepth(TColorDepth Value);
    bool Masked() const { return FMasked; }
    void SetMasked(bool Value);
    // clNone: images are blended onto what is there; a colour fills the
    // image's rectangle first.
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value) { FBlendColor = Value; }
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value);
    TImageType ImageType() const { return FImageType; }
    void SetImageType(TImageType Value) { FImageType = Value; }

    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);
    // Changes inside an update bracket are reported once, when it closes.
    void BeginUpdate();
    void EndUpdate();
    // Fires OnChange and the change links (or marks the change while updating).
    virtual void Change();

    TNotifyEvent OnChange;

protected:
    // Draws one image; Style holds the drawing style and image type, Enabled
    // the greyed look. The base blends the stored pixels.
    virtual void DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled = true);
    // The stored pixels of one image: Width x Height premultiplied BGRA rows.
    const uint32_t* ImagePixels(Integer Index) const;

private:
    // Writes the images of the bitmap from index on (count: how many, -1
    // all) and answers how many it wrote.
    Integer Store(Integer index, Integer count, TBitmap* image, TColor maskColor);
    void CheckIndex(Integer index) const;

    Integer FWidth = 16;
    Integer FHeight = 16;
    Integer FCount = 0;
    std::vector<uint32_t> FPixels; // FCount images, each FWidth * FHeight
    TColorDepth FColorDepth = cd24Bit;
    bool FMasked = true;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    std::vector<TChangeLink*> FClients;
    Integer FUpdateCount = 0;
    bool FChanged = false;
    TBitmap* FDrawSource = nullptr; // one image, for blending
};

class TImageList : public TCustomImageList {
    DECLARE_CLASS(TImageList, TCustomImageList)
public:
    using TCustomImageList::TCustomImageList;
};
