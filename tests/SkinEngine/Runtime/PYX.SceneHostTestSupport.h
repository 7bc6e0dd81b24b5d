#pragma once
// A scene host of a test's own, installed for its lifetime; the host before
// it is put back after, so the manager an earlier test made stays the
// process's host.
#include "SkinEngine/Runtime/PYX.Scene.Host.h"

class TPYXTestSceneHost : public TPYXSceneHost {
public:
    TPYXTestSceneHost() : FPrevious(PYXSetSceneHost(this)) {}
    ~TPYXTestSceneHost() override { PYXSetSceneHost(FPrevious); }
    TPYXTestSceneHost(const TPYXTestSceneHost&) = delete;
    TPYXTestSceneHost& operator=(const TPYXTestSceneHost&) = delete;

private:
    TPYXSceneHost* FPrevious;
};

// The manager's "FadingEffect" switched off: no control fades or slides.
class TPYXNoFadingSceneHost : public TPYXTestSceneHost {
public:
    bool SettingBool(const UnicodeString& AName, bool ADefault) override
    {
        return AName == u"FadingEffect" ? false : ADefault;
    }
};
