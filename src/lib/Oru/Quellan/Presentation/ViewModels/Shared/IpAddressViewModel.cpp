// One IPv4 address as four editable numbers, each checked as it is typed.
#include "Oru/Quellan/Presentation/ViewModels/Shared/IpAddressViewModel.h"

#include "Oru/Quellan/Domain/QuellanException.h"

namespace Oru::Quellan::Presentation {

// Empty until the first instance is made.
QHash<int, QByteArray> IpAddressViewModel::_roleNames;

// A text that does not parse leaves the zeros of the member initialisers, so the model starts as
// 0.0.0.0.
IpAddressViewModel::IpAddressViewModel(const QString& text, QObject* parent) : QAbstractListModel(parent)
{
    InitializeStatic();
    Set(text);
}

void IpAddressViewModel::InitializeStatic()
{
    if (!_roleNames.isEmpty())
        return;
    // QML delegates reach the roles by these names, so renaming one breaks them without a compile
    // error.
    _roleNames.insert(DisplayRole, "display");
    _roleNames.insert(EditRole, "edit");
    _roleNames.insert(ToolTipRole, "toolTip");
    _roleNames.insert(ErrorRole, "error");
}

int IpAddressViewModel::rowCount(const QModelIndex&) const
{
    return 4;
}

Qt::ItemFlags IpAddressViewModel::flags(const QModelIndex&) const
{
    return Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QVariant IpAddressViewModel::data(const QModelIndex& index, int role) const
{
    // The row is used below as an array subscript and a shift count, so it has to be checked
    // first.
    if (!IsRow(index))
        return QVariant();
    const int row = index.row();
    switch (role) {
    case DisplayRole:
    case EditRole:
        return QVariant::fromValue(static_cast<unsigned int>(_numbers[row]));
    case ToolTipRole:
        return QStringLiteral("Enter ip address");
    case ErrorRole:
        // Row 2 tests the bit with value 4, so _errors of 4 marks that row alone.
        return (_errors & (1u << row)) != 0;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> IpAddressViewModel::roleNames() const
{
    return _roleNames;
}

bool IpAddressViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != EditRole || !IsRow(index))
        return false;
    // A null value counts as 0 and thereby also clears the row's mark.
    if (value.isNull()) {
        Set(index, 0);
        return true;
    }
    bool ok = false;
    int number = 0;
    if (value.type() == QVariant::String) {
        const QString text = value.toString();
        // Refused without touching the number or its mark: typing "12." after "12" leaves 12 in
        // place.
        if (text.isEmpty() || text.contains(QLatin1Char('.')))
            return false;
        number = text.toInt(&ok, 10);
    } else {
        number = value.toInt(&ok);
    }
    // "300" is stored and marked. "-1" parses too, and the cast makes it 4294967295, which is
    // marked for the same reason. "abc" does not parse: the previous number stays and only the
    // mark is set, yet the result is still true.
    if (ok)
        Set(index, static_cast<unsigned int>(number));
    else
        SetError(index, true);
    return true;
}

void IpAddressViewModel::Set(const QModelIndex& index, unsigned int number)
{
    if (!IsRow(index))
        return;
    _numbers[index.row()] = number;
    // Runs for valid numbers as well, since 255 or less has to clear a mark left by an earlier
    // entry.
    SetError(index, number > 255);
}

void IpAddressViewModel::SetError(const QModelIndex& index, bool error)
{
    if (!IsRow(index))
        return;
    const uint32_t bit = 1u << index.row();
    // With row 0 marked, _errors is 1; marking row 2 gives 1 | 4 = 5, and clearing it again gives
    // 1.
    const uint32_t errors = error ? (_errors | bit) : (_errors & ~bit);
    if (errors == _errors)
        return;
    // Stored before the signal, because a view answers dataChanged by calling data(), which reads
    // _errors.
    _errors = errors;
    emit dataChanged(index, index, {ErrorRole});
}

void IpAddressViewModel::NotifyChanged(const QModelIndex& index)
{
    emit valueChanged();
    emit dataChanged(index, index, {DisplayRole});
}

void IpAddressViewModel::Set(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto parsed = Oru::Wy::Core::IpAddress::TryParseIpv4(utf8.constData());
    if (parsed.second)
        Set(parsed.first);
}

void IpAddressViewModel::Set(const Oru::Wy::Core::IpAddress& address)
{
    const uint32_t value = address.Value();
    _numbers[0] = (value >> 24) & 0xFF;
    _numbers[1] = (value >> 16) & 0xFF;
    _numbers[2] = (value >> 8) & 0xFF;
    _numbers[3] = value & 0xFF;
    emit valueChanged();
}

Oru::Wy::Core::IpAddress IpAddressViewModel::Ipv4() const
{
    if (_errors != 0)
        throw Oru::Quellan::Domain::QuellanException(ORU_SOURCE_INFO, "Invalid ip address", 0);
    return Oru::Wy::Core::IpAddress((_numbers[0] << 24) + (_numbers[1] << 16) + (_numbers[2] << 8) + _numbers[3]);
}

QString IpAddressViewModel::ToString() const
{
    return QString::fromStdString(Ipv4().ToString());
}

bool IpAddressViewModel::IsRow(const QModelIndex& index)
{
    return index.isValid() && index.row() >= 0 && index.row() < 4;
}

} // namespace Oru::Quellan::Presentation
