#pragma once
// The skin document: a skin's details and its files in memory, the formats
// that read and write them, the converters between skin versions and the
// skin manager that ties them together. Also the compression and word-mask
// scrambling that the packages share (layouts in docs/skins.md).
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "Common/Common.Packing.h"
#include "Common/Common.ProjectLayout.h"
#include "Common/Common.SkinClasses.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "SkinEngine/Document/PYX.Skins.Utils.h"
#include "platform/classes/Object.h"
#include "platform/classes/Units.h"
#include "platform/gfx/Text.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

class TPYXSkin;
class TPYXSkinDetails;

// Objects of the class library freed with Free when the pointer goes.
struct TPYXFreeObject {
    void operator()(TObject* obj) const { Free(obj); }
};
template <class T>
using TPYXObjectPtr = std::unique_ptr<T, TPYXFreeObject>;

// --- Header and errors -------------------------------------------------------

// The first 5 bytes of every skin file.
struct TPYXSkinHeader {
    char ID[4] = {};
    Byte Version = 0;

    static TPYXSkinHeader Create(const char (&id)[5], Byte version);
    bool Compare(const TPYXSkinHeader& other) const;
    // "OVK4 v0".
    UnicodeString ToString() const;
    void Reset() { *this = {}; }
};
static_assert(sizeof(TPYXSkinHeader) == 5);

DECLARE_EXCEPTION(EPYXException, Exception);
DECLARE_EXCEPTION(EPYXInvalidArgument, EPYXException);

class EPYXInvalidFormat : public EPYXException {
public:
    explicit EPYXInvalidFormat(const TPYXSkinHeader& header);
    const char16_t* ClassName() const noexcept override { return u"EPYXInvalidFormat"; }
};

class EPYXUnsupportedVersion : public EPYXException {
public:
    explicit EPYXUnsupportedVersion(const TPYXSkinVersion& version);
    const char16_t* ClassName() const noexcept override { return u"EPYXUnsupportedVersion"; }
};

// --- Files ---------------------------------------------------------------------

// The bytes of a skin file, shareable between files.
struct IPYXSkinFileData : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSkinFileData, IUnknown, "{D9046FC0-E516-422F-99B9-63A2B6606D3A}")
    virtual void* Memory() = 0;
    virtual Int64 Size() = 0;
    // Positioned at 0 on every call.
    virtual TMemoryStream* Stream() = 0;
};

class TPYXSkinFileData : public TInterfacedObject, public virtual IPYXSkinFileData {
    DECLARE_CLASS(TPYXSkinFileData, TInterfacedObject)
public:
    TPYXSkinFileData();
    ~TPYXSkinFileData() override;
    void* Memory() override { return FStream->Memory(); }
    Int64 Size() override { return FStream->Size(); }
    TMemoryStream* Stream() override;

    static TComPtr<IPYXSkinFileData> CreateEmpty();

private:
    TMemoryStream* FStream;
};

enum TPYXSkinFileType { sftUnknown, sftImage, sftImageSet, sftSchema, sftFont, sftBitmap, sftLocalization, sftScript };

class TPYXSkinFile : public TObject {
    DECLARE_CLASS(TPYXSkinFile, TObject)
public:
    explicit TPYXSkinFile(UnicodeString name);

    const UnicodeString& Name() const { return FName; }
    const TComPtr<IPYXSkinFileData>& Data() const { return FData; }
    // Shares another data object; nil stands for fresh empty data.
    void SetData(TComPtr<IPYXSkinFileData> data);
    Integer Size() const { return Integer(FData->Size()); }
    TPYXSkinFileType Type() const;

    // Same size and same bytes.
    bool CompareByData(const TPYXSkinFile* file) const;
    // A fresh empty data object; files sharing the old one keep it.
    void ResetData();

private:
    friend class TPYXSkinFiles;
    void SetName(UnicodeString name);

    UnicodeString FName;
    // The name upper-cased: the files compare by collating these, so a
    // search folds the case of its own name only, once.
    UnicodeString FSortName;
    // Where the file was in its list when last asked; checked before use.
    mutable std::atomic<Integer> FPlace{-1};
    TComPtr<IPYXSkinFileData> FData;
};

