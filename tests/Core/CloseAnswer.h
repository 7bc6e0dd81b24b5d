#pragma once
// Answers the main form's close query as told and counts the questions.
#include "platform/classes/Object.h"

struct TCloseAnswer {
    bool Allow = false;
    int Asked = 0;
    void Query(TObject*, bool& canClose)
    {
        ++Asked;
        canClose = Allow;
    }
};
