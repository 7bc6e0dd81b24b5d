#pragma once
// ORVO3SE's language files, made from the editor's own forms so that they
// cannot fall behind them. Every form the program localizes is built while
// no language is loaded, and each text that its localization reads is
// written under its section and key (the form's caption, every action's and
// component's caption and hint, list columns and combo box items). The
// numbered messages and the texts that code reads by key come from the
// source file English.lng beside this file; the Russian file takes each
// English text through the translation table Russian.txt.
#include <functional>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "version3/NUX/NUX.INI.h"

namespace v3 {

// The program's units with AProfileUnit's settings (a profile of the
// caller's own), on the application a caller has started.
void StartV3LanguageFileUnits(const TUnit& AProfileUnit);

// Builds each form of the program's table, one at a time, hands it to AProc
// and frees it.
void ForEachORVO3SEForm(const std::function<void(TCustomForm*)>& AProc);

// The texts the form shows now, under the sections and keys from which its
// localization reads them.
void CollectShownTexts(TCustomForm* AForm, TNUXIniFile* ATarget);
// The form relocalized from ATexts alone (as CollectFormTexts gave them);
// no language is loaded afterwards.
void ShowFormTexts(TCustomForm* AForm, TNUXIniFile* ATexts);
// The named components' captions and hints that no language reaches
// (owned by a control that localizes itself), as "name.property "text"".
std::vector<UnicodeString> UnreachedTexts(TCustomForm* AForm);
// Of those, the texts the form takes from a language, with no language
// loaded; the form shows them again afterwards.
void CollectFormTexts(TCustomForm* AForm, TNUXIniFile* ATarget);

// The source file (its header, messages and other texts), then every form's
// texts.
void MakeEnglishFile(const UnicodeString& ASourceFile, TNUXIniFile* ATarget);
// The English file with the header of AHeaderFile and each text translated
// by the table (lines "English<Tab>translation"; "#" starts a comment).
// Raises naming every English text the table lacks.
void MakeTranslatedFile(TNUXIniFile* AEnglish, const UnicodeString& AHeaderFile, const UnicodeString& ATableFile,
                        TNUXIniFile* ATarget);

// English.lng and Russian.lng from the sources of AToolFolder into
// ATargetFolder, as UTF-8.
void WriteV3LanguageFiles(const UnicodeString& AToolFolder, const UnicodeString& ATargetFolder);

} // namespace v3
