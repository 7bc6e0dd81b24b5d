/*
 * Registers the test classes, the project owner together with the interface it implements.
 */
#include "tests/SkinEditor/ProjectTestSupport.h"

IMPLEMENT_CLASS(TTestProjectOwner, [](TClassBuilder<TTestProjectOwner>& c) { c.Implements<IORVOSEProjectOwner>(); })
IMPLEMENT_CLASS(TFailingProjectFormat)
IMPLEMENT_CLASS(TTestProjectManager)
