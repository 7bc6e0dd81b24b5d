#pragma once
// The text XML form of a program tree: one element per item, named by the
// item's kind, with its text in the attribute "text" and its children as
// child elements:
//
//     <?xml version="1.0" encoding="utf-8"?>
//     <program text=""><block text=""><call text="">...</call></block></program>
//
// The reader takes only this form (no other attributes, no text between
// elements, no DTD), walks without recursion and bounds the nesting; what it
// reads is then checked as any tree is (TScriptEngine::LoadProgram).
#include <string_view>

#include "platform/script/ScriptItem.h"

UnicodeString ScriptTreeToXml(const TScriptItem& root);
// Raises EFastScriptCompileError "Invalid script XML: ..." at the line and
// column of the fault.
TScriptItem ScriptTreeFromXml(std::u16string_view xml);
