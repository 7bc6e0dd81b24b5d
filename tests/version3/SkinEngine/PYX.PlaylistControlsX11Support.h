#pragma once
// The on-screen tests of the playlist controls: the X11 back end, a host for
// the controls at the given screen bounds and the playlist controller.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.PlaylistControlsTestSupport.h"
#include "version3/NUX/NUX.Graphics.Text32.h"

namespace v3 {

class TPYXPlaylistControlsX11Test : public testing::Test {
protected:
    explicit TPYXPlaylistControlsX11Test(const TRect& AHostBounds) : FHostBounds(AHostBounds) {}
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit});
        Stage = std::make_unique<TPYXControlsStage>(FHostBounds);
        StartUnits({&NUXGraphicsText32Unit});
        Playlists = std::make_unique<TPYXPlaylistControllerStage>();
    }
    void TearDown() override
    {
        // The controls leave the controller's listeners before it goes.
        Stage.reset();
        if (Playlists)
            Playlists->Finish();
        StopUnits();
        if (Playlists)
            CoreFinalize();
    }

    std::unique_ptr<TPYXControlsStage> Stage;
    std::unique_ptr<TPYXPlaylistControllerStage> Playlists;

private:
    TRect FHostBounds;
};

} // namespace v3
