#pragma once
// The register tests' includes: the shared window driver and the register window kit.
#include "common/windowdriver.h"
#include "base/ui/registerwindow.h"
