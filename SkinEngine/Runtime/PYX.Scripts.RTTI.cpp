/*
 * Gives skin scripts their functions, their classes and access to object properties by path.
 * Functions and methods are registered with a script engine as closures; property reads and writes
 * go through TPYXScriptBaseRttiModule, which resolves the path and then picks a getter or setter
 * by the type of the property. Objects given by name are found through PYXScriptFindObject, also
 * when a script assigns a name to a component property. The component methods hold a bare pointer
 * to their module, so the modules are kept in a static list.
 */
#include "SkinEngine/Runtime/PYX.Scripts.RTTI.h"

#include <cmath>
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Utils.RTTI.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Base/PYX.Classes.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/rtl/StringUtils.h"
#include "platform/script/ScriptEngine.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Graphics.h"

IMPLEMENT_CLASS(TPYXScriptBaseRttiModule)
IMPLEMENT_CLASS(TPYXScriptRTTIModule)

namespace {

// --- Adapters ------------------------------------------------------------------

// TColor is 0xBBGGRR; scripts see 0xRRGGBB.
Cardinal ScriptSwapRedBlue(Cardinal AColor)
{
    // Swaps the lowest byte with the third one and leaves the other two alone: 0x00112233 becomes
    // 0x00332211. Doing it twice restores the value, so the getter and the setter share this
    // function.
    return (AColor & 0xFF00FF00) | (AColor & 0xFF) << 16 | (AColor >> 16 & 0xFF);
}

// Alpha 0 means "opaque" to a script, except for the two sentinels.
TAlphaColor ScriptOpaqueUnlessSentinel(TAlphaColor AColor, bool AForce)
{
    // The sentinels leave untouched even when AForce is set, since adding alpha would turn them
    // into ordinary colours.
    if (AColor == TAlphaColorNone || AColor == TAlphaColorDefault)
        return AColor;
    // 0x00112233 becomes 0xFF112233 either way. 0x80112233 stays as it is unless AForce is set,
    // which makes it 0xFF112233 as well.
    return AForce || (AColor >> 24) == 0 ? AColor | 0xFF000000 : AColor;
}

// The fallback for property types that have no getter of their own; ScriptDefaultSet plays the
// same part for writes.
void ScriptDefaultGet(TObject* AObject, const TPropInfo* AProp, Variant& AValue)
{
    AValue = TRTTI::GetPropValueAsVariant(AObject, AProp, false);
}

void ScriptDefaultSet(TObject* AObject, const TPropInfo* AProp, const Variant& AValue)
{
    // Writing to a read-only property does nothing and raises no error, so a script cannot tell
    // that its value was ignored.
    if (AProp->IsWritable())
        TRTTI::SetPropValueAsVariant(AObject, AProp, AValue);
}

void ScriptColorGet(TObject* AObject, const TPropInfo* AProp, Variant& AValue)
{
    AValue = Integer(ScriptSwapRedBlue(Cardinal(GetOrdProp(AObject, AProp))));
}

void ScriptColorSet(TObject* AObject, const TPropInfo* AProp, const Variant& AValue)
{
    if (AProp->IsWritable())
        SetOrdProp(AObject, AProp, Integer(ScriptSwapRedBlue(AValue.AsCardinal())));
}

void ScriptComponentGet(TObject* AObject, const TPropInfo* AProp, Variant& AValue)
{
    auto* component = dynamic_cast<TComponent*>(GetObjectProp(AObject, AProp));
    // A script sees the name of the component, not the object. An empty property, or one holding
    // something that is not a component, reads as Null.
    AValue = component ? Variant(component->Name()) : Null();
}

void ScriptComponentSet(TObject* AObject, const TPropInfo* AProp, const Variant& AValue)
{
    if (!AProp->IsWritable())
        return;
    // An object is taken as it is; any other value is turned into text and looked up by name. A
    // name that finds nothing gives null, which clears the property instead of raising an error.
    TObject* target = AValue.VarType() == varObject ? AValue.AsObject() : PYXScriptFindObject(VarToStr(AValue));
    SetObjectProp(AObject, AProp, target);
}

// Null covers both an empty property and an object of another class, so callers need just one
// test.
template <class TResource>
TResource* ScriptResourceOf(TObject* AObject, const TPropInfo* AProp)
{
    return dynamic_cast<TResource*>(GetObjectProp(AObject, AProp));
}

void ScriptResourceColorGet(TObject* AObject, const TPropInfo* AProp, Variant& AValue)
{
    // The form of the result depends on the resource: Null when there is none, the full value with
    // alpha when it supports alpha, and otherwise 0xRRGGBB after the byte swap.
    auto* resource = ScriptResourceOf<TNUXResourceColor>(AObject, AProp);
    if (!resource)
        AValue = Null();
    else if (resource->IsAlphaSupported())
        AValue = resource->Value();
    else
        AValue = ScriptSwapRedBlue(Cardinal(resource->AsColor()));
}

void ScriptResourceColorSet(TObject* AObject, const TPropInfo* AProp, const Variant& AValue)
{
    // Changes the resource object that the property holds, not the property, which is why
    // IsWritable is not asked. Without alpha support the colour is forced opaque, so 0x40FF0000 is
    // stored as 0xFFFF0000. Without a resource the write is dropped.
    if (auto* resource = ScriptResourceOf<TNUXResourceColor>(AObject, AProp))
        resource->SetValue(ScriptOpaqueUnlessSentinel(AValue.AsCardinal(), !resource->IsAlphaSupported()));
}

void ScriptResourceIntegerGet(TObject* AObject, const TPropInfo* AProp, Variant& AValue)
{
    auto* resource = ScriptResourceOf<TNUXResourceInteger>(AObject, AProp);
    AValue = resource ? Variant(resource->Value()) : Null();
}

void ScriptResourceIntegerSet(TObject* AObject, const TPropInfo* AProp, const Variant& AValue)
{
    // Like the colour setter, this writes into the held resource and ignores the value when there
    // is none.
    if (auto* resource = ScriptResourceOf<TNUXResourceInteger>(AObject, AProp))
        resource->SetValue(AValue.AsInteger());
}

void ScriptAlphaColorSet(TObject* AObject, const TPropInfo* AProp, const Variant& AValue)
{
    // Passes false, so partly transparent colours keep their alpha and just alpha 0 is raised to
    // 255. The default setter then does the write and skips read-only properties.
    ScriptDefaultSet(AObject, AProp, ScriptOpaqueUnlessSentinel(AValue.AsCardinal(), false));
}

// --- The skin API ------------------------------------------------------------

TPYXManager* ScriptManager() { return SkinEngineManager(); }

// Turns a null pointer into the Null value, so that a script can test a failed search the way it
// tests other missing values.
Variant ScriptObjectOrNull(TObject* AObject) { return AObject ? Variant(AObject) : Null(); }

UnicodeString ScriptOwnerPrefix(const TScriptEngine& AEngine)
{
    // An owner named "Main" gives "Main: ". When the owner is missing or is not a component, the
    // log line gets no prefix.
    auto* owner = dynamic_cast<TComponent*>(AEngine.FindOwner());
    return owner ? owner->Name() + u": " : UnicodeString();
}

Variant ScriptOrd(const Variant& AValue)
{
    // True gives 1, an integer of any listed width comes back as a 64-bit number, and a string
    // gives its first UTF-16 unit, so "A" is 65. Other types, floating-point numbers among them,
    // give Null.
    switch (AValue.VarType()) {
    case varBoolean: return Integer(AValue.AsBoolean() ? 1 : 0);
    case varShortInt: case varInteger: case varUInt32: case varInt64: case varUInt64: return AValue.AsInt64();
    case varUString: {
        const UnicodeString text = AValue.AsString();
        // An empty string has no first character, and returning 0 would look like a valid code, so
        // it raises instead.
        if (text.empty())
            throw ERangeError(u"Ord of an empty string");
        return Integer(text[0]);
    }
    default: return Null();
    }
}

TAlphaColor ScriptStringToColor(const UnicodeString& AText)
{
    // Both words are matched without regard to case and before the general parser, because they
    // stand for sentinel values and not for a mixture of channels.
    if (SameText(AText, u"None"))
        return TAlphaColorNone;
    if (SameText(AText, u"Default"))
        return TAlphaColorDefault;
    return AlphaColorFromString(AText);
}

void ScriptColorBytes(const Variant& AColor, Byte& A, Byte& R, Byte& G, Byte& B)
{
    const TAlphaColor color = AColor.AsCardinal();
    // Byte 3 is the highest one, and the casts below cut the shifted value to its low eight bits:
    // 0x80FF4020 gives A 0x80, R 0xFF, G 0x40 and B 0x20.
    A = AlphaColorGetByte(color, 3);
    R = Byte(color >> 16);
    G = Byte(color >> 8);
    B = Byte(color);
}

enum class TScriptBindingKind { Boolean, Integer, Text };

// A bindings set of its own links the named source's pin to "Result" for one
// read; it goes also when the read fails.
Variant ScriptBindingsRead(TScriptBindingKind AKind, const TScriptCall& ACall)
{
    TPYXObjectPtr<TPYXBindings> bindings(New<TPYXBindings>(nullptr));
    TPYXBindingLink* link = bindings->LinkAdd();
    link->SetTargetPin(u"Result");
    // A name that finds nothing, or finds an object that is not a component, sets a null source
    // here without raising an error.
    link->SetSource(dynamic_cast<TComponent*>(PYXScriptFindObject(ACall[0].AsString())));
    link->SetSourcePin(ACall[1].AsString());
    // The number of arguments tells the variants apart: two for source and pin, a third adds the
    // expression, a fourth the text format. That lets one body serve all the declarations in the
    // table below.
    if (ACall.Args.size() > 2)
        link->SetExpression(ACall[2].AsString());
    if (ACall.Args.size() > 3)
        link->SetTextFormat(ACall[3].AsString());
    // A failed read gives a default here, false or 0 for the first two kinds, whereas the
    // GetDataAs methods of TPYXBindings give Null. Scripts that must tell a missing pin from a
    // false one need those methods.
    switch (AKind) {
    case TScriptBindingKind::Boolean: return bindings->DataGetAsBooleanDef(u"Result", false);
    case TScriptBindingKind::Integer: return bindings->DataGetAsIntegerDef(u"Result", 0);
    default: return bindings->DataGetAsTextDef(u"Result");
    }
}

void RegisterScriptBindingReads(TScriptEngine& AEngine)
{
    struct TRead {
        const char16_t* Declaration;
        TScriptBindingKind Kind;
    };
    static constexpr TRead reads[] = {
        {u"function BindingsGetDataAsBoolean(Source, Pin: string): Variant;", TScriptBindingKind::Boolean},
        {u"function BindingsGetDataAsBoolean2(Source, Pin, Expression: string): Variant;", TScriptBindingKind::Boolean},
        {u"function BindingsGetDataAsBoolean3(Source, Pin, Expression, TextFormat: string): Variant;",
         TScriptBindingKind::Boolean},
        {u"function BindingsGetDataAsInteger(Source, Pin: string): Variant;", TScriptBindingKind::Integer},
        {u"function BindingsGetDataAsInteger2(Source, Pin, Expression: string): Variant;", TScriptBindingKind::Integer},
        {u"function BindingsGetDataAsInteger3(Source, Pin, Expression, TextFormat: string): Variant;",
         TScriptBindingKind::Integer},
        {u"function BindingsGetDataAsText(Source, Pin: string): Variant;", TScriptBindingKind::Text},
        {u"function BindingsGetDataAsText2(Source, Pin, Expression: string): Variant;", TScriptBindingKind::Text},
        {u"function BindingsGetDataAsText3(Source, Pin, Expression, TextFormat: string): Variant;",
         TScriptBindingKind::Text},
    };
    // The kind is copied into the closure, so each function keeps its own value after the loop has
    // moved on. The suffix 2 or 3 makes a separate name for each longer parameter list.
    for (const TRead& read : reads)
        AEngine.AddFunction(read.Declaration,
                            [kind = read.Kind](TScriptCall& call) { return ScriptBindingsRead(kind, call); });
}

void RegisterScriptColorFunctions(TScriptEngine& AEngine)
{
    // Alpha comes first. The casts keep the low eight bits of each argument, so 255 is the largest
    // value that arrives unchanged and 256 becomes 0.
    AEngine.AddFunction(u"function ARGBToColor(const A, R, G, B: Byte): Variant;", [](TScriptCall& c) {
        return Variant(AlphaColorFromARGB(Byte(c[0].AsInteger()), Byte(c[1].AsInteger()), Byte(c[2].AsInteger()),
                                          Byte(c[3].AsInteger())));
    });
    // Shared by the versions with and without an alpha parameter; the caller decides the alpha,
    // and the shorter version passes 255 for an opaque colour.
    auto hsl = [](TScriptCall& c, Byte AAlpha) {
        Byte r, g, b;
        TNUXColorSpaceConverter::HSLtoRGB(Single(c[0].AsDouble()), Single(c[1].AsDouble()), Single(c[2].AsDouble()),
                                          r, g, b);
        return Variant(AlphaColorFromARGB(AAlpha, r, g, b));
    };
    auto hsv = [](TScriptCall& c, Byte AAlpha) {
        Byte r, g, b;
        TNUXColorSpaceConverter::HSVtoRGB(Single(c[0].AsDouble()), Single(c[1].AsDouble()), Single(c[2].AsDouble()),
                                          r, g, b);
        return Variant(AlphaColorFromARGB(AAlpha, r, g, b));
    };
    // The helper is captured by value because the registered closure is called long after this
    // function, and with it the local variable, has ended.
    AEngine.AddFunction(u"function HSLToColor(const H, S, L: Single): Variant;",
                        [hsl](TScriptCall& c) { return hsl(c, 255); });
    AEngine.AddFunction(u"function HSLToColorA(const H, S, L: Single; Alpha: Byte): Variant;",
                        [hsl](TScriptCall& c) { return hsl(c, Byte(c[3].AsInteger())); });
    AEngine.AddFunction(u"function HSVToColor(const H, S, V: Single): Variant;",
                        [hsv](TScriptCall& c) { return hsv(c, 255); });
    AEngine.AddFunction(u"function HSVToColorA(const H, S, V: Single; Alpha: Byte): Variant;",
                        [hsv](TScriptCall& c) { return hsv(c, Byte(c[3].AsInteger())); });
    AEngine.AddFunction(u"function StringToColor(const S: string): Variant;",
                        [](TScriptCall& c) { return Variant(ScriptStringToColor(c[0].AsString())); });
    AEngine.AddFunction(u"procedure ColorToARGB(const Color: Variant; var A, R, G, B: Byte);", [](TScriptCall& c) {
        Byte a, r, g, b;
        ScriptColorBytes(c[0], a, r, g, b);
        // Writing to an argument slot is how a var parameter gets its result. Slot 0 holds the
        // colour, so the results start at slot 1 in the order of the declaration.
        c[1] = a;
        c[2] = r;
        c[3] = g;
        c[4] = b;
        return Variant();
    });
    // H, S, L (or V) into the first three var parameters, alpha into the
    // fourth when there is one.
    auto toSpace = [](TScriptCall& c, bool AHsv) {
        Byte a, r, g, b;
        ScriptColorBytes(c[0], a, r, g, b);
        Single x, y, z;
        if (AHsv)
            TNUXColorSpaceConverter::RGBtoHSV(r, g, b, x, y, z);
        else
            TNUXColorSpaceConverter::RGBtoHSL(r, g, b, x, y, z);
        c[1] = x;
        c[2] = y;
        c[3] = z;
        // ColorToHSL and ColorToHSV pass four arguments and have no slot 4; the versions ending in
        // A pass five. Testing the count lets both use this helper.
        if (c.Args.size() > 4)
            c[4] = a;
        return Variant();
    };
    AEngine.AddFunction(u"procedure ColorToHSL(const Color: Variant; var H, S, L: Single);",
                        [toSpace](TScriptCall& c) { return toSpace(c, false); });
    AEngine.AddFunction(u"procedure ColorToHSLA(const Color: Variant; var H, S, L: Single; var Alpha: Byte);",
                        [toSpace](TScriptCall& c) { return toSpace(c, false); });
    AEngine.AddFunction(u"procedure ColorToHSV(const Color: Variant; var H, S, V: Single);",
                        [toSpace](TScriptCall& c) { return toSpace(c, true); });
    AEngine.AddFunction(u"procedure ColorToHSVA(const Color: Variant; var H, S, V: Single; var Alpha: Byte);",
                        [toSpace](TScriptCall& c) { return toSpace(c, true); });
    AEngine.AddFunction(u"function ColorToString(const Color: Variant): string;",
                        [](TScriptCall& c) { return Variant(AlphaColorToString(c[0].AsCardinal())); });
}

void RegisterScriptFunctions(TScriptEngine& AEngine)
{
    AEngine.AddFunction(u"function Max(V1, V2: Variant): Variant;", [](TScriptCall& c) {
        // Both values are compared as Double and the result is a Double too, so integers lose
        // their type here and very large ones lose precision beyond 53 bits. Min works the same
        // way.
        const Double a = c[0].AsDouble(), b = c[1].AsDouble();
        return Variant(a > b ? a : b);
    });
    AEngine.AddFunction(u"function Min(V1, V2: Variant): Variant;", [](TScriptCall& c) {
        const Double a = c[0].AsDouble(), b = c[1].AsDouble();
        return Variant(a < b ? a : b);
    });
    AEngine.AddFunction(u"function Ord(V: Variant): Integer;", [](TScriptCall& c) { return ScriptOrd(c[0]); });
    // Computed in Double. A negative base with a fractional exponent gives NaN, as std::pow does.
    AEngine.AddFunction(u"function Power(Base, Exponent: Variant): Variant;",
                        [](TScriptCall& c) { return Variant(std::pow(c[0].AsDouble(), c[1].AsDouble())); });
    AEngine.AddFunction(u"function IsFadingEnabled: Boolean;",
                        [](TScriptCall&) { return Variant(PYXFadingEnabled()); });
    RegisterScriptColorFunctions(AEngine);
    AEngine.AddFunction(u"function FindResource(const Name: string): TComponent;", [](TScriptCall& c) {
        // Without a loaded theme, without an item of that name, or with an item that holds no
        // resource, the script gets Null.
        TPYXSkinTheme* theme = ScriptManager()->SkinTheme();
        TNUXResourceCollectionItem* item = theme ? theme->Items()->GetResource(c[0].AsString()) : nullptr;
        return ScriptObjectOrNull(item ? item->Resource() : nullptr);
    });
    // The theme is looked up anew in this call and in EndUpdateResources, so a script has to close
    // the update before the theme changes for the two to balance. Without a theme neither does
    // anything.
    AEngine.AddFunction(u"procedure BeginUpdateResources();", [](TScriptCall&) {
        if (TPYXSkinTheme* theme = ScriptManager()->SkinTheme())
            theme->Items()->BeginUpdate();
        return Variant();
    });
    AEngine.AddFunction(u"procedure EndUpdateResources();", [](TScriptCall&) {
        if (TPYXSkinTheme* theme = ScriptManager()->SkinTheme())
            theme->Items()->EndUpdate();
        return Variant();
    });
    AEngine.AddFunction(u"function FindObject(const Name: string): TComponent;",
                        [](TScriptCall& c) { return Variant(PYXScriptFindObject(c[0].AsString())); });
    AEngine.AddFunction(u"function Self: TComponent;",
                        [](TScriptCall& c) { return Variant(c.Engine.FindOwner()); });
    // This must remain the last function added before the parameter type is changed below, because
    // that line takes the back of the function list. Without a log procedure the message is
    // dropped.
    AEngine.AddFunction(u"procedure OutputDebugString(const Message: string);", [](TScriptCall& c) {
        if (SkinScriptLogProc)
            SkinScriptLogProc(ScriptOwnerPrefix(c.Engine) + (c[0].IsNull() ? u"NULL" : VarToStr(c[0])));
        return Variant();
    });
    // The declaration says string, yet any value arrives as given: numbers
    // become text and Null is logged as "NULL".
    AEngine.Functions().back()->Params[0].TypeName = u"Variant";
    // A stored value comes back as text, while the default is returned exactly as given. With a
    // default of 5 the script gets a number when the key is missing and the text "5" once 5 has
    // been stored.
    AEngine.AddFunction(u"function ConfigGet(Key: string; DefaultValue: Variant): Variant;", [](TScriptCall& c) {
        UnicodeString value;
        return ScriptManager()->CustomSettings()->GetValue(c[0].AsString(), value) ? Variant(value) : c[1];
    });
    AEngine.AddFunction(u"procedure ConfigSet(Key: string; Value: Variant);", [](TScriptCall& c) {
        // The value is stored as text, so its type is lost and ConfigGet cannot restore it.
        ScriptManager()->CustomSettings()->SetValue(c[0].AsString(), VarToStr(c[1]));
        return Variant();
    });
    RegisterScriptBindingReads(AEngine);
}

// --- Classes -----------------------------------------------------------------

Variant ScriptParentGet(TObject* AObject, std::span<const Variant>)
{
    // Objects that are not visual items and items at the top of a tree both read as Null, so
    // asking for a parent raises no error.
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(AObject);
    return item && item->GetParent() ? Variant(item->GetParent()) : Null();
}

// A scene given as the parent of a layout item means the scene's layout.
void ScriptParentSet(TObject* AObject, std::span<const Variant>, const Variant& AValue)
{
    // Anything but an object, Null included, counts as no parent.
    TObject* parent = AValue.VarType() == varObject ? AValue.AsObject() : nullptr;
    // An object of an unsuitable class casts to null, so the item is given no parent instead of
    // the wrong one. Objects that are neither controls nor layout items are left alone.
    if (auto* control = dynamic_cast<TPYXControl*>(AObject)) {
        control->SetParent(dynamic_cast<TPYXCustomVisualItem*>(parent));
    } else if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AObject)) {
        if (auto* scene = dynamic_cast<TPYXScene*>(parent))
            item->SetParent(scene->Layout());
        else
            item->SetParent(dynamic_cast<TPYXLayoutCustomItem*>(parent));
    }
}

