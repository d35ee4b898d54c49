// What the tests of the application update service share: the package tool's version
// queries it sends, and the directory factory that it keeps without using it.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Oru::Testing {

namespace UpdateQueries {

constexpr char InstalledApp[] = "version oru-pmx-wyn-remote --installed";
constexpr char InstalledOs[] = "version oru-velmos --installed";
constexpr char AvailableApp[] = "version oru-pmx-wyn-remote --available";
constexpr char AvailableOs[] = "version oru-velmos --available";

} // namespace UpdateQueries

// Every use is a test failure.
class UnusedDirectories : public Oru::Wy::Qt::Core::IDirectoryFactory
{
public:
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> Create(const std::string&) override
    {
        ADD_FAILURE() << "directory factory used";
        return nullptr;
    }
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> CreateLink(const std::string&, const std::string&) override
    {
        ADD_FAILURE() << "directory factory used";
        return nullptr;
    }
};

} // namespace Oru::Testing
