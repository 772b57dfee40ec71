// File, button and field commands (codes 28 to 48).
#include "interpreter/Interpreter.h"

namespace qm {

void Interpreter::Execute_28to48(uint16_t code, List list, const std::string& location) {
  (void)code;
  (void)list;
  (void)location;
}

bool Interpreter::FileNumFn(uint32_t id, uint32_t argument, double& out) {
  (void)id;
  (void)argument;
  (void)out;
  return false;
}

bool Interpreter::FileStrFn(uint32_t id, uint32_t argument, std::string& out) {
  (void)id;
  (void)argument;
  (void)out;
  return false;
}

}  // namespace qm
