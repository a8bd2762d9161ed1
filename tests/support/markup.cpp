/*
 * Turns markup text into a tree of Element values and answers queries on it. A Parser walks the
 * input once with a single position, adds each text run or element to the innermost open element,
 * and keeps the chain of open elements as a stack. Queries then walk the finished tree depth first
 * and hand back pointers into it, so the tree must outlive and stay unchanged under what they
 * return. Tables are read through those same queries: text is copied out, while row elements stay
 * pointers.
 */
#include "support/markup.h"

#include <cstdint>
#include <set>

namespace league::test {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The lead byte carries the top bits and each following byte six more. The dash 0x2013 takes the
// three-byte branch: 0x2013 >> 12 is 2, giving E2, then the middle six bits are 0, giving 80, and
// the low six are 0x13, giving 93.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Text with its character references as the characters they stand for;
// one it does not know stays as it is written.
std::string decoded(std::string_view text) {
  static const std::map<std::string, std::uint32_t, std::less<>> kNamed = {
      {"amp", '&'},      {"lt", '<'},       {"gt", '>'},
      {"quot", '"'},     {"apos", '\''},    {"nbsp", 0xA0},
      {"ndash", 0x2013}, {"mdash", 0x2014}, {"minus", 0x2212},
      {"hellip", 0x2026}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = text.find(';', i);
    // A semicolon more than ten places on cannot end a reference, so a bare ampersand in running
    // text stays an ampersand. For "&amp;" at i = 0, end is 4 and the name is the three characters
    // between.
    if (text[i] != '&' || end == std::string_view::npos || end - i > 10) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    std::uint32_t code = 0;
    bool known = false;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      // At least one digit must follow the prefix: "&#x;" has a name of two characters and stays
      // as written, while "&#x41;" goes on to give 4 * 16 + 1 = 65, the letter A.
      known = name.size() > (hex ? 2u : 1u);
      for (char c : name.substr(hex ? 2 : 1)) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : hex && lower(c) >= 'a' && lower(c) <= 'f'
                              ? lower(c) - 'a' + 10
                              : -1;
        // The range is tested before each multiplication, so the code is at most 0x10FFFF when it
        // is multiplied and a long run of digits cannot wrap the 32-bit value.
        if (digit < 0 || code > 0x10FFFF) known = false;
        if (!known) break;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      }
    } else if (const auto found = kNamed.find(name); found != kNamed.end()) {
      code = found->second;
      known = true;
    }
    if (!known) {
      // Only the ampersand is copied here; the loop then takes the characters after it one by one,
      // so the whole unknown reference comes out unchanged.
      out += text[i];
      continue;
    }
    append_utf8(out, code);
    i = end;
  }
  return out;
}

bool is_void(const std::string& tag) {
  static const std::set<std::string> kVoid = {
      "area",  "base", "br",   "col",   "embed",  "hr",    "img",
      "input", "link", "meta", "param", "source", "track", "wbr"};
  return kVoid.contains(tag);
}

class Parser {
 public:
  explicit Parser(std::string_view markup) : markup_(markup) {
    root_.tag = "#document";
    open_.push_back(&root_);
  }

  Element parse() {
    while (at_ < markup_.size()) {
      if (markup_[at_] == '<') {
        tag();
      } else {
        const std::size_t next = markup_.find('<', at_);
        add_text(markup_.substr(at_, next - at_));
        at_ = next == std::string_view::npos ? markup_.size() : next;
      }
    }
    // Moves the tree out, so a Parser can parse only once.
    return std::move(root_);
  }

 private:
  void add_text(std::string_view raw) {
    if (raw.empty()) return;
    Element text;
    text.text = decoded(raw);
    text.order = next_order_++;
    open_.back()->children.push_back(std::move(text));
  }

  // Leaves the position just after `end`, or at the end of the input when `end` does not occur,
  // which also ends the main loop.
  void skip_past(std::string_view end) {
    const std::size_t found = markup_.find(end, at_);
    at_ = found == std::string_view::npos ? markup_.size() : found + end.size();
  }

