// zvn_engine: the input session engine. It owns the configuration (Config,
// its JSON reading, patching and writing), the application profiles with
// their built-in table and id rules, the configuration enumerations, the
// four port interfaces through which a session reaches its host, and the
// word-list dictionary (module testing).
#pragma once

#include "ports.h"
#include "testing.h"
