#pragma once
// A form that wants the topmost band or not as a test says, without asking
// for a refresh (as a form does whose owner turns into a toolbar).
#include "version3/Controls/NUX.Forms.h"

namespace v3 {

class TWishForm : public TNUXForm {
public:
    using TNUXForm::TNUXForm;
    bool Wish = false;
    bool IsStayOnTop() override { return Wish; }
};

} // namespace v3
