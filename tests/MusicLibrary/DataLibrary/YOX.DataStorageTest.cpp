// The data storage: the update bracket and its one report, the current
// preset and the order of the preset events, the grouping-tree presets with
// their stored form, the field lists and table layouts, and the settings a
// damaged file still loads.
#include <gtest/gtest.h>

#include <thread>

#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "platform/os/Encoding.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestSupport.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestEvents.h"

namespace {
// Holds one storage and one recorder that listens to it. A test may call MakeStorage again to get
// a fresh pair, for example to load settings that the previous storage saved.
struct YOXDataStorageTest : ::testing::Test {
    void SetUp() override
    {
        StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXThreadingUnit, &NUXMUIUnit});
        // Gives the localization an empty list of windows, so a change of language reaches none.
        // TearDown takes the procedure out again.
        SetLocalizationFormsProc([](std::vector<HWND>&) {});
    }
    void TearDown() override
    {
        // The storage goes first, while the units that SetUp started are still running.
        Free(Storage);
        SetLocalizationFormsProc({});
        StopUnits();
    }
    // Replaces the storage and its listener. Fields and presets obtained from the previous storage
    // are gone after this call, so a test has to copy what it still needs, such as an ID. The
    // recorder is added after construction and so hears nothing of it.
    TYOXTestStorage* MakeStorage(TYOXTestStorage::TOptions options = {})
    {
        Free(Storage);
        Storage = New<TYOXTestStorage>(options);
        Recorder = MakeCom<TYOXEventRecorder>();
        Storage->Listeners()->Add(Recorder->Intf());
        return Storage;
    }
    TYOXGeneratedSource* Source() { return Storage->Source(); }
    TYOXDataStorageGroupingTreePresets* Presets() { return Storage->GroupingTreePresets(); }
    // A user-defined preset over the fields.
    TYOXDataStorageGroupingTreePresetStandard* AddPreset(std::vector<TYOXField*> fields, const UnicodeString& name)
    {
        // No attributes: the preset is neither built in nor read-only, so it can be edited and is
        // written to the settings.
        return Presets()->Add(fields, name, {});
    }
    static UnicodeString PresetNames(TYOXDataStorageGroupingTreePresets* presets)
    {
        UnicodeString names;
        for (TYOXDataStorageGroupingTreePreset* preset : *presets)
            names += preset->Name() + u";";
        return names;
    }
    // The stored presets as the XML text they encode.
    static std::string StoredPresets(TNUXIniFile& ini, const UnicodeString& section)
    {
        // ReadStream turns the hex text of the key back into bytes. The length comes from the
        // stream, as the bytes carry no terminator.
        TMemoryStream stream;
        EXPECT_TRUE(ini.ReadStream(section + u".Presets", u"GroupingTree.Raw", &stream));
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }
    // The counterpart of StoredPresets: it lets a test write altered XML back into the settings,
    // or check the exact hex text.
    static UnicodeString Hex(const std::string& bytes)
    {
        return TNUXHexcode::Encode(bytes.data(), NativeInt(bytes.size()));
    }

    TYOXTestStorage* Storage = nullptr;
    TComPtr<TYOXEventRecorder> Recorder;
};

// The caller owns the result. The tests wrap it at once and pass the bare pointer to
// DoDataChanged, which leaves the set with them.
TYOXDataChanges* ChangesOf(std::vector<TYOXField*> fields)
{
    auto* changes = New<TYOXDataChanges>();
    for (TYOXField* field : fields)
        changes->Add(field);
    return changes;
}
} // namespace

// --- Update bracket --------------------------------------------------------------------

