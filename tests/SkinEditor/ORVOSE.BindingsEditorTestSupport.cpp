/*
 * Registers the bindings editor tests' classes with the class system; the three services also list
 * the interfaces they implement, the text service two of them, while the source and the client
 * list none.
 */
#include "tests/SkinEditor/BindingsEditorTestSupport.h"

IMPLEMENT_CLASS(TBindingsEditorSliderService,
                [](TClassBuilder<TBindingsEditorSliderService>& c) { c.Implements<IPYXBindingServiceActionSlider>(); })
IMPLEMENT_CLASS(TBindingsEditorScrollService,
                [](TClassBuilder<TBindingsEditorScrollService>& c) { c.Implements<IPYXBindingServiceActionScroll>(); })
IMPLEMENT_CLASS(TBindingsEditorTextExService, [](TClassBuilder<TBindingsEditorTextExService>& c) {
    c.Implements<IPYXBindingServiceDataTextEx>();
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TBindingsEditorSource)
IMPLEMENT_CLASS(TBindingsEditorClient)
