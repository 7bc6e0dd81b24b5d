#pragma once
// The skin API as scripts see it: functions on numbers, colours, resources,
// settings and bindings, the class "TComponent" (property access by dotted
// name, update locks, actions, the visual parent) and the class
// "TPYXBindings". Property values pass through adapters chosen by the
// property's type, so scripts see colours as 0xRRGGBB, components by name
// and resources by value.
#include <unordered_map>

#include "platform/classes/Object.h"
#include "platform/rtl/Variant.h"

class TScriptEngine;

using TPYXAdapterGetProc = void (*)(TObject* AObject, const TPropInfo* AProp, Variant& AValue);
using TPYXAdapterSetProc = void (*)(TObject* AObject, const TPropInfo* AProp, const Variant& AValue);

// Adapter procedures by the property's type; a class type without one asks
// for its parent classes' before the default.
template <class TProc>
class TPYXScriptPropertyAdapter {
public:
    explicit TPYXScriptPropertyAdapter(TProc ADefault) : FDefault(ADefault) {}
    void Add(const TTypeInfo* AType, TProc AProc) { FProcs[AType] = AProc; }
    TProc Get(const TPropInfo* AProp) const
    {
        if (auto it = FProcs.find(AProp->PropType); it != FProcs.end())
            return it->second;
        if (AProp->PropType->Kind == tkClass)
            for (TClass c = AProp->PropType->ClassType; c; c = c->Parent)
                if (auto it = FProcs.find(c->ClassInfo()); it != FProcs.end())
                    return it->second;
        return FDefault;
    }

private:
    std::unordered_map<const TTypeInfo*, TProc> FProcs;
    TProc FDefault;
};

// The adapters with the standard property access; RegisterAdapters adds
// the typed ones.
class TPYXScriptBaseRttiModule : public TObject {
    DECLARE_CLASS(TPYXScriptBaseRttiModule, TObject)
public:
    TPYXScriptBaseRttiModule();
    virtual void RegisterAdapters();

    // A property of the object by dotted path, public or published; raises
    // EPropertyError "Property %s does not exist".
    Variant GetProperty(TObject* AObject, const UnicodeString& APath) const;
    // A read-only property is left alone.
    void SetProperty(TObject* AObject, const UnicodeString& APath, const Variant& AValue) const;

    TPYXScriptPropertyAdapter<TPYXAdapterGetProc>& Getters() { return FGetters; }
    TPYXScriptPropertyAdapter<TPYXAdapterSetProc>& Setters() { return FSetters; }

private:
    TPYXScriptPropertyAdapter<TPYXAdapterGetProc> FGetters;
    TPYXScriptPropertyAdapter<TPYXAdapterSetProc> FSetters;
};

class TPYXScriptRTTIModule : public TPYXScriptBaseRttiModule {
    DECLARE_CLASS(TPYXScriptRTTIModule, TPYXScriptBaseRttiModule)
public:
    // Registers the skin API with the engine; the engine's handlers use this
    // module, which must outlive them.
    explicit TPYXScriptRTTIModule(TScriptEngine& AEngine);
};

// The global engine's module: a TPYXScriptRTTIModule per global engine
// made, kept for the process.
void PYXScriptRegisterSkinApi(TScriptEngine& AEngine);

// FindObject: the runtime manager's component, else its layout item of that
// name, else nil.
TObject* PYXScriptFindObject(const UnicodeString& AName);
