#pragma once

namespace gradix {

class GradixApplication;
class VideoSource;

// The start and run of the workstation once the application object exists: Qt's own
// Russian texts, the splash with its progress, the main window built over the working
// folder and shown maximised, then the event loop until the window is closed. Returns
// the program's exit code. `videoSource` (when given) is what the capture wizard offers.
// The benchmarks start the program the same way.
int RunWorkstation(GradixApplication &app, VideoSource *videoSource = nullptr);

} // namespace gradix
