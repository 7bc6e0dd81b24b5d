/*
 * Finds plug-in libraries in the subfolders of the plug-in path, loads them in a settled order and
 * keeps them until shutdown. ConfigLoad restores the information cache and the disabled list,
 * sorts the candidates and passes them to Load, which has CreatePlugin choose a plug-in type for
 * the library. A library that yields no plug-in is disabled; an exception while it starts leads to
 * ProcessFailure, which unloads it, renames its file and tells the user. InfoGet describes a
 * library from the cache, loading it only when the record is missing or stale.
 */
#include "Core/ORVO.Plugins.Manager.h"

#include <algorithm>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Plugins.Presenter.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/os/ErrorMode.h"
#include "platform/os/Files.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TORVOPluginManager,
                [](TClassBuilder<TORVOPluginManager>& c) { c.Implements<IORVOCoreSystemNotification>(); })

namespace {
// Set by PluginManager() once the constructor has returned, so Instance() still answers nil while
// the manager is being built.
TORVOPluginManager* GPluginManager = nullptr;

// The library of a plug-in folder: "F/F" with the platform's suffix.
constexpr const char16_t* SORVOPluginLibraryExt = u".so";

// The last write of the file as a DOS date-time; 0 when it is missing.
Integer PluginFileDate(const UnicodeString& AFileName)
{
    TSearchRec rec;
    if (FindFirst(AFileName, faAnyFile, rec) != 0)
        return 0;
    const Integer date = rec.Time;
    FindClose(rec);
    return date;
}

// A cache record must fit on one line of the string list. The break vanishes without a space: "a",
// CR, LF, "b" becomes "ab".
UnicodeString RemoveLineBreaks(const UnicodeString& AText)
{
    UnicodeString result;
    for (char16_t c : AText)
        if (c != u'\r' && c != u'\n')
            result += c;
    return result;
}

// Lines joined by the two characters "\n".
UnicodeString JoinLines(const UnicodeString& AText)
{
    UnicodeString result;
    for (size_t i = 0; i < AText.size(); ++i) {
        if (AText[i] == u'\r') {
            // A CR LF pair is one break, so its LF is skipped and a single mark is written.
            if (i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            result += u"\\n";
        } else if (AText[i] == u'\n')
            result += u"\\n";
        else
            result += AText[i];
    }
    return result;
}

// Reverses JoinLines, except that every break comes back as CR LF, whatever it was before.
UnicodeString SplitLines(const UnicodeString& AText) { return StringReplace(AText, u"\\n", u"\r\n", {rfReplaceAll}); }
} // namespace

const TUnit ORVOPluginsManagerUnit{"ORVO.Plugins.Manager", nullptr, [] {
                                        FreeAndNil(GPluginManager);
                                        TORVOOldCoreUnit::Unregister();
                                    }};

TORVOPluginManager* PluginManager()
{
    if (!GPluginManager)
        GPluginManager = New<TORVOPluginManager>();
    return GPluginManager;
}

TORVOPluginMessageProc TORVOPluginManager::MessageProc;

// --- Information cache ----------------------------------------------------------

void TORVOPluginManagerInfoCache::Add(const UnicodeString& AFileName, TORVOPlugin* APlugin)
{
    // Six fields parted by "|": categories, author, name, short and full description, file date.
    // Without a plug-in the record is "0|||||date", which spares InfoGet from loading the same
    // unsuitable file again until its date changes.
    UnicodeString value;
    const Integer date = PluginFileDate(AFileName);
    if (APlugin)
        value = Format(u"%d|%s|%s|%s|%s|%d",
                       {TORVOPluginCategoriesHelper::ToInteger(APlugin->Categories()),
                        RemoveLineBreaks(APlugin->Author()), RemoveLineBreaks(APlugin->Name()),
                        RemoveLineBreaks(APlugin->ShortDescription()), JoinLines(APlugin->FullDescription()), date});
    else
        value = Format(u"%d|%s|%s|%s|%s|%d", {0, u"", u"", u"", u"", date});
    // The key is the bare file name, so a record does not depend on the folder it was found in.
    FData.SetValueFromName(ExtractFileName(AFileName), value);
}

void TORVOPluginManagerInfoCache::Flush(const UnicodeString& AFileName)
{
    const Integer index = FData.IndexOfName(ExtractFileName(AFileName));
    if (index >= 0)
        FData.Delete(index);
}

// True only for a record whose stored date equals the file's present one. A stale record has
// already filled the output parameters when false is returned, so callers must go by the result.
bool TORVOPluginManagerInfoCache::Get(const UnicodeString& AFileName, TORVOPluginCategories& ACategories,
                                      UnicodeString& AAuthor, UnicodeString& AName, UnicodeString& AShortDescription,
                                      UnicodeString& AFullDescription)
{
    const Integer index = FData.IndexOfName(ExtractFileName(AFileName));
    if (index < 0)
        return false;
    std::vector<UnicodeString> fields;
    const UnicodeString value = FData.ValueFromIndex(index);
    size_t start = 0;
    for (size_t at; (at = value.find(u'|', start)) != UnicodeString::npos; start = at + 1)
        fields.push_back(value.substr(start, at - start));
    fields.push_back(value.substr(start));
    // The first four fields are required. A missing description reads as empty and a missing date
    // as 0, which matches only when PluginFileDate also gives 0.
    if (fields.size() < 4)
        return false;
    ACategories = TORVOPluginCategoriesHelper::FromInteger(StrToIntDef(fields[0], 0));
    AAuthor = fields[1];
    AName = fields[2];
    AShortDescription = SplitLines(fields[3]);
    AFullDescription = fields.size() > 4 ? SplitLines(fields[4]) : UnicodeString();
    const Integer date = fields.size() > 5 ? StrToIntDef(fields[5], 0) : 0;
    return date == PluginFileDate(AFileName);
}

// --- Manager --------------------------------------------------------------------

TORVOPluginManager::TORVOPluginManager()
{
    CoreInstance()->RegisterService(static_cast<IORVOCoreSystemNotification*>(this));
    Register(TORVOPlugin::Type());
}

// Finalizes in reverse load order, so a plug-in loaded later stops before the earlier ones, and
// all are finalized before the first is freed. Exceptions are swallowed one by one so that the
// remaining plug-ins still get their turn.
TORVOPluginManager::~TORVOPluginManager()
{
    for (auto it = FPlugins.rbegin(); it != FPlugins.rend(); ++it) {
        try {
            (*it)->Finalize();
        } catch (...) {
        }
    }
    // CoreInstance() is nil after CoreFinalize; then there is nothing left to unregister from.
    if (TORVOCore* core = CoreInstance())
        core->UnregisterService(static_cast<IORVOCoreSystemNotification*>(this));
    // The list is emptied before the plug-ins are freed, so a search made from a plug-in's
    // destructor finds none that is already gone.
    const std::vector<TORVOPlugin*> plugins = std::exchange(FPlugins, {});
    for (TORVOPlugin* plugin : plugins) {
        try {
            Free(plugin);
        } catch (...) {
        }
    }
    if (GPluginManager == this)
        GPluginManager = nullptr;
}

TORVOPluginManager* TORVOPluginManager::Instance() { return GPluginManager; }

// Keeps the address only; the type must outlive the manager.
void TORVOPluginManager::Register(const TORVOPluginType& AType) { FPluginTypes.push_back(&AType); }

// The highest InterfaceVersion among the supporting types wins. The comparison is strict, so of
// versions 2, 3 and 3 the 3 registered first is taken.
bool TORVOPluginManager::FindClass(HMODULE AHandle, const TORVOPluginType*& AType) const
{
    AType = nullptr;
    for (const TORVOPluginType* type : FPluginTypes)
        if (type->IsSupported(AHandle) && (!AType || type->InterfaceVersion > AType->InterfaceVersion))
            AType = type;
    return AType != nullptr;
}

void TORVOPluginManager::EnumPlugins(const TORVOPluginEnumProc& AProc)
{
    const UnicodeString root = IncludeTrailingPathDelimiter(CoreConfigGetPath(ORVO_PATH_PLUGINS));
    TSearchRec rec;
    std::vector<UnicodeString> folders;
    if (FindFirst(root + u"*", faDirectory, rec) == 0) {
        do {
            if ((rec.Attr & faDirectory) && rec.Name != u"." && rec.Name != u"..")
                folders.push_back(rec.Name);
        } while (FindNext(rec) == 0);
        FindClose(rec);
    }
    // Makes the order independent of how the file system lists folders; ConfigLoad relies on it
    // for ties.
    std::sort(folders.begin(), folders.end());
    // For a folder "Foo" the path is root + "Foo/Foo.so". It is passed on without a check that the
    // file exists.
    for (const UnicodeString& folder : folders)
        AProc(root + folder + u"/" + folder + SORVOPluginLibraryExt, folder);
}

void TORVOPluginManager::ConfigLoad(TNUXIniFile* AConfig)
{
    FInfoCache.Data()->SetText(AConfig->GetSectionData(SORVOPluginsCacheSection));
    FDisabledPlugins.Clear();
    AConfig->ReadKeys(SORVOPluginsSection, &FDisabledPlugins);

    struct TCandidate {
        UnicodeString FileName;
        Int64 Order;
    };
    std::vector<TCandidate> candidates;
    EnumPlugins([&](const UnicodeString& AFileName, const UnicodeString&) {
        // Compared by bare file name, the form in which Load adds its entries.
        if (FDisabledPlugins.IndexOf(ExtractFileName(AFileName)) >= 0)
            return;
        const UnicodeString folder = ExtractFilePath(AFileName);
        Int64 order = 0;
        TNUXStringList orderText;
        // The number in the loading_order file decides; text that is no number counts as 0.
        // Without the file the folder's date is used, a far larger number, so a plug-in with order
        // 5 goes ahead of the dated ones.
        if (FileExists(folder + u"loading_order")) {
            orderText.LoadFromFile(folder + u"loading_order");
            order = StrToIntDef(Trim(orderText.Text()), 0);
        } else
            order = PluginFileDate(ExcludeTrailingPathDelimiter(folder));
        candidates.push_back({AFileName, order});
    });
    // Stable, so equal orders stay alphabetical: A with 5, B with 3 and C with 5 load as B, A, C.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TCandidate& a, const TCandidate& b) { return a.Order < b.Order; });
    for (const TCandidate& candidate : candidates)
        Load(candidate.FileName);
}

void TORVOPluginManager::ConfigSave(TNUXIniFile* AConfig)
{
    AConfig->DeleteSection(SORVOPluginsOldCacheSection);
    // Cleared first, or names no longer disabled would stay in the section. Only the keys matter
    // to ConfigLoad; the 0 is a filler.
    AConfig->DeleteSection(SORVOPluginsSection);
    for (Integer i = 0; i < FDisabledPlugins.Count(); ++i)
        AConfig->WriteInteger(SORVOPluginsSection, FDisabledPlugins.Strings(i), 0);
    AConfig->SetSectionData(SORVOPluginsCacheSection, FInfoCache.Data()->GetAsText(u"\r\n", false));
}

// Nil when no type supports the library or its creation raises. The caller then still has to free
// the handle; otherwise it leaves the handle to the plug-in.
TORVOPlugin* TORVOPluginManager::CreatePlugin(HMODULE AHandle)
{
    const TORVOPluginType* type = nullptr;
    if (!FindClass(AHandle, type))
        return nullptr;
    try {
        return type->Create(AHandle);
    } catch (...) {
        return nullptr;
    }
}

bool TORVOPluginManager::Load(const UnicodeString& AFileName)
{
    TORVOPlugin* plugin = nullptr;
    if (Find(AFileName, plugin))
        return true;
    // By its absolute path; the working directory is the whole process's and
    // stays as it is.
    const UnicodeString fileName = ExpandFileName(AFileName);
    HMODULE handle = 0;
    try {
        // Keeps the system's own error boxes away while a library loads; the thread's former mode
        // is put back afterwards.
        const DWORD oldMode = SetThreadErrorModeEx(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        handle = FileExists(fileName) ? LoadLibrary(fileName) : 0;
        SetThreadErrorModeEx(oldMode);
    } catch (...) {
        handle = 0;
    }
    try {
        if (handle) {
            plugin = CreatePlugin(handle);
            if (!plugin)
                FreeLibrary(handle);
        }
        if (plugin) {
            FInfoCache.Flush(fileName);
            Load(plugin);
            return true;
        }
        // The library gave no plug-in: an empty record is cached and the name is disabled, so the
        // next ConfigLoad passes it over.
        FInfoCache.Add(fileName, nullptr);
        if (FDisabledPlugins.IndexOf(ExtractFileName(fileName)) < 0)
            FDisabledPlugins.Add(ExtractFileName(fileName));
    } catch (...) {
        // Reached, for one, when Initialize raises; plugin is then set and already listed, so
        // Remove can find it.
        ProcessFailure(fileName, plugin);
    }
    return false;
}

void TORVOPluginManager::Load(TORVOPlugin* APlugin)
{
    // Listed before Initialize, so that the plug-in can be found during its own start and removed
    // if that fails.
    FPlugins.push_back(APlugin);
    APlugin->Initialize();
}

bool TORVOPluginManager::Find(const UnicodeString& AFileName, TORVOPlugin*& APlugin) const
{
    const UnicodeString fileName = ExpandFileName(AFileName);
    for (TORVOPlugin* plugin : FPlugins)
        if (SameText(plugin->FileName(), fileName)) {
            APlugin = plugin;
            return true;
        }
    APlugin = nullptr;
    return false;
}

bool TORVOPluginManager::FindByID(const UnicodeString& AID, TORVOPlugin*& APlugin) const
{
    for (TORVOPlugin* plugin : FPlugins)
        if (SameText(plugin->ID(), AID)) {
            APlugin = plugin;
            return true;
        }
    APlugin = nullptr;
    return false;
}

// On a cache miss the library is loaded just to be described, without Initialize, and released
// again. The answer is then read back from the new record, so it has the same form either way.
bool TORVOPluginManager::InfoGet(const UnicodeString& AFileName, TORVOPluginCategories& ACategories,
                                 UnicodeString& AAuthor, UnicodeString& AName, UnicodeString& AShortDescription,
                                 UnicodeString& AFullDescription)
{
    const UnicodeString fileName = ExpandFileName(AFileName);
    if (!FInfoCache.Get(fileName, ACategories, AAuthor, AName, AShortDescription, AFullDescription)) {
        HMODULE handle = FileExists(fileName) ? LoadLibrary(fileName) : 0;
        TORVOPlugin* plugin = handle ? CreatePlugin(handle) : nullptr;
        if (handle && !plugin)
            FreeLibrary(handle);
        FInfoCache.Add(fileName, plugin);
        Free(plugin);
        if (!FInfoCache.Get(fileName, ACategories, AAuthor, AName, AShortDescription, AFullDescription))
            return false;
    }
    // An empty category set marks a library that is no plug-in.
    return !ACategories.Empty();
}

void TORVOPluginManager::SystemNotification(Integer ACode, IUnknown* ASubject)
{
    if (ACode <= 0)
        return;
    // Walks a copy, since a handler may cause plug-ins to be removed. If A's handler removes B,
    // the search in FPlugins skips B and C is still notified.
    const std::vector<TORVOPlugin*> plugins = FPlugins;
    for (TORVOPlugin* plugin : plugins)
        if (std::find(FPlugins.begin(), FPlugins.end(), plugin) != FPlugins.end())
            plugin->SystemNotification(ACode, ASubject);
}

void TORVOPluginManager::ProcessFailure(IUnknown* AIntf)
{
    for (TORVOPlugin* plugin : FPlugins)
        if (plugin->Presenter()->Owns(AIntf)) {
            ProcessFailure(plugin->FileName(), plugin);
            // Must leave the loop here, as the call above may have erased from FPlugins.
            return;
        }
}

// Taken off the list before it is freed, so nothing reaches it through the list meanwhile. A
// pointer not in the list is ignored, which prevents a second free.
void TORVOPluginManager::Remove(TORVOPlugin* APlugin)
{
    auto it = std::find(FPlugins.begin(), FPlugins.end(), APlugin);
    if (it == FPlugins.end())
        return;
    FPlugins.erase(it);
    try {
        Free(APlugin);
    } catch (...) {
    }
}

void TORVOPluginManager::ProcessFailure(const UnicodeString& AFileName, TORVOPlugin* APlugin)
{
    // A failure arriving while another is being handled is dropped, so message boxes do not pile
    // up. The program's own file is never treated as a plug-in, or it would be renamed below.
    if (FErrorDialogLocked || SameText(ExpandFileName(AFileName), ExpandFileName(WideGetApplicationFileName())))
        return;
    FErrorDialogLocked = true;
    try {
        if (APlugin)
            Remove(APlugin);
        // With the suffix the file no longer has the name EnumPlugins builds, so the next start
        // does not load it.
        RenameFile(AFileName, AFileName + SORVOPluginUnstableSuffix);
        const UnicodeString text = Format(SORVOPluginUnstable, {ExtractFileName(AFileName)});
        if (MessageProc)
            MessageProc(text, SORVOPluginsManagerCaption);
        else
            NUXMessageBox(0, text, SORVOPluginsManagerCaption, MB_ICONERROR);
    } catch (...) {
    }
    FErrorDialogLocked = false;
}
