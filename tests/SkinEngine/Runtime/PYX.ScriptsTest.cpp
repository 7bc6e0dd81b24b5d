// Skin scripts: the source and its states, runs with var parameters, errors
// and limits reported through the log, the skin API, the property adapters
// both ways, temporary bindings, the stored forms and the main scene's
// "OnLoaded".
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Document/PYX.Skins.Utils.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scripts.Binary.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptXml.h"
#include "platform/vcl/Graphics.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestFolder.h"

namespace {

// Runs Pascal-style sources through TPYXScript against a small component and checks what they log,
// change or hand back. The fixture makes that component, Owner, and sends log lines to the global
// ScriptTestLog, which many tests read as the result of a run. RunScript wraps a body into a
// procedure, and RunLine reduces that to the text of one expression. Later tests write scripts as
// source or as compiled trees and read them back, and the last one drives saving and loading
// through the manager. Direct calls of Execute append to the log, so a test that compares all of
// it must start from an empty one.
class TPYXScriptTestPart : public TPersistent {
    DECLARE_CLASS(TPYXScriptTestPart, TPersistent)
public:
    Integer Size() const { return FSize; }
    void SetSize(Integer AValue) { FSize = AValue; }

private:
    Integer FSize = 3;
};

// One property of each kind the adapters tell apart.
class TPYXScriptTestGadget : public TComponent {
    DECLARE_CLASS(TPYXScriptTestGadget, TComponent)
public:
    // The gadget creates its part and resources itself and frees them in the destructor, so they
    // live exactly as long as it does.
    explicit TPYXScriptTestGadget(TComponent* AOwner)
        : TComponent(AOwner), FPart(New<TPYXScriptTestPart>()), FGlow(New<TNUXResourceColor>(nullptr)),
          FShade(New<TNUXResourceColor>(nullptr)), FCount(New<TNUXResourceInteger>(nullptr))
    {
        // Glow takes the flag form of the defaults and Shade a plain colour. The adapter test sees
        // the difference: Glow reads back with its alpha as $80102030, while Shade reads as
        // $102030 without one.
        FGlow->InitailizeDefaults(u"Glow", true);
        FShade->InitailizeDefaults(u"Shade", TColor(clBlack));
    }
    ~TPYXScriptTestGadget() override
    {
        Free(FPart);
        Free(FGlow);
        Free(FShade);
        Free(FCount);
    }
    TColor Tint() const { return FTint; }
    void SetTint(TColor AValue) { FTint = AValue; }
    TComponent* Buddy() const { return FBuddy; }
    void SetBuddy(TComponent* AValue) { FBuddy = AValue; }
    TNUXResourceColor* Glow() const { return FGlow; }
    // Does nothing on purpose of ownership: replacing the pointer would leak the gadget's own
    // object and later free a foreign one. The same goes for the other object properties, whose
    // contents are changed in place.
    void SetGlow(TNUXResourceColor*) {}
    TNUXResourceColor* Shade() const { return FShade; }
    void SetShade(TNUXResourceColor*) {}
    TNUXResourceInteger* Count() const { return FCount; }
    void SetCount(TNUXResourceInteger*) {}
    Cardinal Fill() const { return FFill; }
    void SetFill(Cardinal AValue) { FFill = AValue; }
    TPYXScriptTestPart* Part() const { return FPart; }
    void SetPart(TPYXScriptTestPart*) {}
    // A constant with no setter, registered below as a read-only property.
    Integer Serial() const { return 7; }

private:
    TColor FTint = clRed;
    // Refers to a component owned elsewhere, so the destructor leaves it alone.
    TComponent* FBuddy = nullptr;
    TPYXScriptTestPart* FPart;
    TNUXResourceColor* FGlow;
    TNUXResourceColor* FShade;
    TNUXResourceInteger* FCount;
    Cardinal FFill = 0;
};

// Formats itself: the text tells the format line it got.
class TPYXScriptTestTitle : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataTextEx {
    DECLARE_CLASS(TPYXScriptTestTitle, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // Wraps the format line in brackets instead of applying it, so a test can see what arrived:
    // '%v dB' comes back as "[%v dB]", and a read without a format as "[]".
    void DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText) override
    {
        AText = u"[" + AFormatLine + u"]";
    }
};

// A script of a counter: its state goes in and comes back.
class TPYXScriptTestCounterScript : public TPYXScript {
    DECLARE_CLASS(TPYXScriptTestCounterScript, TPYXScript)
public:
    using TPYXScript::TPYXScript;
    // The parameter is a var Integer in place of the sender, to go with the calls of Execute that
    // pass a value and expect it changed.
    UnicodeString GetSourceCodeTemplate() const override
    {
        return u"procedure Execute(var State: Integer);\r\nbegin\r\n\r\nend;";
    }
};

// Resources of a built package.
class TPYXScriptTestPackageResources : public TPYXSkinResources {
    DECLARE_CLASS(TPYXScriptTestPackageResources, TPYXSkinResources)
public:
    // Marks the resources as those of a package, where the adapter leaves out a script that does
    // not compile.
    bool GetOptimize() override { return true; }
};

} // namespace

IMPLEMENT_CLASS(TPYXScriptTestPart,
                [](TClassBuilder<TPYXScriptTestPart>& c) {
                    // Published so that a script can reach it through the owner with the path
                    // 'Part.Size'.
                    c.Property(u"Size", &TPYXScriptTestPart::Size, &TPYXScriptTestPart::SetSize);
                })
