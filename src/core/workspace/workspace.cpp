#include "workspace/workspace.h"
#include "diagnostics/startup_trace.h"
#include "measure/length_unit.h"

#include "formats/atomic_file.h"
#include "formats/background_file_writer.h"
#include "formats/file_names.h"
#include "measure/scale_matching.h"
#include "project/grading.h"
#include "project/save_name.h"
#include "project/scale_results.h"
#include "prompter.h"
#include "workspace/zoom_levels.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>

namespace gradix {

namespace {

QString pathNotStoredMessage(const QString &path)
{
    return QStringLiteral("Файл %1 не добавлен: его путь нельзя сохранить в проекте "
                          "(слишком длинный или содержит недопустимые символы).")
        .arg(quotedFileName(path));
}

} // namespace

Workspace::Workspace(const WorkspacePaths &paths, Prompter &prompter, WorkspaceMode mode, QObject *parent)
    : QObject(parent),
      m_paths(paths),
      m_prompter(prompter),
      m_mode(mode),
      m_projectWriter(new BackgroundFileWriter({}, this)),
      m_fields(std::make_unique<FieldContainer>()),
      m_zoomIndex(DefaultZoomItem),
      m_captureFramePath(paths.CaptureFramePath)
{
    m_standard.SetFolder(m_paths.StencilFolder);
    // A snapshot of a full project is some 60 KB: a hundred steps back stay small.
    m_undo.setUndoLimit(100);
    connect(m_projectWriter, &BackgroundFileWriter::written, this,
            [this](const QString &, const Outcome &written) { projectKept(written); });
}

void Workspace::SetCaptureFile(const QString &framePath, int format)
{
    m_captureFramePath = framePath;
    m_captureFormat = format;
}

Workspace::~Workspace() = default;

// ---------------------------------------------------------------- start and exit

void Workspace::Start()
{
    m_standard.SetFolder(m_paths.StencilFolder);
    listStandards();
    StartupMark("workspace: standards listed");
    loadScales();
    StartupMark("workspace: scales");
    if (StandardCount() > 0)
        ChooseStandard(0);
    StartupMark("workspace: standard chosen");
}

void Workspace::OpenStartProject(const QString &argument)
{
    if (!argument.isEmpty()) {
        if (const Outcome opened = OpenProject(argument); !opened)
            m_prompter.error(opened.message());
    } else if (QFileInfo::exists(m_paths.ProjectPath)) {
        if (const Outcome opened = OpenProject(m_paths.ProjectPath); !opened) {
            m_prompter.error(opened.message());
            m_projectRefused = true;
        }
    }
    if (const Outcome read = m_scaleBar.Load(m_paths.GridSettingsPath); !read)
        m_prompter.error(read.message());
}

void Workspace::Finish()
{
    if (m_mode == WorkspaceMode::ReadOnly)
        return;
    WaitForKeptProject();
    // Files refused at start are about to be replaced by the workspace: their bytes are
    // kept beside them for whoever can mend them, and are never written over unkept.
    Outcome projectKept;
    if (m_projectRefused)
        projectKept = keepRefusedFile(m_paths.ProjectPath);
    if (projectKept) {
        m_projectRefused = false;
        if (const Outcome written = SaveProject(m_paths.ProjectPath); !written)
            m_prompter.error(written.message());
    } else {
        m_prompter.error(projectKept.message());
    }

    Outcome scalesKept;
    if (m_scalesRefused)
        scalesKept = keepRefusedFile(m_paths.ScalesPath);
    if (scalesKept) {
        m_scalesRefused = false;
        // The operator's choice, not a reset forced by an oversized field.
        m_magnificationScales.SelectedIndex = m_chosenMagnificationItem;
        if (const Outcome written = m_magnificationScales.Save(m_paths.ScalesPath); !written)
            m_prompter.error(written.message());
    } else {
        m_prompter.error(scalesKept.message());
    }

    if (StandardCount() > 0) {
        if (const Outcome written = m_standard.SaveStandard(); !written)
            m_prompter.error(written.message());
    }
}

Outcome Workspace::keepRefusedFile(const QString &path)
{
    const QString copy = path + QStringLiteral(".bad");
    const auto refused = [&] {
        return Outcome::failure(QStringLiteral("Не удалось сохранить копию повреждённого файла %1 как %2; "
                                               "файл оставлен как есть и не перезаписан.")
                                    .arg(quotedFileName(path), quotedFileName(copy)));
    };
    if (QFileInfo::exists(copy) && !QFile::remove(copy))
        return refused();
    if (!QFile::copy(path, copy))
        return refused();
    return Outcome::success();
}

void Workspace::loadScales()
{
    bool missing = false;
    QString unknownUnits;
    if (const Outcome read = m_magnificationScales.Load(m_paths.ScalesPath, &missing, &unknownUnits); !read) {
        m_prompter.error(read.message());
        m_scalesRefused = !missing;
    } else if (!unknownUnits.isEmpty()) {
        m_prompter.notice(unknownUnits, QStringLiteral("Масштабы"));
    }
    setMagnificationItem(m_magnificationScales.SelectedIndex);
    emit magnificationChanged();
}

// ---------------------------------------------------------------- standards

void Workspace::listStandards()
{
    QStringList skipped;
    m_standardList = m_standard.ListStandards(&skipped);
    if (!skipped.isEmpty())
        m_prompter.error(skipped.join(QLatin1Char('\n')));
    m_standardRow = StandardCount() > 0 ? 0 : -1;
    emit standardsListed();
}

void Workspace::RelistStandards()
{
    listStandards();
    if (StandardCount() > 0) {
        m_standardLoaded = false;
        ChooseStandard(0);
        return;
    }
    // Nothing is loaded any more: the strip and the list no longer offer the deleted
    // standard's references for grading.
    m_standardLoaded = false;
    rebuildReferences();
    emit standardChanged();
    emit valuesChanged();
}

bool Workspace::loadStandardRow(int row)
{
    const QString name = m_standardList[size_t(row)].Name;
    // The name comes from a file's header and becomes a file name: one path component only.
    if (const Outcome safe = CheckItemName(name, StandardContainer::NameField, QStringLiteral("стандарта")); !safe) {
        m_prompter.error(safe.message());
        return false;
    }
    QString error;
    bool legacy = false;
    if (!m_standard.ReadStandard(m_standard.Folder() + name + QStringLiteral(".stn"), &error, &legacy)) {
        if (!error.isEmpty())
            m_prompter.error(error);
        return false;
    }
    // A standard of the older layout is written back in the current one; when that fails
    // the standard is still loaded, and the operator learns the file was not converted.
    if (legacy && m_mode == WorkspaceMode::Workstation) {
        if (const Outcome saved = m_standard.SaveStandard(); !saved)
            m_prompter.error(saved.message());
    }
    tellCaseConflicts();
    return true;
}

void Workspace::tellCaseConflicts()
{
    // Each ambiguous name is told once a session, not at every choice of its standard.
    QStringList fresh;
    for (const QString &note : m_standard.CaseConflicts()) {
        if (m_caseNoticesShown.contains(note)) continue;
        m_caseNoticesShown.insert(note);
        fresh << note;
    }
    if (!fresh.isEmpty())
        m_prompter.notice(fresh.join(QLatin1Char('\n')), QStringLiteral("Имена файлов"));
}

void Workspace::chooseStandardRow(int row)
{
    if (loadStandardRow(row)) {
        m_standardLoaded = true;
        m_standardRow = row;
    } else if (!m_standardLoaded) {
        m_standardRow = row;
    }
    // Otherwise the standard still loaded stays chosen, so that the chosen row always
    // names the standard the grids, the strip and the editing buttons act on.
}

void Workspace::ChooseStandard(int row)
{
    if (row < 0 || row >= StandardCount())
        return;
    chooseStandardRow(row);
    rebuildReferences();
    if (FieldCount() > 0)
        m_fields->SetCurrentField(0);
    emit standardChanged();
    emit valuesChanged();
    if (FieldCount() > 0)
        emit currentFieldChanged();
}

void Workspace::StandardAdded()
{
    StandardListEntry entry;
    entry.Name = m_standard.GetStandardName();
    entry.Title = m_standard.GetStandardTitle();
    entry.FilePath = m_standard.StandardFilePath();
    m_standardList.push_back(entry);
    emit standardsListed();
    ChooseStandard(StandardCount() - 1);
}

void Workspace::StandardEdited(const QString &previousName)
{
    const QString name = m_standard.GetStandardName();
    if (m_standardRow >= 0 && m_standardRow < StandardCount()) {
        StandardListEntry &entry = m_standardList[size_t(m_standardRow)];
        entry.Name = name;
        entry.Title = m_standard.GetStandardTitle();
        entry.FilePath = m_standard.StandardFilePath();
    }
    emit standardsListed();
    if (previousName != name && !previousName.isEmpty() && m_fields->GetProjectStandardName() == previousName) {
        if (m_fields->SetProjectStandardName(name)) {
            // The steps kept for undo name the standard by its former name.
            m_undo.clear();
            KeepProject();
        }
        else
            m_prompter.error(QStringLiteral("Имя стандарта «%1» нельзя сохранить в проекте.").arg(name));
    }
    emit valuesChanged();
}

void Workspace::StandardContentChanged()
{
    const int shownScale = m_standard.GetCurrentScaleIndex();
    const int before = m_referenceScale;
    rebuildReferences();
    // Another scale became current (one was added or removed): as when it is chosen.
    if (shownScale != before && FieldCount() > 0) {
        m_fields->SetCurrentField(0);
        emit standardChanged();
        emit valuesChanged();
        emit currentFieldChanged();
        return;
    }
    emit standardChanged();
    emit valuesChanged();
}

int Workspace::rowOfStandard(const QString &name) const
{
    if (name.isEmpty())
        return -1;
    for (int r = 0; r < StandardCount(); ++r)
        if (m_standardList[size_t(r)].Name == name)
            return r;
    return -1;
}

// ---------------------------------------------------------------- scales and references

void Workspace::rebuildReferences()
{
    m_referenceScale = m_standard.GetCurrentScaleIndex();
    const int scale = m_referenceScale;
    const int count = m_standard.GetScaleCount() > 0
                          ? std::clamp(m_standard.GetImageCount(scale), 0, StandardContainer::MaxImages)
                          : 0;
    m_referenceNames.clear();
    m_listedReferences.clear();
    for (int j = 0; j < count; ++j) {
        m_referenceNames << m_standard.GetImageName(scale, j);
        if (QFileInfo(m_standard.GetImagePathAt(scale, j)).isFile())
            m_listedReferences.push_back(j);
    }
}

void Workspace::ChooseScale(int scale)
{
    m_standard.SetCurrentScale(scale);
    rebuildReferences();
    if (FieldCount() > 0)
        m_fields->SetCurrentField(0);
    emit scaleChanged();
    emit valuesChanged();
    if (FieldCount() > 0)
        emit currentFieldChanged();
}

int Workspace::CurrentReference() const
{
    int scale = 0;
    int image = 0;
    m_standard.GetCurrentIndices(scale, image);
    return image;
}

int Workspace::ChosenReference() const
{
    const int current = CurrentReference();
    const bool listed =
        std::find(m_listedReferences.begin(), m_listedReferences.end(), current) != m_listedReferences.end();
    return listed ? current : -1;
}

void Workspace::ChooseReference(int position)
{
    m_standard.SetCurrentImage(position);
    emit referenceChanged();
}

bool Workspace::ChooseListedReference(int position)
{
    if (std::find(m_listedReferences.begin(), m_listedReferences.end(), position) == m_listedReferences.end())
        return false;
    if (position != CurrentReference())
        ChooseReference(position);
    return true;
}

bool Workspace::StepReference(int step)
{
    if (m_listedReferences.empty() || step == 0)
        return false;
    const int current = CurrentReference();
    // The listed position the current reference is, or would be, at: a current reference
    // without a picture steps to its nearest listed neighbour.
    const auto at = std::lower_bound(m_listedReferences.begin(), m_listedReferences.end(), current);
    int index = int(at - m_listedReferences.begin());
    const bool listed = at != m_listedReferences.end() && *at == current;
    if (step > 0)
        index += listed ? step : step - 1;
    else
        index += step;
    index = std::clamp(index, 0, int(m_listedReferences.size()) - 1);
    const int position = m_listedReferences[size_t(index)];
    if (position == current)
        return false;
    ChooseReference(position);
    return true;
}

// ---------------------------------------------------------------- fields

QString Workspace::CurrentFieldPath() const
{
    return FieldCount() > 0 ? m_fields->GetCurrentFieldPath() : QString();
}

void Workspace::ChooseField(int index)
{
    if (index < 0 || index >= FieldCount())
        return;
    m_fields->SetCurrentField(index);
    emit currentFieldChanged();
}

Outcome Workspace::AddFieldFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return Outcome::failure(QStringLiteral("Файл %1 не найден.").arg(quotedFileName(path)));
    if (FieldCount() >= FieldContainer::MaxFields) {
        return Outcome::failure(QStringLiteral("Файл %1 не добавлен: в проекте уже %2 полей, больше не помещается.")
                                    .arg(quotedFileName(path))
                                    .arg(FieldContainer::MaxFields));
    }
    ProjectSnapshot before = TakeProjectSnapshot(*m_fields);
    if (!m_fields->AddField(path)) {
        return Outcome::failure(pathNotStoredMessage(path));
    }
    emit fieldsChanged();
    emit currentFieldChanged();
    recordChange(QStringLiteral("добавление изображения %1").arg(QFileInfo(path).fileName()), std::move(before));
    return Outcome::success();
}

