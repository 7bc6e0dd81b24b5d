/*
 * Builds a form with fixed positions and states, shows two windows over it and compares chosen
 * pixels, so that different screens can share one set of expectations. UseBuiltInTheme has to come
 * first, because MakeDrelvoGallery reads the theme while it builds. The form is returned hidden; a
 * test shows it, passes ExpectGalleryStates a function that reads a pixel, and then calls
 * ShowGalleryOverlays. The expectations rely on the sizes, colours and slider values set here, so
 * a change to the layout may need a change there.
 */
#pragma once
// The gallery form: every control of the Drelvo set in its states on the
// built-in theme, with a menu bar whose menu is painted, a hint and a popup
// form. The headless and the X11 gallery tests both show it.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/classes/Resources.h"
#include "platform/dock/DockBars.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoImageList.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/DrelvoThumbSlider.h"

namespace v2 {

// The tests look for this colour at the middle of the popup, (70, 35). TColor has blue in its high
// byte, so 0xFFE0C0 is read from the screen as 0xC0E0FF.
class TGalleryPopup : public TDrelvoCustomPopupForm {
public:
    TGalleryPopup() : TDrelvoCustomPopupForm(nullptr)
    {
        SetBounds(0, 0, 140, 70);
        SetColor(TColor(0xFFE0C0)); // light blue
    }
};

// The pointers the tests need later; controls that are only there to be looked at are not kept.
// Nothing is owned here: the components are created with the form as their owner, so freeing Form
// frees them and leaves these pointers dangling.
struct TDrelvoGallery {
    TForm* Form = nullptr;
    TDockMenuBar* Bar = nullptr;
    TPopupMenu* FileMenu = nullptr;
    // Normal, hot, pressed, disabled.
    TDrelvoButton* Buttons[4]{};
    TDrelvoButton* DropDown = nullptr;
    TDrelvoCheckBox* Unchecked = nullptr;
    TDrelvoCheckBox* Checked = nullptr;
    TDrelvoRadioBox* Radio = nullptr;
    TDrelvoPanel* Status = nullptr;
    TDrelvoPanel* Gradient = nullptr;
    TDrelvoThumbSlider* Slider = nullptr;
    TDrelvoThumbSlider* DisabledSlider = nullptr;
    // Where the popup form drops down from.
    TDrelvoButton* PopupAnchor = nullptr;
};

// The editor theme becomes the built-in one until SetEditorThemeClass(nullptr).
inline void UseBuiltInTheme()
{
    // What is registered is a function that makes a theme, not a theme. It captures nothing, and
    // it loads the theme from the program's resource before handing it out.
    SetEditorThemeClass([]() -> TDrelvoCustomTheme* {
        auto* theme = New<TDrelvoTheme>(nullptr);
        TResourceStream stream(HInstance, u"DRELVO", u"DATA");
        theme->LoadFromStream(&stream);
        return theme;
    });
}

// Returns the form without showing it. The rows are placed from top downwards, each relative to
// the one before: boxes at y = 135, panels at 195 and groups at 250, so changing top moves all of
// them.
inline TDrelvoGallery MakeDrelvoGallery()
{
    TDrelvoGallery g;
    TForm* form = g.Form = New<TForm>(nullptr, 0);
    // Keeps the form at the bounds set next instead of letting the system choose a place.
    form->SetPosition(poDesigned);
    form->SetBounds(60, 60, 780, 560);
    form->SetCaption(u"Drelvo gallery");
    // The colour is read once, here, so a theme installed later would not change it.
    form->SetColor(EditorTheme()->GetColor(tcContent));

    g.Bar = New<TDockMenuBar>(form);
    g.Bar->SetParent(form);
    g.FileMenu = New<TPopupMenu>(form);
    // The caption "-" makes a separator line, and "&" marks the access key.
    for (const char16_t* caption : {u"&Open", u"&Save", u"-", u"&Checked", u"E&xit"}) {
        auto* item = New<TMenuItem>(form);
        item->SetCaption(caption);
        g.FileMenu->Items()->Add(item);
    }
    g.FileMenu->Items()->Items(0)->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    // The separator counts as an item, so index 3 is the Checked entry.
    g.FileMenu->Items()->Items(3)->SetChecked(true);
    g.Bar->AddMenu(u"&File", g.FileMenu);
    MenuPainter()->Attach(g.FileMenu, nullptr);

    // Returns the control with its own type, so that a caller can store it or go on setting it up.
    // The position is relative to the parent, which need not be the owner: the sliders belong to
    // the form but sit in the group box.
    auto place = [&]<class C>(C* control, TWinControl* parent, Integer x, Integer y, Integer w, Integer h,
                              const UnicodeString& caption) {
        control->SetParent(parent);
        control->SetBounds(x, y, w, h);
        control->SetCaption(caption);
        return control;
    };
    const Integer top = 40;

    // Push buttons: the theme style in its four states, then the others.
    const char16_t* states[] = {u"Normal", u"Hot", u"Pressed", u"Disabled"};
    for (Integer i = 0; i < 4; ++i)
        g.Buttons[i] = place(New<TDrelvoButton>(form), form, 10 + 110 * i, top, 100, 25, states[i]);
    // The states are set by hand, so the hot and pressed looks show without a mouse. A real
    // pointer over the buttons could change them.
    g.Buttons[1]->SetStateFlag(dcsHot, true);
    g.Buttons[2]->SetStateFlag(dcsPressed, true);
    g.Buttons[3]->SetEnabled(false);
    g.DropDown = place(New<TDrelvoButton>(form), form, 450, top, 120, 25, u"Drop-down");
    g.DropDown->SetStyle(sbsDropDown);
    // Both flags are set; the expectation is that only the arrow part then looks hot.
    g.DropDown->SetStateFlag(dcsDropDownHot, true);
    g.DropDown->SetStateFlag(dcsHot, true);
    g.DropDown->SetDropDownMenu(g.FileMenu);
    const char16_t* flats[] = {u"Flat", u"Flat hot", u"Flat pressed"};
    for (Integer i = 0; i < 3; ++i) {
        auto* flat = place(New<TDrelvoButton>(form), form, 10 + 110 * i, top + 35, 100, 25, flats[i]);
        flat->SetStyle(sbsFlat);
        // The first button gets flag 0 with false and stays plain; the second becomes hot and the
        // third pressed.
        flat->SetStateFlag(i == 1 ? dcsHot : i == 2 ? dcsPressed : 0, i > 0);
    }
    auto* vista = place(New<TDrelvoButton>(form), form, 340, top + 35, 230, 46, u"Command button");
    vista->SetStyle(sbsVista);
    // This style shows the hint as part of the button's face, so it is visible without hovering.
    vista->SetHint(u"Its hint goes on the second line");

    // A strip of two 16 x 16 icons, red and green.
    auto* icons = New<TDrelvoImageList>(form);
    // Pixels lie row by row, 32 to a row, with blue first: {0, 0, 255, 255} is red. Columns 0 to
    // 15 form the first icon and 16 to 31 the second.
    TMyPixels pixels(32 * 16);
    for (Integer y = 0; y < 16; ++y)
        for (Integer x = 0; x < 32; ++x)
            pixels[size_t(y * 32 + x)] = x < 16 ? TMyPixel{0, 0, 255, 255} : TMyPixel{0, 160, 0, 255};
    TMyCustomBitmap strip(32, pf24bit, 16);
    strip.SetPixels(pixels, true);
    icons->SetIconList(&strip);
    for (Integer i = 0; i < 2; ++i) {
        // The two buttons stand at x = 590 and 646, each with the icon of its own index, and only
        // the second is hot.
        auto* tool = place(New<TDrelvoButton>(form), form, 590 + 56 * i, top, 46, 46, i ? u"Hot" : u"Tool");
        tool->SetStyle(sbsToolBar);
        tool->SetImageList(icons);
        tool->SetImageIndex(i);
        tool->SetStateFlag(dcsHot, i == 1);
    }
    auto* withImage = place(New<TDrelvoButton>(form), form, 590, top + 56, 150, 25, u"With image");
    withImage->SetImageList(icons);
    withImage->SetImageIndex(1);

    // Check and radio boxes.
    const Integer boxes = top + 95;
    g.Unchecked = place(New<TDrelvoCheckBox>(form), form, 10, boxes, 120, 17, u"Unchecked");
    g.Checked = place(New<TDrelvoCheckBox>(form), form, 140, boxes, 120, 17, u"Checked");
    g.Checked->SetChecked(true);
    auto* disabledBox = place(New<TDrelvoCheckBox>(form), form, 270, boxes, 120, 17, u"Disabled");
    disabledBox->SetChecked(true);
    disabledBox->SetEnabled(false);
    auto* hidden = place(New<TDrelvoCheckBox>(form), form, 400, boxes, 120, 17, u"Square hidden");
    hidden->SetHideCheckBox(true);
    g.Radio = place(New<TDrelvoRadioBox>(form), form, 10, boxes + 25, 120, 17, u"Radio on");
    place(New<TDrelvoRadioBox>(form), form, 140, boxes + 25, 120, 17, u"Radio off");
    auto* disabledRadio = place(New<TDrelvoRadioBox>(form), form, 270, boxes + 25, 120, 17, u"Radio disabled");
    disabledRadio->SetEnabled(false);
    g.Radio->SetChecked(true);
    auto* wrapped = place(New<TDrelvoCheckBox>(form), form, 530, boxes, 230, 34,
                          u"A long caption wraps onto a second line");
    wrapped->SetWordWrap(true);

    // Panels, a group box and sliders.
    const Integer panels = boxes + 60;
    const TDrelvoPanelStyle styles[] = {spsDefault, spsToolBar, spsStatus, spsCustom};
    const char16_t* texts[] = {u"", u"", u"Status text", u""};
    for (Integer i = 0; i < 4; ++i) {
        auto* panel = place(New<TDrelvoPanel>(form), form, 10 + 110 * i, panels, 100, 40, u"");
        panel->SetStyle(styles[i]);
        panel->SetText(texts[i]);
        // Only the status panel is kept, since its text is checked later. The custom style is the
        // one that gets a colour of its own.
        if (styles[i] == spsStatus)
            g.Status = panel;
        if (styles[i] == spsCustom)
            panel->SetColor(TColor(0xD0F0D0));
    }
    g.Gradient = place(New<TDrelvoPanel>(form), form, 450, panels, 120, 40, u"");
    // Grey is the same number as a TColor and as 0xRRGGBB, so the tests can look for 0x808080 on
    // the panel's left edge unchanged.
    g.Gradient->Gradient()->SetColor(0, TColor(0x808080));
    g.Gradient->Gradient()->SetColor(3, TColor(0xF0C8A6));
    g.Gradient->Gradient()->SetGradient(true);

    const Integer groups = panels + 55;
    auto* group = place(New<TDrelvoGroupBox>(form), form, 10, groups, 320, 110, u"Group box");
    // The position is inside the group box. Count 10 and position 4 are what the expected thumb
    // position in ExpectGalleryStates is worked out from.
    g.Slider = place(New<TDrelvoThumbSlider>(form), group, 10, 25, 200, 20, u"");
    g.Slider->SetOrientation(st2Horizontal);
    g.Slider->SetCount(10);
    g.Slider->SetPosition(4);
    g.DisabledSlider = place(New<TDrelvoThumbSlider>(form), group, 10, 60, 200, 20, u"");
    g.DisabledSlider->SetOrientation(st2Horizontal);
    g.DisabledSlider->SetCount(10);
    // Same count as the slider above but disabled, which must hide the thumb.
    g.DisabledSlider->SetEnabled(false);
    auto* vertical = place(New<TDrelvoThumbSlider>(form), group, 250, 15, 20, 85, u"");
    vertical->SetCount(20);
    vertical->SetPageSize(5);
    vertical->SetPosition(15);
    vertical->SetVerticalInverse(true);

    // Labels, a bevel, the form header and an image.
    auto* header = place(New<TDrelvoLabel>(form), form, 350, groups, 200, 50, u"Header label");
    header->SetUseHeader(true);
    auto* link = place(New<TDrelvoLabel>(form), form, 350, groups + 60, 200, 18, u"A shadowed link");
    link->SetURL(u"https://example.org/");
    link->ShadowInfo()->SetShadowSize(1);
    auto* bevel = place(New<TDrelvoRoundBevel>(form), form, 570, groups, 190, 50, u"");
    bevel->SetStyle(mbsRound);
    auto* image = New<TDrelvoImage>(form);
    image->SetParent(form);
    image->SetBounds(570, groups + 60, 20, 20);
    image->SetColor(clWhite);
    image->SetBorders(TMyBorders{mLeft, mTop, mRight, mBottom});
    image->SetImageList(icons);
    image->SetImageIndex(0);
    place(New<TDrelvoFormHeader>(form), form, 10, groups + 125, 750, 28, u"Form header");

    // The lowest control, at y = 415 and 25 high. The popup starts 2 pixels below it, at 442, and
    // with its 70 pixels covers no other control.
    g.PopupAnchor = place(New<TDrelvoButton>(form), form, 10, groups + 165, 160, 25, u"Popup form below");
    return g;
}

// The hint and the popup form shown over the gallery; the caller frees them.
struct TGalleryOverlays {
    TMyHintWindow* Hint;
    TGalleryPopup* Popup;
    TPoint HintAt;
    // 2 pixels below the popup's control.
    TPoint PopupAt;
};

// Call it once the form is at its place on the screen, because both points are converted to screen
// coordinates here. PopupAt is worked out from the anchor and not read from the popup, so a test
// that looks there checks the popup's own placement too.
inline TGalleryOverlays ShowGalleryOverlays(const TDrelvoGallery& g)
{
    TGalleryOverlays o{New<TMyHintWindow>(nullptr), New<TGalleryPopup>(), g.Form->ClientToScreen({560, 480}),
                       g.PopupAnchor->ClientToScreen({0, g.PopupAnchor->Height() + 2})};
    o.Hint->ShowHintAt(u"The hint of the gallery wraps its text into lines of at most 250 pixels", o.HintAt);
    o.Popup->PopupAt(g.PopupAnchor, 0);
    return o;
}

// 0xRRGGBB of a control's client pixel on the screen.
using TGalleryPixel = std::function<uint32_t(TControl* AControl, Integer X, Integer Y)>;

// What the shown gallery's states look like, on any screen.
inline void ExpectGalleryStates(const TDrelvoGallery& g, const TGalleryPixel& at)
{
    // One pixel near the left edge of each button goes into a set, where equal colours fall
    // together; four entries mean that no two states look alike.
    std::set<uint32_t> faces;
    for (TDrelvoButton* button : g.Buttons)
        faces.insert(at(button, 6, 12));
    EXPECT_EQ(faces.size(), 4u) << "normal, hot, pressed and disabled faces differ";
    EXPECT_NE(at(g.DropDown, 6, 12), at(g.DropDown, 120 - 8, 4)) << "the hot arrow part is drawn hot, the rest not";
    // The search stops at the first difference. It stays left of x = 12 because the two captions
    // differ as well, and reaching them would pass the check without any tick.
    bool tick = false;
    for (Integer y = 3; y < 14 && !tick; ++y)
        for (Integer x = 1; x < 12 && !tick; ++x)
            tick = at(g.Checked, x, y) != at(g.Unchecked, x, y);
    EXPECT_TRUE(tick) << "the checked square differs";
    EXPECT_NE(at(g.Radio, 6, 8), at(g.Radio, 1, 1)) << "the radio's dot";
    TDrelvoCustomTheme* theme = EditorTheme();
    // Position 4 of 10 on a track of 193: the thumb's frame from x = 77.
    const uint32_t thumb = ScreenRgb(theme->GetColor(tcBorder));
    EXPECT_EQ(at(g.Slider, 77, 10), thumb);
    EXPECT_NE(at(g.DisabledSlider, 0 + 3, 10), thumb) << "no thumb when disabled";
    bool text = false;
    // Scans the middle row of the 40 pixel high panel for one dark pixel. The whole 0xRRGGBB
    // number is compared, so black text, 0, passes and a light background does not.
    for (Integer x = 4; x < 96 && !text; ++x)
        text = at(g.Status, x, 20) < 0x404040;
    EXPECT_TRUE(text) << "the status panel's text";
    EXPECT_EQ(at(g.Gradient, 0, 20), 0x808080u) << "the gradient panel's border";
}

} // namespace v2
