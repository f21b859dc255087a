#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace gradix {

// Builds a zip archive in memory. Entries keep the order they were added in and carry a
// fixed date, so the same content always packs to the same bytes.
class ZipPacker {
public:
    // `compress` false stores the entry as it is (for data that is compressed already).
    void add(const QString &name, QByteArray data, bool compress = true);
    // The archive, or nothing with `error` (English, from the zip library) set.
    std::optional<QByteArray> pack(QString *error = nullptr) const;

private:
    struct Entry {
        QString name;
        QByteArray data;
        bool compress;
    };
    std::vector<Entry> m_entries;
};

} // namespace gradix