int Workspace::AddFieldFiles(const QStringList &paths)
{
    ProjectSnapshot before = TakeProjectSnapshot(*m_fields);
    const int firstAdded = FieldCount();
    int added = 0;
    for (const QString &path : paths) {
        if (FieldCount() >= FieldContainer::MaxFields)
            break;
        if (!m_fields->AddField(path)) {
            m_prompter.error(pathNotStoredMessage(path));
            continue;
        }
        ++added;
    }
    if (added == 0)
        return 0;
    // Only the first added field is shown, so the pictures in between need not be decoded.
    m_fields->SetCurrentField(firstAdded);
    emit fieldsChanged();
    emit currentFieldChanged();
    recordChange(added == 1 ? QStringLiteral("добавление изображения %1")
                                  .arg(QFileInfo(m_fields->GetFieldPath(firstAdded)).fileName())
                            : QStringLiteral("добавление изображений (%1)").arg(added),
                 std::move(before));
    return added;
}

void Workspace::RemoveCurrentField()
{
    if (FieldCount() <= 0)
        return;
    ProjectSnapshot before = TakeProjectSnapshot(*m_fields);
    const QString name = currentFieldName();
    // The container makes the field before the removed one current.
    m_fields->RemoveCurrentField();
    emit fieldsChanged();
    emit valuesChanged();
    if (FieldCount() > 0)
        emit currentFieldChanged();
    recordChange(QStringLiteral("закрытие изображения %1").arg(name), std::move(before));
}

