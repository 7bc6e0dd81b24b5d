#pragma once
// The types of the script language as the checker and the interpreter see
// them. Scalars are held in Variants; records, arrays and sets are aggregates
// (ScriptValues.h) held in Variants as counted interfaces.
#include <vector>

#include "platform/rtl/System.h"

class TScriptClass;

enum class TScriptKind {
    Variant, Integer, Int64, Byte, Word, Cardinal, Single, Double, Boolean, Char, String,
    Class, Record, Array, DynArray, Set, Nil
};

struct TScriptType {
    struct TField {
        UnicodeString Name;
        const TScriptType* Type;
    };
    TScriptKind Kind = TScriptKind::Variant;
    UnicodeString Name;
    const TScriptClass* Class = nullptr; // Class
    std::vector<TField> Fields;          // Record
    Int64 Low = 0, High = -1;            // Array
    const TScriptType* Element = nullptr; // Array, DynArray, Set

    bool IsOrdinal() const
    {
        switch (Kind) {
        case TScriptKind::Integer: case TScriptKind::Int64: case TScriptKind::Byte: case TScriptKind::Word:
        case TScriptKind::Cardinal: case TScriptKind::Boolean: case TScriptKind::Char: return true;
        default: return false;
        }
    }
    bool IsNumber() const { return IsOrdinal() || Kind == TScriptKind::Single || Kind == TScriptKind::Double; }
    bool IsAggregate() const
    {
        return Kind == TScriptKind::Record || Kind == TScriptKind::Array || Kind == TScriptKind::DynArray ||
               Kind == TScriptKind::Set;
    }
    Integer FieldIndex(std::u16string_view name) const;
};

// The built-in types by name (case-insensitive): Integer, Int64, Byte, Word,
// Cardinal, Single, Double, Extended, Real, Boolean, Char, string, Variant,
// Pointer (as Variant); nullptr for others.
const TScriptType* FindBuiltinScriptType(std::u16string_view name);
// The names above, for the editor's completion.
std::vector<UnicodeString> BuiltinScriptTypeNames();
const TScriptType& ScriptVariantType();
const TScriptType& ScriptNilType();
