#pragma once
// The pictures of the message box and of the folder tree and file list,
// drawn in code so that they can be regenerated and checked like the
// built-in looks.
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "platform/gfx/Codecs.h"

// 32 x 32 each: warning, error, information.
TImageData DrawMessageIcons();
// 16 x 16 each: folder, file.
TImageData DrawShellIcons();
