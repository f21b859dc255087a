/*
 * Runs the add, edit and delete actions on standards and their scales. Adding and editing share
 * one pattern: fill the dialog, show it, check the texts, call the store, and after a refusal
 * report it and show the dialog again. The checks go from name to title to magnification, and the
 * store is asked to change something once they pass. Deletions ask for confirmation first. Apart
 * from adding a standard, the actions work on the standard the store has loaded, so the right one
 * must be loaded beforehand.
 */
#include "editing/standard_editor.h"

#include "dialogs/scale_dialog.h"
#include "dialogs/standart_dialog.h"
#include "formats/cp1251.h"
#include "formats/file_names.h"
#include "prompter.h"
#include "standards/standard_container.h"

#include <limits>

namespace gradix {
namespace {

const QString StandardTaken = QStringLiteral("Стандарт с указанным именем существует. Измените его.");
const QString ScaleTaken = QStringLiteral("Шкала с указанным именем существует. Измените его.");

// Why a title cannot be stored in a field of `fieldWidth` bytes, or nothing when it can.
std::optional<QString> TitleProblem(const QString &title, int fieldWidth, const QString &whose)
{
    // The fit test comes first, and the cause is sorted out when it fails. A character outside
    // CP1251 or a null character gives the first message whatever the length; what remains is too
    // long. For a 64-byte field the second message allows 63 characters.
    if (fitsCp1251Field(title, fieldWidth)) return std::nullopt;
    if (!encodeCp1251(title) || title.contains(QChar(0)))
        return QStringLiteral("Название %1 содержит знаки, которые нельзя сохранить в файле стандарта "
                              "(допустимы русские и латинские буквы, цифры и знаки).")
            .arg(whose);
    return QStringLiteral("Название %1 слишком длинное: не более %2 символов.").arg(whose).arg(fieldWidth - 1);
}

} // namespace

StandardEditor::StandardEditor(StandardContainer &store, Prompter &prompter, TStandartDialog &standartDialog,
                               TScaleDialog &scaleDialog)
    : m_store(store)
    , m_prompter(prompter)
    , m_standartDialog(standartDialog)
    , m_scaleDialog(scaleDialog)
    , m_showStandart(ExecDialog<TStandartDialog>())
    , m_showScale(ExecDialog<TScaleDialog>())
{
}

bool StandardEditor::IsStandardNameFree(const QString &name, const QStringList &listedNames)
{
    // Case matters: with "ABC" listed, "abc" counts as free.
    return !listedNames.contains(name, Qt::CaseSensitive);
}

// Looks at the characters before converting, so "1.5", "1e2" and a lone sign give nothing. A
// leading sign moves start to 1, and what follows must be digits 0 to 9. Zero and negative numbers
// pass here; CheckMagnification refuses them.
std::optional<int> StandardEditor::ParseMagnification(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    int start = 0;
    if (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-')) start = 1;
    if (start == trimmed.size()) return std::nullopt;
    for (int i = start; i < trimmed.size(); ++i)
        if (trimmed[i] < QLatin1Char('0') || trimmed[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    // Converted as 64 bits, then compared with the range of int: "3000000000" converts but fails
    // the range check, while a number too long for qlonglong leaves ok false.
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

// Stops at the first problem, so one message is shown per attempt, the name's before the title's.
// checkName is false when an existing standard keeps its name, so that its title can be changed
// without judging the stored name again.
bool StandardEditor::CheckStandardTexts(const QString &name, const QString &title, bool checkName)
{
    if (checkName) {
        if (const Outcome usable = CheckNewItemName(name, StandardContainer::NameField, QStringLiteral("стандарта"));
            !usable) {
            m_prompter.error(usable.message());
            return false;
        }
    }
    if (const auto problem = TitleProblem(title, StandardContainer::StandardTitleField, QStringLiteral("стандарта"))) {
        m_prompter.error(*problem);
        return false;
    }
    return true;
}

// Works as CheckStandardTexts does, but measures the title against the scale's own field width.
bool StandardEditor::CheckScaleTexts(const QString &name, const QString &title, bool checkName)
{
    if (checkName) {
        if (const Outcome usable = CheckNewItemName(name, StandardContainer::NameField, QStringLiteral("шкалы")); !usable) {
            m_prompter.error(usable.message());
            return false;
        }
    }
    if (const auto problem = TitleProblem(title, StandardContainer::ScaleTitleField, QStringLiteral("шкалы"))) {
        m_prompter.error(*problem);
        return false;
    }
    return true;
}

// Gives two different messages: "abc" or an empty text is not a whole number, while "0" and "-5"
// parse but are not positive. A returned value is at least 1.
std::optional<int> StandardEditor::CheckMagnification(const QString &text)
{
    const std::optional<int> magnification = ParseMagnification(text);
    if (!magnification) {
        m_prompter.error(QStringLiteral("Увеличение должно быть целым числом, например 100."));
        return std::nullopt;
    }
    if (*magnification <= 0) {
        m_prompter.error(QStringLiteral("Увеличение должно быть положительным числом, например 100."));
        return std::nullopt;
    }
    return magnification;
}

// SetValues stands outside the loop, so a refusal, which uses continue, shows the dialog with the
// typed texts still in it. The loop ends on cancel or when the store has created the standard.
// RefuseReadOnly is not called, since the loaded standard is not the one being edited.
EditResult StandardEditor::AddStandard(const QStringList &listedNames)
{
    m_standartDialog.SetValues(QStringLiteral("Стандарт"), QStringLiteral("Название"));
    for (;;) {
        if (!m_showStandart(m_standartDialog)) return EditResult::None;
        const StandardDialogValues v = m_standartDialog.Values();
        if (!IsStandardNameFree(v.Name, listedNames)) {
            m_prompter.error(StandardTaken);
            continue;
        }
        if (!CheckStandardTexts(v.Name, v.Title, true)) continue;
        if (const Outcome created = m_store.NewStandard(v.Name, v.Title); !created) {
            m_prompter.error(created.message());
            continue;
        }
        return EditResult::StandardAdded;
    }
}

// Called before a dialog or a question opens, so the operator does not fill in a form that could
// not be stored.
bool StandardEditor::RefuseReadOnly()
{
    const Outcome editable = m_store.CheckEditable();
    if (!editable) m_prompter.error(editable.message());
    return !editable;
}

EditResult StandardEditor::EditStandard(const QStringList &listedNames)
{
    if (RefuseReadOnly()) return EditResult::None;
    const QString oldName = m_store.GetStandardName();
    m_standartDialog.SetValues(oldName, m_store.GetStandardTitle());
    for (;;) {
        if (!m_showStandart(m_standartDialog)) return EditResult::None;
        const StandardDialogValues v = m_standartDialog.Values();
        // The old name is normally among the listed names, so an unchanged name has to skip the
        // taken check, or a change of the title alone would be refused. A change of case alone
        // counts as a rename.
        const bool renamed = v.Name != oldName;
        if (renamed && !IsStandardNameFree(v.Name, listedNames)) {
            m_prompter.error(StandardTaken);
            continue;
        }
        if (!CheckStandardTexts(v.Name, v.Title, renamed)) continue;
        if (const Outcome edited = m_store.EditStandard(v.Name, v.Title); !edited) {
            m_prompter.error(edited.message());
            continue;
        }
        return EditResult::StandardEdited;
    }
}

EditResult StandardEditor::DeleteStandard()
{
    if (RefuseReadOnly()) return EditResult::None;
    // The standard's own caption, its name in quotes, and what happens to its pictures.
    const QString question = QStringLiteral("ВНИМАНИЕ! Стандарт «%1» и все входящие в него шкалы будут удалены "
                                            "вместе с изображениями эталонов! Продолжить?")
                                 .arg(m_store.GetStandardName());
    if (!m_prompter.question(question, QStringLiteral("Удаление стандарта"))) return EditResult::None;
    // A failure is shown, yet the result stays StandardDeleted: part of the standard may be gone,
    // so the window must still refresh.
    if (const Outcome deleted = m_store.DeleteStandard(); !deleted) m_prompter.error(deleted.message());
    return EditResult::StandardDeleted;
}

EditResult StandardEditor::AddScale()
{
    // The limit comes first and gives no message: 48 scales leave room for one more, 49 for none.
    if (m_store.GetScaleCount() >= MaxScalesByWindow) return EditResult::None;
    if (RefuseReadOnly()) return EditResult::None;
    m_scaleDialog.SetScaleValues(QStringLiteral("Шкала"), QStringLiteral("Название шкалы"), 1.0f, LengthUnit::Pixel, 100);
    m_scaleDialog.EnableScaleNames(true);
    for (;;) {
        if (!m_showScale(m_scaleDialog)) return EditResult::None;
        const ScaleDialogValues v = m_scaleDialog.Values();
        if (!m_store.IsScaleNameFree(v.Name)) {
            m_prompter.error(ScaleTaken);
            continue;
        }
        if (!CheckScaleTexts(v.Name, v.Title, true)) continue;
        const std::optional<int> magnification = CheckMagnification(v.MagnificationText);
        if (!magnification) continue;
        if (const Outcome added = m_store.AddScale(v.Name, v.Title, v.PixelSize, v.Unit, *magnification); !added) {
            m_prompter.error(added.message());
            continue;
        }
        return EditResult::ScaleAdded;
    }
}

EditResult StandardEditor::EditScale(bool standardLoaded)
{
    if (!standardLoaded) return EditResult::None;
    const bool hasScales = m_store.GetScaleCount() > 0;
    // A read-only standard without scales still gets the dialog, because nothing from it will be
    // stored.
    if (hasScales && RefuseReadOnly()) return EditResult::None;
    // Without scales the store's first slot may still hold a deleted scale: show the
    // values a new scale starts with instead.
    const ScaleProperties old = hasScales ? m_store.GetCurrentScaleProperties()
                                          : ScaleProperties{QStringLiteral("Шкала"), QStringLiteral("Название шкалы"),
                                                            1.0f, LengthUnit::Pixel, 100};
    m_scaleDialog.SetScaleValues(old.Name, old.Title, old.PixelSize, old.Unit, old.Magnification);
    m_scaleDialog.EnableScaleNames(hasScales);
    for (;;) {
        if (!m_showScale(m_scaleDialog)) return EditResult::None;
        // Without scales the current slot is not in use: there is nothing to store.
        if (!hasScales) return EditResult::None;
        const ScaleDialogValues v = m_scaleDialog.Values();
        const bool renamed = v.Name != old.Name;
        // The scale's own name would be found as taken, so the store is asked about a changed name
        // and not about a kept one.
        if (renamed && !m_store.IsScaleNameFree(v.Name)) {
            m_prompter.error(ScaleTaken);
            continue;
        }
        if (!CheckScaleTexts(v.Name, v.Title, renamed)) continue;
        const std::optional<int> magnification = CheckMagnification(v.MagnificationText);
        if (!magnification) continue;
        if (const Outcome edited = m_store.EditScale(v.Name, v.Title, v.PixelSize, v.Unit, *magnification); !edited) {
            m_prompter.error(edited.message());
            continue;
        }
        return EditResult::ScaleEdited;
    }
}

EditResult StandardEditor::RemoveScale()
{
    if (m_store.GetScaleCount() <= 0) return EditResult::None;
    if (RefuseReadOnly()) return EditResult::None;
    // The question is built while the scale is still current, since its name comes from the store.
    const QString question = QStringLiteral("ВНИМАНИЕ! Шкала ") + m_store.GetCurrentScaleName()
        + QStringLiteral(" и все входящие в неё изображения будут удалены! Продолжить?");
    if (!m_prompter.question(question, QStringLiteral("Удаление шкалы"))) return EditResult::None;
    if (const Outcome deleted = m_store.DeleteScale(); !deleted) m_prompter.error(deleted.message());
    return EditResult::ScaleDeleted;
}

} // namespace gradix
