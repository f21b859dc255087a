// gradix-tool results: a table of graded projects exported as CSV and read back by
// Python's csv module (a standard reader, not ours), in UTF-8 with BOM and in CP1251; and
// the refusals (unbound project, missing standard) that leave an existing file whole.
#include "external_program.h"
#include "project/field_container.h"
#include "tool_process.h"
#include "workspace_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace gradix;

namespace {

using Rows = QList<QStringList>;
using Values = QList<QList<int>>; // per field: its value for scale 0 and scale 1

// The rows Python's csv module reads from a file written with ';' between cells.
Rows readWithPython(const QString &path, const QString &encoding, QString *diagnostics)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n");
    const QString out = RunProgram(python, {QStringLiteral("-c"), script, path, encoding},
                                   QProcessEnvironment::systemEnvironment(), 60000, diagnostics);
    Rows rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(out.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace

class ToolResultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;

    // A project of the fixture standard with one field per entry of `values`.
    QString writeProject(const QString &name, const QString &standard, const QStringList &paths, const Values &values)
    {
        auto fields = std::make_unique<FieldContainer>();
        for (int f = 0; f < paths.size(); ++f) {
            if (!fields->AddField(paths[f]))
                return QString();
            fields->SetCurrentField(f);
            for (int s = 0; s < values[f].size(); ++s)
                fields->SetValue(s, uint8_t(values[f][s]));
        }
        if (!standard.isEmpty() && !fields->SetProjectStandardName(standard))
            return QString();
        const QString path = m_work.filePath(name);
        return fields->SaveToFile(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        const auto scale = [](const char *name, QStringList images) {
            FixtureScale s;
            s.name = QString::fromUtf8(name);
            s.images = images;
            return s;
        };
        QCOMPARE(WriteFixtureStandard(m_work.path(), QStringLiteral("Сталь 20"), QStringLiteral("Феррит"),
                                      {scale("Зерно", {"1", "2", "3"}), scale("Пластинки", {"5", "6"}),
                                       scale("Пустая", {})}),
                 QString());
    }

    void exportsFieldsAndResults_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<Values>("values");
        QTest::addColumn<Rows>("fieldRows");   // after the header "№;Файл;Зерно;Пластинки;Пустая"
        QTest::addColumn<Rows>("resultRows");  // after the header of the results

        const Rows noPlates{{"Пластинки", "5", "0", "", "0", ""}, {"Пластинки", "6", "0", "", "0", ""}};
        const QStringList empty{"Пустая", "", "", "", "0", ""};

        QTest::newRow("one field unassigned")
            << QStringList{"/lab/п1.jpg", "/lab/п2.jpg", "/lab/п3.jpg", "/lab/п4.jpg", "/lab/п5.jpg"}
            << Values{{1, 0}, {1, 0}, {2, 0}, {0, 0}, {3, 0}}
            << Rows{{"1", "/lab/п1.jpg", "1", "", ""}, {"2", "/lab/п2.jpg", "1", "", ""},
                    {"3", "/lab/п3.jpg", "2", "", ""}, {"4", "/lab/п4.jpg", "", "", ""},
                    {"5", "/lab/п5.jpg", "3", "", ""}}
            << Rows{{"Зерно", "1", "2", "50,0", "4", "1"}, {"Зерно", "2", "1", "25,0", "4", "1"},
                    {"Зерно", "3", "1", "25,0", "4", "1"}} + noPlates + Rows{empty};

        // Ties name every most frequent image; a third of three fields is 33,3 and 66,7.
        QTest::newRow("ties")
            << QStringList{"/lab/a.jpg", "/lab/b.jpg", "/lab/c.jpg"} << Values{{1, 2}, {2, 2}, {0, 1}}
            << Rows{{"1", "/lab/a.jpg", "1", "6", ""}, {"2", "/lab/b.jpg", "2", "6", ""},
                    {"3", "/lab/c.jpg", "", "5", ""}}
            << Rows{{"Зерно", "1", "1", "50,0", "2", "1-2"}, {"Зерно", "2", "1", "50,0", "2", "1-2"},
                    {"Зерно", "3", "0", "0,0", "2", "1-2"}, {"Пластинки", "5", "1", "33,3", "3", "6"},
                    {"Пластинки", "6", "2", "66,7", "3", "6"}, empty};

        // A position the scale no longer holds is no grade; cells with ';' and '"' survive.
        QTest::newRow("stale value, quoted path")
            << QStringList{"/lab/образец \"А\"; поле.jpg", "/lab/b.jpg"} << Values{{4, 0}, {3, 0}}
            << Rows{{"1", "/lab/образец \"А\"; поле.jpg", "", "", ""}, {"2", "/lab/b.jpg", "3", "", ""}}
            << Rows{{"Зерно", "1", "0", "0,0", "1", "3"}, {"Зерно", "2", "0", "0,0", "1", "3"},
                    {"Зерно", "3", "1", "100,0", "1", "3"}} + noPlates + Rows{empty};

        QTest::newRow("no fields") << QStringList{} << Values{} << Rows{}
                                   << Rows{{"Зерно", "1", "0", "", "0", ""}, {"Зерно", "2", "0", "", "0", ""},
                                           {"Зерно", "3", "0", "", "0", ""}} + noPlates + Rows{empty};
    }
    void exportsFieldsAndResults()
    {
        QFETCH(QStringList, paths);
        QFETCH(Values, values);
        QFETCH(Rows, fieldRows);
        QFETCH(Rows, resultRows);
        const QString project = writeProject(QStringLiteral("p.gwb"), QStringLiteral("Сталь 20"), paths, values);
        QVERIFY(!project.isEmpty());
        const Rows expected = Rows{{"№", "Файл", "Зерно", "Пластинки", "Пустая"}} + fieldRows + Rows{{}}
                              + Rows{{"Шкала", "Эталон", "Количество", "Процент", "N", "Наиболее частый"}} + resultRows;

        const QString utf8 = m_work.filePath(QStringLiteral("utf8.csv"));
        const QString cp1251 = m_work.filePath(QStringLiteral("cp1251.csv"));
        const ToolProcessRun toFile = RunGradixTool({"results", project, "--workdir", m_work.path(), "--csv", utf8});
        QCOMPARE(toFile.exitCode, 0);
        QVERIFY(toFile.out.isEmpty());
        const ToolProcessRun legacy = RunGradixTool(
            {"results", project, "--workdir", m_work.path(), "--csv", cp1251, "--encoding", "cp1251"});
        QCOMPARE(legacy.exitCode, 0);

        QString diagnostics;
        QCOMPARE(readWithPython(utf8, QStringLiteral("utf-8-sig"), &diagnostics), expected);
        QVERIFY2(diagnostics.isEmpty(), qPrintable(diagnostics));
        QCOMPARE(readWithPython(cp1251, QStringLiteral("cp1251"), &diagnostics), expected);

        QFile file(utf8);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\xE2\x84\x96;")); // BOM, then "№;"
        QVERIFY(bytes.endsWith("\r\n"));
        QFile legacyFile(cp1251);
        QVERIFY(legacyFile.open(QIODevice::ReadOnly));
        QVERIFY(legacyFile.readAll().startsWith("\xB9;")); // "№" in CP1251, no BOM

        // Without --csv the same bytes go to standard output.
        const ToolProcessRun toOut = RunGradixTool({"results", project, "--workdir", m_work.path()});
        QCOMPARE(toOut.exitCode, 0);
        QCOMPARE(toOut.out, bytes);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("standard"); // the project's standard
        QTest::addColumn<QString>("fault");    // a piece of the one line on standard error
        QTest::newRow("unbound project") << QString() << QStringLiteral("не привязан к стандарту");
        QTest::newRow("missing standard") << QStringLiteral("Сталь 45") << QStringLiteral("Сталь 45.stn");
        QTest::newRow("name leading out") << QStringLiteral("../Сталь 20") << QStringLiteral("../Сталь 20 is missing");
    }
    void refusals()
    {
        QFETCH(QString, standard);
        QFETCH(QString, fault);
        const QString project =
            writeProject(QStringLiteral("refused.gwb"), standard, {QStringLiteral("/lab/a.jpg")}, {{1, 0}});
        QVERIFY(!project.isEmpty());
        const QString csv = m_work.filePath(QStringLiteral("kept.csv"));
        QFile kept(csv);
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("old") == 3);
        kept.close();

        const ToolProcessRun run = RunGradixTool({"results", project, "--workdir", m_work.path(), "--csv", csv});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        const QString error = QString::fromUtf8(run.err);
        QVERIFY2(error.contains(fault), qPrintable(error));
        QCOMPARE(error.count(QLatin1Char('\n')), 1);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no project") << QStringList{"results", "--workdir", "."};
        QTest::newRow("no workdir") << QStringList{"results", "p.gwb"};
        QTest::newRow("unknown encoding") << QStringList{"results", "p.gwb", "--workdir", ".", "--encoding", "koi8-r"};
        QTest::newRow("empty csv name") << QStringList{"results", "p.gwb", "--workdir", ".", "--csv="};
        QTest::newRow("unknown option") << QStringList{"results", "p.gwb", "--workdir", ".", "--tsv", "x"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const ToolProcessRun run = RunGradixTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("gradix-tool results PROJECT.gwb --workdir DIR"));
    }
};

QTEST_GUILESS_MAIN(ToolResultsTest)
#include "test_tool_results.moc"
