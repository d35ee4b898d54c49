// A package-file stand-in with scripted results, and the factory that records the paths it was given.
#pragma once

#include "Oru/Brelo/Infra/Packages/IBreloFile.h"
#include "Oru/Brelo/Infra/Packages/IBreloFileFactory.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Oru::Testing {

class FakeBreloFile : public Oru::Brelo::IBreloFile
{
public:
    bool Install() override
    {
        ++installs;
        return installResult;
    }
    void Extract() override { ++extracts; }
    std::shared_ptr<Oru::Wy::Core::ISerializedObject> ReadMetadata() override { return metadata; }

    bool installResult = true;
    std::shared_ptr<Oru::Wy::Core::ISerializedObject> metadata;
    int installs = 0;
    int extracts = 0;
};

class FakeBreloFileFactory : public Oru::Brelo::IBreloFileFactory
{
public:
    std::shared_ptr<Oru::Brelo::IBreloFile> Create(const QString& path) override
    {
        paths.push_back(path);
        made.push_back(std::make_shared<FakeBreloFile>());
        if (prepare)
            prepare(*made.back());
        return made.back();
    }

    // Called on each new file before it is handed out.
    std::function<void(FakeBreloFile&)> prepare;

    std::vector<QString> paths;
    std::vector<std::shared_ptr<FakeBreloFile>> made;
};

} // namespace Oru::Testing
