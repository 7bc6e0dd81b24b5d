#pragma once
// The editors' main forms make their commands alike: an action owned by the
// form, in the form's action list.
#include "platform/vcl/ActnList.h"

// A named action of AOwner in AList with its caption and shortcut (0 none);
// AExecute, when assigned, runs it.
TAction* NewListedAction(TComponent* AOwner, TActionList* AList, const char16_t* AName, const char16_t* ACaption,
                         TShortCut AShortCut, const TNotifyEvent& AExecute);
