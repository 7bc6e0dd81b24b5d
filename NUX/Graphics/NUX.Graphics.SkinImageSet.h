#pragma once
// A skin image per DPI, so that textures stay sharp at every scale factor.
// Sets share their images through reference counts and make them unique
// before changing them.
//
// Stream: the images' skin image streams (each with a fifth chunk "XDPI", a
// u16 DPI) back to back, the 4 bytes "NEXT" before every image but the first.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"

class TNUXSkinImageSetImage : public TNUXSkinImage {
    DECLARE_CLASS(TNUXSkinImageSetImage, TNUXSkinImage)
public:
    explicit TNUXSkinImageSetImage(Integer dpi) : FDPI(dpi) {}

    // Picture and parameters; the DPI stays.
    void CopyFrom(TPersistent* source);
    // A new image of the same DPI assigned from this one; owned by the caller.
    TNUXSkinImageSetImage* Clone();
    // What a clone then cleared would be, made without copying the pixels.
    TNUXSkinImageSetImage* ClearedClone();
    bool Equals(TObject* obj) override;
    // "150% / 144 dpi - 32x32".
    UnicodeString ToString() const override;

    void ReferenceAdd() { ++FReferenceCount; }
    // Frees the image with its last reference.
    void ReferenceRemove();
    Integer ReferenceCount() const { return FReferenceCount; }
    Integer DPI() const { return FDPI; }

protected:
    void AssignFrom(TPersistent* source) override;
    void ReadChunk(TStream* stream, Cardinal identifier, Integer size) override;
    void WriteChunks(TStream* stream, Integer& count) override;

private:
    Integer FDPI;
    Integer FReferenceCount = 0;
};

class TNUXSkinImageSet : public TNUXLockablePersistent, public virtual INUXColorSchema {
    DECLARE_CLASS(TNUXSkinImageSet, TNUXLockablePersistent)
public:
    TNUXSkinImageSet();
    explicit TNUXSkinImageSet(const TNotifyEvent& changeEvent);
    ~TNUXSkinImageSet() override;

    // Replaces an image of the same DPI; keeps the DPIs ascending. The set
    // takes a reference.
    void Add(TNUXSkinImageSetImage* image);
    void Add(TBitmap* bitmap, Integer dpi);
    // Any skin image stream or image file; an "XDPI" chunk overrides the DPI.
    // Gives the image added.
    TNUXSkinImageSetImage* Add(TStream* stream, Integer dpi);
    // A new empty image; raises when the DPI is taken.
    TNUXSkinImageSetImage* Add(Integer dpi);
    // The image with the highest DPI not above dpi, else the lowest one.
    TNUXSkinImageSetImage* Get(Integer dpi) const;
    void Clear();
    // Shares the images; owned by the caller.
    TNUXSkinImageSet* Clone();
    void Delete(Integer index);
    virtual bool Equals(TObject* obj);
    virtual Integer GetHashCode() { return Count(); }
    bool IsEmpty() const;
    // Private copies of the images that other sets share.
    void MakeUnique();
    void ApplyColorSchema(const TNUXColorSchema& value) override;

    void ImportFromImage(TBitmap* image, Integer dpi);
    void ImportFromImageStream(TStream* stream, Integer dpi);
    void ImportFromImageFile(const UnicodeString& fileName, Integer dpi);
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const UnicodeString& fileName);
    void LoadFromResources(HINSTANCE instance, const UnicodeString& name, const UnicodeString& type);
    void SaveToStream(TStream* stream);
    void SaveToFile(const UnicodeString& fileName);

    Integer Count() const { return FItems->Count(); }
    TNUXSkinImageSetImage* Items(Integer index) const { return FItems->Items(index); }
    void SetItems(Integer index, TNUXSkinImageSetImage* value) { FItems->SetItem(index, value); }

    TNotifyEvent OnChange;

protected:
    void DoAssign(TPersistent* source) override;
    void DoChanged(TNUXPersistentChanges changes) override;

private:
    void ItemsNotify(TObject* sender, TNUXSkinImageSetImage* const& item, TListNotification action);
    void ImageChanged(TObject* sender) { Changed({apcStruct}); }
    // The image at index, replaced by a copy first when another set shares
    // it, so that changing it leaves the other set alone.
    TNUXSkinImageSetImage* UniqueForChange(Integer index);
    void InsertSorted(TNUXSkinImageSetImage* image);
    // Exactly this image, built before the old ones go.
    void ReplaceAllBy(TNUXSkinImageSetImage* image);

    TNUXList<TNUXSkinImageSetImage*>* FItems;
};
