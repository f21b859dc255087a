// One listing of a folder serves many look-ups: the standards list and the check for
// names that differ only in case read the folder once, yet must answer exactly as the
// look-ups that ask QDir each time (links, broken links, hidden entries, folders named
// like files, names alike but for case).
#include "formats/file_names.h"
#include "standards/standard_container.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace gradix;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool makeLink(const QString &target, const QString &link)
{
    return QFile::link(target, link);
}

// The look-ups as they were made before the folder was listed once, straight from QDir.
QStringList oracleDifferingInCase(const QString &folder, const QString &name)
{
    QStringList matches;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                       QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) matches << entry;
    return matches;
}

QString oracleFind(const QString &folder, const QString &name)
{
    QString base = folder;
    if (base.endsWith(QLatin1Char('/'))) base.chop(1);
    const QString exact = base + QLatin1Char('/') + name;
    if (name.isEmpty() || QFileInfo::exists(exact)) return exact;
    const QStringList matches = oracleDifferingInCase(base, name);
    return matches.isEmpty() ? exact : base + QLatin1Char('/') + matches.front();
}

// A standard file of the current size whose header names `name`.
QByteArray standardBytes(const QByteArray &name)
{
    QByteArray b(int(StandardContainer::FileSize), '\0');
    b.replace(0, 3, QByteArray("G2\0", 3));
    b.replace(16, name.size(), name);
    return b;
}

} // namespace

