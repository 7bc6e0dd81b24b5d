#pragma once
// Parses a source text of the script language into a program tree
// (ScriptItem.h). The parser checks only the syntax; names, types and arity
// are the checker's (ScriptChecker.h), so that a stored tree is checked as
// strictly as a parsed one.
//
// Items (kind: text; children):
//   program: ; declarations..., block
//   const: name; value expression          var: name; type        type: name; type
//   routine: name; params, result type or none, decls, block or forward
//   params: ; value|const|var items (text = name; child = type)
//   types: typeref (text = name), array (low, high, element), dynarray (element),
//          record (field items: text = name; child = type), set (element type)
//   statements: block, assign (target, value), call (expression), if (condition,
//          then, [else]), case (selector, branch (labels, statement)..., [else
//          (block)]), labels (values or range (low, high)), for: to|downto (name,
//          from, to, statement), while (condition, statement), repeat (block,
//          condition), break, continue, exit ([value]), try (block, except
//          (on (text = variable; typeref, statement)..., [else (block)]) or
//          finally (block)), raise ([object]), with (objects..., statement), empty
//   expressions: int, real, str (text = the value), nil, name, member (text =
//          member; object), index (base, indexes...), callx (callee, arguments...),
//          binop (text = operator; left, right), unop (text = operator; operand),
//          setcons (elements or range (low, high))
#include <string_view>

#include "platform/script/ScriptItem.h"

TScriptItem ParseScript(std::u16string_view source);

// A routine heading as functions and methods are registered:
// "function Max(V1, V2: Variant): Variant;". The routine item without body.
TScriptItem ParseScriptDeclaration(std::u16string_view declaration);

// How deep the tree nests; items deeper than ScriptMaxNesting raise
// EFastScriptCompileError at the first such item. Walks without recursion.
void CheckScriptNesting(const TScriptItem& root);
