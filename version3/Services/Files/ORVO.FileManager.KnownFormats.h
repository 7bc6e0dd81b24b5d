#pragma once
// The formats the player takes, by extension mask: the preview's demo
// format, the playlist formats and what plug-ins add.
#include <memory>
#include <vector>

#include "platform/rtl/Set.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"

namespace v3 {

enum TORVOFileManagerKnownFormatCategory : Byte { ffcAudio, ffcCompactDisk, ffcPlaylist };
using TORVOFileManagerKnownFormatCategories = TSet<TORVOFileManagerKnownFormatCategory>;
inline const TORVOFileManagerKnownFormatCategories ffcAll{ffcAudio, ffcCompactDisk, ffcPlaylist};

struct IORVOServiceAttrExtendable : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceAttrExtendable, IUnknown, "{4F52564F-5372-7641-7474-724578740000}")
    virtual HRESULT RegisterExtension(IUnknown* AExtension) = 0;
    virtual HRESULT UnregisterExtension(IUnknown* AExtension) = 0;
};

struct IORVOServiceFileFormats : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileFormats, IUnknown, "{4F52564F-5372-7646-696C-65466D747300}")
    // Flags bit 0: audio and compact-disc files; bit 1: playlists.
    virtual HRESULT GetFormats(Cardinal AFlags, IORVOString** AExts) = 0;
    virtual HRESULT IsSupported(IORVOString* AFileName, Cardinal AFlags) = 0;
};

// A plug-in's format; flags 1 audio, 2 playlist.
struct IORVOExtensionFileFormat : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionFileFormat, IUnknown, "{4F52564F-4578-7446-696C-65466D740000}")
    virtual HRESULT GetDescription(IORVOString** AText) = 0;
    virtual HRESULT GetExtList(IORVOString** AText) = 0;
    virtual HRESULT GetFlags(Cardinal* AFlags) = 0;
};

class TORVOFileManagerKnownFormatInfo {
public:
    // AExts gets its closing ";".
    TORVOFileManagerKnownFormatInfo(const UnicodeString& ADescription, TORVOFileManagerKnownFormatCategory ACategory,
                                    const UnicodeString& AExts);
    // The extension after the last ".", unless a blank, "/", "\" or ":"
    // comes after it, listed in Exts (ignoring case).
    bool IsOurFile(std::u16string_view AFileName) const;

    TORVOFileManagerKnownFormatCategory Category;
    UnicodeString Description;
    UnicodeString Exts;
};

// Every operation holds the lock: workers ask while plug-ins register.
class TORVOFileManagerKnownFormats : public TNUXUnknownObject,
                                     public virtual IORVOServiceAttrExtendable,
                                     public virtual IORVOServiceFileFormats {
    DECLARE_CLASS(TORVOFileManagerKnownFormats, TNUXUnknownObject)
public:
    TORVOFileManagerKnownFormatInfo* Add(const UnicodeString& ADescription, const UnicodeString& AExts,
                                         TORVOFileManagerKnownFormatCategory ACategory);
    bool Remove(TORVOFileManagerKnownFormatInfo* AInfo);
    // A URL or a virtual file (IsVirtualFileOnDisk) is; otherwise an entry
    // of one of the categories must take the name.
    bool IsSupported(std::u16string_view AFileName, TORVOFileManagerKnownFormatCategories ACategories = ffcAll);
    // The entries' masks in registration order, normalised.
    UnicodeString GetExts(TORVOFileManagerKnownFormatCategories ACategories);
    Integer GetCount();
    TORVOFileManagerKnownFormatInfo* GetItem(Integer AIndex);

    HRESULT GetFormats(Cardinal AFlags, IORVOString** AExts) override;
    HRESULT IsSupported(IORVOString* AFileName, Cardinal AFlags) override;
    // Adds the description and masks of an IORVOExtensionFileFormat with
    // flags 1 or 2; anything else adds nothing.
    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown*) override { return S_OK; }

private:
    std::vector<std::unique_ptr<TORVOFileManagerKnownFormatInfo>> FItems;
    TNUXCriticalSection FLock;
};

} // namespace v3
