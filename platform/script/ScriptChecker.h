#pragma once
// Turns a program tree into a runnable program, checking every item: its
// kind, its number of children and their kinds, names (declared before use,
// not declared twice), types of assignments and arguments, the number of
// arguments, and where break, continue, exit and raise may stand. The same
// check serves parsed and loaded trees. Raises EFastScriptCompileError at the
// first fault.
#include <memory>

#include "platform/script/ScriptNodes.h"

std::unique_ptr<TScriptProgram> CheckScriptProgram(TScriptItem tree, TScriptEngine& engine);

// The type a registered declaration names: built-in, a registered class, or
// "array of T".
const TScriptType* ScriptHostType(const TScriptEngine& engine, const UnicodeString& name,
                                  std::vector<std::unique_ptr<TScriptType>>& owned);
