#include "formats/cp1251.h"
#include "formats/file_names.h"
#include <QtTest>

#include <iconv.h>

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
        if (!accepted) QVERIFY(!CheckNewItemName(name, 100, QStringLiteral("стандарта")));
    }

    // New names must also work on Windows; names already in files are still read.
    void newItemNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("inner blank and dot") << QStringLiteral("ГОСТ 5639.82") << true;
        QTest::newRow("single space") << QStringLiteral(" ") << false;
        QTest::newRow("leading space") << QStringLiteral(" a") << false;
        QTest::newRow("trailing space") << QStringLiteral("a ") << false;
        QTest::newRow("trailing no-break space") << QStringLiteral("a\u00A0") << false;
        QTest::newRow("leading dot") << QStringLiteral(".a") << false;
        QTest::newRow("trailing dot") << QStringLiteral("a.") << false;
        for (const char c : QByteArray(":<>|?*\""))
            QTest::newRow(qPrintable(QStringLiteral("character %1").arg(QLatin1Char(c)))) << QStringLiteral("a%1b").arg(QLatin1Char(c)) << false;
    }
    void newItemNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(CheckNewItemName(name, 100, QStringLiteral("шкалы")).ok(), accepted);
        QVERIFY(CheckItemName(name, 100, QStringLiteral("шкалы"))); // still readable from a file
    }

    // Byte 0x98 has no CP1251 character: it is carried as U+0098 and written back as it was.
    void byte0x98SurvivesTheRoundTrip()
    {
        const QByteArray bytes("\xc3\x98\x98-\x98", 5); // "Г", 0x98, 0x98... as read from a file
        const QString text = decodeCp1251(bytes);
        QCOMPARE(text.size(), 5);
        QCOMPARE(text.at(1), QChar(0x0098));
        QCOMPARE(text.at(4), QChar(0x0098));
        QCOMPARE(encodeCp1251(text), std::optional<QByteArray>(bytes));
        QCOMPARE(decodeCp1251(QByteArray(1, char(0x98))), QString(QChar(0x0098)));
        QVERIFY(!CheckItemName(text, 100, QStringLiteral("стандарта"))); // never a file name
    }

    // Texts are converted by a table; every byte and every character must come out as
    // the C library's own CP1251 converter gives them.
    void conversionsAgreeWithIconv()
    {
        const auto viaIconv = [](const char *to, const char *from, const QByteArray &in) -> std::optional<QByteArray> {
            iconv_t cd = iconv_open(to, from);
            if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
            QByteArray out(in.size() * 4 + 4, '\0');
            char *inPtr = const_cast<char *>(in.constData());
            char *outPtr = out.data();
            size_t inLeft = size_t(in.size());
            size_t outLeft = size_t(out.size());
            const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            iconv_close(cd);
            if (rc == size_t(-1) || inLeft != 0) return std::nullopt;
            out.truncate(out.size() - qsizetype(outLeft));
            return out;
        };
        for (int b = 0; b < 256; ++b) {
            if (b == 0x98) continue; // no character in iconv's table; carried as U+0098 (above)
            const QByteArray byte(1, char(b));
            const auto utf8 = viaIconv("UTF-8", "CP1251", byte);
            QVERIFY2(utf8, qPrintable(QString::number(b, 16)));
            QCOMPARE(decodeCp1251(byte), QString::fromUtf8(*utf8));
            QCOMPARE(decodeCp1251("a" + byte + "\xc6"), QString::fromUtf8("a" + *utf8 + "\xd0\x96"));
        }
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c) || c == Cp1251UndefinedByteChar) continue;
            const QString text = QStringLiteral("Ж") + QChar(char16_t(c));
            const auto expected = viaIconv("CP1251", "UTF-8", text.toUtf8());
            if (encodeCp1251(text) != expected) QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
    }
};

QTEST_GUILESS_MAIN(TextFieldsTest)
#include "test_text_fields.moc"
