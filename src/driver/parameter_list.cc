#include "driver/parameter_list.h"

namespace veldrano {

int AddParameter(ParameterList* list, std::string_view text) {
  list->emplace_back(text);
  return 1;
}

int FreeParameterList(ParameterList* list) {
  ParameterList().swap(*list);
  return 0;
}

}  // namespace veldrano