bool Workspace::RemoveAllFields()
{
    int graded = 0;
    for (int i = 0; i < FieldCount(); ++i) {
        const auto &values = m_fields->Record(i).Values;
        graded += std::any_of(values.begin(), values.end(), [](uint8_t v) { return v != 0; }) ? 1 : 0;
    }
    if (!m_prompter.question(QStringLiteral("Закрыть все изображения (%1, оценено %2)?")
                                 .arg(FieldCountText(FieldCount()))
                                 .arg(graded),
                             QStringLiteral("Очистка изображений")))
        return false;
    ProjectSnapshot before = TakeProjectSnapshot(*m_fields);
    const int count = FieldCount();
    m_fields->Reset();
    emit fieldsChanged();
    emit valuesChanged();
    recordChange(QStringLiteral("закрытие всех изображений (%1)").arg(count), std::move(before));
    return true;
}

// ---------------------------------------------------------------- grading

bool Workspace::ProjectMatchesStandard() const
{
    return gradix::ProjectMatchesStandard(m_fields->GetProjectStandardName(), m_standard.GetStandardName());
}

bool Workspace::confirmStandardChange()
{
    if (!ProjectMatchesStandard()) {
        if (!m_prompter.question(StandardChangeQuestion(m_fields->GetProjectStandardName(), m_standard.GetStandardName()),
                                 StandardChangeCaption()))
            return false;
        m_fields->ClearAllValues();
        emit valuesChanged();
    }
    if (!m_fields->SetProjectStandardName(m_standard.GetStandardName())) {
        m_prompter.error(QStringLiteral("Имя стандарта «%1» нельзя сохранить в проекте.").arg(m_standard.GetStandardName()));
        return false;
    }
    return true;
}

