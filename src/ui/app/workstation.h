#pragma once
#include <memory>

namespace gradix {

class GradixApplication;
class ScannerBackend;
class VideoSource;

// The start and run of the workstation once the application object exists: Qt's own
// Russian texts, the splash with its progress, the main window built over the working
// folder and shown maximised, then the event loop until the window is closed. Returns
// the program's exit code. `videoSource` (when given) is what the capture wizard offers,
// `scanner` (when given) what the scan button reaches. The benchmarks start the program
// the same way.
int RunWorkstation(GradixApplication &app, VideoSource *videoSource = nullptr,
                   std::shared_ptr<ScannerBackend> scanner = {});

} // namespace gradix