TEST_F(YOXDataStorageTest, ABracketReportsItsChangesOnceInOrderOfFirstAppearance)
{
    MakeStorage();
    std::unique_ptr<TYOXDataChanges> artistTitle(ChangesOf({Source()->Artist, Source()->Title}));
    std::unique_ptr<TYOXDataChanges> yearArtist(ChangesOf({Source()->Year, Source()->Artist}));
    std::unique_ptr<TYOXDataChanges> none(ChangesOf({}));
    Recorder->Take();

    Storage->BeginUpdate();
    Storage->EndUpdate();
    EXPECT_TRUE(Recorder->Events.empty()) << "a bracket without changes reports nothing";

    // The outer bracket collects Artist and Title, the inner one adds Year and Artist, then Artist
    // and Title again. Repeated fields keep their first place, which gives Artist, Title, Year in
    // one report.
    Storage->BeginUpdate();
    Storage->DoDataChanged(artistTitle.get());
    Storage->BeginUpdate();
    Storage->DoDataChanged(yearArtist.get());
    Storage->DoDataChanged(artistTitle.get());
    Storage->EndUpdate();
    EXPECT_TRUE(Recorder->Events.empty()) << "only the outermost EndUpdate reports";
    Storage->EndUpdate();
    EXPECT_EQ(Recorder->Take(), (std::vector<std::string>{"DataChanged Artist Title Year"}));

    // Outside a bracket a set is reported at once, with its fields in their own order, but an
    // empty set is not reported at all. The single event expected below comes from the second
    // call.
    Storage->DoDataChanged(none.get());
    Storage->DoDataChanged(yearArtist.get());
    EXPECT_EQ(Recorder->Take(), (std::vector<std::string>{"DataChanged Year Artist"}));
}

TEST_F(YOXDataStorageTest, TheBracketRefusesOtherThreadsAndChangesNothing)
{
    MakeStorage();
    std::unique_ptr<TYOXDataChanges> changes(ChangesOf({Source()->Title}));
    Recorder->Take();
    std::vector<UnicodeString> errors;
    // Each call is caught on its own, so that all three are tried and no exception leaves the
    // thread, which would end the process. The list needs no lock because the test reads it only
    // after join.
    std::thread([&] {
        errors.push_back(ErrorOf<Exception>([&] { Storage->BeginUpdate(); }));
        errors.push_back(ErrorOf<Exception>([&] { Storage->DoDataChanged(changes.get()); }));
        errors.push_back(ErrorOf<Exception>([&] { Storage->EndUpdate(); }));
    }).join();
    for (const UnicodeString& error : errors)
        EXPECT_EQ(error, u"Must be called from main thread only");
    EXPECT_TRUE(Recorder->Events.empty());
    Storage->DoDataChanged(changes.get()); // no bracket was left open
    // A BeginUpdate that counted before it checked the thread would have left a bracket open. This
    // change would then be held back and no event would arrive.
    EXPECT_EQ(Recorder->Take(), (std::vector<std::string>{"DataChanged Title"}));
}

// --- Current preset ---------------------------------------------------------------------

TEST_F(YOXDataStorageTest, TheFirstPresetIsCurrentAndStrangersGiveWayToIt)
{
    MakeStorage();
    TYOXDataStorageGroupingTreePreset* first = Presets()->First();
    EXPECT_EQ(Storage->GroupingTreePreset(), first);
    TYOXDataStorageGroupingTreePresetStandard* byYear = AddPreset({Source()->Year}, u"");
    Storage->SetGroupingTreePreset(byYear);
    EXPECT_EQ(Storage->GroupingTreePreset(), byYear);

    // A preset of another storage is not in this storage's list. Instead of being taken over, it
    // makes the current choice fall back to the first preset.
    auto* other = New<TYOXTestStorage>(TYOXTestStorage::TOptions{});
    Recorder->Take();
    Storage->SetGroupingTreePreset(other->GroupingTreePresets()->First());
    // The other storage can go at once, since this one kept nothing of it.
    Free(other);
    EXPECT_EQ(Storage->GroupingTreePreset(), first);
    // The event is real here: the current preset went from the one by year to the first.
    EXPECT_EQ(Recorder->Take(), (std::vector<std::string>{"PresetChanged"}));
    Storage->SetGroupingTreePreset(first);
    EXPECT_TRUE(Recorder->Events.empty()) << "the same preset changes nothing";

    MakeStorage({.BuiltInPreset = false});
    EXPECT_EQ(Storage->GroupingTreePreset(), nullptr);
    Storage->SetGroupingTreePreset(first);
    EXPECT_EQ(Storage->GroupingTreePreset(), nullptr);
}

