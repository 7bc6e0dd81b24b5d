#include "version3/Services/Playlists/NUX.Expressions.FormatString.h"

#include <memory>

#include "Common/Common.SameUnits.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXFormatStringConcatenateFunction)
IMPLEMENT_CLASS(TNUXFormatStringFunction)
IMPLEMENT_CLASS(TNUXFormatStringMacroEvalFunction)
IMPLEMENT_CLASS(TNUXFormatStringCompiler)
IMPLEMENT_CLASS(TNUXFormatString)

namespace {
constexpr Byte FormatStringCacheSize = 10;

struct TFreeObject {
    void operator()(TObject* AObject) const { Free(AObject); }
};
using TElementPtr = std::unique_ptr<TNUXExpressionElement, TFreeObject>;

void AppendPartText(TNUXExpressionElement* APart, UnicodeString& AText);

// A value's text as VarToStr gives it, a held text appended where it lies.
void AppendValueText(const Variant& AValue, UnicodeString& AText)
{
    if (const UnicodeString* text = AValue.StringIf())
        AText += *text;
    else
        AText += VarToStr(AValue);
}

// AUse given a buffer kept for the next call, cleared; a call meanwhile
// (a macro that evaluates a template) finds it in use and gets its own.
template <class TUse>
auto WithSpareText(TUse AUse)
{
    static thread_local UnicodeString spare;
    static thread_local bool spareInUse = false;
    if (spareInUse) {
        UnicodeString text;
        return AUse(text);
    }
    struct TSpareRelease {
        ~TSpareRelease() { spareInUse = false; }
    } release;
    spareInUse = true;
    spare.clear();
    return AUse(spare);
}

bool IsTrue(const Variant& AValue)
{
    switch (AValue.VarType()) {
    case varUString: return !AValue.StringIf()->empty();
    case varEmpty:
    case varNull: return false;
    case varBoolean: return AValue.AsBoolean();
    case varDouble: return AValue.AsDouble() != 0;
    default: return AValue.AsInt64() != 0;
    }
}

// The element kinds tell without a virtual call: this runs for every part
// of every text.
TNUXFormatStringPartKind PartKindOf(TNUXExpressionElement* APart)
{
    switch (APart->Kind()) {
    case eekFormatStringCall: return static_cast<TNUXFormatStringFunction*>(APart)->CallKind();
    case eekConstant:
        return static_cast<TNUXExpressionElementConstant*>(APart)->Value().StringIf() ? fpkText : fpkValue;
    case eekFormatStringParts: return fpkParts;
    default: return fpkValue;
    }
}

const TNUXFormatStringMacroEvalFunction* MacroOf(TNUXExpressionElement* APart)
{
    return static_cast<const TNUXFormatStringMacroEvalFunction*>(
        static_cast<TNUXFormatStringFunction*>(APart)->EvalFunction());
}

bool PartIsTrue(TNUXExpressionElement* APart)
{
    // A macro's value is its text: true when not empty.
    if (PartKindOf(APart) == fpkMacro) {
        return WithSpareText([&](UnicodeString& AText) {
            MacroOf(APart)->AppendText(AText);
            return !AText.empty();
        });
    }
    Variant value;
    APart->Evaluate(value);
    return IsTrue(value);
}

// IF's condition; any error there chooses the else branch.
bool ConditionOf(TNUXExpressionElements* P)
{
    try {
        return PartIsTrue(P->Items(0));
    } catch (const Exception&) {
        return false;
    }
}

void DoIF(TObject*, TNUXExpressionElements* P, Variant& R) { P->Items(ConditionOf(P) ? 1 : 2)->Evaluate(R); }

void AppendPartsText(TNUXFormatStringConcatenateFunction* AParts, UnicodeString& AText);

// Appends a part's text by its kind; only a part of kind fpkValue goes
// through a variant.
void AppendPartText(TNUXExpressionElement* APart, TNUXFormatStringPartKind AKind, UnicodeString& AText)
{
    switch (AKind) {
    case fpkText: AText += *static_cast<TNUXExpressionElementConstant*>(APart)->Value().StringIf(); return;
    case fpkParts: AppendPartsText(static_cast<TNUXFormatStringConcatenateFunction*>(APart), AText); return;
    case fpkMacro: MacroOf(APart)->AppendText(AText); return;
    case fpkIF: {
        TNUXExpressionElements* P = static_cast<TNUXFormatStringFunction*>(APart)->Params();
        TNUXExpressionElement* branch = P->Items(ConditionOf(P) ? 1 : 2);
        AppendPartText(branch, PartKindOf(branch), AText);
        return;
    }
    case fpkValue: break;
    }
    Variant value;
    APart->Evaluate(value);
    AppendValueText(value, AText);
}

void AppendPartText(TNUXExpressionElement* APart, UnicodeString& AText)
{
    AppendPartText(APart, PartKindOf(APart), AText);
}

void AppendPartsText(TNUXFormatStringConcatenateFunction* AParts, UnicodeString& AText)
{
    TNUXExpressionElements* parts = AParts->Parts();
    for (Integer i = 0; i < parts->Count(); ++i)
        AppendPartText(parts->Items(i), AParts->PartKind(i), AText);
}

UnicodeString TextOf(TNUXExpressionElements* P, Integer AIndex)
{
    UnicodeString text;
    AppendPartText(P->Items(AIndex), text);
    return text;
}

// Arguments are texts; where a number is needed, one that is none reads as 0.
Integer IntegerOf(TNUXExpressionElements* P, Integer AIndex)
{
    Integer value;
    return TryStrToInt(WideTrim(TextOf(P, AIndex)), value) ? value : 0;
}

void DoCaps(TObject*, TNUXExpressionElements* P, Variant& R) { R = WideCapitalize(TextOf(P, 0)); }
void DoLow(TObject*, TNUXExpressionElements* P, Variant& R) { R = WideLowerCase(TextOf(P, 0)); }
void DoUp(TObject*, TNUXExpressionElements* P, Variant& R) { R = WideUpperCase(TextOf(P, 0)); }

void DoChar(TObject*, TNUXExpressionElements* P, Variant& R)
{
    R = UnicodeString(1, char16_t(Cardinal(IntegerOf(P, 0)) & 0xFFFF));
}

void DoLength(TObject*, TNUXExpressionElements* P, Variant& R) { R = Integer(TextOf(P, 0).size()); }

// The branch the comparison of the first two arguments chooses; any error
// there chooses the else branch.
template <bool (*Chooses)(TVariantRelationship)>
void DoCompare(TObject*, TNUXExpressionElements* P, Variant& R)
{
    bool chosen;
    try {
        chosen = Chooses(VarCompareValue(P->Value(0), P->Value(1)));
    } catch (const Exception&) {
        chosen = false;
    }
    P->Items(chosen ? 2 : 3)->Evaluate(R);
}
bool IsEqual(TVariantRelationship A) { return A == vrEqual; }
bool IsGreater(TVariantRelationship A) { return A == vrGreaterThan; }
bool IsGreaterOrEqual(TVariantRelationship A) { return A == vrGreaterThan || A == vrEqual; }

void DoReplace(TObject*, TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString text = TextOf(P, 0);
    const UnicodeString old = TextOf(P, 1);
    // An empty old text is found nowhere.
    if (old.empty()) {
        R = text;
        return;
    }
    const UnicodeString replacement = TextOf(P, 2);
    UnicodeString result;
    size_t from = 0;
    for (size_t at; (at = text.find(old, from)) != UnicodeString::npos; from = at + old.size())
        result.append(text, from, at - from).append(replacement);
    R = result.append(text, from);
}

void DoStrCopy(TObject*, TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString text = TextOf(P, 0);
    const Int64 from = std::max<Int64>(IntegerOf(P, 1), 1) - 1;
    const Int64 count = IntegerOf(P, 2);
    R = count <= 0 || from >= Int64(text.size()) ? UnicodeString() : text.substr(size_t(from), size_t(count));
}

void DoStrPos(TObject*, TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString sub = TextOf(P, 0);
    const size_t at = sub.empty() ? UnicodeString::npos : TextOf(P, 1).find(sub);
    R = at == UnicodeString::npos ? 0 : Integer(at + 1);
}
} // namespace

