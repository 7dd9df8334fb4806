#pragma once
// A query parameter read as a decimal number, the way the pages take "err="
// and "desc=": leading white space and a sign allowed, reading stops at the
// first other character, no digits (or no parameter) give 0.

#include <string>

namespace velto {

int ParseDecimal(const std::string& text);
int QueryNumber(const std::string& query, const std::string& name);

}  // namespace velto