TEST_F(YOXDataStorageTest, PresetEventsComeCurrentFirstAndTwiceWhenTheCurrentOneWent)
{
    MakeStorage();
    Recorder->Take();
    TYOXDataStorageGroupingTreePresetStandard* byYear = AddPreset({Source()->Year}, u"");
    // Adding a preset reports both events although the current one stays the same. Listeners hear
    // about the current preset before the list.
    EXPECT_EQ(Recorder->Take(), (std::vector<std::string>{"PresetChanged", "PresetsChanged"}));

    Storage->SetGroupingTreePreset(byYear);
    Recorder->Take();
    byYear->Delete();
    EXPECT_EQ(Storage->GroupingTreePreset(), Presets()->First());
    // The first event tells of the fallback to the first preset; the usual pair for a changed list
    // follows. A listener therefore has to cope with hearing the same news twice.
    EXPECT_EQ(Recorder->Take(), (std::vector<std::string>{"PresetChanged", "PresetChanged", "PresetsChanged"}));
}

TEST_F(YOXDataStorageTest, TheMostSuitablePresetStartsWithTheField)
{
    MakeStorage();
    TYOXDataStorageGroupingTreePreset* byArtist = Presets()->First();
    TYOXDataStorageGroupingTreePresetStandard* byYear = AddPreset({Source()->Year, Source()->Artist}, u"Years");

    // A preset is suitable when the field is its top level. Both requests find an existing one, so
    // the list does not grow.
    Storage->SetMostSituableGroupingTreePreset(Source()->Artist);
    EXPECT_EQ(Storage->GroupingTreePreset(), byArtist);
    Storage->SetMostSituableGroupingTreePreset(Source()->Year);
    EXPECT_EQ(Storage->GroupingTreePreset(), byYear);

    // The caption is set first because the new preset takes its name from it.
    Source()->Album->SetCaption(u"Albums");
    // No preset has the album on top, so one is made, put at the end of the list and selected. It
    // counts as the user's own, not as built in.
    Storage->SetMostSituableGroupingTreePreset(Source()->Album);
    TYOXDataStorageGroupingTreePreset* made = Storage->GroupingTreePreset();
    ASSERT_EQ(Presets()->Count(), 3);
    EXPECT_EQ(made, Presets()->Last());
    EXPECT_EQ(made->Name(), u"Albums");
    EXPECT_FALSE(made->IsBuildIn());
    EXPECT_TRUE(made->IsTopLevelField(Source()->Album));

    // A field nobody groups by, and a storage without custom presets, make none.
    Storage->SetMostSituableGroupingTreePreset(Source()->Comment);
    EXPECT_EQ(Presets()->Count(), 3);
    EXPECT_EQ(Storage->GroupingTreePreset(), made);
    // Year is on top of no preset here, and the storage may not make one, so the request leaves
    // the current preset alone.
    MakeStorage({.CustomPresets = false});
    Storage->SetMostSituableGroupingTreePreset(Source()->Year);
    EXPECT_EQ(Presets()->Count(), 1);
    EXPECT_EQ(Storage->GroupingTreePreset()->Name(), u"Default");
}

// --- Presets ------------------------------------------------------------------------------

