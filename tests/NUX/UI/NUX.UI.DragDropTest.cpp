#include <atomic>
#include <cstring>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/ClipboardFormats.h"
#include "tests/platform/vcl/FormTestSupport.h"

namespace {
using TLog = std::vector<std::string>;

std::string Utf8(const UnicodeString& s) { return StringToUtf8(s); }

std::vector<UnicodeString> Items(TNUXStringList* list)
{
    std::vector<UnicodeString> items;
    for (Integer i = 0; list && i < list->Count(); ++i)
        items.push_back(list->Strings(i));
    return items;
}

// Answers for a part of its control when Area is set.
class TPartTarget : public TNUXDropTarget {
public:
    using TNUXDropTarget::TNUXDropTarget;
    TRect Area;
    TRect GetTargetClientRect() override { return Area == TRect() ? TNUXDropTarget::GetTargetClientRect() : Area; }
};

// The owner of drags: records their course.
class TDragOwner : public TComponent, public virtual INUXDropSourceOperation {
    DECLARE_CLASS(TDragOwner, TComponent)
public:
    using TComponent::TComponent;
    void DropSourceBegin() override
    {
        Log.push_back("begin");
        ActiveAtBegin = IsDropSourceActive();
        if (RaiseAt == "begin")
            throw Exception(u"owner failed");
    }
    void DropSourceDrop(bool& AAllowDrop) override
    {
        Log.push_back("drop");
        DropOnMainThread = IsMainThread();
        if (Source && Source->TargetConfig())
            TargetAtDrop = Utf8(Source->TargetConfig()->ReadString(u"Target", u"Name", u"-"));
        AAllowDrop = AllowDrop;
    }
    void DropSourceEnd(TNUXDropSourceActions AActions, TShiftState) override
    {
        Log.push_back("end");
        Actions = AActions;
        ActiveAtEnd = IsDropSourceActive();
        if (RaiseAt == "end")
            throw Exception(u"owner failed");
    }
    TLog Log;
    bool AllowDrop = true;
    TNUXDropSource* Source = nullptr;
    std::string TargetAtDrop;
    TNUXDropSourceActions Actions;
    bool ActiveAtBegin = false;
    bool ActiveAtEnd = false;
    bool DropOnMainThread = false;
    std::string RaiseAt;
};

// Files named after the target they are dragged to, with their names as content.
class TFilesProvider : public TNUXInterfacedObject,
                       public virtual INUXDropSourceDataProviderFiles,
                       public virtual INUXDropSourceDataProviderFileStreams {
    DECLARE_CLASS(TFilesProvider, TNUXInterfacedObject)
public:
    void GetFiles(TNUXIniFile* AConfig, TNUXStringList* AFiles) override
    {
        ++Fetches;
        AFiles->Add(u"/data/" + AConfig->ReadString(u"Target", u"Name", u"none") + u".txt");
        for (const UnicodeString& extra : Extra)
            AFiles->Add(extra);
    }
    TStream* GetFileStream(Integer, const UnicodeString& AFileName) override
    {
        ++Streams;
        auto* stream = New<TMemoryStream>();
        const std::string bytes = Utf8(AFileName);
        stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
        return stream;
    }
    int Fetches = 0;
    int Streams = 0;
    std::vector<UnicodeString> Extra;
};
} // namespace

IMPLEMENT_CLASS(TDragOwner, [](TClassBuilder<TDragOwner>& c) { c.Implements<INUXDropSourceOperation>(); })
IMPLEMENT_CLASS(TFilesProvider, [](TClassBuilder<TFilesProvider>& c) {
    c.Implements<INUXDropSourceDataProviderFiles>();
    c.Implements<INUXDropSourceDataProviderFileStreams>();
})

