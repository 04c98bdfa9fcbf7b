// The one place that knows every way of reaching a desktop: makes the backend of a platform
// choice's candidate. Adding a desktop is a folder of its own with its backend, a PlatformKind
// (with its name and when ChoosePlatform picks it) and a line here.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/platformchoice.h"

// The backend of kind, not yet opened.
std::unique_ptr<IPlatformBackend> CreatePlatformBackend(PlatformKind kind);
