// A download method stand-in that places scripted file contents into a folder.
#pragma once

#include "Oru/Brelo/Infra/Packages/IDownloadMethod.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Oru::Testing {

// A file with scripted content is written into `folder` and reported fetched;
// any other name fails, as every source failing would.
class FakeDownloadMethod : public Oru::Brelo::IDownloadMethod
{
public:
    explicit FakeDownloadMethod(std::filesystem::path folder) : _folder(std::move(folder)) {}

    bool Download(const QString& fileName) override
    {
        requested.push_back(fileName.toStdString());
        const auto content = contents.find(fileName.toStdString());
        if (content == contents.end())
            return false;
        std::ofstream(_folder / content->first, std::ios::binary | std::ios::trunc) << content->second;
        return true;
    }

    std::map<std::string, std::string> contents;
    std::vector<std::string> requested;

private:
    std::filesystem::path _folder;
};

} // namespace Oru::Testing
