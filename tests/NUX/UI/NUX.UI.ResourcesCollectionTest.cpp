/*
 * Checks collections of colours, margins, fonts and textures that are looked up by identifier. A
 * lookup that fails in one collection goes on to its master and at the end of that chain to the
 * shared default collection, and change notices travel from a master to its dependants' listeners.
 * The fixture supplies a collection that already has a master. For loading, a small builder writes
 * component streams byte by byte, including broken ones, while the saving test reads back what a
 * collection wrote itself.
 */
#include "tests/NUX/UI/NUX.UI.ResourcesTestSupport.h"

#include <cstring>
#include <string>

#include "platform/classes/Stream.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestErrors.h"

namespace {

// A component stream written value by value.
struct TStreamBytes {
    // Every stream starts with this signature, so one builder object makes exactly one stream. The
    // methods return the builder for chaining.
    std::string Bytes = "TPF0";
    TStreamBytes& Byte(int b)
    {
        // Only the low eight bits are kept, so -1 is stored as 0xFF.
        Bytes.push_back(char(b));
        return *this;
    }
    TStreamBytes& Str(const std::string& s)
    {
        // The length takes a single byte, so the text may have at most 255 characters.
        Byte(int(s.size()));
        Bytes += s;
        return *this;
    }
    // A property is its name, a byte for the kind of value, then the value. Identifiers and
    // strings are laid out alike and differ only in that byte, 7 or 6, which decides how the
    // reader treats the text.
    TStreamBytes& Ident(const std::string& name, const std::string& ident) { return Str(name).Byte(7).Str(ident); }
    TStreamBytes& String(const std::string& name, const std::string& value) { return Str(name).Byte(6).Str(value); }
    TStreamBytes& Int8(const std::string& name, int v) { return Str(name).Byte(2).Byte(v); }
    TStreamBytes& Int16(const std::string& name, int v)
    {
        // The low byte goes first: 600 is 0x0258 and is written as 58 02.
        Str(name).Byte(3).Bytes += LE16(std::uint16_t(v));
        return *this;
    }
    // An item with its ID and class, then what `more` adds, then its end.
    template <class F>
    TStreamBytes& Item(const std::string& id, const std::string& cls, F more)
    {
        Byte(1);
        String("ID", id);
        // The class name precedes the values because setting it creates the resource that the
        // later "Resource." properties are applied to.
        String("ResourceClassName", cls);
        more(*this);
        return Byte(0);
    }
};

TOwned<TMemoryStream> StreamOf(const std::string& bytes)
{
    auto stream = Make<TMemoryStream>();
    stream->Write(bytes.data(), Int64(bytes.size()));
    // Writing leaves the position at the end, where a reader would find nothing.
    stream->SetPosition(0);
    return stream;
}

// Searches this collection's own items only, without going on to the master. The requested class
// makes the cast valid; with no colour of that identifier the result is null.
TNUXResourceColor* ColorOf(TNUXResourceCollection* c, const UnicodeString& id)
{
    return static_cast<TNUXResourceColor*>(c->Items()->GetResource(id, TNUXResourceColor::StaticClass()));
}

// A root named "Dark" with the design position and four colour items; the
// second links to the third and the third's value is `thirdValue`.
std::string DarkStream(const std::string& thirdValue)
{
    TStreamBytes s;
    s.Str("TNUXResourceCollection").Str("Dark");
    // 600 does not fit in a signed byte and takes the 16-bit form, while 8 fits the short one.
    s.Int16("Left", 600).Int8("Top", 8);
    s.Str("Items").Byte(14);
    s.Item("A", "Color", [](TStreamBytes& b) { b.Ident("Resource.Value", "x80FF0000"); });
    // This item gives the full class name where the others use the short one, so loading has to
    // accept both. Its link points to C, which has not been read yet.
    s.Item("B", "TNUXResourceColor", [](TStreamBytes& b) { b.String("Resource.ID", "C"); });
    s.Item("C", "Color", [&](TStreamBytes& b) { b.Ident("Resource.Value", thirdValue); });
    // A colour may also come as a number; the byte 0xFF is read as -1 and becomes 0xFFFFFFFF.
    s.Item("D", "Color", [](TStreamBytes& b) { b.Int8("Resource.Value", -1); });
    s.Byte(0); // items
    s.Byte(0); // properties
    s.Byte(0); // children
    return s.Bytes;
}

// Fixture with a collection that has an empty master. Members are destroyed in reverse order, so
// the collection goes before its master.
class TCollectionTest : public TResourcesTest {
protected:
    void SetUp() override
    {
        Master = Make<TNUXResourceCollection>(nullptr);
        Collection = Make<TNUXResourceCollection>(nullptr);
        Collection->SetMasterCollection(Master.get());
    }
    TOwned<TNUXResourceCollection> Master;
    TOwned<TNUXResourceCollection> Collection;
};

TEST_F(TCollectionTest, LookupTakesTheFirstFittingItemThenTheMaster)
{
    TNUXResourceCollectionItems* items = Collection->Items();
    items->AddMargins(u"X", TRect{1, 1, 1, 1});
    // The only X so far is a set of margins, so asking for a colour finds nothing.
    TNUXResourceColor* first = ColorOf(Collection.get(), u"X");
    EXPECT_EQ(first, nullptr);
    auto* color1 = static_cast<TNUXResourceColor*>(items->Add(u"Y", TNUXResourceColor::StaticClass()));
    // The items are added under other identifiers and then renamed, which leaves three items
    // called X: margins and two colours. The colour lookup must skip the first and stop at the
    // second.
    items->GetItem(1)->SetID(u"X");
    auto* color2 = static_cast<TNUXResourceColor*>(items->Add(u"Z", TNUXResourceColor::StaticClass()));
    items->GetItem(2)->SetID(u"X");
    EXPECT_EQ(Collection->GetResource(u"X", TNUXResourceColor::StaticClass(), nullptr), color1);
    // Without a class the first item of that name is taken, whatever its kind.
    EXPECT_EQ(items->GetResource(u"X"), items->GetItem(0));
    EXPECT_NE(color1, color2);

    // A font of that name here does not hide the master's colour.
    items->Add(u"F", TNUXResourceFont::StaticClass());
    TNUXResourceColor* masterColor = Master->Items()->AddColor(u"F", clRed);
    EXPECT_EQ(Collection->GetResource(u"F", TNUXResourceColor::StaticClass(), nullptr), masterColor);
    EXPECT_EQ(Collection->GetResource(u"Nothing", TNUXResourceColor::StaticClass(), nullptr), nullptr);
}

TEST_F(TCollectionTest, AnItemLinkingToItsOwnIdentifierResolvesInTheMaster)
{
    Master->Items()->AddColor(u"S", clRed);
    auto* self = static_cast<TNUXResourceColor*>(Collection->Items()->Add(u"S", TNUXResourceColor::StaticClass()));
    // Here the resource's identifier is set, not the item's, and that makes it a link to S. The
    // nearest S is the linking item itself, so the search has to pass over it and go on to the
    // master collection.
    self->SetID(u"S");
    EXPECT_EQ(self->Master(), ColorOf(Master.get(), u"S"));
    EXPECT_EQ(self->Value(), 0xFFFF0000u);
    Master->Items()->Clear();
    // Clearing the master frees the colour linked to; the link must then report null and not the
    // old pointer.
    EXPECT_EQ(self->Master(), nullptr);
}

TEST_F(TCollectionTest, MasterChangesReachTheCollectionsListeners)
{
    auto listener = Make<TCountingOwner>();
    Collection->ListenerAdd(listener.get());
    Master->Items()->AddColor(u"M", clRed);
    // Only at least one notice is required, since a single change may send several.
    EXPECT_GE(listener->Notices, 1);
    auto* linked = static_cast<TNUXResourceColor*>(
        Collection->Items()->AddRemap(u"L", u"M", TNUXResourceColor::StaticClass()));
    EXPECT_EQ(linked->Value(), 0xFFFF0000u);

    listener->Notices = 0;
    Master.reset(); // frees the master component
    // The collection drops its reference by itself when the master is freed, and tells its
    // listeners, because links such as L have lost their target.
    EXPECT_EQ(Collection->MasterCollection(), nullptr);
    EXPECT_GE(listener->Notices, 1);
    EXPECT_EQ(linked->Master(), nullptr);
    // The listener is a local and is destroyed before the fixture's collection, so it has to leave
    // the list first.
    Collection->ListenerRemove(listener.get());
}

TEST_F(TCollectionTest, AResourceOwnedByTheCollectionLeavesItsListenersWhenFreed)
{
    // Joined at its making, it must be gone from the list before the next
    // notice: a freed listener left behind would be called.
    auto listener = Make<TCountingOwner>();
    Collection->ListenerAdd(listener.get());
    TNUXResourceColor* owned = New<TNUXResourceColor>(Collection.get());
    Free(owned);
    listener->Notices = 0;
    // The change is made in the master, so the notice passes through the collection to its whole
    // listener list, where a freed entry would be met.
    Master->Items()->AddColor(u"M", clRed);
    EXPECT_GE(listener->Notices, 1);
    Collection->ListenerRemove(listener.get());
}

TEST_F(TCollectionTest, MasterCollectionsMayNotFormALoop)
{
    // The collection already has Master above it, so this would close a loop of two. The next call
    // tries a loop of one and gets the same error.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { Master->SetMasterCollection(Collection.get()); }),
              u"A resource collection cannot be its own master");
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { Collection->SetMasterCollection(Collection.get()); }),
              u"A resource collection cannot be its own master");
    EXPECT_EQ(Master->MasterCollection(), nullptr);
}

