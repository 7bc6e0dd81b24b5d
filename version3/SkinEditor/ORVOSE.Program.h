#pragma once
// What ORVO3SE starts around its main window, shared by the program and the
// tests that run it whole: the units in the program's order.
#include "platform/classes/Units.h"

namespace v3 {

// The profile: "Profile" in the program's folder (the user's configuration
// folder when that cannot be written), with "Langs/", "Help/" and the
// profile made when missing; the settings file lives there.
extern const TUnit ORVOSEMainUnit;

// After the windowing back end and the shared modules' units
// (StartBridgeUnits): AProfileUnit (ORVOSEMainUnit, or a test's own
// profile), then every unit of the editor.
void StartORVO3SEProgramUnits(const TUnit& AProfileUnit);

} // namespace v3
