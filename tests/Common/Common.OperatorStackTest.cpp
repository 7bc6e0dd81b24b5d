/*
 * Drives the two operator stack steps with a small infix compiler whose output is a fully
 * bracketed string, so the brackets show the tree that was built. Digits go to the output stack;
 * an operator first lets PopBindingOperators apply the waiting ones that bind before it, then
 * waits itself. Whatever is still waiting at the end is applied from the top down.
 */
#include "Common/Common.OperatorStack.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct TOp {
    char Symbol;
    Integer Priority;
    bool Right;
};

template <class T>
struct TStack {
    std::vector<T> Items;
    Integer Count() const { return Integer(Items.size()); }
    T Peek() const { return Items.back(); }
    T Pop()
    {
        T top = Items.back();
        Items.pop_back();
        return top;
    }
    void Push(T AItem) { Items.push_back(AItem); }
};

// Infix digits and operators to a bracketed tree, through the two steps as
// the compilers take them; a nil entry is the open bracket.
std::string Compile(const std::string& AText)
{
    static TOp ops[] = {{'-', 1, false}, {'*', 2, false}, {'^', 3, true}};
    TStack<TOp*> operators;
    TStack<std::string*> output;
    std::vector<std::string> nodes;
    // The output stack holds pointers into nodes, which a reallocation would leave dangling. Each
    // digit and each operator adds one node, so a text may need at most 64.
    nodes.reserve(64);
    auto apply = [&](TOp* AOp) {
        std::vector<std::string> operands;
        // The operands arrive left one first, although the right one is on top of the stack.
        PopOperands(output, 2, [&](std::string* AOperand) { operands.push_back(*AOperand); });
        nodes.push_back("(" + operands[0] + AOp->Symbol + operands[1] + ")");
        output.Push(&nodes.back());
    };
    for (char c : AText) {
        if (c == '(')
            operators.Push(nullptr);
        else if (c == ')') {
            // Popping the nil entry ends the loop and removes the open bracket in the same step.
            while (TOp* op = operators.Pop())
                apply(op);
        } else if (isdigit(static_cast<unsigned char>(c))) {
            nodes.push_back(std::string(1, c));
            output.Push(&nodes.back());
        } else
            for (TOp& op : ops)
                if (op.Symbol == c) {
                    // At equal priority a left-associative operator applies the waiting one first,
                    // as in 1-2-3, while ^ leaves it waiting. The priority function dereferences
                    // its argument, so the search has to stop at a nil entry before calling it.
                    PopBindingOperators(operators, &op, op.Right, [](TOp* A) { return A->Priority; }, apply);
                    operators.Push(&op);
                }
    }
    while (operators.Count() > 0)
        apply(operators.Pop());
    return *output.Pop();
}

TEST(CommonOperatorStackTest, PriorityAssociativityAndBracketsGiveTheTree)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1-2-3", "((1-2)-3)"},   {"1-2*3", "(1-(2*3))"}, {"1*2-3", "((1*2)-3)"},
        {"1^2^3", "(1^(2^3))"},   {"(1-2)*3", "((1-2)*3)"}, {"1*(2-3)^4", "(1*((2-3)^4))"},
    };
    for (const auto& [text, tree] : cases)
        EXPECT_EQ(Compile(text), tree) << text;
}

} // namespace
