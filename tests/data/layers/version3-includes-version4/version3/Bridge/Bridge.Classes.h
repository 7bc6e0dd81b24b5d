#pragma once
#include "NUX/Base/NUX.Classes.h"
