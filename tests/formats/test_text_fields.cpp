#include "formats/cp1251.h"
#include "formats/file_names.h"
#include <QtTest>

using namespace gradix;

class TextFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void cp1251RoundTrip()
    {
        const QString text = QStringLiteral("Шкала зерна №5 «ёЁ»");
        const auto field = cp1251Field(text, 100);
        QVERIFY(field);
        QCOMPARE(field->size(), 100);
        QCOMPARE(field->at(0), char(0xD8)); // 'Ш' in CP1251
        QCOMPARE(textFromField(*field), std::optional<QString>(text));
    }
    void cp1251Refusals()
    {
        QVERIFY(!cp1251Field(QStringLiteral("日本"), 100));           // no CP1251 form
        QVERIFY(cp1251Field(QString(99, QLatin1Char('a')), 100));
        QVERIFY(!cp1251Field(QString(100, QLatin1Char('a')), 100));   // no room for the zero
        QVERIFY(!textFromField(QByteArray(10, 'a')));                 // unterminated field
    }
    void itemNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("cyrillic") << QStringLiteral("Зерно ГОСТ 5639") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dotdot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("control") << QStringLiteral("a\tb") << false;
        QTest::newRow("no cp1251") << QStringLiteral("标准") << false;
        QTest::newRow("99 bytes") << QString(99, QChar(0x0416)) << true;
        QTest::newRow("100 bytes") << QString(100, QChar(0x0416)) << false;
    }
    void itemNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const Outcome o = CheckItemName(name, 100, QStringLiteral("стандарта"));
        QCOMPARE(o.ok(), accepted);
        QCOMPARE(o.message().isEmpty(), accepted);
    }
};

QTEST_GUILESS_MAIN(TextFieldsTest)
#include "test_text_fields.moc"
