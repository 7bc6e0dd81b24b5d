/*
 * Registers the test scene's class and declares that it implements IPYXScene.
 */
#include "tests/version3/SkinEngine/PYX.SceneControllerTestSupport.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXControllerTestScene, [](TClassBuilder<TPYXControllerTestScene>& c) { c.Implements<IPYXScene>(); })

} // namespace v3
