/*
 * Carries a skin script from source text to running code and to and from its stored form. Each
 * script holds a private engine, the source and a state; changing the source drops the compiled
 * program and sets assModified, so that the next Execute compiles once and then calls the script
 * procedure "Execute". A failed compile or load sets assError, which blocks further runs until the
 * script is cleared, given a different source or compiled successfully. The schema adapter moves
 * scripts between this class and the ".script" files of a skin, and the unit's initialiser
 * registers that adapter and the skin API.
 */
#include "SkinEngine/Runtime/PYX.Scripts.h"

#include "NUX/Base/NUX.Utils.Stream.h"
#include "SkinEngine/Runtime/PYX.Scripts.Binary.h"
#include "SkinEngine/Runtime/PYX.Scripts.RTTI.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/script/ScriptEngine.h"

IMPLEMENT_CLASS(TPYXScript)

namespace {

const TPYXScriptSchemaAdapter& ScriptSchemaAdapter()
{
    // A function-local static is built on first use, so the adapter exists whenever the unit
    // initialiser asks for its address.
    static const TPYXScriptSchemaAdapter adapter;
    return adapter;
}

} // namespace

// The module is added once per process: engines made later keep finding the
// skin API, and the modules live as long as the engines that call them.
const TUnit PYXScriptsUnit{"PYX.Scripts",
                           [] {
                               // The static's initialiser runs on the first pass only; a repeated
                               // unit initialisation registers just the schema adapter again.
                               static const bool added = (TScriptEngine::AddRttiModule(PYXScriptRegisterSkinApi), true);
                               (void)added;
                               RegisterSchemaAdapter(&ScriptSchemaAdapter());
                           },
                           nullptr};

// --- TPYXScript ----------------------------------------------------------------

TPYXScript::TPYXScript(TComponent* AOwner)
    : FEngine(std::make_unique<TScriptEngine>(AOwner, &TScriptEngine::Global())), FOwner(AOwner)
{
}

// Defined here because the header only forward-declares TScriptEngine, and unique_ptr needs the
// complete type to delete it.
TPYXScript::~TPYXScript() = default;

UnicodeString TPYXScript::GetSourceCodeTemplate() const
{
    return u"procedure Execute(Sender: TComponent);\r\nbegin\r\n\r\nend;";
}

void TPYXScript::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TPYXScript*>(ASource);
    if (!source) {
        TNUXUnknownPersistent::Assign(ASource);
        return;
    }
    SetSourceCode(source->SourceCode());
    // Compiling is skipped when this script already holds a compiled program of the same source;
    // otherwise a compile error passes on to the caller.
    if (source->State() != assCompiled)
        FState = source->State();
    else if (FState != assCompiled)
        Compile();
}

void TPYXScript::SetSourceCode(const UnicodeString& AValue)
{
    UnicodeString source = Trim(AValue);
    if (SameText(source, Trim(GetSourceCodeTemplate())))
        source.clear();
    // An unchanged source keeps its state, so a compiled program survives, and a script in
    // assError is not tried again.
    if (source == FSourceCode)
        return;
    // Must come before the new text is stored, since Clear empties FSourceCode as well.
    Clear();
    FSourceCode = std::move(source);
}

// The source goes too, so that a skin without the script does not run the
// last skin's.
void TPYXScript::Clear()
{
    FEngine->Clear();
    FSourceCode.clear();
    FState = assModified;
}

// Both are checked because a script loaded as a compiled tree has a program but no source.
bool TPYXScript::IsEmpty() const { return FSourceCode.empty() && FEngine->IsEmpty(); }

void TPYXScript::Compile()
{
    try {
        // The source holds only declarations, so an empty main block completes the program. It
        // starts on a new line so that a line comment ending the source cannot swallow it.
        FEngine->Compile(FSourceCode + u"\r\nbegin end.");
        FState = assCompiled;
    } catch (...) {
        FState = assError;
        throw;
    }
}

void TPYXScript::Execute(TObject* ASender)
{
    std::vector<Variant> arguments{Variant(ASender)};
    Execute(arguments);
}

void TPYXScript::Execute(Integer& AValue)
{
    std::vector<Variant> arguments{Variant(AValue)};
    Execute(arguments);
    // When no script runs, the argument still holds the value passed in: a 5 comes back as 5. If
    // the run raises, AValue is left untouched.
    AValue = arguments[0].AsInteger();
}

void TPYXScript::Execute(Variant& AValue)
{
    std::vector<Variant> arguments{AValue};
    Execute(arguments);
    AValue = arguments[0];
}

