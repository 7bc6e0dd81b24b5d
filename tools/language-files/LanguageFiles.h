#pragma once
// ORVOSE's language file, made from the editor's own forms so that it cannot
// fall behind them: every form the editor localizes is built while no
// language is loaded, and each text it shows is written under the key its
// localization looks up (the form's caption, every action's and component's
// caption and hint, text hints and columns). The numbered
// messages and the texts that code reads by key come from a source file.
#include <functional>
#include <vector>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "platform/vcl/Forms.h"

// Builds each form the editor localizes, one at a time, hands it to AProc
// and frees it. Needs the program's units, a skin runtime, the application
// and the dialogs' data, as ORVOSE sets them up.
void ForEachORVOSEForm(const std::function<void(TCustomForm*)>& AProc);

// The texts the form shows now, under the sections and keys from which its
// localization reads them.
void CollectShownTexts(TCustomForm* AForm, TNUXIniFile* ATarget);
// The named components' captions and hints that no language reaches
// (owned by a control that localizes itself), as "name.property "text"".
std::vector<UnicodeString> UnreachedTexts(TCustomForm* AForm);
// Of those, the texts the form takes from a language, with no language
// loaded; the form shows them again afterwards.
void CollectFormTexts(TCustomForm* AForm, TNUXIniFile* ATarget);

// The source file (its header, messages and other texts), then every form's
// texts, written to ATargetFile as UTF-8.
void WriteLanguageFile(const UnicodeString& ASourceFile, const UnicodeString& ATargetFile);