// A skin's files, kept sorted by name. Names are compared ignoring case in
// the user's locale; they are text inside the skin, never paths.
class TPYXSkinFiles : public TNUXObjectList<TPYXSkinFile> {
    DECLARE_CLASS(TPYXSkinFiles, TNUXObjectList<TPYXSkinFile>)
public:
    TPYXSkinFiles();

    // The file of that name: an existing one keeps its spelling and gets
    // fresh empty data; otherwise a new empty file at its sorted place.
    TPYXSkinFile* Add(const UnicodeString& name);
    // Then `size` bytes from the stream's position; a short stream raises
    // "Stream Read Error" before anything is allocated.
    TPYXSkinFile* Add(const UnicodeString& name, Int64 size, TStream* stream);
    // Under the file-name part of the path.
    TPYXSkinFile* AddFromFile(const UnicodeString& fileName);

    // True with the file's index, or false with the insertion index.
    bool Find(const UnicodeString& name, Integer& index) const;
    bool Find(const UnicodeString& name, TPYXSkinFile*& file) const;
    // The data stream, at 0.
    bool Find(const UnicodeString& name, TMemoryStream*& stream) const;
    // The same for a name that sorts soon after the file `near`, when there
    // is one: the search starts at that file.
    bool Find(const UnicodeString& name, TMemoryStream*& stream, const TPYXSkinFile* near) const;
    // The same by a name upper-cased already (AnsiUpperCase); null when missing.
    TPYXSkinFile* FindUpperCased(const UnicodeString& key, const TPYXSkinFile* near = nullptr) const
    {
        return FindFile(key, near);
    }
    void Remove(TPYXSkinFile* file);
    void Remove(const UnicodeString& name);
    // False when the new name belongs to another file (two entries of one
    // name would be lost on the next save); a change of case is allowed.
    bool Rename(const UnicodeString& oldName, const UnicodeString& newName);
    // A renamed file replaces another file of its new name.
    void ReplaceExt(const UnicodeString& oldExt, const UnicodeString& newExt);
    void Sort();
    TPYXSkinFile* GetItem(Integer index) const { return Items(index); }

    // The plain file container (Common.ProjectLayout); onFile after each file.
    void SaveToStream(TStream* stream, const TPlainFilesProgress& onFile = {}) const;
    void LoadFromStream(TStream* stream);
    // Only the entries; the list is not emptied first.
    void ReadEntries(TStream* stream, const TPlainFilesProgress& onFile = {});

protected:
    void Notify(TPYXSkinFile* const& item, TListNotification action) override;
    // The index of names follows every change of the list.
    void UpdateNotificationFlag() override { FNotifications = true; }

private:
    static Integer CompareNames(TPYXSkinFile* const& a, TPYXSkinFile* const& b);
    // True with the index of the first file that collates as the upper-cased
    // `key`, or false with the insertion index.
    bool FindSorted(const UnicodeString& key, Integer& index) const;
    // The same, knowing that the file at `before` sorts before the key.
    bool FindSortedAfter(const UnicodeString& key, Integer before, Integer& index) const;
    // The file of the upper-cased `key` by the index or else by collating;
    // the collating starts behind `near` when it is in the list.
    TPYXSkinFile* FindFile(const UnicodeString& key, const TPYXSkinFile* near) const;
    // The place of the file in the list, else -1.
    Integer PlaceOf(const TPYXSkinFile* file) const;
    void SetFileName(TPYXSkinFile* file, UnicodeString name);
    void IndexName(TPYXSkinFile* file) const;
    void UnindexName(TPYXSkinFile* file) const;
    void MakeIndex() const;

    // The files by their upper-cased names, so that a search for a file that
    // is there, spelt in any case, needs no collating; a search for any other
    // name collates as before. Made by the first such search (filling the
    // list by Add searches only for the insertion place), then kept.
    mutable std::unordered_map<std::u16string_view, TPYXSkinFile*> FByName;
    mutable std::atomic<bool> FIndexed{false};
    mutable std::mutex FIndexLock;
};

// --- Details and resources -----------------------------------------------------

// The size the editor keeps previews at.
inline constexpr Integer PYXPreviewWidth = 120;
inline constexpr Integer PYXPreviewHeight = 90;

