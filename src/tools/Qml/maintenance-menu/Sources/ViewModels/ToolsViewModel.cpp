// One page of the maintenance menu: its tiles as a QML list model.
#include "Sources/ViewModels/ToolsViewModel.h"

#include "Sources/ViewModels/ViewModelTypes.h"

#include <QMetaProperty>

#include <algorithm>
#include <utility>


// Presents tiles as rows and turns their own change signals into row changes of the model. Add
// appends a tile and lets ReferenceItem hook up its icon and status. MapRole notes which role
// belongs to which notify signal and connects that signal to onItemPropertyChanged, which finds
// the row from the sender and the role from the signal index. The role table and the slot's handle
// are static; the first page sets them in its constructor, before a tile can be connected.
QHash<int, QByteArray> ToolsViewModel::_roles;
QMetaMethod ToolsViewModel::_onItemPropertyChanged;

namespace {

constexpr int ViewModelRole = Qt::UserRole;
// Qt::UserRole is 256, so these three are 258, 259 and 260.
constexpr int IconRole = Qt::UserRole + 2;
constexpr int EnabledRole = Qt::UserRole + 3;
constexpr int StatusRole = Qt::UserRole + 4;

} // namespace

ToolsViewModel::ToolsViewModel(QString&& name, QObject* parent) : QAbstractListModel(parent)
{
    setObjectName(std::move(name));
    InitializeStatic();
}

void ToolsViewModel::RegisterType()
{
    ToolViewModel::RegisterType();
    Oru::Maintenance::Presentation::RegisterViewModelType<ToolsViewModel>("ToolsViewModel");
}

void ToolsViewModel::InitializeStatic()
{
    if (!_roles.isEmpty())
        return;
    RegisterType();
    qRegisterMetaType<IToolViewModel*>("IToolViewModel*");
    _roles = {{Qt::DisplayRole, "display"}, {Qt::ToolTipRole, "toolTip"}, {Qt::StatusTipRole, "statusTip"},
              {ViewModelRole, "viewModel"}, {IconRole, "icon"},          {EnabledRole, "enabled"},
              {StatusRole, "status"}};
    const QMetaObject& meta = ToolsViewModel::staticMetaObject;
    // The slot is looked up by its signature as text. Renaming it or giving it a parameter without
    // changing this string yields an invalid method, and MapRole's connections would fail.
    _onItemPropertyChanged = meta.method(meta.indexOfSlot("onItemPropertyChanged()"));
}

int ToolsViewModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(_items.size());
}

QHash<int, QByteArray> ToolsViewModel::roleNames() const
{
    return _roles;
}

QVariant ToolsViewModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= rowCount() || _items[static_cast<std::size_t>(row)] == nullptr)
        return {};
    ToolViewModel* item = _items[static_cast<std::size_t>(row)];
    // The variant carries the interface pointer, the type registered in InitializeStatic, hence
    // the cast.
    if (role == ViewModelRole)
        return QVariant::fromValue(static_cast<IToolViewModel*>(item));
    const auto name = _roles.constFind(role);
    if (name == _roles.constEnd())
        return {};
    // The role's name doubles as the property name: role 260 finds "status" and reads the tile's
    // property of that name.
    return item->property(name->constData());
}

void ToolsViewModel::Add(ToolViewModel* item)
{
    if (item == nullptr)
        return;
    if (item->parent() == nullptr)
        item->setParent(this);
    const int row = rowCount();
    // Views must hear of the new row before the list grows, and endInsertRows must follow once it
    // has. The first tile announces rows 0 to 0.
    beginInsertRows(QModelIndex(), row, row);
    _items.push_back(item);
    ReferenceItem(item);
    endInsertRows();
}

void ToolsViewModel::MapRole(QObject* item, const char* property, int role)
{
    const QMetaObject* meta = item->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0)
        return;
    const QMetaProperty metaProperty = meta->property(index);
    if (!metaProperty.hasNotifySignal())
        return;
    // One role per signal: a second property with the same notify signal would replace the first.
    // The unique connection keeps a tile that is referenced twice from reporting each change
    // twice.
    _signalRoles.insert(metaProperty.notifySignalIndex(), role);
    connect(item, metaProperty.notifySignal(), this, _onItemPropertyChanged, Qt::UniqueConnection);
}

void ToolsViewModel::ReferenceItem(QObject* item)
{
    if (item == nullptr)
        return;
    if (item->parent() == nullptr)
        item->setParent(this);
    MapRole(item, "icon", IconRole);
    MapRole(item, "status", StatusRole);
}

void ToolsViewModel::DereferenceItem(QObject* item)
{
    if (item == nullptr)
        return;
    disconnect(this, nullptr, item, nullptr);
    disconnect(item, nullptr, this, nullptr);
    if (item->parent() == this)
        item->deleteLater();
}

int ToolsViewModel::GetIndex(const ToolViewModel* item) const
{
    const auto found = std::find(_items.begin(), _items.end(), item);
    return found == _items.end() ? -1 : static_cast<int>(found - _items.begin());
}

void ToolsViewModel::onItemPropertyChanged()
{
    // The sender is known only while a signal is being delivered. In a direct call it is null,
    // which Add never lets into the list, so the row is -1 and nothing is reported.
    const int row = GetIndex(qobject_cast<ToolViewModel*>(sender()));
    const auto role = _signalRoles.constFind(senderSignalIndex());
    if (role == _signalRoles.constEnd() || row < 0)
        return;
    emit dataChanged(index(row), index(row), {*role});
}
