/*
 * Checks how a skin keeps its list of named files and what is built on that list: images and image
 * sets, schemas, fonts and the plain container stream. The tests fill the fixture's Skin through
 * AddFile or the Save methods of Resources, then look files up, compare the list order or load the
 * content back. Several carry one skin through a chain of changes, so their steps depend on the
 * ones before. The image tests also rest on object identity and reference counts, where the
 * lifetime of a TPYXSkinImageSharingScope decides whether two loads may yield the same image.
 */
#include "tests/SkinEngine/Document/PYX.SkinsTestSupport.h"

#include <algorithm>
#include <memory>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Locale.h"

namespace {

using TPYXSkinFilesTest = TPYXSkinTest;

// Keeps the list order, so comparing the result with a literal vector checks the order as well as
// the names.
std::vector<UnicodeString> Names(TPYXSkin* skin)
{
    std::vector<UnicodeString> names;
    for (TPYXSkinFile* file : *skin->Files())
        names.push_back(file->Name());
    return names;
}

TEST_F(TPYXSkinFilesTest, AddingAnExistingNameKeepsItsSpellingWithFreshData)
{
    AddFile(Skin, u"main.xml", "old");
    AddFile(Skin, u"B.img", "b");
    // The name differs from main.xml just in case, so the entry is reused: its spelling stays and
    // the three bytes of "old" are gone. A second entry would show up as a third name below.
    TPYXSkinFile* again = Skin->Files()->Add(u"Main.xml");
    EXPECT_EQ(again->Name(), u"main.xml");
    EXPECT_EQ(again->Size(), 0);
    EXPECT_EQ(Names(Skin), (std::vector<UnicodeString>{u"B.img", u"main.xml"}));
    EXPECT_EQ(again->Type(), sftSchema);
    // B.img was added last but sorts first, so index 0 has to be the image.
    EXPECT_EQ(Skin->Files()->GetItem(0)->Type(), sftImage);
}

TEST_F(TPYXSkinFilesTest, FilesKeepTheCollationOrderIgnoringCaseAndAreFoundInAnyCase)
{
    // The names mix case, punctuation, a non-ASCII letter, digits and one name that begins with
    // another (A.img and a.imgset), which are the places where a plain comparison of character
    // codes would give another order.
    const std::vector<UnicodeString> added{u"b.img", u"A.img", u"_x.img", u"\u00E4.img", u"Z.img",
                                           u"a-b.img", u"ab.img", u"a.imgset", u"10.img", u"9.img"};
    for (const UnicodeString& name : added)
        AddFile(Skin, name, StringToUtf8(name));
    std::vector<UnicodeString> sorted = added;
    // The expected order is computed with WideCompare instead of being written out, because it
    // follows the collation. The list has to agree with this comparison.
    std::sort(sorted.begin(), sorted.end(),
              [](const UnicodeString& a, const UnicodeString& b) { return WideCompare(a, b, true) < 0; });
    EXPECT_EQ(Names(Skin), sorted);
    for (const UnicodeString& name : added) {
        TPYXSkinFile* file;
        ASSERT_TRUE(Skin->Files()->Find(AnsiUpperCase(name), file)) << StringToUtf8(name);
        // Each file holds its own name as its bytes, so a search that lands on a neighbour is
        // noticed here.
        EXPECT_EQ(FileBytes(file), StringToUtf8(name));
    }
    // A missing name answers the place that keeps the order.
    Integer index;
    EXPECT_FALSE(Skin->Files()->Find(u"AA.IMG", index));
    Skin->Files()->Add(u"aa.img");
    EXPECT_EQ(Skin->Files()->GetItem(index)->Name(), u"aa.img");
    // The new name no longer belongs where aa.img stood, so the rename has to move the entry as
    // well. The search in lower case and the walk over neighbours below would fail if it stayed in
    // place.
    ASSERT_TRUE(Skin->Files()->Rename(u"aa.img", u"\u00C4\u00C4.IMG"));
    EXPECT_TRUE(Skin->Files()->Find(u"\u00E4\u00E4.img", index));
    // Strictly less, not less or equal: two neighbours that differ just in case would compare as 0
    // and fail.
    for (Integer i = 1; i < Skin->Files()->Count(); ++i)
        EXPECT_LT(WideCompare(Skin->Files()->GetItem(i - 1)->Name(), Skin->Files()->GetItem(i)->Name(), true), 0);
}

TEST_F(TPYXSkinFilesTest, RenameRefusesANameThatAnotherFileHas)
{
    AddFile(Skin, u"a.img", "a");
    AddFile(Skin, u"b.img", "b");
    // B.IMG equals b.img when case is ignored, so the rename is refused and a.img keeps its name
    // for the next step.
    EXPECT_FALSE(Skin->Files()->Rename(u"a.img", u"B.IMG"));
    // Here the match for the new name is the file being renamed, which must not count as a clash.
    EXPECT_TRUE(Skin->Files()->Rename(u"a.img", u"A.img")) << "a change of case";
    EXPECT_TRUE(Skin->Files()->Rename(u"A.img", u"c.img"));
    EXPECT_EQ(Names(Skin), (std::vector<UnicodeString>{u"b.img", u"c.img"}));
    TPYXSkinFile* file;
    ASSERT_TRUE(Skin->Files()->Find(u"C.IMG", file));
    EXPECT_EQ(FileBytes(file), "a");
}

TEST_F(TPYXSkinFilesTest, ReplaceExtKeepsNamesUniqueWithTheRenamedFileWinning)
{
    AddFile(Skin, u"x.raviv", "renamed");
    AddFile(Skin, u"x.img", "replaced");
    AddFile(Skin, u"y.RAVIV", "y");
    // x.raviv becomes x.img and pushes out the x.img that was there, so three files turn into two.
    // The extension is matched in any case, which is why y.RAVIV becomes y.img.
    Skin->Files()->ReplaceExt(u".raviv", u".img");
    EXPECT_EQ(Names(Skin), (std::vector<UnicodeString>{u"x.img", u"y.img"}));
    TPYXSkinFile* file;
    ASSERT_TRUE(Skin->Files()->Find(u"x.img", file));
    EXPECT_EQ(FileBytes(file), "renamed");
}

TEST_F(TPYXSkinFilesTest, SearchesFollowEveryChangeMadeAfterTheFirstSearch)
{
    AddFile(Skin, u"a.img", "a");
    AddFile(Skin, u"b.img", "b");
    TPYXSkinFiles* files = Skin->Files();
    TPYXSkinFile* file;
    // This first search has to come before the changes: whatever a search keeps for the next one
    // exists from here on and would give stale answers below if a change did not renew it.
    ASSERT_TRUE(files->Find(u"A.IMG", file));
    ASSERT_TRUE(files->Rename(u"a.img", u"c.img"));
    EXPECT_FALSE(files->Find(u"a.img", file));
    ASSERT_TRUE(files->Find(u"C.img", file));
    EXPECT_EQ(FileBytes(file), "a");
    files->Remove(u"B.IMG");
    EXPECT_FALSE(files->Find(u"b.img", file));
    // Sets up a clash for ReplaceExt after searches have already run: d.raviv takes the name
    // d.img, and the search must then reach the bytes "renamed".
    AddFile(Skin, u"d.img", "replaced");
    AddFile(Skin, u"d.raviv", "renamed");
    files->ReplaceExt(u".raviv", u".img");
    EXPECT_FALSE(files->Find(u"d.raviv", file));
    ASSERT_TRUE(files->Find(u"D.IMG", file));
    EXPECT_EQ(FileBytes(file), "renamed");
    files->Clear();
    EXPECT_FALSE(files->Find(u"c.img", file));
    // After Clear the name is free again, so the file is new and must be found with its new bytes,
    // not those of the earlier c.img.
    AddFile(Skin, u"C.IMG", "again");
    ASSERT_TRUE(files->Find(u"c.img", file));
    EXPECT_EQ(FileBytes(file), "again");
}

TEST_F(TPYXSkinFilesTest, ASearchStartingAtANearFileFindsWhatAWholeSearchFinds)
{
    // Image files stand next to sets with the same base name, so the wanted set is sometimes
    // beside the near file, sometimes further off and sometimes absent, as for d.img.
    const std::vector<UnicodeString> names{u"a.img", u"a.imgset", u"b.img", u"b.img2", u"b.imgset", u"c.bmp",
                                           u"d.img",  u"e.img",   u"f.img", u"g.img",  u"h.img",   u"i.imgset"};
    for (const UnicodeString& name : names)
        AddFile(Skin, name, StringToUtf8(name));
    // Covers names that are present in another case, names missing between two files, and names
    // that belong before the first file or after the last.
    const std::vector<UnicodeString> probes{u"A.IMGSET", u"b.imgset", u"c.imgset", u"d.imgset", u"0.img",
                                            u"z.imgset", u"I.imgSet", u"b.img3"};
    std::vector<UnicodeString> nears = names;
    // A near name that is not in the list covers a start without a found file. In the second round
    // b.img2 does the same, as it has been removed by then.
    nears.push_back(u"missing.img");
    TPYXSkinFiles* files = Skin->Files();
    auto check = [&] {
        for (const UnicodeString& probe : probes) {
            // Both stream pointers are compared below even when the probe is absent, so the check
            // relies on a failing Find setting its stream too.
            TMemoryStream* whole;
            const bool found = files->Find(probe, whole);
            for (const UnicodeString& near : nears) {
                TPYXSkinFile* nearFile = nullptr;
                files->Find(near, nearFile);
                TMemoryStream* stream;
                // The near file is just a hint: it may shorten the search but must change neither
                // the answer nor the stream found.
                EXPECT_EQ(files->Find(probe, stream, nearFile), found) << StringToUtf8(probe + u" " + near);
                EXPECT_EQ(stream, whole) << StringToUtf8(probe + u" " + near);
            }
        }
    };
    check();
    // The places the search starts from are renewed after the list changes.
    AddFile(Skin, u"0.img", "0");
    // The probes 0.img and c.imgset were absent in the first round and must now be found, while
    // the additions and the removal shift the places of other files.
    AddFile(Skin, u"c.imgset", "c");
    files->Remove(u"b.img2");
    check();
}

TEST_F(TPYXSkinFilesTest, ResetDataLeavesAFileThatSharedTheDataAlone)
{
    TPYXSkinFile* a = AddFile(Skin, u"a", "shared");
    TPYXSkinFile* b = Skin->Files()->Add(u"b");
    b->SetData(a->Data());
    // Both files hold the same data object at this point, so a reset that emptied it in place
    // would also empty b. The reset has to leave that object as it is and give a an empty one.
    a->ResetData();
    EXPECT_EQ(FileBytes(b), "shared");
    EXPECT_EQ(a->Size(), 0);
}

TEST_F(TPYXSkinFilesTest, ThePlainContainerRoundTripsAndRefusesSizesBeyondItsBytes)
{
    AddFile(Skin, u"b.bin", "bee");
    AddFile(Skin, u"a.bin", "");
    TMemoryStream stream;
    Skin->Files()->SaveToStream(&stream);
    std::string bytes = StreamBytes(&stream);
    // The layout is a 4-byte file count, then for each file a 2-byte name length in characters,
    // the name in UTF-16, a 4-byte size and the bytes, all little-endian. That makes 4 + 16 for
    // the empty a.bin + 19 for b.bin = 39. The length is passed explicitly because the literal
    // contains zero bytes.
    EXPECT_EQ(bytes, std::string("\x02\0\0\0\x05\0a\0.\0b\0i\0n\0\0\0\0\0\x05\0b\0.\0b\0i\0n\0\x03\0\0\0bee", 39));

    TPYXSkin* copy = New<TPYXSkin>();
    // StreamBytes has read to the end, so the stream must go back to its start before it can be
    // loaded.
    stream.SetPosition(0);
    copy->Files()->LoadFromStream(&stream);
    EXPECT_EQ(Contents(copy), Contents(Skin));

    struct Case {
        std::string Bytes;
        size_t FilesLeft;
        bool Fails;
    };
    // A count of 0 or -1 means no files and is no error. In the third case x is complete and
    // stays, while y claims 0x7FFFFFFF bytes with none left, so the load fails with one file. The
    // next two have a size of -1 and a count cut off after three bytes.
    const Case cases[] = {
        {std::string("\0\0\0\0", 4), 0, false},
        {std::string("\xFF\xFF\xFF\xFF", 4), 0, false},
        {std::string("\x02\0\0\0\x01\0x\0\x01\0\0\0z\x01\0y\0\xFF\xFF\xFF\x7F", 21), 1, true},
        {std::string("\x01\0\0\0\x01\0x\0\xFF\xFF\xFF\xFF", 12), 0, true},
        {std::string("\x01\0\0", 3), 0, true},
        // Counts of files and of name characters beyond the bytes left.
        {std::string("\xFF\xFF\xFF\x7F\x01\0x\0\0\0\0\0", 12), 0, true},
        {std::string("\x01\0\0\0\xFF\xFFx\0\0\0\0\0", 12), 0, true},
    };
    // All cases load into the same copy, which starts with two files. A result of 0 therefore also
    // shows that loading drops what the list held before, even when it then fails.
    for (const Case& c : cases) {
        TBytesStream input(TBytes(c.Bytes.begin(), c.Bytes.end()));
        EXPECT_EQ(ErrorOf<EReadError>([&] { copy->Files()->LoadFromStream(&input); }),
                  c.Fails ? u"Stream Read Error" : u"none");
        EXPECT_EQ(size_t(copy->Files()->Count()), c.FilesLeft);
    }
    Free(copy);
}

TEST_F(TPYXSkinFilesTest, DetailsTrimAuthorAndDescriptionAndAssignCopiesAll)
{
    TPYXSkinDetails* details = Skin->Details();
    details->SetName(u" Name ");
    details->SetAuthor(u"  Author\t");
    details->SetDescription(u"\r\nText ");
    details->SetVersion(TPYXSkinVersion::Create(350, 1));
    details->Preview()->SetSize(3, 2);
    TPYXSkinDetails* copy = New<TPYXSkinDetails>();
    copy->Assign(details);
    // The blanks around the name survive, while those around author and description, tabs and line
    // breaks included, are gone.
    EXPECT_EQ(copy->Name(), u" Name ");
    EXPECT_EQ(copy->Author(), u"Author");
    EXPECT_EQ(copy->Description(), u"Text");
    EXPECT_EQ(copy->Version(), TPYXSkinVersion::Create(350, 1));
    EXPECT_EQ(copy->Preview()->Width(), 3);
    // Assigning null is the way to reset: name, preview and version go back to their empty values.
    copy->Assign(nullptr);
    EXPECT_TRUE(copy->Name().empty());
    EXPECT_TRUE(copy->Preview()->Empty());
    EXPECT_EQ(copy->Version(), TPYXSkinVersion());

    // SetUp does not list the links unit, so it is started here, before Bind is used.
    StartUnits({&NUXObjectLinksUnit});
    TPYXSkinDetails* weak = nullptr;
    // Bind takes the variable itself and writes to it again when the object is freed, so weak has
    // to outlive copy.
    TNUXObjectLinks::Bind(copy, weak);
    EXPECT_EQ(weak, copy);
    Free(copy);
    EXPECT_EQ(weak, nullptr) << "the weak link is released with the details";
}

TEST_F(TPYXSkinFilesTest, ImageSetsSaveOneFilePerDpiAndSkipEntriesWithoutAUsableOne)
{
    TNUXBitmap bitmap(4, 4, pf32bit, true);
    TNUXSkinImageSet set;
    for (Integer dpi : {96, 144, 192})
        set.Add(&bitmap, dpi);
    // The 96-dpi image takes the plain name, the others get their DPI as a suffix, and Knob.imgset
    // ties them together.
    Skin->Resources()->SaveImage(u"Knob", &set);
    EXPECT_EQ(Names(Skin),
              (std::vector<UnicodeString>{u"Knob-144.img", u"Knob-192.img", u"Knob.img", u"Knob.imgset"}));

    TNUXSkinImageSet loaded;
    Skin->Resources()->LoadImage(u"Knob", &loaded);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Items(2)->DPI(), 192);

