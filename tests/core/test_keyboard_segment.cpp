// Drawing a segment from the keyboard: which keys start, move, finish and drop it, where
// it starts, and that its end never leaves the view.
#include "measure/keyboard_segment.h"

#include <QtTest>

using namespace gradix;

namespace {

using Step = KeyboardSegment::Step;

// "Enter", "Space", "Esc", "Left" … with an optional "Shift+" or "Ctrl+".
std::pair<int, Qt::KeyboardModifiers> KeyOf(QString token)
{
    Qt::KeyboardModifiers modifiers;
    if (token.startsWith(QLatin1String("Shift+"))) {
        modifiers |= Qt::ShiftModifier;
        token = token.mid(6);
    } else if (token.startsWith(QLatin1String("Ctrl+"))) {
        modifiers |= Qt::ControlModifier;
        token = token.mid(5);
    }
    static const QHash<QString, int> keys = {
        {"Enter", Qt::Key_Return}, {"NumEnter", Qt::Key_Enter}, {"Space", Qt::Key_Space},
        {"Esc", Qt::Key_Escape},   {"Left", Qt::Key_Left},      {"Right", Qt::Key_Right},
        {"Up", Qt::Key_Up},        {"Down", Qt::Key_Down},      {"Del", Qt::Key_Delete}};
    if (!keys.contains(token))
        qFatal("unknown key %s", qPrintable(token));
    if (token == QLatin1String("NumEnter"))
        modifiers |= Qt::KeypadModifier;
    return {keys.value(token), modifiers};
}

QString StepName(Step step)
{
    switch (step) {
    case Step::None: return QStringLiteral("none");
    case Step::Start: return QStringLiteral("start");
    case Step::Move: return QStringLiteral("move");
    case Step::Finish: return QStringLiteral("finish");
    case Step::Cancel: return QStringLiteral("cancel");
    }
    return {};
}

} // namespace

class KeyboardSegmentTest : public QObject {
    Q_OBJECT
private slots:
    // Keys pressed on a 200 × 100 view whose part in view is centred on (50, 40); each
    // step is written "<step> x,y" ("none" for a key left to others).
    void keysGiveTheStepsOfADrag_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("steps");
        QTest::newRow("a segment, one pixel and ten")
            << "Enter Right Shift+Down Shift+Down Left Enter"
            << "start 50,40; move 51,40; move 51,50; move 51,60; move 50,60; finish 50,60";
        QTest::newRow("space starts and finishes, the keypad's Enter too")
            << "Space Up NumEnter" << "start 50,40; move 50,39; finish 50,39";
        QTest::newRow("the next segment starts where the last ended")
            << "Enter Shift+Right Enter Enter Down Enter"
            << "start 50,40; move 60,40; finish 60,40; start 60,40; move 60,41; finish 60,41";
        QTest::newRow("Esc drops it; the next starts at the centre again, not at the dropped end")
            << "Enter Shift+Right Esc Enter Enter"
            << "start 50,40; move 60,40; cancel 60,40; start 50,40; finish 50,40";
        QTest::newRow("before a start the arrows and Esc are someone else's")
            << "Left Esc Shift+Down Enter" << "none; none; none; start 50,40";
        QTest::newRow("other modifiers and keys are someone else's, also while drawing")
            << "Ctrl+Enter Enter Ctrl+Right Del Right" << "none; start 50,40; none; none; move 51,40";
        QTest::newRow("the end stays on the view")
            << "Enter Shift+Up Shift+Up Shift+Up Shift+Up Shift+Up Up Shift+Left Shift+Left Shift+Left Shift+Left "
               "Shift+Left Shift+Left Enter"
            << "start 50,40; move 50,30; move 50,20; move 50,10; move 50,0; move 50,0; move 50,0; move 40,0; "
               "move 30,0; move 20,0; move 10,0; move 0,0; move 0,0; finish 0,0";
        QTest::newRow("and at the far edges")
            << QString(QStringLiteral("Enter ") + QStringLiteral("Shift+Right ").repeated(16)
                       + QStringLiteral("Shift+Down ").repeated(7) + QStringLiteral("Enter"))
            << QString(QStringLiteral("start 50,40; ")
                       + QStringList{"move 60,40", "move 70,40", "move 80,40", "move 90,40", "move 100,40",
                                     "move 110,40", "move 120,40", "move 130,40", "move 140,40", "move 150,40",
                                     "move 160,40", "move 170,40", "move 180,40", "move 190,40", "move 199,40",
                                     "move 199,40", "move 199,50", "move 199,60", "move 199,70", "move 199,80",
                                     "move 199,90", "move 199,99", "move 199,99"}
                             .join(QStringLiteral("; "))
                       + QStringLiteral("; finish 199,99"));
    }
    void keysGiveTheStepsOfADrag()
    {
        QFETCH(QString, keys);
        QFETCH(QString, steps);
        KeyboardSegment segment;
        QStringList seen;
        for (const QString &token : keys.split(QLatin1Char(' '))) {
            const auto [key, modifiers] = KeyOf(token);
            const bool taken = segment.Takes(key, modifiers);
            const KeyboardSegment::Action action = segment.Key(key, modifiers, QRect(0, 0, 200, 100), QPoint(50, 40));
            // A key is taken before the window's shortcuts exactly when it does something.
            QCOMPARE(taken, action.step != Step::None);
            seen << (action.step == Step::None ? StepName(action.step)
                                               : QStringLiteral("%1 %2,%3").arg(StepName(action.step))
                                                     .arg(action.point.x())
                                                     .arg(action.point.y()));
        }
        QCOMPARE(seen.join(QStringLiteral("; ")), steps);
    }

    void aLastEndOffTheViewIsNotReused()
    {
        KeyboardSegment segment;
        const QRect large(0, 0, 400, 300);
        segment.Key(Qt::Key_Return, {}, large, QPoint(300, 200));
        segment.Key(Qt::Key_Return, {}, large, QPoint(300, 200)); // ends at (300, 200)
        // The view became smaller (another zoom): the next segment starts at its centre.
        const KeyboardSegment::Action start = segment.Key(Qt::Key_Space, {}, QRect(0, 0, 100, 80), QPoint(50, 40));
        QCOMPARE(start.step, Step::Start);
        QCOMPARE(start.point, QPoint(50, 40));
        QVERIFY(segment.Drawing());
        // The mouse takes over: the segment is forgotten, Esc is no longer taken.
        segment.Reset();
        QVERIFY(!segment.Drawing());
        QVERIFY(!segment.Takes(Qt::Key_Escape, {}));
        QCOMPARE(segment.Key(Qt::Key_Escape, {}, large, QPoint()).step, Step::None);
        // A centre outside an empty view starts nothing.
        QCOMPARE(segment.Key(Qt::Key_Return, {}, QRect(), QPoint()).step, Step::None);
    }
};

QTEST_MAIN(KeyboardSegmentTest)
#include "test_keyboard_segment.moc"
