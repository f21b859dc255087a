#pragma once
// A small graded project for the report tests.
#include "written_report.h"
#include "formats/image_io.h"
#include "measure/length_unit.h"
#include "project/field_container.h"
#include "report/report_composer.h"
#include "standards/standard_container.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace report_fixtures {

using namespace written_report;

// A field-like picture: a gradient with a dark disc; `shade` tells pictures apart.
inline QImage fieldPicture(int width, int height, int shade = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((80 + 150 * x / width + shade) % 256, 120, 200 - 120 * y / height);
    }
    QPainter painter(&image);
    painter.setBrush(QColor(30, 30, 60));
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    return image;
}

// Standard "Сталь" ("ГОСТ 5639") with three scales:
//   0 "Зерно" (величина зерна, x100): "5", "6", "7"
//   1 "Включения" (неметаллические, x200): "ОС1", "ОС2"
//   2 "Полосчатость" (x100): "П1", "П2" — nobody grades it
// and four fields "поле 1.bmp" … "поле 4.bmp" (320 × 240) valued
//   Зерно:      5, 6, 6, —   → "6"
//   Включения:  ОС1, ОС2, —, — → a tie "ОС1-ОС2"
class ReportWorkspace {
public:
    QTemporaryDir dir;
    std::shared_ptr<gradix::StandardContainer> standard = std::make_shared<gradix::StandardContainer>();
    std::shared_ptr<gradix::FieldContainer> fields = std::make_shared<gradix::FieldContainer>();
    QStringList fieldPaths;

    ReportWorkspace()
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("Stencil"));
        root.mkpath(QStringLiteral("Image"));
        standard->SetFolder(root.filePath(QStringLiteral("Stencil")) + QLatin1Char('/'));
        check(standard->NewStandard(QStringLiteral("Сталь"), QStringLiteral("ГОСТ 5639")));
        addScale(QStringLiteral("Зерно"), QStringLiteral("величина зерна"), 100, {"5", "6", "7"});
        addScale(QStringLiteral("Включения"), QStringLiteral("неметаллические"), 200, {"ОС1", "ОС2"});
        addScale(QStringLiteral("Полосчатость"), QStringLiteral("полосы"), 100, {"П1", "П2"});
        standard->SetCurrentScale(0);

        const int grain[] = {1, 2, 2, 0};
        const int inclusions[] = {1, 2, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const QString path = root.filePath(QStringLiteral("Image/поле %1.bmp").arg(i + 1));
            check(gradix::SaveImageFile(fieldPicture(320, 240, i * 40), path));
            fieldPaths << path;
            fields->AddField(path);
            fields->SetValue(0, uint8_t(grain[i]));
            fields->SetValue(1, uint8_t(inclusions[i]));
        }
        fields->SetCurrentField(0);
    }

    void addScale(const QString &name, const QString &title, int magnification, const QStringList &images)
    {
        check(standard->AddScale(name, title, 1.0f, gradix::LengthUnit::Micrometre, magnification));
        for (const QString &image : images) {
            if (!standard->AppendImage(image))
                qFatal("cannot add a reference image");
        }
    }

    static void check(const gradix::Outcome &o)
    {
        if (!o)
            qFatal("fixture: %s", qPrintable(o.message()));
    }

    // The input as the main window hands it over: field 1 shown and selected, scale 0
    // selected, no magnification scale, the scale bar hidden, the dialog's initial boxes.
    gradix::ReportInput input() const
    {
        gradix::ReportInput in;
        in.Settings.TitleText = QStringLiteral("Сталь ГОСТ 5639");
        in.Standard = standard;
        in.Fields = fields;
        in.SelectedScale = 0;
        in.FieldRows = gradix::FieldListRowsOf(*fields);
        in.SelectedFieldRow = fields->Current();
        in.FieldBitmap = gradix::LoadImageFile(fields->GetCurrentFieldPath());
        return in;
    }

    static gradix::ReportSettings noSections()
    {
        gradix::ReportSettings o;
        o.Title = o.ImageList = o.Image = o.Histograms = o.ScaleTable = o.OverallResult = o.Signature = false;
        return o;
    }

    static gradix::ReportSettings allSections()
    {
        gradix::ReportSettings o;
        o.Title = o.ImageList = o.Image = o.Histograms = o.ScaleTable = o.OverallResult = o.Signature = true;
        o.TitleText = QStringLiteral("Сталь ГОСТ 5639");
        o.SignatureText = QStringLiteral("Лаборант Иванова");
        return o;
    }

    QString path(const QString &relative) const { return QDir(dir.path()).filePath(relative); }
};

} // namespace report_fixtures
