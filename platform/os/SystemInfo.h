#pragma once
// Facts about the machine and the process environment.
#include "platform/rtl/System.h"

// Processors available to the process (at least 1); SetCPUCountForTests(n)
// makes it answer n, and 0 restores the real count.
Integer CPUCount();
void SetCPUCountForTests(Integer count);

// The value of an environment variable; "" when it is not set.
UnicodeString GetEnvironmentVariable(const UnicodeString& name);