// --- Elements -------------------------------------------------------------------------------

void TNUXFormatStringConcatenateFunction::Evaluate(Variant& AResult)
{
    UnicodeString text;
    AppendPartsText(this, text);
    AResult = std::move(text);
}

void TNUXFormatStringConcatenateFunction::AddPart(TNUXExpressionElement* APart)
{
    FParts.Add(APart);
    FKinds.push_back(PartKindOf(APart));
}

void TNUXFormatStringConcatenateFunction::ToString(UnicodeString& AResult) const
{
    AResult.clear();
    UnicodeString part;
    for (Integer i = 0; i < FParts.Count(); ++i) {
        FParts.Items(i)->ToString(part);
        AResult += part;
    }
}

TNUXFormatStringFunction::TNUXFormatStringFunction(TNUXExpressionEvalFunction* AEntry,
                                                   const TNUXFormatString* AOwner)
    : TNUXExpressionElementFunction(AEntry, eekFormatStringCall), FOwner(AOwner)
{
}

TNUXFormatStringPartKind TNUXFormatStringFunction::CallKind() const
{
    const TNUXExpressionEvalFunction* entry = EvalFunction();
    return entry->Kind() == efkFormatStringMacro ? fpkMacro : entry->EvalProc() == &DoIF ? fpkIF : fpkValue;
}