// The bitmap scaled to fit into 120 x 90 with its aspect kept (never
// enlarged), as a 24-bit BMP file image: the preview that any details block
// has room for.
void PYXSaveFittedPreviewToStream(TBitmap* bitmap, TStream* stream);

// Other objects may hold weak links to the details; they are released when
// the details go.
class TPYXSkinDetails : public TNUXUnknownObject, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TPYXSkinDetails, TNUXUnknownObject)
public:
    TPYXSkinDetails();
    ~TPYXSkinDetails() override;
    void BeforeDestruction() override;

    void Assign(const TPYXSkinDetails* source);
    void Clear();

    const UnicodeString& Author() const { return FAuthor; }
    void SetAuthor(std::u16string_view value);
    const UnicodeString& Description() const { return FDescription; }
    void SetDescription(std::u16string_view value);
    const UnicodeString& Name() const { return FName; }
    void SetName(UnicodeString value) { FName = std::move(value); }
    TNUXBitmap* Preview() const { return FPreview; }
    const TPYXSkinVersion& Version() const { return FVersion; }
    void SetVersion(const TPYXSkinVersion& value) { FVersion = value; }

private:
    UnicodeString FAuthor;
    UnicodeString FDescription;
    UnicodeString FName;
    TNUXBitmap* FPreview;
    TPYXSkinVersion FVersion;
};

// Images already made from a file's data, one reference held on each.
class TPYXSkinSharedImages {
public:
    TPYXSkinSharedImages() = default;
    TPYXSkinSharedImages(const TPYXSkinSharedImages&) = delete;
    ~TPYXSkinSharedImages() { Clear(); }
    void Add(IPYXSkinFileData* data, TNUXSkinImageSetImage* image);
    TNUXSkinImageSetImage* Find(IPYXSkinFileData* data) const;
    void Remove(IPYXSkinFileData* data);
    void Clear();

private:
    std::map<IPYXSkinFileData*, std::pair<TComPtr<IPYXSkinFileData>, TNUXSkinImageSetImage*>> FItems;
};

// The images a skin's load decoded, by the bytes of their files and the DPI
// they were read for: a file of the same bytes gives the same image, which the
// sets then share (a set copies a shared image before changing it). One
// reference held on each.
class TPYXSkinDecodedImages {
public:
    TPYXSkinDecodedImages() = default;
    TPYXSkinDecodedImages(const TPYXSkinDecodedImages&) = delete;
    ~TPYXSkinDecodedImages() { Clear(); }
    void Add(IPYXSkinFileData* data, Integer dpi, TNUXSkinImageSetImage* image);
    TNUXSkinImageSetImage* Find(IPYXSkinFileData* data, Integer dpi) const;
    void Clear();

private:
    struct TDecoded {
        TComPtr<IPYXSkinFileData> Data;
        Integer DPI;
        TNUXSkinImageSetImage* Image;
    };
    static size_t HashOf(IPYXSkinFileData* data);

    std::unordered_multimap<size_t, TDecoded> FItems;
};

class TPYXSkinResources : public TNUXUnknownObject {
    DECLARE_CLASS(TPYXSkinResources, TNUXUnknownObject)
public:
    TPYXSkinResources();
    ~TPYXSkinResources() override;

    TPYXSkinFiles* Files() const { return FFiles; }
    TPYXSkinSharedImages& SharedImages() { return FSharedImages; }

    virtual bool CanSaveImage(TNUXSkinImageSetImage* image) { return true; }
    virtual bool GetOptimize() { return false; }
    bool Optimize() { return GetOptimize(); }

    // Names are base names; each operation appends its extension.
    void LoadBitmap(const UnicodeString& name, TBitmap* bitmap);
    void LoadImage(const UnicodeString& name, TNUXSkinImage* image);
    void LoadImage(const UnicodeString& name, TNUXSkinImageSet* set);
    TNUXXMLDocument* LoadSchema(const UnicodeString& name);
    void LoadSchema(const UnicodeString& name, TNUXXMLDocument* document);
    void SaveBitmap(const UnicodeString& name, TBitmap* bitmap);
    void SaveImage(const UnicodeString& name, TNUXSkinImage* image);
    void SaveImage(const UnicodeString& name, TNUXSkinImageSet* set);
    void SaveSchema(const UnicodeString& name, TNUXXMLDocument* document, const UnicodeString& extension = u".xml");

