#pragma once
// Skin scripts: a script's source, its compiled state and its run on an
// engine of its own, whose parent is the global engine that knows the skin
// API (PYX.Scripts.RTTI.h). Scripts are stored in the skin schema as a
// ".script" file named after their owner: the source as UTF-16LE text, or
// the compiled program tree (PYX.Scripts.Binary.h).
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Classes.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Document/PYX.Schema.h"

class TScriptEngine;

// Registers the skin API with the global script engine and the scripts'
// schema adapter.
extern const TUnit PYXScriptsUnit;

// The editor's debug panel: script log lines and run-time errors. Nil: a
// run-time error leaves Execute as EFastScriptRunTimeError.
inline TPYXDebugMessageProc& SkinScriptLogProc = ScriptDebugMessageProc;

DECLARE_ENUM(TPYXScriptState, assModified, assError, assCompiled)

class TPYXScript : public TNUXUnknownPersistent {
    DECLARE_CLASS(TPYXScript, TNUXUnknownPersistent)
public:
    // The owner names the stored file and prefixes messages.
    explicit TPYXScript(TComponent* AOwner);
    ~TPYXScript() override;

    // From another script: its source; compiled when it is, else its state.
    void Assign(TPersistent* ASource) override;
    // What a new script shows; a source equal to it (ignoring case and
    // surrounding blanks) counts as empty.
    virtual UnicodeString GetSourceCodeTemplate() const;
    UnicodeString SourceCodeTemplate() const { return GetSourceCodeTemplate(); }

    void Clear();
    bool IsEmpty() const;
    // Raises EFastScriptCompileError (state assError).
    void Compile();
    // Compiles when needed (a compile error only sets assError), then calls
    // "Execute" with the arguments; var parameters come back. Every run has
    // the engine's step budget and depth cap.
    void Execute(TObject* ASender);
    void Execute(Integer& AValue);
    void Execute(Variant& AValue);
    void Execute(std::vector<Variant>& AArguments);

    // The compiled program tree as the binary document; raises
    // "Cannot save compiled script for the "%s" provider" when there is none.
    void SaveCompiled(TStream* AStream);
    // The binary document or the engine's text XML; the tree runs only once
    // the engine has checked it. State assCompiled, or assError and the
    // error passes on.
    void LoadCompiled(TStream* AStream);

    TComponent* Owner() const { return FOwner; }
    // "<owner>: " of the first owner up the engine's parents; empty without.
    UnicodeString MessagePrefix() const;
    TScriptEngine* Engine() const { return FEngine.get(); }
    const UnicodeString& SourceCode() const { return FSourceCode; }
    void SetSourceCode(const UnicodeString& AValue);
    TPYXScriptState State() const { return FState; }

private:
    void Run(std::vector<Variant>& AArguments);

    std::unique_ptr<TScriptEngine> FEngine;
    TComponent* FOwner;
    UnicodeString FSourceCode;
    TPYXScriptState FState = assModified;
};

// "value" names the owner, "Compiled" tells the form of "<name>.script".
class TPYXScriptSchemaAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override;
    bool IsStored(TObject* AObject) const override;
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
};
