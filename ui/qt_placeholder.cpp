// Placeholder translation unit until the Qt toolkit binding lands.
namespace duovex {
int QtBindingVersion() { return 1; }
}  // namespace duovex
