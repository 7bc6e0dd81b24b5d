/*
 * Exercises the image adapter and the image container, mostly by checking HRESULTs and then the
 * state a call leaves behind. A small picture is built from raw pixels, encoded into a memory
 * stream or a temporary file, and decoded again by a fresh adapter, so what survives each route
 * can be compared. Containers hold the encoded bytes and decode them on request. The last part
 * starts the core's units first and then asks the core itself for the objects by interface
 * identifier.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "platform/vcl/Graphics.h"
#include "tests/Core/ORVO.Core.Services.AdaptersTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

// A 3 x 2 picture of opaque pixels.
TComPtr<IORVOImage2> MakeImage()
{
    // Six quads fill 3 x 2 exactly; LoadFromBits gets no length, so the vector has to match the
    // size passed with it.
    std::vector<TRGBQuad> bits(6, TRGBQuad{10, 20, 30, 255});
    TComPtr<IORVOImage2> image(New<TORVOImageAdapter>());
    EXPECT_EQ(image->LoadFromBits(bits.data(), 3, 2), S_OK);
    return image;
}

TComPtr<IORVOMemoryStream> EncodedAsPNG(IORVOImage* AImage)
{
    TComPtr<IORVOMemoryStream> stream(New<TORVOMemoryStreamAdapter>());
    EXPECT_EQ(AImage->SaveToStream(stream.Get(), 4), S_OK);
    // Saving leaves the position behind the encoded bytes, so the stream is rewound for a reader
    // to find them.
    stream->Seek(0, 0);
    return stream;
}

TEST(TORVOImageAdapterTest, StreamRoundTripForgetsTheFileName)
{
    auto image = MakeImage();
    auto stream = EncodedAsPNG(image.Get());
    EXPECT_GT(stream->GetSize(), 0);

    TComPtr<IORVOImage2> loaded(New<TORVOImageAdapter>());
    ASSERT_EQ(loaded->LoadFromStream(stream.Get()), S_OK);
    Integer w = 0, h = 0;
    EXPECT_EQ(loaded->GetSize(&w, &h), S_OK);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(loaded->GetFormatID(), 4);
    // IORVOString is how an image gives away its file name, and a stream has none to give.
    EXPECT_FALSE(Supports<IORVOString>(loaded));
    EXPECT_TRUE(Supports<IKUBImage>(loaded));
}

TEST(TORVOImageAdapterTest, RefusesBadArguments)
{
    auto image = MakeImage();
    TComPtr<IORVOMemoryStream> stream(New<TORVOMemoryStreamAdapter>());
    EXPECT_EQ(image->SaveToStream(stream.Get(), 5), E_INVALIDARG);
    EXPECT_EQ(image->SaveToStream(stream.Get(), -1), E_INVALIDARG);
    // Both refused formats, one past the range and one below it, must be turned down before a byte
    // is written.
    EXPECT_EQ(stream->GetSize(), 0);
    EXPECT_EQ(image->Draw(0, TRect{0, 0, 10, 10}, 0, stream.Get()), E_INVALIDARG);
    EXPECT_EQ(image->Resize(0, 5), E_INVALIDARG);
    std::vector<TRGBQuad> one(1);
    // The vector holds one pixel and 100000 x 100000 is 10,000,000,000, more than 32 bits can
    // count, so the refusal must come before the bits are read.
    EXPECT_EQ(image->LoadFromBits(one.data(), 100000, 100000), E_INVALIDARG);
    Integer w = 0, h = 0;
    image->GetSize(&w, &h);
    EXPECT_EQ(w, 3); // unchanged
    EXPECT_EQ(image->GetSize(nullptr, &h), E_POINTER);

    TComPtr<IORVOImage2> empty(New<TORVOImageAdapter>());
    EXPECT_EQ(empty->CopyToClipboard(), E_FAIL);
}

TEST(TORVOImageAdapterTest, DPIIsLimited)
{
    TComPtr<IORVOImage2> image(New<TORVOImageAdapter>());
    EXPECT_EQ(GetImageDPI(image.Get()), 96);
    TComPtr<IORVODPIAware> aware;
    ASSERT_TRUE(Supports(image, aware));
    // Values are clamped to 30..480 and still answer S_OK: 10 becomes 30, 1000 becomes 480, and
    // 144 passes unchanged.
    for (auto [given, stored] : {std::pair{10, 30}, {1000, 480}, {144, 144}}) {
        EXPECT_EQ(aware->SetDPI(given), S_OK);
        EXPECT_EQ(GetImageDPI(image.Get()), stored);
    }
    IORVOImage* clone = nullptr;
    ASSERT_EQ(image->Clone(&clone), S_OK);
    // The source stands at 144 by now, yet the clone reports 96: the DPI is not carried over,
    // while a file name is.
    EXPECT_EQ(GetImageDPI(TakeRef<IORVOImage>(clone).Get()), 96);
    EXPECT_EQ(GetImageDPI(ORVOString(u"x").Get()), 96);
}

TEST(TORVOImageAdapterTest, FilesAreRemembered)
{
    // The process id keeps test runs that share the temporary folder from using one file.
    const auto path = std::filesystem::temp_directory_path() / ("orvo-image-" + std::to_string(getpid()) + ".png");
    const UnicodeString name = Utf8ToString(path.string());
    auto image = MakeImage();
    ASSERT_EQ(image->SaveToFile(ORVOString(name).Get(), 4), S_OK);

    TComPtr<IORVOImage2> loaded(New<TORVOImageAdapter>());
    ASSERT_EQ(loaded->LoadFromFile(ORVOString(name).Get()), S_OK);
    EXPECT_EQ(TORVOImageHelper::GetFileName(loaded.Get()), name);
    IORVOImage* clone = nullptr;
    ASSERT_EQ(loaded->Clone(&clone), S_OK);
    EXPECT_EQ(TORVOImageHelper::GetFileName(TakeRef<IORVOImage>(clone).Get()), name);

    TComPtr<IORVOImageContainer> container(New<TORVOImageContainerAdapter>(name));
    EXPECT_EQ(TORVOImageHelper::GetFileName(container.Get()), name);
    std::filesystem::remove(path);
    // A file that cannot be opened raises an exception here instead of giving a failure code, so
    // callers need to handle both.
    EXPECT_THROW(loaded->LoadFromFile(ORVOString(name).Get()), EFOpenError);
    // Even a resize to the present size cuts the link to the file, because the data may now differ
    // from it.
    EXPECT_EQ(container->SetDataSize(container->GetDataSize()), S_OK);
    EXPECT_EQ(TORVOImageHelper::GetFileName(container.Get()), u"");
}

TEST(TORVOImageContainerAdapterTest, HoldsTheEncodedImage)
{
    auto image = MakeImage();
    TComPtr<IORVOImageContainer> container(New<TORVOImageContainerAdapter>(image.Get(), 4));
    TSize size;
    Integer format = 0;
    ASSERT_EQ(container->GetInfo(&size, &format), S_OK);
    EXPECT_EQ(format, 4);
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, 2);

    TComPtr<IORVOImage> a, b;
    ASSERT_TRUE(Supports(container, a));
    ASSERT_TRUE(Supports(container, b));
    // Each query decodes a new image. Both are still held here, so different addresses really mean
    // different objects.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(TORVOImageHelper::GetImage(nullptr, container.Get())->GetFormatID(), 4);
    EXPECT_EQ(TORVOImageHelper::GetImage(nullptr, nullptr), nullptr);
    EXPECT_TRUE(TORVOImageContainerHelper::GetContainer(container.Get()));
}

TEST(TORVOImageContainerAdapterTest, HashFollowsTheData)
{
    TComPtr<IORVOImageContainer> container(New<TORVOImageContainerAdapter>(MakeImage().Get(), 1));
    TComPtr<IORVOHashCode> hash;
    ASSERT_TRUE(Supports(container, hash));
    const Integer before = hash->GetHashCode();
    EXPECT_NE(before, 0);
    // Dropping one byte is enough to change the hash, so a hash kept from before a resize must not
    // be used afterwards.
    EXPECT_EQ(container->SetDataSize(container->GetDataSize() - 1), S_OK);
    EXPECT_NE(hash->GetHashCode(), before);
    EXPECT_EQ(container->SetDataSize(-1), E_INVALIDARG);
}

TEST(TORVOImageContainerAdapterTest, EmptyAndNilSources)
{
    TComPtr<IORVOImage2> empty(New<TORVOImageAdapter>());
    TComPtr<IORVOImageContainer> container(New<TORVOImageContainerAdapter>(empty.Get()));
    EXPECT_EQ(container->GetDataSize(), 0);
    // The odd start value shows that CreateImage clears the result when it fails.
    IORVOImage* decoded = reinterpret_cast<IORVOImage*>(1);
    EXPECT_EQ(container->CreateImage(&decoded), E_UNEXPECTED);
    EXPECT_EQ(decoded, nullptr);

    // The cast selects the constructor that takes an image, as a container can also be made from a
    // file name.
    EXPECT_EQ(ErrorOf<EArgumentNilException>([] { New<TORVOImageContainerAdapter>(static_cast<IORVOImage*>(nullptr)); }),
              u"TORVOImageContainerAdapter");
    EXPECT_EQ(ErrorOf<EInvalidGraphicOperation>([] { TORVOImageContainerHelper::GetContainer(ORVOString(u"x").Get()); }),
              u"TORVOImageContainerHelper.GetContainer");
    EXPECT_FALSE(TORVOImageContainerHelper::GetContainer(nullptr));
}

} // namespace

// --- The core's factories ----------------------------------------------------------

#include "tests/Core/ORVO.CoreTestSupport.h"

namespace {

class TORVOAdapterFactoriesTest : public TORVOCoreTest {};

// Asks the core for each interface in turn through a comma fold. The result arrives as void* and
// is cast straight to I, which is right only if the core returns the pointer of the interface
// asked for. TakeRef then owns that reference and drops it.
template <Interface... Is>
void ExpectCreated()
{
    auto created = []<Interface I>() {
        void* p = nullptr;
        EXPECT_EQ(CoreInstance()->CreateObject(I::IID, &p), S_OK) << StringToUtf8(I::InterfaceName());
        EXPECT_TRUE(TakeRef<I>(p));
    };
    (created.template operator()<Is>(), ...);
}

TEST_F(TORVOAdapterFactoriesTest, CoreCreatesEveryDataObject)
{
    // The units are started before the first request, since the objects asked for below come from
    // them.
    StartUnits({&ORVOCoreServicesAdaptersUnit, &ORVOCoreServicesAdaptersImagesUnit});
    ExpectCreated<IORVOString, IORVOObjectList, IORVOErrorInfo, IORVOMemoryStream, IORVOImage, IORVOImage2,
                  IORVOImageContainer>();
}

} // namespace
