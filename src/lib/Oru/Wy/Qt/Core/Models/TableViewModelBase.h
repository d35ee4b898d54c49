// The table model whose cells are view-model objects.
#pragma once

#include "Oru/Wy/Qt/Core/Models/TableItemViewModel.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QPoint>

#include <memory>

namespace Oru::Wy::Qt::Core {

// Role 256 "itemViewModel" is the cell itself and role 257 + k property k of the cell class;
// the cells' notify signals become dataChanged for their cell. Derived classes give the
// column count and the header models, and keep every row at least columnCount() cells long.
// The model is the QObject parent of its cells. Main (GUI) thread only.
class TableViewModelBase : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel* columnHeaders READ ColumnHeaders CONSTANT)
    Q_PROPERTY(QAbstractListModel* rowHeaders READ RowHeaders CONSTANT)
    Q_PROPERTY(bool empty READ IsEmpty NOTIFY EmptyChanged)

public:
    using Row = QList<std::shared_ptr<TableItemViewModel>>;

    // Throws NotImplemented when a property of the cell class has a reserved name.
    explicit TableViewModelBase(const QMetaObject& itemMetaObject);
    ~TableViewModelBase() override;

    // A table has no children: 0 under any valid parent.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override = 0;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    virtual QAbstractListModel* ColumnHeaders() const = 0;
    virtual QAbstractListModel* RowHeaders() const = 0;

    // True only without columns and without rows.
    bool IsEmpty() const;

signals:
    void EmptyChanged();

protected:
    void AppendRow(const Row& row);
    void ClearItems();
    void ReferenceItem(TableItemViewModel* item);
    void ReferenceItems(const Row& row);
    void Own(TableItemViewModel* item);
    void Disown(TableItemViewModel* item);
    void Disown(const Row& row);
    // (column, row) of the first cell holding `item`, or (-1, -1).
    QPoint CoordinatesOf(QObject* item) const;

private slots:
    void onItemPropertyChanged();

private:
    TableItemViewModel* cellAt(int row, int column) const;

    QList<Row> _rows;
    QHash<int, QByteArray> _roleNames;
    QHash<int, int> _signalRoles;
    QMetaMethod _onItemPropertyChanged;
};

} // namespace Oru::Wy::Qt::Core
