/*
 * Packs named byte arrays into a zip archive in memory with libzip. Adding only queues an entry;
 * packing hands the queue to libzip, closes the archive so that it is written into a buffer
 * source, and reads that buffer back. The queue is left as it was, and each failure path frees the
 * libzip objects still held.
 */
#include "report/zip_packer.h"

#include <zip.h>

namespace gradix {

namespace {

// 1 January 1980, 00:00, the earliest date a zip entry can carry.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

QString describe(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

void ZipPacker::add(const QString &name, QByteArray data, bool compress)
{
    m_entries.push_back(Entry{name, std::move(data), compress});
}

std::optional<QByteArray> ZipPacker::pack(QString *error) const
{
    auto fail = [&](const QString &message) -> std::optional<QByteArray> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!buffer) {
        // The text belongs to the error object, so it is copied before zip_error_fini.
        const QString message = describe(&zipError);
        zip_error_fini(&zipError);
        return fail(message);
    }
    // On success the archive takes over the buffer; on failure it is still ours to free.
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zipError);
    if (!archive) {
        const QString message = describe(&zipError);
        zip_error_fini(&zipError);
        zip_source_free(buffer);
        return fail(message);
    }
    zip_error_fini(&zipError);
    // zip_close and zip_discard drop the archive's reference, so from here on each exit must free
    // the buffer once itself.
    zip_source_keep(buffer); // the written bytes are read from it after closing the archive

    for (const Entry &entry : m_entries) {
        // The final 0 means libzip neither copies nor frees the data. It reads it in zip_close, so
        // the entries must stay unchanged until then.
        zip_source_t *source = zip_source_buffer(archive, entry.data.constData(),
                                                 static_cast<zip_uint64_t>(entry.data.size()), 0);
        const QByteArray name = entry.name.toUtf8();
        // Without ZIP_FL_OVERWRITE a name queued twice makes the packing fail.
        const zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            const QString message = QString::fromLocal8Bit(zip_strerror(archive));
            // zip_file_add owns the source only when it succeeds.
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            zip_source_free(buffer);
            return fail(message);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, i, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0);
    }
    if (zip_close(archive) < 0) {
        const QString message = QString::fromLocal8Bit(zip_strerror(archive));
        // A failed zip_close leaves the archive open, so it has to be discarded.
        zip_discard(archive);
        zip_source_free(buffer);
        return fail(message);
    }

    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size field means something only when its valid bit is set.
    if (zip_source_open(buffer) < 0 || zip_source_stat(buffer, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        zip_source_free(buffer);
        return fail(QStringLiteral("cannot read the packed archive"));
    }
    bytes.resize(static_cast<qsizetype>(stat.size));
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        return fail(QStringLiteral("cannot read the packed archive"));
    return bytes;
}

} // namespace gradix
