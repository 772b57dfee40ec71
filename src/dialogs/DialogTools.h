#pragma once
// The dialog tools are platform code (platform/DialogTools.h); this name stays until the last
// shell file that includes it is moved over.
#include "platform/DialogTools.h"
