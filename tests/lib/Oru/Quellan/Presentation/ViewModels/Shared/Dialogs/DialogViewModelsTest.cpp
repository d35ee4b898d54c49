// The dialog models: texts, colours, button rows, visibility and the exit code of the start button.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/BaseDialogButtonViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DangerDialogButtonViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DialogButtonViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/HighlightedDialogButtonViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/ErrorDialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/InstallationDialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/OSUpdatedNeededDialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/UpdateDialogViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include "support/RecordingLoggerFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using namespace Oru::Quellan::Presentation;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Wy::Core::Version;
using ::testing::ElementsAre;

// The stand-in update service: only its Success signal and the installed version matter.
class ScriptedUpdateService : public Oru::Quellan::Domain::IApplicationUpdateService
{
public:
    void SyncInstalled() override {}
    void SyncAvailable(const std::function<void()>&) override {}
    bool HasApplication() override { return true; }
    Version InstalledOsVersion() override { return Version::Zero(); }
    Version AvailableOsVersion() override { return Version::Zero(); }
    Version InstalledAppVersion() override { return installedApp; }
    Version AvailableAppVersion() override { return Version::Zero(); }
    void CheckConnection(const std::function<void(bool)>&) override {}
    void InitUpdate(const Oru::Wy::Core::IpAddress&) override {}
    void Update() override {}
    bool SameVersions() override { return false; }
    void Succeed() { emit Success(); }

    Version installedApp = Version::Zero();
};

// Each button of the dialog's row, as the view reads it through the role "viewModel".
std::vector<BaseDialogButtonViewModel*> Row(DialogViewModel& dialog)
{
    QAbstractListModel* model = dialog.buttons();
    const int role = model->roleNames().key("viewModel");
    std::vector<BaseDialogButtonViewModel*> row;
    for (int index = 0; index < model->rowCount(); ++index) {
        QObject* item = model->data(model->index(index), role).value<QObject*>();
        row.push_back(qobject_cast<BaseDialogButtonViewModel*>(item));
    }
    return row;
}

std::vector<std::string> Captions(DialogViewModel& dialog)
{
    std::vector<std::string> captions;
    for (auto* button : Row(dialog))
        captions.push_back(button ? button->text().toStdString() : "<none>");
    return captions;
}

// Records the dialog's changed signals with the values at that time.
std::shared_ptr<std::vector<std::string>> Watch(DialogViewModel& dialog)
{
    auto events = std::make_shared<std::vector<std::string>>();
    QObject::connect(&dialog, &DialogViewModel::titleChanged,
                     [events, &dialog] { events->push_back("title " + dialog.title().toStdString()); });
    QObject::connect(&dialog, &DialogViewModel::textChanged,
                     [events, &dialog] { events->push_back("text " + dialog.text().toStdString()); });
    QObject::connect(&dialog, &DialogViewModel::visibleChanged,
                     [events, &dialog] { events->push_back(dialog.visible() ? "shown" : "hidden"); });
    QObject::connect(&dialog, &DialogViewModel::loadingChanged,
                     [events, &dialog] { events->push_back(dialog.loading() ? "busy" : "idle"); });
    return events;
}

// Catches a wrong colour for a role, a setter that signals without a change, or a missing
// property for the view.
TEST(DialogButtonViewModelTest, ColoursCaptionsAndEnabledFlag)
{
    const DialogButtonViewModel plain("Ok");
    const HighlightedDialogButtonViewModel highlighted("Go");
    const DangerDialogButtonViewModel danger("Stop", false);
    EXPECT_EQ(QColor("#ffffff"), plain.color());
    EXPECT_EQ(QColor("#1e88e5"), highlighted.color());
    EXPECT_EQ(QColor("#e53935"), danger.color());
    EXPECT_EQ(QColor("#e53935"), danger.property("color").value<QColor>());
    EXPECT_FALSE(danger.property("enabled").toBool());

    DialogButtonViewModel button("Ok");
    std::vector<std::string> events;
    QObject::connect(&button, &BaseDialogButtonViewModel::textChanged, [&] { events.push_back("text"); });
    QObject::connect(&button, &BaseDialogButtonViewModel::enabledChanged, [&] { events.push_back("enabled"); });
    button.setText("Ok");
    button.enable();
    button.setText("Retry");
    button.disable();
    button.disable();
    button.setEnabled(true);
    EXPECT_THAT(events, ElementsAre("text", "enabled", "enabled"));
    EXPECT_EQ("Retry", button.property("text").toString());
    EXPECT_TRUE(button.enabled());
}

