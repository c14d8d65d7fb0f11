#pragma once
// The config tests' helpers: the shared scoped environment change and scratch folder.

#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace kv::config::testing {

using testsupport::ScopedEnv;
using testsupport::utf8;
using TempDir = testsupport::ScratchDir;

}  // namespace kv::config::testing
