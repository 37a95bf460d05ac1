// The editor's keys as the README and the manual pages name them, against
// the editor's key table.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/line_editor.h"

namespace zepra {
namespace {

// A file that cannot be opened gives an empty string and no error. The tests rely on this to skip
// themselves where the source tree is absent.
std::string readSource(const std::string& path) {
  std::ifstream file(std::string(ZEPRA_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The lines from the first that starts with `head` to the next that starts
// with `next`.
std::vector<std::string> section(const std::string& text, const std::string& head,
                                 const std::string& next) {
  std::vector<std::string> result;
  bool inside = false;
  for (const std::string& line : lines(text)) {
    // The end is tested before the start, and only once inside. A heading such as ".SH EDITING
    // KEYS" also starts with the end mark ".SH", so in the other order the section would stop at
    // its own heading.
    if (inside && line.starts_with(next)) break;
    if (line.starts_with(head)) inside = true;
    if (inside) result.push_back(line);
  }
  return result;
}

// Cuts at comma plus blank, so a comma without a blank stays in its name. For "Left, Ctrl+S" the
// first cut is at 4 and the next name starts at 6. No further separator is found, so the end, 12,
// serves as the cut, and 14 ends the loop. Empty names are dropped, and an empty string gives an
// empty list.
std::vector<std::string> split(const std::string& names) {
  std::vector<std::string> result;
  std::size_t from = 0;
  while (from <= names.size()) {
    const std::size_t comma = std::min(names.find(", ", from), names.size());
    if (comma > from) result.push_back(names.substr(from, comma - from));
    from = comma + 2;
  }
  return result;
}

// A troff line of .B or .BR with its arguments, as it prints.
std::string printed(const std::string& line) {
  // .BR sets its arguments in alternating fonts with nothing between them, while .B puts a blank
  // between them. So .BR Left ", " Ctrl+\e prints as "Left, Ctrl+\", its separator coming from the
  // quoted argument.
  const bool alternating = line.starts_with(".BR ");
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (std::size_t i = line.find(' ') + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      // A quote only switches the mode and is not copied. Marking the word as begun keeps an empty
      // quoted argument as a word of its own.
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  std::string text;
  for (const std::string& w : words) {
    if (!alternating && !text.empty()) text += ' ';
    text += w;
  }
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"\\e", "\\"}, {"\\(ha", "^"}, {"\\~", " "}, {"\\fR", ""}, {"\\fP", ""}}) {
    // Searching again from the start comes to an end because each replacement is shorter than the
    // escape it replaces.
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<std::string> tableNames() {
  std::vector<std::string> names;
  for (const EditorKey& row : kEditorKeys) {
    for (const std::string& name : split(std::string(row.names))) names.push_back(name);
  }
  return names;
}

// The result points into the key table itself, or is null for a name that no row has.
const EditorKey* rowNamed(const std::string& name) {
  for (const EditorKey& row : kEditorKeys) {
    for (const std::string& n : split(std::string(row.names))) {
      if (n == name) return &row;
    }
  }
  return nullptr;
}

// The first name of the first row of each action, the keys a summary names.
std::vector<std::string> actionNames() {
  std::vector<std::string> names;
  std::set<EditAction> seen;
  for (const EditorKey& row : kEditorKeys) {
    // The insertion succeeds only for an action not seen before, so later rows with the same
    // action add no name.
    if (row.action != EditAction::none && seen.insert(row.action).second) {
      names.push_back(split(std::string(row.names)).front());
    }
  }
  return names;
}

// Finds the name only where no letter or plus sign touches it. "Left" is not found in "Ctrl+Left",
// because a plus stands before it, but it is found in "Ctrl+Left, Left" at the second place. That
// is why a rejected match moves the search on by one character instead of ending it.
bool namesKey(const std::string& text, const std::string& name) {
  const auto isNamePart = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '+';
  };
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if ((at == 0 || !isNamePart(text[at - 1])) && (after == text.size() || !isNamePart(text[after]))) {
      return true;
    }
  }
  return false;
}

TEST(EditorKeysDocs, TheManualListsTheTableInItsOrder) {
  const std::string page = readSource("man/zepra.1");
  if (page.empty()) GTEST_SKIP() << "no source tree here";
  const std::vector<std::string> keys = section(page, ".SH EDITING KEYS", ".SH");
  ASSERT_FALSE(keys.empty());
  std::vector<std::string> listed;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i] != ".TP") continue;
    std::string head = keys[++i];
    // A backslash at the end of a line continues it on the next one, so the pieces are joined
    // before the names are split.
    while (head.ends_with("\\") && i + 1 < keys.size()) {
      head.pop_back();
      head += keys[++i];
    }
    std::string body;
    // The description runs to the next entry or paragraph. Each line gets a blank after it, so a
    // phrase broken across two lines is still found.
    for (std::size_t j = i + 1; j < keys.size() && keys[j] != ".TP" && keys[j] != ".PP"; ++j) {
      body += keys[j] + " ";
    }
    const std::vector<std::string> names = split(printed(head));
    ASSERT_FALSE(names.empty()) << head;
    for (const std::string& name : names) {
      listed.push_back(name);
      const EditorKey* row = rowNamed(name);
      ASSERT_NE(row, nullptr) << name;
      // The page words this effect in two ways, and either counts. The comparison works in both
      // directions: a description that claims the effect for a key without it fails too.
      const bool off = body.find("(off)") != std::string::npos ||
                       body.find("switch insert mode off") != std::string::npos;
      EXPECT_EQ(off, row->insertOff) << name << ": " << body;
      EXPECT_EQ(body.find("ring the bell") != std::string::npos, row->rings) << name;
    }
  }
  // Comparing whole lists also catches a missing name, a repeated one and a changed order, which
  // the lookups by name above would let pass.
  EXPECT_EQ(listed, tableNames());
}

