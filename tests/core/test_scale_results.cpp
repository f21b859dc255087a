/*
 * Checks how the values given to fields are tallied into a chart and a table for the current
 * scale, when that result is hidden, and which name is suggested for a saved project. Each tally
 * test builds a standard in a temporary folder and a list of fields, passes both to one function
 * and compares the returned title, labels, bars and cell texts. A field's value is the number of a
 * reference image counted from 1, and 0 means unassigned. The locale is passed in explicitly, so
 * the results don't depend on the machine.
 */
#include "project/field_container.h"
#include "project/save_name.h"
#include "project/scale_results.h"
#include "standards/standard_container.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

namespace {

// A standard "Сталь" with one scale "Балл" ("зерна") of `imageCount` reference images
// named "Б1", "Б2", ...
struct StandardFixture {
    // Members are destroyed in reverse order, so the folder, declared first, is removed only after
    // the standard that uses it is gone.
    QTemporaryDir dir;
    StandardContainer standard;

    explicit StandardFixture(int imageCount)
    {
        // QTemporaryDir gives its path without a trailing slash, so one is added.
        standard.SetFolder(dir.path() + QLatin1Char('/'));
        QVERIFY(standard.NewStandard(QStringLiteral("Сталь"), QStringLiteral("Образцы")).ok());
        QVERIFY(standard.AddScale(QStringLiteral("Балл"), QStringLiteral("зерна"), 1.0f, LengthUnit::Micrometre, 100).ok());
        // AppendImage is not told which scale to use, so the new scale is made current before the
        // images are added.
        standard.SetCurrentScale(0);
        for (int j = 0; j < imageCount; ++j)
            QVERIFY(standard.AppendImage(QStringLiteral("Б%1").arg(j + 1)));
    }
};

// One field per value, all valued on scale 0.
FieldContainer fieldsWithValues(const QList<int> &values)
{
    FieldContainer fields;
    for (int i = 0; i < values.size(); ++i) {
        fields.AddField(QStringLiteral("/поля/f%1.bmp").arg(i));
        // SetValue takes a scale and a value but no field, so it has to follow the AddField it
        // belongs to. The cast keeps values from 0 to 255.
        fields.SetValue(0, uint8_t(values[i]));
    }
    return fields;
}

QList<float> asList(const std::vector<float> &v) { return QList<float>(v.begin(), v.end()); }

// A fixed Russian locale makes the decimal comma in the expected texts independent of the system's
// settings.
const QLocale russian(QLocale::Russian, QLocale::Russia);

} // namespace

