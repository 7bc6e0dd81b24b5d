#pragma once
// A skin as a plain folder that other tools can edit, and back: images as
// PNG files with their layout settings in an XML file beside each, fonts in
// "Fonts/", every other file in the folder itself, plus "Preview.bmp" and
// "Notes.txt" (author, name, description). Folder names end with "/".
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

// A skin image whose published properties are its layout settings: the
// sidecar of an exported image. "HitTestMask" is a view of the mask mode
// that is not stored.
class TPYXSkinImageHelper : public TNUXSkinImage {
    DECLARE_CLASS(TPYXSkinImageHelper, TNUXSkinImage)
public:
    // The picture and its sidecar (the same name with ".xml"); EFCreateError
    // when either can't be written.
    void ExportToPng(const UnicodeString& AFileName);
    // The picture, and the first node of its sidecar when there is one;
    // false when the picture does not decode.
    bool ImportFromPng(const UnicodeString& AFileName);

    bool HitTestMask() const { return HitTestMaskMode() != htmOpaque; }
    void SetHitTestMask(bool AValue) { SetHitTestMaskMode(AValue ? htmMask : htmOpaque); }
    TRect MarginsValue() const { return Margins(); }
    TRect TilePointValue() const { return TilePoint(); }
};

class TORVOSEExportHelper {
public:
    TORVOSEExportHelper() = delete;

    // Every file name is checked before anything is written: one that is
    // empty, "." or "..", or holds a path delimiter or a drive raises
    // naming it. With AImagesAsPng images become PNG files and sidecars,
    // and empty ones are left out.
    static void ExportToFolder(TPYXSkin* ASkin, const UnicodeString& AFolder, bool AImagesAsPng);
    // "Images/", "Fonts/" or "" by the file's kind.
    static UnicodeString SubFolder(TPYXSkinFileType AType);
};

class TORVOSEImportHelper {
public:
    TORVOSEImportHelper() = delete;

    // Clears the skin first. Missing notes, preview, folders and sidecars
    // are passed over; without a "skin" node in "Schema.xml" the version
    // stays 0.
    static void ImportFromFolder(TPYXSkin* ASkin, const UnicodeString& AFolder);
};

// The picture files of the image editors. The dialogs answer false when
// cancelled; a chosen file that can't be read or written raises naming it.
// Any picture the image codecs decode, as a 32-bit bitmap.
void LoadBitmapFromImageFile(const UnicodeString& AFileName, TBitmap* ABitmap);
// PNG, with the alpha channel when AWithAlpha.
void SaveBitmapAsPng(const UnicodeString& AFileName, TBitmap* ABitmap, bool AWithAlpha);
bool OpenTextureFileDialog(TBitmap* ABitmap, HWND AOwner);
bool LoadSkinImageFromFileDialog(TNUXSkinImage* AImage, HWND AOwner);
bool SaveBitmapAsPngDialog(TBitmap* ABitmap, bool AWithAlpha, HWND AOwner);
// With alpha when the image has any.
bool SaveSkinImageAsPngDialog(TNUXSkinImage* AImage, HWND AOwner);

} // namespace v3