bool Workspace::Assign()
{
    if (!CanAssign())
        return false;
    ProjectSnapshot before = TakeProjectSnapshot(*m_fields);
    if (!confirmStandardChange()) {
        // Values discarded before the binding was refused are a change of their own.
        if (!SameProject(before, TakeProjectSnapshot(*m_fields))) {
            recordChange(QStringLiteral("смена стандарта"), std::move(before));
        }
        return false;
    }
    int scale = 0;
    int image = 0;
    m_standard.GetCurrentIndices(scale, image);
    const QString fieldName = currentFieldName();
    m_fields->SetValue(scale, uint8_t(image + 1));
    emit valuesChanged();
    const int row = CurrentField();
    if (row < FieldCount() - 1) {
        m_fields->SetCurrentField(row + 1);
        emit currentFieldChanged();
    }
    QString text = QStringLiteral("назначение %1 — %2").arg(m_referenceNames.value(image), fieldName);
    if (!before.StandardName.isEmpty() && before.StandardName != m_fields->GetProjectStandardName())
        text = QStringLiteral("смена стандарта на %1 и %2").arg(m_fields->GetProjectStandardName(), text);
    recordChange(text, std::move(before));
    return true;
}

bool Workspace::ClearCurrentValue()
{
    if (FieldCount() <= 0 || !HasScales() || !ProjectMatchesStandard())
        return false;
    const int scale = m_standard.GetCurrentScaleIndex();
    if (m_fields->GetValue(CurrentField(), scale) == 0)
        return false;
    ProjectSnapshot before = TakeProjectSnapshot(*m_fields);
    m_fields->SetValue(scale, 0);
    emit valuesChanged();
    recordChange(QStringLiteral("очистка значения — %1").arg(currentFieldName()), std::move(before));
    return true;
}

