// One source of the log extraction: its name and the files it lists.
#include "Oru/Quellan/Infrastructure/Logs/ApplicationFiles.h"

namespace Oru::Quellan::Infrastructure {

ApplicationFiles::ApplicationFiles(const std::string& source, const Files& files) : _source(source), _files(files)
{
}

bool ApplicationFiles::operator==(const ApplicationFiles& other) const
{
    // Shared pointers compare by the objects they point to, not by path.
    return _files == other._files && _source == other._source;
}

bool ApplicationFiles::operator!=(const ApplicationFiles& other) const
{
    return !(*this == other);
}

} // namespace Oru::Quellan::Infrastructure
