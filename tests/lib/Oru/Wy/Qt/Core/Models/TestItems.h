// View-model item classes for the model tests.
#pragma once

#include "Oru/Wy/Qt/Core/Models/TableItemViewModel.h"

#include <QObject>
#include <QString>

namespace Oru::Testing {

// Two own properties, text and enabled, each with its notify signal.
class TextItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(bool enabled READ Enabled WRITE SetEnabled NOTIFY EnabledChanged)

public:
    explicit TextItem(const QString& text = {}, bool enabled = true);

    QString Text() const;
    void SetText(const QString& text);
    bool Enabled() const;
    void SetEnabled(bool enabled);

signals:
    void TextChanged();
    void EnabledChanged();

private:
    QString _text;
    bool _enabled;
};

// Keyed by its uid property.
class UidItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ Uid WRITE SetUid NOTIFY UidChanged)
    Q_PROPERTY(QString label READ Label WRITE SetLabel NOTIFY LabelChanged)

public:
    explicit UidItem(const QString& uid = {}, const QString& label = {});

    QString Uid() const;
    void SetUid(const QString& uid);
    QString Label() const;
    void SetLabel(const QString& label);

signals:
    void UidChanged();
    void LabelChanged();

private:
    QString _uid;
    QString _label;
};

// A property whose name QML delegates reserve.
class ReservedItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int model READ Model CONSTANT)

public:
    int Model() const { return 0; }
};

// Two properties announced by one signal.
class SharedSignalItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int left READ Left WRITE SetLeft NOTIFY Changed)
    Q_PROPERTY(int right READ Right NOTIFY Changed)

public:
    int Left() const { return _left; }
    void SetLeft(int left);
    int Right() const { return 0; }

signals:
    void Changed();

private:
    int _left = 0;
};

// A table cell with one notified value.
class ValueCell : public Oru::Wy::Qt::Core::TableItemViewModel
{
    Q_OBJECT
    Q_PROPERTY(int value READ Value WRITE SetValue NOTIFY ValueChanged)

public:
    ValueCell(const QPoint& coordinates, int value);

    int Value() const;
    void SetValue(int value);

signals:
    void ValueChanged();

private:
    int _value;
};

// A table cell with a property whose name QML delegates reserve.
class ReservedCell : public Oru::Wy::Qt::Core::TableItemViewModel
{
    Q_OBJECT
    Q_PROPERTY(int index READ Index CONSTANT)

public:
    using TableItemViewModel::TableItemViewModel;
    int Index() const { return 0; }
};

} // namespace Oru::Testing
