// Image lists: adding and cutting bitmaps, masks and alpha, drawing, change links.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/gfx/Gdi.h"
#include "platform/vcl/ImgList.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEvents.h"

namespace {

// A bitmap of one colour per 16-pixel block (BGRA values written as they
// are, in the alpha format given).
TBitmap* Strip(TPixelFormat format, std::initializer_list<uint32_t> blocks, TAlphaFormat alpha = afIgnored)
{
    // The caller owns the bitmap and frees it.
    auto* bmp = New<TBitmap>();
    bmp->SetPixelFormat(format);
    bmp->SetAlphaFormat(alpha);
    bmp->SetSize(Integer(16 * blocks.size()), 16);
    for (Integer y = 0; y < 16; ++y) {
        auto* p = static_cast<Byte*>(bmp->ScanLine(y));
        // x runs on over all the blocks of a row, while i only counts the 16 columns of one block.
        Integer x = 0;
        for (uint32_t c : blocks)
            for (Integer i = 0; i < 16; ++i, ++x) {
                if (format == pf24bit) {
                    // 24-bit pixels are stored blue, green, red, so the low byte of the value goes
                    // first and 0x0000FF is blue.
                    p[x * 3] = Byte(c);
                    p[x * 3 + 1] = Byte(c >> 8);
                    p[x * 3 + 2] = Byte(c >> 16);
                } else {
                    reinterpret_cast<uint32_t*>(p)[x] = c;
                }
            }
    }
    return bmp;
}

// Copies the image into a bitmap of its own and reads one pixel with its alpha in the top byte. A
// missing index is reported as a test failure, but the function still goes on to read.
uint32_t PixelOf(TCustomImageList* list, Integer index, Integer x, Integer y)
{
    TBitmap bmp;
    EXPECT_TRUE(list->GetBitmap(index, &bmp));
    return static_cast<uint32_t*>(bmp.ScanLine(y))[x];
}

} // namespace

TEST(ImgList, WideBitmapsAreCutIntoImages)
{
    auto* list = New<TImageList>(nullptr);
    list->SetColorDepth(cd32Bit);
    TBitmap* strip = Strip(pf24bit, {0x0000FF, 0x00FF00, 0xFF0000});
    // Add returns the index of the first new image. A strip of 48 pixels makes three of them, so
    // adding it again returns 3.
    EXPECT_EQ(list->Add(strip), 0);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(PixelOf(list, 1, 5, 5), 0xFF00FF00u) << "24-bit pixels are opaque";
    EXPECT_EQ(list->Add(strip), 3);
    list->Delete(0);
    EXPECT_EQ(list->Count(), 5);
    // The images behind a deleted one move down, so the green one that was at index 1 is now at 0.
    EXPECT_EQ(PixelOf(list, 0, 0, 0), 0xFF00FF00u);
    // With five images left, the last valid index is 4.
    EXPECT_THROW(list->Delete(5), EInvalidOperation);
    TBitmap out;
    EXPECT_FALSE(list->GetBitmap(9, &out));
    EXPECT_EQ(list->Add(&out), -1) << "an empty bitmap adds nothing";

    TBitmap* narrow = New<TBitmap>();
    narrow->SetPixelFormat(pf24bit);
    // Nothing is drawn on it: new pixels are 0, which is black in 24 bits. It is smaller than the
    // list's 16 by 16 on purpose.
    narrow->SetSize(8, 8);
    list->Replace(0, narrow);
    EXPECT_EQ(PixelOf(list, 0, 2, 2), 0xFF000000u) << "black, opaque";
    EXPECT_EQ(PixelOf(list, 0, 12, 12), 0u) << "beyond the bitmap: transparent";

    list->SetSize(24, 24);
    EXPECT_EQ(list->Count(), 0) << "a new size clears the list";
    EXPECT_THROW(list->SetSize(0, 16), EInvalidOperation);
    Free(narrow);
    Free(strip);
    Free(list);
}

TEST(ImgList, MasksAndAlpha)
{
    auto* list = New<TImageList>(nullptr);
    list->SetColorDepth(cd32Bit);
    TBitmap* keyed = Strip(pf24bit, {0xFF00FF, 0x123456});
    list->AddMasked(keyed, clFuchsia);
    EXPECT_EQ(PixelOf(list, 0, 3, 3), 0u) << "the mask colour is transparent";
    EXPECT_EQ(PixelOf(list, 1, 3, 3), 0xFF123456u);
    // Each AddMasked call adds two images, so this one fills indices 2 and 3.
    list->AddMasked(keyed, clDefault); // the bottom-left pixel: magenta
    EXPECT_EQ(PixelOf(list, 2, 3, 3), 0u);

    // Straight alpha is premultiplied; premultiplied stays; 32 bits without any alpha are opaque.
    TBitmap* straight = Strip(pf32bit, {0x80FF0000}, afDefined);
    TBitmap* premultiplied = Strip(pf32bit, {0x80800000}, afPremultiplied);
    TBitmap* noAlpha = Strip(pf32bit, {0x00FF0000});
    // These follow the four masked images as 4, 5 and 6.
    list->Add(straight);
    list->Add(premultiplied);
    list->Add(noAlpha);
    // Red is multiplied by the alpha: 255 * 128 / 255 = 0x80, the same as the strip that came
    // premultiplied.
    EXPECT_EQ(PixelOf(list, 4, 0, 0), 0x80800000u);
    EXPECT_EQ(PixelOf(list, 5, 0, 0), 0x80800000u);
    EXPECT_EQ(PixelOf(list, 6, 0, 0), 0xFFFF0000u);

    // Lists of fewer bits keep a pixel or drop it.
    auto* old = New<TImageList>(nullptr);
    TBitmap* faint = Strip(pf32bit, {0x40FF0000, 0xC0804000}, afDefined);
    // This list keeps its default colour depth. The pixel with alpha 0x40 is dropped to 0, and the
    // one with 0xC0 becomes fully opaque with its straight colour, not a darkened one.
    old->Add(faint);
    EXPECT_EQ(PixelOf(old, 0, 0, 0), 0u);
    EXPECT_EQ(PixelOf(old, 1, 0, 0), 0xFF804000u);
    for (TBitmap* b : {keyed, straight, premultiplied, noAlpha, faint})
        Free(b);
    Free(old);
    Free(list);
}

