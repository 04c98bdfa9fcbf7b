// What the session tells of itself, read at start-up for the choice of platform: the environment,
// whether sway's IPC socket answers, and which desktop services are on the session bus.
#pragma once

#include "platform/platformchoice.h"

// Reads the facts; asks the session bus only on a Wayland session (an X11 session needs none).
SessionFacts ReadSessionFacts();
