// A module on the in-process stand-in, made in test mode unless a test makes its own.
#pragma once

#include "FakeModuleUsb.h"

#include "vorduc/Module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace Oru::Testing {

class ModuleFixture : public ::testing::Test
{
protected:
    using Module = DevireController::Vorduc::Module;
    using ModuleMode = DevireController::Vorduc::ModuleMode;
    using Bytes = FakeModuleUsb::Bytes;

    void SetUp() override { Module::pauses = false; }
    void TearDown() override
    {
        stop = true;
        module.reset();
        Module::pauses = true;
    }

    Module& Make(ModuleMode mode = ModuleMode::Test)
    {
        module = std::make_unique<Module>(usb, *usb->Device(), stop, mode);
        usb->ClearSent();
        return *module;
    }

    std::shared_ptr<FakeModuleUsb> usb = std::make_shared<FakeModuleUsb>();
    std::atomic<bool> stop{false};
    std::unique_ptr<Module> module;
};

} // namespace Oru::Testing
