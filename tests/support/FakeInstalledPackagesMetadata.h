// An installed-package store stand-in over scripted JSON records.
#pragma once

#include "Oru/Brelo/Infra/Packages/IInstalledPackagesMetadata.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"

#include <string>
#include <utility>
#include <vector>

namespace Oru::Testing {

// Items parses `records` afresh on each call; Add records its calls.
class FakeInstalledPackagesMetadata : public Oru::Brelo::IInstalledPackagesMetadata
{
public:
    // The list follows the order of records, duplicates included, and is empty without records. A
    // test may edit records between two calls.
    Oru::Hsk::List<std::shared_ptr<Oru::Wy::Core::ISerializedObject>> Items() const override
    {
        Oru::Hsk::List<std::shared_ptr<Oru::Wy::Core::ISerializedObject>> items;
        for (const auto& record : records)
            items.push_back(_objects.CreateObject(record));
        return items;
    }
    // Keeps the object's text as it is at the call, so later changes to the object don't show. The
    // entry goes to added, not to records, so Items doesn't return it. metadata must not be null.
    void Add(const QString& name, const std::shared_ptr<Oru::Wy::Core::ISerializedObject>& metadata) override
    {
        added.emplace_back(name.toStdString(), metadata->ToString());
    }

    std::vector<std::string> records;
    std::vector<std::pair<std::string, std::string>> added;

private:
    Oru::Wy::Core::JsonObjectsFactory _objects;
};

} // namespace Oru::Testing
