/*
 * Keeps a table of magnification scales in a file of fixed size, where every slot is present
 * whether used or not. Load() fills a temporary table and copies it over this one only after all
 * checks pass, so a damaged file leaves the current scales as they were. Save() checks the count,
 * names and pixel sizes before it hands the output of ToBytes() to an atomic write. Reading and
 * writing share the same offsets, so changing one makes existing files unreadable or misread.
 */
#include "measure/magnification_scales.h"

#include "formats/atomic_file.h"
#include "formats/byte_cursor.h"
#include "formats/cp1251.h"
#include "measure/length_unit.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace gradix {
namespace {

// File layout: Count, SelectedIndex, then 100 records of name, pixel size, unit, reserved.
constexpr int CountOffset = 0;
constexpr int SelectedOffset = 4;
constexpr int RecordsOffset = 8;
constexpr int RecordSize = 96;
constexpr int PixelSizeOffset = 80;
constexpr int UnitOffset = 88;

// 8 + 100 * 96 = 9608: a change to the record size or the number of slots stops the build until
// FileSize agrees.
static_assert(RecordsOffset + MagnificationScaleTable::MaxScales * RecordSize == MagnificationScaleTable::FileSize,
              "the scales file is 9,608 bytes");

// Record 2 starts at 8 + 2 * 96 = 200, so its pixel size is at 280 and its unit at 288.
qsizetype recordAt(int i) { return RecordsOffset + qsizetype(i) * RecordSize; }


Outcome damaged(const QString &path, const QString &fault)
{
    return Outcome::failure(QStringLiteral("Файл масштабов %1 повреждён: %2").arg(quotedFileName(path), fault));
}

} // namespace

bool MagnificationScale::HasKnownUnit() const
{
    return IsKnownUnit(Unit);
}

bool MagnificationScaleTable::NameFits(const QString &name)
{
    return fitsCp1251Field(name, NameField);
}

QByteArray MagnificationScaleTable::ToBytes() const
{
    ByteWriter w(FileSize);
    w.i32(CountOffset, Count);
    w.i32(SelectedOffset, SelectedIndex);
    // Slots at Count and above are written too, with whatever Scales holds there; Load() does not
    // read them back.
    for (int i = 0; i < MaxScales; ++i) {
        const MagnificationScale &s = Scales[size_t(i)];
        // A name without a CP1251 form that fits is left empty here; Save refuses it first.
        if (const auto name = cp1251Field(s.Name, NameField)) w.bytes(recordAt(i), *name);
        w.f64(recordAt(i) + PixelSizeOffset, s.PixelSize);
        w.i32(recordAt(i) + UnitOffset, StoredUnit(s.Unit));
    }
    return w.data();
}

Outcome MagnificationScaleTable::Load(const QString &path, bool *missing, QString *notice)
{
    // Both outputs are optional, and are reset first so that no early return leaves a value from a
    // previous call.
    if (missing) *missing = false;
    if (notice) notice->clear();
    if (!QFileInfo::exists(path)) {
        if (missing) *missing = true;
        // A missing file counts as success with an empty list; `missing` lets the caller tell it
        // from a file that holds no scales.
        Count = 0;
        return Outcome::success();
    }
    QByteArray bytes;
    if (Outcome read = readFileBounded(path, FileSize, FileSize, bytes); !read) return read;

    ByteReader r(bytes);
    MagnificationScaleTable table;
    table.Count = r.i32(CountOffset);
    // Any selection is kept: one beyond the list selects nothing, which means no scale.
    table.SelectedIndex = r.i32(SelectedOffset);
    // Must come before the loop, which uses Count to index Scales.
    if (table.Count < 0 || table.Count > MaxScales)
        return damaged(path, QStringLiteral("число масштабов %1 вне допустимых пределов 0..%2.").arg(table.Count).arg(MaxScales));

    // Records at Count and above mean nothing: they keep the defaults.
    QStringList unknownUnits;
    for (int i = 0; i < table.Count; ++i) {
        MagnificationScale &s = table.Scales[size_t(i)];
        const auto name = textFromField(r.bytes(recordAt(i), NameField));
        // Messages number the scales from 1, so record 0 is reported as scale 1.
        if (!name) return damaged(path, QStringLiteral("имя масштаба %1 не завершено.").arg(i + 1));
        s.Name = *name;
        s.PixelSize = r.f64(recordAt(i) + PixelSizeOffset);
        s.Unit = UnitFromStored(r.i32(recordAt(i) + UnitOffset));
        // An unknown unit does not stop the load: the scale is kept with its stored index and
        // named in the notice. A pixel size that is NaN or infinite, tested next, rejects the
        // whole file.
        if (!IsKnownUnit(s.Unit)) unknownUnits << QStringLiteral("«%1» (единица %2)").arg(s.Name).arg(StoredUnit(s.Unit));
        if (!std::isfinite(s.PixelSize))
            return damaged(path, QStringLiteral("размер пикселя масштаба «%1» не является числом.").arg(s.Name));
    }
    // One test after the loop covers all the reads above, and it has to precede the assignment to
    // *this.
    if (r.failed()) return damaged(path, QStringLiteral("данные выходят за пределы файла."));
    // Filled in only when nothing can fail any more, so a load that reports damage leaves the
    // notice empty.
    if (notice && !unknownUnits.isEmpty())
        *notice = QStringLiteral("В файле масштабов %1 у масштаба %2 неизвестная единица длины. Такой масштаб не "
                                 "применяется для измерений, пока для него не задана единица (кнопка «Изменить масштаб»).")
                      .arg(quotedFileName(path), unknownUnits.join(QStringLiteral(", ")));
    *this = table;
    return Outcome::success();
}

Outcome MagnificationScaleTable::Save(const QString &path) const
{
    // What Load would refuse is not written: the next start would lose the whole table.
    if (Count < 0 || Count > MaxScales)
        return Outcome::failure(QStringLiteral("Масштабы не записаны в файл %1: число масштабов %2 вне пределов 0..%3.")
                                    .arg(quotedFileName(path)).arg(Count).arg(MaxScales));
    for (int i = 0; i < Count; ++i) {
        const MagnificationScale &s = Scales[size_t(i)];
        // The message gives NameField - 1 as the limit because one byte of the field goes to the
        // terminator that Load() requires.
        if (!NameFits(s.Name))
            return Outcome::failure(QStringLiteral("Масштабы не записаны в файл %1: имя масштаба «%2» не помещается в файл "
                                                   "(не более %3 символов, русские и латинские буквы, цифры и знаки).")
                                        .arg(quotedFileName(path), s.Name).arg(NameField - 1));
        if (!std::isfinite(s.PixelSize))
            return Outcome::failure(QStringLiteral("Масштабы не записаны в файл %1: масштаб «%2» задан неверно.")
                                        .arg(quotedFileName(path), s.Name));
    }
    return writeFileAtomically(path, ToBytes());
}

} // namespace gradix
