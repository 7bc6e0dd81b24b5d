#pragma once
// The program's languages: the built-in "ENG" and "RUS" (DATA resources,
// UTF-16 INI texts) or any language text of that form. One language is
// current; forms translate their components from it by name, messages are
// read from its [MSG] section by number, and its ANSICP header value is the
// program's ANSI page.
#include <optional>

#include "platform/classes/Component.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

// Stopping frees the current language.
extern const TUnit ORVOLangFileUnit;

// Sent to every form, last to first, when the language changed.
inline constexpr UINT WM_TRANSLATE_FORM = 0x0400 + 1;

class TORVOLangFileW : public TORVOIniFileW {
    DECLARE_CLASS(TORVOLangFileW, TORVOIniFileW)
public:
    TORVOLangFileW() : TORVOIniFileW(u"", false) {}
};

struct TORVOLangInfoRecord {
    UnicodeString Name;
    UnicodeString Author;
    Integer VersionId = 0;
    bool IsUnicode = false;
};

// Reads only the [File] header, which must be the first section and ends at
// its first empty line.
class TORVOLangInfo : public TORVOIniFileW {
    DECLARE_CLASS(TORVOLangInfo, TORVOIniFileW)
public:
    explicit TORVOLangInfo(const UnicodeString& AFileName) : TORVOIniFileW(AFileName, false) {}
    bool ProcessLine(std::u16string_view ALine, TORVOIniFileWSection*& ACurrentSection) override;
    // An icon that cannot be decoded stays empty.
    void ReadInfo(TORVOLangInfoRecord& AInfo, TIcon* AIcon);
};

// The current language; nil before one is selected.
TORVOLangFileW* LangFile();
// Loads the DATA resource of that name as the current language, sets the
// ANSI page from its ANSICP (0 when missing) and asks every form to
// translate itself. False, keeping the current language, when there is no
// such resource.
bool SelectLanguage(std::u16string_view AResourceName);
// Empty when the number has no text.
UnicodeString GetLangMessage(Integer ANumber);

// The key of a component: its name with a leading Label, Button, CheckBox,
// GroupBox or RadioGroup shortened to L, B, CB, GB or RG.
UnicodeString LangComponentKey(const UnicodeString& AName);
// Sets the component's hint (always), caption (when the text is not empty),
// list columns and combo items from section ASection of the current
// language. With ASkipActionBound, a component bound to an action keeps the
// action's texts.
void TranslateComponent(const UnicodeString& ASection, TComponent* AComponent, bool ASkipActionBound);

} // namespace v2
