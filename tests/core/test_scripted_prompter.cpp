/*
 * Queues scripted answers for message boxes and file and colour choosers, then makes the requests
 * a window would make and checks what comes back. Requests are met in the order queued: one that
 * fits the front expectation consumes it and gets its answer. A question or file request that does
 * not fit is answered No or with an empty path, is noted in failures and leaves the queue as it
 * was. An expectation still queued at the end counts as a problem.
 */
#include "scripted_prompter.h"
#include <QtTest>

using namespace gradix;

// The scripted prompter is what every window test leans on to notice a stray message box,
// so its own failure detection is checked here.
class ScriptedPrompterTest : public QObject {
    Q_OBJECT
private slots:
    void answersInOrder()
    {
        ScriptedPrompter p;
        p.expectQuestion(QStringLiteral("Удалить"), QStringLiteral("Очистка данных"), true)
            .expectSaveFile(QStringLiteral("/tmp/a.gwb"))
            .expectColor(QColor(Qt::red));
        // Called through the base reference, as code that knows only the Prompter interface would
        // call it.
        Prompter &prompter = p;
        QVERIFY(prompter.question(QStringLiteral("Удалить все данные по шкале?"), QStringLiteral("Очистка данных")));
        QCOMPARE(prompter.saveFile(QStringLiteral("Сохранение проекта"), QStringLiteral("/x/2024-3-5-1"),
                                   QStringLiteral("Файл проекта (*.gwb)"), QStringLiteral("gwb")),
                 QStringLiteral("/tmp/a.gwb"));
        QCOMPARE(prompter.chooseColor(Qt::black), QColor(Qt::red));
        QVERIFY2(p.problems().isEmpty(), qPrintable(p.problems().join('\n')));
        QCOMPARE(int(p.calls().size()), 3);
        // The log holds the path the caller proposed, not the scripted answer /tmp/a.gwb that
        // saveFile returned.
        QCOMPARE(p.calls()[1].path, QStringLiteral("/x/2024-3-5-1"));
        QCOMPARE(p.calls()[1].defaultSuffix, QStringLiteral("gwb"));
    }

    void unexpectedQuestionIsAFailureAnsweredNo()
    {
        ScriptedPrompter p;
        QVERIFY(!p.question(QStringLiteral("Удалить?"), QStringLiteral("Удаление")));
        QCOMPARE(p.failures().size(), 1);
        QVERIFY(p.failures().first().contains(QStringLiteral("Удалить?")));
    }

    void mismatchKeepsTheExpectationAndCancels()
    {
        ScriptedPrompter p;
        p.expectQuestion(QString(), QStringLiteral("Очистка данных"), true).expectOpenFile(QStringLiteral("/a"));
        // Another caption: a failure, answered No, and the question stays expected.
        QVERIFY(!p.question(QStringLiteral("x"), QStringLiteral("Удаление")));
        // Another kind before the question: a failure, cancelled.
        QCOMPARE(p.openFile(QStringLiteral("t"), QString(), QString()), QString());
        QVERIFY(p.question(QStringLiteral("y"), QStringLiteral("Очистка данных")));
        QCOMPARE(p.openFile(QStringLiteral("t"), QString(), QString()), QStringLiteral("/a"));
        QCOMPARE(p.failures().size(), 2);
        QCOMPARE(p.pendingCount(), 0);
    }

    void leftoversAreProblems()
    {
        ScriptedPrompter p;
        p.expectError(QStringLiteral("не найден"));
        p.error(QStringLiteral("Файл /a.gwb не найден"), QStringLiteral("Ошибка"));
        p.expectNotice();
        QCOMPARE(p.problems().size(), 1);
        // Has to be set before p leaves scope: the notice is still pending, the warning about it
        // comes when p is destroyed, and ignoreMessage fails the test if no such warning arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("never came")));
    }
};

QTEST_GUILESS_MAIN(ScriptedPrompterTest)
#include "test_scripted_prompter.moc"