IMPLEMENT_CLASS(TPYXScriptTestGadget, [](TClassBuilder<TPYXScriptTestGadget>& c) {
    using G = TPYXScriptTestGadget;
    // The type info marks the number as a colour, which lets the adapter turn the byte order of
    // TColor into the script's RRGGBB.
    c.Property(u"Tint", &G::Tint, &G::SetTint).Type(TColorTypeInfo());
    c.Property(u"Buddy", &G::Buddy, &G::SetBuddy);
    c.Property(u"Glow", &G::Glow, &G::SetGlow);
    c.Property(u"Shade", &G::Shade, &G::SetShade);
    c.Property(u"Count", &G::Count, &G::SetCount);
    // Fill is a bare Cardinal in C++, so without this type info nothing would tell the adapter
    // that it holds a colour with alpha.
    c.Property(u"Fill", &G::Fill, &G::SetFill).Type(AlphaColorTypeInfo());
    c.Property(u"Part", &G::Part, &G::SetPart);
    c.Property(u"Serial", &G::Serial).Public();
})
IMPLEMENT_CLASS(TPYXScriptTestTitle,
                [](TClassBuilder<TPYXScriptTestTitle>& c) { c.Implements<IPYXBindingServiceDataTextEx>(); })
IMPLEMENT_CLASS(TPYXScriptTestCounterScript)
IMPLEMENT_CLASS(TPYXScriptTestPackageResources)

namespace {

// Global because the log hook is a plain function that has no fixture to write to.
std::vector<UnicodeString> ScriptTestLog;
void ScriptTestLogLine(const UnicodeString& AText) { ScriptTestLog.push_back(AText); }

// Gives each test a named owner for its scripts, a profile folder of its own and a captured log.
class PYXScriptsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        Profile = std::filesystem::temp_directory_path() / ("pyx-scripts-" + std::to_string(getpid()));
        std::filesystem::create_directories(Profile);
        CoreConfigInitialize(Profile.u16string());
        StartUnits({&NUXUtilsDesktopUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXManagerUnit, &PYXScriptsUnit});
        // The manager must be running before it can own the gadget. The name matters to the tests:
        // it prefixes the log lines and names the stored script files.
        Owner = New<TPYXScriptTestGadget>(SkinEngineManager());
        Owner->SetName(u"Owner");
        ScriptTestLog.clear();
        // Hooked up last, after the log is cleared, so a test starts with no lines from the
        // preparation.
        SkinScriptLogProc = ScriptTestLogLine;
    }
    void TearDown() override
    {
        // The hook goes first, so nothing that happens while the scenes are taken down is
        // recorded.
        SkinScriptLogProc = nullptr;
        SkinEngineManager()->Clear();
        // Main is still null in the tests that need no scene.
        Free(Main);
        Free(Owner);
        TNUXUITest::TearDown();
        // The configuration is closed after the base class has torn down, and its folder goes
        // last, the reverse of SetUp.
        CoreConfigFinalize();
        std::filesystem::remove_all(Profile);
    }
    // Runs the body as the script's Execute(Sender) and answers the log.
    std::vector<UnicodeString> RunScript(const UnicodeString& ABody, TObject* ASender = nullptr)
    {
        TPYXObjectPtr<TPYXScript> script(New<TPYXScript>(Owner));
        script->SetSourceCode(u"procedure Execute(Sender: TComponent);\r\n" + ABody);
        // Cleared for each run, so the answer holds this script's lines alone.
        ScriptTestLog.clear();
        script->Execute(ASender ? ASender : Owner);
        // Checks only that the body compiled; a run-time error leaves this state and shows as a
        // log line. The message compiles again to fetch the error text, which happens only when
        // the check fails.
        EXPECT_EQ(script->State(), assCompiled)
            << StringToUtf8(ABody) << StringToUtf8(ErrorOf<EFastScriptCompileError>([&] { script->Compile(); }));
        return ScriptTestLog;
    }
    UnicodeString RunLine(const UnicodeString& AExpression)
    {
        // Turns the expression into a statement that logs its value, so results are compared as
        // text whatever their type.
        std::vector<UnicodeString> log = RunScript(u"begin OutputDebugString(" + AExpression + u"); end;");
        // Cuts the 7 characters of the prefix. A run-time error carries the same prefix, so its
        // message comes back as the result and shows up in the failed comparison.
        return log.empty() ? u"<nothing>" : log.back().substr(7); // "Owner: "
    }

    TPYXScriptTestGadget* Owner = nullptr;
    TPYXMainScene* Main = nullptr;
    std::filesystem::path Profile;
};

