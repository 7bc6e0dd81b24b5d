#include "version3/Bridge/Bridge.Classes.h"
#include "NUX/Base/NUX.Classes.h"