    // While on (a skin's load), image files of the same bytes load as one
    // image that their sets share; turning it off lets go of that image.
    void SetShareDecodedImages(bool value);

private:
    void LoadSetImage(TPYXSkinFile* file, TNUXSkinImageSet* set, Integer dpi);
    // The set becomes the file's image alone, at 96 dpi.
    void LoadOnlySetImage(TPYXSkinFile* file, TNUXSkinImageSet* set);

    TPYXSkinFiles* FFiles;
    TPYXSkinSharedImages FSharedImages;
    std::unique_ptr<TPYXSkinDecodedImages> FDecodedImages; // while shared
};

// Image files of the same bytes share one image while the scope lives.
class TPYXSkinImageSharingScope {
public:
    explicit TPYXSkinImageSharingScope(TPYXSkinResources* resources) : FResources(resources)
    {
        FResources->SetShareDecodedImages(true);
    }
    TPYXSkinImageSharingScope(const TPYXSkinImageSharingScope&) = delete;
    ~TPYXSkinImageSharingScope() { FResources->SetShareDecodedImages(false); }

private:
    TPYXSkinResources* FResources;
};

class TPYXSkin : public TObject {
    DECLARE_CLASS(TPYXSkin, TObject)
public:
    TPYXSkin() = default;
    ~TPYXSkin() override;
    void AfterConstruction() override;

    void Clear();
    TPYXSkinDetails* Details() const { return FDetails; }
    TPYXSkinResources* Resources() const { return FResources; }
    TPYXSkinFiles* Files() const { return FResources->Files(); }

protected:
    virtual TPYXSkinResources* CreateResources();

private:
    TPYXSkinDetails* FDetails = nullptr;
    TPYXSkinResources* FResources = nullptr;
};

// --- Fonts -----------------------------------------------------------------------

// A TrueType file of a skin, usable for text output while it lives.
class TPYXSkinFont : public TObject {
    DECLARE_CLASS(TPYXSkinFont, TObject)
public:
    TPYXSkinFont(TStream* data, UnicodeString name, bool storeData);
    ~TPYXSkinFont() override;

    // Nil unless created with storeData; at 0 whenever it is read.
    TMemoryStream* Data() const;
    const UnicodeString& DisplayName() const { return FDisplayName; }
    HANDLE Handle() const { return FHandle; }
    const UnicodeString& Name() const { return FName; }

private:
    TMemoryStream* FData = nullptr;
    UnicodeString FDisplayName;
    HANDLE FHandle = 0;
    UnicodeString FName;
};

class TPYXSkinFonts : public TNUXObjectList<TPYXSkinFont> {
    DECLARE_CLASS(TPYXSkinFonts, TNUXObjectList<TPYXSkinFont>)
public:
    TPYXSkinFont* Add(TPYXSkinFile* file);
    TPYXSkinFont* Add(const UnicodeString& fileName);
    TPYXSkinFont* Add(TStream* stream, const UnicodeString& name);
    void Assign(const TPYXSkinFonts* source);
    void Load(TPYXSkin* skin);
    // Fonts without stored data are left out.
    void Save(TPYXSkin* skin);

    bool StoreFontsData = false;
};

// --- Formats and converters ----------------------------------------------------

// A file format. Formats hold no state: the registries hold the one instance
// of each format class (Common's FormatClass<T>()), and every operation is a
// query of that class.
class TPYXSkinFormat : public TObject {
    DECLARE_CLASS(TPYXSkinFormat, TObject)
public:
    virtual UnicodeString GetExt() const = 0;
    virtual TPYXSkinHeader Header() const = 0;
    // Everything after the header.
    virtual void Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const = 0;
    // Loads a scratch skin and takes its details.
    virtual void LoadDetails(TStream* stream, TPYXSkinDetails* details) const;
    // Writes the header too. Here: ENotSupportedException "<class>.Save".
    virtual void Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const;
};
using TPYXSkinFormatClass = const TPYXSkinFormat*;


