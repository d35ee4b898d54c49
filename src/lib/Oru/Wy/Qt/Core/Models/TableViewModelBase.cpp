// The table model whose cells are view-model objects.
#include "Oru/Wy/Qt/Core/Models/TableViewModelBase.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qt/Core/Models/PropertyRoles.h"

#include <QMetaProperty>
#include <QSet>

namespace Oru::Wy::Qt::Core {

namespace {

// Serves rows of shared cell objects as a Qt table and turns a cell's notify signal into
// dataChanged for its position and role. The constructor builds the role and signal maps,
// AppendRow() parents and connects the cells, and onItemPropertyChanged() searches the rows for
// the sender. Cells are held by shared pointers but also have the model as QObject parent, so they
// must lose that parent before the rows are dropped.
constexpr int ItemViewModelRole = ::Qt::UserRole;

} // namespace

TableViewModelBase::TableViewModelBase(const QMetaObject& itemMetaObject) : QAbstractTableModel(nullptr)
{
    // Looked up by signature text: if the slot were renamed without this string, the connections
    // in ReferenceItem() would fail at run time.
    _onItemPropertyChanged = metaObject()->method(metaObject()->indexOfSlot("onItemPropertyChanged()"));

    _roleNames.insert(ItemViewModelRole, "itemViewModel");
    AddPropertyRoles(itemMetaObject, _roleNames, _signalRoles);

    connect(this, &QAbstractItemModel::rowsInserted, this, &TableViewModelBase::EmptyChanged);
    connect(this, &QAbstractItemModel::columnsInserted, this, &TableViewModelBase::EmptyChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TableViewModelBase::EmptyChanged);
    connect(this, &QAbstractItemModel::columnsRemoved, this, &TableViewModelBase::EmptyChanged);
}

TableViewModelBase::~TableViewModelBase()
{
    // ~QObject deletes remaining children, so a cell still shared elsewhere would be deleted twice
    // if it kept this parent.
    for (const auto& row : qAsConst(_rows))
        Disown(row);
    _rows.clear();
}

int TableViewModelBase::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _rows.size();
}

TableItemViewModel* TableViewModelBase::cellAt(int row, int column) const
{
    const Row& cells = _rows.at(row);
    // A row shorter than the column count yields null for its missing cells, which data() shows as
    // empty.
    return column < cells.size() ? cells.at(column).get() : nullptr;
}

QVariant TableViewModelBase::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    TableItemViewModel* cell = cellAt(index.row(), index.column());
    if (!cell)
        return {};
    if (role == ItemViewModelRole)
        return QVariant::fromValue<QObject*>(cell);
    const QByteArray name = _roleNames.value(role);
    if (name.isEmpty())
        return {};
    return cell->property(name.constData());
}

QHash<int, QByteArray> TableViewModelBase::roleNames() const
{
    return _roleNames;
}

bool TableViewModelBase::IsEmpty() const
{
    return columnCount() == 0 && rowCount() == 0;
}

void TableViewModelBase::AppendRow(const Row& row)
{
    beginInsertRows(QModelIndex(), _rows.size(), _rows.size());
    ReferenceItems(row);
    _rows.append(row);
    endInsertRows();
}

void TableViewModelBase::ClearItems()
{
    // With no rows the range below would be 0 to -1, which beginRemoveRows() does not accept.
    if (_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, _rows.size() - 1);
    for (const auto& row : qAsConst(_rows))
        Disown(row);
    _rows.clear();
    endRemoveRows();
}

void TableViewModelBase::ReferenceItem(TableItemViewModel* item)
{
    if (!item)
        return;
    Own(item);
    const QMetaObject* itemMetaObject = item->metaObject();
    // Method indexes of the cell class stay valid in its subclasses. The unique connection keeps a
    // cell referenced twice from reporting each change twice.
    for (auto it = _signalRoles.constBegin(); it != _signalRoles.constEnd(); ++it)
        connect(item, itemMetaObject->method(it.key()), this, _onItemPropertyChanged, ::Qt::UniqueConnection);
}

void TableViewModelBase::ReferenceItems(const Row& row)
{
    for (const auto& item : row)
        ReferenceItem(item.get());
}

void TableViewModelBase::Own(TableItemViewModel* item)
{
    if (item)
        item->setParent(this);
}

void TableViewModelBase::Disown(TableItemViewModel* item)
{
    if (item)
        item->setParent(nullptr);
}

void TableViewModelBase::Disown(const Row& row)
{
    for (const auto& item : row)
        Disown(item.get());
}

QPoint TableViewModelBase::CoordinatesOf(QObject* item) const
{
    const int columns = columnCount();
    // Stops at the first match, with x as the column: a cell in row 2, column 1 gives (1, 2). The
    // null check keeps a null item from matching an empty cell.
    for (int row = 0; row < _rows.size(); ++row)
        for (int column = 0; column < columns; ++column)
            if (cellAt(row, column) == item && item)
                return {column, row};
    return {-1, -1};
}

void TableViewModelBase::onItemPropertyChanged()
{
    const QPoint coordinates = CoordinatesOf(sender());
    const int role = _signalRoles.value(senderSignalIndex(), -1);
    // A cleared cell that lives on elsewhere is still connected; its signals find no coordinates
    // and end here.
    if (coordinates.x() < 0 || coordinates.y() < 0 || role < 0)
        return;
    const QModelIndex changed = index(coordinates.y(), coordinates.x());
    emit dataChanged(changed, changed, {role});
}

} // namespace Oru::Wy::Qt::Core
