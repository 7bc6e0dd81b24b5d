#pragma once
// The Drelvo units on the headless desktop with the fake timer clock and a
// host form.
#include "tests/platform/vcl/FormTestSupport.h"
#include "version2/Toolkit/DrelvoEngine.h"

namespace v2 {

class TDrelvoToolkitTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartUnits({&DrelvoEngineUnit});
    }
    // One timer message per step, as a slow clock would give.
    static void Tick(Integer count, UInt64 ms)
    {
        for (Integer i = 0; i < count; ++i)
            Advance(ms);
    }
};

} // namespace v2
