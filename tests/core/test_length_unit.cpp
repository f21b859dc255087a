#include "measure/length_unit.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace gradix;

namespace {

// Switches the C library's LC_NUMERIC to Russian (comma as decimal point). When the
// machine has no ru_RU locale, one is built with localedef into a private folder.
class CommaLocale {
public:
    CommaLocale()
    {
        m_previous = std::setlocale(LC_NUMERIC, nullptr);
        if (!tryRussian()) buildPrivateLocale() && tryRussian();
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_previous.constData()); }
    bool active() const { return m_active; }

private:
    bool tryRussian()
    {
        for (const char *name : {"ru_RU.UTF-8", "ru_RU.utf8", "ru_RU"}) {
            if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
                m_active = true;
                return true;
            }
        }
        return false;
    }
    bool buildPrivateLocale()
    {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !m_dir.isValid()) return false;
        QProcess p;
        p.start(localedef, {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                            m_dir.filePath(QStringLiteral("ru_RU.UTF-8"))});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
        qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
        return true;
    }

    QByteArray m_previous;
    QTemporaryDir m_dir;
    bool m_active = false;
};

} // namespace

class LengthUnitTest : public QObject {
    Q_OBJECT
private slots:
    void toMetres_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("metres");
        QTest::newRow("pixels pass unchanged") << 7.0f << 0 << 7.0;
        QTest::newRow("angstrom") << 3.0f << 1 << 3e-10;
        QTest::newRow("nanometre") << 1.0f << 2 << 1e-9;
        QTest::newRow("micrometre") << 0.5f << 3 << 5e-7;
        QTest::newRow("millimetre") << 4.0f << 4 << 0.004;
        QTest::newRow("centimetre") << 5.0f << 5 << 0.05;
        QTest::newRow("metre") << 2.0f << 6 << 2.0;
        QTest::newRow("kilometre") << 2.5f << 7 << 2500.0;
        QTest::newRow("unknown 8") << 9.0f << 8 << 9.0;
        QTest::newRow("unknown -1") << 9.0f << -1 << 9.0;
        // The argument is single precision: 0.35 arrives as the float nearest to it.
        QTest::newRow("single precision in") << 0.35f << 3 << double(0.35f) / 1e6;
    }
    void toMetres()
    {
        QFETCH(float, value);
        QFETCH(int, unit);
        QFETCH(double, metres);
        // Exact: the conversion must give the nearest double, not one a rounding step off.
        QCOMPARE(ToMetres(value, UnitFromStored(unit)), metres);
        QVERIFY(ToMetres(value, UnitFromStored(unit)) == metres);
    }

    void unitLabels()
    {
        const QStringList expected = {QStringLiteral("пикс"), QStringLiteral("А"), QStringLiteral("нм"), QStringLiteral("мкм"),
                                      QStringLiteral("мм"), QStringLiteral("см"), QStringLiteral("м"), QStringLiteral("км")};
        QCOMPARE(UnitLabels(), expected);
        for (int i = 0; i < LengthUnitCount; ++i) QCOMPARE(UnitLabel(UnitFromStored(i)), expected.at(i));
        QCOMPARE(UnitLabel(UnitFromStored(8)), QString());
        QCOMPARE(UnitLabel(UnitFromStored(-1)), QString());
    }

    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<float>("value");
        QTest::newRow("comma") << QStringLiteral("0,5") << true << 0.5f;
        QTest::newRow("period") << QStringLiteral("0.5") << true << 0.5f;
        QTest::newRow("blank then trailing letters") << QStringLiteral(" 12.5abc") << true << 12.5f;
        QTest::newRow("comma and unit") << QStringLiteral("12,5 мм") << true << 12.5f;
        QTest::newRow("exponent") << QStringLiteral("-1e3") << true << -1000.0f;
        QTest::newRow("plus and bare fraction") << QStringLiteral("+.5") << true << 0.5f;
        QTest::newRow("tab and newline") << QStringLiteral("\t\n 7") << true << 7.0f;
        QTest::newRow("trailing period") << QStringLiteral("5.") << true << 5.0f;
        QTest::newRow("second comma stops") << QStringLiteral("1,2,3") << true << 1.2f;
        QTest::newRow("exponent without digits") << QStringLiteral("1e") << true << 1.0f;
        QTest::newRow("exponent sign without digits") << QStringLiteral("2E+x") << true << 2.0f;
        QTest::newRow("negative exponent") << QStringLiteral("2.5E-1мкм") << true << 0.25f;
        QTest::newRow("single precision") << QStringLiteral("0,35") << true << 0.35f;
        QTest::newRow("hexadecimal is not read") << QStringLiteral("0x10") << true << 0.0f;
        QTest::newRow("too small is zero") << QStringLiteral("1e-60") << true << 0.0f;
        QTest::newRow("first 19 characters") << QStringLiteral("12345678901234567899") << true << 1234567890123456789.0f;
        QTest::newRow("number after 19 characters") << QString(19, QLatin1Char(' ')) + QStringLiteral("5") << false << 0.0f;
        QTest::newRow("empty") << QString() << false << 0.0f;
        QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0f;
        QTest::newRow("lone sign") << QStringLiteral("-") << false << 0.0f;
        QTest::newRow("lone period") << QStringLiteral(".") << false << 0.0f;
        QTest::newRow("two signs") << QStringLiteral("+-1") << false << 0.0f;
        QTest::newRow("non-breaking space is no blank") << QStringLiteral("\u00a05") << false << 0.0f;
        QTest::newRow("too large") << QStringLiteral("1e39") << false << 0.0f;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0f;
        QTest::newRow("nan") << QStringLiteral("nan") << false << 0.0f;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(float, value);
        const std::optional<float> checked = ParseNumberChecked(text);
        QCOMPARE(checked.has_value(), isNumber);
        if (checked) QVERIFY(*checked == value);
        QVERIFY(ParseNumber(text) == value);
    }

    void parseNumberIgnoresTheCLocale()
    {
        CommaLocale comma;
        if (!comma.active()) QSKIP("no Russian locale could be set for the C library on this machine");
        // Proof that the switch took: the C library now writes a comma.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
        QCOMPARE(QByteArray(buffer), QByteArray("0,5"));

        QVERIFY(ParseNumber(QStringLiteral("0.5")) == 0.5f);
        QVERIFY(ParseNumber(QStringLiteral("0,5")) == 0.5f);
        QVERIFY(ParseNumber(QStringLiteral("12,5 мм")) == 12.5f);
        QCOMPARE(FormatFixed(0.25, 4, QLocale::c()), QStringLiteral("0.2500"));
    }

    void formatFixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("c");
        QTest::newRow("pixel size") << 0.25 << 4 << QStringLiteral("0,2500") << QStringLiteral("0.2500");
        QTest::newRow("division") << 100.0 << 2 << QStringLiteral("100,00") << QStringLiteral("100.00");
        QTest::newRow("no grouping") << 12345.678 << 2 << QStringLiteral("12345,68") << QStringLiteral("12345.68");
        QTest::newRow("negative") << -1.5 << 2 << QStringLiteral("-1,50") << QStringLiteral("-1.50");
        QTest::newRow("no negative zero") << -0.0001 << 2 << QStringLiteral("0,00") << QStringLiteral("0.00");
        QTest::newRow("no decimals") << 7.0 << 0 << QStringLiteral("7") << QStringLiteral("7");
    }
    void formatFixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, russian);
        QFETCH(QString, c);
        QCOMPARE(FormatFixed(value, decimals, QLocale(QLocale::Russian, QLocale::Russia)), russian);
        QCOMPARE(FormatFixed(value, decimals, QLocale::c()), c);
        // Without a locale the system's separator is used.
        const QString system = QLocale::system().decimalPoint();
        QCOMPARE(FormatFixed(value, decimals), QString(c).replace(QLatin1Char('.'), system));
    }

    // Numbers written back into an edit field keep every digit the stored single-precision
    // value has: OK on an unchanged dialog stores the same value, a calibration keeps its
    // precision.
    void formatPixelSize_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("russian");
        QTest::newRow("0.25 keeps the pattern") << 0.25f << 4 << QStringLiteral("0,2500");
        QTest::newRow("0.5 мм over 1600 pixels") << 0.5f / 1600.0f << 4 << QStringLiteral("0,0003125");
        QTest::newRow("below the pattern") << 0.00002f << 4 << QStringLiteral("0,00002");
        QTest::newRow("0.1") << 0.1f << 4 << QStringLiteral("0,1000");
        QTest::newRow("division 100") << 100.0f << 2 << QStringLiteral("100,00");
        QTest::newRow("division 0.005") << 0.005f << 2 << QStringLiteral("0,005");
        QTest::newRow("beyond 19 characters") << 1.2345678e-12f << 4 << QStringLiteral("1,2345678e-12");
        QTest::newRow("zero") << 0.0f << 4 << QStringLiteral("0,0000");
    }
    void formatPixelSize()
    {
        QFETCH(float, value);
        QFETCH(int, decimals);
        QFETCH(QString, russian);
        const QString text = FormatPixelSize(value, decimals, QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(text, russian);
        QVERIFY(ParseNumber(text) == value);
        QVERIFY(ParseNumber(FormatPixelSize(value, decimals, QLocale::c())) == value);
    }
    void formatPixelSizeReadsBackEveryValue()
    {
        // Pixel sizes across their whole range, as calibrations give them.
        for (float v = 1e-9f; v < 1e6f; v *= 1.37f) {
            for (float pixels : {1.0f, 3.0f, 447.2136f, 1600.0f}) {
                const float size = v / pixels;
                const QString text = FormatPixelSize(size, 4, QLocale::c());
                QVERIFY2(text.size() <= 19 && ParseNumber(text) == size, qPrintable(text));
            }
        }
    }

    void formatLengthLabel_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("c");
        QTest::newRow("100") << 100.0f << QStringLiteral("100") << QStringLiteral("100");
        QTest::newRow("10.5") << 10.5f << QStringLiteral("10,5") << QStringLiteral("10.5");
        QTest::newRow("0.1") << 0.1f << QStringLiteral("0,1") << QStringLiteral("0.1");
        QTest::newRow("0.005") << 0.005f << QStringLiteral("0,005") << QStringLiteral("0.005");
        QTest::newRow("2.5") << 2.5f << QStringLiteral("2,5") << QStringLiteral("2.5");
    }
    void formatLengthLabel()
    {
        QFETCH(float, value);
        QFETCH(QString, russian);
        QFETCH(QString, c);
        QCOMPARE(FormatLengthLabel(value, QLocale(QLocale::Russian, QLocale::Russia)), russian);
        QCOMPARE(FormatLengthLabel(value, QLocale::c()), c);
    }
};

QTEST_GUILESS_MAIN(LengthUnitTest)
#include "test_length_unit.moc"
