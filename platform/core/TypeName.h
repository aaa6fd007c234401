#pragma once
// The readable name of a C++ type, for dumps and traces that name the class
// of an object.

#include <string>
#include <typeinfo>

// "CTextElement", "ns::CThing<int>"; the compiler's own name for the type
// when it cannot be made readable.
std::string AfxTypeName(const std::type_info& type);
