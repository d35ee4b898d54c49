// The list model of view-model objects whose properties become roles.
#pragma once

#include "Oru/Hsk/List.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

namespace Oru::Wy::Qt::Core {

class ItemRelay;

// Each row is one shared QObject. Role 0 shows the display property (named "display" when
// there is none), role 256 "viewModel" is the item itself, and role 257 + k is property k
// of the item class; the properties' notify signals become dataChanged. Items that enter
// without a QObject parent get the model as parent; every item that leaves loses its parent.
// Main (GUI) thread only.
class BaseListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using ItemFactory = std::function<std::shared_ptr<QObject>()>;
    using Items = Oru::Hsk::List<std::shared_ptr<QObject>>;

    // Throws NotImplemented when a property of the item class has a reserved name, and
    // std::bad_function_call for an empty factory.
    BaseListModel(const QMetaObject& itemMetaObject, QObject* parent, const QByteArray& displayPropertyName,
                  const QByteArray& uidPropertyName, ItemFactory itemFactory);
    ~BaseListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, ::Qt::Orientation orientation, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Positions are clamped to 0..count(); empty pointers are ignored.
    void Append(const std::shared_ptr<QObject>& item);
    void Prepend(const std::shared_ptr<QObject>& item);
    void Insert(int position, const std::shared_ptr<QObject>& item);
    // One insertion for the whole list; empty pointers in it occupy rows.
    void Append(const Items& items);
    void Prepend(const Items& items);
    void Insert(int position, const Items& items);
    // Rows that do not exist and empty pointers are ignored.
    void Remove(int index);
    void Remove(const std::shared_ptr<QObject>& item);
    void Clear();
    void Reset(const Items& items);

    // The default item for a row that does not exist.
    std::shared_ptr<QObject> getItem(int index) const;
    std::shared_ptr<QObject> firstItem() const;
    std::shared_ptr<QObject> lastItem() const;

    // The lowest role named `name`, or -1.
    int roleForName(const QByteArray& name) const;

    static const QString& emptyString();
    static const QByteArray& emptyByteArray();
    static const QModelIndex& noParent();

public slots:
    int size() const;
    int count() const;
    bool isEmpty() const;
    // A list has no children: 0 under any valid parent.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool contains(QObject* item) const;
    int indexOf(const QObject* item) const;
    // -1 when no item is registered under the uid.
    int indexOf(const QString& uid) const;
    QObject* get(int index) const;
    QObject* get(const QString& uid) const;
    QObject* getByUid(const QString& uid) const;
    QObject* first() const;
    QObject* last() const;

signals:
    void countChanged();

protected:
    void referenceItem(const std::shared_ptr<QObject>& item);
    void updateCounter();

private slots:
    // Empties the list without notification.
    void clear();

private:
    friend class ItemRelay;

    // Where an object sits: how many rows hold it and the first of them as last computed,
    // and the relay of its notify signals.
    struct Placement
    {
        Placement();
        Placement(Placement&&) noexcept;
        ~Placement();

        int rows = 0;
        mutable int firstRow = -1;
        std::unique_ptr<ItemRelay> relay;
    };

    // An item's notify signal, through its relay.
    void itemPropertyChanged(QObject* item, int signalIndex);

    int clampedPosition(int position) const;
    void place(QObject* item, int row);
    void unplace(QObject* item);
    int firstRowOf(const QObject* item) const;
    void invalidatePlacements();
    void rebuildPlacements() const;
    void dropUid(QObject* item);
    void registerUid(QObject* item);
    const std::shared_ptr<QObject>& itemAt(int row) const;

    QByteArray _displayPropertyName;
    QByteArray _uidPropertyName;
    int _count = 0;
    QHash<int, QByteArray> _roleNames;
    QHash<int, int> _signalRoles;
    QList<int> _notifySignals;
    QHash<QString, QObject*> _uidIndex;
    QList<std::shared_ptr<QObject>> _items;
    std::shared_ptr<QObject> _defaultItem;

    // The uid each object was registered under, so that its entry is found without a scan.
    QHash<QObject*, QString> _uidOf;
    // Every object in the list. Rows change only on insertion and removal: a placement's
    // first row is trusted while `_placementsValid` holds, and after a change the searches
    // for rows give way to one pass that recomputes them all.
    std::unordered_map<const QObject*, Placement> _placements;
    mutable bool _placementsValid = true;
    // Rows looked at by searches since the last change; past the row count, a rebuild is cheaper.
    mutable int _searchedRows = 0;
};

} // namespace Oru::Wy::Qt::Core
