#include "core/localisation.h"

#include <set>
#include <vector>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui.h"

namespace {

constexpr std::string_view kMsgid = "msgid \"";    // 7 characters
constexpr std::string_view kMsgstr = "msgstr \"";  // 8 characters
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Lines end with "\n", "\r" or "\r\n"; a final terminator does not start another line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    out.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// The rest of the line after its prefix, without its last character (the closing quote).
std::string cut(std::string_view line, size_t prefix) {
  std::string_view rest = line.substr(prefix);
  if (!rest.empty()) rest.remove_suffix(1);
  return std::string(rest);
}

}  // namespace

// ---- TextManager -----------------------------------------------------------------------------

TextTable TextManager::parse(std::string_view text, std::string_view file) {
  TextTable table;
  std::string K, PK, PV;  // last key, key waiting for its entry, text waiting to be stored
  // Some editors start a UTF-8 file with a byte-order mark; it would hide the first msgid line.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  for (std::string_view line : split_lines(text)) {
    if (line.starts_with(kMsgid)) {
      K = PK = cut(line, kMsgid.size());
      continue;
    }
    // Lines before the first key have nothing to belong to.
    if (K.empty()) continue;
    if (line.starts_with(kMsgstr)) {
      PV = cut(line, kMsgstr.size());
    } else if (!PK.empty() && !PV.empty()) {
      if (table.contains(PK))
        engine::log_warning(std::string(file) + ": the key \"" + PK + "\" appears twice; the later text is used");
      table[PK] = PV;
      PK.clear();
      PV.clear();
    } else if (!PV.empty()) {
      PV += '\n';
      PV += line;
      table[K] = PV;
    } else {
      table[K] = std::string(line);
      PV = std::string(line);
    }
  }
  return table;
}

bool TextManager::LoadLanguage(engine::World& world, const std::optional<std::string>& filename) {
  GetInstance(world);
  if (!filename) {
    textTable.reset();
    return false;
  }
  std::string resource = "Languages/" + *filename;
  std::optional<std::string> text = world.assets().read_text(resource, {"", ".txt"});
  if (!text) {
    engine::log_warning("no language file \"" + resource + "\"");
    return false;
  }
  textTable = parse(*text, resource);

  // Every text on screen is looked up again: re-activating the label's parent re-runs tx_LOC
  // together with whatever its panel builds on activation. A parent holding several labels is
  // shown again once; a label at the top of the tree is shown again itself.
  std::vector<engine::ObjRef> shown;
  std::set<engine::GameObject*> seen;
  for (tx_LOC* t : world.all_of<tx_LOC>()) {
    engine::GameObject* target = t->object().parent() ? t->object().parent() : &t->object();
    if (seen.insert(target).second) shown.emplace_back(target);
  }
  for (auto& ref : shown) {
    engine::GameObject* o = ref.get();
    if (!o || !o->active()) continue;  // an earlier re-activation may have changed it
    o->set_active(false);
    o->set_active(true);
  }
  return true;
}

void TextManager::SetLanguage(std::string lang) {
  if (!LoadLanguage(world(), lang)) LoadLanguage(world(), std::string("local_en"));
}

std::string TextManager::GetText(std::string_view key) {
  if (textTable) {
    auto it = textTable->find(key);
    if (it != textTable->end() && !it->second.empty()) return it->second;
  }
  return std::string(key);
}

TextManager& TextManager::GetInstance(engine::World& world) {
  if (instance && &instance->world() == &world && !instance->object().destroyed()) return *instance;
  engine::GameObject* o = world.create("_LNG");
  TextManager* t = o->add<TextManager>();
  instance = t;
  return *t;
}

void TextManager::on_create() { instance = this; }

void TextManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

// ---- tx_LOC ----------------------------------------------------------------------------------

void tx_LOC::on_activate() {
  auto* label = object().get<engine::UiText>();
  if (!label) {
    engine::log_warning("tx_LOC on \"" + object().name() + "\" has no text widget to show \"" + STRING + "\" in");
    return;
  }
  label->text = TextManager::GetText(STRING);
}

// ---- registration ----------------------------------------------------------------------------

SALVO_CLASS(TextManager) {
  c.op("SetLanguage", &TextManager::SetLanguage);
  // The two class-level fields have no text form of their own: print shows what they hold.
  c.static_field("instance", &TextManager::instance,
                 [] { return TextManager::instance ? TextManager::instance->object().name() : std::string("null"); });
  c.static_field("textTable", &TextManager::textTable, [] {
    return TextManager::textTable ? std::to_string(TextManager::textTable->size()) + " entries" : std::string("absent");
  });
}

SALVO_CLASS(tx_LOC) { c.field("STRING", &tx_LOC::STRING); }