// Catches a show that signals visibility twice, a close that touches a hidden dialog, or
// a close that resets the busy flag or the buttons.
TEST(DialogViewModelTest, ShowAndCloseRules)
{
    DialogViewModel dialog;
    auto events = Watch(dialog);
    auto button = WrapQt(new DialogButtonViewModel("Ok"));
    dialog.SetButtons({button});
    dialog.setLoading(true);
    dialog.setLoading(true);
    dialog.show("T1", "X1");
    dialog.show("T2", "X1");
    EXPECT_THAT(*events, ElementsAre("busy", "title T1", "text X1", "shown", "title T2"));
    events->clear();

    dialog.close();
    EXPECT_THAT(*events, ElementsAre("title ", "text ", "hidden"));
    EXPECT_TRUE(dialog.loading());
    EXPECT_THAT(Captions(dialog), ElementsAre("Ok"));
    events->clear();

    dialog.setTitle("kept");
    dialog.setText("also kept");
    events->clear();
    dialog.close();
    EXPECT_TRUE(events->empty());
    EXPECT_EQ("kept", dialog.title());
    EXPECT_EQ("also kept", dialog.text());
    EXPECT_FALSE(dialog.visible());
}

// Catches a button row that keeps old buttons or loses the order.
TEST(DialogViewModelTest, SetButtonsReplacesTheRowInOrder)
{
    DialogViewModel dialog;
    auto a = WrapQt(new DialogButtonViewModel("a"));
    auto b = WrapQt(new DangerDialogButtonViewModel("b"));
    dialog.SetButtons({a, b});
    EXPECT_THAT(Captions(dialog), ElementsAre("a", "b"));
    dialog.SetButtons({b});
    EXPECT_THAT(Captions(dialog), ElementsAre("b"));
    EXPECT_EQ(b.get(), Row(dialog)[0]);
}

// Catches an error button of the wrong kind or one that leaves the dialog open.
TEST(ErrorDialogViewModelTest, OneDangerButtonThatCloses)
{
    ErrorDialogViewModel dialog("Ok");
    dialog.show("Error", "Something failed");
    const auto row = Row(dialog);
    ASSERT_EQ(1u, row.size());
    EXPECT_EQ("Ok", row[0]->text());
    EXPECT_EQ(QColor("#e53935"), row[0]->color());
    emit row[0]->clicked();
    EXPECT_FALSE(dialog.visible());
    EXPECT_TRUE(dialog.title().isEmpty());
}

// Catches a swapped row, a signal after the dialog hid, or the wrong signal.
TEST(UpdateDialogViewModelTest, CancelThenConfirmEachSignalsBeforeHiding)
{
    UpdateDialogViewModel dialog("Update", "Cancel");
    std::vector<std::string> events;
    QObject::connect(&dialog, &UpdateDialogViewModel::accepted,
                     [&] { events.push_back(dialog.visible() ? "accepted while visible" : "accepted"); });
    QObject::connect(&dialog, &UpdateDialogViewModel::rejected,
                     [&] { events.push_back(dialog.visible() ? "rejected while visible" : "rejected"); });
    QObject::connect(&dialog, &DialogViewModel::visibleChanged, [&] { events.push_back("visibleChanged"); });
    EXPECT_THAT(Captions(dialog), ElementsAre("Cancel", "Update"));
    const auto row = Row(dialog);
    EXPECT_EQ(QColor("#ffffff"), row[0]->color());
    EXPECT_EQ(QColor("#1e88e5"), row[1]->color());

    dialog.show("Update", "Install?");
    emit row[1]->clicked();
    dialog.show("Update", "Install?");
    emit row[0]->clicked();
    EXPECT_THAT(events, ElementsAre("visibleChanged", "accepted while visible", "visibleChanged", "visibleChanged",
                                    "rejected while visible", "visibleChanged"));
}

class InstallationDialogViewModelTest : public ::testing::Test
{
protected:
    ScriptedUpdateService service;
    RecordingLoggerFactory loggers;
};

// Catches a dialog that does not start busy with only the cancel button, or buttons that
// do not reach Cancel.
TEST_F(InstallationDialogViewModelTest, StartsBusyWithTheCancelButton)
{
    InstallationDialogViewModel dialog(service, service, loggers);
    EXPECT_TRUE(dialog.loading());
    EXPECT_FALSE(dialog.visible());
    EXPECT_THAT(Captions(dialog), ElementsAre("Cancel"));
    EXPECT_EQ(QColor("#e53935"), Row(dialog)[0]->color());
    int cancels = 0;
    QObject::connect(&dialog, &InstallationDialogViewModel::Cancel, [&] { ++cancels; });
    emit Row(dialog)[0]->clicked();
    EXPECT_EQ(1, cancels);
    EXPECT_THAT(loggers.Names(), ElementsAre("InstallationDialog"));
}

