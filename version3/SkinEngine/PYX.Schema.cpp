#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSchema)

} // namespace v3