namespace {
class NUXUIDragDropTest : public TFormsTest {
public:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXThreadingUnit, &NUXObjectLinksUnit,
                    &NUXUtilsClipboardUnit, &NUXUIDragDropSourceUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit});
        Form = New<TTestForm>(Application);
        Form->SetBounds(0, 0, 700, 400);
        Form->Show();
        SourcePanel = New<TTestPanel>(Form, Rect(10, 10, 200, 200));
        TargetPanel = New<TScrollPanel>(Form, Rect(300, 10, 600, 310));
        A = MakeTarget(u"A", Rect(0, 0, 300, 150));
        B = MakeTarget(u"B", Rect(0, 150, 300, 300));
        Owner = New<TDragOwner>(Form);
        Provider = TComPtr<TFilesProvider>(New<TFilesProvider>());
        Data = TComPtr<TNUXDropSourceDataFiles>(New<TNUXDropSourceDataFiles>(Provider.Get()));
        PumpPending();
    }
    void TearDown() override
    {
        if (Form)
            Free(Form);
        Application->ProcessMessages();
        TFormsTest::TearDown();
        StopUnits();
    }

    TPartTarget* MakeTarget(const UnicodeString& name, TRect area)
    {
        auto* target = New<TPartTarget>(Form);
        target->SetName(name);
        target->Area = area;
        target->Config()->WriteString(u"Target", u"Name", name);
        target->SetOnEnter(TNotifyEvent(this, &NUXUIDragDropTest::Entered));
        target->SetOnLeave(TNotifyEvent(this, &NUXUIDragDropTest::Left));
        target->SetOnDrop(TNUXDropTargetDropEvent(this, &NUXUIDragDropTest::Dropped));
        target->SetOnOver(TNUXDropTargetOverEvent(this, &NUXUIDragDropTest::Over));
        target->SetTarget(TargetPanel);
        return target;
    }
    void FreeOwner(TObject*) { FreeAndNil(Owner); }
    void Entered(TObject* Sender) { Log.push_back(Utf8(static_cast<TComponent*>(Sender)->Name()) + " enter"); }
    void Left(TObject* Sender) { Log.push_back(Utf8(static_cast<TComponent*>(Sender)->Name()) + " leave"); }
    void Over(TObject* Sender, TShiftState, const TPoint& P, UnicodeString& Hint, bool& Allow, TNUXDropAction&)
    {
        OverPoints.push_back(P);
        if (!RenameOnOver.empty())
            static_cast<TNUXDropTarget*>(Sender)->Config()->WriteString(u"Target", u"Name", RenameOnOver);
        Hint = u"Drop here";
        Allow = AllowOver;
    }
    void Dropped(TObject* Sender, TShiftState, const TPoint& P, TNUXDropAction Action)
    {
        auto* target = static_cast<TNUXDropTarget*>(Sender);
        Log.push_back(Utf8(target->Name()) + " drop");
        DropPoint = P;
        DropAction = Action;
        TNUXStringList* files = nullptr;
        if (target->GetFiles(files))
            DroppedFiles = Items(files);
        Free(files);
        TNUXIniFile* config = nullptr;
        if (target->GetConfig(config))
            DroppedConfig = Utf8(config->ReadString(u"Source", u"Kind", u""));
        Free(config);
        UnicodeString text;
        if (target->GetText(text))
            DroppedText = text;
    }

    // A drag source offering the files and a settings block.
    TNUXDropSource* MakeSource()
    {
        auto* source = New<TNUXDropSource>(TComPtr<IUnknown>(New<TNUXDropSourceOwnerProxy>(Owner)).Get());
        Owner->Source = source;
        auto* config = New<TNUXDragDropDataProviderConfig>();
        config->Config()->WriteString(u"Source", u"Kind", u"Playlist");
        source->DataProviders()->Add(config);
        source->DataProviders()->Add(New<TNUXDragDropDataProviderFileURIs>(Data.Get()));
        source->DataProviders()->Add(New<TNUXDragDropDataProviderFiles>(Data.Get()));
        return source;
    }

    static void MoveTo(TControl* control, TPoint client)
    {
        const TPoint p = control->ClientToScreen(client);
        Headless().MoveMouse(ToPOINT(p));
    }
    // Presses the left button over the source panel, as a drag begins.
    void PressOverSource()
    {
        MoveTo(SourcePanel, Point(50, 50));
        Headless().PressButton();
        Pump();
    }

    TTestForm* Form = nullptr;
    TTestPanel* SourcePanel = nullptr;
    TScrollPanel* TargetPanel = nullptr;
    TPartTarget* A = nullptr;
    TPartTarget* B = nullptr;
    TDragOwner* Owner = nullptr;
    TComPtr<TFilesProvider> Provider;
    TComPtr<TNUXDropSourceDataFiles> Data;

    TLog Log;
    bool AllowOver = true;
    UnicodeString RenameOnOver;
    std::vector<TPoint> OverPoints;
    TPoint DropPoint;
    TNUXDropAction DropAction = daLink;
    std::vector<UnicodeString> DroppedFiles;
    std::string DroppedConfig;
    UnicodeString DroppedText;
};
} // namespace

