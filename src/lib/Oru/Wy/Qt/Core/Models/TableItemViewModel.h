// One cell of a table model, placed by its coordinates.
#pragma once

#include <QObject>
#include <QPoint>

namespace Oru::Wy::Qt::Core {

class TableItemViewModel : public QObject
{
    Q_OBJECT
    // x is the column, y the row.
    Q_PROPERTY(QPoint coordinates READ Coordinates WRITE SetCoordinates NOTIFY CoordinatesChanged)

public:
    explicit TableItemViewModel(const QPoint& coordinates);

    QPoint Coordinates() const;
    void SetCoordinates(const QPoint& coordinates);

signals:
    void CoordinatesChanged();

private:
    QPoint _coordinates;
};

} // namespace Oru::Wy::Qt::Core
