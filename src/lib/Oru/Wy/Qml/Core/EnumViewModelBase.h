// The base of view models that let the user choose one value of an enumeration.
#pragma once

#include <QObject>
#include <QStringList>

namespace Oru::Wy::Qml::Core {

// The view is EnumButtonsGroup. Derived models emit CurrentValueChanged when the value
// behind the current index changes.
class EnumViewModelBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ Items NOTIFY ItemsChanged)
    Q_PROPERTY(int currentIndex READ CurrentIndex WRITE SetCurrentIndex NOTIFY CurrentIndexChanged)

public:
    using QObject::QObject;

signals:
    void ItemsChanged();
    void CurrentIndexChanged();
    void CurrentValueChanged();

public slots:
    virtual QStringList Items() const = 0;
    virtual int CurrentIndex() const = 0;
    virtual void SetCurrentIndex(int index) = 0;
};

} // namespace Oru::Wy::Qml::Core
