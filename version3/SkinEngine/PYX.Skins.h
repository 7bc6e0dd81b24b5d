#pragma once
// The version 3 skin document: a skin's details and its files in memory,
// the package formats that read and write it, the converters between skin
// versions and the skin manager that ties them together (docs/skins.md).
#include <memory>
#include <vector>

#include "Common/Common.Formats.h"
#include "Common/Common.SkinClasses.h"
#include "platform/classes/Object.h"
#include "platform/classes/Units.h"
#include "platform/gfx/Text.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Skins.Utils.h"

namespace v3 {

// The first 5 bytes of every skin package.
struct TPYXSkinHeader {
    char ID[4] = {};
    Byte Version = 0;

    static TPYXSkinHeader Make(const char (&AID)[5], Byte AVersion);
    // The 4 bytes exactly, and the version.
    bool Equals(const TPYXSkinHeader& AHeader) const;
};
static_assert(sizeof(TPYXSkinHeader) == 5);

// By the whole extension, ignoring case.
enum TPYXSkinFileType { sftUnknown, sftImage, sftSchema, sftFont, sftBitmap };

// The extensions of skin files.
inline constexpr const char16_t* PYXSkinImageExt = SkinImageExtRaviv;
inline constexpr char16_t PYXSkinSchemaExt[] = u".xml";
inline constexpr char16_t PYXSkinFontExt[] = u".ttf";
inline constexpr char16_t PYXSkinBitmapExt[] = u".bmp";

// --- Files ---------------------------------------------------------------------

// A named file of the skin, owning its bytes.
class TPYXSkinFile : public TObject {
    DECLARE_CLASS(TPYXSkinFile, TObject)
public:
    explicit TPYXSkinFile(UnicodeString AName);
    ~TPYXSkinFile() override;

    const UnicodeString& Name() const { return FName; }
    // At position 0.
    TMemoryStream* GetData() const;
    Integer GetSize() const { return Integer(FData->Size()); }
    // Same size and same bytes.
    bool CompareByData(const TPYXSkinFile* AFile) const;
    TPYXSkinFileType GetFileType() const;

private:
    friend class TPYXSkinFiles;
    UnicodeString FName;
    TMemoryStream* FData;
};

// Kept sorted by name, compared ignoring case in the user's locale; one file
// per name.
class TPYXSkinFiles : public TNUXObjectList {
    DECLARE_CLASS(TPYXSkinFiles, TNUXObjectList)
public:
    // The file of that name, its data emptied; otherwise a new file at its
    // sorted place.
    TPYXSkinFile* Add(const UnicodeString& AName);
    // Then ASize bytes from the stream's position; a stream with fewer left
    // raises the read error before anything is added.
    TPYXSkinFile* Add(const UnicodeString& AName, Int64 ASize, TStream* AStream);
    // Under the name without its folder.
    TPYXSkinFile* AddFromFile(const UnicodeString& AFileName);

    // True with the file's index, or false with the insertion index.
    bool Find(const UnicodeString& AName, Integer& AIndex) const;
    bool Find(const UnicodeString& AName, TPYXSkinFile*& AFile) const;
    // The data stream, at 0.
    bool Find(const UnicodeString& AName, TMemoryStream*& AStream) const;
    void Remove(TPYXSkinFile* AFile);
    void Remove(const UnicodeString& AName);
    // False when nothing is called AOldName, or when ANewName belongs to
    // another file (the next save would keep only one of the two); a change
    // of case is allowed.
    bool Rename(const UnicodeString& AOldName, const UnicodeString& ANewName);

    // The plain container: count, then name, size and bytes per file. Every
    // count and size is checked against the bytes left (EReadError).
    void LoadFromStream(TStream* AStream);
    void SaveToStream(TStream* AStream) const;

    TPYXSkinFile* GetItem(Integer AIndex) const { return static_cast<TPYXSkinFile*>(Items(AIndex)); }
};

// --- Fonts -----------------------------------------------------------------------

// A TrueType file of a skin, usable by its family name while it lives.
class TPYXSkinFont : public TObject {
    DECLARE_CLASS(TPYXSkinFont, TObject)
public:
    TPYXSkinFont(TStream* AStream, bool AKeepData, const UnicodeString& AFileName);
    ~TPYXSkinFont() override;

