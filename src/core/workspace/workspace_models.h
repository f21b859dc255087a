#pragma once
#include <QAbstractTableModel>
#include <QStringList>

namespace gradix {

class Workspace;

// The field list: "№", "Файл" (the file name without its folder) and "Значение" (the
// reference assigned in the current scale, "-" for none), one row per field.
class FieldListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NumberColumn, FileColumn, ValueColumn, ColumnCount };

    explicit FieldListModel(const Workspace &workspace, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reset();
    void refreshValues();

    const Workspace &m_workspace;
    QStringList m_fileNames;
    QStringList m_values;
};

// The standards of the working folder: "№№", "Стандарт" and "Название".
class StandardListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NumberColumn, NameColumn, TitleColumn, ColumnCount };

    explicit StandardListModel(const Workspace &workspace, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Workspace &m_workspace;
};

// The scales of the loaded standard: "№№", "Шкала", "Увеличение" and "Название".
class ScaleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NumberColumn, NameColumn, MagnificationColumn, TitleColumn, ColumnCount };

    explicit ScaleListModel(const Workspace &workspace, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Workspace &m_workspace;
};

} // namespace gradix
