// The session a test in a private headless desktop attaches to: the one its CTest fixture started,
// sway, GNOME or KWin, named by the variable the fixture's tests are given.
#pragma once

#include <cstdlib>

#include "desktopsession.h"

namespace desktoptest {

inline bool UseTheFixturesSession()
{
    for (const char* variable : {"TILMAK_TEST_SWAY", "TILMAK_TEST_GNOME", "TILMAK_TEST_KWIN"})
        if (std::getenv(variable))
            return UseTestSession(variable);
    return UseTestSession(); // says what is missing
}

} // namespace desktoptest
