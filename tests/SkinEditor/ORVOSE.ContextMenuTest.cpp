// The preview's context-menu form: its size from the menu style, what it
// stores, and what it paints, headless.
#include "SkinEditor/Dialogs/ORVOSE.ContextMenu.h"

#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/classes/Stream.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// Both forms are created with the global engine manager as owner, and the style under test belongs
// to that manager's theme. State therefore outlasts a single test unless it is put back.
class ORVOSEContextMenuTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXSceneUnit, &PYXManagerUnit});
        // The main form is there to be found in the saved skin, which shows that the save did
        // write forms while leaving the preview out.
        Main = New<TPYXScene>(SkinEngineManager());
        Main->SetName(u"ORVOMainForm");
        Preview = New<TORVOSEContextMenu>(SkinEngineManager());
    }
    void TearDown() override
    {
        // The flag is global and the storing test leaves it raised, so it is lowered here for
        // whatever test comes next.
        ClipboardOperationActive = false;
        Free(Preview);
        Free(Main);
        SkinEngineManager()->Clear();
        TNUXUITest::TearDown();
    }
    TPYXSkinThemeStyleMenu* Style() const { return SkinEngineManager()->SkinTheme()->StyleMenu(); }
    // Takes the length from the stream, so the text needs no terminating zero.
    static std::string XML(TNUXXMLDocument& ADocument)
    {
        TMemoryStream stream;
        ADocument.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }

    TPYXScene* Main = nullptr;
    TORVOSEContextMenu* Preview = nullptr;
};

TEST_F(ORVOSEContextMenuTest, ShowsTheThemesOwnMenuStyleAndIconsAtASizeFromTheStyle)
{
    EXPECT_EQ(Preview->Name(), u"ContextMenu");
    EXPECT_EQ(Preview->Menu(), Style()) << "not a copy";
    EXPECT_EQ(Preview->ImageList(), SkinEngineManager()->SkinTheme()->MenuIcons());
    // With items 20 high and separators 5 high this gives 15 * 20 + 2 * 5 = 310. The least width
    // is 310 * 3 / 4 = 232; dividing first would give 231, so the order of the operations matters.
    const Integer minHeight = 15 * Style()->ItemHeight() + 2 * Style()->SeparatorHeight();
    const TPYXConstraints limits = Preview->GetConstraints();
    EXPECT_EQ(limits.MinH, minHeight);
    EXPECT_EQ(limits.MinW, minHeight * 3 / 4);
    EXPECT_EQ(Preview->Constraints()->MinHeight(), minHeight);
    EXPECT_GE(Preview->Height(), minHeight);
}

TEST_F(ORVOSEContextMenuTest, StoresItsPropertiesOnlyForTheClipboard)
{
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(skin.get());
    TPYXObjectPtr<TNUXXMLDocument> schema(skin->Resources()->LoadSchema(u"Schema"));
    const std::string saved = XML(*schema);
    EXPECT_NE(saved.find("ORVOMainForm"), std::string::npos);
    EXPECT_EQ(saved.find("ContextMenu"), std::string::npos) << "the theme stores the style and icons";

    TPYXObjectPtr<TPYXSkin> target(New<TPYXSkin>());
    TPYXSchema writer(target->Resources());
    TNUXXMLDocument plain;
    writer.SaveObject(Preview, plain.Add("form"));
    // Searches for the bare word, which is wider than the quoted search below: nothing containing
    // "Menu" may appear in an ordinary save.
    EXPECT_EQ(XML(plain).find("Menu"), std::string::npos);

    // The same writer and object are used again, so the raised flag is the one thing that makes
    // the property appear.
    ClipboardOperationActive = true;
    TNUXXMLDocument copied;
    writer.SaveObject(Preview, copied.Add("form"));
    const std::string text = XML(copied);
    EXPECT_NE(text.find("\"Menu\""), std::string::npos) << text;
}

TEST_F(ORVOSEContextMenuTest, PaintsTheSampleListInTheStylesColours)
{
    TPYXSkinThemeStyleMenu* style = Style();
    // Own values, not the theme's links.
    style->ColorListBorder()->SetID({});
    style->ColorListBorder()->SetAsColor(TColor(0x0000FF)); // red
    style->ColorListRow1()->SetID({});
    style->ColorListRow1()->SetAsColor(TColor(0x00FF00)); // green
    // The layer has to be large enough for the pixels read below, as the lambda indexes the
    // colours without a range check.
    TNUXAlphaLayer layer(300, 600);
    Preview->PaintPreview(layer.Canvas(), layer.ClientRect());
    const TRect borders = style->Borders()->Value();
    // Eight sample items and two separators above the list.
    const Integer top = borders.Top + 8 * style->ItemHeight() + 2 * style->SeparatorHeight() + 2;
    const Integer left = borders.Left + style->ItemGutterWidth() + 2;
    const auto pixel = [&](Integer X, Integer Y) {
        // TColor keeps red in its lowest byte, so the channels are put together in that order and
        // pure red compares equal to 0x0000FF.
        const TRGBQuad q = layer.Colors()[Y * layer.Width() + X];
        return TColor(q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16));
    };
    EXPECT_EQ(pixel(left, top), TColor(0x0000FF)) << "the list's frame";
    // One pixel further in both directions is already the row's colour, so the frame is one pixel
    // thick.
    EXPECT_EQ(pixel(left + 1, top + 1), TColor(0x00FF00)) << "its first row";
    // The style belongs to the shared theme, so the colours set above are taken back.
    style->ColorListBorder()->Reset();
    style->ColorListRow1()->Reset();
}

} // namespace
