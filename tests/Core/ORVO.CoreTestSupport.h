#pragma once
// A player core of its own per test: a scratch program folder (system
// profile, languages, portable profile), the XDG folders pointed into it, and
// the units the core stands on. The core is finalized and freed by TearDown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/win/Windows.h"

// A message hook that runs a closure.
class TTestHook : public TComObject<IORVOMessageHook> {
public:
    using TProc = std::function<void(Cardinal message, Integer param1, void* param2, HRESULT& result)>;
    explicit TTestHook(TProc proc) : FProc(std::move(proc)) {}
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override
    {
        FProc(AMessage, AParam1, AParam2, AResult);
    }

private:
    TProc FProc;
};

// A fresh scratch folder holding the program folder "program" (with its
// "Langs") and the user's folders; the core is pointed into it.
inline void PointCoreAt(const std::filesystem::path& AFolder)
{
    std::filesystem::remove_all(AFolder);
    std::filesystem::create_directories(AFolder / "program" / "Langs");
    setenv("XDG_CONFIG_HOME", (AFolder / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", AFolder.c_str(), 1);
    SetCoreProgramFolder(Utf8ToString((AFolder / "program").string()));
    SystemProfileDefaultUserMode = false; // as the editor starts
}

class TORVOCoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        Folder = std::filesystem::temp_directory_path() /
                 ("orvo-core-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        PointCoreAt(Folder);
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXThreadingUnit, &NUXMUIUnit,
                    &ORVOCoreConfigUnit, &ORVOCoreUnit});
    }
    void TearDown() override
    {
        Pump();
        StopUnits();
        CoreConfigFinalize(); // a settings file that a test opened without the core
        SetCoreProgramFolder({});
        SystemProfileDefaultUserMode = true;
        std::filesystem::remove_all(Folder);
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    std::filesystem::path Program() const { return Folder / "program"; }
    std::filesystem::path Profile() const { return Folder / "program" / "Profile"; }
    static void WriteFile(const std::filesystem::path& name, const std::string& bytes)
    {
        std::filesystem::create_directories(name.parent_path());
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static UnicodeString Text(const std::filesystem::path& name) { return Utf8ToString(name.string()); }

    std::filesystem::path Folder;
};