// The result is null when the object is null or lacks the interface, so callers test the pointer
// and nothing else. While it lives, the smart pointer holds a reference to the interface.
template <class TInterface>
TComPtr<TInterface> ScriptInterfaceOf(TObject* AObject)
{
    TComPtr<TInterface> result;
    if (AObject)
        Supports(AObject, result);
    return result;
}

// The Get and Set closures capture AModule as a plain pointer, so the module has to outlive the
// engine's use of them.
void RegisterScriptComponentClass(TScriptEngine& AEngine, TPYXScriptBaseRttiModule* AModule)
{
    // Links, resources and bindings are persistent objects, not components,
    // yet scripts reach them all as TComponent.
    AEngine.AddClass(u"TComponent", u"TObject")
        .AddHostClass(u"TPersistent")
        .AddMethod(u"procedure BeginUpdate;",
                   [](TScriptCall& c) {
                       // Objects without the update lock are passed over silently, so a script may
                       // bracket changes to any object. Each call needs a matching EndUpdate on
                       // the same object.
                       if (auto lock = ScriptInterfaceOf<INUXUpdateLock>(c.Self))
                           lock->BeginUpdate();
                       return Variant();
                   })
        .AddMethod(u"procedure EndUpdate;",
                   [](TScriptCall& c) {
                       if (auto lock = ScriptInterfaceOf<INUXUpdateLock>(c.Self))
                           lock->EndUpdate();
                       return Variant();
                   })
        .AddMethod(u"procedure Execute;",
                   [](TScriptCall& c) {
                       // An event handler runs with the owner of the script as its argument. An
                       // action returns its own result even though the method is declared as a
                       // procedure. For other objects the call has no effect.
                       if (auto* handler = dynamic_cast<TPYXEventHandler*>(c.Self))
                           handler->Execute(c.Engine.FindOwner());
                       else if (auto* action = dynamic_cast<TBasicAction*>(c.Self))
                           return Variant(action->Execute());
                       return Variant();
                   })
        .AddMethod(u"function Get(const PropName: string): Variant;",
                   [AModule](TScriptCall& c) { return AModule->GetProperty(c.Self, c[0].AsString()); })
        .AddMethod(u"procedure Set(const PropName: string; const Value: Variant);",
                   [AModule](TScriptCall& c) {
                       AModule->SetProperty(c.Self, c[0].AsString(), c[1]);
                       return Variant();
                   })
        .AddProperty(u"Parent", u"TComponent", ScriptParentGet, ScriptParentSet);
}

