// One page of a paginated model: the source rows of a fixed range.
#pragma once

#include <QSortFilterProxyModel>

namespace Oru::Wy::Qml::Core {

// Lets through the source rows from `firstRow` up to, not including, `endRow`; reads the
// source live.
class PageItemsListModel : public QSortFilterProxyModel
{
public:
    PageItemsListModel(int firstRow, int endRow);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int _firstRow;
    int _endRow;
};

} // namespace Oru::Wy::Qml::Core
