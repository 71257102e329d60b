#pragma once
// Interface texts by key, from a language file among the resources ("Languages/local_en").
//
// A language file is a list of entries of three lines each:
//   msgid "KEY"
//   msgstr "TEXT"
//   (one more line, usually empty, that completes the entry)
// Nothing inside the quotes is unescaped. An entry is stored only when the line after its msgstr
// line exists, so the file must end with a line after its last msgstr line.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/behaviour.h"

using TextTable = std::map<std::string, std::string, std::less<>>;

// Holds the text table and loads it. One instance at a time, on an object named "_LNG" that is
// created when needed.
class TextManager : public engine::Behaviour {
 public:
  // The current instance; null while none exists.
  static inline TextManager* instance = nullptr;
  // Key to text. Absent until the first successful load; survives scene changes.
  static inline std::optional<TextTable> textTable;

  // Loads "Languages/" + filename. No filename drops the table. True when a file was read; a
  // missing file leaves the table as it was.
  static bool LoadLanguage(engine::World& world, const std::optional<std::string>& filename);
  // Loads lang, or "local_en" when lang cannot be read.
  void SetLanguage(std::string lang);
  // The text for key; the key itself when there is no table, no such key or an empty text.
  static std::string GetText(std::string_view key);
  // The instance, created (on a new object "_LNG") when missing.
  static TextManager& GetInstance(engine::World& world);

  // Builds a table from language-file text (the loader's line rules).
  static TextTable parse(std::string_view text, std::string_view file_for_errors = {});

  void on_create() override;
  void on_destroy() override;
};

// Shows the text of STRING in the text widget on the same object, at every activation.
class tx_LOC : public engine::Behaviour {
 public:
  std::string STRING;  // the key

  void on_activate() override;
};