// --- Drop target ---------------------------------------------------------------

TEST_F(NUXUIDragDropTest, ADragOverTwoTargetsOfOneControl)
{
    PressOverSource();
    MoveTo(TargetPanel, Point(100, 50)); // enters the window
    MoveTo(TargetPanel, Point(100, 60)); // over A
    MoveTo(TargetPanel, Point(100, 200)); // over B
    MoveTo(TargetPanel, Point(110, 210));
    Headless().ReleaseButton();
    TNUXDropSource* source = MakeSource();
    source->SetAllowedActions({dsaCopy, dsaMove});
    EXPECT_TRUE(source->Execute());

    EXPECT_EQ(Log, (TLog{"A enter", "A leave", "B enter", "B drop", "B leave"}));
    EXPECT_EQ(Owner->Log, (TLog{"begin", "drop", "end"}));
    EXPECT_EQ(Owner->TargetAtDrop, "B") << "the config of the target under the mouse";
    EXPECT_EQ(DroppedFiles, std::vector<UnicodeString>{u"/data/B.txt"}) << "rendered for B";
    EXPECT_EQ(DroppedConfig, "Playlist");
    EXPECT_EQ(DropPoint, Point(110, 210)) << "client coordinates";
    EXPECT_EQ(OverPoints.front(), Point(100, 60));
    EXPECT_EQ(DropAction, daCopy) << "copy and move offered: copy";
    EXPECT_EQ(Owner->Actions, TNUXDropSourceActions{dsaCopy});
    EXPECT_TRUE(Owner->ActiveAtBegin);
    EXPECT_TRUE(Owner->ActiveAtEnd);
    EXPECT_FALSE(IsDropSourceActive());
    EXPECT_EQ(source->TargetConfig(), nullptr) << "only while the drag runs";
    EXPECT_FALSE(A->TargetIsActive() || B->TargetIsActive());
    Free(source);
}

TEST_F(NUXUIDragDropTest, ATargetThatRefusesGetsNoDrop)
{
    AllowOver = false;
    RenameOnOver = u"A2";
    PressOverSource();
    MoveTo(TargetPanel, Point(100, 50));
    MoveTo(TargetPanel, Point(100, 60));
    Headless().ReleaseButton();
    TNUXDropSource* source = MakeSource();
    EXPECT_FALSE(source->Execute());
    EXPECT_EQ(Log, (TLog{"A enter", "A leave"}));
    EXPECT_EQ(Owner->Log, (TLog{"begin", "drop", "end"}));
    EXPECT_EQ(Owner->TargetAtDrop, "A2") << "a changed config is sent again";
    EXPECT_TRUE(Owner->Actions.Empty());
    Free(source);
}

TEST_F(NUXUIDragDropTest, FilesAndTextDroppedFromAnotherProgram)
{
    const TPoint at = TargetPanel->ClientToScreen(Point(20, 200));
    const POINT screen{at.X, at.Y};
    const std::vector<UnicodeString> files{u"/tmp/a b.txt", u"/home/\u00e9.png"};
    EXPECT_EQ(Headless().DropFromOutside(TargetPanel->Handle(), screen, {{FormatHDrop, MakeDropFiles(files)}},
                                         DROPEFFECT_COPY | DROPEFFECT_MOVE),
              DROPEFFECT_COPY);
    EXPECT_EQ(Log, (TLog{"B enter", "B drop", "B leave"})) << "a drop without a drag-over still finds its target";
    EXPECT_EQ(DroppedFiles, files);
    EXPECT_EQ(DroppedConfig, "") << "no settings block";

    struct TCase {
        UnicodeString Text;
        bool AllowURLs;
        std::vector<UnicodeString> Files;
    } cases[] = {
        {u"http://a.example/1\r\nnot a url\r\nhttps://b.example/2", true,
         {u"http://a.example/1", u"https://b.example/2"}},
        {u"plain\r\nhttp://a.example/1", true, {}},
        {u"http://a.example/1", false, {}},
    };
    for (const TCase& c : cases) {
        DroppedFiles.clear();
        B->SetAllowReturnURLAsFiles(c.AllowURLs);
        Headless().DropFromOutside(TargetPanel->Handle(), screen, {{FormatUnicodeText, StringToUnicodeText(c.Text)}},
                                   DROPEFFECT_COPY);
        EXPECT_EQ(DroppedFiles, c.Files) << Utf8(c.Text);
        EXPECT_EQ(DroppedText, c.Text);
    }

    DroppedFiles = {u"untouched"};
    Headless().DropFromOutside(TargetPanel->Handle(), screen, {{FormatHDrop, TBytes(30, 1)}}, DROPEFFECT_COPY);
    EXPECT_EQ(DroppedFiles, std::vector<UnicodeString>{u"untouched"}) << "a malformed list gives no files";
}