    // Replaces the saved Knob.imgset, since adding an existing name empties it first. The entry
    // with dpi 0, the one without a dpi and the one naming a file that does not exist are dropped,
    // which leaves the 192-dpi entry beside the 96-dpi image that the set has anyway.
    AddFile(Skin, u"Knob.imgset",
            "<imageSet><image dpi=\"0\">Knob-144</image><image>Knob-192</image>"
            "<image dpi=\"120\">Missing</image><image dpi=\"192\">Knob-192</image></imageSet>");
    Skin->Resources()->LoadImage(u"Knob", &loaded);
    ASSERT_EQ(loaded.Count(), 2) << "the empty 96-dpi image and the 192-dpi one";
    EXPECT_EQ(loaded.Items(1)->DPI(), 192);

    TNUXSkinImageSet single;
    single.Add(&bitmap, 96);
    // Without the Clear the files of the larger set would still be in the list and hide that a
    // lone 96-dpi image needs no .imgset.
    Skin->Files()->Clear();
    Skin->Resources()->SaveImage(u"Knob", &single);
    EXPECT_EQ(Names(Skin), (std::vector<UnicodeString>{u"Knob.img"}));
}

TEST_F(TPYXSkinFilesTest, ImageFilesOfTheSameBytesShareOneImageWhileALoadSharesThem)
{
    TNUXBitmap picture(3, 2, pf32bit, true);
    TNUXSkinImage drawn, empty;
    drawn.LoadFromBitmap(&picture);
    for (const char16_t* name : {u"A", u"B"})
        Skin->Resources()->SaveImage(name, &drawn);
    for (const char16_t* name : {u"E1", u"E2"})
        Skin->Resources()->SaveImage(name, &empty);
    // Points to A at 144 dpi, so the same bytes are read for a second DPI while they are already
    // shared for 96.
    AddFile(Skin, u"Hi.imgset", "<imageSet><image dpi=\"144\">A</image></imageSet>");
    auto load = [&](const char16_t* name) {
        auto set = std::make_unique<TNUXSkinImageSet>();
        Skin->Resources()->LoadImage(name, set.get());
        return set;
    };

    std::unique_ptr<TNUXSkinImageSet> a, b, e1, e2, hi;
    {
        // The inner block ends the sharing before the checks. Were the scope still open, a
        // reference of its own could add to the count, and the later loads of A could be shared as
        // well.
        TPYXSkinImageSharingScope sharing(Skin->Resources());
        a = load(u"A");
        b = load(u"B");
        e1 = load(u"E1");
        e2 = load(u"E2");
        hi = load(u"Hi");
    }
    EXPECT_EQ(a->Items(0), b->Items(0)) << "the same bytes";
    EXPECT_EQ(e1->Items(0), e2->Items(0)) << "the same empty image";
    EXPECT_NE(a->Items(0), e1->Items(0));
    ASSERT_EQ(hi->Count(), 2);
    EXPECT_NE(hi->Items(1), a->Items(0)) << "the same file read for another DPI";
    EXPECT_EQ(hi->Items(1)->DPI(), 144);
    // The two references are those of the sets a and b.
    EXPECT_EQ(a->Items(0)->ReferenceCount(), 2) << "the load lets go of its own reference";
    EXPECT_TRUE(a->Equals(load(u"A").get())) << "what each file decodes to on its own";
    EXPECT_TRUE(e1->Equals(load(u"E1").get()));

    // MakeUnique must come before the change: until then both sets point to one image, and the new
    // margins would appear in a too.
    b->MakeUnique();
    b->Items(0)->SetMargins(TRect{1, 1, 1, 1});
    EXPECT_EQ(a->Items(0)->Margins(), TRect{}) << "a change to one set leaves the other alone";
    EXPECT_TRUE(a->Equals(load(u"A").get()));

    EXPECT_NE(load(u"A")->Items(0), a->Items(0)) << "outside a load each decodes its own";
}