TEST_F(PYXScriptsTest, TheTemplateInAnyCaseOrBlanksCountsAsEmpty)
{
    TPYXObjectPtr<TPYXScript> script(New<TPYXScript>(Owner));
    const TPYXScriptSchemaAdapter adapter;
    for (const char16_t* text : {u"procedure Execute(Sender: TComponent);\r\nbegin\r\n\r\nend;",
                                      u"  \r\nprocedure Execute(Sender: TComponent);\r\nbegin\r\n\r\nend;\r\n\t",
                                      u"PROCEDURE execute(sender: tcomponent);\r\nBEGIN\r\n\r\nEND;", u"   "}) {
        // The four texts are the template itself, the template between blanks, the template in
        // other letter case, and blanks alone. An empty script is not worth storing, which the
        // adapter's answer confirms.
        script->SetSourceCode(text);
        EXPECT_TRUE(script->IsEmpty()) << StringToUtf8(text);
        EXPECT_FALSE(adapter.IsStored(script.get()));
    }
    // An empty body written on one line differs from the template and so counts as a script. The
    // outer blanks are trimmed when the source is set.
    script->SetSourceCode(u"  procedure Execute(Sender: TComponent); begin end;  ");
    EXPECT_EQ(script->SourceCode(), u"procedure Execute(Sender: TComponent); begin end;");
    EXPECT_EQ(script->State(), assModified);
    EXPECT_TRUE(adapter.IsStored(script.get()));
    script->Compile();
    EXPECT_EQ(script->State(), assCompiled);
    // Setting an equal source must not throw away the compiled program, while Clear below does
    // bring the script back to the modified state.
    script->SetSourceCode(u"procedure Execute(Sender: TComponent); begin end;");
    EXPECT_EQ(script->State(), assCompiled) << "the same source changes nothing";
    script->Clear();
    EXPECT_TRUE(script->IsEmpty());
    EXPECT_EQ(script->State(), assModified);
}

TEST_F(PYXScriptsTest, ExecuteRunsWithItsSenderAndVarParametersComeBack)
{
    EXPECT_EQ(RunScript(u"begin OutputDebugString(Sender.Get('Name')); end;"), std::vector<UnicodeString>{u"Owner: Owner"});

    TPYXObjectPtr<TPYXScript> counter(New<TPYXScriptTestCounterScript>(Owner));
    counter->SetSourceCode(u"procedure Execute(var State: Integer); begin State := State * 2 + 1; end;");
    Integer state = 20;
    // The three calls cover a plain integer, a Variant and a list of Variants. Each value returns
    // doubled plus one: 20 gives 41, 5 gives 11 and 1 gives 3.
    counter->Execute(state);
    EXPECT_EQ(state, 41);
    Variant value = 5;
    counter->Execute(value);
    EXPECT_EQ(value.AsInteger(), 11);
    std::vector<Variant> arguments{Variant(1)};
    counter->Execute(arguments);
    EXPECT_EQ(arguments[0].AsInteger(), 3);

    // Only procedures: nothing runs without an Execute.
    counter->SetSourceCode(u"procedure Other(var State: Integer); begin State := 99; end;");
    // The value stays 1 and not 99, as a procedure of another name is compiled but not called, and
    // its absence is no error.
    state = 1;
    counter->Execute(state);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(counter->State(), assCompiled);
}

TEST_F(PYXScriptsTest, AssignTakesTheSourceAndTheState)
{
    TPYXObjectPtr<TPYXScript> source(New<TPYXScript>(Owner));
    TPYXObjectPtr<TPYXScript> target(New<TPYXScript>(Owner));
    source->SetSourceCode(u"procedure Execute(Sender: TComponent); begin end;");
    source->Compile();
    target->Assign(source.get());
    EXPECT_EQ(target->SourceCode(), source->SourceCode());
    EXPECT_EQ(target->State(), assCompiled) << "compiled when the other is";
    source->SetSourceCode(u"procedure Execute(Sender: TComponent); begin Nothing end;");
    // Execute is used to reach the error state because it swallows the compile error, where
    // Compile would raise it and end the test.
    source->Execute(Owner);
    target->Assign(source.get());
    EXPECT_EQ(target->State(), assError);
}

TEST_F(PYXScriptsTest, CompileErrorsAreSwallowedByExecuteAndRaisedByCompile)
{
    TPYXObjectPtr<TPYXScript> script(New<TPYXScript>(Owner));
    script->SetSourceCode(u"procedure Execute(Sender: TComponent); begin Nothing; end;");
    script->Execute(Owner);
    EXPECT_EQ(script->State(), assError);
    // The position is line and column, both counted from 1: "Nothing" follows 45 characters of
    // header and "begin ". Compile reports the error again after Execute has already failed on it.
    EXPECT_EQ(ErrorOf<EFastScriptCompileError>([&] { script->Compile(); }),
              u"[Error] 1:46: Undeclared identifier: 'Nothing'");
    // Execute shows a compile error in the state alone; it writes no log line, unlike a run-time
    // error.
    EXPECT_TRUE(ScriptTestLog.empty());
}

TEST_F(PYXScriptsTest, RunTimeErrorsAndLimitsGoToTheLogOrRaise)
{
    TPYXObjectPtr<TPYXScript> script(New<TPYXScript>(Owner));
    script->SetSourceCode(u"procedure Execute(Sender: TComponent); begin Ord(''); end;");
    script->Execute(Owner);
    // With a log hook in place the run-time error ends there, and the script stays compiled and
    // can run again.
    EXPECT_EQ(ScriptTestLog, std::vector<UnicodeString>{u"Owner: Ord of an empty string"});
    EXPECT_EQ(script->State(), assCompiled);

    ScriptTestLog.clear();
    script->SetSourceCode(u"procedure Execute(Sender: TComponent); begin while True do ; end;");
    script->Execute(Owner);
    ASSERT_EQ(ScriptTestLog.size(), 1u);
    // Only the prefix is compared, so the test does not depend on which limit stops the loop or
    // how its message reads.
    EXPECT_EQ(ScriptTestLog[0].substr(0, 7), u"Owner: ") << "an endless loop ends as an error";

    // Without a hook there is nowhere to report to, so the same kind of error is raised to the
    // caller and the script goes to the error state.
    SkinScriptLogProc = nullptr;
    TPYXObjectPtr<TPYXScript> orphan(New<TPYXScript>(nullptr));
    orphan->SetSourceCode(u"procedure Execute(Sender: TComponent); begin raise Exception.Create('broken'); end;");
    EXPECT_EQ(ErrorOf<EFastScriptRunTimeError>([&] { orphan->Execute(Owner); }), u"broken")
        << "no owner, no prefix";
    EXPECT_EQ(orphan->State(), assError);
}