class FolderListingTest : public QObject {
    Q_OBJECT
private slots:
    void lookUpsAnswerAsQDir()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/Шкала");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Sub")));
        for (const char *name : {"Балл 1.bmp", "БАЛЛ 1.bmp", "балл 1.BMP", "Балл 2.BMP", ".hidden", ".HIDDEN",
                                 "Target.bmp", "BROKEN.bmp", "plain", "Σ1", "ς1", "\U00010400x", "\U00010428x"})
            QVERIFY(writeFile(folder + QLatin1Char('/') + QString::fromUtf8(name), "BM"));
        QVERIFY(makeLink(folder + QStringLiteral("/Target.bmp"), folder + QStringLiteral("/link.bmp")));
        QVERIFY(makeLink(folder + QStringLiteral("/missing"), folder + QStringLiteral("/broken.bmp")));
        QVERIFY(makeLink(folder + QStringLiteral("/missing"), folder + QStringLiteral("/Dangling")));
        QVERIFY(makeLink(folder + QStringLiteral("/Sub"), folder + QStringLiteral("/sublink")));
        QCOMPARE(mkfifo(QFile::encodeName(folder + QStringLiteral("/Pipe")).constData(), 0600), 0);

        const QStringList names = {
            QStringLiteral("Балл 1.bmp"), QStringLiteral("балл 1.bmp"), QStringLiteral("Балл 2.bmp"),
            QStringLiteral("Балл 3.bmp"), QStringLiteral(".hidden"), QStringLiteral(".Hidden"),
            QStringLiteral("link.bmp"),   QStringLiteral("LINK.bmp"),   QStringLiteral("broken.bmp"),
            QStringLiteral("Broken.bmp"), QStringLiteral("dangling"),   QStringLiteral("Dangling"),
            QStringLiteral("sub"),        QStringLiteral("SUBLINK"),    QStringLiteral("pipe"),
            QStringLiteral("Plain"),      QStringLiteral(""),           QStringLiteral("Sub/x"),
            QStringLiteral("σ1"),         QStringLiteral("\U00010400X"), QStringLiteral("\U00010428x"),
        };
        for (const QString &f : {folder, folder + QLatin1Char('/')}) {
            const FolderEntries entries(f);
            for (const QString &name : names) {
                QCOMPARE(entries.Find(name), oracleFind(f, name));
                QCOMPARE(entries.IsFile(name), QFileInfo(oracleFind(f, name)).isFile());
                QCOMPARE(FindEntryIgnoringCase(f, name), oracleFind(f, name));
                if (!name.isEmpty()) {
                    QCOMPARE(entries.DifferingInCase(name), oracleDifferingInCase(f, name));
                    QCOMPARE(EntriesDifferingInCase(f, name), oracleDifferingInCase(f, name));
                }
            }
        }
        // A folder that is missing, or a file, lists nothing.
        QCOMPARE(FolderEntries(folder + QStringLiteral("/none")).DifferingInCase(QStringLiteral("x")), QStringList());
        QCOMPARE(FolderEntries(folder + QStringLiteral("/plain")).Find(QStringLiteral("x")), folder + QStringLiteral("/plain/x"));
    }

    // The rows come from the "*.stn" files QDir would list, in its order, and a standard
    // whose file differs in case from its name still keeps copies of it out.
    void standardsListedAsQDirListsThem()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/Stencil/");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("folder.stn")));
        const QList<QPair<QString, QByteArray>> files = {
            {QStringLiteral("b.stn"), "Beta"},
            {QStringLiteral("A.STN"), "Alpha"},
            {QStringLiteral("_under.Stn"), "Under"},
            {QStringLiteral("GAMMA.STN"), "Gamma"}, // the file of Gamma, in other letters
            {QStringLiteral("Gamma - copy.stn"), "Gamma"},
            {QStringLiteral(".hidden.stn"), "Hidden"},
            {QStringLiteral("Target.bin"), "Linked"},
            {QStringLiteral("notes.txt"), "Notes"},
            // Ordered by their lower-case letters, not by case folding (which makes ς a σ).
            {QStringLiteral("σ0.stn"), "Sigma0"},
            {QStringLiteral("ς1.stn"), "Sigma1"},
        };
        for (const auto &file : files) QVERIFY(writeFile(folder + file.first, standardBytes(file.second)));
        QVERIFY(makeLink(folder + QStringLiteral("Target.bin"), folder + QStringLiteral("linked.stn")));
        QVERIFY(makeLink(folder + QStringLiteral("missing"), folder + QStringLiteral("broken.stn")));
        QVERIFY(makeLink(folder + QStringLiteral("folder.stn"), folder + QStringLiteral("dirlink.stn")));
        QCOMPARE(mkfifo(QFile::encodeName(folder + QStringLiteral("pipe.stn")).constData(), 0600), 0);

        StandardContainer s;
        s.SetFolder(folder);
        QStringList skipped;
        const std::vector<StandardListEntry> rows = s.ListStandards(&skipped);
        QStringList paths, names;
        for (const StandardListEntry &row : rows) {
            paths << row.FilePath;
            names << row.Name;
        }
        QStringList expected;
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.stn")}, QDir::Files,
                                                                QDir::Name | QDir::IgnoreCase))
            if (file.fileName() != QStringLiteral("Gamma - copy.stn")) expected << file.filePath();
        QCOMPARE(paths, expected);
        QCOMPARE(names, (QStringList{"Under", "Alpha", "Beta", "Gamma", "Linked", "Sigma1", "Sigma0"}));
        QCOMPARE(skipped, QStringList{QStringLiteral("Файл «Gamma - copy.stn» не включён в список стандартов: "
                                                     "стандарт «Gamma» хранится в файле «GAMMA.STN».")});
    }

    // The pictures of a scale, found with one listing, are those GetImagePathAt finds,
    // and each is a file exactly when QFileInfo says so.
    void scalePicturesAsOneByOne()
    {
        QTemporaryDir dir;
        const QString stencil = dir.path() + QStringLiteral("/Stencil/");
        QVERIFY(QDir().mkpath(stencil));
        StandardContainer s;
        s.SetFolder(stencil);
        QVERIFY(s.NewStandard(QStringLiteral("Gost"), QStringLiteral("ГОСТ")));
        QVERIFY(s.AddScale(QStringLiteral("Зерно"), QString(), 1.0f, LengthUnit::Micrometre, 100));
        const QStringList names = {QStringLiteral("Балл 1"), QStringLiteral("Балл 2"), QStringLiteral("Балл 3"),
                                   QStringLiteral("Балл 4"), QStringLiteral("Балл 5"), QStringLiteral("Балл 6"),
                                   QStringLiteral("Балл 7")};
        for (const QString &name : names) QVERIFY(s.AppendImage(name));
        const QString scale = s.ScaleFolder(0) + QLatin1Char('/');
        QVERIFY(writeFile(scale + QStringLiteral("Балл 1.bmp"), "BM"));
        QVERIFY(writeFile(scale + QStringLiteral("БАЛЛ 2.BMP"), "BM"));        // other letter case
        QVERIFY(QDir().mkpath(scale + QStringLiteral("Балл 3.bmp")));          // a folder
        QVERIFY(makeLink(scale + QStringLiteral("Балл 1.bmp"), scale + QStringLiteral("Балл 4.bmp")));
        QVERIFY(makeLink(scale + QStringLiteral("none"), scale + QStringLiteral("Балл 5.bmp")));
        QVERIFY(writeFile(scale + QStringLiteral("балл 5.bmp"), "BM"));
        // "Балл 6" has no picture; "Балл 7" is held twice in other letter cases.
        QVERIFY(writeFile(scale + QStringLiteral("балл 7.bmp"), "BM"));
        QVERIFY(writeFile(scale + QStringLiteral("БАЛЛ 7.bmp"), "BM"));

        const std::vector<ScalePicture> pictures = s.ScalePictures(0);
        QCOMPARE(int(pictures.size()), names.size());
        for (int j = 0; j < names.size(); ++j) {
            QCOMPARE(pictures[size_t(j)].Path, s.GetImagePathAt(0, j));
            QCOMPARE(pictures[size_t(j)].IsFile, QFileInfo(s.GetImagePathAt(0, j)).isFile());
        }
        QCOMPARE(QFileInfo(pictures[1].Path).fileName(), QStringLiteral("БАЛЛ 2.BMP"));
        QVERIFY(!pictures[2].IsFile);
        QVERIFY(pictures[3].IsFile);
        QVERIFY(!pictures[4].IsFile); // the broken link comes first in name order
        QVERIFY(!pictures[5].IsFile);
        QVERIFY(s.ScalePictures(1).empty());
    }

    // Names alike but for case are told at every level: the standard's file and folder,
    // its scale folders and the pictures of each scale.
    void caseConflictsAtEveryLevel()
    {
        QTemporaryDir dir;
        const QString stencil = dir.path() + QStringLiteral("/Stencil/");
        QVERIFY(QDir().mkpath(stencil));
        StandardContainer s;
        s.SetFolder(stencil);
        QVERIFY(s.NewStandard(QStringLiteral("Gost"), QStringLiteral("ГОСТ")));
        for (const QString &scale : {QStringLiteral("Зерно"), QStringLiteral("Фаза")}) {
            QVERIFY(s.AddScale(scale, QString(), 1.0f, LengthUnit::Micrometre, 100));
            QVERIFY(s.AppendImage(QStringLiteral("Балл 1")));
            QVERIFY(writeFile(s.ScaleFolder(s.GetCurrentScaleIndex()) + QStringLiteral("/Балл 1.bmp"), "BM"));
            QVERIFY(s.SaveStandard());
        }
        QVERIFY(writeFile(stencil + QStringLiteral("GOST.stn"), "other"));
        QVERIFY(QDir().mkpath(stencil + QStringLiteral("gost")));
        QVERIFY(QDir().mkpath(stencil + QStringLiteral("Gost/ЗЕРНО")));
        QVERIFY(writeFile(stencil + QStringLiteral("Gost/Фаза/БАЛЛ 1.bmp"), "BM"));

        const QString note = QStringLiteral("В папке %1 есть имена, которые различаются только регистром букв: %2. Используется «%3».");
        QCOMPARE(s.CaseConflicts(),
                 (QStringList{note.arg(stencil, QStringLiteral("«GOST.stn», «Gost.stn»"), QStringLiteral("Gost.stn")),
                              note.arg(stencil, QStringLiteral("«Gost», «gost»"), QStringLiteral("Gost")),
                              note.arg(stencil + QStringLiteral("Gost"), QStringLiteral("«ЗЕРНО», «Зерно»"), QStringLiteral("Зерно")),
                              note.arg(stencil + QStringLiteral("Gost/Фаза"), QStringLiteral("«БАЛЛ 1.bmp», «Балл 1.bmp»"),
                                       QStringLiteral("Балл 1.bmp"))}));
    }
};

QTEST_GUILESS_MAIN(FolderListingTest)
#include "test_folder_listing.moc"
