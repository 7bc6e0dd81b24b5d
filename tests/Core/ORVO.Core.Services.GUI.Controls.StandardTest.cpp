/*
 * Checks the simple controls the GUI service gives to a plug-in, from both ends: the adapter with
 * its numbered properties, and the native control behind it. A test usually creates an adapter,
 * writes a property or clicks the native control, then reads the result on the other side. Change
 * and draw events land in a recording handler, whose lists give the senders and their order. The
 * identifier test at the start stands apart, since it needs no form and compares interface names
 * with the text spelled by their IIDs.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.Standard.h"

#include <gtest/gtest.h>

#include <map>

#include "Core/ORVO.Core.Services.GUI.Controls.Edits.h"
#include "Core/ORVO.Core.Services.GUI.Controls.Tabs.h"
#include "Core/ORVO.Core.Services.GUI.Controls.TreeList.h"
#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "Core/ORVO.Core.Services.GUI.Dialogs.h"
#include "Core/ORVO.Core.Services.GUI.h"
#include "NUX/Controls/NUX.UI.Splitter.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "tests/Core/GUIServiceTestSupport.h"

namespace {

// The plug-in's handler: counts changes and draws.
class TGUIStandardHandler : public TComObject<IORVOUIChangeEvents, IORVOUIDrawEvents> {
public:
    // Senders are kept as bare addresses without a reference. That is enough to compare identity,
    // but an entry must not be called through once its control may be gone.
    void OnChanged(IUnknown* Sender) override { Changed.push_back(Sender); }
    void OnDraw(IUnknown* Sender, HDC DC, const TRect& R) override
    {
        Drawn.push_back(Sender);
        EXPECT_NE(DC, HDC(0));
        LastRect = R;
    }
    std::vector<IUnknown*> Changed, Drawn;
    TRect LastRect;
};

class ORVOCoreServicesGUIStandardTest : public TGUIServiceTest {
protected:
    void SetUp() override
    {
        TGUIServiceTest::SetUp();
        Handler = MakeCom<TGUIStandardHandler>();
        // The handler implements two interfaces, so a direct conversion to IUnknown would be
        // ambiguous. Going through IORVOUIChangeEvents picks one of the two paths.
        EventsHandler = TComPtr<IUnknown>(static_cast<IORVOUIChangeEvents*>(Handler.Get()));
    }
    void TearDown() override
    {
        // The base fixture is torn down first, while Handler still holds its reference, so an
        // event raised during that teardown would still find a live handler.
        TGUIServiceTest::TearDown();
        Handler = nullptr;
    }

    TComPtr<TGUIStandardHandler> Handler;
};

} // namespace

TEST(ORVOCoreServicesGUIIIDTest, ServiceDialogAndControlIdentifiersSpellTheirNames)
{
    struct TCase {
        const char16_t* Name;
        TGUID IID;
    };
// Name and IID both come from the same interface type, so a row of the table cannot pair one
// interface's name with another's identifier.
#define GUI_IID_CASE(I) {I::InterfaceName(), I::IID}
    const TCase cases[] = {
        GUI_IID_CASE(IORVOServiceUI),          GUI_IID_CASE(IORVOUIBrowseFolderDialog),
        GUI_IID_CASE(IORVOUIFileDialogs),      GUI_IID_CASE(IORVOUIInputDialog),
        GUI_IID_CASE(IORVOUIInputDialogEvents), GUI_IID_CASE(IORVOUIMessageDialog),
        GUI_IID_CASE(IORVOUIProgressDialog),   GUI_IID_CASE(IORVOUIProgressDialogEvents),
        GUI_IID_CASE(IORVOUIImageList),        GUI_IID_CASE(IORVOUIImageList2),
        GUI_IID_CASE(IORVOUIMenuItem),         GUI_IID_CASE(IORVOUIPopupMenu),
        GUI_IID_CASE(IORVOUIBevel),            GUI_IID_CASE(IORVOUIButton),
        GUI_IID_CASE(IORVOUICategory),         GUI_IID_CASE(IORVOUICheckBox),
        GUI_IID_CASE(IORVOUIRadioBox),         GUI_IID_CASE(IORVOUIGroupBox),
        GUI_IID_CASE(IORVOUILabel),            GUI_IID_CASE(IORVOUIValidationLabel),
        GUI_IID_CASE(IORVOUIPanel),            GUI_IID_CASE(IORVOUIProgressBar),
        GUI_IID_CASE(IORVOUIPaintBox),         GUI_IID_CASE(IORVOUIScrollBox),
        GUI_IID_CASE(IORVOUISlider),           GUI_IID_CASE(IORVOUISpinEdit),
        GUI_IID_CASE(IORVOUITimeEdit),         GUI_IID_CASE(IORVOUISplitter),
        GUI_IID_CASE(IORVOUIBBCBox),           GUI_IID_CASE(IORVOUIBrandBox),
        GUI_IID_CASE(IORVOUIImage),            GUI_IID_CASE(IORVOUITabControl),
        GUI_IID_CASE(IORVOUITabSheet),         GUI_IID_CASE(IORVOUIPageControl),
        GUI_IID_CASE(IORVOUITabControlEvents), GUI_IID_CASE(IORVOUIPageControlEvents),
        GUI_IID_CASE(IORVOUIBaseEdit),         GUI_IID_CASE(IORVOUIBaseButtonnedEdit),
        GUI_IID_CASE(IORVOUIEdit),             GUI_IID_CASE(IORVOUIEditButton),
        GUI_IID_CASE(IORVOUIBaseComboBox),     GUI_IID_CASE(IORVOUIComboBox),
        GUI_IID_CASE(IORVOUICheckComboBox),    GUI_IID_CASE(IORVOUIImageComboBox),
        GUI_IID_CASE(IORVOUIMemo),             GUI_IID_CASE(IORVOUITreeList),
        GUI_IID_CASE(IORVOUITreeListColumn),   GUI_IID_CASE(IORVOUITreeListGroup),
        GUI_IID_CASE(IORVOUITreeListNode),     GUI_IID_CASE(IORVOUITreeListEvents),
        GUI_IID_CASE(IORVOUITreeListDrawEvents), GUI_IID_CASE(IORVOUITreeListEditingEvents),
    };
#undef GUI_IID_CASE
    // Identifiers whose spelling takes another form of a word of the name.
    const std::map<std::string, std::string> otherForms = {{"IORVOUICheckComboBox", "ouiCheckedCombo"}};
    for (const TCase& c : cases) {
        const std::string name = StringToUtf8(c.Name), spelled = GUISpelledName(c.IID);
        // A listed exception is compared with its exact spelling and then skips the general rule,
        // which would look for an abbreviation of the name.
        if (auto other = otherForms.find(name); other != otherForms.end()) {
            EXPECT_EQ(spelled, other->second);
            continue;
        }
        // The offsets cut the fixed prefixes away before the comparison. IORVOUIBevel loses 7
        // characters and leaves "Bevel", while its spelling loses the 3 of "oui". IORVOServiceUI
        // loses 5 and leaves "ServiceUI", while its spelling loses the 4 of "ORVO".
        const bool service = name.starts_with("IORVOService");
        EXPECT_TRUE(spelled.starts_with(service ? "ORVO" : "oui")) << name << " / " << spelled;
        EXPECT_TRUE(GUIAbbreviates(spelled.substr(service ? 4 : 3), name.substr(service ? 5 : 7)))
            << name << " / " << spelled;
    }
}

TEST_F(ORVOCoreServicesGUIStandardTest, EveryKindIsMadeOnTheFormWithItsIds)
{
    struct TCase {
        TGUID IID;
        Integer CaptionID; // 0: none
        std::vector<Integer> Own; // every own id, each bound
    };
    // A row ties an interface to the ids it must answer. The ids start at 21 for the bevel and the
    // labels and at 31 for the other kinds, so the same number can mean different things on
    // different controls: 32 is the caption of a check box but not of a button, whose caption is
    // 31.
    const TCase cases[] = {
        {IORVOUIBevel::IID, 0, {21}},
        {IORVOUIButton::IID, 31, {31, 32, 33, 34, 35, 36, 37, 38}},
        {IORVOUICategory::IID, 32, {31, 32}},
        {IORVOUICheckBox::IID, 32, {31, 32, 33, 34}},
        {IORVOUIRadioBox::IID, 32, {31, 32, 33, 34}},
        {IORVOUIGroupBox::IID, 36, {31, 32, 33, 34, 35, 36}},
        {IORVOUILabel::IID, 23, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
        {IORVOUIValidationLabel::IID, 23, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 41}},
        {IORVOUIPanel::IID, 0, {31, 32, 33, 34}},
        {IORVOUIProgressBar::IID, 0, {31, 32, 33, 34}},
        {IORVOUIPaintBox::IID, 0, {}},
        {IORVOUIScrollBox::IID, 0, {31}},
        {IORVOUISlider::IID, 0, {31, 32, 33, 34, 35, 36, 37, 38}},
        {IORVOUISpinEdit::IID, 0, {31, 32, 33, 34, 35, 36}},
        {IORVOUITimeEdit::IID, 0, {31}},
        {IORVOUISplitter::IID, 0, {31}},
        {IORVOUIBBCBox::IID, 32, {31, 32, 33, 34}},
        {IORVOUIBrandBox::IID, 31, {31}},
    };
    Integer index = 0;
    for (const TCase& c : cases) {
        void* p = nullptr;
        // The counter is raised before use, so the names run from Item1 for the bevel to Item18
        // for the brand box. They have to differ, because a name already taken on the form is not
        // given a second time.
        const UnicodeString name = u"Item" + IntToStr(++index);
        // An assertion rather than an expectation, because the pointer is used right below and a
        // failed creation must end the test here.
        ASSERT_EQ(Service->CreateControl(Form.Get(), Form.Get(), ORVOString(name).Get(), Handler.Get(), c.IID, &p),
                  S_OK);
        TComPtr<IORVOUIControl> control;
        // Attach takes over the reference that CreateControl returned, so it is released once at
        // the end of this turn. The pointer was asked for by c.IID and is read as IORVOUIControl,
        // which works only while that base sits at the same address in the interface.
        control.Attach(static_cast<IORVOUIControl*>(p));
        TControl* native = ControlOf(control.Get());
        const std::string kind = native->ClassName().empty() ? "" : StringToUtf8(native->ClassName());
        EXPECT_EQ(native->Parent(), dynamic_cast<TORVOUIFormControl*>(Form.Get())->Form()) << kind;
        EXPECT_EQ(native->Owner(), dynamic_cast<TORVOUIFormControl*>(Form.Get())->Form()) << kind;
        // True crosses the interface as -1, the LongBool convention, so a comparison with 1 would
        // fail.
        EXPECT_EQ(Int(control.Get(), 1), -1) << kind << " enabled";
        EXPECT_EQ(Text(control.Get(), 3), name) << kind;
        EXPECT_EQ(control->SetValueAsInt32(6, 0), S_OK) << kind;
        EXPECT_FALSE(native->Visible()) << kind;
        // An id counts as bound when either read succeeds. The integer read is tried only after
        // the variant read has failed, and the values themselves are not compared.
        for (Integer id : c.Own) {
            Variant value;
            Integer number = 0;
            EXPECT_TRUE(Succeeded(dynamic_cast<IORVOPropertyList2*>(control.Get())->GetValueAsVariant(id, &value)) ||
                        Succeeded(control->GetValueAsInt32(id, &number)))
                << kind << " " << id;
        }
        if (c.CaptionID) {
            EXPECT_EQ(control->SetValueAsObject(c.CaptionID, ORVOString(u"Go").Get()), S_OK) << kind;
            EXPECT_EQ(Text(control.Get(), c.CaptionID), u"Go") << kind;
        }
    }
    // The adapters' references ended with their turns of the loop, yet the form still counts all
    // 18 controls.
    EXPECT_EQ(Form->GetControlCount(), Integer(std::size(cases)));

    // A second item of the same name keeps the empty name and still succeeds.
    auto again = Create<IORVOUIButton>();
    void* p = nullptr;
    // Item1 already belongs to the bevel, the first row of the table. The null second argument is
    // the parent, in contrast to the loop above, which passes the form there.
    EXPECT_EQ(Service->CreateControl(Form.Get(), nullptr, ORVOString(u"Item1").Get(), nullptr, IORVOUILabel::IID, &p),
              S_OK);
    TComPtr<IORVOUILabel> unnamed;
    unnamed.Attach(static_cast<IORVOUILabel*>(p));
    EXPECT_EQ(ControlOf(unnamed.Get())->Name(), u"");
    EXPECT_EQ(ControlOf(unnamed.Get())->Parent(), nullptr) << "shown nowhere until a parent is written";
}

TEST_F(ORVOCoreServicesGUIStandardTest, ClicksAndStatesReachTheHandlerAsChanges)
{
    auto button = Create<IORVOUIButton>();
    auto check = Create<IORVOUICheckBox>();
    auto group = Create<IORVOUIGroupBox>();
    // The click is made on the native control, as a user's click would be, so the event has to
    // travel out through the adapter to the handler.
    static_cast<TNUXButton*>(ControlOf(button.Get()))->Click();
    static_cast<TNUXCheckBox*>(ControlOf(check.Get()))->Click();
    EXPECT_EQ(Int(check.Get(), 33), 1) << "checked";
    auto radio = Create<IORVOUIRadioBox>();
    EXPECT_EQ(radio->SetValueAsInt32(33, 1), S_OK);
    EXPECT_EQ(Int(radio.Get(), 33), 1);
    EXPECT_EQ(radio->SetValueAsInt32(33, 2), E_INVALIDARG) << "a radio box is never grayed";
    EXPECT_EQ(group->SetValueAsInt32(34, 1), S_OK);
    EXPECT_EQ(group->SetValueAsInt32(35, 1), S_OK);
    // The two clicks fill the first two entries. Of the later writes to the radio box and the
    // group box, just one reported a change, so a property write does not by itself mean an event.
    ASSERT_EQ(Handler->Changed.size(), 3u);
    // The handler stored plain IUnknown addresses, so the expected value must be reached through
    // the same base, IORVOUIControl. A different cast path could give another address for the same
    // object.
    EXPECT_EQ(Handler->Changed[0], static_cast<IUnknown*>(static_cast<IORVOUIControl*>(button.Get())));
    EXPECT_EQ(Handler->Changed[1], static_cast<IUnknown*>(static_cast<IORVOUIControl*>(check.Get())));

    EXPECT_EQ(button->ShowDropDownMenu(), E_FAIL) << "no drop-down menu";
    EXPECT_EQ(button->SetValueAsInt32(38, 1), S_OK);
    EXPECT_EQ(static_cast<TNUXButton*>(ControlOf(button.Get()))->Kind(), sbkDropDown);
}


TEST_F(ORVOCoreServicesGUIStandardTest, PaintBoxAndPanelDrawThroughTheHandler)
{
    auto box = Create<IORVOUIPaintBox>();
    auto panel = Create<IORVOUIPanel>();
    TORVOUIControlPlacement placement{};
    // The box gets a real area of 40 by 30, which fits inside the 64 by 64 bitmap it is painted
    // on.
    placement.Bounds = {0, 0, 40, 30};
    ASSERT_EQ(box->SetPlacement(placement), S_OK);
    EXPECT_TRUE(ControlOf(box.Get())->ControlStyle().Contains(csOpaque) == false) << "transparent";

    HBITMAP bmp = CreateCompatibleBitmap(0, 64, 64);
    HDC dc = CreateCompatibleDC(0);
    // A new memory DC has only a one-pixel bitmap, so the larger one is selected before painting.
    // The old object is kept because it must be selected back before the DC and the bitmap are
    // deleted.
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(box->PaintTo(dc, 0, 0), S_OK);
    EXPECT_EQ(panel->PaintTo(dc, 0, 0), S_OK);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    // One entry for each PaintTo call, in the order of the calls: first the box, then the panel.
    ASSERT_EQ(Handler->Drawn.size(), 2u);
    EXPECT_EQ(Handler->Drawn[0], static_cast<IUnknown*>(static_cast<IORVOUIControl*>(box.Get())));
    EXPECT_EQ(Handler->Drawn[1], static_cast<IUnknown*>(static_cast<IORVOUIControl*>(panel.Get())));

    // The panel's spacing crosses in 96-DPI units.
    EXPECT_EQ(panel->SetValueAsInt32(34, 6), S_OK);
    EXPECT_EQ(Int(panel.Get(), 34), 6);
    // The native padding equals the written 6 only when the control is scaled for 96 DPI, so this
    // check depends on the scale the test runs at.
    EXPECT_EQ(static_cast<TNUXPanel*>(ControlOf(panel.Get()))->Padding()->All(), 6);
}

TEST_F(ORVOCoreServicesGUIStandardTest, LabelColourIsTheStylesTextColour)
{
    auto label = Create<IORVOUILabel>();
    auto* native = static_cast<TNUXLabel*>(ControlOf(label.Get()));
    // The colour has its high byte set, so it exceeds the largest signed 32-bit value. The cast
    // carries the same bits as -13408615, and the native side is compared with the unsigned form.
    EXPECT_EQ(label->SetValueAsInt32(26, Integer(0xFF336699u)), S_OK);
    EXPECT_EQ(native->Style()->ColorText()->Value(), 0xFF336699u);
    EXPECT_NE(native->Font()->Color(), TColor(0x336699)) << "the font keeps its colour";
    EXPECT_EQ(Int(label.Get(), 26), Integer(0xFF336699u));
    EXPECT_EQ(label->SetValueAsInt32(27, 1), S_OK) << "bold";
    EXPECT_TRUE(native->Font()->Style().Contains(fsBold));
    // The value 2 stands for centred text, as the native alignment on the next line confirms.
    EXPECT_EQ(label->SetValueAsInt32(24, 2), S_OK);
    EXPECT_EQ(native->Alignment(), taCenter);

    auto validation = Create<IORVOUIValidationLabel>();
    // Id 41 is the one the validation label has beyond the label's ids 21 to 30.
    EXPECT_EQ(validation->SetValueAsInt32(41, 2), S_OK);
    EXPECT_EQ(Int(validation.Get(), 41), 2);
}

TEST_F(ORVOCoreServicesGUIStandardTest, SplitterControlAndScrollBoxChildAreAdaptersOfControls)
{
    auto panel = Create<IORVOUIPanel>();
    auto splitter = Create<IORVOUISplitter>();
    // The property takes the panel's adapter, but the native splitter must end up with the native
    // panel, so the write has to unwrap one into the other.
    EXPECT_EQ(splitter->SetValueAsObject(32, panel.Get()), S_OK);
    void* p = nullptr;
    ASSERT_EQ(splitter->GetValueAsObject(32, IORVOUIPanel::IID, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(panel.Get()));
    // The read returned a reference of its own in a raw pointer, so it is released by hand.
    static_cast<IORVOUIPanel*>(p)->_Release();
    EXPECT_EQ(static_cast<TNUXSplitter*>(ControlOf(splitter.Get()))->Control(), ControlOf(panel.Get()));
    // A string object is no control and is refused. The check after it shows that the refused
    // write leaves the earlier panel in place.
    EXPECT_EQ(splitter->SetValueAsObject(32, ORVOString(u"no control").Get()), E_INVALIDARG);
    EXPECT_EQ(static_cast<TNUXSplitter*>(ControlOf(splitter.Get()))->Control(), ControlOf(panel.Get()));

    auto box = Create<IORVOUIScrollBox>();
    // The button is created inside the scroll box instead of on the form, so MakeVisible gets a
    // child of its own.
    auto child = Create<IORVOUIButton>(box.Get());
    EXPECT_EQ(box->MakeVisible(child.Get()), S_OK);
    EXPECT_EQ(box->MakeVisible(nullptr), E_UNEXPECTED);
}

TEST_F(ORVOCoreServicesGUIStandardTest, SliderBackgroundIsTheHandlersWhenItDraws)
{
    auto slider = Create<IORVOUISlider>();
    TORVOUIControlPlacement placement{};
    placement.Bounds = {0, 0, 120, 24};
    ASSERT_EQ(slider->SetPlacement(placement), S_OK);
    // The bitmap is a little larger than the 120 by 24 slider, so the whole control fits on it.
    HBITMAP bmp = CreateCompatibleBitmap(0, 128, 32);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(slider->PaintTo(dc, 0, 0), S_OK);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    // Painting may ask the handler more than once, so the test requires at least one draw and
    // checks the sender of the first.
    ASSERT_FALSE(Handler->Drawn.empty());
    EXPECT_EQ(Handler->Drawn[0], static_cast<IUnknown*>(static_cast<IORVOUIControl*>(slider.Get())));
}
