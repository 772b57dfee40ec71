/*
 * Generates a KSyntaxHighlighting language definition as an XML string. Five WordList objects
 * collect keywords from the language tables, along with a few extra declaration words. Each list
 * drops duplicates regardless of letter case and writes itself as a sorted <list> element. A fixed
 * block then follows: contexts for comments, quoted text and multi-line TEXT blocks, rules that
 * refer to the lists by name, and the style for each attribute. Words come only from the tables,
 * so a command or function added there appears here without further edits.
 */
#include "authoring/SyntaxDefinition.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "authoring/Diagnostics.h"
#include "authoring/Language.h"

namespace qm::authoring {

namespace {

// Words once each (letter case ignored, the first spelling kept), sorted.
class WordList {
 public:
  // The duplicate check uses a key with the ASCII letters upper-cased, while the stored word keeps
  // its first spelling. For example, add("End") then add("END") keeps only "End", since both map
  // to the key "END".
  void add(std::string_view w) {
    std::string key(w);
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (keys_.insert(key).second) words_.emplace_back(w);
  }
  template <typename Range>
  void addAll(const Range& words) {
    for (const auto& w : words) add(w);
  }
  // Sorting uses plain byte order on the stored spellings, so upper-case words come before
  // lower-case ones.
  std::string xml(const char* name) const {
    std::vector<std::string> sorted = words_;
    std::sort(sorted.begin(), sorted.end());
    std::string out = std::string("    <list name=\"") + name + "\">\n";
    for (const std::string& w : sorted) out += "      <item>" + w + "</item>\n";
    return out + "    </list>\n";
  }

