// Small shared routines of the shell: the power-of-two rounding of texture
// and buffer sizes, the legacy "#"-as-newline text rule of old games'
// dialog texts, and the stub that answers false for services this platform
// does not offer. Pure functions on caller-owned data; any thread.
#pragma once

#include <cstdint>

// The smallest power of two not below n; 0 for 0 and for n above 2^63.
uint64_t NextPowerOfTwo(uint64_t n);

// Legacy games (header major version below 2): rewrites text in place, every
// "#" becoming a line feed except that "\#" becomes "#". Answers the code
// points of the text afterwards; with legacy false the text is untouched.
int32_t Text_ConvertLegacyNewlines(char* text, bool legacy);

// The shared answer of a service this platform does not offer.
bool ReturnFalse();