bool Workspace::ClearScale()
{
    const int scale = m_standard.GetCurrentScaleIndex();
    int graded = 0;
    for (int i = 0; i < FieldCount(); ++i)
        graded += m_fields->GetValue(i, scale) != 0 ? 1 : 0;
    const QString scaleName = HasScales() ? m_standard.GetScaleName(scale) : QString();
    if (!m_prompter.question(QStringLiteral("Удалить все данные по шкале «%1» (оценено полей: %2 из %3)?")
                                 .arg(scaleName)
                                 .arg(graded)
                                 .arg(FieldCount()),
                             QStringLiteral("Очистка данных")))
        return false;
    ProjectSnapshot before = TakeProjectSnapshot(*m_fields);
    m_fields->ClearScaleValues(scale);
    emit valuesChanged();
    recordChange(QStringLiteral("очистка шкалы %1").arg(scaleName), std::move(before));
    return true;
}

QStringList Workspace::ValueTexts() const
{
    QStringList texts = ValueColumnTexts(*m_fields, m_standard.GetCurrentScaleIndex(), m_referenceNames,
                                         ReferenceCount() > 0 && ProjectMatchesStandard());
    while (texts.size() < FieldCount())
        texts << QStringLiteral("-");
    return texts;
}

ScaleResults Workspace::CurrentResults(bool percent) const
{
    return ComputeScaleResults(*m_fields, m_standard, percent, ProjectMatchesStandard());
}

