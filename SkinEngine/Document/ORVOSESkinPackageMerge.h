#pragma once
// The editor's default packages built into the program: resources of type
// "DATA" holding a zlib stream of the plain file container.
#include <string_view>

#include "SkinEngine/Document/PYX.Skins.h"

// Adds every file of the package to the skin, replacing the data of a file of
// the same name. A missing resource raises EResNotFound; a stream that does
// not inflate or a container that does not read raise their errors, and the
// skin is left as it was.
void ORVOSEMergeSkinPackage(TPYXSkin* skin, std::u16string_view resourceName);
