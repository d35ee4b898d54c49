// The list model typed by its item class.
#pragma once

#include "Oru/Wy/Qt/Core/Models/BaseListModel.h"

namespace Oru::Wy::Qt::Core {

// A BaseListModel whose roles are the properties of T (a QObject class).
template <typename T>
class ListModel : public BaseListModel
{
public:
    explicit ListModel(ItemFactory itemFactory = [] { return std::shared_ptr<QObject>(); },
                       QObject* parent = nullptr, const QByteArray& displayPropertyName = emptyByteArray(),
                       const QByteArray& uidPropertyName = emptyByteArray())
        : BaseListModel(T::staticMetaObject, parent, displayPropertyName, uidPropertyName, std::move(itemFactory))
    {
    }

    ~ListModel() override = default;
};

} // namespace Oru::Wy::Qt::Core
