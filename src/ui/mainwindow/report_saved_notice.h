#pragma once
#include <QString>
#include <QUrl>
#include <functional>

namespace gradix {

class Prompter;

// Opens a folder in the desktop's file manager; false when it could not.
using FolderOpener = std::function<bool(const QUrl &folder)>;

// After a report was written where no application for .docx documents is registered: the
// operator learns that it was saved and where, and is offered its folder ("Да" opens it
// with `openFolder`, by default the desktop's file manager through QDesktopServices).
// A folder that cannot be opened is reported with its path.
void ShowReportSavedNotice(Prompter &prompter, const QString &reportPath, const FolderOpener &openFolder = {});

} // namespace gradix
