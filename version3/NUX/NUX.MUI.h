#pragma once
// The program's one loaded language file (*.lng, INI text in the "Langs"
// folder beside the program) and everything that reads texts from it: the
// language-change announcement to listeners and forms, messages, text
// variants, language file headers and the walk that puts a section's texts
// onto a component tree.
#include <string_view>

#include "Common/Common.TextVariants.h"
#include "platform/classes/Component.h"
#include "platform/classes/Strings.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "platform/rtl/WinTypes.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.INI.h"

namespace v3 {

// Start-up sets LangFilesFolder; shutdown frees the localization and clears
// the folder.
extern const TUnit NUXMUIUnit;

// Sent to the main form and every form when the language changed
// (WM_USER + 101, both parameters 0).
inline constexpr UINT WM_NUX_LANGCHANGED = 0x0400 + 101;

// The program's folder + "Langs/".
extern UnicodeString LangFilesFolder;

struct INUXLocalizationListener : virtual IUnknown {
    DECLARE_INTERFACE(INUXLocalizationListener, IUnknown, "{AB6E20E3-32B9-49F6-9309-B1B3BFFA0633}")
    // After the forms re-read their texts.
    virtual void LangChanged() = 0;
    // Before the forms are told.
    virtual void LangInitialize() = 0;
};
struct INUXLocalizableComponent : virtual IUnknown {
    DECLARE_INTERFACE(INUXLocalizableComponent, IUnknown, "{4E55584D-5549-436F-6D70-6F6E656E7400}")
    virtual void Localize(const UnicodeString& ASection) = 0;
};
struct INUXLocalizableComponentRoot : virtual IUnknown {
    DECLARE_INTERFACE(INUXLocalizableComponentRoot, IUnknown, "{9250A6D0-932D-4996-811F-4F8B0CC72DFE}")
    virtual UnicodeString GetLangSection() = 0;
};

struct TNUXLanguageFileHeader {
    UnicodeString Author;
    Integer LangId = 0;
    UnicodeString Name;
    Integer VersionId = 0;
};

// The loaded language; never written back to its file.
class TNUXLocalization : public TNUXIniFile {
    DECLARE_CLASS(TNUXLocalization, TNUXIniFile)
public:
    TNUXLocalization() = default;
    // AAutoSave is ignored: always off.
    TNUXLocalization(const UnicodeString& AFileName, bool AAutoSave);

    // A bare file name in LangFilesFolder ("English.lng").
    void LoadFromFile(const UnicodeString& AFileName) override;
    // Text without a signature is decoded in the page that "File"/"ANSICP"
    // names, which also becomes the library's ANSI page; then the change is
    // announced.
    void LoadFromStream(TStream* AStream) override;
    // "\n" in a stored value reads as CR LF.
    bool ReadStringEx(std::u16string_view ASection, std::u16string_view AKey, UnicodeString& AValue) override;
    // Every listener's LangInitialize, message 1125 to the main form and to
    // every form of the screen, every listener's LangChanged.
    void NotifyLanguageChanged();
    UnicodeString GetShortFileName() const;

    // On the current localization; ListenerAdd creates it, ListenerRemove
    // does nothing without one.
    static void ListenerAdd(INUXLocalizationListener* AListener);
    static void ListenerRemove(INUXLocalizationListener* AListener);

private:
    template <class F>
    void ForEachListener(F&& AProc);

    // In order of addition, duplicates kept.
    std::vector<TComPtr<INUXLocalizationListener>> FListeners;
};

TNUXLocalization* CurrentLocalization();
// The user's interface language's primary number (LANGID & 0x3FF).
Integer DefaultLangId();
// Appends the *.lng files of LangFilesFolder and sorts the whole list in
// natural order.
void EnumLanguageFiles(TNUXStringList* AList);
UnicodeString ReadLocalizedString(std::u16string_view ASection, std::u16string_view AKey,
                                  const UnicodeString& ADefault);
// Key = AIndex in section "MSG"; empty when missing.
UnicodeString ReadLocalizedMessage(Integer AIndex);
UnicodeString ReadLocalizedMessagePart(Integer AIndex, Integer APart);
// The texts of the skin engine's actions: "Actions", AName + "." + ASuffix.
UnicodeString ReadActionTextEx(std::u16string_view AName, std::u16string_view ASuffix);
using ::ExtractTextVariant;
// The "File" section; the icon, when given, from "Icon" (no handle when it is
// missing or bad). Always true.
bool ReadLanguageFileHeader(TNUXIniFile* AIni, TNUXLanguageFileHeader& AHeader, TIcon* AIcon = nullptr);
bool ReadLanguageFileHeaderFromFile(const UnicodeString& AFileName, TNUXLanguageFileHeader& AHeader,
                                    TIcon* AIcon = nullptr);
void ApplyLocalizationToComponent(const UnicodeString& ASection, TComponent* AComponent);
// Item i from key "i[i]", the item itself by default.
void LocalizeStrings(std::u16string_view ASection, TStrings* AStrings);

} // namespace v3
