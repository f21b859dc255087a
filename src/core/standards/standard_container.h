#pragma once
#include "outcome.h"
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace gradix {

// One grading scale of a standard: an ordered series of reference images.
struct ScaleRecord {
    QString Name;               // at most 99 bytes in CP1251; also a folder name
    QString Title;              // at most 155 bytes
    double PixelSize = 1.0;     // length of one pixel of the reference images, in Unit
    int32_t Unit = 0;           // LengthUnit
    int32_t Magnification = 0;  // optical magnification, e.g. 100
    int32_t ImageCount = 0;     // 0..100
    int32_t CurrentImage = 0;   // 0..ImageCount-1, 0 when none
    std::array<QString, 100> ImageNames; // picture file stems, at most 99 bytes each
};

// One row of the standards list: what the first 268 bytes of a standard file say.
struct StandardListEntry {
    QString FilePath;
    QString Name;
    QString Title;
};

struct ScaleProperties {
    QString Name;
    QString Title;
    float PixelSize = 1.0f;     // rounded to single precision
    int Unit = 0;
    int Magnification = 0;
};

// The standards store: exactly one loaded standard, held as a fixed record that mirrors
// the standard file "<folder><Name>.stn" (514,276 bytes: a 268-byte header, an 8-byte
// count block, 50 scale slots of 10,280 bytes), plus the standards folder path.
// Reference pictures live in "<folder><Name>/<scale Name>/<image name>.bmp".
class StandardContainer {
public:
    static constexpr int MaxScales = 50;
    static constexpr int MaxImages = 100;
    static constexpr int NameField = 100;            // bytes, with the terminating zero
    static constexpr int StandardTitleField = 152;
    static constexpr int ScaleTitleField = 156;
    static constexpr qint64 FileSize = 514276;
    static constexpr qint64 HeaderSize = 268;

    StandardContainer();

    // The standards folder, with a trailing '/'.
    void SetFolder(const QString &folder);
    QString Folder() const { return m_folder; }

    // --- standards as a whole ---
    // Reads the headers of the "*.stn" files of the folder (names compared without regard
    // to case, listed in name order). Files whose header cannot be read are skipped and
    // named in `skipped` (messages).
    std::vector<StandardListEntry> ListStandards(QStringList *skipped = nullptr) const;
    // Reads a standard file of either format. A missing file: false, nothing changes, no
    // message. A malformed file: false with a message in `error`, nothing changes. A legacy
    // file is converted and, when Writable, saved in the current format as <Name>.stn.
    bool LoadStandard(const QString &path, QString *error = nullptr);
    Outcome SaveStandard() const;
    Outcome WriteStandardFile(const QString &path) const; // does nothing when Writable is 0
    void ResetStandard();
    Outcome NewStandard(const QString &name, const QString &title);
    Outcome DeleteStandard();
    // Renames the standard (moving its folder and file) and/or sets its title.
    Outcome EditStandard(const QString &name, const QString &title);

    // --- reading ---
    QString GetStandardName() const { return m_name; }
    QString GetStandardTitle() const { return m_title; }
    int GetScaleCount() const { return m_scaleCount; }
    int GetCurrentScaleIndex() const { return m_currentScale; }
    QString GetCurrentScaleName() const;
    QString GetScaleName(int i) const;
    int GetImageCount(int i) const;
    int GetMagnification(int i) const;
    ScaleProperties GetCurrentScaleProperties() const;
    void GetScaleCalibration(double &pixelSize, int &unit) const;
    QString GetImageName(int i, int j) const;
    void GetCurrentIndices(int &scale, int &image) const;
    QString GetImagePath() const;            // current image of the current scale, "" when none
    QString GetImagePathAt(int i, int j) const; // picture of image j of scale i, "" when out of range
    QString ScaleFolder(int i) const;        // "<folder><Name>/<scale Name>"
    QString StandardFolder() const;          // "<folder><Name>"
    const ScaleRecord &Scale(int i) const;   // i in 0..49
    bool Writable() const { return m_writable != 0; }
    uint8_t WritableByte() const { return m_writable; }
    std::array<int32_t, 3> Reserved() const { return m_reserved; }

    // --- selection (memory only) ---
    void SetCurrentScale(int i);
    void SetCurrentImage(int j);

    // --- scales (each saves the standard as its last step) ---
    bool IsScaleNameFree(const QString &name) const;
    Outcome AddScale(const QString &name, const QString &title, float pixelSize, int unit, int magnification);
    Outcome EditScale(const QString &name, const QString &title, float pixelSize, int unit, int magnification);
    Outcome DeleteScale();

    // --- reference-image names of the current scale (memory only) ---
    bool IsImageNameFree(const QString &imageName) const;
    bool AppendImage(const QString &imageName);  // false when the scale is full
    void RemoveImage();
    void MoveImage(int step);

    // The whole record as file bytes (current format), and back.
    QByteArray ToBytes() const;

private:
    Outcome ParseBytes(const QByteArray &bytes, const QString &path);

    QString m_folder;
    uint8_t m_writable = 0;
    std::array<int32_t, 3> m_reserved{};
    QString m_name;
    QString m_title;
    int32_t m_scaleCount = 0;
    int32_t m_currentScale = 0;
    std::array<ScaleRecord, MaxScales> m_scales;
};

} // namespace gradix
