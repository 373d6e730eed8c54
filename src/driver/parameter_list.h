// The statement's parameters, in command-line order.
//
// A ParameterList holds its own copies of the command-line arguments that are
// parameters (options such as "/D" are not). Parameter n (counted from 1) is
// entry n - 1; it takes the place of placeholder $parm<nn> in the statement.
// An empty list and a list never added to read the same.
#ifndef VELDRANO_DRIVER_PARAMETER_LIST_H_
#define VELDRANO_DRIVER_PARAMETER_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace veldrano {

using ParameterList = std::vector<std::string>;

// Appends a copy of `text` as the next parameter. Returns 1 when added.
int AddParameter(ParameterList* list, std::string_view text);

// Releases every parameter and the list's storage. Always returns 0.
int FreeParameterList(ParameterList* list);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_PARAMETER_LIST_H_