TEST_F(NUXUIDragDropTest, AutoScrollNearTheEdges)
{
    B->Area = TRect();
    struct TCase {
        Integer Y;
        std::vector<WPARAM> Scrolls;
    } cases[] = {
        {5, std::vector<WPARAM>(4, SB_LINEUP)},
        {12, {SB_LINEUP}},
        {150, {}},
        {290, {SB_LINEDOWN}},
        {295, std::vector<WPARAM>(4, SB_LINEDOWN)},
    };
    for (const TCase& c : cases) {
        TargetPanel->Scrolls.clear();
        TNUXDropAction action = daCopy;
        bool allow = true;
        UnicodeString hint;
        B->DoOver({}, TargetPanel->ClientToScreen(Point(10, c.Y)), action, allow, hint);
        EXPECT_EQ(TargetPanel->Scrolls, c.Scrolls) << c.Y;
    }

    struct TScrollHandler {
        int Calls = 0;
        void Scroll(TObject*, const TPoint&, Integer ASpeed, bool& AHandled)
        {
            ++Calls;
            AHandled = ASpeed < 0;
        }
    } handler;
    B->SetOnScroll(TNUXDropTargetScrollEvent(&handler, &TScrollHandler::Scroll));
    TargetPanel->Scrolls.clear();
    B->DoScroll(-4, Point(10, 5));
    B->DoScroll(1, Point(10, 295));
    EXPECT_EQ(handler.Calls, 2);
    EXPECT_EQ(TargetPanel->Scrolls, std::vector<WPARAM>{SB_LINEDOWN}) << "a handled scroll is left alone";
}

TEST_F(NUXUIDragDropTest, TheHookFollowsTheWindowAndTheComponents)
{
    const TPoint at = TargetPanel->ClientToScreen(Point(20, 20));
    const POINT screen{at.X, at.Y};
    auto dropText = [&] {
        return Headless().DropFromOutside(TargetPanel->Handle(), screen, {{FormatUnicodeText, StringToUnicodeText(u"x")}},
                                          DROPEFFECT_COPY);
    };
    TNUXDropTargetHook* hook = TNUXDropTargetHookManager::Find(TargetPanel);
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(A->Hook(), B->Hook()) << "one hook per control";

    TargetPanel->RecreateWnd();
    TargetPanel->HandleNeeded();
    PumpPending();
    EXPECT_EQ(dropText(), DROPEFFECT_COPY) << "a re-created window is still a drop target";
    EXPECT_EQ(Log.back(), "A leave");

    Free(A);
    A = nullptr;
    Log.clear();
    EXPECT_EQ(dropText(), DROPEFFECT_NONE) << "B lies elsewhere";
    EXPECT_TRUE(Log.empty());

    TWinControl* panel = TargetPanel;
    Free(TargetPanel);
    TargetPanel = nullptr;
    EXPECT_EQ(B->Target(), nullptr) << "a freed control leaves the component";
    EXPECT_EQ(B->Hook(), nullptr);
    EXPECT_EQ(TNUXDropTargetHookManager::Find(panel), nullptr) << "the hook went with its last component";

    // A hook left without components stays registered until its window goes.
    auto* other = New<TTestPanel>(Form, Rect(300, 10, 600, 310));
    auto* target = New<TNUXDropTarget>(Form);
    target->SetTarget(other);
    PumpPending();
    Free(target);
    EXPECT_EQ(Headless().DropFromOutside(other->Handle(), screen, {{FormatUnicodeText, StringToUnicodeText(u"x")}},
                                         DROPEFFECT_COPY),
              DROPEFFECT_NONE);
    EXPECT_NE(TNUXDropTargetHookManager::Find(other), nullptr);
    Free(other);
    EXPECT_EQ(TNUXDropTargetHookManager::Find(other), nullptr);
}

