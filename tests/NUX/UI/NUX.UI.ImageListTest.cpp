// The 32-bit image list: conversion of added pictures, DPI, drawing, and the
// free routines.
#include <gtest/gtest.h>

#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "tests/NUX/Graphics/GraphicsTestSupport.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestEvents.h"

namespace {

constexpr Cardinal Magenta = 0x00FF00FF;

// A 24-bit bitmap of magenta with one pixel of the colour (0xRRGGBB) at x.
TOwned<TBitmap> MagentaBitmap(Integer w, Integer h, std::initializer_list<std::pair<Integer, Cardinal>> pixels)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(w, h);
    for (Integer y = 0; y < h; ++y) {
        // The rows of a 24-bit bitmap hold blue, green and red in that order, so 0x102030 is
        // written as the bytes 30, 20, 10.
        auto* row = static_cast<Byte*>(bitmap->ScanLine(y));
        for (Integer x = 0; x < w; ++x) {
            Cardinal c = Magenta;
            // The colour depends on x alone, so a listed pixel becomes a column through every row.
            // If an x is listed twice, the last entry wins.
            for (auto [px, colour] : pixels)
                if (px == x)
                    c = colour;
            row[x * 3] = Byte(c);
            row[x * 3 + 1] = Byte(c >> 8);
            row[x * 3 + 2] = Byte(c >> 16);
        }
    }
    bitmap->SetModified(true);
    return bitmap;
}

// Copies the image out of the list and reads one pixel as 0xAARRGGBB. It reads four bytes a pixel,
// so it suits 32-bit lists only.
Cardinal ImagePixel(TCustomImageList* AList, Integer AIndex, Integer x, Integer y)
{
    TBitmap image;
    EXPECT_TRUE(AList->GetBitmap(AIndex, &image));
    return static_cast<const Cardinal*>(image.ScanLine(y))[x];
}

// The list has no component owner; the returned holder frees it.
TOwned<TNUXImageList> NewList(Integer ASize = 16)
{
    TOwned<TNUXImageList> list(New<TNUXImageList>(nullptr));
    list->SetSize(ASize);
    return list;
}

TEST(NUXImageList, StartsAsAScalable32BitListWithoutMask)
{
    auto list = NewList();
    EXPECT_EQ(list->ColorDepth(), cd32Bit);
    EXPECT_FALSE(list->Masked());
    EXPECT_EQ(list->SourceDPI(), 96);
    EXPECT_TRUE(list->Scalable());
    const TPropInfo* scalable = GetPropInfo(list.get(), u"Scalable");
    ASSERT_NE(scalable, nullptr);
    // Scalable follows from the source DPI, where 0 means not scalable, so streaming it as well
    // would store the same fact twice.
    EXPECT_FALSE(IsStoredProp(list.get(), scalable));
}

TEST(NUXImageList, StreamsKeepTheDPIAndTheSize)
{
    // The unit has to be started before reading, because the reader finds the class by the name in
    // the stream.
    StartUnits({&NUXUIImageListUnit});
    auto list = NewList(24);
    list->SetSourceDPI(144);
    TMemoryStream stream;
    WriteComponentToStream(&stream, list.get());
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    stream.SetPosition(0);
    TOwned<TComponent> read(ReadComponentFromStream(&stream, nullptr));
    auto* copy = dynamic_cast<TNUXImageList*>(read.get());
    ASSERT_NE(copy, nullptr) << "created by class name";
    EXPECT_EQ(copy->SourceDPI(), 144);
    EXPECT_EQ(copy->Width(), 24);
    EXPECT_EQ(copy->ColorDepth(), cd32Bit);
    EXPECT_FALSE(copy->Masked());
    StopUnits();
}

