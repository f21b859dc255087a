#pragma once
#include <thread>

namespace gradix {

// Sets up the font database on a thread of its own: fontconfig reads its configuration
// and font cache, several milliseconds that the main window's first text would otherwise
// wait for. Meanwhile the splash shows (it draws no text) and the start sequence runs. Qt
// guards the font database with a lock, so text measured before the set-up is through
// waits for it rather than doing it twice.
class FontDatabaseWarmUp {
public:
    // Needs the application object; must end before it does (the destructor waits).
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp &) = delete;
    FontDatabaseWarmUp &operator=(const FontDatabaseWarmUp &) = delete;

private:
    std::thread m_thread;
};

} // namespace gradix
