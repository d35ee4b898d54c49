// Hands the notify signals of one list item to its model.
#include "Oru/Wy/Qt/Core/Models/ItemRelay.h"

#include "Oru/Wy/Qt/Core/Models/BaseListModel.h"

#include <QMetaMethod>

namespace Oru::Wy::Qt::Core {

ItemRelay::ItemRelay(BaseListModel& model, QObject& item, const QList<int>& signalIndexes)
    : _model(model), _item(item)
{
    static const int slot = staticMetaObject.indexOfSlot("onItemPropertyChanged()");
    const QMetaObject* itemMetaObject = item.metaObject();
    for (const int signal : signalIndexes) {
        // By index: QObject::connect with meta-methods compares the signatures on every call.
        if (signal < itemMetaObject->methodCount() && itemMetaObject->method(signal).methodType() == QMetaMethod::Signal)
            QMetaObject::connect(&item, signal, this, slot, ::Qt::DirectConnection);
    }
}

void ItemRelay::onItemPropertyChanged()
{
    // The model may drop this relay while it handles the change: nothing follows the call.
    _model.itemPropertyChanged(&_item, senderSignalIndex());
}

} // namespace Oru::Wy::Qt::Core
