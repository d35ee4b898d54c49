// One entry of a table's row or column header.
#include "Oru/Wy/Qt/Core/Models/TableHeaderItemViewModel.h"

namespace Oru::Wy::Qt::Core {

// Holds a header entry's label and index, with setters that store first and then signal, and only
// on a real change, so that a binding writing back the same value ends there.
TableHeaderItemViewModel::TableHeaderItemViewModel(const QString& label, int index) : _label(label), _index(index) {}

TableHeaderItemViewModel::TableHeaderItemViewModel(int index) : TableHeaderItemViewModel(QString::number(index + 1), index)
{
}

QString TableHeaderItemViewModel::Label() const
{
    return _label;
}

int TableHeaderItemViewModel::Index() const
{
    return _index;
}

void TableHeaderItemViewModel::SetLabel(const QString& label)
{
    if (label == _label)
        return;
    _label = label;
    emit LabelChanged();
}

// Leaves the label alone: an entry built from index 0 still reads "1" after SetIndex(4).
void TableHeaderItemViewModel::SetIndex(int index)
{
    if (index == _index)
        return;
    _index = index;
    emit IndexChanged();
}

} // namespace Oru::Wy::Qt::Core
