// A scope guard that writes an HTML element's opening and closing tags.
#pragma once

#include <ostream>
#include <string>

class Tag
{
public:
    // Writes '<', the name and ">\n".
    Tag(std::ostream& os, std::string name);
    // Writes "</", the name and ">\r\n".
    ~Tag();

    Tag(const Tag&) = delete;
    Tag& operator=(const Tag&) = delete;

private:
    std::ostream& _os;
    std::string _name;
};