  std::string name() {
    std::string read;
    while (at_ < markup_.size() && !is_blank(markup_[at_]) &&
           markup_[at_] != '>' && markup_[at_] != '/' && markup_[at_] != '=') {
      read += lower(markup_[at_++]);
    }
    return read;
  }

  void skip_blanks() {
    while (at_ < markup_.size() && is_blank(markup_[at_])) ++at_;
  }

  void tag() {
    // Comments are tested first because they also start with "<!", and a ">" inside one must not
    // end it.
    if (markup_.substr(at_).starts_with("<!--")) return skip_past("-->");
    if (markup_.substr(at_).starts_with("<!")) return skip_past(">");
    ++at_;
    if (at_ < markup_.size() && markup_[at_] == '/') {
      ++at_;
      close(name());
      return skip_past(">");
    }
    Element element;
    element.tag = name();
    element.order = next_order_++;
    const bool closed = attributes(element);
    // Copied because the element is moved into its parent on the next line, while the name is
    // still needed after that.
    const std::string tag = element.tag;
    open_.back()->children.push_back(std::move(element));
    if (closed || is_void(tag)) return;
    // The pointer is taken after the push, to the element's final place. It stays valid while the
    // element is open, because new children then go into it or its descendants, and its parent's
    // vector grows again only once it is closed.
    open_.push_back(&open_.back()->children.back());
    if (tag == "script" || tag == "style") {
      // Everything up to the end tag becomes one text, so a "<" in a script starts no element. The
      // position stops on the end tag itself, which the main loop then reads to close the element.
      const std::size_t end = markup_.find("</" + tag, at_);
      add_text(markup_.substr(at_, end - at_));
      at_ = end == std::string_view::npos ? markup_.size() : end;
    }
  }

  // Reads the attributes up to the tag's end: true when it closes itself.
  bool attributes(Element& element) {
    for (;;) {
      skip_blanks();
      // Input that ends inside a tag counts as closed, so the element is kept but never opened.
      if (at_ >= markup_.size()) return true;
      if (markup_[at_] == '>') {
        ++at_;
        return false;
      }
      if (markup_[at_] == '/') {
        ++at_;
        skip_blanks();
        if (at_ < markup_.size() && markup_[at_] == '>') ++at_;
        return true;
      }
      const std::string key = name();
      // name() consumes nothing when it stands on a character such as "="; without the step
      // forward this loop would never end.
      if (key.empty()) {
        ++at_;  // a stray character
        continue;
      }
      std::string value;
      skip_blanks();
      if (at_ < markup_.size() && markup_[at_] == '=') {
        ++at_;
        skip_blanks();
        value = attribute_value();
      }
      element.attributes[key] = decoded(value);
    }
  }

  std::string attribute_value() {
    if (at_ < markup_.size() && (markup_[at_] == '"' || markup_[at_] == '\'')) {
      const char quote = markup_[at_++];
      const std::size_t end = markup_.find(quote, at_);
      std::string value(markup_.substr(at_, end - at_));
      at_ = end == std::string_view::npos ? markup_.size() : end + 1;
      return value;
    }
    std::string value;
    // An unquoted value may contain "/", unlike a name, so href=/a/b is read whole.
    while (at_ < markup_.size() && !is_blank(markup_[at_]) &&
           markup_[at_] != '>') {
      value += markup_[at_++];
    }
    return value;
  }

  void close(const std::string& tag) {
    // Searches from the innermost element outwards and stops before index 0, so the root is never
    // closed. With root, ul, li and b open, closing ul finds index 1 and leaves only the root. An
    // end tag that matches nothing open is ignored.
    for (std::size_t i = open_.size(); i-- > 1;) {
      if (open_[i]->tag == tag) {
        open_.resize(i);
        return;
      }
    }
  }

  std::string_view markup_;
  std::size_t at_ = 0;
  // Starts at 1 because the root keeps the default order 0.
  std::size_t next_order_ = 1;
  Element root_;
  std::vector<Element*> open_;
};

