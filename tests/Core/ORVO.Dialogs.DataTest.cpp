// The shared image lists hand out the variant that fits a form's DPI.
#include "Core/ORVO.Dialogs.Data.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class TdmDialogsDataTest : public TNUXUITest {};

TEST_F(TdmDialogsDataTest, AFormGetsTheVariantOfItsDpi)
{
    TdmDialogsData* data = New<TdmDialogsData>(nullptr);
    TNUXForm* form = New<TNUXForm>(nullptr, 0);
    struct {
        Integer dpi, small, convertWidth;
    } cases[] = {{96, 16, 80}, {120, 16, 80}, {143, 16, 80}, {144, 24, 120}, {191, 24, 120}, {192, 32, 160},
                 {288, 32, 160}};
    for (const auto& c : cases) {
        form->ScaleFactor()->Assign(c.dpi, 96);
        EXPECT_EQ(data->GetSmallImages(form)->Width(), c.small) << c.dpi;
        EXPECT_EQ(data->GetSmallImages(form)->Height(), c.small) << c.dpi;
        EXPECT_EQ(data->GetConvertModes(form)->Width(), c.convertWidth) << c.dpi;
        EXPECT_EQ(data->GetConvertModes(form)->Height(), c.convertWidth / 2) << c.dpi;
    }
    Free(form);
    Free(data);
}

} // namespace
