#include "private_server.h"

#include <stdlib.h>

#include "tool_process.h"

namespace veldrano::test_support {

PrivateServer::PrivateServer(const std::vector<std::string>& serverOptions) {
  char dir[] = "/tmp/veldrano-server-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    problem_ = "cannot make a directory under /tmp";
    return;
  }
  // The script takes over the empty directory: it removes and makes it anew.
  dir_ = dir;
  std::vector<std::string> args = {"start", dir_};
  if (!serverOptions.empty()) {
    args.push_back("--");
    args.insert(args.end(), serverOptions.begin(), serverOptions.end());
  }
  const ToolRun run = RunTool(VELDRANO_TEST_SERVER_SCRIPT, args);
  started_ = run.exitCode == 0;
  if (!started_) {
    problem_ = "test-server start " + dir_ + " failed: " + run.err;
  }
}

PrivateServer::~PrivateServer() {
  if (!dir_.empty()) {
    RunTool(VELDRANO_TEST_SERVER_SCRIPT, {"stop", dir_});
  }
}

}  // namespace veldrano::test_support