TPYXBindings* ScriptBindingsOf(const TScriptCall& ACall)
{
    // Catches a call on a null or foreign object before the pointer is used, and raises the same
    // kind of error as a failed class cast in Delphi.
    auto* bindings = dynamic_cast<TPYXBindings*>(ACall.Self);
    if (!bindings)
        throw EInvalidCast(u"Invalid class typecast");
    return bindings;
}

Variant ScriptPinData(TScriptBindingKind AKind, const TScriptCall& ACall)
{
    TPYXBindings* bindings = ScriptBindingsOf(ACall);
    const UnicodeString pin = ACall[0].AsString();
    switch (AKind) {
    case TScriptBindingKind::Boolean: {
        // Left without a value on purpose of speed or not, it is read just when the call reports
        // success; a failed read gives Null instead, which keeps a missing pin apart from false.
        bool value;
        return bindings->DataGetAsBoolean(pin, value) ? Variant(value) : Null();
    }
    case TScriptBindingKind::Integer: {
        Integer value;
        return bindings->DataGetAsInteger(pin, value) ? Variant(value) : Null();
    }
    default: {
        UnicodeString value;
        return bindings->DataGetAsText(pin, value) ? Variant(value) : Null();
    }
    }
}

void RegisterScriptBindingsClass(TScriptEngine& AEngine)
{
    // Create makes a set with no owner, and Free hands it back through the engine instead of
    // deleting it here. The methods below take the target pin as the key of a link.
    AEngine.AddClass(u"TPYXBindings", u"TComponent")
        .AddConstructor(u"constructor Create;", [](TScriptCall&) { return Variant(New<TPYXBindings>(nullptr)); })
        .AddMethod(u"procedure Free;",
                   [](TScriptCall& c) {
                       c.Engine.FreeObject(c.Self);
                       return Variant();
                   })
        .AddMethod(u"procedure ExecuteAction(const PinName: string);",
                   [](TScriptCall& c) {
                       ScriptBindingsOf(c)->ActionExecute(c[0].AsString());
                       return Variant();
                   })
        .AddMethod(u"function LinkAdd(const PinName: string): TComponent;",
                   [](TScriptCall& c) {
                       TPYXBindingLink* link;
                       // Finds before it adds, so a second call with the same pin returns the
                       // existing link and this path makes no duplicates. A new link has just its
                       // target pin set; the script fills in the source and the rest through Set.
                       if (!ScriptBindingsOf(c)->LinkFind(c[0].AsString(), link)) {
                           link = ScriptBindingsOf(c)->LinkAdd();
                           link->SetTargetPin(c[0].AsString());
                       }
                       return Variant(link);
                   })
        .AddMethod(u"function LinkFind(const PinName: string): TComponent;",
                   [](TScriptCall& c) {
                       TPYXBindingLink* link;
                       // The test has to come first, as link has no value of its own before a
                       // successful search.
                       return ScriptBindingsOf(c)->LinkFind(c[0].AsString(), link) ? Variant(link) : Null();
                   })
        .AddMethod(u"procedure LinkDelete(const PinName: string);",
                   [](TScriptCall& c) {
                       TPYXBindingLink* link;
                       // Deleting a pin that has no link does nothing, so a script need not check
                       // first.
                       if (ScriptBindingsOf(c)->LinkFind(c[0].AsString(), link))
                           ScriptBindingsOf(c)->LinkDelete(link);
                       return Variant();
                   })
        .AddMethod(u"function GetDataAsBoolean(const PinName: string): Variant;",
                   [](TScriptCall& c) { return ScriptPinData(TScriptBindingKind::Boolean, c); })
        .AddMethod(u"function GetDataAsInteger(const PinName: string): Variant;",
                   [](TScriptCall& c) { return ScriptPinData(TScriptBindingKind::Integer, c); })
        .AddMethod(u"function GetDataAsText(const PinName: string): Variant;",
                   [](TScriptCall& c) { return ScriptPinData(TScriptBindingKind::Text, c); });
}

