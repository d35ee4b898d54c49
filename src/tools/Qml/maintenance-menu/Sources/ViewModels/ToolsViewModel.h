// One page of the maintenance menu: its tiles as a QML list model.
#pragma once

#include "Sources/ViewModels/ToolViewModel.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QMetaMethod>
#include <QString>

#include <vector>

// The page title is the object name. Main thread only.
class ToolsViewModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Registers the QML types and fills the role table on first use.
    ToolsViewModel(QString&& name, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Role 256 is the tile as an IToolViewModel*; the other named roles read the tile's
    // property of that name; rows out of range and unnamed roles give an invalid value.
    QVariant data(const QModelIndex& index, int role) const override;

    // Appends a tile (null is ignored); a tile without parent gets the page as parent.
    void Add(ToolViewModel* item);
    // Reports the tile's icon and status changes as row changes (roles 258 and 260).
    void ReferenceItem(QObject* item);
    // Detaches the tile and releases it when the page is its parent.
    void DereferenceItem(QObject* item);
    // The tile's row, -1 when it is not on the page.
    int GetIndex(const ToolViewModel* item) const;

    // The uncreatable QML types "ToolViewModel" and "ToolsViewModel".
    static void RegisterType();
    static void InitializeStatic();

protected slots:
    void onItemPropertyChanged();

private:
    void MapRole(QObject* item, const char* property, int role);

    std::vector<ToolViewModel*> _items;
    // Notify-signal index of a tile property -> the role it changes.
    QHash<int, int> _signalRoles;

    static QHash<int, QByteArray> _roles;
    static QMetaMethod _onItemPropertyChanged;
};
