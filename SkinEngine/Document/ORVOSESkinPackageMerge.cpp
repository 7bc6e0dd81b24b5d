#include "SkinEngine/Document/ORVOSESkinPackageMerge.h"

#include "platform/classes/Resources.h"

void ORVOSEMergeSkinPackage(TPYXSkin* skin, std::u16string_view resourceName)
{
    TResourceStream resource(HInstance, resourceName, u"DATA");
    std::unique_ptr<TMemoryStream> content = InflateStreamScrambled(&resource, nullptr, 0);
    // Read whole before the skin changes, so that a bad package adds nothing.
    TPYXObjectPtr<TPYXSkinFiles> package(New<TPYXSkinFiles>());
    package->LoadFromStream(content.get());
    for (TPYXSkinFile* file : *package)
        skin->Files()->Add(file->Name())->SetData(file->Data());
}