TEST_F(YOXDataStorageTest, PresetListRules)
{
    MakeStorage({.BuiltInPreset = false});
    Source()->Artist->SetCaption(u"Artists");
    Source()->Album->SetCaption(u"Albums");
    // The null entry is skipped, so three entries give two levels. With no name given, the
    // captions of the levels are joined with " - ".
    TYOXDataStorageGroupingTreePresetStandard* only = AddPreset({Source()->Artist, nullptr, Source()->Album}, u"");
    EXPECT_EQ(only->Name(), u"Artists - Albums");
    EXPECT_EQ(only->LevelCount(), 2);
    EXPECT_TRUE(only->CanEdit());
    EXPECT_FALSE(only->CanDelete()) << "the last preset stays";
    // On a preset that cannot be deleted the call does nothing and raises no error.
    only->Delete();
    EXPECT_EQ(Presets()->Count(), 1);

    TYOXDataStorageGroupingTreePresetStandard* builtIn = Presets()->Add({Source()->Year}, u"Years", {gpaBuiltIn});
    TYOXDataStorageGroupingTreePresetStandard* readOnly = Presets()->Add({Source()->Year}, u"Fixed", {gpaReadOnly});
    EXPECT_FALSE(builtIn->CanEdit());
    EXPECT_FALSE(readOnly->CanEdit());
    EXPECT_FALSE(readOnly->CanDelete());
    // Two more presets exist now, so the first one is no longer the last of the list and may go.
    EXPECT_TRUE(only->CanDelete());

    EXPECT_EQ(Presets()->Find(u"Years"), builtIn);
    // Names are compared with their case, unlike IDs, which the next lines look up in lower case.
    EXPECT_EQ(Presets()->Find(u"years"), nullptr);
    UnicodeString id = readOnly->ID();
    ASSERT_EQ(id.size(), 38u);
    for (char16_t& c : id)
        if (c >= u'A' && c <= u'F')
            c = char16_t(c + 32);
    EXPECT_EQ(Presets()->FindByID(id), readOnly);
    // Both new presets start with the year; the one added earlier is found.
    EXPECT_EQ(Presets()->FindByTopLevelField(Source()->Year), builtIn);
    EXPECT_NE(builtIn->ID(), readOnly->ID());

    // One field with two sort directions does not match up. The call has to fail before the list
    // changes, so the count stays at 3.
    EXPECT_THROW(Presets()->Add({Source()->Year}, {sdAscending, sdDescending}, u"bad", {}), EInvalidArgument);
    EXPECT_EQ(Presets()->Count(), 3);
    EXPECT_THROW(builtIn->SaveToXML(nullptr), EAssertionFailed);
}

TEST_F(YOXDataStorageTest, AnAssignedPresetSharesAndListensToTheSourcesProvider)
{
    MakeStorage();
    TYOXDataStorageGroupingTreePresetStandard* source = AddPreset({Source()->Year}, u"Years");
    TYOXDataStorageGroupingTreePresetStandard* target = AddPreset({Source()->Album}, u"Albums");
    // This reference keeps the provider alive after Assign has replaced it in the preset, so that
    // it can still be changed below.
    TComPtr<IYOXGroupingTreeDataProvider> old = target->Provider();
    // Takes over the name and shares the provider itself, not a copy of it. The target keeps its
    // own ID, which lookups by ID need to stay distinct.
    target->Assign(source);
    EXPECT_EQ(target->Provider(), source->Provider());
    EXPECT_EQ(target->Name(), u"Years");
    EXPECT_NE(target->ID(), source->ID());

    Recorder->Take();
    // A change to the provider the target gave up must not reach the list any more, so Assign has
    // to end that subscription as well as start the new one.
    dynamic_cast<TYOXGroupingTreeDataStandardProvider*>(old.Get())->Add(Source()->Title, sdAscending);
    EXPECT_TRUE(Recorder->Events.empty()) << "the old provider is no longer heard";
    source->Add(Source()->Title, sdAscending);
    // Both presets hear the shared provider; each tells the list.
    EXPECT_EQ(Recorder->Count("PresetsChanged"), 2u);
}

