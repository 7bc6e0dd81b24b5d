#pragma once
// The operator stack of both generations' expression compilers, which turn
// infix operators into postfix order; a nil entry on the stack marks an open
// bracket.
#include <vector>

#include "platform/rtl/Types.h"

// Before AEntry goes on AStack: the operators above the innermost open
// bracket that bind at least as tightly as AEntry (more tightly when AEntry
// is right-associative) go to AApply, top first. APriority reads an entry's
// priority.
template <class TStack, class TEntry, class TPriority, class TApply>
void PopBindingOperators(TStack& AStack, TEntry* AEntry, bool ARightAssociative, const TPriority& APriority,
                         const TApply& AApply)
{
    while (AStack.Count() > 0) {
        TEntry* top = AStack.Peek();
        if (!top)
            break;
        const bool pops =
            ARightAssociative ? APriority(top) > APriority(AEntry) : APriority(top) >= APriority(AEntry);
        if (!pops)
            break;
        AApply(AStack.Pop());
    }
}

// The top ACount elements of AOutput to AAdd, in the order they were pushed
// (an operator's operands).
template <class TStack, class TAdd>
void PopOperands(TStack& AOutput, Integer ACount, const TAdd& AAdd)
{
    using TElement = decltype(AOutput.Pop());
    std::vector<TElement> operands(static_cast<size_t>(ACount));
    for (Integer i = ACount - 1; i >= 0; --i)
        operands[size_t(i)] = AOutput.Pop();
    for (TElement operand : operands)
        AAdd(operand);
}
