// Writing JSON text: the streaming Stringer against jsoncpp's StreamWriter from a prebuilt
// value, compact and pretty, for a small settings object and an array of 10,000 records.
#include "Oru/Common/Serialization/Json/Stringer.h"

#include <json/value.h>
#include <json/writer.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using Oru::Common::Serialization::Json::Stringer;

// Both WriteRecords and RecordsValue loop to this count, so the two writers are given the same
// number of records.
constexpr int RecordCount = 10000;

// The source data of one array element. Both sides read it through RecordAt, which keeps their
// input equal.
struct Record
{
    std::string name;
    std::string path;
    int index;
    int size;
    double ratio;
    double temperature;
    bool enabled;
    int levels[3];
};

// Derives every field from the index alone, so repeated runs and both writers see the same data.
// Index 40 gives size 1480 % 1000 = 480, temperature 20.5 + 1 = 21.5, enabled true and levels {0,
// 7, -40}.
Record RecordAt(int index)
{
    // The initialisers follow the declaration order of Record. Swapping neighbours of one type,
    // such as index and size, would still compile.
    return {"module " + std::to_string(index),
            "/var/brelo/package-" + std::to_string(index) + ".json",
            index,
            index * 37 % 1000,
            index / 7.0,
            20.5 + index % 13,
            index % 2 == 0,
            {index % 5, index % 11, -index}};
}

// Passed to StringerText as its template argument. Keys and values must stay the same as in
// SettingsValue, or the two sides write different documents.
void WriteSettings(Stringer& writer)
{
    writer.Object();
    writer.Key("Gateway");
    writer.Value("10.0.0.1");
    writer.Key("PmxUiBox");
    writer.Value("10.0.0.2");
    writer.Key("Port");
    writer.Value(52720);
    writer.Key("Dhcp");
    writer.Value(false);
    writer.CloseObject();
}

// jsoncpp keeps object members sorted by key, so its text starts with Dhcp where the Stringer's
// starts with Gateway; the content is the same.
Json::Value SettingsValue()
{
    Json::Value value(Json::objectValue);
    value["Gateway"] = "10.0.0.1";
    value["PmxUiBox"] = "10.0.0.2";
    value["Port"] = 52720;
    value["Dhcp"] = false;
    return value;
}

// Calls RecordAt inside the measured loop, so making the records' strings counts towards the
// Stringer's time, while the jsoncpp cases have done that work beforehand.
void WriteRecords(Stringer& writer)
{
    writer.Array();
    for (int index = 0; index < RecordCount; ++index) {
        const Record record = RecordAt(index);
        writer.Object();
        writer.Key("name");
        writer.Value(record.name.c_str());
        writer.Key("path");
        writer.Value(record.path.c_str());
        writer.Key("index");
        writer.Value(record.index);
        writer.Key("size");
        writer.Value(record.size);
        writer.Key("ratio");
        writer.Value(record.ratio);
        writer.Key("temperature");
        writer.Value(record.temperature);
        writer.Key("enabled");
        writer.Value(record.enabled);
        writer.Key("levels");
        // The nested array is the value of the key just written, so it must be closed before the
        // record's object is.
        writer.Array();
        for (const int level : record.levels)
            writer.Value(level);
        writer.CloseArray();
        writer.CloseObject();
    }
    writer.CloseArray();
}

// Holds the whole document in memory at once, with the same keys and values as WriteRecords.
Json::Value RecordsValue()
{
    Json::Value value(Json::arrayValue);
    for (int index = 0; index < RecordCount; ++index) {
        const Record record = RecordAt(index);
        Json::Value item(Json::objectValue);
        item["name"] = record.name;
        item["path"] = record.path;
        item["index"] = record.index;
        item["size"] = record.size;
        item["ratio"] = record.ratio;
        item["temperature"] = record.temperature;
        item["enabled"] = record.enabled;
        Json::Value levels(Json::arrayValue);
        for (const int level : record.levels)
            levels.append(level);
        item["levels"] = levels;
        value.append(item);
    }
    return value;
}

// The Stringer builds the text from the domain data, as its converters do.
template <void (*Write)(Stringer&)>
void StringerText(benchmark::State& state, bool pretty)
{
    // Summed over all iterations, because SetBytesProcessed expects the total of the run and not
    // the size of one text.
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new writer for each pass starts with an empty text; its construction is part of the
        // measured time.
        Stringer writer = pretty ? Stringer::PrettyStringer() : Stringer();
        Write(writer);
        bytes += writer.Text().size();
        benchmark::DoNotOptimize(writer.Text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// jsoncpp writes a value built beforehand; building it is not measured.
void JsoncppText(benchmark::State& state, const Json::Value& value, bool pretty)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = pretty ? "\t" : "";
    // Counts significant digits: the ratio of record 1, 1 / 7.0, is written as 0.142857142857143.
    builder["precision"] = 15;
    // One writer serves all passes, so creating it is not measured. The builder hands over
    // ownership, hence the unique_ptr.
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream text;
        writer->write(value, &text);
        // The copy out of the stream is inside the measured time.
        const std::string written = text.str();
        bytes += written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void SettingsStringerCompact(benchmark::State& state)
{
    StringerText<WriteSettings>(state, false);
}
void SettingsStringerPretty(benchmark::State& state)
{
    StringerText<WriteSettings>(state, true);
}
void SettingsJsoncppCompact(benchmark::State& state)
{
    // The temporary lives until JsoncppText returns, so the reference stays valid for the whole
    // loop.
    JsoncppText(state, SettingsValue(), false);
}
void SettingsJsoncppPretty(benchmark::State& state)
{
    JsoncppText(state, SettingsValue(), true);
}
void RecordsStringerCompact(benchmark::State& state)
{
    StringerText<WriteRecords>(state, false);
}
void RecordsStringerPretty(benchmark::State& state)
{
    StringerText<WriteRecords>(state, true);
}
void RecordsJsoncppCompact(benchmark::State& state)
{
    // The library may call this function several times while it looks for an iteration count; the
    // static builds the large value only on the first call.
    static const Json::Value value = RecordsValue();
    JsoncppText(state, value, false);
}
void RecordsJsoncppPretty(benchmark::State& state)
{
    static const Json::Value value = RecordsValue();
    JsoncppText(state, value, true);
}

// Registered in pairs, so that the two writers' results for the same document and layout appear
// next to each other.
BENCHMARK(SettingsStringerCompact);
BENCHMARK(SettingsJsoncppCompact);
BENCHMARK(SettingsStringerPretty);
BENCHMARK(SettingsJsoncppPretty);
BENCHMARK(RecordsStringerCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsJsoncppCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsStringerPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsJsoncppPretty)->Unit(benchmark::kMillisecond);

} // namespace
