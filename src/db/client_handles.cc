#include "db/client_handles.h"

namespace veldrano {

ClientLibrary::ClientLibrary() : ok_(mysql_library_init(0, nullptr, nullptr) == 0) {}

ClientLibrary::~ClientLibrary() {
  mysql_library_end();
}

}  // namespace veldrano
