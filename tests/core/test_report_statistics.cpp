// The per-scale statistics of the report: N, mean position, sample deviation, range and
// the most frequent positions of a tally, and the cells the per-scale table shows.
#include "report/report_results.h"
#include "standards/standard_container.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

Q_DECLARE_METATYPE(std::vector<float>)
Q_DECLARE_METATYPE(std::vector<int>)

class ReportStatisticsTest : public QObject {
    Q_OBJECT
private slots:
    void statisticsOfTally_data()
    {
        QTest::addColumn<std::vector<float>>("counts"); // counts[k]: fields at position k + 1
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("deviation");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::addColumn<std::vector<int>>("mostFrequent");
        QTest::newRow("nothing graded") << std::vector<float>{0, 0, 0} << 0 << 0.0 << 0.0 << 0 << 0 << std::vector<int>{};
        QTest::newRow("no images") << std::vector<float>{} << 0 << 0.0 << 0.0 << 0 << 0 << std::vector<int>{};
        QTest::newRow("one field") << std::vector<float>{0, 1, 0} << 1 << 2.0 << 0.0 << 2 << 2 << std::vector<int>{2};
        // 1, 2, 2: mean 5/3, squares 4/9 + 1/9 + 1/9 = 2/3 over n − 1 = 2: sqrt(1/3).
        QTest::newRow("one mode") << std::vector<float>{1, 2, 0} << 3 << 5.0 / 3 << std::sqrt(1.0 / 3) << 1 << 2
                                  << std::vector<int>{2};
        // 1, 3 twice each: mean 2, squares 4 over 3.
        QTest::newRow("tie at both ends") << std::vector<float>{2, 0, 2} << 4 << 2.0 << std::sqrt(4.0 / 3) << 1 << 3
                                          << std::vector<int>{1, 3};
        QTest::newRow("all alike") << std::vector<float>{0, 0, 0, 5} << 5 << 4.0 << 0.0 << 4 << 4 << std::vector<int>{4};
        // Gaps inside the range count for the range, not for the modes.
        QTest::newRow("spread with gaps") << std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1} << 2 << 5.5
                                          << std::sqrt(40.5) << 1 << 10 << std::vector<int>{1, 10};
        QTest::newRow("not a count") << std::vector<float>{std::nanf(""), -3, 0.5f, 2} << 2 << 4.0 << 0.0 << 4 << 4
                                     << std::vector<int>{4};
    }

    void statisticsOfTally()
    {
        QFETCH(std::vector<float>, counts);
        QFETCH(int, n);
        QFETCH(double, mean);
        QFETCH(double, deviation);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        QFETCH(std::vector<int>, mostFrequent);
        const GradeStatistics s = StatisticsOfTally(counts);
        QCOMPARE(s.N, n);
        QVERIFY2(qAbs(s.Mean - mean) < 1e-12, qPrintable(QString::number(s.Mean)));
        QVERIFY2(qAbs(s.Deviation - deviation) < 1e-12, qPrintable(QString::number(s.Deviation)));
        QCOMPARE(s.Lowest, lowest);
        QCOMPARE(s.Highest, highest);
        QCOMPARE(s.MostFrequent, mostFrequent);
    }

    void cellsNameTheGrades()
    {
        QTemporaryDir dir;
        StandardContainer standard;
        standard.SetFolder(dir.path() + QLatin1Char('/'));
        QVERIFY(standard.NewStandard(QStringLiteral("Сталь"), QStringLiteral("ГОСТ")).ok());
        QVERIFY(standard.AddScale(QStringLiteral("Зерно"), QStringLiteral("величина"), 1.0f, LengthUnit::Micrometre, 100).ok());
        for (const char *name : {"Балл 5", "Балл 6", "Балл 7"})
            QVERIFY(standard.AppendImage(QString::fromUtf8(name)));
        const QLocale russian(QLocale::Russian, QLocale::Russia);

        QCOMPARE(StatisticsCells(standard, 0, StatisticsOfTally({1, 2, 0}), russian),
                 (QStringList{"3", "1,7 ± 0,6 (≈ Балл 6)", "Балл 5 – Балл 6"}));
        // A single field has no deviation; its range is one grade.
        QCOMPARE(StatisticsCells(standard, 0, StatisticsOfTally({0, 0, 1}), russian),
                 (QStringList{"1", "3,0 (≈ Балл 7)", "Балл 7"}));
        // A mean halfway between two grades names the higher one.
        QCOMPARE(StatisticsCells(standard, 0, StatisticsOfTally({1, 1, 0}), QLocale::c()),
                 (QStringList{"2", "1.5 ± 0.7 (≈ Балл 6)", "Балл 5 – Балл 6"}));
        QCOMPARE(StatisticsCells(standard, 0, StatisticsOfTally({0, 0, 0}), russian),
                 (QStringList{QString(), QString(), QString()}));
    }
};

QTEST_GUILESS_MAIN(ReportStatisticsTest)
#include "test_report_statistics.moc"