// Catches the two outcomes of a reported success swapped, a visibility change, or a busy flag kept.
TEST_F(InstallationDialogViewModelTest, UpdateSuccessOffersStartOrClose)
{
    struct Case
    {
        Version installed;
        const char* text;
        const char* button;
        const char* colour;
    };
    const Case cases[] = {
        {Version(1, 2, 0, 0), "Redize Zovar was updated successfully.", "Start PMX-WYN", "#1e88e5"},
        {Version(0, 0, 0, 1), "Redize Zovar was updated successfully.", "Start PMX-WYN", "#1e88e5"},
        {Version::Zero(), "Failed to update Redize Zovar.", "Close", "#e53935"},
    };
    for (const auto& c : cases) {
        service.installedApp = c.installed;
        InstallationDialogViewModel dialog(service, service, loggers);
        auto events = Watch(dialog);
        service.Succeed();
        EXPECT_EQ("Redize Zovar update", dialog.title());
        EXPECT_EQ(c.text, dialog.text());
        EXPECT_FALSE(dialog.loading());
        EXPECT_FALSE(dialog.visible());
        EXPECT_EQ(dialog.IsStartApplicationAvailable(), c.installed != Version::Zero());
        EXPECT_THAT(Captions(dialog), ElementsAre(c.button));
        EXPECT_EQ(QColor(c.colour), Row(dialog)[0]->color());
        EXPECT_THAT(*events, ElementsAre("title Redize Zovar update", "idle", std::string("text ") + c.text));
    }
}

// Catches a failed update whose close button does not cancel.
TEST_F(InstallationDialogViewModelTest, CloseButtonOfAFailedUpdateCancels)
{
    InstallationDialogViewModel dialog(service, service, loggers);
    int cancels = 0;
    QObject::connect(&dialog, &InstallationDialogViewModel::Cancel, [&] { ++cancels; });
    service.Succeed();
    emit Row(dialog)[0]->clicked();
    EXPECT_EQ(1, cancels);
}

// Catches a hidden row that shows a caption again after a later success.
TEST_F(InstallationDialogViewModelTest, HideButtonEmptiesEveryCaptionForGood)
{
    service.installedApp = Version(1, 0, 0, 0);
    InstallationDialogViewModel dialog(service, service, loggers);
    dialog.hideButton();
    EXPECT_THAT(Captions(dialog), ElementsAre(""));
    service.Succeed();
    EXPECT_THAT(Captions(dialog), ElementsAre(""));
}

// Catches a start button that does not end the event loop with exit code 1.
TEST_F(InstallationDialogViewModelTest, StartButtonEndsTheEventLoopWithOne)
{
    service.installedApp = Version(1, 0, 0, 0);
    loggers.Get("InstallationDialog")->SetLevel(oru::logging::ILogger::Debug);
    InstallationDialogViewModel dialog(service, service, loggers);
    service.Succeed();
    BaseDialogButtonViewModel* start = Row(dialog)[0];
    QTimer::singleShot(0, start, [start] { emit start->clicked(); });
    // A safety exit in case the click does nothing.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(1, QCoreApplication::exec());
    EXPECT_THAT(loggers.Get("InstallationDialog")->Messages(), ElementsAre("Starting Application"));
}

// Catches a notice that keeps no handler, calls it before hiding, or forgets it.
TEST(OSUpdatedNeededDialogViewModelTest, AcceptHidesThenCallsTheStoredHandler)
{
    OSUpdatedNeededDialogViewModel notice;
    std::vector<std::string> events;
    QObject::connect(&notice, &OSUpdatedNeededDialogViewModel::visibleChanged,
                     [&] { events.push_back(notice.IsVisible() ? "shown" : "hidden"); });
    notice.accept();
    EXPECT_TRUE(events.empty());

    notice.Show([&] { events.push_back(notice.IsVisible() ? "handler while visible" : "handler"); });
    notice.Show([&] { events.push_back(notice.IsVisible() ? "second while visible" : "second"); });
    EXPECT_TRUE(notice.property("visible").toBool());
    EXPECT_TRUE(QMetaObject::invokeMethod(&notice, "accept"));
    notice.accept();
    EXPECT_THAT(events, ElementsAre("shown", "hidden", "second", "second"));
}

// Catches a model that QML cannot find under its name.
TEST(DialogContextTest, EachConstructorPublishesItself)
{
    QQmlEngine engine;
    Oru::Wy::Qml::Core::QmlContext::Set(engine.rootContext());
    const auto property = [&](const char* name) {
        return engine.rootContext()->contextProperty(name).value<QObject*>();
    };
    OSUpdatedNeededDialogViewModel notice;
    ErrorDialogViewModel error("Ok");
    EXPECT_EQ(&notice, property("osUpdateNeededDialogViewModel"));
    EXPECT_EQ(&error, property("dialogViewModel"));
    EXPECT_EQ(Row(error)[0], property("dialogButtonViewModel"));
    UpdateDialogViewModel update("Update", "Cancel");
    EXPECT_EQ(&update, property("dialogViewModel"));
    EXPECT_EQ(Row(update)[1], property("dialogButtonViewModel"));
    Oru::Wy::Qml::Core::QmlContext::Set(nullptr);
    DialogViewModel unpublished;
    EXPECT_EQ(&update, property("dialogViewModel"));
}

} // namespace
