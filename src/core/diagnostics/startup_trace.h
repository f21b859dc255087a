#pragma once

namespace gradix {

// A trace of the way to the main window's first paint, for finding where start-up time
// goes. Off unless GRADIX_STARTUP_TRACE is set; then each mark prints to stderr the
// milliseconds since the time the variable holds (nanoseconds of the system clock, e.g.
// `GRADIX_STARTUP_TRACE=$(date +%s%N)`, so the loading of the program is counted), or
// since the first mark when it holds no number.
void StartupMark(const char *what);

} // namespace gradix