void TPYXScript::Execute(std::vector<Variant>& AArguments)
{
    if (FState == assModified && !IsEmpty()) {
        try {
            Compile();
        } catch (const EFastScriptCompileError&) {
            // A script that does not compile does nothing.
        }
    }
    // Covers empty scripts, failed ones and those that declare no "Execute"; the call then does
    // nothing and raises nothing.
    if (FState != assCompiled || !FEngine->FindProcedure(u"Execute"))
        return;
    try {
        Run(AArguments);
    } catch (...) {
        // Reached when Run lets an error out. Later calls then return at the state check instead
        // of raising the same error each time.
        FState = assError;
        throw;
    }
}

UnicodeString TPYXScript::MessagePrefix() const
{
    auto* owner = dynamic_cast<TComponent*>(FEngine->FindOwner());
    return owner ? owner->Name() + u": " : UnicodeString();
}

void TPYXScript::Run(std::vector<Variant>& AArguments)
{
    try {
        FEngine->CallProcedure(u"Execute", AArguments);
    } catch (const Exception& E) {
        const UnicodeString message = MessagePrefix() + E.Message();
        if (!SkinScriptLogProc)
            throw EFastScriptRunTimeError(message);
        // A logged error ends here, so the state stays assCompiled and the next Execute runs the
        // script again.
        SkinScriptLogProc(message);
    }
}

void TPYXScript::SaveCompiled(TStream* AStream)
{
    // Nothing is compiled on demand here; the caller must have compiled or loaded the script
    // first.
    const TScriptItem* program = FEngine->Program();
    if (!program)
        throw Exception(Format(u"Cannot save compiled script for the \"%s\" provider",
                               {FOwner ? FOwner->Name() : UnicodeString()}));
    PYXScriptTreeSaveToStream(*program, AStream);
}

void TPYXScript::LoadCompiled(TStream* AStream)
{
    Clear();
    try {
        FEngine->LoadProgram(PYXScriptTreeLoadFromStream(AStream));
        FState = assCompiled;
    } catch (...) {
        FState = assError;
        throw;
    }
}

// --- Stored form ---------------------------------------------------------------

namespace {

UnicodeString ScriptStoredName(TPYXScript* AScript, TPYXSchema* ASchema)
{
    return AScript->Owner() ? AScript->Owner()->Name() : ASchema->GetObjectName(AScript);
}

} // namespace

TClass TPYXScriptSchemaAdapter::AdaptedClass() const { return TPYXScript::StaticClass(); }

bool TPYXScriptSchemaAdapter::IsStored(TObject* AObject) const { return !static_cast<TPYXScript*>(AObject)->IsEmpty(); }

// Packages hold the source too: the player's engine reads no tree of ours,
// and the loader takes the source whenever "Compiled" is false. A script that
// does not compile stays out of a package.
void TPYXScriptSchemaAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema,
                                   const UnicodeString&) const
{
    auto* script = static_cast<TPYXScript*>(AObject);
    if (ASchema->Resources()->Optimize()) {
        try {
            script->Compile();
        } catch (const EFastScriptCompileError&) {
            // Leaves before the node or the files are touched, so neither a name nor a ".script"
            // file is written.
            return;
        }
    }
    // An owner named "Play" gives the value "Play" and the file "Play.script"; Load finds the file
    // through that stored value, not through the owner.
    const UnicodeString name = ScriptStoredName(script, ASchema);
    ANode->Attributes()->SetValue(SPropertyValue, name);
    ANode->Attributes()->SetValueAsBoolean("Compiled", false);
    StreamWriteText(ASchema->Resources()->Files()->Add(name + u".script")->Data()->Stream(), script->SourceCode(),
                    TEncoding::Unicode(), true);
}

void TPYXScriptSchemaAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const
{
    auto* script = static_cast<TPYXScript*>(AObject);
    // Clearing first means that a missing file leaves the script empty rather than holding its
    // former program.
    script->Clear();
    TMemoryStream* stream = nullptr;
    if (!ASchema->Resources()->Files()->Find(ANode->Attributes()->GetValue(SPropertyValue) + u".script", stream))
        return;
    if (ANode->Attributes()->GetValueAsBoolean("Compiled", false)) {
        try {
            script->LoadCompiled(stream);
        } catch (const Exception& E) {
            // A damaged tree leaves the script in assError; the skin loads.
            PYXDebugMessage(script->MessagePrefix() + E.Message());
        }
        return;
    }
    UnicodeString text;
    StreamReadText(stream, TEncoding::UTF8(), text);
    script->SetSourceCode(text);
}
