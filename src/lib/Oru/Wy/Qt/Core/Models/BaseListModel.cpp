// The list model of view-model objects whose properties become roles.
#include "Oru/Wy/Qt/Core/Models/BaseListModel.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qt/Core/Models/ItemRelay.h"
#include "Oru/Wy/Qt/Core/Models/PropertyRoles.h"

#include <QMetaProperty>
#include <QSet>

#include <algorithm>

namespace Oru::Wy::Qt::Core {

namespace {

// Presents a list of shared QObjects to views, with item properties as roles, and keeps several
// indexes in step with the rows. A change to _items is followed by updates of _placements, which
// records how many rows hold an object, the first of them and its relay, and of the two uid maps.
// _uidIndex leads from uid to object and _uidOf back, so that an old entry can be found after the
// property has changed. Row lookups use the recorded first rows while they are valid, and
// otherwise scan or rebuild.
constexpr int ViewModelRole = ::Qt::UserRole;

} // namespace

BaseListModel::BaseListModel(const QMetaObject& itemMetaObject, QObject* parent,
                             const QByteArray& displayPropertyName, const QByteArray& uidPropertyName,
                             ItemFactory itemFactory)
    : QAbstractListModel(parent), _displayPropertyName(displayPropertyName), _uidPropertyName(uidPropertyName)
{
    // itemAt() returns this for a row outside the list, and so do the getters built on it.
    _defaultItem = itemFactory();

    _roleNames.insert(::Qt::DisplayRole, _displayPropertyName.isEmpty() ? QByteArray("display") : _displayPropertyName);
    _roleNames.insert(ViewModelRole, "viewModel");
    AddPropertyRoles(itemMetaObject, _roleNames, _signalRoles);
    // The keys are the signal indexes that itemPropertyChanged() maps back to roles; each relay is
    // created with this list.
    _notifySignals = _signalRoles.keys();
}

// Defined where ItemRelay.h is included, because destroying the relay that a placement owns needs
// the complete type.
BaseListModel::Placement::Placement() = default;
BaseListModel::Placement::Placement(Placement&&) noexcept = default;
BaseListModel::Placement::~Placement() = default;

BaseListModel::~BaseListModel()
{
    // Items parented to this model are detached here. Otherwise the QObject destructor would
    // delete them as children although shared pointers own them.
    Clear();
    _defaultItem.reset();
}

const QString& BaseListModel::emptyString()
{
    static const QString empty;
    return empty;
}

const QByteArray& BaseListModel::emptyByteArray()
{
    static const QByteArray empty;
    return empty;
}

const QModelIndex& BaseListModel::noParent()
{
    static const QModelIndex none;
    return none;
}

int BaseListModel::size() const
{
    // The count last stored by updateCounter(); in the middle of a change it can differ from the
    // size of _items.
    return _count;
}

int BaseListModel::count() const
{
    return _count;
}

bool BaseListModel::isEmpty() const
{
    return _items.isEmpty();
}

int BaseListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a list item, and items have no children, so rows exist only at the top
    // level.
    return parent.isValid() ? 0 : _items.size();
}

bool BaseListModel::contains(QObject* item) const
{
    return indexOf(item) >= 0;
}

int BaseListModel::indexOf(const QObject* item) const
{
    return firstRowOf(item);
}

int BaseListModel::indexOf(const QString& uid) const
{
    const QObject* item = getByUid(uid);
    // An unknown uid must not reach indexOf(), where a null pointer asks for the first null row.
    return item ? indexOf(item) : -1;
}

QObject* BaseListModel::get(int index) const
{
    return getItem(index).get();
}

QObject* BaseListModel::get(const QString& uid) const
{
    return getByUid(uid);
}

QObject* BaseListModel::getByUid(const QString& uid) const
{
    return _uidIndex.value(uid, nullptr);
}

QObject* BaseListModel::first() const
{
    return firstItem().get();
}

QObject* BaseListModel::last() const
{
    return lastItem().get();
}

std::shared_ptr<QObject> BaseListModel::getItem(int index) const
{
    return itemAt(index);
}

std::shared_ptr<QObject> BaseListModel::firstItem() const
{
    return itemAt(0);
}

std::shared_ptr<QObject> BaseListModel::lastItem() const
{
    // In an empty list this asks for row -1 and so yields the default item.
    return itemAt(_items.size() - 1);
}

const std::shared_ptr<QObject>& BaseListModel::itemAt(int row) const
{
    return row >= 0 && row < _items.size() ? _items.at(row) : _defaultItem;
}

int BaseListModel::roleForName(const QByteArray& name) const
{
    // Several roles may carry one name and a QHash has no fixed order, so the lowest role is
    // chosen. If a property is registered under both DisplayRole, which is 0, and a role of its
    // own, the answer is 0.
    int found = -1;
    for (auto it = _roleNames.constBegin(); it != _roleNames.constEnd(); ++it)
        if (it.value() == name && (found < 0 || it.key() < found))
            found = it.key();
    return found;
}