// Gains a module with each registration and drops none, which keeps the pointers captured by the
// engine's closures valid. Being local to the function, the list is created on first use and not
// in the uncertain order of global objects.
std::vector<TPYXObjectPtr<TPYXScriptRTTIModule>>& ScriptSkinApiModules()
{
    static std::vector<TPYXObjectPtr<TPYXScriptRTTIModule>> modules;
    return modules;
}

} // namespace

// --- Modules -----------------------------------------------------------------

TPYXScriptBaseRttiModule::TPYXScriptBaseRttiModule() : FGetters(ScriptDefaultGet), FSetters(ScriptDefaultSet)
{
    // By now both tables exist and hold their fallbacks, so the adapters can be added to them.
    RegisterAdapters();
}

void TPYXScriptBaseRttiModule::RegisterAdapters()
{
    // The key is the type information of the property, so a property declared as a plain integer
    // does not get the byte swap even if it holds a colour.
    FGetters.Add(TColorTypeInfo(), ScriptColorGet);
    FSetters.Add(TColorTypeInfo(), ScriptColorSet);
    FGetters.Add(TComponent::StaticClass()->ClassInfo(), ScriptComponentGet);
    FSetters.Add(TComponent::StaticClass()->ClassInfo(), ScriptComponentSet);
    FGetters.Add(TNUXResourceColor::StaticClass()->ClassInfo(), ScriptResourceColorGet);
    FSetters.Add(TNUXResourceColor::StaticClass()->ClassInfo(), ScriptResourceColorSet);
    FGetters.Add(TNUXResourceInteger::StaticClass()->ClassInfo(), ScriptResourceIntegerGet);
    FSetters.Add(TNUXResourceInteger::StaticClass()->ClassInfo(), ScriptResourceIntegerSet);
    // Registered for writing alone: alpha colours are read through the default getter, which
    // returns them unchanged.
    FSetters.Add(AlphaColorTypeInfo(), ScriptAlphaColorSet);
}

