// Leaks one object of ours on purpose. Run under the sanitizers with the project's suppressions,
// it must still be reported: the suppressions name libraries we do not own, never our code.

#include <cstdint>

#include "platform/scene/text_field.h"

int main() {
  auto* field = new lumisa::platform::TextField("leaked");
  field->set_text("never freed");
  // Lose the only pointer, so that LeakSanitizer finds no reference to the object.
  volatile uintptr_t hidden = reinterpret_cast<uintptr_t>(field) ^ 0x5a5a5a5a;
  (void)hidden;
  field = nullptr;
  return 0;
}
