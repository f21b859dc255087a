#pragma once
#include "measure/length_unit.h"
#include "outcome.h"
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>

namespace gradix {

// A named pixel size of the field images ("Масштаб").
struct MagnificationScale {
    QString Name;          // at most 79 bytes in CP1251
    double PixelSize = 1.0;
    LengthUnit Unit = LengthUnit::Micrometre; // stored as int32; a file may hold an unknown one (see Load)

    // A scale whose unit is not one of the eight lengths says nothing about a length: it
    // stays in the table, but measures nothing until the operator sets its unit.
    bool HasKnownUnit() const;
};

// The whole content of "Data/data.mst": 9,608 bytes = Count, SelectedIndex, 100 records
// of 96 bytes (name 80, pixel size 8, unit 4, reserved 4).
struct MagnificationScaleTable {
    static constexpr int MaxScales = 100;
    static constexpr int NameField = 80;
    static constexpr qint64 FileSize = 9608;

    int32_t Count = 0;
    int32_t SelectedIndex = 0; // item of the list: 0 = none, k = scale k-1
    std::array<MagnificationScale, MaxScales> Scales;

    // The records in use: Count kept within 0..MaxScales.
    int UsedCount() const { return std::clamp(int(Count), 0, MaxScales); }
    // The scale of an item of the magnification list (k = scale k − 1); nothing for item
    // 0 ("Масштаб не задан"), −1 or an item beyond the records in use.
    const MagnificationScale *ScaleOfItem(int item) const
    {
        return item >= 1 && item <= UsedCount() ? &Scales[size_t(item - 1)] : nullptr;
    }

    // True when a name has a CP1251 form of at most 79 bytes.
    static bool NameFits(const QString &name);

    QByteArray ToBytes() const;
    // A missing file: Count 0, SelectedIndex kept, `missing` set, success.
    // A malformed file: refused, nothing changes. A record whose unit is outside 0..7 is
    // loaded as it is (and written back unchanged); `notice` then names it, for the
    // operator to be told once.
    Outcome Load(const QString &path, bool *missing = nullptr, QString *notice = nullptr);
    // Refuses (writes nothing) what Load would refuse: a name that does not fit or a pixel
    // size that is not a finite number in a record in use.
    Outcome Save(const QString &path) const;
};

} // namespace gradix
