// The pages of the maintenance menu as a QML list model, with the page shown.
#pragma once

#include "Sources/ViewModels/ToolsViewModel.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// The model's name is its object name. Main thread only.
class ToolsCategoryViewModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ GetCount NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ GetCurrentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(ToolsViewModel* currentItem READ GetCurrentItem WRITE setCurrentItem NOTIFY currentItemChanged)

public:
    // Registers the QML types and fills the role table on first use; page 0 is current.
    ToolsCategoryViewModel(QString&& name, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Role 0 the page title, role 256 the page as a ToolsViewModel*; other roles read the
    // page's property of their name; rows out of range and unnamed roles give an invalid value.
    QVariant data(const QModelIndex& index, int role) const override;

    // Appends a page (null is ignored) and signals countChanged only: pages are added
    // before a view reads the model. A page without parent gets the model as parent.
    void Add(ToolsViewModel* page);
    // The first page whose title contains the text in any letter case, or null.
    ToolsViewModel* Find(const QString& text) const;
    // A decimal number as it is (no range check); else the first page whose title contains
    // the text in any letter case, 0 when none does.
    int GetIndex(const QString& text) const;
    // The page's row, -1 when it is not in the list.
    int GetIndex(const ToolsViewModel* page) const;
    void SetCurrent(const QString& text);

    int GetCount() const { return rowCount(); }
    int GetCurrentIndex() const { return _currentIndex; }
    // Null while the current index lies outside the pages.
    ToolsViewModel* GetCurrentItem() const;

    // The uncreatable QML types of the tiles, the pages and "ToolsCategoryViewModel".
    static void RegisterType();
    static void InitializeRoles();

public slots:
    // A new index (no range check) signals currentIndexChanged(row), then currentItemChanged().
    void setCurrentIndex(int row);
    void setCurrentItem(ToolsViewModel* item);
    void decrementCurrentIndex();
    void incrementCurrentIndex();

signals:
    void countChanged();
    void currentIndexChanged(int row);
    void currentChanged();
    void currentItemChanged();

private:
    std::vector<ToolsViewModel*> _pages;
    int _currentIndex = 0;

    static QHash<int, QByteArray> _roles;
};