TEST_F(TPYXSkinFilesTest, ASetOfSeveralImagesLoadsALoneFileAsAFreshSetDoes)
{
    TNUXBitmap picture(3, 2, pf32bit, true);
    TNUXSkinImage drawn;
    drawn.LoadFromBitmap(&picture);
    Skin->Resources()->SaveImage(u"Lone", &drawn);
    AddFile(Skin, u"Bad.img", "not an image");
    auto held = [&] {
        auto set = std::make_unique<TNUXSkinImageSet>();
        // Three images make the set larger than the lone file needs, so the load has to drop two
        // of them and deal with the first, which is still in use elsewhere.
        for (Integer dpi : {96, 144, 192})
            set->Add(&picture, dpi);
        set->Items(0)->ReferenceAdd(); // as its texture holds it
        return set;
    };
    TNUXSkinImageSet fresh;
    Skin->Resources()->LoadImage(u"Lone", &fresh);
    // Runs the load once decoding the file itself and once taking over the image that the set
    // before has just decoded. Both ways must end like the fresh set.
    for (bool shared : {false, true}) {
        auto set = held();
        TNUXSkinImageSetImage* first = set->Items(0);
        {
            TPYXSkinImageSharingScope sharing(Skin->Resources());
            TNUXSkinImageSet before; // the load's first set decodes the file the next one shares
            if (shared)
                Skin->Resources()->LoadImage(u"Lone", &before);
            Skin->Resources()->LoadImage(u"Lone", set.get());
        }
        ASSERT_EQ(set->Count(), 1) << shared;
        EXPECT_EQ(set->Items(0)->DPI(), 96) << shared;
        EXPECT_TRUE(set->Equals(&fresh)) << shared;
        // One reference is left, the one added in held. The set has therefore let go of the old
        // image instead of decoding into it, which would have changed it for its other holder.
        EXPECT_EQ(first->ReferenceCount(), 1) << "only its texture holds the image it had";
        // Gives back the reference taken in held. This has to happen before first is pointed at
        // the next set's image.
        first->ReferenceRemove();

        set = held();
        first = set->Items(0);
        // The set is full when the load throws, so the check after it shows that the old images do
        // not survive a failed load.
        EXPECT_NE(ErrorOf<Exception>([&] { Skin->Resources()->LoadImage(u"Bad", set.get()); }), u"none");
        EXPECT_TRUE(set->IsEmpty()) << "a file that does not decode leaves the set cleared";
        first->ReferenceRemove();
    }
}

