// The menu's catalogue: one factory per page, each filling its page with its tiles in order.
#pragma once

#include "Sources/ViewModels/IApplicationOptionsViewModel.h"
#include "Sources/ViewModels/ToolsViewModel.h"

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <QObject>
#include <QString>

#include <string>

class QQmlContext;

namespace Oru::Wy::Qt::Core {
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

// Each factory is a short-lived helper of the shell's start-up; collaborators are not owned
// and must outlive the pages that use them. Create gives null when the page's condition
// fails, else a filled page with `parent` as its parent. Main thread only.

// "Production": only while the production USB key's folder exists.
class ProductionToolsFactory
{
public:
    static constexpr const char* DefaultFolder = "/media/ORU_PROD/";

    explicit ProductionToolsFactory(Oru::Wy::Core::ILogger* logger, QString folder = DefaultFolder);
    ToolsViewModel* Create(QObject* parent) const;
    void Fill(ToolsViewModel& page) const;
    static bool HasProductionUsbKey(const QString& folder = DefaultFolder);

private:
    Oru::Wy::Core::ILogger* const _logger;
    const QString _folder;
};

// "Design": only while the designer USB key's folder exists; "HDMI zoom" only on the HDMI output.
class DesignToolsFactory
{
public:
    static constexpr const char* DefaultFolder = "/media/DESIGN/";

    DesignToolsFactory(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                       Oru::Wy::Core::ILogger* logger, QString folder = DefaultFolder);
    ToolsViewModel* Create(QObject* parent) const;
    void Fill(ToolsViewModel& page) const;
    static bool HasDesignerUsbKey(const QString& folder = DefaultFolder);

private:
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& _options;
    Oru::Wy::Core::ILogger* const _logger;
    const QString _folder;
};

// "Validation": the panel's modules, screen, beeper and connections.
class ModulesValidationToolsFactory
{
public:
    ModulesValidationToolsFactory(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                  Oru::Wy::Core::ILogger* logger, QQmlContext* context);
    ToolsViewModel* Create(QObject* parent) const;
    void Fill(ToolsViewModel& page) const;

private:
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& _options;
    Oru::Wy::Core::ILogger* const _logger;
    QQmlContext* const _context;
};

// "Maintenance": updates, restart and reboot, the VNC service; "HDMI zoom" only on the HDMI
// output. `processes` runs "reboot" and the service's script and checks.
class MaintenanceToolsFactory
{
public:
    MaintenanceToolsFactory(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                            Oru::Wy::Core::ILogger* logger, Oru::Wy::Qt::Core::IProcessFactory& processes);
    ToolsViewModel* Create(QObject* parent) const;
    void Fill(ToolsViewModel& page) const;

private:
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& _options;
    Oru::Wy::Core::ILogger* const _logger;
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
};

// "Logging": the log and version views.
class LoggingToolsFactory
{
public:
    LoggingToolsFactory(Oru::Wy::Core::ILogger* logger, std::string serialNumber);
    ToolsViewModel* Create(QObject* parent) const;
    void Fill(ToolsViewModel& page) const;

private:
    Oru::Wy::Core::ILogger* const _logger;
    const std::string _serialNumber;
};

// "Debugging": debugging programs, the controller's option toggles and the telnet service.
// `processes` runs the service's script and checks.
class DebuggingToolsFactory
{
public:
    DebuggingToolsFactory(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                          Oru::Wy::Core::ILogger* logger, Oru::Wy::Qt::Core::IProcessFactory& processes);
    ToolsViewModel* Create(QObject* parent) const;
    void Fill(ToolsViewModel& page) const;

private:
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& _options;
    Oru::Wy::Core::ILogger* const _logger;
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
};

// "Devire Validation": a page the menu does not show.
class DevireValidationToolsFactory
{
public:
    ToolsViewModel* Create(QObject* parent) const;
    void Fill(ToolsViewModel& page) const;
};

// "Validation", the shorter variant: a page the menu does not show.
class ValidationToolsFactory
{
public:
    ToolsViewModel* Create(QObject* parent) const;
    void Fill(ToolsViewModel& page) const;
};

class ToolsCategoryViewModel;

// The menu's pages in order: "Production" and "Design" while their USB key folders exist,
// then "Validation", "Maintenance", "Logging" and "Debugging".
void AddMenuPages(ToolsCategoryViewModel& tools, Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                  Oru::Wy::Core::ILogger* logger, QQmlContext* context, const std::string& serialNumber,
                  Oru::Wy::Qt::Core::IProcessFactory& processes,
                  const QString& productionFolder = ProductionToolsFactory::DefaultFolder,
                  const QString& designFolder = DesignToolsFactory::DefaultFolder);
