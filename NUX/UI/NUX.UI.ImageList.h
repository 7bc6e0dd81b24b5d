#pragma once
// The image list behind menus, buttons, trees and toolbars: the class
// library's list fixed to 32-bit images with alpha, taking bitmaps of any
// pixel format (magenta is transparent in those without alpha), skin images
// and pictures of any format, and knowing the DPI its images were drawn for.
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/vcl/ImgList.h"

class TNUXSkinImage;

// Registers TNUXImageList for component streams.
extern const TUnit NUXUIImageListUnit;

class TNUXImageList : public TImageList {
    DECLARE_CLASS(TNUXImageList, TImageList)
public:
    using TImageList::TImageList;
    // SourceDPI 96, 32-bit colour depth, not masked.
    void AfterConstruction() override;

    // Appends the bitmap's images; a bitmap wider than the list gives several.
    void AddBitmap(TBitmap* ABitmap);
    void AddImage(TNUXSkinImage* AImage);
    // An icon resource (an ICO file of type "ICON") scaled to the list's
    // size; the new index, or -1 when it cannot be loaded.
    Integer AddIconFromResource(HINSTANCE AInstance, const UnicodeString& AName);
    // Clears the list, then adds the bitmap unless it is empty.
    void LoadFromBitmap(TBitmap* ABitmap);
    // A BITMAP resource.
    void LoadFromResource(HINSTANCE AInstance, const UnicodeString& AName);
    // A picture resource of any format the GDI+ image decodes.
    void LoadFromResource(HINSTANCE AInstance, const UnicodeString& AName, const UnicodeString& AType);
    // A BMP picture.
    void LoadFromStream(TStream* AStream);
    void ReplaceBitmap(Integer AIndex, TBitmap* ABitmap);
    using TImageList::SetSize;
    void SetSize(Integer AValue) { SetSize(AValue, AValue); }

    // True when SourceDPI is above 0; true sets it to 96, false to 0.
    bool Scalable() const { return FSourceDPI > 0; }
    void SetScalable(bool AValue) { SetSourceDPI(AValue ? 96 : 0); }
    // The DPI the images were drawn for; 0 is not scalable, others are kept
    // within 30..480.
    Integer SourceDPI() const { return FSourceDPI; }
    void SetSourceDPI(Integer AValue);

protected:
    void DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled = true) override;

private:
    Integer FSourceDPI = 96;
};

// Image AIndex of any list into R, stretched smoothly when R is not the
// image size. Nothing for a nil list, a negative index or R out of sight.
void ImageListDraw(TCanvas* ACanvas, const TRect& R, TCustomImageList* AImages, bool AEnabled, Integer AIndex);
// The image size to use at ATargetDPI: scaled from SourceDPI for a scalable
// TNUXImageList; (0, 0) for nil.
TSize ImageListSize(TCustomImageList* AImages, Integer ATargetDPI);
// Assigns a component's image-list reference: the old list forgets the change
// link and the component's free notification, the new one gets both, and the
// link fires.
void SetImageList(TCustomImageList* AValue, TCustomImageList*& AField, TChangeLink* AChangeLink,
                  TComponent* ANotifyComponent);
