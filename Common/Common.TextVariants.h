#pragma once
// Texts of language files that hold several variants separated by "|".
#include <string_view>

#include "platform/rtl/System.h"

// The AIndex-th (from 0) of the "|"-separated fields; "" beyond the last.
UnicodeString ExtractTextVariant(std::u16string_view AText, Integer AIndex);
