#pragma once
// The options dialog over the editor's registered pages, the core's messages
// recorded as a plug-in hooked into the core sees them, the project manager
// in the pages' context and the user's desktop in a temporary home.
#include <memory>
#include <utility>
#include <vector>

#include "tests/platform/os/XdgTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.DialogsTestSupport.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOSE.Options.Editor.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"

namespace v3 {

// The core messages of the options, as a plug-in hooked into the core sees them.
class TOptionsMessages : public TInterfacedObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TOptionsMessages, TInterfacedObject)
public:
    void CoreMessage(Cardinal AMessage, Integer AParam1, void*, HRESULT&) override
    {
        if (AMessage == ORVO_EVENT_OPTIONS_SAVED || AMessage == ORVO_EVENT_OPTIONS_FRAME_MODIFIED)
            Seen.emplace_back(AMessage, AParam1);
    }
    std::vector<std::pair<Cardinal, Integer>> Seen;
};

class TOptionsTestOwner : public TNUXUnknownObject, public virtual IORVOSEProjectOwner {
public:
    void StoreEditorData(TPYXSkinResources*, Byte) override {}
    void EndProjectLoading(TPYXSkinResources*) override {}
    void UpdateCaption() override {}
};

class ORVOSEOptionsDialogTest : public TORVOSEDialogsTest {
protected:
    void SetUp() override
    {
        TORVOSEDialogsTest::SetUp();
        CoreConfigInitialize(Utf8ToString(Profile.Native()), {}, -1);
        StartUnits({&ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOOptionsDialogFramesUnit, &ORVOOptionsDialogUnit});
        CoreDispatcher()->Hook(Messages.Get());
        Manager = std::make_unique<TORVOSEProjectManager>(&Owner);
        ORVOSEOptionsContext() = {Manager.get(), nullptr, nullptr, nullptr};
        ORVOSERegisterOptionFrames();
    }
    void TearDown() override
    {
        ORVOSEOptionsContext() = {};
        Manager.reset();
        TORVOSEDialogsTest::TearDown();
        CoreFinalize();
    }
    static TORVOOptionsForm* Dialog() { return TORVOOptionsForm::Instance(); }
    template <class T>
    static T* Page(Integer AID)
    {
        TORVOOptionsMenuItem* row = Dialog()->Menu()->FindID(AID);
        return row ? dynamic_cast<T*>(FindControl(row->Handle())) : nullptr;
    }

    TXdgSandbox Sandbox;
    TTestFolder Profile{"orvo-profile"};
    TComPtr<TOptionsMessages> Messages{New<TOptionsMessages>()};
    TOptionsTestOwner Owner;
    std::unique_ptr<TORVOSEProjectManager> Manager;
};

} // namespace v3