TEST_F(NUXUIDragDropTest, EffectsAndActions)
{
    struct TCase {
        DWORD Effect;
        TNUXDropAction Action;
    } cases[] = {
        {DROPEFFECT_MOVE, daMove},
        {DROPEFFECT_LINK, daLink},
        {DROPEFFECT_COPY, daCopy},
        {DROPEFFECT_COPY | DROPEFFECT_MOVE, daCopy},
        {DROPEFFECT_NONE, daCopy},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DropEffectToDropAction(c.Effect), c.Action) << c.Effect;
    EXPECT_EQ(DropActionToDropEffect(daMove), DROPEFFECT_MOVE);
    EXPECT_EQ(DropActionToDropEffect(daLink), DROPEFFECT_LINK);
    EXPECT_EQ(DropSourceActionsToDropEffect({dsaCopy, dsaLink}), DROPEFFECT_COPY | DROPEFFECT_LINK);
    EXPECT_EQ(DropEffectToDropSourceActions(DROPEFFECT_MOVE | DROPEFFECT_SCROLL), TNUXDropSourceActions{dsaMove});

    const TPropInfo* allow = GetPropInfo(TNUXDropTarget::StaticClass(), u"AllowReturnURLAsFiles");
    ASSERT_NE(allow, nullptr);
    EXPECT_TRUE(allow->HasDefault && allow->Default == 1);
    for (const char16_t* name : {u"Target", u"OnDrop", u"OnEnter", u"OnLeave", u"OnOver", u"OnScroll"})
        EXPECT_NE(GetPropInfo(TNUXDropTarget::StaticClass(), name), nullptr) << Utf8(name);
}

// --- Drag source ---------------------------------------------------------------

TEST_F(NUXUIDragDropTest, EscapeAndRefusalCancel)
{
    struct TCase {
        bool Escape;
        bool AllowDrop;
        TLog OwnerLog;
    } cases[] = {
        {true, true, {"begin", "end"}},
        {false, false, {"begin", "drop", "end"}},
    };
    for (const TCase& c : cases) {
        Log.clear();
        Owner->Log.clear();
        Owner->AllowDrop = c.AllowDrop;
        PressOverSource();
        MoveTo(TargetPanel, Point(100, 50));
        MoveTo(TargetPanel, Point(100, 60));
        if (c.Escape)
            Headless().TypeKey(VK_ESCAPE);
        Headless().ReleaseButton();
        TNUXDropSource* source = MakeSource();
        EXPECT_FALSE(source->Execute());
        EXPECT_EQ(Owner->Log, c.OwnerLog);
        EXPECT_TRUE(Owner->Actions.Empty());
        EXPECT_EQ(Log, (TLog{"A enter", "A leave"})) << "no drop";
        Free(source);
        Pump();
    }
}

TEST_F(NUXUIDragDropTest, AnOwnerFreedDuringTheDragCancelsIt)
{
    A->SetOnEnter(TNotifyEvent(this, &NUXUIDragDropTest::FreeOwner));
    PressOverSource();
    MoveTo(TargetPanel, Point(100, 50));
    MoveTo(TargetPanel, Point(100, 60)); // A enters: the owner goes
    MoveTo(TargetPanel, Point(100, 70));
    Headless().ReleaseButton();
    TNUXDropSource* source = MakeSource();
    EXPECT_FALSE(source->Execute());
    EXPECT_EQ(Owner, nullptr);
    EXPECT_TRUE(DroppedFiles.empty());
    Free(source);
}