TEST_F(TPYXSkinFilesTest, ImagesAndTheirSetsAreFoundByNamesInAnyCase)
{
    TNUXBitmap picture(3, 2, pf32bit, true);
    TNUXSkinImage drawn;
    drawn.LoadFromBitmap(&picture);
    // Letters outside ASCII show that the case folding is not limited to A to Z. The lookups below
    // swap the case of these names.
    Skin->Resources()->SaveImage(u"Ärger", &drawn);
    Skin->Resources()->SaveBitmap(u"Σκιά", &picture);
    // The extension and the name inside the XML also differ in case from what is looked up, so
    // both steps, finding the set and finding its image, are covered.
    AddFile(Skin, u"Knopf.ImgSet", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><imageSet><image dpi=\"144\">äRGER</image></imageSet>");
    TNUXSkinImage image;
    Skin->Resources()->LoadImage(u"äRGER", &image);
    EXPECT_EQ(image.Width(), 3);
    struct Case {
        const char16_t* Name;
        Integer Count;
    };
    // KNOPF counts 2 because the set names just a 144-dpi image and has an empty 96-dpi one before
    // it. The last item is therefore the one read from a file in all three cases.
    for (const Case& c : {Case{u"äRGER", 1}, Case{u"σΚΙΆ", 1}, Case{u"KNOPF", 2}}) {
        TNUXSkinImageSet set;
        Skin->Resources()->LoadImage(c.Name, &set);
        ASSERT_EQ(set.Count(), c.Count) << StringToUtf8(c.Name);
        EXPECT_EQ(set.Items(c.Count - 1)->Width(), 3) << StringToUtf8(c.Name);
    }
}

