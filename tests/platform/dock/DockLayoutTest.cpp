// Layouts saved to memory streams and files come back as they were; damaged
// or missing files keep the layout there is.
#include "platform/os/Files.h"
#include "tests/platform/dock/DockTestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// Copies by the stream's size, so the result does not depend on a closing zero in its memory.
std::string LayoutBytes(TDockSite* Site)
{
    TMemoryStream stream;
    Site->SaveLayoutToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void WriteLayoutFile(const UnicodeString& Name, const std::string& Bytes)
{
    SaveFileAtomically(Name, Bytes);
}

// A rearranged site: the structure a tab beside the inspector, the debug
// messages floating, the loupe hidden, the desktop's bottom edge resized.
void Rearrange(TDockSite* Site)
{
    // Fetched up front because it is needed twice below.
    TDockPanel* loupe = Site->FindPanel(u"dpLoupe");
    Site->DockPanel(Site->FindPanel(u"dpStructure"), Site->FindPanel(u"dpInspector"), dsTab);
    Site->FloatPanel(Site->FindPanel(u"dpDebugMessages"), {500, 300, 800, 500});
    loupe->SetVisible(false);
    // Relies on the loupe still lying directly in a split container after the moves above; hiding
    // it does not take it out.
    dynamic_cast<TDockSplitContainer*>(loupe->Parent())->SetEdgeSize(300);
}

} // namespace

TEST_F(TDockTest, ResetLayoutFromAMemoryStreamRestoresTheDesign)
{
    TMemoryStream designed;
    // Has to be saved before Rearrange, as it is the only copy of the design the site can be reset
    // from.
    Site->SaveLayoutToStream(&designed);
    const UnicodeString design = LayoutText();
    const TRect structureBounds = OnSite(Structure);

    Rearrange(Site);
    // If rearranging changed nothing, the comparison after loading would prove nothing.
    ASSERT_NE(LayoutText(), design);
    // Writing left the position at the end; loading reads from the current position.
    designed.SetPosition(0);
    Site->LoadLayoutFromStream(&designed);
    Pump();
    EXPECT_EQ(LayoutText(), design);
    EXPECT_EQ(OnSite(Structure), structureBounds);
    EXPECT_FALSE(Debug->Floating());
    EXPECT_TRUE(Loupe->Visible());
    EXPECT_EQ(Form->ComponentCount(), 7); // the site and six panels: nothing lost, nothing left over
}

