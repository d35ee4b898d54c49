// One source of the log extraction: its name and the files it lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Oru::Wy::Qt::Core {
class IFile;
}

namespace Oru::Quellan::Infrastructure {

class ApplicationFiles
{
public:
    using Files = std::vector<std::shared_ptr<Oru::Wy::Qt::Core::IFile>>;

    // Shares the file objects of `files`, in their order.
    ApplicationFiles(const std::string& source, const Files& files);

    std::string Source() const { return _source; }
    Files::const_iterator begin() const { return _files.begin(); }
    Files::const_iterator end() const { return _files.end(); }

    // The same source name and the very same file objects at the same positions.
    bool operator==(const ApplicationFiles& other) const;
    bool operator!=(const ApplicationFiles& other) const;

private:
    std::string _source;
    Files _files;
};

} // namespace Oru::Quellan::Infrastructure
