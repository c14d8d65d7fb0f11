#pragma once
// The config tests' helpers: the shared scoped environment change and scratch folder, and
// a configuration made by changing the defaults.

#include "config/config.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace kv::config::testing {

using testsupport::ScopedEnv;
using testsupport::utf8;
using TempDir = testsupport::ScratchDir;

// The default configuration with what `change` sets.
inline AppConfig with(void (*change)(AppConfig&)) {
    AppConfig c;
    change(c);
    return c;
}

}  // namespace kv::config::testing
