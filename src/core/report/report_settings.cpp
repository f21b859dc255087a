#include "report/report_settings.h"

#include "formats/atomic_file.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace gradix {

namespace {

constexpr qint64 kLargestDetailsFile = 64 * 1024;

struct DetailField {
    const char *key;
    QString ReportSettings::*text;
};

constexpr DetailField kDetailFields[] = {
    {"specimen", &ReportSettings::Specimen},
    {"heat", &ReportSettings::Heat},
    {"operator", &ReportSettings::Operator},
    {"laboratory", &ReportSettings::Laboratory},
};

} // namespace

QString ReportDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

Outcome LoadReportDetails(const QString &path, ReportSettings &settings)
{
    if (!QFileInfo::exists(path))
        return Outcome::success();
    QByteArray bytes;
    if (const Outcome read = readFileBounded(path, 0, kLargestDetailsFile, bytes); !read)
        return read;
    const auto refused = [&path](const QString &why) {
        return Outcome::failure(QStringLiteral("Файл сведений об образце %1 повреждён: %2. Сведения не загружены.")
                                    .arg(quotedFileName(path), why));
    };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refused(QStringLiteral("это не объект JSON"));
    const QJsonObject object = document.object();
    ReportSettings read = settings;
    for (const DetailField &field : kDetailFields) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        if (value.isUndefined())
            continue;
        if (!value.isString() || value.toString().size() > ReportSettings::DetailMaxLength)
            return refused(QStringLiteral("поле «%1» не текст или длиннее %2 знаков")
                               .arg(QLatin1String(field.key))
                               .arg(ReportSettings::DetailMaxLength));
        read.*(field.text) = value.toString();
    }
    settings = read;
    return Outcome::success();
}

Outcome SaveReportDetails(const QString &path, const ReportSettings &settings)
{
    QJsonObject object;
    for (const DetailField &field : kDetailFields)
        object.insert(QLatin1String(field.key), settings.*(field.text));
    return writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace gradix
