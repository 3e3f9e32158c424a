// zvn_adapter: between the engine and a host. It owns the position
// arithmetic on host texts (surrounding) and the planning of how an action
// is applied against the field's real text (plan).
#pragma once

#include "plan.h"
#include "surrounding.h"