TEST_F(NUXUIDragDropTest, AnOwnerThatRaisesLeavesNoDragActive)
{
    for (const char* at : {"begin", "end"}) {
        SCOPED_TRACE(at);
        PressOverSource();
        MoveTo(TargetPanel, Point(100, 200));
        Headless().ReleaseButton();
        Owner->Log.clear();
        Owner->RaiseAt = at;
        TNUXDropSource* source = MakeSource();
        EXPECT_THROW(source->Execute(), Exception);
        EXPECT_EQ(Owner->Log.back(), at);
        EXPECT_FALSE(IsDropSourceActive());
        Free(source);
        Pump();
    }
    Owner->RaiseAt.clear();
}

TEST_F(NUXUIDragDropTest, ADragInItsOwnThread)
{
    PressOverSource();
    MoveTo(TargetPanel, Point(100, 200));
    MoveTo(TargetPanel, Point(100, 210));
    Headless().ReleaseButton();
    TNUXDropSource* source = MakeSource();
    source->ExecuteInThread();
    for (int i = 0; i < 2000 && (Owner->Log.empty() || Owner->Log.back() != "end"); ++i) {
        CheckSynchronize(5);
        Pump();
    }
    EXPECT_EQ(Owner->Log, (TLog{"begin", "drop", "end"}));
    EXPECT_TRUE(Owner->DropOnMainThread);
    EXPECT_TRUE(Owner->ActiveAtBegin) << "counted in every thread";
    EXPECT_EQ(DroppedFiles, std::vector<UnicodeString>{u"/data/B.txt"});
    EXPECT_EQ(Owner->Actions, TNUXDropSourceActions{dsaCopy});
    for (int i = 0; i < 200 && IsDropSourceActive(); ++i)
        CheckSynchronize(5);
    EXPECT_FALSE(IsDropSourceActive());
}

