#pragma once
// Stand-ins for skin classes whose names the class-name rules test.
#include "platform/classes/Component.h"

class TPYXButton : public TComponent {
    DECLARE_CLASS(TPYXButton, TComponent)
public:
    using TComponent::TComponent;
};
class TORVOSEContextMenu : public TComponent {
    DECLARE_CLASS(TORVOSEContextMenu, TComponent)
public:
    using TComponent::TComponent;
};