TEST_F(TPYXSkinFilesTest, ImageFilesOfTheSameSizeDifferingInOnePixelAreNotShared)
{
    TNUXBitmap picture(16, 16, pf32bit, true);
    for (Integer y = 0; y < 16; ++y)
        std::fill_n(static_cast<uint32_t*>(picture.ScanLine(y)), 16, 0xFF000000);
    TNUXSkinImage image;
    image.LoadFromBitmap(&picture);
    Skin->Resources()->SaveImage(u"Plain", &image);
    for (Integer y : {3, 8, 15}) { // near the start, in the middle and in the last row
        // Changes a single pixel for the file Dotted. It is set back after saving, so that in each
        // round Dotted differs from Plain in one pixel and not in those of earlier rounds too.
        static_cast<uint32_t*>(picture.ScanLine(y))[5] = 0xFF102030;
        image.LoadFromBitmap(&picture);
        Skin->Resources()->SaveImage(u"Dotted", &image);
        static_cast<uint32_t*>(picture.ScanLine(y))[5] = 0xFF000000;

        TNUXSkinImageSet plain, dotted;
        {
            // Both loads must happen inside one scope, as images are shared nowhere else and the
            // check would then pass without testing anything.
            TPYXSkinImageSharingScope sharing(Skin->Resources());
            Skin->Resources()->LoadImage(u"Plain", &plain);
            Skin->Resources()->LoadImage(u"Dotted", &dotted);
        }
        ASSERT_EQ(dotted.Count(), 1) << y;
        EXPECT_NE(plain.Items(0), dotted.Items(0)) << y;
        // Loaded with no sharing, this is what the file really holds. The comparison shows that
        // Dotted was decoded from its own bytes.
        TNUXSkinImageSet alone;
        Skin->Resources()->LoadImage(u"Dotted", &alone);
        EXPECT_TRUE(dotted.Equals(&alone)) << y;
    }
}

