// Registry-wide checks over every class the libraries declare: each is made
// through its metaclass, as streams make it, and its declared defaults are
// compared with what the constructor gave. A default that disagrees is not
// written, so the constructor's value comes back when the object is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Images.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Graphics/NUX.Graphics.Filters.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.Text32.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.HintWindow.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/classes/Component.h"
#include "platform/classes/Units.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace {
class DeclaredDefaults : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartUnits({&MenusUnit, &FormsUnit, &NUXUtilsStringsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit,
                    &NUXGraphicsUnit, &NUXGraphicsGdiplusUnit, &NUXUtilsDPIAwareUnit, &NUXGraphicsFiltersUnit,
                    &NUXGraphicsText32Unit, &NUXMUIUnit, &NUXUtilsClipboardUnit, &NUXUIDragDropSourceUnit,
                    &NUXUtilsDesktopUnit, &NUXUIResourcesUnit, &NUXUIImageListUnit, &NUXUIPopupMenuUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUIHintWindowUnit,
                    &NUXUIButtonsUnit, &NUXUIImagesUnit, &NUXUITabControlUnit});
    }
    static void TearDownTestSuite() { StopUnits(); }

    // Each declared default of a published (streamed) property that the
    // object's value contradicts, and the same for the persistents it holds
    // in published properties. Public defaults only matter once a descendant
    // publishes the property.
    void Compare(TObject* obj, const UnicodeString& path, int depth)
    {
        for (const TPropInfo* prop : obj->ClassType()->PublishedProperties()) {
            const UnicodeString name = path + u"." + UnicodeString(prop->Name);
            if (prop->HasDefault) {
                ++Compared;
                const Int64 value = GetOrdProp(obj, prop);
                if (value != prop->Default)
                    Disagreements.push_back(name + u": constructed " + IntToStr(value) + u", declared " +
                                            IntToStr(prop->Default));
            } else if (prop->PropType->Kind == tkClass && depth < 3) {
                // Persistents held by the object (a font, margins), not the
                // components it refers to.
                TObject* held = GetObjectProp(obj, prop);
                if (held && !held->InheritsFrom(TComponent::StaticClass()) &&
                    held->InheritsFrom(TPersistent::StaticClass()))
                    Compare(held, name, depth + 1);
            }
        }
    }

    std::vector<UnicodeString> Disagreements;
    size_t Compared = 0;
};
} // namespace

TEST_F(DeclaredDefaults, EveryConstructedValueIsItsDeclaredDefault)
{
    size_t made = 0;
    for (TClass cls : DeclaredClasses()) {
        if (!cls->Construct)
            continue;
        // Parts that only their container makes refuse a nil owner.
        TObject* obj = nullptr;
        try {
            obj = CreateObject(cls, nullptr);
        } catch (const Exception& e) {
            std::printf("%s is not made without an owner: %s\n", StringToUtf8(cls->ClassName()).c_str(),
                        StringToUtf8(e.Message()).c_str());
            continue;
        }
        Compare(obj, cls->ClassName(), 0);
        // A counted object goes with its last reference: now when nobody
        // took one, else with those who did (a core hook).
        auto* unknown = dynamic_cast<IUnknown*>(obj);
        if (unknown && unknown->_AddRef() >= 0)
            unknown->_Release();
        else
            Free(obj);
        ++made;
    }
    EXPECT_GT(made, 200u); // the libraries are linked whole
    EXPECT_GT(Compared, 1000u);
    for (const UnicodeString& d : Disagreements)
        ADD_FAILURE() << StringToUtf8(d);
}
