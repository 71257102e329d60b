#include "core/device_only.h"

#include "engine/host.h"
#include "engine/registry.h"

void device_only::on_create() {
  if (!world().host().on_device()) object().set_active(false);
}

SALVO_CLASS(device_only) {}