TEST_F(TPYXSkinFilesTest, MissingResourcesLoadEmptyAndImgWinsOverBmp)
{
    TNUXBitmap bitmap(2, 2, pf32bit, true);
    Skin->Resources()->SaveBitmap(u"Pic", &bitmap);
    // Five pixels wide against two for the bitmap, so the width tells which file a later load has
    // read.
    TNUXBitmap other(5, 5, pf32bit, true);
    TNUXBitmap empty;
    // Saving an empty bitmap adds no file, which the failing search below confirms.
    Skin->Resources()->SaveBitmap(u"Empty", &empty);
    Integer index;
    EXPECT_FALSE(Skin->Files()->Find(u"Empty.bmp", index));

    TNUXBitmap read;
    Skin->Resources()->LoadBitmap(u"Pic", &read);
    EXPECT_EQ(read.Width(), 2);
    // The target still holds the picture just read, so a missing resource has to clear it and not
    // merely leave it alone. The image and the schema below are reused in the same way.
    Skin->Resources()->LoadBitmap(u"None", &read);
    EXPECT_TRUE(read.Empty());

    TNUXSkinImage image;
    image.LoadFromBitmap(&other);
    Skin->Resources()->SaveImage(u"Pic", &image);
    TNUXSkinImage loaded;
    Skin->Resources()->LoadImage(u"Pic", &loaded);
    EXPECT_EQ(loaded.Width(), 5) << "Pic.img, not Pic.bmp";
    Skin->Resources()->LoadImage(u"None", &loaded);
    EXPECT_TRUE(loaded.Empty());

    TNUXXMLDocument document;
    document.Add("root")->Add("child");
    Skin->Resources()->SaveSchema(u"Schema", &document);
    // This form returns a new document that the caller must delete, while the one with two
    // arguments fills a document that already exists.
    std::unique_ptr<TNUXXMLDocument> schema(Skin->Resources()->LoadSchema(u"Schema"));
    EXPECT_TRUE(schema->Equals(&document));
    Skin->Resources()->LoadSchema(u"None", schema.get());
    EXPECT_EQ(schema->Count(), 0);
}

