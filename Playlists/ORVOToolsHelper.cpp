/*
 * Runs the helper program with a single parameter text and turns its exit code into a yes or no;
 * Install builds that text from a file list and hands it to Execute, while IsAvailable lets a
 * caller ask beforehand.
 */
#include "Playlists/ORVOToolsHelper.h"

#include <unistd.h>

#include <memory>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Format.h"

UnicodeString TORVOElevator::GetAppFileName() { return WideGetApplicationPath() + u"Elevator"; }

bool TORVOElevator::IsAvailable()
{
    if (FAvailable == 0) {
        const UnicodeString name = GetAppFileName();
        // The answer 1 is kept as well, so a program installed later is not noticed until
        // ResetAvailability.
        FAvailable = WideFileExists(name) && access(StringToUtf8(name).c_str(), X_OK) == 0 ? 2 : 1;
    }
    return FAvailable == 2;
}

bool TORVOElevator::Execute(const UnicodeString& AParams)
{
    if (AParams.empty())
        throw EInvalidOperation(SElevatorNoParameters);
    // The parameter text reaches the program as one argument, as it is.
    int exitCode = -1;
    if (const int error = ExecuteProgramAndWait(GetAppFileName(), {AParams}, exitCode))
        RaiseLastOSError(error, u"Starting " + GetAppFileName());
    return exitCode == 0;
}

bool TORVOElevator::Install(TNUXStringList* AFiles, bool AFreeList)
{
    // With AFreeList false the guard holds null and the list stays the caller's.
    std::unique_ptr<TNUXStringList, void (*)(TObject*)> owned(AFreeList ? AFiles : nullptr, &Free);
    UnicodeString params = u"/INSTALL=\"";
    for (Integer i = 0; i < AFiles->Count(); ++i) {
        const UnicodeString name = AFiles->Strings(i);
        if (name.find_first_of(u"\";") != UnicodeString::npos)
            throw EArgumentException(Format(SElevatorUnsafeFileName, {name}));
        if (i > 0)
            params += u"\";\"";
        params += name;
    }
    // Names a and b give /INSTALL="a";"b", an empty list /INSTALL="".
    return Execute(params + u"\"");
}