namespace {
// Changes AObject as well as finding the property. For the path "Font.Color" the caller's pointer
// ends at the Font object and the name left to look up is "Color".
const TPropInfo* ScriptResolveProperty(TObject*& AObject, const UnicodeString& APath)
{
    constexpr TMemberVisibilities visibility{mvPublic, mvPublished};
    UnicodeString name = APath;
    TRTTI::ResolvePath(AObject, name, visibility);
    const TPropInfo* prop = TRTTI::GetPropInfo(AObject, name, visibility);
    // The message quotes the full path, not the shortened name, so the script's author can
    // recognise it.
    if (!prop)
        throw EPropertyError(u"Property " + APath + u" does not exist");
    return prop;
}
} // namespace

Variant TPYXScriptBaseRttiModule::GetProperty(TObject* AObject, const UnicodeString& APath) const
{
    // Must run before AObject is used, because it moves the pointer to the object that holds the
    // property. The getter then gets that object, not always the one the caller passed.
    const TPropInfo* prop = ScriptResolveProperty(AObject, APath);
    Variant value;
    FGetters.Get(prop)(AObject, prop, value);
    return value;
}

void TPYXScriptBaseRttiModule::SetProperty(TObject* AObject, const UnicodeString& APath, const Variant& AValue) const
{
    const TPropInfo* prop = ScriptResolveProperty(AObject, APath);
    // Whether a read-only property is refused is up to the chosen setter; there is no check at
    // this level.
    FSetters.Get(prop)(AObject, prop, AValue);
}

