// The address model: the numbers as typed, their error marks and the address read back.
#include "Oru/Quellan/Presentation/ViewModels/Shared/IpAddressViewModel.h"

#include "Oru/Quellan/Domain/QuellanException.h"

#include "support/ExceptionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPoint>
#include <QVector>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Oru::Quellan::Domain::QuellanException;
using Oru::Quellan::Presentation::IpAddressViewModel;
using Oru::Wy::Core::IpAddress;

unsigned int Number(const IpAddressViewModel& model, int row)
{
    return model.data(model.index(row), IpAddressViewModel::EditRole).toUInt();
}

bool Marked(const IpAddressViewModel& model, int row)
{
    return model.data(model.index(row), IpAddressViewModel::ErrorRole).toBool();
}

// The model's dataChanged roles and valueChanged signals from its creation on.
struct Signals
{
    explicit Signals(IpAddressViewModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex&, const QModelIndex&, const QVector<int>& changed) {
                             roles.push_back(changed);
                         });
        QObject::connect(&model, &IpAddressViewModel::valueChanged, [this] { ++values; });
    }
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // How many times the "error" role was signalled.
    int ErrorSignals() const
    {
        int count = 0;
        for (const QVector<int>& changed : roles)
            count += changed.contains(IpAddressViewModel::ErrorRole) ? 1 : 0;
        return count;
    }

    std::vector<QVector<int>> roles;
    int values = 0;
};

struct TypingCase
{
    const char* name;
    // Typed into row 1 first, when set.
    std::optional<QVariant> before;
    QVariant typed;
    bool accepted;
    unsigned int number;
    bool marked;
    // "error" signals of the second write alone.
    int errorSignals;
};

void PrintTo(const TypingCase& value, std::ostream* out)
{
    *out << value.name;
}

class IpAddressTypingTest : public ::testing::TestWithParam<TypingCase>
{
};

