// Cells written as people read them: a column letter A..T (I included) and a
// row number, "J10" for x = 10, y = 10.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "brain/types.h"

namespace tessel::test {

inline int Cell(const std::string& name) {
  const int x = name.at(0) - 'A' + 1;
  const int y = std::stoi(name.substr(1));
  return CellIndex(x, y);
}

// "J10 K11" -> their cell numbers, in order.
inline std::vector<int> Cells(const std::string& names) {
  std::vector<int> out;
  std::istringstream in(names);
  std::string name;
  while (in >> name) out.push_back(Cell(name));
  return out;
}

}  // namespace tessel::test
