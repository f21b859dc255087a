#pragma once
#include <QString>
#include <QStringList>

#include <map>

namespace gradix::tool {

// The arguments of a command over one project: PROJECT and "--name VALUE" or
// "--name=VALUE" options, each at most once; --workdir is required.
struct ProjectArguments {
    QString project;
    std::map<QString, QString> options; // without the leading "--"
};

enum class EmptyValues { Allowed, Refused };

// False with `fault` (one line) on an unknown or repeated option, a missing value, a second
// project, or no project or working folder.
bool ParseProjectArguments(const QStringList &arguments, const QStringList &knownOptions, EmptyValues empty,
                           ProjectArguments &parsed, QString &fault);

} // namespace gradix::tool
