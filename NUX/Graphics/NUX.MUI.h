#pragma once
// Language files (*.lng, INI text in the program's "Langs" folder) and the
// language-change protocol: listeners, then window message 1125 to every
// form. Texts are read, references expanded and applied to component trees
// through their published Caption and Hint.
#include <functional>
#include <vector>

#include "Common/Common.TextVariants.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "platform/classes/Component.h"
#include "platform/classes/Strings.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"
#include "platform/rtl/WinTypes.h"

// Start-up sets LangFilesFolder; shutdown frees the localization and the
// code-page list.
extern const TUnit NUXMUIUnit;

// Sent to every form when the language changed (WM_USER + 101).
inline constexpr UINT WM_NUX_LANGCHANGED = 0x0400 + 101;

// The folder of the executable + "Langs/".
extern UnicodeString LangFilesFolder;

struct INUXLocalizationListener : virtual IUnknown {
    DECLARE_INTERFACE(INUXLocalizationListener, IUnknown, "{5A92CDBE-DBF8-42EE-9661-2D6392618D64}")
    virtual void LangChanged() = 0;
};
struct INUXLocalizationListener2 : virtual INUXLocalizationListener {
    DECLARE_INTERFACE(INUXLocalizationListener2, INUXLocalizationListener, "{AB6E20E3-32B9-49F6-9309-B1B3BFFA0633}")
    virtual void LangInitialize() = 0;
};
struct INUXLocalizationListener3 : virtual INUXLocalizationListener {
    DECLARE_INTERFACE(INUXLocalizationListener3, INUXLocalizationListener, "{EED7CE81-1E91-4382-A3EF-46BA995E3CF5}")
    virtual void LangChangedEarly() = 0;
};
struct INUXLocalizableComponent : virtual IUnknown {
    DECLARE_INTERFACE(INUXLocalizableComponent, IUnknown, "{4E55584D-5549-436F-6D70-6F6E656E7400}")
    virtual void Localize(const UnicodeString& ASection) = 0;
};
struct INUXLocalizableComponentRoot : virtual IUnknown {
    DECLARE_INTERFACE(INUXLocalizableComponentRoot, IUnknown, "{9250A6D0-932D-4996-811F-4F8B0CC72DFE}")
    virtual void GetLangSection(UnicodeString& ASection) = 0;
};

// The header of a language file.
struct TNUXLocalizationInfo {
    UnicodeString Author;
    Integer LangID = 0;
    UnicodeString Name;
    Integer VersionID = 0;
};

// The loaded language; never written back to its file.
class TNUXLocalization : public TNUXIniFile {
    DECLARE_CLASS(TNUXLocalization, TNUXIniFile)
public:
    explicit TNUXLocalization(UnicodeString AFileName = {}, bool AAutoSave = false);

    // A bare file name in LangFilesFolder ("English.lng").
    void LoadFromFile(const UnicodeString& AFileName) override;
    // Sets the default ANSI code page from "File"/"ANSICP", then announces
    // the change.
    void LoadFromStream(TStream* AStream) override;
    // "\n" in a value reads as CR LF.
    bool ReadStringEx(std::u16string_view ASection, std::u16string_view AKey, UnicodeString& AValue) override;
    // Fills keys the language lacks from the cross-link resource's
    // "$section->key" or "$key" references.
    void ExpandCrossLinks(HINSTANCE AInst, std::u16string_view AName, std::u16string_view AType);
    void ExpandCrossLinks(TNUXIniFile* ALinks);

    // On the current instance; ListenerAdd creates it, ListenerRemove does
    // nothing without one.
    static void ListenerAdd(INUXLocalizationListener* AListener);
    static void ListenerRemove(INUXLocalizationListener* AListener);

    Integer LangID() { return ReadInteger(u"File", u"LangId", 0); }
    void SetLangID(Integer value) { WriteInteger(u"File", u"LangId", value); }
    // After the last ':', '\' or '/'.
    UnicodeString ShortFileName() const;

private:
    void NotifyLanguageChanged();
    // Listeners walked over a copy: one that is removed while the walk runs
    // is not called any more, one that is added is not called in this walk.
    template <class I, class F>
    void EnumListeners(F&& AProc);

    std::vector<TComPtr<INUXLocalizationListener>> FListeners;
};

// The forms that message 1125 goes to. The default is the main form, then
// the screen's forms in their order; tests put their own in its place.
using TNUXLocalizationFormsProc = std::function<void(std::vector<HWND>& AForms)>;
void SetLocalizationFormsProc(TNUXLocalizationFormsProc AProc);

TNUXLocalization* CurrentLocalization();
UnicodeString ReadLocalizedString(std::u16string_view ASection, std::u16string_view AKey, const UnicodeString& ADefault);
// Key = AIndex in section "MSG".
UnicodeString ReadLocalizedMessage(Integer AIndex);
UnicodeString ReadLocalizedMessagePart(Integer AIndex, Integer APart);
// Replaces "@Lng:section\key;" and "@Lng:key;" (in ADefaultSection).
UnicodeString ExpandLocalizationReferences(const UnicodeString& AText, std::u16string_view ADefaultSection);
void ApplyLocalizationToComponent(const UnicodeString& ASection, TComponent* AComponent);
void LocalizeStrings(std::u16string_view ASection, TStrings* AStrings);
UnicodeString GetComponentLanguageSection(TComponent* AComponent);
// The *.lng files of LangFilesFolder, in logical order.
void EnumLanguageFiles(TNUXStringList* AList);
// The "File" header; the icon, when asked for, from the "Icon" entry (an ICO
// file; no handle when it is missing or bad). Always true.
bool ReadLanguageFileHeader(TNUXIniFile* AIniFile, TNUXLocalizationInfo& AInfo, TIcon* AIcon = nullptr);
bool ReadLanguageFileHeaderFromFile(const UnicodeString& AFileName, TNUXLocalizationInfo& AInfo,
                                    TIcon* AIcon = nullptr);

// The installed code pages by name, logically sorted.
class TNUXCodePages : public TObject {
    DECLARE_CLASS(TNUXCodePages, TObject)
public:
    TNUXCodePages();
    Integer Count() const { return Integer(FList.size()); }
    Cardinal GetID(Integer AIndex) const { return FList.at(size_t(AIndex)).ID; }
    const UnicodeString& GetName(Integer AIndex) const { return FList.at(size_t(AIndex)).Name; }
    // -1 when absent.
    Integer IndexOf(Cardinal ACodePageID) const;

private:
    struct TItem {
        UnicodeString Name;
        Cardinal ID;
    };
    std::vector<TItem> FList;
};

TNUXCodePages* CurrentCodePages();
