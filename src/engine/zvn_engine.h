// zvn_engine: the input session engine. It owns the typing session
// (ImeSession and its keys, actions and events), the configuration (Config,
// its JSON reading, patching and writing), the application profiles with
// their built-in table and id rules, the configuration enumerations, the
// four port interfaces through which a session reaches its host, and the
// word-list dictionary (module testing).
#pragma once

#include "ports.h"
#include "session.h"
#include "testing.h"