TEST_F(YOXDataStorageTest, StoredPresetsAreTextXmlAsUpperCaseHex)
{
    MakeStorage();
    // The name holds a placeholder for a localized text. It is stored as written, not as
    // displayed, so that it can follow the language after a later load.
    TYOXDataStorageGroupingTreePresetStandard* preset =
        Presets()->Add({Source()->Year, Source()->Album}, {sdDescending, sdAscending}, u"@Lng:MSG\\5;", {gpaReadOnly});
    preset->Filter()->Add(Source()->Rating, 3, ffoGreaterThan);
    TNUXIniFile ini;
    Storage->ConfigSave(&ini, u"Lib");

    const std::string xml = StoredPresets(ini, u"Lib");
    // StoredPresets decodes the value and Hex encodes it again. Equality shows that the key holds
    // plain hex of exactly these bytes, in the encoder's own letter case and without separators.
    EXPECT_EQ(ini.ReadString(u"Lib.Presets", u"GroupingTree.Raw", {}), Hex(xml));
    // Built-in presets are not stored.
    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                   "<presets>\r\n"
                   "\t<preset id=\"" + StringToUtf8(preset->ID()) + "\" name=\"@Lng:MSG\\5;\" readOnly=\"1\">\r\n"
                   "\t\t<fields>\r\n"
                   "\t\t\t<field sortDirection=\"Descending\">Year</field>\r\n"
                   "\t\t\t<field sortDirection=\"Ascending\">Album</field>\r\n"
                   "\t\t</fields>\r\n"
                   "\t\t<filter>\r\n"
                   "\t\t\t<group operation=\"OR\">\r\n"
                   "\t\t\t\t<item fieldName=\"Rating\" operation=\"&gt;\" Value=\"3\" ValueType=\"Int32\"/>\r\n"
                   "\t\t\t</group>\r\n"
                   "\t\t</filter>\r\n"
                   "\t</preset>\r\n"
                   "</presets>\r\n");
    // The current preset is stored by name, and in the main section, not among the presets.
    // Loading therefore has to read the presets before it can select one.
    EXPECT_EQ(ini.ReadString(u"Lib", u"GroupingTreePreset", u"?"), u"Default");

    // With nothing but the built-in preset the key is still written, with an empty root element.
    MakeStorage();
    TNUXIniFile builtInOnly;
    Storage->ConfigSave(&builtInOnly, u"Lib");
    const std::string empty = StoredPresets(builtInOnly, u"Lib");
    EXPECT_NE(empty.find("<presets/>"), std::string::npos) << empty;
}

TEST_F(YOXDataStorageTest, SettingsComeBackIntoAFreshStorage)
{
    MakeStorage();
    TYOXDataStorageGroupingTreePresetStandard* years =
        Presets()->Add({Source()->Year}, {sdDescending}, u"Years", {gpaReadOnly});
    years->Filter()->Add(Source()->Rating, 3, ffoGreaterThan);
    AddPreset({Source()->Album, Source()->Title}, u"Albums");
    Storage->SetGroupingTreePreset(years);
    // Goes after the default field Artist. The digit in front of each name is the summary type, so
    // the average of the year is stored as "1Year;".
    Storage->TableFieldsForGrouping()->Add(Source()->Year, fstAverage);
    // An empty list differs from the default one, so it has to be stored as an empty value. The
    // "?" passed as the default below would show up if the key were missing.
    Storage->TableFieldsForGroupDetails()->Clear();
    Storage->TableViewPresets()->GroupDetails()->LayoutCustom()->WriteBuffer("\x01\x02\xFF", 3);
    TNUXIniFile ini;
    Storage->ConfigSave(&ini, u"Lib");
    EXPECT_EQ(ini.ReadString(u"Lib", u"GroupBy", {}), u"0Artist;1Year;");
    EXPECT_EQ(ini.ReadString(u"Lib", u"GroupDetails", u"?"), u"");
    EXPECT_EQ(ini.ReadString(u"Lib.Presets", u"TableView.GroupDetails", {}), u"0102FF");
    // A layout without content gets no key.
    EXPECT_FALSE(ini.ExistsKey(u"Lib.Presets", u"TableView.Default"));

    // Copied before MakeStorage frees the preset.
    const UnicodeString ids = years->ID();
    MakeStorage();
    Recorder->Take();
    Storage->ConfigLoad(&ini, u"Lib");
    EXPECT_EQ(PresetNames(Presets()), u"Default;Years;Albums;");
    TYOXDataStorageGroupingTreePreset* loaded = Storage->GroupingTreePreset();
    // The name proves that this is the stored preset, which makes the cast below valid. The
    // fallback to the first preset would stop the test here.
    ASSERT_EQ(loaded->Name(), u"Years");
    EXPECT_EQ(loaded->ID(), ids);
    EXPECT_TRUE(loaded->Attributes().Contains(gpaReadOnly));
    auto* standard = static_cast<TYOXDataStorageGroupingTreePresetStandard*>(loaded);
    ASSERT_EQ(standard->LevelCount(), 1);
    EXPECT_EQ(standard->LevelSortDirection(0), sdDescending);
    EXPECT_FALSE(standard->Filter()->IsEmpty());
    EXPECT_EQ(Storage->TableFieldsForGrouping()->ToText(), u"0Artist;1Year;");
    EXPECT_EQ(Storage->TableFieldsForGroupDetails()->Count(), 0);
    EXPECT_EQ(Storage->TableViewPresets()->GroupDetails()->LayoutCustom()->Size(), 3);
    // The lists of fields did change, but a load is expected to do so quietly, without making
    // listeners rebuild for each setting.
    EXPECT_EQ(Recorder->Count("StructureChanged"), 0u) << "loading reports no structure change";

    // Comparing the decoded XML of a second save covers what the checks above leave out, such as
    // the content of the filter and the order of the presets.
    TNUXIniFile again;
    Storage->ConfigSave(&again, u"Lib");
    EXPECT_EQ(StoredPresets(again, u"Lib"), StoredPresets(ini, u"Lib"));
}