QHash<int, QByteArray> BaseListModel::roleNames() const
{
    return _roleNames;
}

QVariant BaseListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, so it is answered from the default item when there is one.
    QObject* item = get(index.row());
    if (!item)
        return {};
    if (role == ViewModelRole)
        return QVariant::fromValue(item);
    // DisplayRole goes by the configured property, not by the fallback name "display" in the role
    // table; without such a property the value is empty.
    const QByteArray& name = role == ::Qt::DisplayRole ? _displayPropertyName : _roleNames.value(role);
    if (name.isEmpty())
        return {};
    return item->property(name.constData());
}

bool BaseListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    QObject* item = get(index.row());
    if (!item || role == ViewModelRole)
        return false;
    const QByteArray& name = role == ::Qt::DisplayRole ? _displayPropertyName : _roleNames.value(role);
    if (name.isEmpty())
        return false;
    // No dataChanged() is emitted here; it comes through the relay when the property's notify
    // signal fires.
    return item->setProperty(name.constData(), value);
}

QVariant BaseListModel::headerData(int, ::Qt::Orientation, int) const
{
    return {};
}

int BaseListModel::clampedPosition(int position) const
{
    // With three items, -5 becomes 0 and 10 becomes 3, the position after the last row.
    return std::clamp(position, 0, static_cast<int>(_items.size()));
}

void BaseListModel::Append(const std::shared_ptr<QObject>& item)
{
    Insert(_items.size(), item);
}

void BaseListModel::Prepend(const std::shared_ptr<QObject>& item)
{
    Insert(0, item);
}

void BaseListModel::Insert(int position, const std::shared_ptr<QObject>& item)
{
    if (!item)
        return;
    const int row = clampedPosition(position);
    beginInsertRows(noParent(), row, row);
    // An insertion before the end shifts later rows and makes their recorded positions stale;
    // appending shifts nothing.
    if (row < _items.size())
        invalidatePlacements();
    _items.insert(row, item);
    // Has to come before referenceItem(), which attaches the relay to the placement made here.
    place(item.get(), row);
    referenceItem(item);
    updateCounter();
    endInsertRows();
}

void BaseListModel::Append(const Items& items)
{
    Insert(_items.size(), items);
}

void BaseListModel::Prepend(const Items& items)
{
    Insert(0, items);
}

void BaseListModel::Insert(int position, const Items& items)
{
    if (items.empty())
        return;
    const int first = clampedPosition(position);
    // The last row is inclusive: two items inserted at row 3 are announced as rows 3 to 4.
    beginInsertRows(noParent(), first, first + static_cast<int>(items.size()) - 1);
    if (first < _items.size())
        invalidatePlacements();
    int row = first;
    for (const auto& item : items) {
        // A null entry takes up a row here, whereas the single-item Insert() ignores null; place()
        // and referenceItem() pass over it.
        _items.insert(row, item);
        place(item.get(), row);
        referenceItem(item);
        ++row;
    }
    updateCounter();
    endInsertRows();
}

void BaseListModel::Remove(int index)
{
    if (index < 0 || index >= _items.size())
        return;
    beginRemoveRows(noParent(), index, index);
    // Taking the last row moves no other. If it was the object's first row it was also its only
    // one, and unplace() erases the record.
    if (index < _items.size() - 1)
        invalidatePlacements();
    // Held until the function returns, so that the object still exists during the bookkeeping and
    // while views handle the removal.
    const std::shared_ptr<QObject> leaving = _items.takeAt(index);
    if (leaving) {
        unplace(leaving.get());
        dropUid(leaving.get());
        leaving->setParent(nullptr);
    }
    updateCounter();
    endRemoveRows();
}

void BaseListModel::Remove(const std::shared_ptr<QObject>& item)
{
    if (!item)
        return;
    // Removes one row, the first that holds the item; an absent item gives -1, which the overload
    // ignores.
    Remove(firstRowOf(item.get()));
}

void BaseListModel::Clear()
{
    if (_items.isEmpty())
        return;
    beginRemoveRows(noParent(), 0, _items.size() - 1);
    clear();
    // Emptied before the views hear of the removal, so that no lookup meets a destroyed item.
    _uidIndex.clear();
    _uidOf.clear();
    updateCounter();
    endRemoveRows();
}

void BaseListModel::clear()
{
    // The relays go first: no item is disconnected after it was destroyed.
    _placements.clear();
    _placementsValid = true;
    for (const auto& item : qAsConst(_items))
        if (item)
            item->setParent(nullptr);
    _items.clear();
}

void BaseListModel::Reset(const Items& items)
{
    beginResetModel();
    Clear();
    Append(items);
    endResetModel();
}

