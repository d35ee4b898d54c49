// The table model of view-model cells: roles, cell notifications, emptiness, headers.
#include "Oru/Wy/Qt/Core/Models/ItemSelectionBase.h"
#include "Oru/Wy/Qt/Core/Models/ListModel.h"
#include "Oru/Wy/Qt/Core/Models/TableHeaderItemViewModel.h"
#include "Oru/Wy/Qt/Core/Models/TableViewModelBase.h"

#include "Oru/Wy/Core/Exception.h"

#include "TestItems.h"
#include "support/CheckedModel.h"
#include "support/ExceptionText.h"
#include "support/ModelSignalLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::CheckedModel;
using Oru::Testing::ModelSignalLog;
using Oru::Testing::ReservedCell;
using Oru::Testing::ValueCell;
using Oru::Testing::WhatOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A table of value cells with a fixed number of columns.
class ValueTable : public TableViewModelBase
{
public:
    explicit ValueTable(int columns, const QMetaObject& cellClass = ValueCell::staticMetaObject)
        : TableViewModelBase(cellClass), _columns(columns)
    {
    }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : _columns;
    }

    QAbstractListModel* ColumnHeaders() const override { return &_columnHeaders; }
    QAbstractListModel* RowHeaders() const override { return &_rowHeaders; }

    // A row of cells whose values are row * 10 + column.
    Row AddRow()
    {
        Row row;
        for (int column = 0; column < _columns; ++column)
            row.append(std::make_shared<ValueCell>(QPoint(column, rowCount()), rowCount() * 10 + column));
        AppendRow(row);
        return row;
    }

    using TableViewModelBase::ClearItems;
    using TableViewModelBase::CoordinatesOf;

private:
    int _columns;
    mutable ListModel<TableHeaderItemViewModel> _columnHeaders;
    mutable ListModel<TableHeaderItemViewModel> _rowHeaders;
};

class TableViewModelBaseTest : public ::testing::Test
{
protected:
    ValueTable table{3};
    CheckedModel check{&table};
    ModelSignalLog log{&table};
};

// Roles not taken from the cell class, or role 256 not the cell.
TEST_F(TableViewModelBaseTest, RolesAreTheCellAndItsProperties)
{
    const QHash<int, QByteArray> expected{{256, "itemViewModel"}, {257, "objectName"}, {258, "coordinates"},
                                          {259, "value"}};
    EXPECT_EQ(table.roleNames(), expected);
    const auto row = table.AddRow();
    const auto second = table.AddRow();
    EXPECT_EQ(table.data(table.index(1, 2), 259).toInt(), 12);
    EXPECT_EQ(table.data(table.index(0, 1), 258).toPoint(), QPoint(1, 0));
    EXPECT_EQ(table.data(table.index(0, 1), 256).value<QObject*>(), row[1].get());
    EXPECT_FALSE(table.data(table.index(0, 1), 0).isValid());
    EXPECT_FALSE(table.data(table.index(2, 0), 259).isValid());
    EXPECT_EQ(row[0]->parent(), &table);
}

// A cell change announced for another cell, another role, or the whole table.
TEST_F(TableViewModelBaseTest, CellChangeIsAnnouncedForThatCellWithItsRole)
{
    table.AddRow();
    const auto second = table.AddRow();
    log.ClearTexts();
    std::static_pointer_cast<ValueCell>(second[2])->SetValue(99);
    second[0]->SetCoordinates(QPoint(7, 7));
    EXPECT_THAT(log.Texts(), ElementsAre("dataChanged 1 2 1 2 [259]", "dataChanged 1 0 1 0 [258]"));
    EXPECT_EQ(table.CoordinatesOf(second[2].get()), QPoint(2, 1));
    QObject stranger;
    EXPECT_EQ(table.CoordinatesOf(&stranger), QPoint(-1, -1));
}

// Emptiness announced too often, too rarely, or a clear of nothing that notifies.
TEST_F(TableViewModelBaseTest, ClearAndAppendAnnounceEmptiness)
{
    log.Also(&table, &TableViewModelBase::EmptyChanged, "EmptyChanged");
    table.ClearItems();
    EXPECT_THAT(log.Texts(), IsEmpty());
    const auto row = table.AddRow();
    table.AddRow();
    EXPECT_FALSE(table.property("empty").toBool());
    table.ClearItems();
    // The table's own connection comes first, so the log hears EmptyChanged before the end.
    EXPECT_THAT(log.Texts(), ElementsAre("rowsAboutToBeInserted 0 0", "EmptyChanged", "rowsInserted 0 0",
                                         "rowsAboutToBeInserted 1 1", "EmptyChanged", "rowsInserted 1 1",
                                         "rowsAboutToBeRemoved 0 1", "EmptyChanged", "rowsRemoved 0 1"));
    EXPECT_EQ(row[0]->parent(), nullptr);
    // Columns without rows are not empty.
    EXPECT_FALSE(table.IsEmpty());
    EXPECT_TRUE(ValueTable(0).IsEmpty());
}

// Cells still parented to a destroyed table.
TEST(TableViewModelBaseLifecycleTest, DestructionDisownsTheCells)
{
    ValueTable::Row row;
    {
        ValueTable table(2);
        row = table.AddRow();
    }
    EXPECT_EQ(row[0]->parent(), nullptr);
    EXPECT_EQ(row[1]->parent(), nullptr);
}

// A reserved cell property that slips through.
TEST(TableViewModelBaseRolesTest, ReservedPropertyNameRefusesTheTable)
{
    const auto what = WhatOf<Oru::Wy::Core::Exception::NotImplemented>(
        [] { ValueTable table(1, ReservedCell::staticMetaObject); }, "none");
    EXPECT_EQ(what, std::string("Can't have index as a role name in ListModel<") +
                        ReservedCell::staticMetaObject.className() + ">");
}

// Header labels off by one, or setters that notify without a change.
TEST(TableHeaderItemViewModelTest, LabelIsTheOneBasedIndexAndSettersNotifyChanges)
{
    TableHeaderItemViewModel header(4);
    EXPECT_EQ(header.Label(), "5");
    EXPECT_EQ(header.Index(), 4);
    EXPECT_EQ(TableHeaderItemViewModel(0).Label(), "1");
    int labels = 0;
    int indexes = 0;
    QObject::connect(&header, &TableHeaderItemViewModel::LabelChanged, [&] { ++labels; });
    QObject::connect(&header, &TableHeaderItemViewModel::IndexChanged, [&] { ++indexes; });
    header.SetLabel("5");
    header.SetIndex(4);
    header.SetLabel("Fifth");
    header.SetIndex(5);
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(indexes, 1);
    EXPECT_EQ(header.property("itemIndex").toInt(), 5);

    TableItemViewModel cell(QPoint(1, 2));
    int moves = 0;
    QObject::connect(&cell, &TableItemViewModel::CoordinatesChanged, [&] { ++moves; });
    cell.SetCoordinates(QPoint(1, 2));
    cell.SetCoordinates(QPoint(1, 3));
    cell.SetCoordinates(QPoint(2, 3));
    EXPECT_EQ(moves, 2);
}

// A selection base without its change signal.
TEST(ItemSelectionBaseTest, AnnouncesChanges)
{
    ItemSelectionBase selection;
    int changes = 0;
    QObject::connect(&selection, &ItemSelectionBase::Changed, [&] { ++changes; });
    emit selection.Changed();
    EXPECT_EQ(changes, 1);
}

} // namespace
