/*
 * Brings up the skin engine in the editor's set-up around each test and puts the shared settings
 * back afterwards. A derived fixture calls this SetUp first and then builds its skin. Its TearDown
 * must call this one too, which unloads the skin while the units and the scene class are still
 * available.
 */
#pragma once
// The editor's units and the skin engine on the headless desktop, with the
// controls' fake clock and a host form at screen (100, 100).
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.SkinControlTestSupport.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {

class TV3EditorTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&PYXBindingUnit, &PYXLayoutUnit, &PYXFormsPlacementUnit, &PYXManagerUnit, &PYXControlsUnit,
                    &PYXDisplaysUnit, &PYXControlsPlaylistExtUnit, &PYXRunningLineUnit, &PYXSignalVisualizatorsUnit});
        // A skin's forms are created from their class name, so the scene class is registered
        // before any skin is built.
        RegisterClass(TPYXScene::StaticClass());
        // As the editor starts; the process-wide settings come back after.
        SavedFormats = SkinManager()->Formats();
        // Read before ConfigureSkinEngine replaces it, as are the formats above.
        SavedAlphaFormat = DefaultSkinImageAlphaFormat();
        ConfigureSkinEngine();
    }
    void TearDown() override
    {
        // The skin goes first, while its engine, formats and registered class are still in place.
        SkinEngineManager()->UnloadSkin();
        SkinManager()->Formats() = SavedFormats;
        SetDefaultSkinImageAlphaFormat(SavedAlphaFormat);
        UnRegisterClass(TPYXScene::StaticClass());
        TV3ControlsTest::TearDown();
    }

    TPYXSkinFormatList SavedFormats;
    TNUXSkinImageAlphaFormat SavedAlphaFormat = iafDefault;
};

} // namespace v3
