/*
 * Supplies the base file association with the fixed texts that describe an ORVO project.
 */
#include "SkinEditor/Options/ORVOSE.FileAssociation.h"

TORVOSEFileAssociation::TORVOSEFileAssociation()
    : TFileAssociation({UnicodeString(ORVOSEProjectMimeType), u"*.ovk4proj", u"ORVO skin project",
                        UnicodeString(ORVOSEDesktopEntryName), u"ORVO Skin Editor"})
{
}
