#pragma once
// Greedy wrapping of plain text at blanks: the rule by which the text metrics count lines and the
// tooltips lay out the lines they draw.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Cuts each paragraph of text (the parts between line ends) into lines no wider than widthPoints
// as width(candidate) measures them, breaking at blanks; a word wider than that stands on a line
// of its own. Calls line(text) for each line in order: every paragraph gives at least one line,
// an empty paragraph an empty line.
template <typename Width, typename Line>
void LWrapAtBlanks(std::string_view text, double widthPoints, Width width, Line line) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view paragraph = text.substr(start, end - start);
    std::string current;
    size_t pos = 0;
    while (pos <= paragraph.size()) {
      size_t blank = paragraph.find(' ', pos);
      if (blank == std::string_view::npos) blank = paragraph.size();
      std::string word(paragraph.substr(pos, blank - pos));
      std::string candidate = current.empty() ? word : current + " " + word;
      if (!current.empty() && width(candidate) > widthPoints) {
        line(current);
        current = std::move(word);
      } else {
        current = std::move(candidate);
      }
      pos = blank + 1;
    }
    line(current);
    start = end + 1;
  }
}