TEST(NUXImageList, BitmapsWithoutAlphaGetMagentaAsTransparencyAndAreCutToTheImageWidth)
{
    auto list = NewList();
    // A width of 48 makes three images of 16. Column 20 becomes x 4 of image 1 and column 40
    // becomes x 8 of image 2.
    auto bitmap = MagentaBitmap(48, 2, {{3, 0x102030}, {20, 0xFFFFFF}, {40, 0x000000}});
    list->AddBitmap(bitmap.get());
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(ImagePixel(list.get(), 0, 3, 1), 0xFF102030u);
    EXPECT_EQ(ImagePixel(list.get(), 1, 4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ImagePixel(list.get(), 2, 8, 1), 0xFF000000u) << "black stays opaque";
    // Magenta turns into zero in all four channels, not just in alpha, as premultiplied pixels
    // need.
    EXPECT_EQ(ImagePixel(list.get(), 0, 0, 0), 0u);

    list->ReplaceBitmap(1, MagentaBitmap(16, 2, {{0, 0x0000FF}}).get());
    EXPECT_EQ(ImagePixel(list.get(), 1, 0, 0), 0xFF0000FFu);
    // The white pixel of the old image was here, so a zero shows that the replacement did not draw
    // over the earlier content.
    EXPECT_EQ(ImagePixel(list.get(), 1, 4, 0), 0u);
    EXPECT_EQ(list->Count(), 3);
}

TEST(NUXImageList, ThirtyTwoBitBitmapsKeepTheirAlpha)
{
    auto list = NewList(2);
    TOwned<TBitmap> bitmap(New<TNUXBitmap>(2, 1, pf32bit));
    // The format tells the list that the bitmap carries usable alpha, so no magenta key is applied
    // to it.
    bitmap->SetAlphaFormat(afPremultiplied);
    auto* row = static_cast<Cardinal*>(bitmap->ScanLine(0));
    row[0] = 0x80400000; // half-transparent, premultiplied
    row[1] = 0x00000000;
    list->AddBitmap(bitmap.get());
    // The value must come through unchanged. Multiplying by alpha a second time would bring red
    // down from 0x40 to about 0x20.
    EXPECT_EQ(ImagePixel(list.get(), 0, 0, 0), 0x80400000u);
    EXPECT_EQ(ImagePixel(list.get(), 0, 1, 0), 0u);
}

TEST(NUXImageList, SkinImagesAndStreamsGoThroughTheBitmap)
{
    auto list = NewList(2);
    const Cardinal bits[] = {0xFF336699, 0xFF000000};
    TNUXSkinImage image;
    image.LoadFromBits(bits, 2, 1);
    list->AddImage(&image);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(ImagePixel(list.get(), 0, 0, 0), 0xFF336699u);

    // Not a picture: the error, and the list as it was.
    TBytesStream junk(TBytes(reinterpret_cast<const Byte*>("not a BMP"), 9));
    EXPECT_ANY_THROW(list->LoadFromStream(&junk));
    EXPECT_EQ(list->Count(), 1);

    // A missing resource is reported by the index -1 and not by an exception, and it adds nothing.
    EXPECT_EQ(list->AddIconFromResource(HInstance, u"NO-SUCH-ICON"), -1);
    EXPECT_EQ(list->Count(), 1);

    // Four columns make two images of width 2. A count of 3 would mean that the earlier image was
    // kept.
    list->LoadFromBitmap(MagentaBitmap(4, 2, {}).get());
    EXPECT_EQ(list->Count(), 2) << "cleared, then the new images";
    TBitmap empty;
    // An empty bitmap still clears the list, it just adds nothing afterwards.
    list->LoadFromBitmap(&empty);
    EXPECT_EQ(list->Count(), 0);
}

TEST(NUXImageList, SourceDPIIsKeptInRangeAndReportsOnlyChanges)
{
    auto list = NewList();
    TEventCounter changes;
    list->OnChange = changes.Event();
    struct Case {
        Integer Value, Stored;
        bool Scalable;
    };
    // Values are held between 30 and 480, except 0, which is kept and switches scaling off.
    // Starting from 96, the stored value goes 480, 30, 144, 0, 30, so each step is a real change
    // and the event fires five times.
    const Case cases[] = {{600, 480, true}, {10, 30, true}, {144, 144, true}, {0, 0, false}, {-5, 30, true}};
    for (const Case& c : cases) {
        list->SetSourceDPI(c.Value);
        EXPECT_EQ(list->SourceDPI(), c.Stored) << c.Value;
        EXPECT_EQ(list->Scalable(), c.Scalable) << c.Value;
    }
    EXPECT_EQ(changes.Count, 5);
    list->SetSourceDPI(20);
    EXPECT_EQ(changes.Count, 5) << "20 is 30 again";
    list->SetScalable(false);
    EXPECT_EQ(list->SourceDPI(), 0);
    // Switching scaling back on sets 96 and does not bring back the 30 from before.
    list->SetScalable(true);
    EXPECT_EQ(list->SourceDPI(), 96);
}

TEST(NUXImageList, ImageListSizeScalesOnlyScalableLists)
{
    auto list = NewList();
    // The size is multiplied by the target DPI over the source DPI: 16 * 144 / 96 = 24, and below
    // 16 * 96 / 192 = 8.
    EXPECT_EQ(ImageListSize(list.get(), 144), (TSize{24, 24}));
    list->SetSourceDPI(192);
    EXPECT_EQ(ImageListSize(list.get(), 96), (TSize{8, 8}));
    list->SetSourceDPI(0);
    EXPECT_EQ(ImageListSize(list.get(), 144), (TSize{16, 16}));
    TImageList plain(nullptr);
    // A plain image list has no source DPI, so its size stays as it is. A null list gives an empty
    // size instead of failing.
    EXPECT_EQ(ImageListSize(&plain, 192), (TSize{16, 16}));
    EXPECT_EQ(ImageListSize(nullptr, 144), (TSize{0, 0}));
}

TEST(NUXImageList, DisabledImagesAreGreyAtEveryColourDepth)
{
    for (TColorDepth depth : {cd32Bit, cd24Bit}) {
        auto list = NewList(2);
        list->SetColorDepth(depth);
        list->AddBitmap(MagentaBitmap(2, 1, {{0, 0xC08040}}).get());
        TSurface surface(2, 1);
        list->Draw(surface.Layer->Canvas(), 0, 0, 0, true);
        EXPECT_EQ(surface.At(0, 0), 0xFFC08040u) << int(depth);
        EXPECT_EQ(surface.At(1, 0), 0u) << "magenta is transparent, " << int(depth);

        // The surface is cleared, or the colour of the first drawing could still show through in
        // the second check.
        surface.Fill(0);
        list->Draw(surface.Layer->Canvas(), 0, 0, 0, false);
        // The expected grey comes from the library's own pixel routine, so the test ties the list
        // to that routine and not to a fixed shade.
        TRGBQuad grey = TNUXPixel::ToQuad(0xFFC08040);
        TNUXPixel::MakeDisabled(grey);
        EXPECT_EQ(surface.At(0, 0), AlphaColorFromQuad(grey)) << int(depth);
        EXPECT_EQ(surface.At(1, 0), 0u) << int(depth);
    }
}

TEST(NUXImageList, ImageListDrawStretchesOtherSizesAndSkipsWhatCannotShow)
{
    auto list = NewList(2);
    list->AddBitmap(MagentaBitmap(2, 2, {{0, 0x0000FF}, {1, 0x0000FF}}).get());
    TSurface surface(6, 6);
    TCanvas* canvas = surface.Layer->Canvas();

    // The rectangle has the size of the image, so it is drawn unscaled at 1, 1 and the pixels
    // around it stay untouched.
    ImageListDraw(canvas, {1, 1, 3, 3}, list.get(), true, 0);
    EXPECT_EQ(surface.Mask(), "......\n.##...\n.##...\n......\n......\n......\n");

    surface.Fill(0);
    ImageListDraw(canvas, {0, 0, 6, 6}, list.get(), true, 0);
    EXPECT_EQ(surface.At(3, 3), 0xFF0000FFu) << "stretched over the whole rectangle";
    EXPECT_EQ(surface.At(2, 4), 0xFF0000FFu);

    surface.Fill(0);
    // No list, a negative index and a rectangle wholly outside the 6 by 6 surface must all draw
    // nothing, so the mask stays all dots.
    ImageListDraw(canvas, {0, 0, 6, 6}, nullptr, true, 0);
    ImageListDraw(canvas, {0, 0, 6, 6}, list.get(), true, -1);
    ImageListDraw(canvas, {10, 10, 12, 12}, list.get(), true, 0);
    EXPECT_EQ(surface.Mask(), std::string(6, '.') + "\n" + std::string(6, '.') + "\n" + std::string(6, '.') + "\n" +
                                  std::string(6, '.') + "\n" + std::string(6, '.') + "\n" + std::string(6, '.') + "\n");
}

TEST(NUXImageList, SetImageListMovesTheChangeLinkAndTheFreeNotification)
{
    // Locals are destroyed in reverse order, so the link and the owner go before the lists they
    // were registered with.
    auto first = NewList(), second = NewList();
    TComponent owner(nullptr);
    TEventCounter fired;
    TChangeLink link;
    link.OnChange = fired.Event();
    TCustomImageList* field = nullptr;

    // The field is passed by reference and updated by the call, which also moves the link to the
    // new list and fires it once, so the control can react to the exchange itself.
    SetImageList(first.get(), field, &link, &owner);
    EXPECT_EQ(field, first.get());
    EXPECT_EQ(fired.Count, 1);
    SetImageList(first.get(), field, &link, &owner);
    EXPECT_EQ(fired.Count, 1) << "the same list: nothing";

    SetImageList(second.get(), field, &link, &owner);
    EXPECT_EQ(fired.Count, 2);
    first->Clear();
    EXPECT_EQ(fired.Count, 2) << "the old list no longer tells the link";
    // Clearing a list notifies its links even when it holds no images, which shows here that the
    // link is now on the second list.
    second->Clear();
    EXPECT_EQ(fired.Count, 3);
    EXPECT_EQ(link.Sender(), second.get());

    SetImageList(nullptr, field, &link, &owner);
    EXPECT_EQ(link.Sender(), nullptr);
    // Taking the list away is a change too, so the link fires once more although it has no sender
    // any longer.
    EXPECT_EQ(fired.Count, 4);
}

} // namespace
