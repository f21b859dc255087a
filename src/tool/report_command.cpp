#include "report_command.h"

#include "formats/file_names.h"
#include "formats/image_io.h"
#include "measure/magnification_scales.h"
#include "measure/scale_matching.h"
#include "project/field_container.h"
#include "prompter.h"
#include "report/report_run.h"
#include "standards/standard_container.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <map>
#include <memory>

namespace gradix::tool {

namespace {

// The longest texts the report settings dialog takes.
constexpr int kTitleMaxLength = 255;
constexpr int kSignatureMaxLength = 100;

const QStringList kSectionNames{QStringLiteral("tit"),  QStringLiteral("list"), QStringLiteral("image"),
                                QStringLiteral("hist"), QStringLiteral("tab"),  QStringLiteral("rez"),
                                QStringLiteral("viz")};

CommandResult usageError(const QString &fault)
{
    CommandResult r;
    r.status = ExitUsage;
    r.error = QStringLiteral("gradix-tool report: %1\n%2").arg(fault, ReportUsageText());
    return r;
}

// Messages of the composition that would be message boxes in the workstation become
// notes on standard error; there is nobody to ask.
class NotePrompter : public Prompter {
public:
    QStringList notes;

    void error(const QString &text, const QString &) override { notes << text; }
    bool question(const QString &text, const QString &) override
    {
        notes << text;
        return false;
    }
    void notice(const QString &text, const QString &) override { notes << text; }
    void plain(const QString &text, const QString &) override { notes << text; }
    QString openFile(const QString &, const QString &, const QString &) override { return QString(); }
    QStringList openFiles(const QString &, const QString &, const QString &) override { return QStringList(); }
    QString saveFile(const QString &, const QString &, const QString &, const QString &) override { return QString(); }
    QColor chooseColor(const QColor &) override { return QColor(); }
};

struct ReportArguments {
    QString project;
    std::map<QString, QString> options; // without the leading "--"
};

// PROJECT and "--name VALUE" or "--name=VALUE" options, each at most once.
bool parseArguments(const QStringList &arguments, ReportArguments &parsed, QString &fault)
{
    static const QStringList known{QStringLiteral("workdir"), QStringLiteral("out"), QStringLiteral("title"),
                                   QStringLiteral("sections"), QStringLiteral("signature")};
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
    if (!parsed.options.count(QStringLiteral("workdir")) || parsed.options[QStringLiteral("workdir")].isEmpty()) {
        fault = QStringLiteral("--workdir DIR is required");
        return false;
    }
    return true;
}

bool parseSections(const QString &list, ReportOptions &options, QString &fault)
{
    options.CheckTit = options.CheckImageList = options.CheckImage = options.CheckGist = options.CheckTab =
        options.CheckRez = options.CheckViz = false;
    bool *switches[] = {&options.CheckTit, &options.CheckImageList, &options.CheckImage, &options.CheckGist,
                        &options.CheckTab, &options.CheckRez,       &options.CheckViz};
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int index = kSectionNames.indexOf(item.trimmed());
        if (index < 0) {
            fault = QStringLiteral("unknown section %1 (known: %2)").arg(item.trimmed(), kSectionNames.join(QLatin1Char(',')));
            return false;
        }
        *switches[index] = true;
    }
    return true;
}

// The magnification scale the workstation chooses when it opens the project: the last
// scale of the table with the project's pixel size and unit, else the table's own choice.
std::optional<MagnificationScale> projectMagnificationScale(const MagnificationScaleTable &table,
                                                            const ProjectHeader &header)
{
    const int count = std::clamp(table.Count, 0, MagnificationScaleTable::MaxScales);
    const int selected = table.SelectedIndex >= 1 && table.SelectedIndex <= count ? table.SelectedIndex : 0;
    const int item = MatchMagnificationScaleItem(table, header.PixelSize, header.Unit, selected);
    if (item < 1 || item > count)
        return std::nullopt;
    return table.Scales[size_t(item - 1)];
}

} // namespace

QString ReportUsageText()
{
    return QStringLiteral(
        "  gradix-tool report PROJECT.gwb --workdir DIR [--out FILE.docx] [--title TEXT]\n"
        "                     [--sections LIST] [--signature TEXT]\n"
        "                               write the automatic report of a project as a .docx file\n"
        "                               (never opened): the standard from DIR/Stencil, the\n"
        "                               magnification scales from DIR/Data/data.mst; the report\n"
        "                               goes to DIR/Reports/ unless --out names the file.\n"
        "                               --sections: a comma list of tit,list,image,hist,tab,rez,viz\n"
        "                               (default tit,image,hist,rez; viz too when --signature is given)\n"
        "                               --title: default \"<standard> <title>\" (at most 255 characters)\n"
        "                               --signature: at most 100 characters\n");
}

