// The editor reaches the running skin through the manager's adapter.
#include <gtest/gtest.h>

#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class ORVOSESkinRuntimeManagerTest : public TNUXUITest {};

TEST_F(ORVOSESkinRuntimeManagerTest, AnswersWithTheManagersState)
{
    // Declared before the adapter, which gets a plain pointer to it, so the manager is destroyed
    // last.
    TPYXObjectPtr<TPYXManager> manager(New<TPYXManager>());
    TORVOSESkinRuntimeManager runtime(manager.get());
    EXPECT_EQ(runtime.Owner(), manager.get());
    EXPECT_EQ(runtime.SkinManifest(), manager->SkinManifest());
    EXPECT_FALSE(runtime.SkinLoaded());
    // Set through the adapter and read from the manager, so both must share one state.
    runtime.SetCompatibilityMode(false);
    EXPECT_FALSE(manager->CompatibilityMode());
}

} // namespace