// Over this generation's skin; the registry's view of both is Common.SkinClasses.
class TPYXSkinConverter : public TObject {
    DECLARE_CLASS(TPYXSkinConverter, TObject)
public:
    explicit TPYXSkinConverter(TPYXSkin* skin) : FSkin(skin) {}
    virtual void Convert() = 0;

protected:
    TPYXSkin* FSkin;
};

// What the registry knows of a converter class: its versions and how to make
// one for a skin.
using TPYXSkinConverterInfo = TSkinConverterInfo<TPYXSkinVersion, TPYXSkinConverter, TPYXSkin>;
using TPYXSkinConverterClass = const TPYXSkinConverterInfo*;

template <class T>
TPYXSkinConverterClass ConverterClass()
{
    return SkinConverterClass<TPYXSkinConverterInfo, T, TPYXSkin>();
}

class TPYXSkinFormatList : public TNUXList<TPYXSkinFormatClass> {
    DECLARE_CLASS(TPYXSkinFormatList, TNUXList<TPYXSkinFormatClass>)
public:
    // The first in registration order.
    bool Find(const TPYXSkinHeader& header, TPYXSkinFormatClass& format) const;
};

class TPYXSkinConverterList : public TNUXList<TPYXSkinConverterClass> {
    DECLARE_CLASS(TPYXSkinConverterList, TNUXList<TPYXSkinConverterClass>)
public:
    bool Find(const TPYXSkinVersion& source, TPYXSkinConverterClass& converter) const;
};

// --- Skin manager ----------------------------------------------------------------

class TPYXSkinManager : public TObject {
    DECLARE_CLASS(TPYXSkinManager, TObject)
public:
    TPYXSkinManager();
    ~TPYXSkinManager() override;

    void LoadSkin(const UnicodeString& fileName, TPYXSkin* skin, const TNUXProgressEvent& onProgress = {});
    void LoadSkin(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress = {});
    bool LoadSkinDetails(const UnicodeString& fileName, TPYXSkinDetails* details);
    // Saves through a temporary file beside the target: a failed save leaves
    // the old file as it was.
    static void SaveSkin(const UnicodeString& fileName, TPYXSkinFormatClass format, TPYXSkin* skin,
                         const TNUXProgressEvent& onProgress = {});

    bool ConvertSkin(const TPYXSkinVersion& target, TPYXSkin* skin);
    bool CanConvert(const TPYXSkinVersion& target, TPYXSkinVersion version) const;

    // Nil for an empty name: there is no built-in skin.
    std::unique_ptr<TStream> OpenStream(const UnicodeString& fileName);
    UnicodeString GetFullFileName(const UnicodeString& fileName) const;
    UnicodeString GetLayoutConfigFileName(const UnicodeString& skinFileName) const;
    void Enumerate(const std::function<void(const UnicodeString& fileName)>& proc) const;
    bool InstallSkin(const UnicodeString& fileName);
    bool InstallSkins(const std::vector<UnicodeString>& fileNames);
    void UninstallSkin(const UnicodeString& fileName);
    UnicodeString SupportsExts() const;

    TPYXSkinConverterList* Converters() const { return FConverters; }
    TPYXSkinFormatList* Formats() const { return FFormats; }

private:
    void DoLoad(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress, TPYXSkinDetails* details);

    TPYXSkinConverterList* FConverters;
    TPYXSkinFormatList* FFormats;
};

// Made on first use; the unit's shutdown frees it.
TPYXSkinManager* SkinManager();

// The two stages of 100 steps through which a load or save reports progress.
class TPYXTwoStageProgress {
public:
    explicit TPYXTwoStageProgress(const TNUXProgressEvent& onProgress);
    // The event for the next stage's own percentage; unassigned without one.
    TNUXProgressEvent NextStage();

private:
    TPYXObjectPtr<TNUXProgressCalculator> FCalculator;
};

// --- Package content: compression and scrambling --------------------------------

// The compression and scrambling are Common's (Common.Packing); a progress
// event takes their reports.
TPackingProgress PackingProgress(const TNUXProgressEvent& onProgress);
// The key of a package saved at that moment.
Cardinal PYXSkinKeyFromTime(TDateTime time);

extern const TUnit PYXSkinsUnit;