CommandResult RunReportCommand(const QStringList &arguments)
{
    ReportArguments args;
    QString fault;
    if (!parseArguments(arguments, args, fault))
        return usageError(fault);
    const auto option = [&args](const char *name) -> const QString * {
        const auto it = args.options.find(QLatin1String(name));
        return it == args.options.end() ? nullptr : &it->second;
    };

    ReportInput input;
    if (const QString *sections = option("sections")) {
        if (!parseSections(*sections, input.Options, fault))
            return usageError(fault);
    } else if (option("signature")) {
        input.Options.CheckViz = true;
    }
    if (const QString *title = option("title"); title && title->size() > kTitleMaxLength)
        return usageError(QStringLiteral("the title is longer than %1 characters").arg(kTitleMaxLength));
    if (const QString *signature = option("signature")) {
        if (signature->size() > kSignatureMaxLength)
            return usageError(QStringLiteral("the signature is longer than %1 characters").arg(kSignatureMaxLength));
        input.Options.EditViz = *signature;
    }

    const QString workdir = *option("workdir");
    if (!QFileInfo(workdir).isDir())
        return CommandResult::refused(workdir, QStringLiteral("no such working folder"));
    const QDir root(workdir);
    QStringList notes;

    auto fields = std::make_unique<FieldContainer>();
    if (const Outcome o = fields->LoadFromFile(args.project); !o)
        return CommandResult::refused(args.project, o.message());
    const ProjectHeader &header = fields->Header();

    // The project's standard; without it the report has no per-scale parts.
    auto standard = std::make_unique<StandardContainer>();
    standard->SetFolder(root.filePath(QStringLiteral("Stencil")) + QLatin1Char('/'));
    bool standardLoaded = false;
    if (!header.StandardName.isEmpty()) {
        const QString file = standard->Folder() + header.StandardName + QStringLiteral(".stn");
        if (const Outcome safe = CheckItemName(header.StandardName, StandardContainer::NameField,
                                               QStringLiteral("стандарта"));
            !safe) {
            notes << QStringLiteral("note: the project's standard cannot be looked up (%1); the report has no "
                                    "per-scale parts")
                         .arg(safe.message());
        } else {
            QString error;
            standardLoaded = standard->ReadStandard(file, &error);
            if (!standardLoaded && !error.isEmpty())
                return CommandResult::refused(file, error);
            if (!standardLoaded) {
                notes << QStringLiteral("note: the project's standard %1 is missing; the report has no per-scale parts")
                             .arg(QDir::toNativeSeparators(file));
            }
        }
    }
    if (!standardLoaded)
        standard->ResetStandard();
    standard->SetCurrentScale(header.ScaleIndex);

    const QString scalesPath = root.filePath(QStringLiteral("Data/data.mst"));
    auto scales = std::make_unique<MagnificationScaleTable>();
    if (const Outcome o = scales->Load(scalesPath); !o) {
        notes << QStringLiteral("note: %1; the report uses no magnification scale").arg(o.message());
        scales = std::make_unique<MagnificationScaleTable>();
    }

    input.Options.EditTit = option("title") ? *option("title")
                            : standardLoaded
                                ? standard->GetStandardName() + QLatin1Char(' ') + standard->GetStandardTitle()
                                : header.StandardName;
    input.Standard = standard.get();
    input.Fields = fields.get();
    input.ProjectMatchesStandard =
        standardLoaded && (header.StandardName.isEmpty() || header.StandardName == standard->GetStandardName());
    input.SelectedScale = standard->GetCurrentScaleIndex();
    input.FieldRows = FieldListRowsOf(*fields);
    input.SelectedFieldRow = fields->Count() > 0 ? fields->Current() : -1;
    input.CurrentMagnificationScale = projectMagnificationScale(*scales, header);
    input.FieldMicronsPerPixel = MicronsPerPixelOf(input.CurrentMagnificationScale);
    if (fields->Count() > 0) {
        const QString fieldPath = fields->GetCurrentFieldPath();
        QString error;
        input.FieldBitmap = LoadImageFile(fieldPath, &error);
        if (input.FieldBitmap.isNull() && input.Options.CheckImage) {
            notes << QStringLiteral("note: the current field's picture %1 cannot be read (%2); the picture is left out")
                         .arg(fieldPath, error.isEmpty() ? QStringLiteral("no such file") : error);
        }
    }

    QString out;
    if (const QString *given = option("out")) {
        out = *given;
    } else {
        const QString folder = root.filePath(kReportsFolderName);
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            return CommandResult::refused(folder, QStringLiteral("cannot create the folder"));
        out = FreeReportPath(folder, QDateTime::currentDateTime());
    }

    NotePrompter prompter;
    if (const Outcome o = WriteReport(input, out, prompter); !o)
        return CommandResult::refused(out, o.message());
    for (const QString &note : prompter.notes)
        notes << QStringLiteral("note: ") + note;

    CommandResult result = CommandResult::ok((QStringLiteral("Report written: ") + out + QLatin1Char('\n')).toUtf8());
    result.error = notes.join(QLatin1Char('\n'));
    return result;
}

} // namespace gradix::tool