TEST_F(TCollectionTest, ResourceClassNames)
{
    auto* item = static_cast<TNUXResourceCollectionItem*>(Collection->Items()->Add());
    EXPECT_EQ(item->GetDisplayName(), u"<empty>");
    item->SetResourceClassName(u"Color");
    EXPECT_EQ(item->ResourceClassName(), u"TNUXResourceColor");
    item->SetResourceClassName(u"TNUXResourceFont");
    EXPECT_EQ(item->ResourceClassName(), u"TNUXResourceFont");
    EXPECT_EQ(item->Resource()->Owner(), item);
    // One name is that of a class which is no resource, the other matches no class. Both are
    // refused with the same message, and the item keeps the font it had.
    for (const char16_t* bad : {u"TPersistent", u"NoSuchKind"})
        EXPECT_EQ(ErrorOf<EInvalidCast>([&] { item->SetResourceClassName(bad); }),
                  u"The " + UnicodeString(bad) + u" is not valid resource");
    EXPECT_EQ(item->ResourceClassName(), u"TNUXResourceFont");
    // An empty class name is accepted and removes the resource.
    item->SetResourceClassName(u"");
    EXPECT_EQ(item->Resource(), nullptr);
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { Collection->Items()->Add(u"Q", nullptr); }),
              u"The \"\" is unknown resource");
}

