#pragma once
// The editor's units and the skin engine on the headless desktop, with the
// controls' fake clock and a host form at screen (100, 100).
#include "tests/version3/Controls/ControlsTestSupport.h"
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
    // A control of the running skin by its container's and its own name.
    template <class T = TPYXControl>
    static T* FindControl(const UnicodeString& AContainer, const UnicodeString& AName)
    {
        TPYXLayoutCustomItem* item;
        if (!SkinEngineManager()->FindLayoutItem(AContainer, item))
            return nullptr;
        auto* container = dynamic_cast<TPYXLayoutContainer*>(item);
        for (Integer i = 0; container && i < container->ControlCount(); ++i)
            if (container->GetControl(i)->Name() == AName)
                return dynamic_cast<T*>(container->GetControl(i));
        return nullptr;
    }

    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&PYXBindingUnit, &PYXLayoutUnit, &PYXFormsPlacementUnit, &PYXManagerUnit, &PYXControlsUnit,
                    &PYXDisplaysUnit, &PYXControlsPlaylistExtUnit, &PYXRunningLineUnit, &PYXSignalVisualizatorsUnit});
        RegisterClass(TPYXScene::StaticClass());
        // As the editor starts; the process-wide settings come back after.
        SavedFormats = SkinManager()->Formats();
        SavedAlphaFormat = DefaultSkinImageAlphaFormat();
        ConfigureSkinEngine();
    }
    void TearDown() override
    {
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