TEST_F(NUXUIDragDropTest, TheDataObjectAnswersFromItsProviders)
{
    TNUXDropSource source(nullptr);
    EXPECT_EQ(source.AllowedActions(), (TNUXDropSourceActions{dsaCopy, dsaLink}));
    IEnumFORMATETC* enumerator = reinterpret_cast<IEnumFORMATETC*>(1);
    EXPECT_EQ(source.EnumFormatEtc(DATADIR_GET, &enumerator), E_NOTIMPL) << "no provider has data";
    EXPECT_EQ(enumerator, nullptr);

    Provider->Extra = {u"/music/two.mp3", u"/music/three.ogg"};
    source.DataProviders()->Add(New<TNUXDragDropDataProviderFileStreamDescriptor>(Data.Get()));
    source.DataProviders()->Add(New<TNUXDragDropDataProviderFileStream>(Data.Get(), 0));
    source.DataProviders()->Add(New<TNUXDragDropDataProviderFileStream>(Data.Get(), 1));
    source.DataProviders()->Add(New<TNUXDragDropDataProviderFiles>(Data.Get()));

    const Word contents = Word(RegisterClipboardFormat(CFSTR_FILECONTENTS));
    for (LONG index : {0, 1, 2}) {
        FORMATETC request = MakeFormatEtc(contents);
        request.tymed = TYMED_ISTREAM | TYMED_HGLOBAL;
        request.lindex = index;
        STGMEDIUM medium;
        const HRESULT hr = source.GetData(&request, &medium);
        if (index == 2) {
            EXPECT_EQ(hr, DV_E_FORMATETC) << "no provider of that index";
            continue;
        }
        ASSERT_EQ(hr, S_OK) << index;
        ASSERT_EQ(medium.tymed, TYMED_ISTREAM);
        TBytes bytes;
        EXPECT_TRUE(BytesFromMedium(medium, bytes));
        const std::string expected = index == 0 ? "/data/none.txt" : "/music/two.mp3";
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
        ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(Provider->Streams, 2) << "one stream per file";

    FORMATETC request = MakeFormatEtc(Word(RegisterClipboardFormat(CFSTR_FILEDESCRIPTORW)));
    STGMEDIUM medium;
    ASSERT_EQ(source.GetData(&request, &medium), S_OK);
    const TBytes block = GlobalBytes(medium.hGlobal);
    ReleaseStgMedium(&medium);
    ASSERT_EQ(block.size(), 1780u);
    Cardinal value = 0;
    std::memcpy(&value, block.data(), 4);
    EXPECT_EQ(value, 3u);
    const Byte* second = block.data() + 4 + 592;
    std::memcpy(&value, second, 4);
    EXPECT_EQ(value, 0x4040u);
    std::memcpy(&value, second + 68, 4);
    EXPECT_EQ(value, 14u) << "the size of the second file's stream";
    EXPECT_EQ(UnicodeString(reinterpret_cast<const char16_t*>(second + 72)), u"two.mp3") << "without its folder";
    EXPECT_EQ(Provider->Streams, 3);

    FORMATETC files = MakeFormatEtc(CF_HDROP);
    EXPECT_EQ(source.QueryGetData(&files), S_OK);
    files.dwAspect = DVASPECT_ICON;
    EXPECT_EQ(source.QueryGetData(&files), DV_E_FORMATETC);
    FORMATETC text = MakeFormatEtc(CF_UNICODETEXT);
    EXPECT_EQ(source.QueryGetData(&text), DV_E_FORMATETC);
    EXPECT_EQ(source.GetData(&text, &medium), DV_E_FORMATETC);

    ASSERT_EQ(source.EnumFormatEtc(DATADIR_GET, &enumerator), S_OK);
    TComPtr<IEnumFORMATETC> list;
    list.Attach(enumerator);
    FORMATETC got[5];
    ULONG fetched = 0;
    EXPECT_EQ(list->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[1].lindex, 0);
    EXPECT_EQ(got[1].tymed, TYMED_ISTREAM);
    TComPtr<IEnumFORMATETC> clone;
    IEnumFORMATETC* cloned = nullptr;
    ASSERT_EQ(list->Clone(&cloned), S_OK);
    clone.Attach(cloned);
    EXPECT_EQ(list->Next(5, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[1].cfFormat, CF_HDROP);
    EXPECT_EQ(clone->Skip(1), S_OK) << "the clone keeps the cursor";
    EXPECT_EQ(clone->Skip(2), S_FALSE);
    EXPECT_EQ(clone->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(list->Reset(), S_OK);
    EXPECT_EQ(list->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(source.EnumFormatEtc(DATADIR_SET, &enumerator), E_NOTIMPL);

    FORMATETC config = MakeFormatEtc(CF_CONFIG);
    STGMEDIUM block2;
    block2.tymed = TYMED_HGLOBAL;
    block2.hGlobal = MakeUnicodeTextHGlobal(u"x");
    config.tymed = TYMED_ISTREAM;
    EXPECT_EQ(source.SetData(&config, &block2, true), E_NOTIMPL);
    EXPECT_EQ(block2.hGlobal, 0u) << "released in every case";
    EXPECT_EQ(source.SetData(&text, &block2, false), E_NOTIMPL);
}

TEST_F(NUXUIDragDropTest, FileDataIsFetchedAgainForOtherTargets)
{
    TNUXIniFile* target = New<TNUXIniFile>();
    EXPECT_EQ(Data->GetFileName(0), u"/data/none.txt");
    EXPECT_EQ(Provider->Fetches, 1);
    TStream* stream = Data->GetFileStream(0);
    EXPECT_EQ(Data->GetFileStream(0), stream) << "cached";
    EXPECT_TRUE(Data->CheckTargetConfig(target)) << "an empty config is what it was made for";
    target->WriteString(u"Target", u"Name", u"List");
    EXPECT_FALSE(Data->CheckTargetConfig(target));
    EXPECT_EQ(Data->GetCount(), 1);
    EXPECT_EQ(Data->GetFileName(0), u"/data/List.txt");
    EXPECT_EQ(Provider->Fetches, 2);
    EXPECT_TRUE(Data->CheckTargetConfig(target));
    EXPECT_EQ(Provider->Streams, 1);
    EXPECT_EQ(Data->GetFileStream(1), nullptr);
    Free(target);

    TNUXStringList names;
    names.Add(u"/a");
    names.Add(u"/b");
    TComPtr<TNUXDropSourceDataFiles> fixed(New<TNUXDropSourceDataFiles>(&names));
    EXPECT_EQ(fixed->GetCount(), 2);
    EXPECT_EQ(fixed->GetFileStream(1)->Size(), 0) << "no provider: an empty stream";
}
