// Roles from an item type's properties.
#include "Oru/Wy/Qt/Core/Models/PropertyRoles.h"

#include "Oru/Wy/Core/Exception.h"

#include <QMetaProperty>
#include <QSet>

#include <string>

namespace Oru::Wy::Qt::Core {

// Numbers an item type's properties as roles and maps their notify signals back to those roles.
// Inherited properties count too, so QObject's objectName is property 0 with role 257. A reserved
// name throws midway, leaving the roles added before it in the caller's hashes.
void AddPropertyRoles(const QMetaObject& itemMetaObject, QHash<int, QByteArray>& roleNames,
                      QHash<int, int>& signalRoles)
{
    // Names that QML delegates already use for their own purposes.
    static const QSet<QByteArray> reserved{"id", "index", "class", "model", "modelData", "object"};
    for (int k = 0; k < itemMetaObject.propertyCount(); ++k) {
        const QMetaProperty property = itemMetaObject.property(k);
        const QByteArray name = property.name();
        if (reserved.contains(name))
            throw Wy::Core::Exception::NotImplemented(
                ORU_SOURCE_INFO, "Can't have " + name.toStdString() + " as a role name in ListModel<" +
                                     std::string(itemMetaObject.className()) + ">");
        roleNames.insert(FirstPropertyRole + k, name);
        // When properties share one notify signal, insert() replaces the entry and the last such
        // property's role remains.
        if (property.hasNotifySignal())
            signalRoles.insert(property.notifySignal().methodIndex(), FirstPropertyRole + k);
    }
}

} // namespace Oru::Wy::Qt::Core