    const UnicodeString& FileName() const { return FFileName; }
    const UnicodeString& Name() const { return FName; }
    // At 0; nil unless the bytes are kept.
    TMemoryStream* GetData() const;
    HANDLE Handle() const { return FHandle; }

private:
    UnicodeString FFileName;
    UnicodeString FName;
    TMemoryStream* FData = nullptr;
    HANDLE FHandle = 0;
};

class TPYXSkinFonts : public TNUXObjectList {
    DECLARE_CLASS(TPYXSkinFonts, TNUXObjectList)
public:
    explicit TPYXSkinFonts(bool AKeepData) : FKeepData(AKeepData) {}

    TPYXSkinFont* Add(TStream* AStream, const UnicodeString& AFileName);
    TPYXSkinFont* Add(TPYXSkinFile* AFile);
    TPYXSkinFont* Add(const UnicodeString& AFileName);
    // Raises "Cannot assign font, TPYXSkinFont.Data is nil" for a font that
    // keeps no bytes.
    void Assign(const TPYXSkinFonts* AFonts);
    // Every ".ttf" file, in file order.
    void Load(class TPYXSkin* ASkin);
    void Save(class TPYXSkin* ASkin) const;

    bool KeepData() const { return FKeepData; }
    // For the fonts added from then on.
    void SetKeepData(bool AValue) { FKeepData = AValue; }
    TPYXSkinFont* GetItem(Integer AIndex) const { return static_cast<TPYXSkinFont*>(Items(AIndex)); }

private:
    bool FKeepData;
};

// --- Resources, details and the skin -------------------------------------------

class TPYXSkinResources : public TNUXUnknownObject {
    DECLARE_CLASS(TPYXSkinResources, TNUXUnknownObject)
public:
    explicit TPYXSkinResources(Byte AImageSaveMode);
    ~TPYXSkinResources() override;

    TPYXSkinFiles* Files() const { return FFiles; }
    Byte ImageSaveMode() const { return FImageSaveMode; }
    void SetImageSaveMode(Byte AValue) { FImageSaveMode = AValue; }

    // Names without extension; a missing file gives an empty target.
    void LoadBitmap(const UnicodeString& AName, TBitmap* ABitmap);
    void LoadImage(const UnicodeString& AName, TNUXSkinImage* AImage);
    std::unique_ptr<TNUXXMLDocument> LoadSchema(const UnicodeString& AName);
    void LoadSchema(const UnicodeString& AName, TNUXXMLDocument* ADocument);
    // An empty bitmap writes nothing and leaves an existing file.
    void SaveBitmap(const UnicodeString& AName, TBitmap* ABitmap);
    void SaveImage(const UnicodeString& AName, TNUXSkinImage* AImage);
    void SaveSchema(const UnicodeString& AName, TNUXXMLDocument* ADocument);

private:
    TPYXSkinFiles* FFiles;
    Byte FImageSaveMode;
};

class TPYXSkinDetails : public TObject {
    DECLARE_CLASS(TPYXSkinDetails, TObject)
public:
    TPYXSkinDetails();
    ~TPYXSkinDetails() override;

    // Nil clears.
    void Assign(const TPYXSkinDetails* ADetails);
    void Clear();

    UnicodeString Name;
    UnicodeString Author;
    UnicodeString Description;
    TPYXSkinVersion Version;
    // Empty when there is none.
    TBitmap* Preview() const { return FPreview; }

private:
    TBitmap* FPreview;
};

class TPYXSkin : public TObject {
    DECLARE_CLASS(TPYXSkin, TObject)
public:
    TPYXSkin();
    ~TPYXSkin() override;

