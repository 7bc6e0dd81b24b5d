// The shared image lists hand out the variant that fits a form's DPI, filled
// with the pictures the generator paints.
#include <fstream>
#include <iterator>
#include <string>

#include "Core/ORVO.Dialogs.Data.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestData.h"
#include "tools/dialog-pictures/DialogImages.h"

namespace {

class TdmDialogsDataTest : public TNUXUITest {};

TEST_F(TdmDialogsDataTest, AFormGetsTheVariantOfItsDpi)
{
    TdmDialogsData* data = New<TdmDialogsData>(nullptr);
    TNUXForm* form = New<TNUXForm>(nullptr, 0);
    // The choice goes by steps, not by nearness: 143 still gets the 16 pixel pictures, 144 gets 24
    // and 192 gets 32, which also serve 288. Convert mode pictures are twice as wide as they are
    // high, 80 by 40 at the smallest.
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

std::string ReadFile(const std::string& fileName)
{
    // A file that cannot be opened reads as an empty string, so a missing picture fails the
    // comparison rather than raising.
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program carries what the generator paints today.
TEST_F(TdmDialogsDataTest, CommittedPicturesMatchTheGenerator)
{
    // Three copies must agree byte for byte: the strip painted and encoded just now, the file in
    // the source folder, and the resource carried by the running program. A change in the PNG
    // encoder's output would therefore fail this test too.
    for (const TDialogImageStrip& strip : PaintDialogImageStrips()) {
        const std::string name = StringToUtf8(strip.ResourceName);
        SCOPED_TRACE(name);
        TMemoryStream* stream = New<TMemoryStream>();
        EncodeImage(strip.Image, u"image/png", stream);
        // Copies the bytes out, since the stream's memory goes with Free.
        const std::string generated(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
        Free(stream);
        const std::string committed = ReadFile(SourceFolder() + "/resources/png/" + name + ".png");
        // Compared as a boolean so that a failure does not print two binary files.
        EXPECT_TRUE(generated == committed) << "regenerate with the target dialog_pictures_resources";
        auto carried = FindResourceData(HInstance, strip.ResourceName, u"PNG");
        ASSERT_TRUE(carried.has_value());
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(carried->data()), carried->size()) == committed);
    }
}

// Every list holds its whole set, and every picture shows something of its
// own: opaque pixels, and no two alike.
TEST_F(TdmDialogsDataTest, ListsHoldEveryPicture)
{
    TdmDialogsData* data = New<TdmDialogsData>(nullptr);
    struct {
        TNUXImageList* list;
        Integer count;
    } lists[] = {{data->ilSmall100, dsiCount},       {data->ilSmall150, dsiCount},
                 {data->ilSmall200, dsiCount},       {data->ilConvertModes, dcmCount},
                 {data->ilConvertModes150, dcmCount}, {data->ilConvertModes200, dcmCount}};
    for (const auto& l : lists) {
        SCOPED_TRACE(StringToUtf8(l.list->Name()));
        ASSERT_EQ(l.list->Count(), l.count);
        // Kept per list: a picture is compared with those before it in the same list, which covers
        // every pair.
        std::vector<std::string> pictures;
        for (Integer i = 0; i < l.count; ++i) {
            TBitmap bitmap;
            ASSERT_TRUE(l.list->GetBitmap(i, &bitmap));
            std::string bytes;
            Integer opaque = 0;
            for (Integer y = 0; y < bitmap.Height(); ++y) {
                const auto* row = static_cast<const TRGBQuad*>(bitmap.ScanLine(y));
                // Rows are joined one by one through ScanLine, so only pixel data enters the
                // comparison.
                bytes.append(reinterpret_cast<const char*>(row), size_t(bitmap.Width()) * sizeof(TRGBQuad));
                for (Integer x = 0; x < bitmap.Width(); ++x)
                    opaque += row[x].rgbReserved == 255;
            }
            // More than a twentieth must be opaque: for 16 by 16 pixels 256 / 20 is 12 in
            // integers, so 13 or more. A wholly transparent picture fails.
            EXPECT_GT(opaque, bitmap.Width() * bitmap.Height() / 20) << i;
            for (size_t j = 0; j < pictures.size(); ++j)
                EXPECT_NE(bytes, pictures[j]) << i << " = " << j;
            pictures.push_back(bytes);
        }
    }
    Free(data);
}

} // namespace
