// JSON request parsing: empty texts, valid documents, the failure message.
#include "Oru/DevireController/Web/JsonParser.h"

#include "support/SmallStack.h"

#include "Oru/DevireController/DevireControllerException.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Oru::DevireController::JsonParser;

namespace {

TEST(JsonParserTest, EmptyTextIsNull)
{
    // An empty text gives a null value and no exception, unlike the broken texts further down.
    // Callers must therefore expect null as a regular result.
    JsonParser parser;
    EXPECT_TRUE(parser.ParseRestRequest("").isNull());
}

TEST(JsonParserTest, ParsesDocuments)
{
    JsonParser parser;
    const Json::Value value = parser.ParseRestRequest(R"({"keys": ["K1", "K2"], "delay": 20})");
    // Stops here if the result is no object, since the lookups by name below require one.
    ASSERT_TRUE(value.isObject());
    EXPECT_EQ(value["keys"][1].asString(), "K2");
    EXPECT_EQ(value["delay"].asInt(), 20);
    // The same parser is used again, and an array at the top level is as valid as an object.
    EXPECT_EQ(parser.ParseRestRequest("[1]")[0].asInt(), 1);
}

TEST(JsonParserTest, RefusesInvalidTextWithTheQuotedRequest)
{
    JsonParser parser;
    // The elements are C strings; naming the type std::string converts them, which the
    // concatenation for the tail below needs.
    for (const std::string text : {"{", "{\"a\": }", "nope", "[1,"}) {
        SCOPED_TRACE(text);
        try {
            parser.ParseRestRequest(text);
            FAIL() << "accepted";
        } catch (const Oru::DevireController::DevireControllerException& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match at the very start only, so this is a
            // test for the prefix.
            EXPECT_EQ(message.rfind("Unable to parse request to JSON ", 0), 0u) << message;
            const std::string tail = " \"" + text + "\"";
            // Guards the subtraction below: with a message shorter than the tail it would wrap
            // around, and substr would throw.
            ASSERT_GE(message.size(), tail.size());
            EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
            // The reader's own error text stands between the two.
            EXPECT_GT(message.size(), tail.size() + 32);
        }
    }
}

// Deep nesting overflowed a web worker's stack inside the reader: it is
// refused with the parse error, on a stack of a worker's size.
TEST(JsonParserTest, NestingBeyondTheLimitIsRefusedOnAWorkersStack)
{
    JsonParser parser;
    // nested(3) is "[[[]]]", a well-formed document, so nothing but its depth can get it refused.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    Oru::Testing::RunOnSmallStack([&] {
        // The limit itself is still accepted; the first depth in the loop below, one more, is the
        // smallest refused one.
        EXPECT_TRUE(parser.ParseRestRequest(nested(JsonParser::MaxNesting)).isArray());
        for (const int depth : {JsonParser::MaxNesting + 1, 200, 100000}) {
            SCOPED_TRACE(depth);
            // Three shapes per depth: balanced arrays, arrays that are never closed, and objects
            // nested through their values. The last two are also incomplete; what matters is that
            // they end in the parse error without exhausting the stack.
            for (const std::string& text : {nested(depth), std::string(depth, '['),
                                            [depth] {
                                                std::string objects;
                                                for (int i = 0; i < depth; ++i)
                                                    objects += "{\"a\":";
                                                return objects;
                                            }()}) {
                try {
                    parser.ParseRestRequest(text);
                    // ADD_FAILURE lets the loop go on, whereas FAIL would return from the lambda
                    // and skip the remaining shapes and depths.
                    ADD_FAILURE() << "accepted";
                } catch (const Oru::DevireController::DevireControllerException& e) {
                    EXPECT_EQ(std::string(e.what()).rfind("Unable to parse request to JSON ", 0), 0u);
                }
            }
        }
    });
}

// Mutations of request bodies and of the hostile cases above, parsed on a
// worker's stack: each parses or fails with the parse error, none crashes.
TEST(JsonParserTest, MutatedBodiesOnAWorkersStack)
{
    // The starting points mix ordinary bodies with deep nesting, bytes that are no UTF-8, a number
    // beyond the range of a double and cut-off documents.
    const std::vector<std::string> seeds = {
        R"({"inputKey": "Shift+F6", "delay": 100})", R"({"targetValue": 300, "duration": 20})",
        R"({"speed": -5, "note": "\u00e9\ud83d\ude00"})", std::string(200, '[') + std::string(200, ']'),
        std::string(5000, '{'), "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
        "\"\xff\xfe\"", "1e999999", "-", "{\"a\":"};
    const std::string alphabet = "[]{}\",:0123456789-+.eE\\/ntrufalse \xff\x00";
    JsonParser parser;
    int failures = 0;
    Oru::Testing::RunOnSmallStack([&] {
        // A fixed seed produces the same sequence of texts in each run, so a failure can be
        // repeated.
        unsigned seed = 12345;
        const auto next = [&seed](unsigned bound) {
            seed = seed * 1103515245u + 12345u;
            // The result lies in 0 to bound - 1, so bound must not be zero. The low 8 bits are
            // dropped because they repeat in short cycles in a generator of this kind.
            return (seed >> 8) % bound;
        };
        for (int round = 0; round < 2000; ++round) {
            std::string text = seeds[next(static_cast<unsigned>(seeds.size()))];
            for (unsigned edits = next(8) + 1; edits > 0; --edits) {
                // May equal the size, which is a valid place to insert. Erasing and overwriting
                // check for it, and the added 1 keeps the bound above zero once the text has
                // become empty.
                const std::size_t at = next(static_cast<unsigned>(text.size() + 1));
                const char c = alphabet[next(static_cast<unsigned>(alphabet.size()))];
                switch (next(4)) {
                case 0: text.insert(at, 1, c); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                case 2: if (at < text.size()) text[at] = c; break;
                // Inserts a run of 0 to 299 opening brackets, so that mutations also reach deep
                // nesting.
                default: text.insert(at, std::string(next(300), c == '{' ? '{' : '['));
                }
            }
            try {
                parser.ParseRestRequest(text);
            } catch (const Oru::DevireController::DevireControllerException&) {
                // Other exception types are not caught here, so they do not count as a proper
                // refusal.
                ++failures;
            }
        }
    });
    // Most mutations break the text; the parse errors were reported, not crashed on.
    EXPECT_GT(failures, 0);
}

TEST(JsonParserTest, StyledText)
{
    Json::Value value;
    value["ticket"] = 3;
    // Pins the layout of the styled text: a tab per level, a space on both sides of the colon and
    // a final newline.
    EXPECT_EQ(JsonParser::JsonToString(value), "{\n\t\"ticket\" : 3\n}\n");
}

// One parser serves several workers: overlapping parses must not mix their state.
TEST(JsonParserTest, ParsesFromSeveralThreadsAtOnce)
{
    JsonParser parser;
    std::vector<std::thread> threads;
    // One counter per thread, so the threads increment separate elements and need no lock.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop variable changes while the
        // threads run.
        threads.emplace_back([&parser, &wrong, t] {
            for (int i = 0; i < 500; ++i) {
                // Thread number and round make the texts distinct, so a value taken from another
                // thread's parse shows up in the comparison.
                const std::string text = "{\"t\": " + std::to_string(t) + ", \"i\": " + std::to_string(i) + "}";
                const Json::Value value = parser.ParseRestRequest(text);
                if (value["t"].asInt() != t || value["i"].asInt() != i)
                    ++wrong[t];
            }
        });
    }
    // Joining comes before reading the counters; until then the threads may still write to them.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
