// The item roles that the list and table models take from their items' properties.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMetaObject>

namespace Oru::Wy::Qt::Core {

// The role of an item type's first property; the others follow in property order.
constexpr int FirstPropertyRole = ::Qt::UserRole + 1;

// Adds a role per property of `itemMetaObject` to `roleNames` and, for each
// property with a notify signal, the signal's method index and its role to
// `signalRoles`. A property named like a QML delegate's own names ("id",
// "index", "class", "model", "modelData", "object") throws NotImplemented
// "Can't have <name> as a role name in ListModel<class>".
void AddPropertyRoles(const QMetaObject& itemMetaObject, QHash<int, QByteArray>& roleNames,
                      QHash<int, int>& signalRoles);

} // namespace Oru::Wy::Qt::Core
