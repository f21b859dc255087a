// The workstation's entry: the cameras and scanners, then splash, working folder, main window, event loop.
#include "app/gradix_application.h"
#include "app/workstation.h"
#include "capture/synthetic_video_source.h"
#include "capture/video_source_set.h"
#include "gradix_version.h"
#include "sane_scanner.h"
#include "v4l2/v4l2_video_source.h"
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so it works without a display. Only
    // as the sole argument: any other argument is the project file to open.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Gradix %s\n", gradix::kVersion);
        return 0;
    }
    gradix::GradixApplication app(argc, argv);
    // The cameras: V4L2 devices, and the synthetic ones only when asked for.
    gradix::V4l2VideoSource cameras(std::make_shared<gradix::LibV4l2Io>());
    gradix::SyntheticVideoSource synthetic;
    gradix::VideoSourceSet videoSources;
    videoSources.AddSource(&cameras);
    if (gradix::SyntheticVideoSource::Wanted()) videoSources.AddSource(&synthetic);
    // The scanners through SANE; its backends are loaded at the first use, not at start-up.
    return gradix::RunWorkstation(app, &videoSources, std::make_shared<gradix::SaneBackend>());
}
