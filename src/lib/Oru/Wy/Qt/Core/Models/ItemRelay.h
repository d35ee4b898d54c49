// Hands the notify signals of one list item to its model.
#pragma once

#include <QObject>

namespace Oru::Wy::Qt::Core {

class BaseListModel;

// One per distinct item of a list model, connected to that item's notify signals. A model
// that received every item's signals itself would find each sender among all of them
// (QObject::sender() scans the receiver's connections); the relay hears only its item.
class ItemRelay : public QObject
{
    Q_OBJECT

public:
    // Connects `item`'s signals listed by method index; both must outlive the relay.
    ItemRelay(BaseListModel& model, QObject& item, const QList<int>& signalIndexes);

private slots:
    void onItemPropertyChanged();

private:
    BaseListModel& _model;
    QObject& _item;
};

} // namespace Oru::Wy::Qt::Core
