#include "docx_reader.h"

#include <QFile>
#include <zip.h>

bool DocxReader::openBytes(const QByteArray &bytes, QString *error)
{
    m_names.clear();
    m_entries.clear();
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0,
                                                    &zipError);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError) : nullptr;
    if (!archive) {
        const QString message = QString::fromLocal8Bit(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        if (source)
            zip_source_free(source);
        return fail(message);
    }
    zip_error_fini(&zipError);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) < 0) {
            zip_close(archive);
            return fail(QStringLiteral("cannot stat entry %1").arg(i));
        }
        QByteArray data(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t read = file ? zip_fread(file, data.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
            zip_close(archive);
            return fail(QStringLiteral("cannot read entry %1").arg(QString::fromUtf8(stat.name)));
        }
        const QString name = QString::fromUtf8(stat.name);
        m_names << name;
        m_entries[name] = data;
    }
    zip_close(archive);
    return true;
}

bool DocxReader::openFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return openBytes(file.readAll(), error);
}

QByteArray DocxReader::entry(const QString &name) const
{
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? QByteArray() : found->second;
}

bool DocxReader::parse(const QString &name, pugi::xml_document &document) const
{
    if (!hasEntry(name))
        return false;
    const QByteArray data = entry(name);
    return document.load_buffer(data.constData(), static_cast<size_t>(data.size()), pugi::parse_default,
                                pugi::encoding_utf8);
}

QString docxText(pugi::xml_node node)
{
    QString text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const QString name = QString::fromUtf8(child.name());
        if (name == QLatin1String("w:t"))
            text += QString::fromUtf8(child.text().get());
        else if (name == QLatin1String("w:tab"))
            text += QLatin1Char('\t');
        else if (name != QLatin1String("w:pPr") && name != QLatin1String("w:tcPr"))
            text += docxText(child);
    }
    return text;
}
