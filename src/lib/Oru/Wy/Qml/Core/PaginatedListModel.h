// The list model whose rows are the pages of a source model.
#pragma once

#include "Oru/Wy/Qt/Core/Models/ListModel.h"

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>

namespace Oru::Wy::Qml::Core {

// Each row is a page of at most `itemsPerPage` source rows, under the role "viewModel"; the
// count is the number of pages. Row insertions, removals, moves and layout changes of the
// source rebuild every page; data changes show in the pages directly. The source is not
// owned and must outlive the model or be replaced first. Main (GUI) thread only.
class PaginatedListModel : public Oru::Wy::Qt::Core::ListModel<QSortFilterProxyModel>
{
    Q_OBJECT
    Q_PROPERTY(int itemsPerPage READ ItemsPerPage WRITE SetItemsPerPage NOTIFY ItemsPerPageChanged)
    Q_PROPERTY(QAbstractItemModel* source READ Source WRITE SetSource NOTIFY SourceChanged)
    Q_PROPERTY(int currentPageIndex READ CurrentPageIndex WRITE SetCurrentPageIndex NOTIFY CurrentPageIndexChanged)

public:
    PaginatedListModel();

    int ItemsPerPage() const;
    QAbstractItemModel* Source() const;
    int CurrentPageIndex() const;

    // Throws PreCondition for a count of 0 or less, leaving everything as it was.
    void SetItemsPerPage(int count);
    void SetSource(QAbstractItemModel* model);
    // Ignored while the pages are rebuilt; not checked against the number of pages.
    void SetCurrentPageIndex(int index);

    // Registers the type "PaginatedListModel" of the QML module "Oru.Wy.Qml" 1.0.
    static void RegisterToQml();

signals:
    void SourceChanged();
    void ItemsPerPageChanged();
    void CurrentPageIndexChanged();

public slots:
    void UpdatePages();

private:
    QAbstractItemModel* _source = nullptr;
    QMetaObject::Connection _rowsInserted;
    QMetaObject::Connection _rowsRemoved;
    QMetaObject::Connection _rowsMoved;
    QMetaObject::Connection _layoutChanged;
    int _itemsPerPage = 12;
    int _currentPageIndex = 0;
    bool _updating = false;
};

} // namespace Oru::Wy::Qml::Core
