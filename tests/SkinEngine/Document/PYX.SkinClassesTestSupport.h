#pragma once
// Skin classes whose names the class-name rules test; the context menu is a
// stand-in.
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "platform/classes/Component.h"

class TORVOSEContextMenu : public TComponent {
    DECLARE_CLASS(TORVOSEContextMenu, TComponent)
public:
    using TComponent::TComponent;
};
