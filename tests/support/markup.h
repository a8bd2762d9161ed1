// The overview's page and charts read back as a browser's reader would:
// a tree of elements with their attributes and text, character references
// decoded, so that a test asks for what the page shows (the cells of a
// table, the text of an item, where a link leads) rather than for the
// markup the writer happens to produce.
#ifndef LEAGUE_TESTS_SUPPORT_MARKUP_H_
#define LEAGUE_TESTS_SUPPORT_MARKUP_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace league::test {

struct Element {
  std::string tag;  // in small letters; empty for a run of text
  std::map<std::string, std::string> attributes;
  std::string text;  // of a run of text
  std::vector<Element> children;
  std::size_t order = 0;  // its place in the document, counted from 0

  // An attribute's value; "" when it has none.
  std::string attribute(const std::string& name) const;
  bool has_class(std::string_view name) const;
  // Every text inside it, joined as it stands.
  std::string text_content() const;

  // The first element inside it (itself included) with this id; nullptr
  // when there is none.
  const Element* by_id(std::string_view id) const;
  // Every element inside it of `tag` ("" for any) that has the class
  // `css_class` ("" for any), in document order.
  std::vector<const Element*> all(std::string_view tag,
                                  std::string_view css_class = "") const;
  // The first of them; nullptr when there is none.
  const Element* first(std::string_view tag,
                       std::string_view css_class = "") const;
};

// Reads a page or an SVG image: void and self-closed elements, comments,
// <!DOCTYPE>, and <script> and <style> as raw text. An end tag closes the
// open element of its name and those inside it.
Element parse_markup(std::string_view markup);

// A table as its reader sees it: the headings of its last head row, and
// each body row's cells (th and td) as text.
struct Table {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
  std::vector<const Element*> row_elements;

  // The cells of `row` by the heading they stand under.
  std::map<std::string, std::string> by_heading(std::size_t row) const;
  // The cell element of `row` under `heading`; nullptr when there is none.
  const Element* cell(std::size_t row, const std::string& heading) const;
};
Table read_table(const Element& table);

}  // namespace league::test

#endif  // LEAGUE_TESTS_SUPPORT_MARKUP_H_
