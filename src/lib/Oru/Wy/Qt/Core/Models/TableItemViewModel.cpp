// One cell of a table model, placed by its coordinates.
#include "Oru/Wy/Qt/Core/Models/TableItemViewModel.h"

namespace Oru::Wy::Qt::Core {

TableItemViewModel::TableItemViewModel(const QPoint& coordinates) : _coordinates(coordinates) {}

QPoint TableItemViewModel::Coordinates() const
{
    return _coordinates;
}

void TableItemViewModel::SetCoordinates(const QPoint& coordinates)
{
    if (coordinates == _coordinates)
        return;
    _coordinates = coordinates;
    emit CoordinatesChanged();
}

} // namespace Oru::Wy::Qt::Core
