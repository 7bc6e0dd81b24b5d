#include "version3/Bridge/Bridge.Shell.h"

#include "NUX/Base/NUX.Utils.Shell.h"

namespace v3 {

bool ShellOpenURL(const UnicodeString& AText) { return ::ShellOpenURL(AText); }

} // namespace v3
