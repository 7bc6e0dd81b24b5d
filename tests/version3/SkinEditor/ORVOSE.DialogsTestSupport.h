#pragma once
// A test host for the editor's dialogs: the control set's units, the skin
// engine with the template project "project-g3.ovk3proj" loaded, the
// inspector's editors registered in their start-up order, and modal dialogs
// driven from the application's idle passes.
#include <string>

#include "tests/support/DialogScript.h"
#include "tests/support/TestData.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.PlaceEditors.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {

class TORVOSEDialogsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXFormsUnit, &PYXTypesUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXFormsPlacementUnit, &PYXManagerUnit, &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit,
                    &ORVOSEObjectInspectorUnit, &ORVOSEPropertyEditorsUnit, &ORVOSEBindingsEditorUnit,
                    &ORVOSERectPropertyEditorsUnit, &ORVOSEPlaceEditorsUnit, &ORVOSEPopupMenuPropertyEditorUnit});
        RegisterProjectFormats(SkinManager()->Formats());
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        SkinEngineManager()->UnloadSkin();
        TV3ControlsTest::TearDown();
    }

    // The template project in the live engine.
    void LoadTemplateProject()
    {
        TPYXSkin skin;
        ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(TestDataFolder() + "/skins/project-g3.ovk3proj"), &skin));
        SkinEngineManager()->LoadSkin(&skin);
        Pump();
    }
    // The next modal dialog runs these steps, one an idle pass.
    void Answer(std::vector<std::function<void()>> ASteps)
    {
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = std::move(ASteps);
    }
    static void Type(const UnicodeString& AText)
    {
        for (char16_t c : AText)
            Headless().TypeKey(UINT('A'), UnicodeString(1, c));
    }
    static void Click(TControl* AControl)
    {
        const TPoint p = AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2});
        Headless().Click({p.X, p.Y});
    }

    TDialogScript Script;
};

} // namespace v3
