/*
 * Removes the stored firing record of every listed gun once the player confirms. Asking shows the
 * dialog, and both answers close it through the same method; a yes first removes the keys, saves
 * the store and bumps the readout's change counter.
 */
#include "firing/reset_records.h"

#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "firing/gun_record.h"
#include "shared/state.h"

void _resetRecords::on_activate() {
  if (engine::GameObject* dialog = confirm.get()) {
    dialog->set_active(false);
    if (auto* modal = dialog->get<engine::UiModal>()) modal->on_back = [this] { keep(); };
  }
}

void _resetRecords::ask() {
  if (engine::GameObject* dialog = confirm.get()) dialog->set_active(true);
}

void _resetRecords::keep() {
  if (engine::GameObject* dialog = confirm.get()) dialog->set_active(false);
}

void _resetRecords::clear() {
  engine::SettingsStore& store = world().store();
  for (const auto& row : shared::main_init::oruzja_podaci) {
    // The first entry is the name the keys are built from. An empty row has none, and indexing it
    // would read out of bounds.
    if (row.empty()) continue;
    for (const std::string& key : {settings::stat_rounds(row[0]), settings::stat_bursts(row[0]),
                                   settings::stat_longest(row[0]), settings::stat_rpm(row[0])})
      store.remove(key);
  }
  if (!store.save()) engine::log_warning("the cleared records could not be saved; they are cleared for this run");
  engine::log_info("every gun's record cleared");
  // Without this an active readout would keep its old text, since it redraws only when something
  // it compares has changed.
  ++gun_record::changes;
  keep();
}

SALVO_CLASS(_resetRecords) {
  c.field("confirm", &_resetRecords::confirm);
  c.op("ask", &_resetRecords::ask);
  c.op("clear", &_resetRecords::clear);
  c.op("keep", &_resetRecords::keep);
}
