#pragma once
// The association of project files ("*.ovk4proj") with the editor in the
// user's own desktop (platform/os/FileAssociation.h).
#include "platform/os/FileAssociation.h"

inline constexpr std::u16string_view ORVOSEProjectMimeType = u"application/x-orvose-project";
inline constexpr std::u16string_view ORVOSEDesktopEntryName = u"orvose.desktop";

class TORVOSEFileAssociation : public TFileAssociation {
public:
    TORVOSEFileAssociation();
};
