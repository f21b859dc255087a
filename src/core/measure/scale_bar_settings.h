#pragma once
#include "measure/length_unit.h"
#include "outcome.h"
#include <QColor>
#include <QString>
#include <cstdint>

namespace gradix {

enum class ScaleBarKind : uint8_t { Segment = 1, Crosshair = 2, Grid = 3 };

// "Config/Grid.data": 24 bytes = kind, 7 reserved, division value (double), division
// unit (int32), red, green, blue, reserved.
struct ScaleBarSettings {
    static constexpr qint64 FileSize = 24;

    uint8_t Kind = 1;
    double DivisionValue = 100.0;
    LengthUnit DivisionUnit = LengthUnit::Micrometre; // stored as int32
    uint8_t Red = 0, Green = 0, Blue = 0;

    QColor Color() const { return QColor(Red, Green, Blue); }
    void SetColor(const QColor &c) { Red = uint8_t(c.red()); Green = uint8_t(c.green()); Blue = uint8_t(c.blue()); }

    QByteArray ToBytes() const;
    // Missing file: defaults. A short file keeps the defaults for what it cannot say; a Kind
    // outside 1..3 becomes 1, a DivisionValue that is not a positive finite number 100, a
    // DivisionUnit outside 0..7 the default 3. Only the first 24 bytes of a longer file are
    // read. Never fails on content; fails only when it cannot be read.
    Outcome Load(const QString &path);
    Outcome Save(const QString &path) const;
};

} // namespace gradix