// The base constructor has already filled the adapter tables here, so Get and Set are ready before
// a script can call them.
TPYXScriptRTTIModule::TPYXScriptRTTIModule(TScriptEngine& AEngine)
{
    RegisterScriptFunctions(AEngine);
    // Comes before the bindings class, which names TComponent as its ancestor.
    RegisterScriptComponentClass(AEngine, this);
    RegisterScriptBindingsClass(AEngine);
}

void PYXScriptRegisterSkinApi(TScriptEngine& AEngine)
{
    // Called once for each engine that needs the skin functions; the new module goes straight into
    // the static list, which owns it from then on.
    ScriptSkinApiModules().emplace_back(New<TPYXScriptRTTIModule>(AEngine));
}

TObject* PYXScriptFindObject(const UnicodeString& AName)
{
    // Ends the search early, so an empty text assigned to a component property means no object.
    if (AName.empty())
        return nullptr;
    // Components are searched before layout items, so when both have the same name the script gets
    // the component.
    if (TComponent* component = ScriptManager()->FindComponent(AName))
        return component;
    TPYXLayoutCustomItem* item = nullptr;
    // The pointer is used just when the search reports a hit; otherwise the caller gets null and
    // has to allow for it.
    return ScriptManager()->FindLayoutItem(AName, item) ? item : nullptr;
}
