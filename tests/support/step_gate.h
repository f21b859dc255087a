#pragma once
// Holds a background report worker at the start of one step until the test lets it go.
#include <QSemaphore>
#include <functional>

namespace gradix {

struct StepGate {
    int at = 0;
    QSemaphore reached;
    QSemaphore go;
    std::function<void(int)> hook()
    {
        return [this](int done) {
            if (done == at) {
                reached.release();
                go.acquire();
            }
        };
    }
};

} // namespace gradix
