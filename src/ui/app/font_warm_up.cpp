#include "app/font_warm_up.h"
#include <QFontDatabase>
#include <QStringList>

namespace gradix {

FontDatabaseWarmUp::FontDatabaseWarmUp() : m_thread([] { QFontDatabase::families(); }) {}

FontDatabaseWarmUp::~FontDatabaseWarmUp()
{
    m_thread.join();
}

} // namespace gradix
