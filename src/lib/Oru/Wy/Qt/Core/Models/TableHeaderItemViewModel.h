// One entry of a table's row or column header.
#pragma once

#include <QObject>
#include <QString>

namespace Oru::Wy::Qt::Core {

class TableHeaderItemViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ Label WRITE SetLabel NOTIFY LabelChanged)
    Q_PROPERTY(int itemIndex READ Index WRITE SetIndex NOTIFY IndexChanged)

public:
    TableHeaderItemViewModel(const QString& label, int index);
    // Labelled with the one-based number of the entry.
    explicit TableHeaderItemViewModel(int index);

    QString Label() const;
    int Index() const;

public slots:
    void SetLabel(const QString& label);
    void SetIndex(int index);

signals:
    void LabelChanged();
    void IndexChanged();

private:
    QString _label;
    int _index;
};

} // namespace Oru::Wy::Qt::Core
