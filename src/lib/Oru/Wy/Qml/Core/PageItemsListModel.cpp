// One page of a paginated model: the source rows of a fixed range.
#include "Oru/Wy/Qml/Core/PageItemsListModel.h"

namespace Oru::Wy::Qml::Core {

PageItemsListModel::PageItemsListModel(int firstRow, int endRow) : _firstRow(firstRow), _endRow(endRow) {}

bool PageItemsListModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return _firstRow <= sourceRow && sourceRow < _endRow;
}

} // namespace Oru::Wy::Qml::Core
