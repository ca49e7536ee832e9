// Keeps the module (DLL or shared object) that holds our code loaded while a
// thread of ours may still run in it.
//
// A host may unload a plug-in library while instances are still open. On
// Windows the library's static destructors then run inside the loader lock,
// where joining a thread never ends: the thread needs that lock to exit. A
// thread that holds its module therefore keeps the library from being
// unloaded at all until the thread has been joined outside the loader (see
// IntervalTimer). On Linux the loader runs destructors without a lock a
// thread's exit needs, so a static destructor may join; no hold is taken there.
#pragma once

namespace vemo::os {

class ModuleHold {
 public:
  ModuleHold() = default;
  // A hold on the module that contains this code (empty on Linux, or when
  // the module cannot be found).
  static ModuleHold ofThisCode();

  // Releases the hold. Never let the last hold go on a thread that runs in
  // the module: the module's code would vanish under it (use abandon()).
  ~ModuleHold();
  ModuleHold(ModuleHold&& other) noexcept : module_(other.module_) { other.module_ = nullptr; }
  ModuleHold& operator=(ModuleHold&& other) noexcept;
  ModuleHold(const ModuleHold&) = delete;
  ModuleHold& operator=(const ModuleHold&) = delete;

  bool holds() const { return module_ != nullptr; }
  // Lets the hold go without releasing it: the module stays loaded until the
  // process ends.
  void abandon() { module_ = nullptr; }

 private:
  explicit ModuleHold(void* module) : module_(module) {}
  void release();

  void* module_ = nullptr;
};

}  // namespace vemo::os