TEST_F(TCollectionTest, DisplayNamesAndLogicalEnumeration)
{
    // Item10 is added first and would also come first in plain text order. The expected order,
    // Item9 then Item10, therefore needs the digits compared as numbers.
    Collection->Items()->AddColor(u"Item10", clRed);
    Collection->Items()->AddColor(u"Item9", clRed);
    Collection->Items()->AddMargins(u"Item1", TRect{});
    EXPECT_EQ(Collection->Items()->GetItem(0)->GetDisplayName(), u"Color - Item10");
    // A description takes the identifier's place in the display name.
    Collection->Items()->GetItem(0)->SetDescription(u"Ten");
    EXPECT_EQ(Collection->Items()->GetItem(0)->GetDisplayName(), u"Color - Ten");

    auto list = Make<TNUXStringList>();
    // Item1 is left out because it holds margins and only colours are asked for.
    Collection->EnumResources(TNUXResourceColor::StaticClass(), list.get());
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Strings(0), u"Item9");
    EXPECT_EQ(list->Strings(1), u"Item10");
    EXPECT_EQ(list->Objects(0), ColorOf(Collection.get(), u"Item9"));
}

TEST_F(TCollectionTest, LoadsIdentifierColoursAndResolvesLaterLinks)
{
    auto listener = Make<TCountingOwner>();
    Collection->ListenerAdd(listener.get());
    Collection->Items()->AddColor(u"Old", clRed);
    // Adding Old sent notices too, so the count restarts and measures the load alone.
    listener->Notices = 0;

    auto stream = StreamOf(DarkStream("claDimgray"));
    Collection->LoadFromStream(stream.get());
    EXPECT_EQ(Collection->Name(), u"Dark");
    ASSERT_EQ(Collection->Items()->Count(), 4);
    EXPECT_EQ(ColorOf(Collection.get(), u"A")->Value(), 0x80FF0000u);
    // C comes after B in the stream, yet the link finds it once everything is loaded.
    EXPECT_EQ(ColorOf(Collection.get(), u"B")->Master(), ColorOf(Collection.get(), u"C"));
    EXPECT_EQ(ColorOf(Collection.get(), u"B")->Value(), 0xFF696969u);
    EXPECT_EQ(ColorOf(Collection.get(), u"D")->Value(), 0xFFFFFFFFu);
    // Loading replaces the earlier items and does not add to them.
    EXPECT_EQ(Collection->Items()->GetResource(u"Old"), nullptr);
    EXPECT_GE(listener->Notices, 1);
    Collection->ListenerRemove(listener.get());
}

