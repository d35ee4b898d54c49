// The base of selection objects that announce their changes.
#pragma once

#include <QObject>

namespace Oru::Wy::Qt::Core {

class ItemSelectionBase : public QObject
{
    Q_OBJECT

public:
    explicit ItemSelectionBase(QObject* parent = nullptr);

signals:
    void Changed();
};

} // namespace Oru::Wy::Qt::Core