    void Clear();
    TPYXSkinDetails* Details() const { return FDetails; }
    TPYXSkinResources* Resources() const { return FResources; }
    TPYXSkinFiles* GetFiles() const { return FResources->Files(); }

private:
    TPYXSkinDetails* FDetails;
    TPYXSkinResources* FResources;
};

// --- Formats, converters and the manager ----------------------------------------

// A package format. Formats hold no state: the registry holds the one
// instance of each class (FormatClass<T>()).
class TPYXSkinFormat : public TObject {
    DECLARE_CLASS(TPYXSkinFormat, TObject)
public:
    virtual UnicodeString GetExt() const = 0;
    virtual TPYXSkinHeader Header() const = 0;
    // From just after the header.
    virtual void Load(TStream* AStream, TPYXSkin* ASkin) const = 0;
    // Loads a scratch skin and takes its details.
    virtual void LoadDetails(TStream* AStream, TPYXSkinDetails* ADetails) const;
    // Here: ENotSupportedException "<class>.Save".
    virtual void Save(TStream* AStream, TPYXSkin* ASkin) const;
};
using TPYXSkinFormatClass = const TPYXSkinFormat*;

using ::FormatClass;

// Lifts one skin by one version step, in place.
// Over this generation's skin; the registry's view of both is Common.SkinClasses.
class TPYXSkinConverter : public TObject {
    DECLARE_CLASS(TPYXSkinConverter, TObject)
public:
    explicit TPYXSkinConverter(TPYXSkin* ASkin) : FSkin(ASkin) {}
    virtual void Convert() = 0;

protected:
    TPYXSkin* FSkin;
};

// A converter class: its versions and how to make one for a skin.
using TPYXSkinConverterInfo = TSkinConverterInfo<TPYXSkinVersion, TPYXSkinConverter, TPYXSkin>;
using TPYXSkinConverterClass = const TPYXSkinConverterInfo*;

template <class T>
TPYXSkinConverterClass ConverterClass()
{
    return SkinConverterClass<TPYXSkinConverterInfo, T, TPYXSkin>();
}

// In registration order.
class TPYXSkinFormatList {
public:
    void Add(TPYXSkinFormatClass AFormat) { FItems.push_back(AFormat); }
    // The first whose header equals AHeader.
    bool Find(const TPYXSkinHeader& AHeader, TPYXSkinFormatClass& AFormat) const;
    const std::vector<TPYXSkinFormatClass>& Items() const { return FItems; }

private:
    std::vector<TPYXSkinFormatClass> FItems;
};

class TPYXSkinConverterList {
public:
    void Add(TPYXSkinConverterClass AConverter) { FItems.push_back(AConverter); }
    // The first whose source version is AVersion.
    bool Find(const TPYXSkinVersion& AVersion, TPYXSkinConverterClass& AConverter) const;
    size_t Count() const { return FItems.size(); }

private:
    std::vector<TPYXSkinConverterClass> FItems;
};

// The version every loaded skin is brought to.
inline constexpr TPYXSkinVersion PYXCurrentSkinVersion = TPYXSkinVersion::Make(350, 1);

class TPYXSkinManager : public TObject {
    DECLARE_CLASS(TPYXSkinManager, TObject)
public:
    TPYXSkinFormatList& Formats() { return FFormats; }
    TPYXSkinConverterList& Converters() { return FConverters; }

    // Never raises: any failure, and a skin that does not reach the current
    // version, is false (the skin may then be partly filled), with what was
    // wrong in LastError.
    bool LoadSkin(TStream* AStream, TPYXSkin* ASkin, TPYXSkinDetails* ADetails = nullptr);
    // The file OpenSkinStream opens.
    bool LoadSkin(const UnicodeString& AFileName, TPYXSkin* ASkin);
    // For reading while other programs may read and write the file; nil when
    // it can't be opened, and for an empty name (there is no built-in skin).
    std::unique_ptr<TStream> OpenSkinStream(const UnicodeString& AFileName) const;
    // A relative name (at least two characters, the second not ":", starting
    // neither with "/" nor with two backslashes) in the profile's skin
    // folder when the file is there, else in the program's; any other name
    // as it is.
    UnicodeString GetFullFileName(const UnicodeString& AName) const;
    bool ConvertSkin(const TPYXSkinVersion& ATargetVersion, TPYXSkin* ASkin);
    bool CanConvert(const TPYXSkinVersion& ATargetVersion, TPYXSkinVersion AVersion) const;
    // "*<ext>;" per format, each text once, in registration order.
    UnicodeString GetSupportsExts() const;
    // Why the last LoadSkin failed; empty after one that succeeded.
    const UnicodeString& LastError() const { return FLastError; }

private:
    bool Fail(const UnicodeString& AError);

    TPYXSkinFormatList FFormats;
    TPYXSkinConverterList FConverters;
    UnicodeString FLastError;
};

// Made on first use; PYXSkinsUnit's shutdown frees it.
TPYXSkinManager* SkinManager();

extern const TUnit PYXSkinsUnit;

} // namespace v3
