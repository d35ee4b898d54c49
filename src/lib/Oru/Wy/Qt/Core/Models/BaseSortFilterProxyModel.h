// The sort-and-filter proxy that decides on whole item objects of a list model.
#pragma once

#include <QSortFilterProxyModel>

namespace Oru::Wy::Qt::Core {

// A proxy over a BaseListModel: derived classes accept and order rows by their item objects,
// reading Filtering() and Sorting() in their hooks. Over any other source the hooks receive
// null. Main (GUI) thread only.
class BaseSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool filtering READ Filtering WRITE SetFiltering NOTIFY filteringChanged)
    Q_PROPERTY(bool sorting READ Sorting WRITE SetSorting NOTIFY sortingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    BaseSortFilterProxyModel(bool filtering, QObject* parent);
    explicit BaseSortFilterProxyModel(QObject* parent);

    bool Filtering() const;
    bool Sorting() const;
    void SetFiltering(bool filtering);
    void SetSorting(bool sorting);

    // The source list's item at the source row (its default item for a row that does not exist).
    QObject* GetObject(QModelIndex sourceIndex) const;
    Q_INVOKABLE QObject* getObject(int idx) const;
    // The first proxy row whose object is `item`, or -1.
    int IndexOf(const QObject* item) const;

    virtual bool FilterAcceptsItem(QObject* item) const = 0;
    virtual bool ItemLessThan(QObject* left, QObject* right) const = 0;

signals:
    void filteringChanging();
    void filteringChanged();
    void countChanged();
    void sortingChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int count() const;

    bool _filtering = false;
    bool _sorting = false;
};

} // namespace Oru::Wy::Qt::Core
