// How a file writer behind CxImage::Save ended. On Failed and InitFailed the writer also gives
// the system's error number (0 when the failure was not the system's) and a reason in English.
#pragma once

#include <string>

enum class WriteResult { Ok, InitFailed, Failed, Cancelled };

struct WriteFailure {
    int errnum = 0;
    std::string reason;
};