void collect(const Element& element, std::string_view tag,
             std::string_view css_class, std::vector<const Element*>& found) {
  for (const Element& child : element.children) {
    // Text runs have an empty tag and would otherwise match a search for any tag.
    if (child.tag.empty()) continue;
    if ((tag.empty() || child.tag == tag) &&
        (css_class.empty() || child.has_class(css_class))) {
      found.push_back(&child);
    }
    collect(child, tag, css_class, found);
  }
}

}  // namespace

std::string Element::attribute(const std::string& name) const {
  const auto found = attributes.find(name);
  return found == attributes.end() ? std::string() : found->second;
}

bool Element::has_class(std::string_view name) const {
  const std::string classes = attribute("class");
  std::size_t start = 0;
  // Compares whole names between spaces, so "total" does not match the class "subtotal". For "a b"
  // the pieces start at 0 and 2; the next start, 4, is past the size 3 and ends the loop.
  while (start <= classes.size()) {
    std::size_t end = classes.find(' ', start);
    if (end == std::string::npos) end = classes.size();
    if (std::string_view(classes).substr(start, end - start) == name) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

std::string Element::text_content() const {
  std::string joined = text;
  for (const Element& child : children) joined += child.text_content();
  return joined;
}

const Element* Element::by_id(std::string_view id) const {
  if (!tag.empty() && attribute("id") == id) return this;
  for (const Element& child : children) {
    if (const Element* found = child.by_id(id)) return found;
  }
  return nullptr;
}

std::vector<const Element*> Element::all(std::string_view tag,
                                         std::string_view css_class) const {
  std::vector<const Element*> found;
  collect(*this, tag, css_class, found);
  return found;
}

const Element* Element::first(std::string_view tag,
                              std::string_view css_class) const {
  const std::vector<const Element*> found = all(tag, css_class);
  return found.empty() ? nullptr : found.front();
}

Element parse_markup(std::string_view markup) { return Parser(markup).parse(); }

std::map<std::string, std::string> Table::by_heading(std::size_t row) const {
  std::map<std::string, std::string> cells;
  // Stops at the shorter of headings and cells, so a short row leaves its last headings out of the
  // map. When there are headings, at() throws for a row that does not exist, which makes the
  // unchecked rows[row] below valid.
  for (std::size_t i = 0; i < headings.size() && i < rows.at(row).size(); ++i) {
    cells[headings[i]] = rows[row][i];
  }
  return cells;
}

const Element* Table::cell(std::size_t row, const std::string& heading) const {
  std::size_t column = 0;
  while (column < headings.size() && headings[column] != heading) ++column;
  std::size_t seen = 0;
  for (const Element& child : row_elements.at(row)->children) {
    // Only cells are counted, so white space between them, which the parser keeps as text runs,
    // does not shift the column.
    if (child.tag != "th" && child.tag != "td") continue;
    if (seen++ == column) return &child;
  }
  return nullptr;
}

Table read_table(const Element& table) {
  Table read;
  if (const Element* head = table.first("thead")) {
    const std::vector<const Element*> head_rows = head->all("tr");
    if (!head_rows.empty()) {
      // With several head rows the last one gives the headings; without a thead they stay empty.
      for (const Element& cell : head_rows.back()->children) {
        if (cell.tag == "th" || cell.tag == "td") {
          read.headings.push_back(cell.text_content());
        }
      }
    }
  }
  if (const Element* body = table.first("tbody")) {
    for (const Element* row : body->all("tr")) {
      std::vector<std::string> cells;
      for (const Element& cell : row->children) {
        if (cell.tag == "th" || cell.tag == "td") {
          cells.push_back(cell.text_content());
        }
      }
      // Both vectors grow together, so one index names the same row in each. The second holds
      // pointers into the parsed tree, which must live as long as cell() is used.
      read.rows.push_back(std::move(cells));
      read.row_elements.push_back(row);
    }
  }
  return read;
}

}  // namespace league::test
