// The interfaces of one gzip tar unpacking and of its factory.
#pragma once

#include <QString>

#include <memory>

namespace Oru::Brelo {

class ITarFile
{
public:
    virtual ~ITarFile() = default;

    // True when the archive was unpacked into `folder` with exit status 0.
    virtual bool ExtractTo(const QString& folder) = 0;
};

class ITarFileFactory
{
public:
    virtual ~ITarFileFactory() = default;

    virtual std::shared_ptr<ITarFile> Create(const QString& path) = 0;
};

} // namespace Oru::Brelo
