// `tilmak --hotkey NAME` (or --hotkey=NAME): hands the hotkey NAME to the running program and ends,
// without a window and without a display, so that a desktop's own keyboard settings can bind it.
#pragma once

#include <optional>

// The exit code when the command line asks to forward a hotkey (0 delivered, 1 no running program
// took it, 2 no such name), having told the user on standard error what went wrong; nothing when
// it does not ask.
std::optional<int> ForwardHotKeyFromCommandLine(int argc, char** argv);