void BaseListModel::referenceItem(const std::shared_ptr<QObject>& item)
{
    if (!item)
        return;
    if (!item->parent())
        item->setParent(this);
    // One relay per object in the list, however many rows hold it: a second reference
    // connects nothing more. An object outside the list notifies nothing.
    const auto placement = _placements.find(item.get());
    if (placement != _placements.end() && !placement->second.relay && !_notifySignals.isEmpty())
        placement->second.relay = std::make_unique<ItemRelay>(*this, *item, _notifySignals);
    if (_uidPropertyName.isEmpty())
        return;
    // An object inserted again may have a different uid by now, so its old entry is dropped before
    // the current one is stored.
    dropUid(item.get());
    registerUid(item.get());
}

void BaseListModel::updateCounter()
{
    if (_items.size() == _count)
        return;
    _count = _items.size();
    emit countChanged();
}

void BaseListModel::itemPropertyChanged(QObject* item, int signalIndex)
{
    const int row = firstRowOf(item);
    const auto role = _signalRoles.constFind(signalIndex);
    if (row < 0 || role == _signalRoles.constEnd())
        return;
    const QByteArray& name = _roleNames.value(role.value());
    const QModelIndex changed = index(row);
    // The display property is also read through DisplayRole, so views using that role must be told
    // as well.
    if (name == _displayPropertyName)
        emit dataChanged(changed, changed, {role.value(), ::Qt::DisplayRole});
    else
        emit dataChanged(changed, changed, {role.value()});
    if (!_uidPropertyName.isEmpty() && name == _uidPropertyName) {
        dropUid(item);
        registerUid(item);
    }
}

void BaseListModel::dropUid(QObject* item)
{
    // The property may already hold a new value, so the uid the object was registered under is
    // taken from _uidOf.
    const auto it = _uidOf.find(item);
    if (it == _uidOf.end())
        return;
    const auto entry = _uidIndex.find(it.value());
    // The comparison protects an entry that leads to a different object.
    if (entry != _uidIndex.end() && entry.value() == item)
        _uidIndex.erase(entry);
    _uidOf.erase(it);
}

void BaseListModel::registerUid(QObject* item)
{
    const QString uid = item->property(_uidPropertyName.constData()).toString();
    if (uid.isEmpty())
        return;
    QObject*& entry = _uidIndex[uid];
    // The latest object wins a shared uid. If A and then B register "7", "7" leads to B and A
    // loses its _uidOf record, so that removing A later leaves B's entry alone.
    if (entry && entry != item)
        _uidOf.remove(entry);
    entry = item;
    _uidOf.insert(item, uid);
}

void BaseListModel::place(QObject* item, int row)
{
    if (!item)
        return;
    Placement& placement = _placements[item];
    // Only the first placement sets the row. A further copy appended later lies behind it, and one
    // inserted before the end has already invalidated the positions.
    if (placement.rows++ == 0)
        placement.firstRow = row;
}

void BaseListModel::unplace(QObject* item)
{
    const auto it = _placements.find(item);
    // An object held by two rows drops from 2 to 1 and keeps its relay; at 0 the placement is
    // erased and the relay goes with it.
    if (it != _placements.end() && --it->second.rows == 0)
        _placements.erase(it);
}

void BaseListModel::invalidatePlacements()
{
    _placementsValid = false;
    // Each change grants a fresh allowance of scanning before firstRowOf() rebuilds.
    _searchedRows = 0;
}

void BaseListModel::rebuildPlacements() const
{
    // -1 marks an object not met yet; as the rows are then walked upwards, the first row to fill
    // the mark is the lowest.
    for (auto& entry : _placements)
        entry.second.firstRow = -1;
    for (int row = 0; row < _items.size(); ++row) {
        if (!_items.at(row))
            continue;
        // at() relies on each non-null row having been placed, and throws std::out_of_range if one
        // was not.
        const Placement& placement = _placements.at(_items.at(row).get());
        if (placement.firstRow < 0)
            placement.firstRow = row;
    }
    _placementsValid = true;
    _searchedRows = 0;
}

int BaseListModel::firstRowOf(const QObject* item) const
{
    // Null rows have no placement, so they can only be found by scanning.
    if (!item) {
        for (int row = 0; row < _items.size(); ++row)
            if (!_items.at(row))
                return row;
        return -1;
    }
    const auto it = _placements.find(item);
    // Objects outside the list are turned away here without a scan, even while the positions are
    // stale.
    if (it == _placements.end())
        return -1;
    if (_placementsValid)
        return it->second.firstRow;
    // A few searches after a change cost less than a rebuild; many do not.
    if (_searchedRows < _items.size()) {
        for (int row = 0; row < _items.size(); ++row) {
            // Counts rows visited across all searches since the last change. With 100 items, finds
            // at rows 59 and 69 visit 60 and 70 rows; the total of 130 is no longer below 100, so
            // the third search rebuilds.
            ++_searchedRows;
            if (_items.at(row).get() == item)
                return row;
        }
    }
    rebuildPlacements();
    // The iterator is still valid, because the rebuild alters the placements' values but neither
    // adds nor erases entries.
    return it->second.firstRow;
}

} // namespace Oru::Wy::Qt::Core
