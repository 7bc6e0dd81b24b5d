/*
 * Shows a picture in a control by delegating to a replaceable object that knows its own size,
 * whether it is empty and how to draw itself. The control creates and owns that object, fits its
 * size into the client area and forwards DPI changes and component notifications to it. In the
 * other direction, a change in the glyph or the image list reaches the picture's DoChanged, which
 * makes the control resize if needed and repaint. The kinds sit in one list shared between
 * controls, which start-up has to create before a kind can be registered.
 */
#pragma once
// An image control whose picture kind is pluggable: a glyph of the style
// system or an image of an image list. Kinds are registered by class and
// found by class name or by description, so forms store the kind by name.
#include <vector>

#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.ImageList.h"

// Start-up registers the glyph and image-list kinds; shutdown forgets them.
extern const TUnit NUXUIImagesUnit;

class TNUXImage;

class TNUXImagePicture : public TNUXLockablePersistent {
    DECLARE_CLASS(TNUXImagePicture, TNUXLockablePersistent)
public:
    // The owner is the image control (nil for a description query).
    explicit TNUXImagePicture(TPersistent* AOwner);

    virtual void Draw(TCanvas* ACanvas, const TRect& R, bool AEnabled) = 0;
    virtual UnicodeString GetDescription() const = 0;
    virtual bool IsEmpty() = 0;
    virtual TSize GetSize() = 0;
    // Does nothing by default; a kind that refers to a component must override this to drop the
    // reference when that component is destroyed.
    virtual void Notification(TComponent* AComponent, TOperation AOperation) {}
    virtual void SetTargetDPI(Integer ADPI) {}
    TNUXImage* Owner() const { return FOwner; }

protected:
    void DoChanged(TNUXPersistentChanges AChanges) override;

    // Null when the constructor argument is not a TNUXImage, since the constructor uses a
    // dynamic_cast.
    TNUXImage* FOwner;
};

class TNUXImagePictureGlyph : public TNUXImagePicture, public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TNUXImagePictureGlyph, TNUXImagePicture)
public:
    explicit TNUXImagePictureGlyph(TPersistent* AOwner);
    ~TNUXImagePictureGlyph() override;

    void Draw(TCanvas* ACanvas, const TRect& R, bool AEnabled) override;
    UnicodeString GetDescription() const override { return u"Glyph"; }
    bool IsEmpty() override { return FGlyph->Empty(); }
    TSize GetSize() override { return FGlyph->FrameSize(); }
    void SetTargetDPI(Integer ADPI) override { FGlyph->SetTargetDPI(ADPI); }
    void ResourceChanged(TNUXResource* AResource) override { Changed({apcStruct}); }

    TNUXGlyph* Glyph() const { return FGlyph; }
    // Assigns into the existing glyph object rather than replacing it, so a pointer obtained from
    // Glyph() stays valid.
    void SetGlyph(TNUXGlyph* AValue) { FGlyph->Assign(AValue); }

protected:
    void DoAssign(TPersistent* Source) override;

private:
    TNUXGlyph* FGlyph;
};

class TNUXImagePictureImageList : public TNUXImagePicture {
    DECLARE_CLASS(TNUXImagePictureImageList, TNUXImagePicture)
public:
    explicit TNUXImagePictureImageList(TPersistent* AOwner);
    ~TNUXImagePictureImageList() override;

    void Draw(TCanvas* ACanvas, const TRect& R, bool AEnabled) override;
    UnicodeString GetDescription() const override { return u"ImageList"; }
    // Only a negative index counts as empty; an index past the end of the list still reaches Draw.
    bool IsEmpty() override { return !FImages || FImageIndex < 0; }
    TSize GetSize() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);

protected:
    void DoAssign(TPersistent* Source) override;

private:
    void ImagesChanged(TObject*) { Changed({apcStruct}); }

    // Owned by the picture, and registered with FImages as long as a list is set.
    TChangeLink* FChangeLink;
    Integer FImageIndex = -1;
    TCustomImageList* FImages = nullptr;
};

class TNUXImage : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXImage, TNUXGraphicControl)
public:
    explicit TNUXImage(TComponent* AOwner);
    ~TNUXImage() override;

    static void Register(TClass AClass);
    static void Unregister(TClass AClass);
    static TClass GetClassByDescription(const UnicodeString& ADescription);
    static UnicodeString GetDescriptionByClass(TClass AClass);

    TNUXFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TNUXFitMode AValue);
    TNUXImagePicture* Picture() const { return FPicture; }
    void SetPicture(TNUXImagePicture* AValue);
    // Null stands for no picture in both directions: SetPictureClass(nullptr) removes it.
    TClass PictureClass() const { return FPicture ? FPicture->ClassType() : nullptr; }
    void SetPictureClass(TClass AValue);
    UnicodeString PictureClassName() const { return FPicture ? FPicture->ClassName() : UnicodeString(); }
    // Raises the class registry's error for an unknown name.
    void SetPictureClassName(const UnicodeString& AValue) { SetPictureClass(FindClass(AValue)); }
    // Fitted by FitMode and centred; empty without a picture.
    TRect ImageRect();

    void PictureChanged();

protected:
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    bool GetTransparent() override { return true; }
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void SetTargetDPI(Integer AValue) override;

private:
    TNUXFitMode FFitMode = afmProportionalStretch;
    // Owned: freed by the destructor and by SetPictureClass, which is the one place that replaces
    // it.
    TNUXImagePicture* FPicture = nullptr;
};