TEST_F(TDockTest, AFileKeepsEveryPanelsPlaceSizeTabVisibilityAndFloatingRectangle)
{
    TTestFolder folder;
    const UnicodeString file = folder.Path("EditorDesktop.layout");
    // Puts this site in a state that differs from the design in tabs, floating, visibility and
    // size, so that a setting lost in the file would show in the other window.
    Rearrange(Site);
    const UnicodeString rearranged = LayoutText();
    Site->SaveLayoutToFile(file);

    // A second window with the same panels, docked as designed, takes it.
    TDockWindow other;
    Pump();
    ASSERT_TRUE(other.Site->LoadLayoutFromFile(file));
    EXPECT_EQ(other.LayoutText(), rearranged);
    EXPECT_TRUE(other.Debug->Floating());
    EXPECT_EQ(other.Debug->Parent()->BoundsRect(), (TRect{500, 300, 800, 500}));
    EXPECT_FALSE(other.Loupe->Visible());
    EXPECT_EQ(other.Structure->TabContainer(), other.Inspector->TabContainer());
    // The panel docked last is the active page, and that has to survive the file too.
    EXPECT_EQ(other.Structure->TabContainer()->ActivePage(), other.Structure);

    // Checks the written text itself, since the damaged cases of the next test replace these very
    // pieces.
    const std::string text = LayoutBytes(Site);
    for (const char* key : {"[dpDebugMessages]", "Container=Float", "FloatRect=500,300,800,500", "Visible=0",
                            "Size=300", "TabIndex=2", "Side=Tab"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
}

TEST_F(TDockTest, MissingOrDamagedFilesKeepTheLayout)
{
    TTestFolder folder;
    const UnicodeString file = folder.Path("Docking.ini");
    const UnicodeString design = LayoutText();
    // A missing file and a folder in place of a file both answer false and raise nothing.
    EXPECT_FALSE(Site->LoadLayoutFromFile(file));
    EXPECT_FALSE(Site->LoadLayoutFromFile(folder.Dir()));

    TMemoryStream designed;
    Site->SaveLayoutToStream(&designed);
    Rearrange(Site);
    // The variants are built from the rearranged layout while the site goes back to the design. A
    // damaged file that was applied even in part would therefore show as a difference.
    const std::string good = LayoutBytes(Site);
    designed.SetPosition(0);
    Site->LoadLayoutFromStream(&designed);

    // Changes the first match only. A text that is not found fails the test, because the unchanged
    // layout would otherwise be loaded as a good one and the case would no longer test its
    // mistake.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // One mistake per entry, named for the failure message. They range from broken syntax through
    // impossible structure, such as a loop or a gap between tabs, to bad bytes and size: 2 << 20
    // adds 2097152 blanks.
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"no sections", "garbage\n"},
        {"no layout section", replaced("[Layout]", "[Other]")},
        {"another version", replaced("Version=1", "Version=2")},
        {"an unknown panel", replaced("[dpToDo]", "[dpGone]")},
        {"a panel left out", replaced("[dpClient]", "[Other]")},
        {"no root but a loop", replaced("Container=Site", "Container=Split.2")},
        {"a split with two edges", replaced("Container=Split.1\nSide=Client", "Container=Split.1\nSide=Left")},
        {"a page outside tabs", replaced("Container=Split.1\nSide=Client", "Container=Split.1\nSide=Tab")},
        {"a size that is no number", replaced("Size=300", "Size=3x0")},
        {"a negative size", replaced("Size=300", "Size=-300")},
        {"a rectangle of three numbers", replaced("FloatRect=500,300,800,500", "FloatRect=500,300,800")},
        {"an empty rectangle", replaced("FloatRect=500,300,800,500", "FloatRect=500,300,500,300")},
        {"a float without rectangle", replaced("FloatRect=500,300,800,500", "")},
        {"an unknown side", replaced("Side=Tab", "Side=Middle")},
        {"a repeated key", replaced("Visible=0", "Visible=0\nVisible=1")},
        {"a line without key", replaced("Visible=0", "Visible")},
        {"two tabs in one place", replaced("TabIndex=2", "TabIndex=1")},
        {"a gap between tabs", replaced("TabIndex=2", "TabIndex=3")},
        {"not UTF-8", good + "\xff\xfe"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"far too long", good + std::string(2 << 20, ' ')},
    };
    for (const auto& [what, bytes] : damaged) {
        WriteLayoutFile(file, bytes);
        EXPECT_FALSE(Site->LoadLayoutFromFile(file)) << what;
        // Refusing is not enough: the layout in place must be the same as before the attempt.
        EXPECT_EQ(LayoutText(), design) << what;
    }
    // A byte order mark in front is no damage.
    WriteLayoutFile(file, "\xEF\xBB\xBF" + good);
    // Shows as well that the undamaged text loads, so the refusals above come from the damage and
    // not from the text they share.
    EXPECT_TRUE(Site->LoadLayoutFromFile(file));
    EXPECT_TRUE(Debug->Floating());
}

TEST(DockLayoutText, ErrorsNameWhatIsWrong)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"[Layout]\nVersion=1\n[p]\nKind=Panel\nContainer=Nowhere\n", u"Invalid docking layout: [p] Container=Nowhere"},
        {u"[Layout]\nVersion=1\n[p]\nKind=Panel\nContainer=Site\n[q]\nKind=Panel\nContainer=Site\n",
         u"Invalid docking layout: more than one node lies on the site"},
        {u"[Layout]\nVersion=1\n[p]\nKind=Box\nContainer=Site\n", u"Invalid docking layout: [p] Kind=Box"},
        {u"[Layout]\nVersion=1\n[p]\nKind=Panel\nContainer=Site\n[P]\nKind=Panel\nContainer=Float\n",
         u"Invalid docking layout: [P] appears twice"},
        {u"[Layout]\nVersion=1\n[ \x01]\nKind=Panel\nContainer=Site\n", u"Invalid docking layout: line 3"},
        {u"[Layout]\nVersion=1\n[]\nKind=Panel\nContainer=Site\n", u"Invalid docking layout: line 3"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ReadDockLayout(text);
            // Reached only when the parser accepts the text; an exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "no error for " << StringToUtf8(text);
        } catch (const EDockLayoutError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}