TEST_F(YOXDataStorageTest, SavingDefaultsAndStoragesWithoutFieldCustomizationDeleteTheFieldKeys)
{
    // Two reasons for the same result. With customization on, the lists equal the defaults and the
    // old keys are out of date. With it off, the keys are neither read nor written, not even after
    // a list was changed.
    for (bool customize : {true, false}) {
        MakeStorage({.CustomizeFields = customize});
        TNUXIniFile ini;
        ini.WriteString(u"Lib", u"GroupDetails", u"0Title;");
        ini.WriteString(u"Lib", u"GroupBy", u"0Title;");
        if (!customize) {
            Storage->ConfigLoad(&ini, u"Lib");
            EXPECT_EQ(Storage->TableFieldsForGrouping()->ToText(), u"0Artist;") << "ignored on load";
            // Makes the list differ from its default, so that the deletion below can only come
            // from the missing permission to customize.
            Storage->TableFieldsForGrouping()->Add(Source()->Year);
        }
        Storage->ConfigSave(&ini, u"Lib");
        EXPECT_FALSE(ini.ExistsKey(u"Lib", u"GroupDetails")) << customize;
        EXPECT_FALSE(ini.ExistsKey(u"Lib", u"GroupBy")) << customize;
    }
}

TEST_F(YOXDataStorageTest, ADamagedSettingsFileStillLoadsWhatItCan)
{
    MakeStorage();
    AddPreset({Source()->Year}, u"Years");
    TYOXDataStorageGroupingTreePresetStandard* bad = AddPreset({Source()->Album}, u"Stale");
    AddPreset({Source()->Title}, u"Titles");
    // This is the single mention of Rating in the stored XML, so the search below lands in the
    // filter of this preset.
    bad->Filter()->Add(Source()->Rating, 1, ffoEquals);
    TNUXIniFile ini;
    Storage->ConfigSave(&ini, u"Lib");
    std::string xml = StoredPresets(ini, u"Lib");
    const size_t rating = xml.find("Rating");
    // Needed before the replacement, since std::string::replace throws when the position lies past
    // the end.
    ASSERT_NE(rating, std::string::npos);
    xml.replace(rating, 6, "Gone"); // a field the provider no longer has
    ini.WriteString(u"Lib.Presets", u"GroupingTree.Raw", Hex(xml));
    // Names the preset that the load is going to skip, so the selection has to fall back.
    ini.WriteString(u"Lib", u"GroupingTreePreset", u"Stale");

    MakeStorage();
    Storage->ConfigLoad(&ini, u"Lib");
    // The damage is confined to one preset: the one stored after it is still read.
    EXPECT_EQ(PresetNames(Presets()), u"Default;Years;Titles;") << "the stale preset alone is skipped";
    EXPECT_EQ(Storage->GroupingTreePreset()->Name(), u"Default") << "a missing name selects the first";

    struct Case {
        const char16_t* Raw;
        const char16_t* Why;
    };
    // Each value fails at a different stage: while the XML is parsed, while the hex is decoded,
    // and when the root element is looked up.
    for (const Case& c : {Case{u"3C70726573", u"a cut document"}, Case{u"NOT HEX", u"no hex"},
                          Case{u"3C613E3C2F613E", u"no presets element"}}) {
        ini.WriteString(u"Lib.Presets", u"GroupingTree.Raw", c.Raw);
        ini.WriteString(u"Lib", u"GroupBy", u"0Year;");
        // The same storage loads again and again, so the presets from the load before are still
        // there. They have to go even when the new value cannot be read, and the remaining
        // settings still have to be applied.
        Storage->ConfigLoad(&ini, u"Lib");
        EXPECT_EQ(PresetNames(Presets()), u"Default;") << StringToUtf8(c.Why);
        EXPECT_EQ(Storage->TableFieldsForGrouping()->ToText(), u"0Year;") << "the rest still loads";
    }
    ini.DeleteKey(u"Lib.Presets", u"GroupingTree.Raw");
    AddPreset({Source()->Title}, u"Titles");
    Storage->ConfigLoad(&ini, u"Lib");
    EXPECT_EQ(PresetNames(Presets()), u"Default;") << "a missing key still drops the user's presets";
}

