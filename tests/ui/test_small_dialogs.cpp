// The report settings and scale-bar division dialogs, and the fixed texts and control
// names of the editing dialogs.
#include "dialog_script.h"
#include "scripted_prompter.h"

#include "dialogs/ad_image_form.h"
#include "dialogs/kalk_mast_dialog.h"
#include "dialogs/scale_dialog.h"
#include "dialogs/set_scale_form.h"
#include "dialogs/setup_report.h"
#include "dialogs/standart_dialog.h"
#include "measure/scale_bar_settings.h"

#include "dialog_controls.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace gradix;

// Numbers in edit fields follow the system locale; these tests expect the Russian one
// (comma as decimal separator), set before the application reads it.
static const bool russianLocale = [] {
    qputenv("LC_ALL", "ru_RU.UTF-8");
    return true;
}();

class SmallDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(russianLocale);
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    }

    void reportSettingsStartAsTheyShould()
    {
        TSetupReport d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Настройка отчёта"));
        // The sections' panel as laid out, and the specimen block below it.
        QCOMPARE(d.size(), QSize(421, 301));
        for (QLineEdit *edit : {d.EditSpecimen(), d.EditHeat(), d.EditOperator(), d.EditLaboratory(), d.EditDate()}) {
            QVERIFY(edit->text().isEmpty());
            QCOMPARE(edit->maxLength(), 100);
            QVERIFY(!edit->accessibleName().isEmpty());
            QVERIFY(edit->geometry().bottom() < d.ReportButton()->y());
        }
        const ReportSettings s = d.Values();
        QVERIFY(s.Title);
        QVERIFY(!s.ImageList);
        QVERIFY(s.Image);
        QVERIFY(s.Histograms);
        QVERIFY(!s.ScaleTable);
        QVERIFY(s.OverallResult);
        QVERIFY(!s.Signature);
        QVERIFY(d.EditTit()->isEnabled());
        QVERIFY(!d.EditViz()->isEnabled());
        QCOMPARE(d.EditTit()->maxLength(), 255);
        QCOMPARE(d.EditViz()->maxLength(), 100);
        QCOMPARE(d.ReportButton()->text(), QStringLiteral("Отчёт"));
        QVERIFY(d.ReportButton()->isDefault());
        QCOMPARE(d.CancelButton()->text(), QStringLiteral("Отмена"));
    }

    void reportSettingsLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<int>("nextControl"); // left edge of what follows in the row
        QTest::newRow("CheckTit") << "CheckTit" << "Заголовок" << QPoint(12, 12) << 104;
        QTest::newRow("EditTit") << "EditTit" << QString() << QPoint(104, 10) << 413;
        QTest::newRow("CheckImageList") << "CheckImageList" << "Список изображений" << QPoint(12, 38) << 164;
        QTest::newRow("CheckImage") << "CheckImage" << "Текущее изображение" << QPoint(164, 38) << 308;
        QTest::newRow("CheckGist") << "CheckGist" << "Гистограмма" << QPoint(308, 38) << 413;
        QTest::newRow("CheckTab") << "CheckTab" << "Отчёт по шкалам" << QPoint(12, 66) << 165;
        QTest::newRow("CheckRez") << "CheckRez" << "Общий результат анализа" << QPoint(165, 66) << 413;
        QTest::newRow("CheckViz") << "CheckViz" << "Подпись" << QPoint(12, 90) << 104;
        QTest::newRow("EditViz") << "EditViz" << QString() << QPoint(104, 88) << 413;
    }
    void reportSettingsLayout()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QPoint, place);
        QFETCH(int, nextControl);
        TSetupReport d;
        QWidget *control = d.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->pos(), place);
        QVERIFY(!control->accessibleName().isEmpty());
        if (auto *check = qobject_cast<QCheckBox *>(control)) {
            QCOMPARE(check->text(), caption);
            // Captions must not run into the next control of their row.
            QVERIFY(check->x() + check->sizeHint().width() <= nextControl);
        } else {
            QCOMPARE(control->width(), 301);
            QVERIFY(control->x() + control->width() <= nextControl);
        }
    }

    void titleAndSignatureEditsFollowTheirCheckBoxes()
    {
        TSetupReport d;
        d.CheckTit()->click();
        QVERIFY(!d.EditTit()->isEnabled());
        d.CheckViz()->click();
        QVERIFY(d.EditViz()->isEnabled());
        d.CheckTit()->setChecked(true);
        QVERIFY(d.EditTit()->isEnabled());
        d.CheckViz()->setChecked(false);
        QVERIFY(!d.EditViz()->isEnabled());

        d.ProposeTitle(QStringLiteral("ГОСТ 5639 Зерно"));
        d.CheckViz()->setChecked(true);
        d.EditViz()->setText(QStringLiteral("Лаборант Иванов"));
        d.CheckGist()->setChecked(false);
        const ReportSettings s = d.Values();
        QCOMPARE(s.TitleText, QStringLiteral("ГОСТ 5639 Зерно"));
        QVERIFY(s.Signature);
        QCOMPARE(s.SignatureText, QStringLiteral("Лаборант Иванов"));
        QVERIFY(!s.Histograms);
    }

    void divisionOfTheScaleBar()
    {
        TSetScaleForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Размерная линейка"));
        QCOMPARE(form.EditMst()->text(), QStringLiteral("100"));
        QCOMPARE(form.ComboRaz()->currentText(), QStringLiteral("мкм"));

        ScaleBarSettings settings;
        settings.DivisionValue = 2.5;
        settings.DivisionUnit = LengthUnit::Millimetre;
        ScriptedPrompter prompter;
        DialogScript<TSetScaleForm> script;
        QStringList seen;
        script
            .accept([&](TSetScaleForm &f) {
                seen << f.EditMst()->text() << f.ComboRaz()->currentText();
                f.EditMst()->setText(QStringLiteral("0"));
            })
            .accept([&](TSetScaleForm &f) {
                seen << f.EditMst()->text();
                f.EditMst()->setText(QStringLiteral("полсотни"));
            })
            .accept([&](TSetScaleForm &f) {
                f.EditMst()->setText(QStringLiteral("12,5"));
                f.ComboRaz()->setCurrentIndex(2);
            });
        prompter.expectError(QStringLiteral("Цена деления"), QStringLiteral("Ошибка"))
            .expectError(QStringLiteral("Цена деления"), QStringLiteral("Ошибка"));
        QVERIFY(RunSetScaleForm(form, settings, prompter, script.show()));
        QCOMPARE(seen, (QStringList{QStringLiteral("2,50"), QStringLiteral("мм"), QStringLiteral("0")}));
        QCOMPARE(settings.DivisionValue, 12.5);
        QCOMPARE(settings.DivisionUnit, LengthUnit::Nanometre);

        script.cancel([](TSetScaleForm &f) { f.EditMst()->setText(QStringLiteral("7")); });
        QVERIFY(!RunSetScaleForm(form, settings, prompter, script.show()));
        QCOMPARE(settings.DivisionValue, 12.5);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join(QLatin1Char('\n'))));
        QVERIFY(script.done());
    }

    void fixedTextsAndControlNames()
    {
        TStandartDialog standart;
        QCOMPARE(standart.windowTitle(), QStringLiteral("Параметры стандарта"));
        QCOMPARE(standart.size(), QSize(518, 62));
        QCOMPARE(standart.findChild<QLineEdit *>(QStringLiteral("Standart"))->text(), QStringLiteral("Стандарт"));
        QCOMPARE(standart.findChild<QLineEdit *>(QStringLiteral("Name"))->text(), QStringLiteral("Название"));
        QCOMPARE(standart.Standart()->width(), 289);
        QCOMPARE(standart.Name()->width(), 443);
        QVERIFY(standart.ApplyButton()->isDefault());

        TScaleDialog scale;
        QCOMPARE(scale.windowTitle(), QStringLiteral("Настройка шкалы"));
        QCOMPARE(scale.size(), QSize(446, 132));
        QCOMPARE(scale.findChild<QLineEdit *>(QStringLiteral("EditDiop"))->text(), QStringLiteral("100"));
        QCOMPARE(scale.findChild<QLabel *>(QStringLiteral("MastLabel"))->text(), QStringLiteral("1:1 пикс"));
        QCOMPARE(scale.findChild<QPushButton *>(QStringLiteral("SetMButton"))->text(), QStringLiteral("Определить"));
        QVERIFY(scale.findChild<QLineEdit *>(QStringLiteral("Scal")));
        scale.SetScaleValues(QStringLiteral("k"), QStringLiteral("t"), 0.123456f, LengthUnit::Kilometre, 1000);
        QCOMPARE(scale.MastLabel()->text(), QStringLiteral("1:0,123456 км")); // every digit the value holds
        QCOMPARE(scale.EditDiop()->text(), QStringLiteral("1000"));
        scale.EnableScaleNames(false);
        QVERIFY(!scale.Scal()->isEnabled() && !scale.Name()->isEnabled() && !scale.SetMButton()->isEnabled());
        QVERIFY(scale.EditDiop()->isEnabled());

        TKalkMastDialog measure;
        QCOMPARE(measure.windowTitle(), QStringLiteral("Вычисление масштаба"));
        QVERIFY(measure.findChild<QLabel *>(QStringLiteral("ScrSz")));
        QVERIFY(measure.findChild<QLineEdit *>(QStringLiteral("FSz")));
        QCOMPARE(DialogControl<QComboBox>(&measure, "ComboRaz")->count(), 8);
        QVERIFY(DialogControl<QLabel>(&measure, "ScrSz")->font().bold());

        TAdImageForm images;
        QCOMPARE(images.windowTitle(), QStringLiteral("Эталоны"));
        QCOMPARE(images.size(), QSize(564, 405));
        QCOMPARE(images.PanelRef()->size(), QSize(309, 309));
        QCOMPARE(images.PanelRef()->text(), QStringLiteral("НЕТ ИЗОБРАЖЕНИЯ"));
        QVERIFY(images.PanelRef()->font().bold());
        QCOMPARE(images.PanelRef()->font().pixelSize(), 19);
        QCOMPARE(images.ImageList()->size(), QSize(212, 280));
        QVERIFY(images.findChild<QToolButton *>(QStringLiteral("RePozitionUp")));
        QVERIFY(images.findChild<QToolButton *>(QStringLiteral("RePozitionDown")));
        QCOMPARE(images.AddButton()->text(), QStringLiteral("Добавить"));
        QCOMPARE(images.DelButton()->text(), QStringLiteral("Удалить"));
        QCOMPARE(images.CloseButton()->text(), QStringLiteral("Закрыть"));

        // Every control can be found by a name a screen reader announces.
        for (QDialog *dialog : std::initializer_list<QDialog *>{&standart, &scale, &measure, &images}) {
            for (QWidget *w : dialog->findChildren<QWidget *>()) {
                if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
                    || qobject_cast<QListWidget *>(w))
                    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            }
        }
    }
};

QTEST_MAIN(SmallDialogsTest)
#include "test_small_dialogs.moc"
