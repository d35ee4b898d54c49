// The view models' QML types: known to the module "Oru.DevireController.ViewModels" 1.0, and
// not creatable by a document.
#include "Sources/ViewModels/ApplicationOptionsViewModel.h"
#include "Sources/ViewModels/TopBarViewModel.h"
#include "Sources/ViewModels/ToolViewModel.h"
#include "Sources/ViewModels/ViewModelTypes.h"

#include "support/QmlTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using Oru::Testing::RecordingEngine;
using ::testing::HasSubstr;

namespace {

struct TypeCase
{
    const char* name;
    // The type's own registration function, so that one test body serves all three types.
    void (*registerType)();
};

class ViewModelTypesQmlTest : public ::testing::TestWithParam<TypeCase>
{
};

// A document that creates one fails with the reason; one that only names the type loads.
TEST_P(ViewModelTypesQmlTest, DocumentsCannotCreateOne)
{
    // Must come before a document is loaded; without it the import would fail for an unregistered
    // module or type, not for the reason under test.
    GetParam().registerType();
    const QByteArray type = GetParam().name;
    RecordingEngine engine;

    const auto created = engine.Create("import QtQuick 2.12\nimport Oru.DevireController.ViewModels 1.0\n" + type
                                       + " {}\n");
    EXPECT_EQ(created, nullptr);
    // Matching the registered reason tells the refusal apart from other errors, such as a type the
    // module does not know, which would give no object either.
    EXPECT_THAT(engine.errors.join("\n").toStdString(),
                HasSubstr(Oru::Maintenance::Presentation::ViewModelReason().toStdString()));

    // Naming the type as a property type needs it to be known to QML, while the null value means
    // that none is created.
    const auto named = engine.Create("import QtQuick 2.12\nimport Oru.DevireController.ViewModels 1.0\n"
                                     "QtObject { property " + type + " model: null }\n");
    EXPECT_NE(named, nullptr) << engine.errors.join("\n").toStdString();
}

// The name serves twice: as the type written into the QML documents and as the end of the test's
// name.
INSTANTIATE_TEST_SUITE_P(
    Types, ViewModelTypesQmlTest,
    ::testing::Values(TypeCase{"TopBarViewModel", &Oru::DevireController::Tool::TopBarViewModel::RegisterType},
                      TypeCase{"ApplicationOptionsViewModel",
                               &Oru::Maintenance::Presentation::ApplicationOptionsViewModel::RegisterType},
                      TypeCase{"ToolViewModel", &ToolViewModel::RegisterType}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
