#pragma once

#include <cstdint>

namespace zelkor9 {

// The virtual-key code of a key press given its X key symbol (GDK key value) and its Linux
// input key code (GDK hardware key code - 8); 0 when the key has none. Named keys come from
// the key symbol; letters, digits and punctuation keys are identified by position when the
// layout's symbol does not name them (a Cyrillic letter still gives the code of the Latin
// key at its place, as window messages do).
unsigned VirtualKeyFromKeysym(uint32_t keysym, uint32_t linuxKeyCode);

// The virtual-key code of the key that types `ch` on a US layout; 0 when none does.
unsigned VirtualKeyForChar(char32_t ch);

} // namespace zelkor9
