// HTML element tags around a scope.
#include "Oru/DevireController/Communication/CivetWeb/Tag.h"

Tag::Tag(std::ostream& os, std::string name) : _os(os), _name(std::move(name))
{
    _os << '<' << _name << ">\n";
}

Tag::~Tag()
{
    _os << "</" << _name << ">\r\n";
}