// ---------------------------------------------------------------- magnification, zoom, scale bar

void Workspace::setMagnificationItem(int item)
{
    m_magnificationItem = item >= 0 && item <= m_magnificationScales.UsedCount() ? item : -1;
    m_chosenMagnificationItem = m_magnificationItem;
    m_magnificationAside.reset();
}

void Workspace::ChooseMagnificationItem(int item)
{
    setMagnificationItem(item);
    emit magnificationChanged();
}

void Workspace::SetMagnificationAside(const OversizeCause &cause)
{
    if (m_magnificationItem <= 0) return;
    m_magnificationItem = 0;
    m_magnificationAside = cause;
}

bool Workspace::RestoreMagnification(const OversizeCause &now)
{
    if (!m_magnificationAside || *m_magnificationAside == now) return false;
    m_magnificationAside.reset();
    m_magnificationItem =
        m_chosenMagnificationItem <= m_magnificationScales.UsedCount() ? m_chosenMagnificationItem : -1;
    return true;
}

std::optional<MagnificationScale> Workspace::MagnificationSetAside() const
{
    const MagnificationScale *chosen = m_magnificationScales.ScaleOfItem(m_chosenMagnificationItem);
    if (!m_magnificationAside || !chosen)
        return std::nullopt;
    return *chosen;
}

FieldViewInput Workspace::FieldViewInputFor(float zoomFactor, float referenceFit, bool lineTool) const
{
    const std::optional<MagnificationScale> magnification = CurrentMagnificationScale();
    double referencePixel = 1.0;
    LengthUnit referenceUnit = LengthUnit::Pixel;
    m_standard.GetScaleCalibration(referencePixel, referenceUnit);

    FieldViewInput input;
    input.hasMagnificationScale = magnification.has_value();
    if (magnification)
        input.fieldLength = ToMetres(float(magnification->PixelSize), magnification->Unit);
    input.hasGradingScale = m_standardLoaded && m_standard.GetScaleCount() > 0;
    input.refLength = ToMetres(float(referencePixel), referenceUnit);
    input.refUnit = referenceUnit;
    input.lineTool = lineTool;
    input.zoomFactor = zoomFactor;
    input.referenceFit = referenceFit;
    input.divisionValue = m_scaleBar.DivisionValue;
    input.divisionUnit = m_scaleBar.DivisionUnit;
    if (input.hasGradingScale)
        input.gradingScaleName = m_standard.GetCurrentScaleProperties().Name;
    if (const std::optional<MagnificationScale> unknown = MagnificationScaleWithUnknownUnit())
        input.unusableMagnificationName = unknown->Name;
    if (const std::optional<MagnificationScale> aside = MagnificationSetAside())
        input.magnificationSetAsideName = aside->Name;
    return input;
}

std::optional<MagnificationScale> Workspace::MagnificationScaleWithUnknownUnit() const
{
    const MagnificationScale *scale = m_magnificationScales.ScaleOfItem(m_magnificationItem);
    if (!scale || scale->HasKnownUnit()) return std::nullopt;
    return *scale;
}