// A font file with only a naming table of the given family records, their
// strings behind AFiller bytes of storage.
std::string TrueTypeFont(const std::vector<std::pair<Word, std::u16string>>& families, size_t AFiller = 0)
{
    // Numbers in a TrueType file are big-endian, so the high byte goes first.
    auto be16 = [](std::string& s, Word v) {
        s += char(v >> 8);
        s += char(v);
    };
    auto be32 = [&](std::string& s, Cardinal v) {
        be16(s, Word(v >> 16));
        be16(s, Word(v));
    };
    std::string names, storage(AFiller, '\0');
    be16(names, 0);
    be16(names, Word(families.size()));
    // Offset from the start of the table to the strings: 6 bytes of header and 12 for each record,
    // for example 42 for three families.
    be16(names, Word(6 + 12 * families.size()));
    for (const auto& [language, family] : families) {
        // The fields of a record are platform 3 (Microsoft), encoding 1 (Unicode), language, name
        // 1 (the family), length in bytes and offset in the storage. The offset is taken before
        // the string is appended, so it points to its first character, and it must fit 16 bits
        // whatever the filler.
        for (Word v : {Word(3), Word(1), language, Word(1), Word(family.size() * 2), Word(storage.size())})
            be16(names, v);
        for (char16_t c : family)
            be16(storage, Word(c));
    }
    std::string font;
    be32(font, 0x00010000);
    be16(font, 1);
    font += std::string(6, '\0');
    font += "name";
    be32(font, 0);
    // The table starts at byte 28, right after the 12-byte file header and its one 16-byte table
    // record. The checksum before it is left at 0.
    be32(font, 12 + 16);
    be32(font, Cardinal(names.size() + storage.size()));
    return font + names + storage;
}

