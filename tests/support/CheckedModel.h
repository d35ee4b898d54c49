// Qt's item-model tester attached to a model under test, each of its findings a test failure.
#pragma once

#include <QAbstractItemModelTester>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Oru::Testing {

// Checks the model's structure at once and after every change it announces, for as long as
// it lives; declare it after the model. Main thread only.
class CheckedModel
{
public:
    explicit CheckedModel(QAbstractItemModel* model)
    {
        _previous = qInstallMessageHandler(&CheckedModel::Report);
        _tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    ~CheckedModel()
    {
        _tester.reset();
        qInstallMessageHandler(_previous);
    }

    CheckedModel(const CheckedModel&) = delete;
    CheckedModel& operator=(const CheckedModel&) = delete;

private:
    static void Report(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
            std::strncmp(context.category, "qt.modeltest", 12) == 0)
            ADD_FAILURE() << "QAbstractItemModelTester: " << message.toStdString();
    }

    QtMessageHandler _previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> _tester;
};

} // namespace Oru::Testing
