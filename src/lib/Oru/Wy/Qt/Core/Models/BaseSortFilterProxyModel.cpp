// The sort-and-filter proxy that decides on whole item objects of a list model.
#include "Oru/Wy/Qt/Core/Models/BaseSortFilterProxyModel.h"

#include "Oru/Wy/Qt/Core/Models/BaseListModel.h"

namespace Oru::Wy::Qt::Core {

// Filters and orders a list model's rows by handing whole item objects to the derived class's two
// hooks. Qt's row callbacks turn source indexes into objects through GetObject() and pass them on.
// The two flags are only stored here, so the hooks must read them, and changing either one re-runs
// the hooks through invalidate().
BaseSortFilterProxyModel::BaseSortFilterProxyModel(bool filtering, QObject* parent) : QSortFilterProxyModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &BaseSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &BaseSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &BaseSortFilterProxyModel::countChanged);
    // A new source or a reset of the source changes the count without any of the above.
    connect(this, &QAbstractItemModel::modelReset, this, &BaseSortFilterProxyModel::countChanged);
    // No source model is set yet, so this reaches no row and calls no hook of the still
    // unconstructed derived class.
    SetFiltering(filtering);
}

BaseSortFilterProxyModel::BaseSortFilterProxyModel(QObject* parent) : BaseSortFilterProxyModel(false, parent) {}

bool BaseSortFilterProxyModel::Filtering() const
{
    return _filtering;
}

bool BaseSortFilterProxyModel::Sorting() const
{
    return _sorting;
}

void BaseSortFilterProxyModel::SetFiltering(bool filtering)
{
    if (filtering == _filtering)
        return;
    emit filteringChanging();
    // Set before invalidate(), because the hooks read the flag while rows are re-evaluated.
    _filtering = filtering;
    invalidate();
    emit filteringChanged();
}

void BaseSortFilterProxyModel::SetSorting(bool sorting)
{
    if (sorting == _sorting)
        return;
    _sorting = sorting;
    // Without a sort column Qt never calls lessThan(). Column 0 stays selected after sorting is
    // turned off, so ItemLessThan() must check Sorting().
    sort(0, ::Qt::AscendingOrder);
    // Qt may skip a sort() with unchanged column and order, so this forces the reordering on later
    // toggles.
    invalidate();
    emit sortingChanged();
}

QObject* BaseSortFilterProxyModel::GetObject(QModelIndex sourceIndex) const
{
    const auto* list = qobject_cast<const BaseListModel*>(sourceModel());
    return list ? list->get(sourceIndex.row()) : nullptr;
}

QObject* BaseSortFilterProxyModel::getObject(int idx) const
{
    return GetObject(mapToSource(index(idx, 0)));
}

int BaseSortFilterProxyModel::IndexOf(const QObject* item) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        if (getObject(row) == item)
            return row;
    return -1;
}

int BaseSortFilterProxyModel::count() const
{
    return rowCount();
}

bool BaseSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    return sourceIndex.isValid() && FilterAcceptsItem(GetObject(sourceIndex));
}

bool BaseSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return ItemLessThan(GetObject(left), GetObject(right));
}

} // namespace Oru::Wy::Qt::Core