TEST_F(YOXDataStorageTest, DisplayNamesFollowTheLanguage)
{
    MakeStorage();
    TYOXDataStorageGroupingTreePresetStandard* preset = AddPreset({Source()->Year}, u"@Lng:MSG\\5; of @Lng:MSG\\6;");
    // Without a loaded language each placeholder gives an empty text, which leaves the words
    // between them.
    EXPECT_EQ(preset->DisplayName(), u" of ");
    const Integer before = Storage->Localizations;
    // The mark at the front tells the reader that the bytes are UTF-16. The numbers 5 and 6 are
    // the ones the placeholders in the name refer to.
    const UnicodeString text = u"\xFEFF[MSG]\r\n5=Years\r\n6=all\r\n";
    // The text is passed as raw bytes, two for each character, in the byte order of the machine.
    TBytesStream stream(TBytes(reinterpret_cast<const Byte*>(text.data()),
                               reinterpret_cast<const Byte*>(text.data() + text.size())));
    CurrentLocalization()->LoadFromStream(&stream);
    // The display name is worked out from the stored name when asked for, so the new language
    // shows without touching the preset, and Name keeps its placeholders.
    EXPECT_EQ(preset->DisplayName(), u"Years of all");
    EXPECT_EQ(preset->Name(), u"@Lng:MSG\\5; of @Lng:MSG\\6;");
    EXPECT_EQ(Storage->Localizations - before, 2) << "the early and the late language notice";
}

// --- Field lists and table layouts --------------------------------------------------

