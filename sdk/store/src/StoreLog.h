// Log lines of the store library: the source file name without folders, the
// line of the call, and the function or method name the line belongs to.
#pragma once

#include "MerxaLogger.h"

#define MXS_LOG(function, ...) LogExtension(__FILE_NAME__, __LINE__, function, __VA_ARGS__)
