// The design desktop's marks on a real display: a selected element dragged
// with the pointer, the zoom lens over it, a layout box in design mode.
// ctest runs it as part of V2SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include "tests/support/X11TestInput.h"
#include "tests/version2/SkinEditor/DesignSelectionTestSupport.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/SkinEditor/ORVOSEZoom.h"

namespace v2 {
namespace {

// The window system's input and painting at a person's pace.
void Settle(Integer AMilliseconds)
{
    for (Integer i = 0; i < AMilliseconds / 10; ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }
}

class V2DesignX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        if (!IsSkipped())
            StartUnits({&DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit});
    }
};

TEST_F(V2DesignX11Test, ASelectionTheLensAndALayoutBoxInDesignMode)
{
    TTestDesigner designer;
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 460, 260);
    form->SetCaption(u"Design desktop");
    form->SetColor(0x808080);
    auto* element = new TTestSkinElement(form, TRect{20, 20, 120, 80}, 0x30A030);
    auto* hook = New<TORVOSEHookHelper>();
    hook->Attach(element);

    auto* box = new TORVOSELayoutBox(form);
    box->SetName(u"MainLayoutBox");
    box->SetParent(form);
    box->SetBounds(140, 20, 160, 200);
    box->LoadLayout(R"(<layout><item Align="top" Control="Header" ResizeW="1" ResizeH="1"/>)"
                    R"(<item Align="client" Control="Body"/></layout>)");
    box->SetDesignTimeMode(true);

    auto* lens = new TORVOSEZoom(form);
    lens->SetParent(form);
    lens->SetBounds(320, 20, 120, 120);
    lens->SetZoom(3);
    lens->SetShowCells(true);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->HandleAllocated() && element->HandleAllocated(); }));
    Settle(300);

    // A person's drag: press, a few small steps, release.
    const TPoint grab = element->ClientToScreen({50, 30});
    X11TestMoveTo(grab.X, grab.Y);
    Settle(100);
    X11TestLeftButton(true);
    for (Integer i = 1; i <= 10; ++i) {
        X11TestMoveTo(grab.X + 2 * i, grab.Y + i);
        Settle(30);
    }
    X11TestLeftButton(false);
    ASSERT_TRUE(PumpUntil([&] { return element->Left() == 40 && element->Top() == 30; }))
        << element->Left() << "," << element->Top();
    EXPECT_TRUE(TORVOSEDesignHelper::IsSelected(element));
    box->SelectItem(box->Engine()->Root()->GetChild(0)->GetChild(0));

    // The lens shows the element's green around the pointer, magnified.
    const TPoint centre = lens->ClientToScreen({61, 50});
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(centre.X, centre.Y) == 0x30A030u; }))
        << std::hex << ScreenPixel(centre.X, centre.Y);
    const TPoint leaf = box->ClientToScreen({80, 40});
    EXPECT_EQ(ScreenPixel(leaf.X, leaf.Y), 0xE8E6E1u) << "a leaf in design mode";
    X11Screenshot("v2-design-selection-lens-layout");

    Free(hook);
    Free(form);
}

} // namespace
} // namespace v2