void TNUXFormatStringFunction::ToString(UnicodeString& AResult) const
{
    AResult = FOwner->MacroChar + EvalFunction()->Name();
    if (Params()->Count() > 0)
        AResult += u"(" + Params()->Text() + u")";
    else if (FOwner->MacroClosingRequired)
        AResult += FOwner->MacroChar;
}

TNUXFormatStringMacroEvalFunction::TNUXFormatStringMacroEvalFunction(UnicodeString AName,
                                                                     TNUXFormatStringMacroProc AMacroProc,
                                                                     TObject* AData)
    : TNUXExpressionEvalFunction(std::move(AName), &Evaluate, nullptr, 0, false), FMacroProc(AMacroProc), FData(AData)
{
    // The evaluation reaches the entry through its object.
    FEvalObject = this;
    FKind = efkFormatStringMacro;
}

void TNUXFormatStringMacroEvalFunction::Evaluate(TObject* AEvalObject, TNUXExpressionElements*, Variant& AResult)
{
    UnicodeString text;
    static_cast<TNUXFormatStringMacroEvalFunction*>(AEvalObject)->AppendText(text);
    AResult = std::move(text);
}

// --- Compiler -------------------------------------------------------------------------------

UnicodeString TNUXFormatStringCompiler::DelimitersFor(char16_t AMacroChar)
{
    UnicodeString delimiters(TNUXCustomExpressionCompiler::Delimiters());
    std::erase(delimiters, u'_');
    if (delimiters.find(AMacroChar) == UnicodeString::npos)
        delimiters += AMacroChar;
    return delimiters;
}

TNUXFormatStringCompiler::TNUXFormatStringCompiler(TNUXFormatString* AOwner)
    : TNUXCustomExpressionCompiler(AOwner, DelimitersFor(AOwner->MacroChar), u"", Spaces()), FFormatString(AOwner)
{
    QuotedTextAsSingleToken = false;
    SkipSpaces = false;
}

TNUXExpressionElement* TNUXFormatStringCompiler::CompileTokens()
{
    try {
        while (GetToken(FToken)) {
            if (FToken.TokenType == ttDelimiter && *FToken.Data == FFormatString->MacroChar && ScanCount() > 0 &&
                !IsDelimiter(*Scan()) && !IsSpace(*Scan()))
                CompileCall();
            else
                AddText(FToken.ToString());
        }
    } catch (const ENUXExpressionCompiler&) {
        // An argument's error goes up to the template that holds it, which
        // keeps what it compiled before.
        if (FFormatString->ShowErrors || Nesting() > 0)
            throw;
    }
    return TakeParts();
}

void TNUXFormatStringCompiler::CompileCall()
{
    GetToken(FToken);
    TNUXExpressionEvalFunction* entry = Owner()->Functions()->FindByName(FToken.ToString());
    if (!entry)
        RaiseError(u"Syntax Error: Unknown function");
    if (FFormatString->MacroClosingRequired && (ScanCount() <= 0 || *Scan() != u'(')) {
        if (ScanCount() <= 0 || *Scan() != FFormatString->MacroChar)
            RaiseError(u"Syntax Error: macro closing tag is missing");
        MoveToNextSymbol();
    }
    ProcessFunction(entry);
}

