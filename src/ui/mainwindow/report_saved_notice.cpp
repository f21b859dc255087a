#include "mainwindow/report_saved_notice.h"

#include "prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace gradix {

void ShowReportSavedNotice(Prompter &prompter, const QString &reportPath, const FolderOpener &openFolder)
{
    const QString caption = QStringLiteral("Автоотчёт");
    const QString folder = QFileInfo(reportPath).absolutePath();
    const QString text = QStringLiteral("Отчёт сохранён в файл\n%1\n\nПрограмма для его просмотра не найдена. "
                                        "Открыть папку с отчётом?")
                             .arg(QDir::toNativeSeparators(reportPath));
    if (!prompter.question(text, caption))
        return;
    const QUrl url = QUrl::fromLocalFile(folder);
    const bool opened = openFolder ? openFolder(url) : QDesktopServices::openUrl(url);
    if (!opened)
        prompter.error(QStringLiteral("Не удалось открыть папку %1.").arg(QDir::toNativeSeparators(folder)));
}

} // namespace gradix