class ScaleResultsTest : public QObject {
    Q_OBJECT
private slots:
    void tally_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<float>>("bars");
        QTest::addColumn<QStringList>("texts");
        // The unassigned field is left out of the total as well as the bars: four fields count, so
        // two, one and one of them make 50, 25 and 25 percent.
        QTest::newRow("one unassigned, percent") << QList<int>{1, 1, 2, 0, 3} << true << 4
                                                 << QList<float>{50, 25, 25} << QStringList{"50,0", "25,0", "25,0"};
        QTest::newRow("one unassigned, counts") << QList<int>{1, 1, 2, 0, 3} << false << 4
                                                << QList<float>{2, 1, 1} << QStringList{"2", "1", "1"};
        QTest::newRow("only one valued") << QList<int>{0, 1, 0} << true << 1
                                         << QList<float>{100, 0, 0} << QStringList{"100,0", "0,0", "0,0"};
        QTest::newRow("thirds") << QList<int>{1, 2, 3} << true << 3
                                << QList<float>{100.0f / 3, 100.0f / 3, 100.0f / 3}
                                << QStringList{"33,3", "33,3", "33,3"};
        // With three reference images, 4, 9 and 100 match none and leave the total too, so 1 and 2
        // get half each.
        QTest::newRow("values above the scale are left out") << QList<int>{1, 4, 9, 2, 100} << true << 2
                                                             << QList<float>{50, 50, 0}
                                                             << QStringList{"50,0", "50,0", "0,0"};
        // One field in 400 is 0.25 percent and 399 are 99.75. Both are exact in binary, so the
        // texts 0,3 and 99,8 show the rounding rule itself and not a float error.
        QList<int> many(400, 2);
        many[17] = 1;
        // 0.25 and 99.75 are exact: the tie rounds away from zero.
        QTest::newRow("exact ties") << many << true << 400 << QList<float>{0.25f, 99.75f, 0}
                                    << QStringList{"0,3", "99,8", "0,0"};
    }
    void tally()
    {
        QFETCH(QList<int>, values);
        QFETCH(bool, percent);
        QFETCH(int, total);
        QFETCH(QList<float>, bars);
        QFETCH(QStringList, texts);
        StandardFixture f(3);
        const FieldContainer fields = fieldsWithValues(values);

        const ScaleResults r = ComputeScaleResults(fields, f.standard, percent, true, russian);
        QVERIFY(r.hasImages);
        QVERIFY(r.show);
        QCOMPARE(r.total, total);
        QCOMPARE(r.title, QStringLiteral("Балл зерна"));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(r.labels, (QStringList{"Б1", "Б2", "Б3"}));
        QCOMPARE(asList(r.values), bars);
        QCOMPARE(r.cellTexts, texts);
    }

    void decimalSeparatorFollowsTheLocale()
    {
        StandardFixture f(3);
        // The same tally in the C locale has to use a period: 2 of 3 is 66.67 percent, written
        // 66.7.
        const ScaleResults r = ComputeScaleResults(fieldsWithValues({1, 2, 2}), f.standard, true, true, QLocale::c());
        QCOMPARE(r.cellTexts, (QStringList{"33.3", "66.7", "0.0"}));
    }

    void hidden_data()
    {
        QTest::addColumn<int>("imageCount");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("hasImages");
        // Each row has one reason to show nothing. hasImages is reported separately and turns
        // false only in the last row, where the scale itself is empty.
        QTest::newRow("project of another standard") << 3 << QList<int>{1, 2} << false << true;
        QTest::newRow("no field valued") << 3 << QList<int>{0, 0} << true << true;
        QTest::newRow("only values beyond the scale") << 2 << QList<int>{3, 5} << true << true;
        QTest::newRow("no fields") << 3 << QList<int>{} << true << true;
        QTest::newRow("scale without reference images") << 0 << QList<int>{1} << true << false;
    }
    void hidden()
    {
        QFETCH(int, imageCount);
        QFETCH(QList<int>, values);
        QFETCH(bool, matches);
        QFETCH(bool, hasImages);
        StandardFixture f(imageCount);
        const ScaleResults r = ComputeScaleResults(fieldsWithValues(values), f.standard, true, matches, russian);
        QCOMPARE(r.hasImages, hasImages);
        QVERIFY(!r.show);
        // A hidden result must carry no leftovers, so the labels are empty even when the scale has
        // images.
        QVERIFY(r.labels.isEmpty());
        QVERIFY(r.values.empty());
        QVERIFY(r.cellTexts.isEmpty());
    }

    void otherScalesAreNotCounted()
    {
        StandardFixture f(3);
        FieldContainer fields;
        fields.AddField(QStringLiteral("/a.bmp"));
        // The current scale is 0, so this value must add nothing to its total.
        fields.SetValue(1, 2); // a value for scale 1 only
        const ScaleResults r = ComputeScaleResults(fields, f.standard, false, true, russian);
        QVERIFY(!r.show);
        QCOMPARE(r.total, 0);
    }

    void suggestedName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("name");
        // Month, day and counter are written without leading zeros, and the counter is used as it
        // is given.
        QTest::newRow("after two saves") << QDate(2024, 3, 5) << 3 << QStringLiteral("2024-3-5-3");
        QTest::newRow("first of the day") << QDate(2024, 12, 31) << 1 << QStringLiteral("2024-12-31-1");
        QTest::newRow("two-digit counter") << QDate(2025, 1, 9) << 10 << QStringLiteral("2025-1-9-10");
    }
    void suggestedName()
    {
        QFETCH(QDate, date);
        QFETCH(int, counter);
        QFETCH(QString, name);
        QCOMPARE(SuggestedProjectName(date, counter), name);
    }
};

// Nothing here paints or opens a window, so an application object without GUI support is enough.
QTEST_GUILESS_MAIN(ScaleResultsTest)
#include "test_scale_results.moc"