// Literal text next to literal text joins it: the template's value and text
// stay the same, with fewer parts to walk.
void TNUXFormatStringCompiler::AddText(const UnicodeString& AText)
{
    TNUXExpressionFastStack<TNUXExpressionElement>* elements = Elements();
    if (elements->Count() > 0 && elements->Peek()->ClassType() == TNUXExpressionElementConstant::StaticClass()) {
        TElementPtr last(elements->Pop());
        UnicodeString text = VarToStr(static_cast<TNUXExpressionElementConstant*>(last.get())->Value());
        PushElement(New<TNUXExpressionElementConstant>(text + AText));
        return;
    }
    PushElement(New<TNUXExpressionElementConstant>(AText));
}

TNUXExpressionElement* TNUXFormatStringCompiler::TakeParts()
{
    TNUXExpressionFastStack<TNUXExpressionElement>* elements = Elements();
    if (elements->Count() <= 1)
        return elements->Count() == 1 ? elements->Pop() : nullptr;
    std::vector<TNUXExpressionElement*> parts(size_t(elements->Count()));
    for (size_t i = parts.size(); i-- > 0;)
        parts[i] = elements->Pop();
    TElementPtr concatenation(New<TNUXFormatStringConcatenateFunction>());
    for (TNUXExpressionElement* part : parts)
        static_cast<TNUXFormatStringConcatenateFunction*>(concatenation.get())->AddPart(part);
    return concatenation.release();
}

TNUXExpressionElementFunction* TNUXFormatStringCompiler::CreateFunctionElement(TNUXExpressionEvalFunction* AEntry)
{
    return New<TNUXFormatStringFunction>(AEntry, FFormatString);
}

// --- Format string --------------------------------------------------------------------------

TNUXFormatString::TNUXFormatString() { SetCacheSize(FormatStringCacheSize); }

void TNUXFormatString::AfterConstruction()
{
    TNUXCustomExpression::AfterConstruction();
    RegisterFunctions();
}

TNUXCustomExpressionCompiler* TNUXFormatString::CreateCompiler() { return New<TNUXFormatStringCompiler>(this); }

void TNUXFormatString::Compile(const UnicodeString& ATemplate)
{
    if (FHasTemplate && SameUnits(ATemplate, CurrentText()))
        return;
    FHasTemplate = false;
    try {
        TNUXCustomExpression::Compile(ATemplate, false);
    } catch (const ENUXExpressionCompiler&) {
        // The engine's length limit refuses before any part is read.
        if (ShowErrors)
            throw;
    }
    FHasTemplate = true;
}

void TNUXFormatString::Evaluate(const UnicodeString& ATemplate, Variant& AResult)
{
    Compile(ATemplate);
    if (Current())
        Current()->Evaluate(AResult);
    else
        AResult = CurrentText();
}

void TNUXFormatString::AppendText(UnicodeString& AText)
{
    TNUXExpressionElement* tree = Current();
    if (!tree) {
        AText += CurrentText();
        return;
    }
    AppendPartText(tree, AText);
}

UnicodeString TNUXFormatString::ToString() const
{
    return Current() ? TNUXCustomExpression::ToString() : CurrentText();
}

void TNUXFormatString::RegisterMacro(const UnicodeString& AName, TNUXFormatStringMacroProc AMacroProc, TObject* AData)
{
    Functions()->Add(CreateMacro(AName, AMacroProc, AData));
}

TNUXExpressionEvalFunction* TNUXFormatString::CreateMacro(const UnicodeString& AName,
                                                          TNUXFormatStringMacroProc AMacroProc, TObject* AData)
{
    return New<TNUXFormatStringMacroEvalFunction>(AName, AMacroProc, AData);
}

void TNUXFormatString::RegisterFunctions()
{
    const struct {
        const char16_t* Name;
        Integer ParamCount;
        TNUXExpressionEvalProc Proc;
    } functions[] = {
        {u"Caps", 1, &DoCaps},
        {u"Char", 1, &DoChar},
        {u"IF", 3, &DoIF},
        {u"IFEqual", 4, &DoCompare<IsEqual>},
        {u"IFGreater", 4, &DoCompare<IsGreater>},
        {u"IFGreaterOrEqual", 4, &DoCompare<IsGreaterOrEqual>},
        {u"Length", 1, &DoLength},
        {u"Low", 1, &DoLow},
        {u"Replace", 3, &DoReplace},
        {u"StrCopy", 3, &DoStrCopy},
        {u"StrPos", 2, &DoStrPos},
        {u"Up", 1, &DoUp},
    };
    for (const auto& f : functions)
        RegisterFunction(f.Name, f.ParamCount, true, f.Proc, this);
}

} // namespace v3
