#include "results_command.h"

#include "formats/atomic_file.h"
#include "formats/file_names.h"
#include "project/field_container.h"
#include "report/results_csv.h"
#include "standards/standard_container.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <memory>

namespace gradix::tool {

namespace {

CommandResult usageError(const QString &fault)
{
    CommandResult r;
    r.status = ExitUsage;
    r.error = QStringLiteral("gradix-tool results: %1\n%2").arg(fault, ResultsUsageText());
    return r;
}

struct ResultsArguments {
    QString project;
    std::map<QString, QString> options; // without the leading "--"
};

// PROJECT and "--name VALUE" or "--name=VALUE" options, each at most once.
bool parseArguments(const QStringList &arguments, ResultsArguments &parsed, QString &fault)
{
    static const QStringList known{QStringLiteral("workdir"), QStringLiteral("csv"), QStringLiteral("encoding")};
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument.startsWith(QLatin1String("--"))) {
            QString name = argument.mid(2);
            QString value;
            const int equals = name.indexOf(QLatin1Char('='));
            if (equals >= 0) {
                value = name.mid(equals + 1);
                name.truncate(equals);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                fault = QStringLiteral("%1 needs a value").arg(argument);
                return false;
            }
            if (!known.contains(name)) {
                fault = QStringLiteral("unknown option --%1").arg(name);
                return false;
            }
            if (parsed.options.count(name)) {
                fault = QStringLiteral("--%1 is given twice").arg(name);
                return false;
            }
            if (value.isEmpty()) {
                fault = QStringLiteral("--%1 needs a value").arg(name);
                return false;
            }
            parsed.options[name] = value;
        } else if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            fault = QStringLiteral("unknown option %1").arg(argument);
            return false;
        } else if (parsed.project.isEmpty() && !argument.isEmpty()) {
            parsed.project = argument;
        } else {
            fault = argument.isEmpty() ? QStringLiteral("an empty file name")
                                       : QStringLiteral("one project file only (%1 is one too many)").arg(argument);
            return false;
        }
    }
    if (parsed.project.isEmpty()) {
        fault = QStringLiteral("no project file given");
        return false;
    }
    if (!parsed.options.count(QStringLiteral("workdir"))) {
        fault = QStringLiteral("--workdir DIR is required");
        return false;
    }
    return true;
}

} // namespace

QString ResultsUsageText()
{
    return QStringLiteral(
        "  gradix-tool results PROJECT.gwb --workdir DIR [--csv FILE] [--encoding utf-8|cp1251]\n"
        "                               the project's field table (№, file, reference image per\n"
        "                               scale) and per-scale results (count, percent, N, most\n"
        "                               frequent) as CSV: ';' between cells, decimal comma,\n"
        "                               UTF-8 with a byte order mark unless --encoding cp1251;\n"
        "                               the standard from DIR/Stencil; to standard output unless\n"
        "                               --csv names the file\n");
}

CommandResult RunResultsCommand(const QStringList &arguments)
{
    ResultsArguments args;
    QString fault;
    if (!parseArguments(arguments, args, fault))
        return usageError(fault);

    CsvEncoding encoding = CsvEncoding::Utf8WithBom;
    if (const auto it = args.options.find(QStringLiteral("encoding")); it != args.options.end()) {
        const QString name = it->second.toLower();
        if (name == QLatin1String("cp1251") || name == QLatin1String("windows-1251"))
            encoding = CsvEncoding::Cp1251;
        else if (name != QLatin1String("utf-8") && name != QLatin1String("utf8"))
            return usageError(QStringLiteral("unknown encoding %1 (known: utf-8, cp1251)").arg(it->second));
    }

    const QString workdir = args.options[QStringLiteral("workdir")];
    if (!QFileInfo(workdir).isDir())
        return CommandResult::refused(workdir, QStringLiteral("no such working folder"));

    auto fields = std::make_unique<FieldContainer>();
    if (const Outcome o = fields->LoadFromFile(args.project); !o)
        return CommandResult::refused(args.project, o.message());
    const QString standardName = fields->GetProjectStandardName();

    auto standard = std::make_unique<StandardContainer>();
    standard->SetFolder(QDir(workdir).filePath(QStringLiteral("Stencil")) + QLatin1Char('/'));
    if (!standardName.isEmpty()) {
        // The name comes from the project file: it must not lead out of the standards folder.
        if (const Outcome safe = CheckItemName(standardName, StandardContainer::NameField, QStringLiteral("стандарта"));
            !safe)
            return CommandResult::refused(args.project, safe.message());
        const QString file = standard->Folder() + standardName + QStringLiteral(".stn");
        QString error;
        if (!standard->ReadStandard(file, &error))
            return CommandResult::refused(file, error.isEmpty() ? QStringLiteral("the project's standard is missing") : error);
    }

    QByteArray csv;
    if (const Outcome o = ExportResultsCsv(*fields, *standard, encoding, csv); !o)
        return CommandResult::refused(args.project, o.message());

    if (const auto it = args.options.find(QStringLiteral("csv")); it != args.options.end()) {
        if (const Outcome o = writeFileAtomically(it->second, csv); !o)
            return CommandResult::refused(it->second, o.message());
        return CommandResult::ok();
    }
    return CommandResult::ok(csv);
}

} // namespace gradix::tool
