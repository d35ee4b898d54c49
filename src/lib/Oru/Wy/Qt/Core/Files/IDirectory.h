// The interface of a directory that lists, walks and writes itself and copies and moves into itself.
#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Oru::Wy::Qt::Core {

class IFile;

// Paths are absolute and UTF-8. Belongs to the thread that created it; the
// callbacks of Move and Copy run there from its event loop.
class IDirectory
{
public:
    virtual ~IDirectory() = default;

    // True when the directory has a path, exists and is readable.
    virtual bool IsValid() = 0;
    // Regular files and links to files, hidden ones left out, sorted by name ignoring case.
    virtual std::vector<std::shared_ptr<IFile>> Files() = 0;
    // As Files(), restricted to names matching one wildcard pattern, ignoring case.
    virtual std::vector<std::shared_ptr<IFile>> Files(const std::string& filter) = 0;
    // Every directory below this one, parents before their children; links and hidden ones left out.
    virtual std::vector<std::shared_ptr<IDirectory>> SubDirectories() = 0;
    // Every directory below this one, then its files; this directory's own files last.
    virtual void Walk(std::function<void(const std::shared_ptr<IFile>&)> onFile,
                      std::function<void(const std::shared_ptr<IDirectory>&)> onDirectory) = 0;
    // A name beginning with a slash is the whole path; any other is a file of this directory.
    virtual void WriteFile(const std::string& name, const QByteArray& data) = 0;
    // Moves `from` to the name `to` inside this directory; `done` tells whether it succeeded.
    virtual void Move(const std::string& from, const std::string& to, const std::function<void(bool)>& done) = 0;
    // Copies the files into this directory; a link among them arrives as a link.
    virtual void Copy(const std::vector<std::shared_ptr<IFile>>& files, const std::function<void(bool)>& done) = 0;
    // Copies the directory `source` with its whole content into this one.
    virtual void Copy(const std::shared_ptr<IDirectory>& source, const std::function<void(bool)>& done) = 0;
    virtual void SetCurrent() = 0;
    // True also when the directory was already gone.
    virtual bool RemoveRecursively() = 0;
    // The last component of the path; empty without a path.
    virtual std::string Name() = 0;
    // The absolute path; empty without a path.
    virtual std::string Path() = 0;
};

} // namespace Oru::Wy::Qt::Core