TEST(ImgList, DrawingBlendsTheImage)
{
    auto* list = New<TImageList>(nullptr);
    list->SetColorDepth(cd32Bit);
    TBitmap* red = Strip(pf32bit, {0x80FF0000}, afDefined); // red, half transparent
    list->Add(red);
    TBitmap target(40, 20);
    target.SetPixelFormat(pf32bit);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect{0, 0, 40, 20});
    list->Draw(target.Canvas(), 2, 2, 0);
    // The last argument draws the image disabled; it covers x from 20 to 35, apart from the first
    // one.
    list->Draw(target.Canvas(), 20, 2, 0, false);
    list->Draw(target.Canvas(), 2, 2, 7); // no such image: nothing
    auto rgb = [&](Integer x, Integer y) { return static_cast<uint32_t*>(target.ScanLine(y))[x] & 0xFFFFFF; };
    EXPECT_EQ(rgb(1, 1), 0xFFFFFFu);
    // White shows through by 255 * (255 - 128) / 255 = 127 = 0x7F in green and blue, and red adds
    // up to 255.
    EXPECT_EQ(rgb(5, 5), 0xFF7F7Fu) << "128/255 red over white";
    const uint32_t grey = rgb(25, 5);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF) << "disabled images are grey";
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
    EXPECT_GT(grey & 0xFF, 0x7Fu) << "and fainter";

    list->SetBkColor(clBlack);
    // Drawn over the same place as before. Half red on black gives 0x80 with no green or blue, so
    // nothing of the earlier drawing shows through.
    list->Draw(target.Canvas(), 2, 2, 0);
    EXPECT_EQ(rgb(5, 5), 0x800000u) << "the background colour fills first";
    Free(red);
    Free(list);
}

TEST(ImgList, ChangeLinksHearOfChanges)
{
    auto* list = New<TImageList>(nullptr);
    TEventCounter heard, own;
    list->OnChange = own.Event();
    auto* link = New<TChangeLink>();
    link->OnChange = heard.Event();
    list->RegisterChanges(link);
    EXPECT_EQ(link->Sender(), list);

    TBitmap* bmp = Strip(pf24bit, {0});
    list->Add(bmp);
    // One Add is one change, and it reaches both the link and the list's own OnChange.
    EXPECT_EQ(heard.Count, 1);
    EXPECT_EQ(heard.Sender, list);
    EXPECT_EQ(own.Count, 1);

    list->BeginUpdate();
    list->Add(bmp);
    list->Add(bmp);
    // The brackets nest: the inner EndUpdate stays silent, and the outer one sends a single change
    // for the two adds and the clear.
    list->BeginUpdate();
    list->Clear();
    list->EndUpdate();
    EXPECT_EQ(heard.Count, 1) << "nothing while updating";
    list->EndUpdate();
    EXPECT_EQ(heard.Count, 2) << "once when the bracket closes";

    Free(link); // unregisters
    list->Add(bmp);
    EXPECT_EQ(heard.Count, 2);

    auto* kept = New<TChangeLink>();
    list->RegisterChanges(kept);
    // The list goes first while the link is still registered. It has to clear the link's Sender,
    // or freeing the link afterwards would reach for a list that is gone.
    Free(list);
    EXPECT_EQ(kept->Sender(), nullptr) << "a freed list leaves its links";
    Free(kept);
    Free(bmp);
}

TEST(ImgList, IconsAreAddedAtTheListsSize)
{
    std::ifstream in(TestDataFolder() + "/gfx/pattern.ico", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMemoryStream stream;
    stream.Write(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    TIcon icon;
    icon.LoadFromStream(&stream);

    auto* list = New<TImageList>(nullptr);
    list->SetColorDepth(cd32Bit);
    // The same size as the icon, so the pixels are taken over unscaled.
    list->SetSize(5, 3);
    EXPECT_EQ(list->AddIcon(&icon), 0);
    EXPECT_EQ(PixelOf(list, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(list, 0, 0, 1), 0u) << "its transparent pixel";
    // The new size clears the list, which is why the next icon gets index 0 again.
    list->SetSize(10, 6);
    EXPECT_EQ(list->AddIcon(&icon), 0);
    // Only the alpha byte is compared, as scaling may mix the colours.
    EXPECT_EQ(PixelOf(list, 0, 0, 0) >> 24, 0xFFu) << "scaled, still opaque at the red corner";
    TIcon empty;
    // An empty icon adds nothing and returns -1, as an empty bitmap does in Add.
    EXPECT_EQ(list->AddIcon(&empty), -1);
    Free(list);
}