 private:
  // keys_ holds the upper-cased forms used only to find duplicates. words_ holds each accepted
  // word as first spelled, in insertion order, until xml sorts a copy.
  std::set<std::string> keys_;
  std::vector<std::string> words_;
};

}  // namespace

std::string kateSyntaxDefinition() {
  // Duplicates are removed within each list only, so a word found in two tables can appear in two
  // lists.
  WordList statements, declarations, commands, functions, names;
  statements.addAll(reservedWords());
  declarations.addAll(topLevelWords());
  declarations.addAll(settingWords());
  declarations.addAll(cardItemWords());
  declarations.addAll(buttonWords());
  declarations.addAll(clickAreaWords());
  declarations.addAll(otherDeclarationWords());
  // These declaration words are not in any of the tables above, so they are added by hand.
  declarations.addAll(std::vector<std::string_view>{"INVERT", "ONDOWN", "DO", "END"});
  commands.addAll(commandNames());
  functions.addAll(functionNames(false));
  functions.addAll(functionNames(true));
  names.addAll(eventNames(false));
  names.addAll(eventNames(true));
  // Menu action and paint mode names share the names list with event names and get the same
  // highlighting.
  for (const NamedValue& v : menuActions()) names.add(v.name);
  for (const NamedValue& v : paintModes()) names.add(v.name);

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE language>\n"
      "<!-- The Quillmark game language (docs/authoring.md), written by qmc from the player's\n"
      "     tables (its kate-syntax option). Install it into\n"
      "     ~/.local/share/org.kde.syntax-highlighting/syntax/ for Kate, KWrite and Qt Creator. -->\n"
      "<language name=\"Quillmark Game\" section=\"Scripts\" version=\"1\" kateversion=\"5.0\"\n"
      "          extensions=\"*.qms\" casesensitive=\"0\" license=\"MIT\">\n"
      "  <highlighting>\n";
  // The names passed here must match the String of the keyword rules below; a mismatch leaves that
  // list unused.
  out += statements.xml("statements");
  out += declarations.xml("declarations");
  out += commands.xml("commands");
  out += functions.xml("functions");
  out += names.xml("names");
  // Rules in a context are tried in order. A ' or a line starting with REM comments out the rest
  // of the line, a double quote opens text with backslash escapes until the closing quote or the
  // line end, and a line holding only TEXT (or TEXT RTF) opens a block until a line holding only
  // END TEXT. The '#' and &H patterns come before Float and Int so those values are not split into
  // a plain number. weakDeliminator lets '$' stay part of a keyword.
  out +=
      "    <contexts>\n"
      "      <context name=\"Normal\" attribute=\"Normal Text\" lineEndContext=\"#stay\">\n"
      "        <DetectChar char=\"'\" attribute=\"Comment\" context=\"Comment\"/>\n"
      "        <RegExpr String=\"^\\s*REM\\b\" insensitive=\"true\" attribute=\"Comment\" "
      "context=\"Comment\"/>\n"
      "        <DetectChar char=\"&quot;\" attribute=\"Text\" context=\"Text\"/>\n"
      "        <RegExpr String=\"^\\s*TEXT(\\s+RTF)?\\s*$\" insensitive=\"true\" "
      "attribute=\"Declaration\" context=\"Block\"/>\n"
      "        <keyword String=\"statements\" attribute=\"Statement\" context=\"#stay\"/>\n"
      "        <keyword String=\"declarations\" attribute=\"Declaration\" context=\"#stay\"/>\n"
      "        <keyword String=\"commands\" attribute=\"Command\" context=\"#stay\"/>\n"
      "        <keyword String=\"functions\" attribute=\"Function\" context=\"#stay\"/>\n"
      "        <keyword String=\"names\" attribute=\"Name\" context=\"#stay\"/>\n"
      "        <RegExpr String=\"#(inf|nan(\\(&amp;H[0-9A-Fa-f]+\\))?|&amp;H[0-9A-Fa-f]+|[0-9]+)\" "
      "insensitive=\"true\" attribute=\"Explicit\" context=\"#stay\"/>\n"
      "        <RegExpr String=\"&amp;H[0-9A-Fa-f]+\" insensitive=\"true\" attribute=\"Number\" "
      "context=\"#stay\"/>\n"
      "        <Float attribute=\"Number\" context=\"#stay\"/>\n"
      "        <Int attribute=\"Number\" context=\"#stay\"/>\n"
      "        <RegExpr String=\"[A-Za-z_][A-Za-z0-9_]*\\$\" attribute=\"Text Variable\" "
      "context=\"#stay\"/>\n"
      "      </context>\n"
      "      <context name=\"Comment\" attribute=\"Comment\" lineEndContext=\"#pop\"/>\n"
      "      <context name=\"Text\" attribute=\"Text\" lineEndContext=\"#pop\">\n"
      "        <RegExpr String=\"\\\\(x[0-9A-Fa-f]{2}|.)\" attribute=\"Escape\" "
      "context=\"#stay\"/>\n"
      "        <DetectChar char=\"&quot;\" attribute=\"Text\" context=\"#pop\"/>\n"
      "      </context>\n"
      "      <context name=\"Block\" attribute=\"Card Text\" lineEndContext=\"#stay\">\n"
      "        <RegExpr String=\"^\\s*END\\s+TEXT\\s*$\" insensitive=\"true\" "
      "attribute=\"Declaration\" context=\"#pop\"/>\n"
      "      </context>\n"
      "    </contexts>\n"
      "    <itemDatas>\n"
      "      <itemData name=\"Normal Text\" defStyleNum=\"dsNormal\"/>\n"
      "      <itemData name=\"Statement\" defStyleNum=\"dsControlFlow\"/>\n"
      "      <itemData name=\"Declaration\" defStyleNum=\"dsKeyword\"/>\n"
      "      <itemData name=\"Command\" defStyleNum=\"dsFunction\"/>\n"
      "      <itemData name=\"Function\" defStyleNum=\"dsBuiltIn\"/>\n"
      "      <itemData name=\"Name\" defStyleNum=\"dsAttribute\"/>\n"
      "      <itemData name=\"Text Variable\" defStyleNum=\"dsVariable\"/>\n"
      "      <itemData name=\"Comment\" defStyleNum=\"dsComment\"/>\n"
      "      <itemData name=\"Text\" defStyleNum=\"dsString\"/>\n"
      "      <itemData name=\"Escape\" defStyleNum=\"dsSpecialChar\"/>\n"
      "      <itemData name=\"Card Text\" defStyleNum=\"dsVerbatimString\"/>\n"
      "      <itemData name=\"Number\" defStyleNum=\"dsDecVal\"/>\n"
      "      <itemData name=\"Explicit\" defStyleNum=\"dsAlert\"/>\n"
      "    </itemDatas>\n"
      "  </highlighting>\n"
      "  <general>\n"
      "    <comments>\n"
      "      <comment name=\"singleLine\" start=\"'\"/>\n"
      "    </comments>\n"
      "    <keywords casesensitive=\"0\" weakDeliminator=\"$\"/>\n"
      "  </general>\n"
      "</language>\n";
  return out;
}

}  // namespace qm::authoring