TEST_F(PYXScriptsTest, LogLinesNameTheOwnerWhenThereIsOne)
{
    // Self is the script's owner, and a null value is logged as the word NULL instead of failing.
    EXPECT_EQ(RunScript(u"begin OutputDebugString(Null); OutputDebugString(Self.Get('Name')); end;"),
              (std::vector<UnicodeString>{u"Owner: NULL", u"Owner: Owner"}));
    TPYXObjectPtr<TPYXScript> orphan(New<TPYXScript>(nullptr));
    orphan->SetSourceCode(u"procedure Execute(Sender: TComponent); begin OutputDebugString(1.5); end;");
    orphan->Execute(Owner);
    EXPECT_EQ(ScriptTestLog.back(), u"1.5");
}

// One row of a table test: an expression for RunLine and the text it must log.
struct TPYXScriptApiCase {
    const char16_t* Expression;
    const char16_t* Result;
};

TEST_F(PYXScriptsTest, TheSkinApiAnswers)
{
    Main = New<TPYXMainScene>(SkinEngineManager(), 0);
    Main->SetName(u"Main");
    // Builds Main, Box and Knob as a chain of parents, so the table can look objects up by name
    // and ask for a parent.
    auto* box = New<TPYXLayoutContainer>(nullptr);
    box->SetName(u"Box");
    box->SetParent(Main->Layout());
    auto* item = New<TPYXLayoutItem>(nullptr);
    item->SetName(u"Knob");
    item->SetParent(box);
    SkinEngineManager()->CustomSettings()->SetValue(u"Theme", u"dark");
    // Some rows need working out. Ord takes the boolean as 1, 'A' as 65 and 5 as itself, 71 in
    // all. The parts 128, 255, 0, 16 make $80FF0010 in the order alpha, red, green, blue.
    // ConfigGet finds 'dark' for the first key and falls back to its second argument for the
    // missing one, hence "dark-".
    const TPYXScriptApiCase cases[] = {
        {u"Max(2, 3.5)", u"3.5"},
        {u"Min('7', 2)", u"2"},
        {u"Ord(True) + Ord('A') + Ord(5)", u"71"},
        {u"VarIsNull(Ord(1.5))", u"True"},
        {u"Power(2, 10)", u"1024"},
        {u"ARGBToColor(128, 255, 0, 16) = $80FF0010", u"True"},
        {u"ColorToString(HSLToColor(0, 1, 0.5))", u"FFFF0000"},
        {u"ColorToString(HSVToColorA(120, 1, 1, 16))", u"1000FF00"},
        {u"ColorToString(StringToColor('Default'))", u"Default"},
        {u"ColorToString(StringToColor('80102030'))", u"80102030"},
        {u"ColorToString(0)", u"None"},
        {u"ConfigGet('Theme', 'light') + ConfigGet('Missing', '-')", u"dark-"},
        {u"FindObject('Knob').Get('Name') + FindObject('Owner').Get('Name')", u"KnobOwner"},
        {u"Assigned(FindObject('Nobody'))", u"False"},
        {u"VarIsNull(FindResource('Nothing'))", u"True"},
        {u"FindObject('Knob').Parent.Get('Name')", u"Box"},
        {u"VarIsNull(FindObject('Owner').Parent)", u"True"},
        {u"BindingsGetDataAsInteger('Nobody', 'Volume')", u"0"},
        {u"BindingsGetDataAsBoolean('Nobody', 'Volume')", u"False"},
        {u"'<' + BindingsGetDataAsText('Nobody', 'Volume') + '>'", u"<>"},
        {u"IsFadingEnabled", u"True"},
    };
    for (const TPYXScriptApiCase& c : cases)
        EXPECT_EQ(RunLine(c.Expression), c.Result) << StringToUtf8(c.Expression);
    // Turned off for one reading and then on again, so the rest of the test runs with the switch
    // as it was.
    SkinEngineManager()->SetSwitch(u"FadingEffect", false);
    EXPECT_EQ(RunLine(u"IsFadingEnabled"), u"False") << "the manager's switch, as the configuration sets it";
    SkinEngineManager()->SetSwitch(u"FadingEffect", true);

    // Only the last line is compared. Opaque green has a hue of 120 degrees, which the HSL
    // functions express as a fraction of the circle: 120 / 360 = 0.333. HSVToColorA in the table
    // takes the hue in degrees.
    EXPECT_EQ(RunScript(u"var a, r, g, b: Byte; h, s, l: Single; x: Byte;\r\n"
                        u"begin ColorToARGB($80FF0010, a, r, g, b); OutputDebugString(Format('%d %d %d %d', [a, r, g, b]));\r\n"
                        u"ColorToARGB(StringToColor('Default'), a, r, g, b); OutputDebugString(a);\r\n"
                        u"ColorToHSLA($FF00FF00, h, s, l, x); OutputDebugString(Format('%.3f %.0f %.1f %d', [h, s, l, x]));\r\n"
                        u"ConfigSet('Theme', 42); end;")
                  .back(),
              u"Owner: 0.333 1 0.5 255");
    UnicodeString theme;
    // The number the script set comes back as the text "42", since settings are stored as strings.
    ASSERT_TRUE(SkinEngineManager()->CustomSettings()->GetValue(u"Theme", theme));
    EXPECT_EQ(theme, u"42");

    // A scene as the parent of a layout item means its layout.
    RunScript(u"begin FindObject('Knob').Parent := FindObject('Main'); end;");
    EXPECT_EQ(item->Parent(), Main->Layout());
}