TEST(EditorKeysDocs, TheReadmeNamesEveryActionByTheTablesNames) {
  const std::string readme = readSource("README.md");
  if (readme.empty()) GTEST_SKIP() << "no source tree here";
  const std::vector<std::string> keys = section(readme, "## Keys", "The PC keys");
  ASSERT_FALSE(keys.empty());
  std::string named;
  for (const std::string& line : keys) {
    if (!line.starts_with("| ") || line.starts_with("| Key ")) continue;
    // Takes the first cell of the row. In "| Enter | ends |" the closing " |" is found at 7, and 7
    // - 2 = 5 characters from column 2 give "Enter".
    std::string cell = line.substr(2, line.find(" |", 2) - 2);
    for (std::size_t at; (at = cell.find("\\\\")) != std::string::npos;) cell.erase(at, 1);
    // "Left, Right (Ctrl+], Ctrl+\\)": names apart by commas and brackets.
    for (char& c : cell) {
      if (c == '(' || c == ')') c = ',';
    }
    std::istringstream parts(cell);
    for (std::string name; std::getline(parts, name, ',');) {
      // A piece made only of blanks becomes empty here, and the second trim then erases from 0,
      // because npos + 1 wraps to 0.
      name.erase(0, name.find_first_not_of(' '));
      name.erase(name.find_last_not_of(' ') + 1);
      if (name.empty()) continue;
      EXPECT_NE(rowNamed(name), nullptr) << name;
      // The separator keeps neighbouring names from running together, so the whole-name search
      // below can tell them apart.
      named += name + ", ";
    }
  }
  // One name for each action is enough here; the table's other names for it may be absent from the
  // README.
  for (const std::string& name : actionNames()) EXPECT_TRUE(namesKey(named, name)) << name;
}

TEST(EditorKeysDocs, TheRussianManualNamesEveryAction) {
  const std::string page = readSource("man/zepra-ru.1");
  if (page.empty()) GTEST_SKIP() << "no source tree here";
  std::string keys;
  // The line end keeps the last word of one line from joining the first of the next.
  for (const std::string& line : section(page, ".SH KEYS", ".SH")) keys += line + "\n";
  ASSERT_FALSE(keys.empty());
  for (const std::string& name : actionNames()) EXPECT_TRUE(namesKey(keys, name)) << name;
}

}  // namespace
}  // namespace zepra
