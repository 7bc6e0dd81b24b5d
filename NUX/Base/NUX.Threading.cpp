#include "NUX/Base/NUX.Threading.h"

IMPLEMENT_CLASS(TNUXCriticalSection)

void CheckIsMainThread()
{
    if (!IsMainThread())
        throw Exception(SMustBeCalledFromMainThread);
}

void TNUXCriticalSection::RaiseNotOwned() { throw EInvalidOperation(SSectionNotOwned); }

void TNUXCriticalSection::RaiseRecursionCount() { throw EInvalidOperation(SRecursionCountBelowZero); }
