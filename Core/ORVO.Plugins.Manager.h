#pragma once
// The host of plug-in libraries: the plug-in classes (one per interface
// generation), the plug-in folders, loading and unloading, the disabled
// list and an information cache in the settings, the core's system
// notifications passed on, and a misbehaving plug-in unloaded with its file
// renamed so that it is not loaded again.
#include <functional>
#include <memory>
#include <vector>

#include "Core/ORVO.Plugins.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.FileFormats.INI.h"

inline constexpr const char16_t* SORVOPluginsSection = u"Plugins";
inline constexpr const char16_t* SORVOPluginsCacheSection = u"Plugins.CachedInfo";
inline constexpr const char16_t* SORVOPluginsOldCacheSection = u"Plugins.InfoCache";
inline constexpr const char16_t* SORVOPluginsManagerCaption = u"Plugins Manager";
inline constexpr const char16_t* SORVOPluginUnstable =
    u"Plugin \"%s\" raised exception and will be automatically unloaded! We do not recommend you using this "
    u"version of the plugin for stability reasons!";
inline constexpr const char16_t* SORVOPluginUnstableSuffix = u"_unstable";

// Information of plug-ins that are not loaded, as name=value lines keyed by
// the library's file name: "categories|author|name|short|full|file date".
class TORVOPluginManagerInfoCache {
public:
    void Add(const UnicodeString& AFileName, TORVOPlugin* APlugin);
    void Flush(const UnicodeString& AFileName);
    // True when the entry is there and its date is the library's.
    bool Get(const UnicodeString& AFileName, TORVOPluginCategories& ACategories, UnicodeString& AAuthor,
             UnicodeString& AName, UnicodeString& AShortDescription, UnicodeString& AFullDescription);
    TNUXStringList* Data() { return &FData; }

private:
    TNUXStringList FData;
};

// Called with the library's path and its folder's name.
using TORVOPluginEnumProc = std::function<void(const UnicodeString& AFileName, const UnicodeString& AFolder)>;
// Shows the failure message; tests put their own in place of the box.
using TORVOPluginMessageProc = std::function<void(const UnicodeString& AText, const UnicodeString& ACaption)>;

class TORVOPluginManager : public TNUXUnknownObject, public virtual IORVOCoreSystemNotification {
    DECLARE_CLASS(TORVOPluginManager, TNUXUnknownObject)
public:
    // Registers with the core and knows TORVOPlugin.
    TORVOPluginManager();
    ~TORVOPluginManager() override;

    // The global manager, or nil before its first use.
    static TORVOPluginManager* Instance();

    void Register(const TORVOPluginType& AType);
    // The supported type of the highest interface version.
    bool FindClass(HMODULE AHandle, const TORVOPluginType*& AType) const;
    // Every sub-folder of the plug-in folder, its library "F/F.so" whether
    // it exists or not.
    void EnumPlugins(const TORVOPluginEnumProc& AProc);
    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    // True when the library is loaded, now or before.
    bool Load(const UnicodeString& AFileName);
    // Appends and initializes.
    void Load(TORVOPlugin* APlugin);
    bool Find(const UnicodeString& AFileName, TORVOPlugin*& APlugin) const;
    bool FindByID(const UnicodeString& AID, TORVOPlugin*& APlugin) const;
    bool InfoGet(const UnicodeString& AFileName, TORVOPluginCategories& ACategories, UnicodeString& AAuthor,
                 UnicodeString& AName, UnicodeString& AShortDescription, UnicodeString& AFullDescription);

    void SystemNotification(Integer ACode, IUnknown* ASubject) override;
    // Unloads the plug-in that registered the interface; nothing when none did.
    void ProcessFailure(IUnknown* AIntf);
    // Nothing for the program's own file or while a message is shown.
    void ProcessFailure(const UnicodeString& AFileName, TORVOPlugin* APlugin);

    Integer Count() const { return Integer(FPlugins.size()); }
    TORVOPlugin* Items(Integer AIndex) const { return FPlugins.at(size_t(AIndex)); }
    TNUXStringList* DisabledPlugins() { return &FDisabledPlugins; }
    TORVOPluginManagerInfoCache* InfoCache() { return &FInfoCache; }
    const std::vector<const TORVOPluginType*>& PluginTypes() const { return FPluginTypes; }

    static TORVOPluginMessageProc MessageProc;

private:
    // A plug-in object for the library, or nil; the library stays loaded.
    TORVOPlugin* CreatePlugin(HMODULE AHandle);
    void Remove(TORVOPlugin* APlugin);

    std::vector<TORVOPlugin*> FPlugins;
    std::vector<const TORVOPluginType*> FPluginTypes;
    TNUXStringList FDisabledPlugins;
    TORVOPluginManagerInfoCache FInfoCache;
    bool FErrorDialogLocked = false;
};

// Created on first use; the unit's shutdown frees it.
TORVOPluginManager* PluginManager();
extern const TUnit ORVOPluginsManagerUnit;