TEST_F(PYXScriptsTest, ThePropertyAdaptersConvertBothWays)
{
    // The buddy is put into the main scene's layout so that a script can set it by name.
    auto* buddy = New<TPYXLayoutItem>(nullptr);
    buddy->SetName(u"Buddy");
    Main = New<TPYXMainScene>(SkinEngineManager(), 0);
    Main->SetName(u"Main");
    buddy->SetParent(Main->Layout());
    Owner->Glow()->SetValue(0x80102030);
    // TColor keeps red in the lowest byte, so 0x302010 is what the script reads as $102030.
    Owner->Shade()->SetAsColor(TColor(0x302010));
    Owner->Count()->SetValue(12);
    Owner->SetBuddy(Main);

    const TPYXScriptApiCase reads[] = {
        {u"Self.Get('Tint') = $FF0000", u"True"}, // clRed is 0x0000FF
        {u"Self.Get('Buddy')", u"Main"},
        {u"Self.Get('Glow') = $80102030", u"True"},
        {u"Self.Get('Shade') = $102030", u"True"},
        {u"Self.Get('Count')", u"12"},
        {u"Self.Get('Part.Size')", u"3"},
        {u"Self.Get('Serial')", u"7"},
    };
    // Each row runs as a script of its own and only reads, so the order of the rows does not
    // matter.
    for (const TPYXScriptApiCase& c : reads)
        EXPECT_EQ(RunLine(c.Expression), c.Result) << StringToUtf8(c.Expression);

    // Writes each kind of property once, some from another type: a name for the component, text
    // for the integer. The read-only Serial comes last, so whatever becomes of that write, the
    // ones checked below are done.
    RunScript(u"begin Self.Set('Tint', $00FF00 + $000011); Self.Set('Buddy', 'Buddy'); Self.Set('Glow', $123456);\r\n"
              u"Self.Set('Shade', $40ABCDEF); Self.Set('Count', '33'); Self.Set('Fill', $102030);\r\n"
              u"Self.Set('Part.Size', 9); Self.Set('Serial', 8); end;");
    // The script's sum is $00FF11, and swapping red and blue gives the TColor 0x11FF00.
    EXPECT_EQ(Owner->Tint(), TColor(0x11FF00));
    EXPECT_EQ(Owner->Buddy(), buddy);
    EXPECT_EQ(Owner->Glow()->Value(), 0xFF123456u) << "alpha 0 reads as opaque";
    // The alpha of $40 is dropped, as Shade has no alpha of its own.
    EXPECT_EQ(Owner->Shade()->Value(), 0xFFABCDEFu) << "a resource without alpha is opaque";
    EXPECT_EQ(Owner->Count()->Value(), 33);
    EXPECT_EQ(Owner->Fill(), 0xFF102030u);
    EXPECT_EQ(Owner->Part()->Size(), 9);

    // The sentinels pass unchanged.
    RunScript(u"begin Self.Set('Glow', 0); Self.Set('Fill', StringToColor('Default')); Self.Set('Buddy', ''); end;");
    // The default colour is a marker and not a shade, so it must not get the opaque alpha that
    // $102030 got above.
    EXPECT_EQ(Owner->Fill(), TAlphaColorDefault);
    EXPECT_EQ(Owner->Buddy(), nullptr);
    EXPECT_EQ(RunLine(u"VarIsNull(Self.Get('Buddy'))"), u"True");

    ScriptTestLog.clear();
    TPYXObjectPtr<TPYXScript> script(New<TPYXScript>(Owner));
    script->SetSourceCode(u"procedure Execute(Sender: TComponent); begin Self.Get('Nothing'); end;");
    script->Execute(Owner);
    // An unknown property is a run-time error and not a compile error, because names given to Get
    // are plain strings until the script runs.
    EXPECT_EQ(ScriptTestLog, std::vector<UnicodeString>{u"Owner: Property Nothing does not exist"});
}

