#pragma once

#include "macro/MacroKey.h"

#include <string>
#include <string_view>

namespace zelkor9 {

// The line of an action in a macro's action list: "50ms" for a delay, "Move Left 5",
// "Move Right 0", "Move Up 3", "Move Down 3", "Wheel Up 1", "Wheel Down 1" for the pointer
// and wheel, the virtual-key name of b0 for keys and mouse buttons.
std::u16string MacroActionText(MacroAction action);

// The icon in front of that line, relative to the program's data folder:
// "skins/macro_time.png" for a delay, "skins/macro_up.png" for a release (b1 of 0x80 or
// more), "skins/macro_down.png" for everything else.
std::string_view MacroActionIcon(MacroAction action);

} // namespace zelkor9
