#include "workspace/workspace_models.h"

#include "workspace/workspace.h"

#include <QFileInfo>

namespace gradix {

namespace {

QVariant headerText(const QStringList &texts, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= texts.size())
        return QVariant();
    return texts.at(section);
}

} // namespace

// ---------------------------------------------------------------- fields

FieldListModel::FieldListModel(const Workspace &workspace, QObject *parent)
    : QAbstractTableModel(parent), m_workspace(workspace)
{
    connect(&workspace, &Workspace::fieldsChanged, this, &FieldListModel::reset);
    for (auto signal : {&Workspace::valuesChanged, &Workspace::scaleChanged, &Workspace::standardChanged})
        connect(&workspace, signal, this, &FieldListModel::refreshValues);
    reset();
}

void FieldListModel::reset()
{
    beginResetModel();
    const FieldContainer &fields = m_workspace.Fields();
    m_fileNames.clear();
    m_fileNames.reserve(fields.Count());
    for (int i = 0; i < fields.Count(); ++i)
        m_fileNames << QFileInfo(fields.GetFieldPath(i)).fileName();
    m_values = m_workspace.ValueTexts();
    endResetModel();
}

void FieldListModel::refreshValues()
{
    QStringList values = m_workspace.ValueTexts();
    if (values.size() != m_fileNames.size()) {
        reset();
        return;
    }
    if (values == m_values)
        return;
    m_values = std::move(values);
    if (!m_values.isEmpty())
        emit dataChanged(index(0, ValueColumn), index(int(m_values.size()) - 1, ValueColumn), {Qt::DisplayRole});
}

int FieldListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fileNames.size());
}

int FieldListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FieldListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_fileNames.size())
        return QVariant();
    switch (index.column()) {
    case NumberColumn:
        return QString::number(index.row() + 1);
    case FileColumn:
        return m_fileNames.at(index.row());
    case ValueColumn:
        return m_values.value(index.row(), QStringLiteral("-"));
    default:
        return QVariant();
    }
}

QVariant FieldListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList texts{QStringLiteral("№"), QStringLiteral("Файл"), QStringLiteral("Значение")};
    return headerText(texts, section, orientation, role);
}

// ---------------------------------------------------------------- standards

StandardListModel::StandardListModel(const Workspace &workspace, QObject *parent)
    : QAbstractTableModel(parent), m_workspace(workspace)
{
    connect(&workspace, &Workspace::standardsListed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int StandardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_workspace.StandardCount();
}

int StandardListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StandardListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_workspace.StandardCount())
        return QVariant();
    const StandardListEntry &entry = m_workspace.StandardList()[size_t(index.row())];
    switch (index.column()) {
    case NumberColumn:
        return QString::number(index.row() + 1);
    case NameColumn:
        return entry.Name;
    case TitleColumn:
        return entry.Title;
    default:
        return QVariant();
    }
}

QVariant StandardListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList texts{QStringLiteral("№№"), QStringLiteral("Стандарт"), QStringLiteral("Название")};
    return headerText(texts, section, orientation, role);
}

// ---------------------------------------------------------------- scales

ScaleListModel::ScaleListModel(const Workspace &workspace, QObject *parent)
    : QAbstractTableModel(parent), m_workspace(workspace)
{
    connect(&workspace, &Workspace::standardChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ScaleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(0, m_workspace.Standard().GetScaleCount());
}

int ScaleListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScaleListModel::data(const QModelIndex &index, int role) const
{
    const StandardContainer &standard = m_workspace.Standard();
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= standard.GetScaleCount())
        return QVariant();
    switch (index.column()) {
    case NumberColumn:
        return QString::number(index.row() + 1);
    case NameColumn:
        return standard.GetScaleName(index.row());
    case MagnificationColumn:
        return QString::number(standard.GetMagnification(index.row()));
    case TitleColumn:
        return standard.Scale(index.row()).Title;
    default:
        return QVariant();
    }
}

QVariant ScaleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList texts{QStringLiteral("№№"), QStringLiteral("Шкала"), QStringLiteral("Увеличение"),
                                   QStringLiteral("Название")};
    return headerText(texts, section, orientation, role);
}

} // namespace gradix
