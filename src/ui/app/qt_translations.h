#pragma once

class QCoreApplication;

namespace gradix {

// Qt's own texts (standard buttons, file and colour dialogs) in Russian, whatever the
// machine's language, to match the rest of the interface. The translator is owned by
// `app`. False when the Qt translation files are not installed (Qt then speaks English).
bool installQtTranslations(QCoreApplication &app);

} // namespace gradix