TEST_F(TCollectionTest, ABadStreamReportsTheErrorAndLeavesTheCollectionAsItWas)
{
    // The unknown colour belongs to the third item, so A and B have been read when it fails. The
    // cut at 60 bytes falls right after the first item's identifier: 53 bytes up to the start of
    // the items, then 7 for the item mark and its ID.
    const struct {
        const char* Name;
        std::string Bytes;
        UnicodeString Error;
    } cases[] = {
        {"unknown colour name", DarkStream("claNoSuchColour"), u"Invalid property value"},
        {"cut short", DarkStream("claNull").substr(0, 60), u"Stream Read Error"},
    };
    // In both cases the stream's own name, Dark, has been read before the error, so the old name
    // shows whether a failed load leaks through.
    Collection->SetName(u"Light");
    TNUXResourceColor* old = Collection->Items()->AddColor(u"Old", clRed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto stream = StreamOf(c.Bytes);
        EXPECT_EQ(ErrorOf<EReadError>([&] { Collection->LoadFromStream(stream.get()); }), c.Error);
        EXPECT_EQ(Collection->Name(), u"Light");
        ASSERT_EQ(Collection->Items()->Count(), 1);
        // Comparing pointers shows that the old colour is still the same object and not a copy put
        // back.
        EXPECT_EQ(ColorOf(Collection.get(), u"Old"), old);
        EXPECT_EQ(Collection->Items()->GetResource(u"A"), nullptr);
    }
}

TNUXSkinImageSetImage* NewImage(Integer dpi, Integer w, Integer h, Integer frames)
{
    auto* image = New<TNUXSkinImageSetImage>(dpi);
    std::vector<TRGBQuad> bits(size_t(w * h), TRGBQuad{10, 20, 30, 255});
    // One pixel differs from the rest, so the picture is not uniform. This needs w and h to be at
    // least 1.
    bits[0] = TRGBQuad{1, 2, 3, 255};
    image->LoadFromBits(bits.data(), w, h);
    // The frames lie one above the other, so an image of 4 by 8 with two frames has frames of 4 by
    // 4.
    image->SetLayout(ilVertical);
    image->SetFrameCount(frames);
    return image;
}

