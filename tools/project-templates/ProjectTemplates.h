#pragma once
// The editor's project templates, made the way the editor makes a skin: the
// template's pictures and notes are read from its source folder, its main
// form is laid out in the running skin, and the running skin is written as
// a project, so that a new project saves back exactly as it came.
#include <vector>

#include "platform/rtl/System.h"

struct TProjectTemplate {
    const char16_t* Folder;
    const char16_t* Resource;
    // A small player's main form; else an empty skin.
    bool Player;
    // Its pictures come at 96 and 192 DPI, and the skin says so.
    bool DoubleSize;
};

// In the order of the project manager's templates.
const std::vector<TProjectTemplate>& ProjectTemplates();
// Starts what the running skin needs to be built and written.
void StartProjectTemplateUnits();

// Builds the template from its folder under ASourceRoot (with a trailing
// delimiter) in the skin engine's manager, which must hold no skin, and
// writes it as the project ATargetFile; the manager is cleared again.
void WriteProjectTemplate(const TProjectTemplate& ATemplate, const UnicodeString& ASourceRoot,
                          const UnicodeString& ATargetFile);
