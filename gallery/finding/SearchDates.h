#pragma once
// A search's text read as a time photos were taken: a year ("2022"), or a
// month of one ("2022-07", "2022/7", "July 2022", "jul 2022").

#include <optional>
#include <string_view>

namespace velto {

struct TakenSpan {
  int year = 0;
  int month = 0;  // 1-12; 0 for the whole year
};

// None when any word of the text is not a part of such a date.
std::optional<TakenSpan> TakenSpanOf(std::string_view text);

}  // namespace velto
