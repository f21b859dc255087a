// The workstation's entry: splash, working folder, main window, event loop.
#include "app/gradix_application.h"
#include "app/workstation.h"
#include "gradix_version.h"
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so it works without a display. Only
    // as the sole argument: any other argument is the project file to open.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Gradix %s\n", gradix::kVersion);
        return 0;
    }
    gradix::GradixApplication app(argc, argv);
    return gradix::RunWorkstation(app);
}
