#pragma once
// A skin as a plain folder that other tools can edit, and back: images as PNG
// files with their drawing parameters in an XML file beside them, fonts,
// language files and scripts in sub-folders of their own, every other file in
// the folder itself, plus "Preview.bmp" and "Notes.txt" (author, name,
// description). Folder paths end with "/".
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "SkinEngine/Document/PYX.Skins.h"

// A skin image whose published properties are its drawing parameters: the
// sidecar of an exported image.
class TPYXSkinImageHelper : public TNUXSkinImage {
    DECLARE_CLASS(TPYXSkinImageHelper, TNUXSkinImage)
public:
    TPYXSkinImageHelper();
    ~TPYXSkinImageHelper() override;

    // The picture in the format, and its parameters in AFileName with ".xml".
    void Export(const UnicodeString& AFileName, TNUXImageFormat AFormat);
    // A picture file (PNG, BMP, JPEG, GIF) and its sidecar, when there is one.
    void Import(const UnicodeString& AFileName);

    TNUXRect* ContentOffsetsRect() const { return FContentOffsets; }
    void SetContentOffsetsRect(TNUXRect* AValue) { FContentOffsets->Assign(AValue); }
    TNUXRect* MarginsRect() const { return FMargins; }
    void SetMarginsRect(TNUXRect* AValue) { FMargins->Assign(AValue); }
    TNUXRect* TilePointRect() const { return FTilePoint; }
    void SetTilePointRect(TNUXRect* AValue) { FTilePoint->Assign(AValue); }
    // True when the hit test is not opaque; setting picks the mask or opaque.
    bool HitTestMaskFlag() const { return HitTestMask() != ihtmOpaque; }
    void SetHitTestMaskFlag(bool AValue) { SetHitTestMask(AValue ? ihtmMask : ihtmOpaque); }

    // The parameters from a sidecar document; nothing for an empty one.
    void LoadParams(TNUXXMLDocument* ADocument);

    // The image's parameters into the rectangles, and back.
    void StoreParams();
    void ApplyParams();

private:
    TNUXRect* FContentOffsets;
    TNUXRect* FMargins;
    TNUXRect* FTilePoint;
};

DECLARE_ENUM(TPYXSkinExportOption, seoUnpackImages)
using TPYXSkinExportOptions = TSet<TPYXSkinExportOption>;

DECLARE_EXCEPTION(EORVOSEExportError, Exception);

class TORVOSEExportHelper {
public:
    TORVOSEExportHelper() = delete;

    // Every name is checked before anything is written: a name that is empty,
    // "." or "..", absolute, or holds a path delimiter raises
    // EORVOSEExportError naming it.
    static void ExportDir(TPYXSkin* ASkin, const UnicodeString& APath, TPYXSkinExportOptions AOptions,
                          const TNUXProgressEvent& AProgressEvent = {});
    static void ExportFile(TPYXSkinFile* AFile, const UnicodeString& AFileName, TPYXSkinExportOptions AOptions);
    // "Images/", "Fonts/", "Langs/", "Scripts/" or "" by the file's kind.
    static UnicodeString SubFolder(TPYXSkinFileType AType);
};

class TORVOSEImportHelper {
public:
    TORVOSEImportHelper() = delete;

    static void ImportDir(TPYXSkin* ASkin, const UnicodeString& APath);
    static void ImportFile(TPYXSkin* ASkin, const UnicodeString& AFileName);
    // Author, name and description from the lines of "Notes.txt".
    static void ReadNotes(TStream* AStream, TPYXSkinDetails* ADetails);
    // The version of the skin node of "Schema.xml"; false without one.
    static bool ReadSchemaVersion(TPYXSkin* ASkin, TPYXSkinVersion& AVersion);
};
