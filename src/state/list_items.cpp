/*
 * Splits option lists and upper-cases names, character by character.
 */
#include "state/list_items.h"

#include <cctype>

namespace swctt {

std::vector<std::string> list_items(std::string_view list) {
  std::vector<std::string> items;
  std::string item;
  const auto take = [&] {
    if (!item.empty()) items.push_back(item);
    item.clear();
  };
  for (const char c : list) {
    // Blanks go even inside an item: "S OR" gives "SOR".
    if (c == ',') {
      take();
    } else if (c != ' ') {
      item += c;
    }
  }
  // The last item has no comma to end it.
  take();
  return items;
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for negative char values, hence the cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace swctt