TEST_F(PYXScriptsTest, TemporaryBindingsReadWithAnExpressionAndATextFormat)
{
    auto* source = New<TSkinTestSource>(SkinEngineManager());
    source->SetName(u"Player");
    source->AddValue(u"Volume");
    // The value has a number and a text, so reads by type can be told apart.
    source->SetValue(u"Volume", 40, u"forty");
    source->Provider->RegisterService(u"Title", New<TPYXScriptTestTitle>(source));
    // With Volume at 40, 'Value * 2 + 1' gives 81 and 'Value = 0' gives False. A format goes to
    // the Title service as it is, since that service formats its own text. A pin that does not
    // exist reads as 0.
    const TPYXScriptApiCase cases[] = {
        {u"BindingsGetDataAsInteger('Player', 'Volume')", u"40"},
        {u"BindingsGetDataAsInteger2('Player', 'Volume', 'Value * 2 + 1')", u"81"},
        {u"BindingsGetDataAsBoolean('Player', 'Volume')", u"True"},
        {u"BindingsGetDataAsBoolean3('Player', 'Volume', 'Value = 0', '')", u"False"},
        {u"BindingsGetDataAsText('Player', 'Title')", u"[]"},
        {u"BindingsGetDataAsText3('Player', 'Title', '', '%v dB')", u"[%v dB]"},
        {u"BindingsGetDataAsInteger3('Player', 'Missing', '', '')", u"0"},
    };
    for (const TPYXScriptApiCase& c : cases)
        EXPECT_EQ(RunLine(c.Expression), c.Result) << StringToUtf8(c.Expression);
    // The script makes its own set of bindings and frees it at the end. Adding a link under a name
    // already in use answers the existing link, and once the link is deleted both the search and
    // the read give null.
    EXPECT_EQ(RunScript(u"var b: TPYXBindings; l: TComponent;\r\n"
                        u"begin b := TPYXBindings.Create; l := b.LinkAdd('Level'); l.Set('SourcePin', 'Volume');\r\n"
                        u"l.Set('Source', 'Player'); OutputDebugString(b.GetDataAsInteger('Level'));\r\n"
                        u"OutputDebugString(b.LinkAdd('Level') = l); b.LinkDelete('Level');\r\n"
                        u"OutputDebugString(VarIsNull(b.LinkFind('Level'))); OutputDebugString(VarIsNull(b.GetDataAsText('Level')));\r\n"
                        u"b.Free; end;"),
              (std::vector<UnicodeString>{u"Owner: 40", u"Owner: True", u"Owner: True", u"Owner: True"}));
    // The source is freed by the test itself, ahead of the manager's clean-up in TearDown.
    Free(source);
}

// --- Stored forms ----------------------------------------------------------------

bool SameScriptTrees(const TScriptItem& A, const TScriptItem& B)
{
    // Comparing the child counts first keeps the loop below inside both lists. Children are
    // compared by position, so the same items in another order count as different.
    if (A.Name != B.Name || A.Text != B.Text || A.Children.size() != B.Children.size())
        return false;
    for (size_t i = 0; i < A.Children.size(); ++i)
        if (!SameScriptTrees(A.Children[i], B.Children[i]))
            return false;
    return true;
}

TEST_F(PYXScriptsTest, ProjectsAndPackagesStoreTheSource)
{
    TPYXObjectPtr<TPYXScript> script(New<TPYXScript>(Owner));
    // The letter outside ASCII shows whether the text survives its encoding in the file.
    script->SetSourceCode(u"procedure Execute(Sender: TComponent); begin OutputDebugString('ü'); end;");
    const TPYXScriptSchemaAdapter adapter;
    // The first pass stores into a project and the second into a package; a script that compiles
    // is kept as source in both.
    for (bool package : {false, true}) {
        TPYXObjectPtr<TPYXSkinResources> resources(package ? New<TPYXScriptTestPackageResources>()
                                                           : New<TPYXSkinResources>());
        TPYXObjectPtr<TPYXSchema> schema(New<TPYXSchema>(resources.get()));
        TNUXXMLDocument document;
        TNUXXMLNode* node = document.Add("property");
        adapter.Save(script.get(), node, schema.get(), u"OnLoaded");
        // The attribute holds the name without the extension: "Owner" refers to the file
        // "Owner.script".
        EXPECT_EQ(node->Attributes()->GetValue(SPropertyValue), u"Owner");
        // The fallback is true, so a missing attribute fails the check as well and the flag has to
        // be written out as false.
        EXPECT_FALSE(node->Attributes()->GetValueAsBoolean("Compiled", true));
        TMemoryStream* stream = nullptr;
        ASSERT_TRUE(resources->Files()->Find(u"Owner.script", stream));
        ASSERT_GE(stream->Size(), 2);
        // FF FE is the byte order mark of little-endian UTF-16.
        EXPECT_EQ(static_cast<const Byte*>(stream->Memory())[0], 0xFF);
        EXPECT_EQ(static_cast<const Byte*>(stream->Memory())[1], 0xFE);

        // Loads into a fresh script, so source and behaviour can come only from the node and the
        // stored file.
        TPYXObjectPtr<TPYXScript> loaded(New<TPYXScript>(Owner));
        adapter.Load(loaded.get(), node, schema.get());
        EXPECT_EQ(loaded->SourceCode(), script->SourceCode());
        loaded->Execute(Owner);
        EXPECT_EQ(ScriptTestLog.back(), u"Owner: ü");
    }

    script->SetSourceCode(u"procedure Execute(Sender: TComponent); begin Broken end;");
    TPYXObjectPtr<TPYXSkinResources> resources(New<TPYXScriptTestPackageResources>());
    TPYXObjectPtr<TPYXSchema> schema(New<TPYXSchema>(resources.get()));
    TNUXXMLDocument document;
    TNUXXMLNode* node = document.Add("property");
    adapter.Save(script.get(), node, schema.get(), u"OnLoaded");
    // Neither an attribute nor a file is left behind, so a package does not refer to a script it
    // lacks.
    EXPECT_EQ(node->Attributes()->Count(), 0) << "a script that does not compile stays out of a package";
    EXPECT_EQ(resources->Files()->Count(), 0);
}

