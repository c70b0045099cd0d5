// The C-locale number texts moved down to the kernel (engine/core/c_locale.h)
// so that the script object runtime formats and parses with them too; this
// header keeps the file layer's include path working. Any thread.
#pragma once

#include "engine/core/c_locale.h"
