#pragma once
// The program tree: what the parser makes of a source text and what the
// checker turns into a runnable program. Each item has a kind (Name), one
// attribute (Text) and children; stored trees hold only these three, so a
// loaded tree is checked exactly as a parsed one. Line and Column are where
// the item began in the source (0 in loaded trees).
#include <vector>

#include "platform/rtl/System.h"

struct TScriptItem {
    UnicodeString Name;
    UnicodeString Text;
    std::vector<TScriptItem> Children;
    Integer Line = 0;
    Integer Column = 0;

    TScriptItem& Add(TScriptItem child)
    {
        Children.push_back(std::move(child));
        return Children.back();
    }
};

// How deep items may nest (expressions and statements together), in the
// parser, in the checker and in loaded trees: the interpreter walks the tree
// recursively.
inline constexpr Integer ScriptMaxNesting = 96;
