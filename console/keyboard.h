#pragma once
// The keyboard as the common end of the program needs it.

namespace zepra {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Throws away every key typed and not yet read.
  virtual void discardTypeahead() = 0;
  // Waits for one key press; the key is not shown. A break pressed meanwhile
  // does nothing.
  virtual void waitForKey() = 0;
};

// No keyboard at all (redirected input with no terminal): nothing to wait for.
class NoKeyboard final : public Keyboard {
 public:
  void discardTypeahead() override {}
  void waitForKey() override {}
};

}  // namespace zepra
