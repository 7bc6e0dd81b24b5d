/*
 * Builds an action that AOwner owns and frees, and enters it in the list; without AExecute its
 * execute handler is left unset.
 */
#include "Common/Common.FormActions.h"

TAction* NewListedAction(TComponent* AOwner, TActionList* AList, const char16_t* AName, const char16_t* ACaption,
                         TShortCut AShortCut, const TNotifyEvent& AExecute)
{
    auto* action = New<TAction>(AOwner);
    action->SetName(AName);
    action->SetCaption(ACaption);
    action->SetShortCut(AShortCut);
    action->SetActionList(AList);
    if (AExecute)
        action->SetOnExecute(AExecute);
    return action;
}
