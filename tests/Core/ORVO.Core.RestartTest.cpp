// A restart closes the main form the way the user's close does: the form may
// ask its questions, and a refused close keeps the program running.
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "tests/Core/CloseAnswer.h"
#include "tests/platform/vcl/FormTestSupport.h"

namespace {

class ORVOCoreRestartTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&NUXThreadingUnit});
        CoreInstance();
    }
    void TearDown() override
    {
        CoreFinalize();
        TMessagesHelper::Remove(WM_QUIT, 0);
        TFormsTest::TearDown();
    }
};

TEST_F(ORVOCoreRestartTest, ARefusedCloseKeepsTheProgramRunning)
{
    TTestForm* main = nullptr;
    Application->CreateForm(main);
    main->Show();
    TCloseAnswer answer;
    main->SetOnCloseQuery(TCloseQueryEvent(&answer, &TCloseAnswer::Query));

    TORVOCore::RestartApplication(u"/again");
    for (int i = 0; i < 20 && answer.Asked == 0; ++i)
        TNUXMainThread::CheckSynchronize();
    EXPECT_EQ(answer.Asked, 1) << "the main form was asked";
    EXPECT_FALSE(TMessagesHelper::IsInQueue(0, WM_QUIT));
    EXPECT_TRUE(main->Visible());
    main->SetOnCloseQuery({});
    Free(main);
}

} // namespace
