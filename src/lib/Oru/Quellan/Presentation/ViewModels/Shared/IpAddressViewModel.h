// One IPv4 address as four editable numbers, each checked as it is typed.
#pragma once

#include "Oru/Wy/Core/Network/IpAddress.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace Oru::Quellan::Presentation {

// Four rows, the most significant number first. A number above 255 (or one that is not a
// number) is kept and marks its row; the address can only be read while no row is marked.
// Main thread only.
class IpAddressViewModel : public QAbstractListModel
{
    Q_OBJECT
    // Reading it fails like ToString() while a row is marked.
    Q_PROPERTY(QString value READ ToString WRITE Set NOTIFY valueChanged)

public:
    enum Role
    {
        DisplayRole = 0,
        EditRole = 2,
        ToolTipRole = 13,
        ErrorRole = 257
    };

    // QML makes its instances with an empty text and no parent.
    explicit IpAddressViewModel(const QString& text = QString(), QObject* parent = nullptr);

    // Fills the role table shared by every instance when it is still empty.
    static void InitializeStatic();

    // Always 4, whatever the parent.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Editable, enabled, never with children, for every index.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The view's path for every keystroke: the row's whole text on the "edit" role.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Stores the number and marks the row when it is above 255; an index outside rows 0 to 3
    // changes nothing.
    void Set(const QModelIndex& index, unsigned int number);
    // Signals the "error" role only when the mark changes.
    void SetError(const QModelIndex& index, bool error);
    void NotifyChanged(const QModelIndex& index);
    // A text that is not an address changes nothing; the empty text is 0.0.0.0.
    void Set(const QString& text);
    // The four numbers of the address; the marks stay as they are.
    void Set(const Oru::Wy::Core::IpAddress& address);

    // Whether any row is marked.
    bool HasError() const { return _errors != 0; }
    // Throws QuellanException "Invalid ip address" while a row is marked.
    Oru::Wy::Core::IpAddress Ipv4() const;
    // Ipv4() as a dotted quad; fails like it.
    QString ToString() const;

signals:
    void valueChanged();

private:
    static bool IsRow(const QModelIndex& index);

    static QHash<int, QByteArray> _roleNames;

    uint32_t _numbers[4] = {0, 0, 0, 0};
    // Bit n set: row n holds an invalid number.
    uint32_t _errors = 0;
};

} // namespace Oru::Quellan::Presentation
