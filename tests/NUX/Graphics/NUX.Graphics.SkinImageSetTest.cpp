/*
 * Exercises a set of skin images that holds one image per DPI: adding, picking by target DPI,
 * streaming, importing, sharing between clones and notification. The helpers build sets, images of
 * a single colour, and the list of DPI values in the set's own order. An image passed to Add
 * belongs to the set from then on, while one passed to Assign or CopyFrom stays with the test,
 * which frees it. Where images are shared, saved streams are compared byte by byte to show that a
 * change to one set does not reach the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "tests/support/TestOwned.h"

namespace {

using TSetPtr = std::unique_ptr<TNUXSkinImageSet, TFreeObject>;

TSetPtr NewSet()
{
    return TSetPtr(New<TNUXSkinImageSet>());
}

// An image of that DPI, w x 1 pixels of one colour.
TNUXSkinImageSetImage* NewImage(Integer dpi, Integer w = 2, Byte blue = 10)
{
    // The caller owns the image until it is passed to Add.
    auto* image = New<TNUXSkinImageSetImage>(dpi);
    std::vector<TRGBQuad> bits(size_t(w), TRGBQuad{blue, 20, 30, 255});
    image->LoadFromBits(bits.data(), w, 1);
    return image;
}

std::vector<Integer> DPIs(const TNUXSkinImageSet* set)
{
    std::vector<Integer> result;
    for (Integer i = 0; i < set->Count(); ++i)
        result.push_back(set->Items(i)->DPI());
    return result;
}

using V = std::vector<Integer>;

TEST(NUXSkinImageSetTest, NewSetHoldsOneEmpty96DpiImage)
{
    TSetPtr set = NewSet();
    EXPECT_TRUE(set->IsEmpty());
    EXPECT_EQ(DPIs(set.get()), V{96});
    try {
        // A set holds at least one image, so the last one cannot be deleted. That is why the tests
        // may use Items(0) of a new set straight away.
        set->Delete(0);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"You cannot delete the last image");
    }
}

TEST(NUXSkinImageSetTest, AddKeepsDpiOrderAndGetPicksTheImageForATarget)
{
    TSetPtr set = NewSet();
    set->Add(NewImage(192));
    set->Add(NewImage(144));
    // Takes the place of the empty 96 dpi image that the set was created with, so the count stays
    // at three.
    set->Add(NewImage(96));
    EXPECT_EQ(DPIs(set.get()), (V{96, 144, 192}));
    // The nearest DPI wins, and on a tie the earlier image: 120 is 24 away from both 96 and 144
    // and gets 96. Targets beyond either end get the image at that end.
    for (auto [target, expected] : {std::pair{120, 96}, {144, 144}, {1000, 192}, {72, 96}})
        EXPECT_EQ(set->Get(target)->DPI(), expected) << target;

    auto* replacement = NewImage(144, 5);
    // Adding an image replaces the one of the same DPI, whereas Add with a bare number, below,
    // refuses a DPI that is already there.
    set->Add(replacement);
    EXPECT_EQ(DPIs(set.get()), (V{96, 144, 192}));
    EXPECT_EQ(set->Get(144), replacement);
    try {
        set->Add(144);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Image for 144 dpi is already exists.");
    }
    EXPECT_EQ(set->Add(120)->DPI(), 120);
    EXPECT_EQ(DPIs(set.get()), (V{96, 120, 144, 192}));
}

TEST(NUXSkinImageSetTest, DpiRangeIsChecked)
{
    TSetPtr set = NewSet();
    TNUXBitmap bitmap(2, 2, pf32bit, true);
    try {
        // The range is 30 to 480 with both ends included, and it is checked for a bitmap as well
        // as for a bare number. A refused Add leaves no entry behind.
        set->Add(&bitmap, 20);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"The 20 dpi is not valid.");
    }
    EXPECT_THROW(set->Add(481), Exception);
    set->Add(&bitmap, 30);
    set->Add(&bitmap, 480);
    EXPECT_EQ(DPIs(set.get()), (V{30, 96, 480}));
}

TEST(NUXSkinImageSetTest, StreamWritesMarkersAndReadsBackInOrder)
{
    TSetPtr set = NewSet();
    set->Add(NewImage(144, 3));
    set->Add(NewImage(192, 4));
    set->Items(0)->LoadFromBits(std::vector<TRGBQuad>(2).data(), 2, 1);
    TMemoryStream stream;
    set->SaveToStream(&stream);
    const Int64 end = stream.Size();
    // Foreign bytes behind the set, to show that loading does not read past the last image.
    stream.WriteBuffer("tail", 4);

    // Each image: header, count, five chunks; "NEXT" between them.
    const Byte* p = static_cast<const Byte*>(stream.Memory());
    Integer count;
    // Copied out because the buffer gives no promise of alignment for an Integer.
    std::memcpy(&count, p + 12, 4);
    EXPECT_EQ(count, 5);
    std::vector<Int64> markers;
    for (Int64 i = 0; i + 4 <= end; ++i)
        if (std::memcmp(p + i, "NEXT", 4) == 0)
            markers.push_back(i);
    // Three images have two markers between them and none after the last, which is how the reader
    // knows where to stop.
    EXPECT_EQ(markers.size(), 2u);

    stream.SetPosition(0);
    TSetPtr loaded = NewSet();
    loaded->LoadFromStream(&stream);
    EXPECT_EQ(stream.Position(), end) << "stops right after the last image";
    EXPECT_EQ(DPIs(loaded.get()), (V{96, 144, 192}));
    EXPECT_TRUE(loaded->Equals(set.get()));
}

TEST(NUXSkinImageSetTest, LoadedOrderIsKeptForGet)
{
    TSetPtr set = NewSet();
    set->Add(NewImage(144));
    set->Delete(0);
    set->Add(NewImage(96));
    // Written by hand in the order 144, 96: loading keeps it.
    TMemoryStream stream;
    // The set sorts itself by DPI, so Items(1) is the 144 dpi image; writing it first gives a
    // stream in descending order.
    set->Items(1)->SaveToStream(&stream);
    stream.WriteBuffer("NEXT", 4);
    set->Items(0)->SaveToStream(&stream);
    stream.SetPosition(0);
    TSetPtr loaded = NewSet();
    loaded->LoadFromStream(&stream);
    EXPECT_EQ(DPIs(loaded.get()), (V{144, 96}));
    // With 96 first, the same target gets 96, as the test of Add and Get shows.
    EXPECT_EQ(loaded->Get(120)->DPI(), 144) << "equal distance keeps the earlier image";
}

TEST(NUXSkinImageSetTest, ImportLeavesOneImageAndBadDataLosesNothing)
{
    TSetPtr set = NewSet();
    set->Add(NewImage(192));
    TNUXBitmap bitmap(3, 2, pf32bit, true);
    // Importing drops all the images, here 96 and 192, and leaves only the new one.
    set->ImportFromImage(&bitmap, 144);
    EXPECT_EQ(DPIs(set.get()), V{144});
    EXPECT_EQ(set->Items(0)->Width(), 3);

    // A skin image stream with "XDPI": its DPI wins.
    auto* source = NewImage(120, 4);
    TMemoryStream stream;
    source->SaveToStream(&stream);
    Free(source);
    stream.SetPosition(0);
    // The 144 passed here would apply only to a stream without a DPI of its own.
    set->ImportFromImageStream(&stream, 144);
    EXPECT_EQ(DPIs(set.get()), V{120});

    // The data ends after 13 bytes, inside the four-byte count that starts at offset 12, so
    // reading fails. The old image may be given up only after the new one has been read in full.
    TBytesStream garbage(TBytes{'N', 'U', 'X', 'I', 'M', 'G', '3', '2', 1, 0, 0, 0, 9});
    EXPECT_THROW(set->ImportFromImageStream(&garbage, 96), EReadError);
    EXPECT_EQ(DPIs(set.get()), V{120}) << "the old image stays";
    EXPECT_EQ(set->Items(0)->Width(), 4);
}

TEST(NUXSkinImageSetTest, ClonesShareImagesAndChangesLeaveTheSourceAlone)
{
    TSetPtr set = NewSet();
    set->Items(0)->LoadFromBits(std::vector<TRGBQuad>(4, TRGBQuad{200, 40, 40, 255}).data(), 4, 1);
    set->Items(0)->SetMargins({1, 0, 1, 0});
    set->Add(NewImage(144, 2, 200));
    TMemoryStream saved;
    // The reference that the source is compared with after each step.
    set->SaveToStream(&saved);

    // Each step changes a fresh clone in another way; none of them may show in the source.
    struct TStep {
        const char* Name;
        void (*Change)(TNUXSkinImageSet* clone, TNUXSkinImageSet* source);
    };
    const TStep steps[] = {
        {"ApplyColorSchema", [](TNUXSkinImageSet* c, TNUXSkinImageSet*) {
             c->ApplyColorSchema(TNUXColorSchema::Create(100, 100));
         }},
        {"Clear", [](TNUXSkinImageSet* c, TNUXSkinImageSet*) { c->Clear(); }},
        {"LoadFromStream", [](TNUXSkinImageSet* c, TNUXSkinImageSet*) {
             TBytesStream other(TBytes{'x'});
             // Whether this load fails does not matter here, only that the source is unaffected.
             try {
                 c->LoadFromStream(&other);
             } catch (const Exception&) {
             }
         }},
        {"Assign an image", [](TNUXSkinImageSet* c, TNUXSkinImageSet*) {
             auto* image = NewImage(96, 7, 1);
             c->Assign(image);
             Free(image);
         }},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        TSetPtr clone(set->Clone());
        EXPECT_EQ(clone->Items(0), set->Items(0)) << "shared";
        step.Change(clone.get(), set.get());
        TMemoryStream now;
        set->SaveToStream(&now);
        // Equal sizes come first, because memcmp reads that many bytes from both buffers.
        ASSERT_EQ(now.Size(), saved.Size());
        EXPECT_EQ(std::memcmp(now.Memory(), saved.Memory(), size_t(saved.Size())), 0);
    }

    TSetPtr assigned = NewSet();
    assigned->Assign(set.get());
    EXPECT_EQ(assigned->Items(1), set->Items(1));
    // One reference each for set and assigned; the clones of the loop have already released
    // theirs.
    EXPECT_EQ(set->Items(1)->ReferenceCount(), 2);
    assigned.reset();
    EXPECT_EQ(set->Items(1)->ReferenceCount(), 1);
}

TEST(NUXSkinImageSetTest, ClearingASharedImageGivesWhatClearingItsOwnCopyGives)
{
    // The second round uses a picture without any width, so that Clear is also tried on an image
    // that is already empty.
    for (Integer width : {4, 0}) {
        SCOPED_TRACE(width);
        TSetPtr set = NewSet();
        set->Items(0)->LoadFromBits(std::vector<TRGBQuad>(4, TRGBQuad{200, 40, 40, 128}).data(), width, 1);
        set->Items(0)->SetMargins({1, 0, 1, 0});
        set->Items(0)->SetLayout(ilVertical);
        set->Items(0)->SetFrameCount(2); // bounded by the picture's height
        set->Add(NewImage(144));

        // Two ways to the same result: own gets private copies first and clears those, while clone
        // is cleared with its images still shared and has to part from them by itself.
        TSetPtr own = NewSet();
        own->Assign(set.get());
        own->MakeUnique();
        own->Clear();
        TSetPtr clone(set->Clone());
        clone->Clear();

        EXPECT_EQ(DPIs(clone.get()), V{96});
        EXPECT_NE(clone->Items(0), set->Items(0));
        // The cleared clone has an image of its own that no other set refers to.
        EXPECT_EQ(clone->Items(0)->ReferenceCount(), 1);
        EXPECT_EQ(set->Items(0)->Width(), width) << "the source keeps its picture";
        EXPECT_EQ(clone->Items(0)->FrameCount(), own->Items(0)->FrameCount());
        EXPECT_TRUE(clone->Equals(own.get()));
        TMemoryStream ofClone, ofOwn;
        clone->SaveToStream(&ofClone);
        own->SaveToStream(&ofOwn);
        ASSERT_EQ(ofClone.Size(), ofOwn.Size());
        EXPECT_EQ(std::memcmp(ofClone.Memory(), ofOwn.Memory(), size_t(ofOwn.Size())), 0);
    }
}

TEST(NUXSkinImageSetTest, ChangesReachOnChangeOncePerLock)
{
    struct TLog : TObject {
        Integer Calls = 0;
        void Changed(TObject*) { ++Calls; }
    } log;
    // The log is declared before the set and so outlives it. Creating the set sends no event, as
    // the first count below is 1.
    TSetPtr set(New<TNUXSkinImageSet>(TNotifyEvent(&log, &TLog::Changed)));
    set->Items(0)->SetMargins({1, 1, 1, 1});
    EXPECT_EQ(log.Calls, 1);
    // Adding an image and changing the layout of one inside the set are two changes, but the lock
    // joins them into a single call at EndUpdate.
    set->BeginUpdate();
    set->Add(NewImage(144));
    set->Items(1)->SetLayout(ilVertical);
    set->EndUpdate();
    EXPECT_EQ(log.Calls, 2);
}

TEST(NUXSkinImageSetTest, ImageTextAndEquality)
{
    auto* image = NewImage(120, 16);
    image->LoadFromBits(std::vector<TRGBQuad>(256).data(), 16, 16);
    // The percentage is relative to 96 dpi: 120 / 96 = 125%.
    EXPECT_EQ(image->ToString(), u"125% / 120 dpi - 16x16");
    auto* other = image->Clone();
    EXPECT_TRUE(other->Equals(image));
    EXPECT_EQ(other->DPI(), 120);
    auto* copy = New<TNUXSkinImageSetImage>(144);
    // CopyFrom takes over the picture but keeps the DPI of the target, unlike Clone, which carries
    // the DPI along. Equals compares the DPI too.
    copy->CopyFrom(image);
    EXPECT_EQ(copy->DPI(), 144);
    EXPECT_FALSE(copy->Equals(image)) << "another DPI";
    // These images were never added to a set, so they are freed here.
    Free(copy);
    Free(other);
    Free(image);
}

} // namespace
