#ifndef VORKELL_TEST_EXPOSITIONCHECK_H
#define VORKELL_TEST_EXPOSITIONCHECK_H

#include "support/readers.h"

#include <string>

namespace vk {

// Reads text as an exporter's body and checks what the reader promises
// whatever the text: every limit held, names of the format's characters,
// and every sample found again by its name.
void checkExposition(const std::string &text, Verdict &v);

} // namespace vk

#endif