TEST_F(PYXScriptsTest, TheCompiledFormRoundTripsAndIsCheckedBeforeItRuns)
{
    TPYXObjectPtr<TPYXScript> script(New<TPYXScript>(Owner));
    // The literal checks that quotes and control characters survive: a, one quote from the doubled
    // pair, b and character 13 make a length of 4. Any loss on the way would silence the log line.
    script->SetSourceCode(u"procedure Execute(Sender: TComponent); var s: string; begin s := 'a''b'#13;\r\n"
                          u"if Length(s) = 4 then OutputDebugString('compiled'); end;");
    // The tree to be saved belongs to the engine and is there once the source has been compiled.
    script->Compile();
    TMemoryStream binary;
    script->SaveCompiled(&binary);
    ASSERT_GE(binary.Size(), 8);
    EXPECT_EQ(std::string(static_cast<const char*>(binary.Memory()), 8), "FSXMLBIN");
    // Writing leaves the position at the end, so the stream has to be rewound before each reading.
    binary.SetPosition(0);
    EXPECT_TRUE(SameScriptTrees(PYXScriptTreeLoadFromStream(&binary), *script->Engine()->Program()));
    TTestFolder folder;
    binary.SaveToFile(folder.Path("Owner.script"));
    EXPECT_TRUE(SameScriptTrees(PYXScriptTreeLoadFromFile(folder.Path("Owner.script")), *script->Engine()->Program()));

    // Stored as compiled: the schema's loader takes the tree.
    TPYXObjectPtr<TPYXSkinResources> resources(New<TPYXSkinResources>());
    binary.SetPosition(0);
    resources->Files()->Add(u"Owner.script", binary.Size(), &binary);
    TPYXObjectPtr<TPYXSchema> schema(New<TPYXSchema>(resources.get()));
    TNUXXMLDocument document;
    TNUXXMLNode* node = document.Add("property");
    // The node is written by hand here, with the flag set to true, to send the loader down the
    // compiled path.
    node->Attributes()->SetValue(SPropertyValue, u"Owner");
    node->Attributes()->SetValueAsBoolean("Compiled", true);
    TPYXObjectPtr<TPYXScript> loaded(New<TPYXScript>(Owner));
    TPYXScriptSchemaAdapter().Load(loaded.get(), node, schema.get());
    EXPECT_EQ(loaded->State(), assCompiled);
    EXPECT_FALSE(loaded->IsEmpty());
    loaded->Execute(Owner);
    EXPECT_EQ(ScriptTestLog.back(), u"Owner: compiled");

    // The text XML form is read when the magic is missing.
    TMemoryStream xml;
    // The same tree as XML text without the binary magic, which LoadCompiled has to recognise on
    // its own.
    StreamWriteText(&xml, ScriptTreeToXml(*script->Engine()->Program()), TEncoding::UTF8(), false);
    xml.SetPosition(0);
    loaded->LoadCompiled(&xml);
    EXPECT_EQ(loaded->State(), assCompiled);

    // A tree that names an unknown routine is refused at load.
    TScriptItem bad = *script->Engine()->Program();
    // Searches depth first and stops at the first match, so exactly one call is renamed. The
    // std::function gives the lambda a name by which it can call itself.
    std::function<bool(TScriptItem&)> rename = [&](TScriptItem& AItem) {
        if (AItem.Text == u"OutputDebugString") {
            AItem.Text = u"DeleteEverything";
            return true;
        }
        for (TScriptItem& child : AItem.Children)
            if (rename(child))
                return true;
        return false;
    };
    // If nothing had been renamed, an intact tree would be loaded below and the refusal would
    // prove nothing.
    ASSERT_TRUE(rename(bad));
    TMemoryStream damaged;
    PYXScriptTreeSaveToStream(bad, &damaged);
    damaged.SetPosition(0);
    // ErrorOf answers "none" when nothing was raised, so this accepts any message as long as the
    // load is refused.
    EXPECT_NE(ErrorOf<EFastScriptCompileError>([&] { loaded->LoadCompiled(&damaged); }), u"none");
    EXPECT_EQ(loaded->State(), assError);

    TPYXObjectPtr<TPYXScript> empty(New<TPYXScript>(nullptr));
    // There is no program to save, and the quotes are empty because the script has no owner to
    // name.
    EXPECT_EQ(ErrorOf<Exception>([&] { empty->SaveCompiled(&damaged); }),
              u"Cannot save compiled script for the \"\" provider");
}

// Bytes of a binary document: the magic, then the words and strings given.
TMemoryStream* ScriptBinaryBytes(std::initializer_list<Integer> AWords, bool AMagic = true)
{
    // The caller owns the stream; the tests below put it straight into an object pointer.
    auto* stream = New<TMemoryStream>();
    if (AMagic) {
        stream->WriteValue(PYXScriptBinaryMagic1);
        stream->WriteValue(PYXScriptBinaryMagic2);
    }
    for (Integer word : AWords)
        stream->WriteValue(word);
    // Rewound so that a reader starts at the magic. A test that wants to append has to move the
    // position first.
    stream->SetPosition(0);
    return stream;
}