void Workspace::MagnificationScalesEdited(int item)
{
    ChooseMagnificationItem(item);
}

std::optional<MagnificationScale> Workspace::CurrentMagnificationScale() const
{
    const MagnificationScale *scale = m_magnificationScales.ScaleOfItem(m_magnificationItem);
    if (!scale || !scale->HasKnownUnit())
        return std::nullopt;
    return *scale;
}

void Workspace::SetZoomIndex(int index)
{
    if (index < 0 || index >= ZoomItemCount || index == m_zoomIndex)
        return;
    m_zoomIndex = index;
    emit zoomChanged();
}

Outcome Workspace::SaveScaleBarSettings()
{
    return m_scaleBar.Save(m_paths.GridSettingsPath);
}

// ---------------------------------------------------------------- the project file

void Workspace::fillProjectHeader()
{
    ProjectHeader &header = m_fields->Header();
    header.FieldCount = m_fields->Count();
    header.ScaleIndex = m_standard.GetCurrentScaleIndex();
    header.CurrentField = std::max(0, CurrentField());
    header.ImageIndex = ChosenReference();
    double pixelSize = 1.0;
    LengthUnit unit = LengthUnit::Pixel;
    m_standard.GetScaleCalibration(pixelSize, unit);
    header.PixelSize = pixelSize;
    header.Unit = unit;
    header.ZoomIndex = m_zoomIndex;
}

Outcome Workspace::SaveProject(const QString &path)
{
    // A kept copy still on its way to disk must not land after this one.
    WaitForKeptProject();
    fillProjectHeader();
    return m_fields->SaveToFile(path);
}

void Workspace::KeepProject()
{
    if (m_mode == WorkspaceMode::ReadOnly)
        return;
    if (m_projectRefused) {
        if (const Outcome kept = keepRefusedFile(m_paths.ProjectPath); !kept) {
            if (!m_keepFailureReported)
                m_prompter.error(kept.message());
            m_keepFailureReported = true;
            return;
        }
        m_projectRefused = false;
    }
    fillProjectHeader();
    Result<QByteArray> bytes = m_fields->FileBytes(m_paths.ProjectPath);
    if (!bytes) {
        projectKept(bytes.outcome());
        return;
    }
    m_projectWriter->Write(m_paths.ProjectPath, std::move(bytes.value()));
}

void Workspace::WaitForKeptProject()
{
    m_projectWriter->Wait();
}

void Workspace::projectKept(const Outcome &written)
{
    if (!written && !m_keepFailureReported)
        m_prompter.error(written.message());
    m_keepFailureReported = !written;
}

QString Workspace::SuggestedProjectPath(const QDate &today) const
{
    return QDir(m_paths.GWBaseFolder).filePath(SuggestedProjectName(today, m_saveCounter));
}

Outcome Workspace::SaveProjectAs(const QString &path)
{
    const Outcome written = SaveProject(path);
    if (written) {
        ++m_saveCounter;
        m_undo.setClean();
        m_projectFile = path;
        emit projectFileChanged();
    }
    return written;
}

