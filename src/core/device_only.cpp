/*
 * Switches its object off at creation unless the host is a device or, with or_pictures set, a
 * pictures folder is named.
 */
#include "core/device_only.h"

#include "engine/host.h"
#include "engine/registry.h"
#include "engine/world.h"

void device_only::on_create() {
  if (world().host().on_device() || (or_pictures && !world().pictures_folder().empty())) return;
  object().set_active(false);
}

SALVO_CLASS(device_only) { c.field("or_pictures", &device_only::or_pictures); }