TEST_F(PYXScriptsTest, TheBinaryReaderBoundsCountsAndDepth)
{
    // Name "" and text "" are one word of two zero counts.
    TPYXObjectPtr<TMemoryStream> huge(ScriptBinaryBytes({0, 0x7FFFFFFF}));
    EXPECT_EQ(ErrorOf<EReadError>([&] { PYXScriptTreeLoadFromStream(huge.get()); }), u"Stream Read Error");
    TPYXObjectPtr<TMemoryStream> negative(ScriptBinaryBytes({0, -5}));
    EXPECT_TRUE(PYXScriptTreeLoadFromStream(negative.get()).Children.empty());
    // One of the two lengths in the word says 5 characters, and none follow.
    TPYXObjectPtr<TMemoryStream> shortText(ScriptBinaryBytes({0x00000005}));
    EXPECT_EQ(ErrorOf<EReadError>([&] { PYXScriptTreeLoadFromStream(shortText.get()); }), u"Stream Read Error");
    TPYXObjectPtr<TMemoryStream> tiny(New<TMemoryStream>());
    // Half of the 8 bytes of the magic, which is too short to tell the form of the document.
    tiny->Write("FSXM", 4);
    tiny->SetPosition(0);
    EXPECT_EQ(ErrorOf<EReadError>([&] { PYXScriptTreeLoadFromStream(tiny.get()); }), u"Stream Read Error");
    // The first word is not the one that spells "FSXM" in little-endian order, 0x4D585346. The
    // binary reader is called directly, because the general loader would take a stream without the
    // magic for XML text.
    TPYXObjectPtr<TMemoryStream> wrong(ScriptBinaryBytes({0x58534D46, 0x4E49424C, 0, 0}, false));
    EXPECT_EQ(ErrorOf<Exception>([&] { PYXScriptTreeReadBinary(wrong.get()); }), u"Invalid Stream Format");

    // Each item one child deep beyond the cap.
    TPYXObjectPtr<TMemoryStream> deep(ScriptBinaryBytes({}));
    // Skips the magic, since the helper has rewound the stream and writing at 0 would overwrite
    // it.
    deep->SetPosition(8);
    // Writes one item more than the cap, each with empty name and text and a single child, and
    // then a last item without children. The document is well formed otherwise, so only its depth
    // can be the reason for the refusal.
    for (Integer i = 0; i <= ScriptMaxNesting; ++i) {
        deep->WriteValue(Integer(0));
        deep->WriteValue(Integer(1));
    }
    deep->WriteValue(Integer(0));
    deep->WriteValue(Integer(0));
    deep->SetPosition(0);
    EXPECT_EQ(ErrorOf<Exception>([&] { PYXScriptTreeLoadFromStream(deep.get()); }), u"Invalid Stream Format");

    TScriptItem item;
    item.Name = u"program";
    // Name and text lengths share one 32-bit word, 16 bits each, so 65535 is the longest that can
    // be stored and 70000 does not fit.
    item.Text = UnicodeString(70000, u'x');
    TMemoryStream out;
    EXPECT_EQ(ErrorOf<EWriteError>([&] { PYXScriptTreeSaveToStream(item, &out); }), u"Stream Write Error")
        << "a text the count cannot say is refused, not cut";
}

// --- The main scene --------------------------------------------------------------

TEST_F(PYXScriptsTest, TheMainSceneRunsOnLoadedOncePerLoadAfterTheLayoutFile)
{
    Main = New<TPYXMainScene>(SkinEngineManager(), 0);
    Main->SetName(u"Main");
    Main->SetBoundsRect({100, 100, 400, 300});
    // The script logs a setting besides its name, which shows whether it ran before or after the
    // settings were applied.
    Main->OnLoaded()->SetSourceCode(u"procedure Execute(Sender: TComponent);\r\n"
                                    u"begin OutputDebugString(Sender.Get('Name') + ' ' + ConfigGet('Mood', 'none')); end;");
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(skin.get());
    TPYXSkinFile* file = nullptr;
    ASSERT_TRUE(skin->Files()->Find(u"Main.script", file));

    // Emptied after saving, so the line logged by the next load can come only from the script in
    // the skin.
    Main->OnLoaded()->Clear();
    ScriptTestLog.clear();
    SkinEngineManager()->LoadSkin(skin.get());
    EXPECT_EQ(ScriptTestLog, std::vector<UnicodeString>{u"Main: Main none"});

    // The running skin's layout file keeps the setting through the next load.
    const UnicodeString layoutFile = SkinManager()->GetLayoutConfigFileName(SkinEngineManager()->SkinFileName());
    // The folder has to exist before the next load, which writes the running skin's settings
    // there.
    std::filesystem::create_directories(std::filesystem::path(StringToUtf8(layoutFile)).parent_path());
    // Set on the running skin and not saved into the document. The next load first writes it to
    // the layout file and then applies it again, so the script sees "calm" where it saw "none"
    // before.
    SkinEngineManager()->CustomSettings()->SetValue(u"Mood", u"calm");
    ScriptTestLog.clear();
    SkinEngineManager()->LoadSkin(skin.get());
    EXPECT_EQ(ScriptTestLog, std::vector<UnicodeString>{u"Main: Main calm"}) << "once, with the layout file applied";
    EXPECT_NE(LoadTextFromFile(layoutFile).find(u"Mood=calm"), UnicodeString::npos);

    // A skin without the script runs nothing.
    Main->OnLoaded()->Clear();
    TPYXObjectPtr<TPYXSkin> plain(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(plain.get());
    ScriptTestLog.clear();
    SkinEngineManager()->LoadSkin(skin.get());
    SkinEngineManager()->LoadSkin(plain.get());
    // The one line comes from the first load. The second brings no script and must not run the one
    // left from the skin before it.
    EXPECT_EQ(ScriptTestLog.size(), 1u);
}

} // namespace