// Catches a refused valid number, a number above 255 taken without a mark, a non-number that
// loses the number, a dotted or empty text taken, a null that keeps the mark, or an "error"
// signal without a change of the mark.
TEST_P(IpAddressTypingTest, StoresMarksOrRefuses)
{
    const TypingCase& typing = GetParam();
    IpAddressViewModel model;
    const QModelIndex row = model.index(1);
    if (typing.before) {
        ASSERT_TRUE(model.setData(row, *typing.before, IpAddressViewModel::EditRole));
    }
    const auto seen = std::make_unique<Signals>(model);

    EXPECT_EQ(typing.accepted, model.setData(row, typing.typed, IpAddressViewModel::EditRole));
    EXPECT_EQ(typing.number, Number(model, 1));
    EXPECT_EQ(typing.marked, Marked(model, 1));
    EXPECT_EQ(typing.errorSignals, seen->ErrorSignals());
    EXPECT_EQ(static_cast<std::size_t>(typing.errorSignals), seen->roles.size()) << "only the mark is signalled";
    EXPECT_EQ(0, seen->values);
    EXPECT_FALSE(Marked(model, 0));
    EXPECT_EQ(0u, Number(model, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IpAddressTypingTest,
    ::testing::Values(TypingCase{"Twelve", std::nullopt, QString("12"), true, 12, false, 0},
                      TypingCase{"AboveByte", std::nullopt, QString("300"), true, 300, true, 1},
                      TypingCase{"NotANumber", QString("7"), QString("abc"), true, 7, true, 1},
                      TypingCase{"Dotted", QString("7"), QString("1.2"), false, 7, false, 0},
                      TypingCase{"Empty", QString("7"), QString(""), false, 7, false, 0},
                      TypingCase{"NullClearsTheMark", QString("300"), QVariant(), true, 0, false, 1},
                      TypingCase{"FiveThenFiftySeven", QString("5"), QString("57"), true, 57, false, 0},
                      TypingCase{"ValidAfterMark", QString("256"), QString("25"), true, 25, false, 1},
                      TypingCase{"Negative", std::nullopt, QString("-1"), true, 4294967295u, true, 1},
                      TypingCase{"Integer", std::nullopt, QVariant(42), true, 42, false, 0},
                      TypingCase{"NotConvertible", QString("7"), QVariant(QPoint(1, 2)), true, 7, true, 1}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// Catches a write accepted on another role or outside the four rows.
TEST(IpAddressViewModelTest, RefusesOtherRolesAndRows)
{
    IpAddressViewModel model(QStringLiteral("1.2.3.4"));
    EXPECT_FALSE(model.setData(model.index(0), QString("9"), IpAddressViewModel::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(0), QString("9"), IpAddressViewModel::ErrorRole));
    EXPECT_FALSE(model.setData(model.index(4), QString("9"), IpAddressViewModel::EditRole));
    EXPECT_FALSE(model.setData(QModelIndex(), QString("9"), IpAddressViewModel::EditRole));
    EXPECT_EQ(QStringLiteral("1.2.3.4"), model.ToString());
}

// Catches a row count that follows the parent, wrong flags, a value outside the rows or
// roles, or a role table that differs from what the view binds.
TEST(IpAddressViewModelTest, ListShapeRolesAndData)
{
    IpAddressViewModel model(QStringLiteral("192.168.1.20"));
    EXPECT_EQ(4, model.rowCount());
    EXPECT_EQ(4, model.rowCount(model.index(2)));
    EXPECT_EQ(162, static_cast<int>(model.flags(model.index(0))));
    EXPECT_EQ(162, static_cast<int>(model.flags(QModelIndex())));

    const QHash<int, QByteArray> roles = model.roleNames();
    EXPECT_EQ(4, roles.size());
    EXPECT_EQ("display", roles.value(0));
    EXPECT_EQ("edit", roles.value(2));
    EXPECT_EQ("toolTip", roles.value(13));
    EXPECT_EQ("error", roles.value(257));

    EXPECT_EQ(192u, model.data(model.index(0), 0).toUInt());
    EXPECT_EQ(QMetaType::UInt, model.data(model.index(0), 0).userType());
    EXPECT_EQ(20u, model.data(model.index(3), 2).toUInt());
    EXPECT_EQ(QStringLiteral("Enter ip address"), model.data(model.index(1), 13).toString());
    EXPECT_EQ(QMetaType::Bool, model.data(model.index(1), 257).userType());
    EXPECT_FALSE(model.data(model.index(4), 0).isValid());
    EXPECT_FALSE(model.data(model.index(-1), 0).isValid());
    EXPECT_FALSE(model.data(model.index(0), 1).isValid());
    EXPECT_FALSE(model.data(model.index(0), 3).isValid());
}

// Catches a split in the wrong byte order, a missing or doubled valueChanged, or a text
// that does not parse yet changes the numbers.
TEST(IpAddressViewModelTest, SetsWholeAddresses)
{
    IpAddressViewModel model;
    EXPECT_EQ(QStringLiteral("0.0.0.0"), model.ToString());
    const Signals seen(model);

    model.Set(IpAddress::ParseIpv4("10.0.0.1"));
    EXPECT_EQ(1, seen.values);
    EXPECT_TRUE(seen.roles.empty());
    EXPECT_EQ(10u, Number(model, 0));
    EXPECT_EQ(0u, Number(model, 1));
    EXPECT_EQ(0u, Number(model, 2));
    EXPECT_EQ(1u, Number(model, 3));
    EXPECT_EQ(IpAddress::ParseIpv4("10.0.0.1"), model.Ipv4());

    model.Set(QStringLiteral("not an address"));
    EXPECT_EQ(1, seen.values);
    EXPECT_EQ(QStringLiteral("10.0.0.1"), model.ToString());

    model.setProperty("value", QStringLiteral("172.16.5.4"));
    EXPECT_EQ(2, seen.values);
    EXPECT_EQ(QStringLiteral("172.16.5.4"), model.property("value").toString());

    model.Set(QString());
    EXPECT_EQ(QStringLiteral("0.0.0.0"), model.ToString());
    EXPECT_EQ(IpAddress::ParseIpv4("127.0.0.1"), IpAddressViewModel(QStringLiteral("localhost")).Ipv4());
}

// Catches a mark that a whole address clears, or an address read while a row is marked.
TEST(IpAddressViewModelTest, MarkedRowsFailTheRead)
{
    IpAddressViewModel model(QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(model.setData(model.index(2), QString("999"), IpAddressViewModel::EditRole));
    EXPECT_TRUE(model.HasError());
    EXPECT_EQ("Invalid ip address", Oru::Testing::WhatOf<QuellanException>([&] { model.Ipv4(); }, "none"));
    EXPECT_THROW(model.ToString(), QuellanException);

    model.Set(IpAddress::ParseIpv4("10.0.0.2"));
    EXPECT_TRUE(Marked(model, 2));
    EXPECT_THROW(model.Ipv4(), QuellanException);

    ASSERT_TRUE(model.setData(model.index(2), QString("0"), IpAddressViewModel::EditRole));
    EXPECT_EQ(QStringLiteral("10.0.0.2"), model.ToString());
}

// Catches a signal for an unchanged mark, or a number stored without checking it.
TEST(IpAddressViewModelTest, NumberSetterMarksAndNotifies)
{
    IpAddressViewModel model;
    const Signals seen(model);
    model.Set(model.index(3), 256);
    model.Set(model.index(3), 300);
    model.SetError(model.index(3), true);
    EXPECT_EQ(1u, seen.roles.size());
    model.Set(model.index(3), 3);
    EXPECT_EQ(2u, seen.roles.size());
    EXPECT_EQ(0, seen.values);

    model.NotifyChanged(model.index(3));
    EXPECT_EQ(1, seen.values);
    ASSERT_EQ(3u, seen.roles.size());
    EXPECT_EQ(QVector<int>{0}, seen.roles.at(2));
    EXPECT_EQ(QStringLiteral("0.0.0.3"), model.ToString());
}

} // namespace
