// The list model against QStandardItemModel: one-by-one insertion, one property change per
// row and removal of 10,000 rows; and the paginated model's rebuild after a row removal.
#include "Oru/Wy/Qml/Core/PaginatedListModel.h"
#include "Oru/Wy/Qt/Core/Models/ListModel.h"

#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Rows = 10000;
// Holds for a standard item the flag that BenchItem keeps in its enabled property.
constexpr int EnabledRole = ::Qt::UserRole + 1;

// One row's object for the list model. PaginatedRebuild looks up the role of the text property by
// its name, so renaming the property means changing that lookup too. Q_OBJECT in a source file
// needs the .moc include at the end of the file.
class BenchItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(bool enabled READ Enabled WRITE SetEnabled NOTIFY EnabledChanged)

public:
    BenchItem(const QString& text, bool enabled) : _text(text), _enabled(enabled) {}

    QString Text() const { return _text; }
    void SetText(const QString& text)
    {
        // An equal text emits nothing, so a benchmark that wants a notification per call must pass
        // a different text each time.
        if (text == _text)
            return;
        // Stored before the signal, so that a slot reading the property gets the new text.
        _text = text;
        emit TextChanged();
    }
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled)
    {
        if (enabled == _enabled)
            return;
        _enabled = enabled;
        emit EnabledChanged();
    }

signals:
    void TextChanged();
    void EnabledChanged();

private:
    QString _text;
    bool _enabled;
};

using Model = Oru::Wy::Qt::Core::ListModel<BenchItem>;

QString TextOf(int row)
{
    return QStringLiteral("item %1").arg(row);
}

// Alternates the enabled flag, starting with true for row 0, just as MakeStandardItems does.
std::vector<std::shared_ptr<BenchItem>> MakeItems()
{
    std::vector<std::shared_ptr<BenchItem>> items;
    items.reserve(Rows);
    for (int row = 0; row < Rows; ++row)
        items.push_back(std::make_shared<BenchItem>(TextOf(row), row % 2 == 0));
    return items;
}

// The pointers have no owner yet: the caller must append each item to a model, which then deletes
// it.
std::vector<QStandardItem*> MakeStandardItems()
{
    std::vector<QStandardItem*> items;
    items.reserve(Rows);
    for (int row = 0; row < Rows; ++row) {
        auto* item = new QStandardItem(TextOf(row));
        item->setData(row % 2 == 0, EnabledRole);
        items.push_back(item);
    }
    return items;
}

// The items are made before the clock runs, for both models alike.
void ListModelInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<Model>();
        auto items = MakeItems();
        state.ResumeTiming();
        for (const auto& item : items)
            model->Append(item);
        // Tearing down the model and items is kept off the clock, which must run again before the
        // pass ends. The model goes first, while `items` still owns the objects.
        state.PauseTiming();
        model.reset();
        items.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(ListModelInsert)->Unit(benchmark::kMillisecond);

void StandardItemModelInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<QStandardItemModel>();
        auto items = MakeStandardItems();
        state.ResumeTiming();
        for (auto* item : items)
            model->appendRow(item);
        state.PauseTiming();
        // Deletes the items along with the model. The pointers left in `items` dangle from here on
        // and are not used again.
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(StandardItemModelInsert)->Unit(benchmark::kMillisecond);

// The rows are filled once, before the loop; each pass then changes every item directly, not
// through the model.
void ListModelChange(benchmark::State& state)
{
    Model model;
    const auto items = MakeItems();
    for (const auto& item : items)
        model.Append(item);
    int round = 0;
    for (auto _ : state) {
        // A new number each round makes every SetText a real change. With a fixed text, the second
        // pass would return at the equality check and measure no notification.
        const QString suffix = QString::number(++round);
        for (const auto& item : items)
            item->SetText(suffix);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(ListModelChange)->Unit(benchmark::kMillisecond);

void StandardItemModelChange(benchmark::State& state)
{
    QStandardItemModel model;
    const auto items = MakeStandardItems();
    for (auto* item : items)
        model.appendRow(item);
    // Counts up as in ListModelChange, so each pass gives every item a text it does not have yet.
    int round = 0;
    for (auto _ : state) {
        const QString suffix = QString::number(++round);
        for (auto* item : items)
            item->setText(suffix);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(StandardItemModelChange)->Unit(benchmark::kMillisecond);

// From the last row (no row moves, but QObject::setParent finds each item at the end of
// the model's children) and from the first (the standard model moves all other rows).
void ListModelRemove(benchmark::State& state)
{
    const bool fromLast = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Model model;
        {
            // The scope drops the vector's references before the clock starts, so that it does not
            // keep removed items alive during the measured loop.
            const auto items = MakeItems();
            for (const auto& item : items)
                model.Append(item);
        }
        state.ResumeTiming();
        // `row` is both the countdown and the index of the current last row: 9999 while 10,000
        // rows remain, 0 for the final one. Either direction leaves the model empty.
        for (int row = Rows - 1; row >= 0; --row)
            model.Remove(fromLast ? row : 0);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(ListModelRemove)->ArgName("fromLast")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void StandardItemModelRemove(benchmark::State& state)
{
    const bool fromLast = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItemModel model;
        // The model takes ownership of each item, so the temporary vector may go after the loop.
        for (auto* item : MakeStandardItems())
            model.appendRow(item);
        state.ResumeTiming();
        // removeRow also deletes the row's item, so that cost is part of the measured time.
        for (int row = Rows - 1; row >= 0; --row)
            model.removeRow(fromLast ? row : 0);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(StandardItemModelRemove)->ArgName("fromLast")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Removes the first source row and reads every row of the current page; the row comes
// back before the next pass with the clock stopped.
void PaginatedRebuild(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    Model source;
    for (int row = 0; row < rows; ++row)
        source.Append(std::make_shared<BenchItem>(TextOf(row), true));
    Oru::Wy::Qml::Core::PaginatedListModel pages;
    // The source must be set before count() is read for the page index below. `pages` is declared
    // after `source` and so is destroyed before it.
    pages.SetSource(&source);
    // Picks a page in the middle, index 5 of 10 for example, so that rows before and after it
    // exist in the larger sources.
    pages.SetCurrentPageIndex(pages.count() / 2);
    const int textRole = source.roleForName("text");
    for (auto _ : state) {
        // Keeps the item alive after its removal, so that the same object can be put back.
        const auto first = source.getItem(0);
        source.Remove(0);
        // Fetched again after each removal, so no page pointer is carried over from an earlier
        // pass.
        auto* page = qobject_cast<QAbstractItemModel*>(pages.get(pages.CurrentPageIndex()));
        for (int row = 0; row < page->rowCount(); ++row)
            benchmark::DoNotOptimize(page->data(page->index(row, 0), textRole));
        state.PauseTiming();
        // Restores the row count and order, so every pass removes the same item from a source of
        // the same size.
        source.Prepend(first);
        state.ResumeTiming();
    }
    // N is the number of source rows, not of the page's rows; Complexity() at the registration
    // fits the growth of the times against it.
    state.SetComplexityN(rows);
}
BENCHMARK(PaginatedRebuild)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

#include "ListModelBench.moc"