Outcome Workspace::OpenProject(const QString &path)
{
    // What the operator did to the project being replaced is on disk first.
    WaitForKeptProject();
    // Read into a container of its own first: a refused file changes nothing.
    auto loaded = std::make_unique<FieldContainer>();
    bool missing = false;
    if (const Outcome read = loaded->LoadFromFile(path, &missing); !read) {
        if (missing)
            return Outcome::failure(QStringLiteral("Файл проекта %1 не найден.").arg(quotedFileName(path)));
        return read;
    }
    m_fields = std::move(loaded);
    // The steps kept for undo belong to the project that was open.
    m_undo.clear();
    const bool workingProject = QFileInfo(path).absoluteFilePath() == QFileInfo(m_paths.ProjectPath).absoluteFilePath();
    m_projectFile = workingProject ? QString() : path;
    emit projectFileChanged();
    const ProjectHeader header = m_fields->Header();
    SetZoomIndex(header.ZoomIndex);
    setMagnificationItem(
        MatchMagnificationScaleItem(m_magnificationScales, header.PixelSize, header.Unit, m_chosenMagnificationItem));
    if (FieldCount() > 0)
        m_fields->SetCurrentField(std::clamp(m_fields->Current(), 0, FieldCount() - 1));

    const int row = rowOfStandard(header.StandardName);
    if (row >= 0) {
        // Choosing another standard's row makes the first field current, as a click would.
        if (row != m_standardRow && FieldCount() > 0)
            m_fields->SetCurrentField(0);
        chooseStandardRow(row);
        m_standard.SetCurrentScale(header.ScaleIndex);
        rebuildReferences();
        if (header.ImageIndex >= 0 && header.ImageIndex < ReferenceCount())
            m_standard.SetCurrentImage(header.ImageIndex);
    }
    // A project of a standard not in the list leaves the standard in use loaded; its
    // values show as "-" and its results stay hidden, as the names differ.
    emit magnificationChanged();
    emit standardChanged();
    emit fieldsChanged();
    emit valuesChanged();
    emit currentFieldChanged();
    return Outcome::success();
}

// ---------------------------------------------------------------- undo and redo

QString Workspace::currentFieldName() const
{
    return QFileInfo(CurrentFieldPath()).fileName();
}

void Workspace::recordChange(const QString &text, ProjectSnapshot before)
{
    KeepProject();
    ProjectSnapshot after = TakeProjectSnapshot(*m_fields);
    if (SameProject(before, after))
        return;
    m_undo.push(new ProjectChangeCommand(*this, text, std::move(before), std::move(after)));
}

void Workspace::RestoreProject(const ProjectSnapshot &snapshot)
{
    bool sameFields = int(snapshot.Fields.size()) == FieldCount();
    for (int i = 0; sameFields && i < FieldCount(); ++i)
        sameFields = snapshot.Fields[size_t(i)].Path == m_fields->GetFieldPath(i);
    // A binding that cannot be stored was never stored: the snapshot's name fits.
    (void)m_fields->SetProjectStandardName(snapshot.StandardName);
    m_fields->ReplaceFields(snapshot.Fields, snapshot.Current);
    if (!sameFields)
        emit fieldsChanged();
    emit valuesChanged();
    if (FieldCount() > 0)
        emit currentFieldChanged();
    KeepProject();
}

// ---------------------------------------------------------------- the report

QString Workspace::ProposedReportTitle() const
{
    if (m_standardRow < 0 || m_standardRow >= StandardCount())
        return QString();
    const StandardListEntry &entry = m_standardList[size_t(m_standardRow)];
    return entry.Name + QLatin1Char(' ') + entry.Title;
}

ReportInput Workspace::ReportInputFor(const ReportSettings &settings, const ReportView &view) const
{
    ReportInput input;
    input.Settings = settings;
    // Copies, not references: the report may be composed while the operator goes on working.
    input.Standard = std::make_shared<const StandardContainer>(m_standard);
    input.Fields = std::make_shared<const FieldContainer>(*m_fields);
    input.ProjectMatchesStandard = ProjectMatchesStandard();
    input.SelectedScale = m_standard.GetCurrentScaleIndex();
    input.FieldRows = FieldListRowsOf(*m_fields);
    input.SelectedFieldRow = CurrentField();
    input.CurrentMagnificationScale = CurrentMagnificationScale();
    input.ScaleBar = m_scaleBar;
    input.ScaleBarVisible = m_scaleBarVisible;
    if (FieldCount() > 0)
        input.FieldBitmap = view.ShownField;
    input.FieldMicronsPerPixel = view.FieldMicronsPerPixel;
    input.Percent = view.Percent;
    input.Markers = view.Markers;
    return input;
}

} // namespace gradix
