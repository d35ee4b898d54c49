// The list model whose rows are the pages of a source model.
#include "Oru/Wy/Qml/Core/PaginatedListModel.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qml/Core/PageItemsListModel.h"

#include <QtQml>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Oru::Wy::Qml::Core {

// Cuts a source model into pages, each a filter proxy over a fixed row range, and tracks a current
// page index. A new page size, a new source or a structural change in the source leads to
// UpdatePages, which builds fresh pages, swaps them in through Reset and then brings the index
// back into range. With no source or no rows, the list is empty and the index is -1.
PaginatedListModel::PaginatedListModel() : ListModel([] { return std::shared_ptr<QObject>(); }) {}

int PaginatedListModel::ItemsPerPage() const
{
    return _itemsPerPage;
}

QAbstractItemModel* PaginatedListModel::Source() const
{
    return _source;
}

int PaginatedListModel::CurrentPageIndex() const
{
    return _currentPageIndex;
}

void PaginatedListModel::SetItemsPerPage(int count)
{
    const int value = count;
    PRECONDITION(value > 0, "Number of items per page must be greater than 0");
    if (count == _itemsPerPage)
        return;
    _itemsPerPage = count;
    UpdatePages();
    emit ItemsPerPageChanged();
}

void PaginatedListModel::SetSource(QAbstractItemModel* model)
{
    if (model == _source)
        return;
    // Otherwise the former source would go on triggering rebuilds; disconnecting a connection that
    // was never made is harmless.
    for (auto* connection : {&_rowsInserted, &_rowsRemoved, &_rowsMoved, &_layoutChanged})
        disconnect(*connection);
    _source = model;
    if (_source) {
        _rowsInserted = connect(_source, &QAbstractItemModel::rowsInserted, this, &PaginatedListModel::UpdatePages);
        _rowsRemoved = connect(_source, &QAbstractItemModel::rowsRemoved, this, &PaginatedListModel::UpdatePages);
        _rowsMoved = connect(_source, &QAbstractItemModel::rowsMoved, this, &PaginatedListModel::UpdatePages);
        _layoutChanged = connect(_source, &QAbstractItemModel::layoutChanged, this, &PaginatedListModel::UpdatePages);
    }
    UpdatePages();
    emit SourceChanged();
}

void PaginatedListModel::SetCurrentPageIndex(int index)
{
    // A view bound to the index may write to it while Reset swaps the rows; dropping such writes
    // keeps the chosen page.
    if (_updating || index == _currentPageIndex)
        return;
    _currentPageIndex = index;
    emit CurrentPageIndexChanged();
}

void PaginatedListModel::UpdatePages()
{
    const int rows = _source ? _source->rowCount() : 0;
    if (!_source || _itemsPerPage <= 0 || rows == 0) {
        Clear();
        SetCurrentPageIndex(-1);
        return;
    }

    _updating = true;
    // Rounds up so that a partial page counts: 25 rows at 12 per page give 3 pages, the last
    // holding only row 24.
    const int pageCount = static_cast<int>(std::ceil(static_cast<double>(rows) / _itemsPerPage));
    Items pages;
    pages.reserve(static_cast<Items::size_type>(pageCount));
    for (int i = 0; i < pageCount; ++i) {
        // In 64 bits: the end of the last page may lie past the largest int.
        const qint64 first = static_cast<qint64>(i) * _itemsPerPage;
        const qint64 end = std::min<qint64>(first + _itemsPerPage, std::numeric_limits<int>::max());
        auto page = std::make_shared<PageItemsListModel>(static_cast<int>(first), static_cast<int>(end));
        page->setSourceModel(_source);
        pages.push_back(std::move(page));
    }
    Reset(pages);
    // Cleared before the index is adjusted, or SetCurrentPageIndex would ignore the calls below.
    _updating = false;

    // When 3 pages shrink to 2, index 2 becomes 1. An index still in range is announced too, since
    // it now refers to a new page object.
    if (_currentPageIndex >= count())
        SetCurrentPageIndex(count() - 1);
    else if (_currentPageIndex == -1)
        SetCurrentPageIndex(0);
    else
        emit CurrentPageIndexChanged();
}

void PaginatedListModel::RegisterToQml()
{
    static const int type = qmlRegisterType<PaginatedListModel>("Oru.Wy.Qml", 1, 0, "PaginatedListModel");
    Q_UNUSED(type)
}

} // namespace Oru::Wy::Qml::Core
