#pragma once
// The known file formats by extension mask list (audio, compact-disk images,
// playlists), offered to plug-ins as IORVOServiceFileFormats, and the
// attributes that carry the options of one adding or scanning run.
#include <map>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.FileSystem.SearchPaths.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

enum TORVOFileManagerKnownFileFormatCategory : Byte { ffcAudio, ffcCompactDisk, ffcPlaylist };
using TORVOFileManagerKnownFileFormatCategories = TSet<TORVOFileManagerKnownFileFormatCategory>;
inline const TORVOFileManagerKnownFileFormatCategories ffcAll{ffcAudio, ffcCompactDisk, ffcPlaylist};

struct IORVOServiceFileFormats : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileFormats, IUnknown, "{4F52564F-5372-7646-696C-65466D747300}")
    // Flags bit 0: audio and compact disks; bit 1: playlists.
    virtual HRESULT GetFormats(Cardinal AFlags, IORVOString** AExts) = 0;
    virtual HRESULT IsSupported(IORVOString* AFileName, Cardinal AFlags) = 0;
};

// A plug-in's format; flags 1 audio, 2 playlist.
struct IORVOExtensionFileFormat : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionFileFormat, IUnknown, "{4F52564F-4578-7446-696C-65466D740000}")
    virtual HRESULT GetFormatDescription(IORVOString** AText) = 0;
    virtual HRESULT GetFormatExtList(IORVOString** AText) = 0;
    virtual HRESULT GetFormatFlags(Cardinal* AFlags) = 0;
};

class TORVOFileManagerKnownFormatInfo : public TObject {
    DECLARE_CLASS(TORVOFileManagerKnownFormatInfo, TObject)
public:
    // A non-empty list gets its closing ";".
    TORVOFileManagerKnownFormatInfo(const UnicodeString& ADescription, const UnicodeString& AExtList,
                                    TORVOFileManagerKnownFileFormatCategory ACategory);
    UnicodeString CreateDialogFilterRow() const { return FDescription + u"|" + FExtList; }
    bool IsOurFile(std::u16string_view AFileName) const;

    TORVOFileManagerKnownFileFormatCategory Category() const { return FCategory; }
    const UnicodeString& Description() const { return FDescription; }
    const UnicodeString& ExtList() const { return FExtList; }

private:
    TORVOFileManagerKnownFileFormatCategory FCategory;
    UnicodeString FDescription;
    UnicodeString FExtList;
};

// Registration takes the lock; the list readers do not, so formats are
// registered during start-up.
class TORVOFileManagerKnownFormats : public TNUXUnknownObject,
                                     public virtual IORVOServiceFileFormats,
                                     public virtual IORVOServiceAttrExtendable {
    DECLARE_CLASS(TORVOFileManagerKnownFormats, TNUXUnknownObject)
public:
    TORVOFileManagerKnownFormats();
    ~TORVOFileManagerKnownFormats() override;

    TORVOFileManagerKnownFormatInfo* Add(const UnicodeString& ADescription, const UnicodeString& AExtList,
                                         TORVOFileManagerKnownFileFormatCategory ACategory);
    // Frees the entry; false when it is not registered.
    bool Remove(TORVOFileManagerKnownFormatInfo* AEntry);
    // URLs and virtual-file URIs always are.
    bool IsSupported(std::u16string_view AFileName, TORVOFileManagerKnownFileFormatCategories ACategories = ffcAll);
    // The entries' lists in order, each extension once ignoring case.
    UnicodeString GetExts(TORVOFileManagerKnownFileFormatCategories ACategories) const;
    // Rows of title "|" extensions "|".
    UnicodeString GetDialogFilter(TORVOFileManagerKnownFileFormatCategories ACategories,
                                  bool AIncludeSummaryItems) const;
    Integer Count() const { return FList->Count(); }
    TORVOFileManagerKnownFormatInfo* Items(Integer AIndex) const { return FList->Items(AIndex); }

    HRESULT GetFormats(Cardinal AFlags, IORVOString** AExts) override;
    HRESULT IsSupported(IORVOString* AFileName, Cardinal AFlags) override;
    // Formats of plug-ins stay until the registry is freed.
    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override { return S_OK; }

private:
    TNUXObjectList<TORVOFileManagerKnownFormatInfo>* FList;
    TNUXCriticalSection FLock{this, u"ORVO.KnownFormats.Lock"};
};

// Options of one run by exact name: "ScanForExts", "Recursive", "Recursive"
// + folder, "SortChildren", "CheckExt", "fmaExpandContainers".
class TORVOFileManagerExpandAttributes : public TObject {
    DECLARE_CLASS(TORVOFileManagerExpandAttributes, TObject)
public:
    void Add(const UnicodeString& AName, const Variant& AValue) { FValues[AName] = AValue; }
    // A scan of search folders; an empty list takes the known audio formats.
    void Add(TNUXSearchPaths* APaths, bool ARecursive, const UnicodeString& AExtList,
             TORVOFileManagerKnownFormats* AKnownFormats);
    void Assign(const TORVOFileManagerExpandAttributes* AOther);
    bool GetAsBool(const UnicodeString& AName, bool ADefault) const;
    UnicodeString GetAsString(const UnicodeString& AName) const;

private:
    std::map<UnicodeString, Variant> FValues;
};
