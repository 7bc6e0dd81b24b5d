#pragma once
// A started application with the NUX units on the headless desktop, a fake
// timer clock, and a visible host form at screen (100, 100) to put controls on.
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "tests/platform/vcl/FormTestSupport.h"

class TNUXUITest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXThreadingUnit,
                    &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit, &NUXUIBaseControlsUnit,
                    &NUXUIFormsUnit});
    }
};
