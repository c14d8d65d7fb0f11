#pragma once
// Windows: the console control handler that an InterruptWatch installs. Ctrl-C and
// Ctrl-Break note the interrupt; a closing console also waits (up to a few seconds, as
// Windows allows) until the run has stopped the capture and the watch has ended, because
// the process ends when the handler returns.

#include <windows.h>

namespace jackprobe {

BOOL WINAPI consoleControlHandler(DWORD controlType);

}  // namespace jackprobe