TEST_F(TPYXSkinFilesTest, TheFamilyNameIsTheUsEnglishOneElseTheLastMicrosoftOne)
{
    struct Case {
        std::string Font;
        bool Read;
        UnicodeString Name;
    };
    // English (1033) wins although it stands between two others. The cut font would be 28 + 18 + 6
    // = 52 bytes long, so 40 bytes end inside its name record. In the last case the string starts
    // at 18 + 65530 = 65548 in the table, an offset that 16-bit arithmetic would wrap to 12.
    const Case cases[] = {
        {TrueTypeFont({{1049, u"Russian"}, {1033, u"English"}, {1031, u"German"}}), true, u"English"},
        {TrueTypeFont({{1049, u"Russian"}}), true, u"Russian"},
        {"not a font at all", false, u""},
        {TrueTypeFont({{1049, u"Cut"}}).substr(0, 40), false, u""},
        // The string lies more than 64 KiB into the table.
        {TrueTypeFont({{1033, u"Far"}}, 65530), true, u"Far"},
    };
    for (const Case& c : cases) {
        TBytesStream stream(TBytes(c.Font.begin(), c.Font.end()));
        stream.SetPosition(0);
        // A value from before shows that a failed read empties the name instead of leaving it.
        UnicodeString name = u"stale";
        EXPECT_EQ(ReadTrueTypeFamilyName(&stream, name), c.Read);
        EXPECT_EQ(name, c.Name);
        // The reader puts the stream back where it was, whether or not it found a name.
        EXPECT_EQ(stream.Position(), 0);
    }
}

TEST_F(TPYXSkinFilesTest, FontsThatCannotBeReadAreNamedAfterTheirFileAndAssignNeedsData)
{
    AddFile(Skin, u"Broken.ttf", "no font");
    AddFile(Skin, u"Other.xml", "<x/>");
    TPYXSkinFonts fonts;
    fonts.Load(Skin);
    // Other.xml is passed over, and the unreadable font is still listed, with its file name minus
    // the extension as display name.
    ASSERT_EQ(fonts.Count(), 1);
    EXPECT_EQ(fonts.Items(0)->DisplayName(), u"Broken");
    EXPECT_EQ(fonts.Items(0)->Data(), nullptr);

    TPYXSkinFonts copy;
    EXPECT_EQ(ErrorOf<Exception>([&] { copy.Assign(&fonts); }), u"Cannot assign font, TPYXSkinFont.Data is nil");

    fonts.Clear();
    // Must be set before Load, which is where the bytes are kept or left out. The first load ran
    // without it, hence the null Data above.
    fonts.StoreFontsData = true;
    fonts.Load(Skin);
    // Passes this time because the source has its data. The copy's own StoreFontsData is still
    // off, so it takes over the font without the bytes and has nothing to save.
    copy.Assign(&fonts);
    TPYXSkin* target = New<TPYXSkin>();
    copy.Save(target);
    EXPECT_EQ(target->Files()->Count(), 0) << "the copy made without StoreFontsData keeps no bytes";
    fonts.Save(target);
    EXPECT_EQ(FileBytes(target->Files()->GetItem(0)), "no font");
    Free(target);
}

} // namespace