TEST_F(TCollectionTest, SavedCollectionLoadsBackTheSame)
{
    TNUXResourceCollectionItems* items = Collection->Items();
    items->AddColor(u"C.Light", TColor(0xBCBCBC));
    items->AddRemap(u"C.Link", u"C.Light", TNUXResourceColor::StaticClass());
    // AddColor takes a TColor, which became opaque in the other tests, so the fully transparent
    // value is set directly.
    static_cast<TNUXResourceColor*>(items->Add(u"C.Alpha", TNUXResourceColor::StaticClass()))->SetValue(0x00000000);
    items->AddMargins(u"M.Own", TRect{2, 3, 4, 5});
    items->AddRemap(u"M.Link", u"M.Own", TNUXResourceMargins::StaticClass());
    auto* font = static_cast<TNUXResourceFont*>(items->Add(u"F.Default", TNUXResourceFont::StaticClass()));
    font->SetColor(0xFFE0E0E0);
    auto* bold =
        static_cast<TNUXResourceFont*>(items->AddRemap(u"F.Bold", u"F.Default", TNUXResourceFont::StaticClass()));
    // Only the style is set on this font; its colour is left to come from F.Default through the
    // link.
    bold->SetStyle(TFontStyles{fsBold});
    auto set = Make<TNUXSkinImageSet>();
    set->Add(NewImage(96, 4, 8, 2));
    set->Add(NewImage(144, 6, 12, 2));
    items->AddTexture(u"T.Button", set.get());
    items->GetItem(0)->SetDescription(u"light border");

    auto stream = Make<TMemoryStream>();
    Collection->SaveToStream(stream.get());
    const std::string bytes(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
    // The 27 bytes are the signature of 4, one length byte and the 22 letters of the class name,
    // 0x16 being 22.
    EXPECT_EQ(bytes.substr(0, 27), std::string("TPF0\x16TNUXResourceCollection", 27));
    EXPECT_NE(bytes.find("Resource.Data"), std::string::npos);

    // The loaded collection has no master, so its links have to resolve among its own items.
    auto loaded = Make<TNUXResourceCollection>(nullptr);
    stream->SetPosition(0);
    loaded->LoadFromStream(stream.get());
    ASSERT_EQ(loaded->Items()->Count(), items->Count());
    // Items are compared by position, so the order must survive saving as well.
    for (Integer i = 0; i < items->Count(); ++i) {
        TNUXResourceCollectionItem* a = items->GetItem(i);
        TNUXResourceCollectionItem* b = loaded->Items()->GetItem(i);
        SCOPED_TRACE(StringToUtf8(a->ID()));
        EXPECT_EQ(b->ID(), a->ID());
        EXPECT_EQ(b->Description(), a->Description());
        EXPECT_EQ(b->Resource()->ID(), a->Resource()->ID());
        EXPECT_TRUE(b->Resource()->EqualsValues(a->Resource()));
    }
    auto* loadedBold = static_cast<TNUXResourceFont*>(loaded->Items()->GetResource(u"F.Bold", nullptr));
    EXPECT_EQ(loadedBold->Color(), 0xFFE0E0E0u);
    // The style alone counts as assigned, which shows that saving did not fix the inherited colour
    // in the linking font.
    EXPECT_EQ(loadedBold->AssignedValues(), TNUXResourceFontAssignedValues{rfavStyle});
    EXPECT_NE(loaded->Items()->GetResource(u"M.Link", nullptr)->Master(), nullptr);
    auto* texture = static_cast<TNUXResourceTexture*>(loaded->Items()->GetResource(u"T.Button", nullptr));
    // Both the 96 and the 144 DPI image came back.
    EXPECT_EQ(texture->ImageSet()->Count(), 2);
}

TEST_F(TCollectionTest, CollectionsWithoutMasterEndAtTheDefaultCollection)
{
    TNUXResourceCollection* def = DefaultResourceCollection();
    // Repeated calls give the same object, which is why an item added here is visible to every
    // collection.
    EXPECT_EQ(DefaultResourceCollection(), def);
    TNUXResourceColor* shared = def->Items()->AddColor(u"Test.Default.Only", clRed);
    auto alone = Make<TNUXResourceCollection>(nullptr);
    EXPECT_EQ(alone->GetResource(u"Test.Default.Only", TNUXResourceColor::StaticClass(), nullptr), shared);
    // Through the master chain too.
    EXPECT_EQ(Collection->GetResource(u"Test.Default.Only", TNUXResourceColor::StaticClass(), nullptr), shared);
    // The default collection is shared beyond this test, so the added item is removed again. It
    // was added last and therefore has the last index.
    def->Items()->Delete(def->Items()->Count() - 1);
    EXPECT_EQ(alone->GetResource(u"Test.Default.Only", TNUXResourceColor::StaticClass(), nullptr), nullptr);
}

} // namespace