TEST_F(YOXDataStorageTest, FieldListTextForm)
{
    MakeStorage();
    TYOXDataStorageTableViewGroupDetails list;
    TEventCounter changes;
    list.OnChange = changes.Event();
    // Text is what the settings hold, Loaded what the list has after reading it. A piece is one
    // digit for the summary type followed by the field name. Take "9Duration": 9 is no summary
    // type, so the field's own type 2 is used, giving "2Duration;". Pieces without a digit, a name
    // or a known field are left out.
    struct Case {
        const char16_t* Text;
        const char16_t* Loaded;
    };
    const Case cases[] = {
        {u"0Artist;2Duration;", u"0Artist;2Duration;"},
        {u"0Artist;;2Duration;", u"0Artist;2Duration;"},
        {u"7Artist;", u"0Artist;"},                     // the field's own summary type
        {u"9Duration", u"2Duration;"},                  // no ";" after the last piece
        {u"1NoSuchField;0Artist;", u"0Artist;"},
        {u"xArtist;Title;0Album;1;", u"0Album;"},       // pieces without a leading digit
        {u"", u""},
    };
    for (const Case& c : cases) {
        TNUXIniFile ini;
        ini.WriteString(u"S", u"K", c.Text);
        // The list is shared by all cases, so each load also has to replace what the previous case
        // left, and still report a single change however many fields it read.
        changes.Count = 0;
        list.ConfigLoad(&ini, u"S", Source(), u"K");
        EXPECT_EQ(list.ToText(), c.Loaded) << StringToUtf8(c.Text);
        EXPECT_EQ(changes.Count, 1) << "one report per load";
        list.ConfigSave(&ini, u"S", u"K");
        // Saving writes the cleaned form, not the text that was loaded. For the empty list the key
        // must exist with an empty value, or "?" would come back.
        EXPECT_EQ(ini.ReadString(u"S", u"K", u"?"), c.Loaded);
    }
    TNUXIniFile missing;
    list.ConfigLoad(&missing, u"S", Source(), u"K");
    EXPECT_EQ(list.ToText(), u"") << "unchanged by a missing key";

    TYOXDataStorageTableViewGroupDetails a, b;
    a.Add(Source()->Artist);
    a.Add(Source()->Year);
    b.Add(Source()->Year);
    b.Add(Source()->Artist);
    // The same two fields in another order make a different list.
    EXPECT_FALSE(a.Equals(&b));
    b.Assign(&a);
    EXPECT_TRUE(a.Equals(&b));
    // The caller owns the clone.
    std::unique_ptr<TYOXDataStorageTableViewGroupDetails> clone(a.Clone());
    EXPECT_TRUE(clone->Equals(&a));
    // Changes the clone alone. If it shared its fields with the original, the two would still be
    // equal.
    clone->Add(Source()->Year, fstAverage);
    EXPECT_FALSE(clone->Equals(&a));
}

TEST_F(YOXDataStorageTest, TableLayoutsKeepTheirStreamOrNothing)
{
    MakeStorage();
    TYOXDataStorageTableViewPresets* layouts = Storage->TableViewPresets();
    // The two characters have the codes 41 and 42 in hex, which gives the stored text "4142".
    layouts->AlbumThumbnails()->LayoutCustom()->WriteBuffer("AB", 2);
    TNUXIniFile ini;
    // Left over from an earlier save, while the layout itself is empty now. If the key stayed, the
    // next load would bring the old layout back.
    ini.WriteString(u"S", u"T.Default", u"00");
    layouts->ConfigSave(&ini, u"S", u"T");
    EXPECT_EQ(ini.ReadString(u"S", u"T.AlbumThumbnails", {}), u"4142");
    EXPECT_FALSE(ini.ExistsKey(u"S", u"T.Default")) << "an empty layout deletes its key";

    ini.WriteString(u"S", u"T.GroupDetails", u"ZZ");
    // This layout and the next one get content first, so that a size of 0 after the load proves
    // that they were emptied and not just left alone.
    layouts->GroupDetails()->LayoutCustom()->WriteBuffer("X", 1);
    layouts->Default()->LayoutCustom()->WriteBuffer("Y", 1);
    layouts->ConfigLoad(&ini, u"S", u"T");
    // The layout held these two bytes before the load as well, so a size of 2 and not 4 shows that
    // loading replaces the content instead of appending to it.
    EXPECT_EQ(layouts->AlbumThumbnails()->LayoutCustom()->Size(), 2);
    EXPECT_EQ(layouts->GroupDetails()->LayoutCustom()->Size(), 0) << "undecodable";
    EXPECT_EQ(layouts->Default()->LayoutCustom()->Size(), 0) << "missing";
}
