#include "galera_cluster.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "tool_process.h"

namespace veldrano::test_support {
namespace {

// The "NAME PORT" lines of a node's ports file.
std::map<std::string, unsigned int> ReadPorts(const std::string& path) {
  std::map<std::string, unsigned int> ports;
  std::ifstream file(path);
  std::string name;
  unsigned int port = 0;
  while (file >> name >> port) {
    if (port > 0 && port <= 65535)
      ports[name] = port;
  }
  return ports;
}

}  // namespace

std::optional<GaleraCluster> GaleraCluster::At(const std::string& dir) {
  GaleraCluster cluster;
  cluster.dir_ = dir;
  for (int number = 1; number <= kClusterNodes; ++number) {
    const std::string nodeDir = dir + "/node" + std::to_string(number);
    std::map<std::string, unsigned int> ports = ReadPorts(nodeDir + "/ports");
    for (const char* name : {"sql", "gcomm", "ist", "sst"}) {
      if (!ports.contains(name))
        return std::nullopt;
    }
    cluster.nodes_[number - 1] = GaleraNode{number,       ports["sql"], ports["gcomm"],
                                            ports["ist"], ports["sst"], nodeDir + "/mysqld.sock"};
  }
  cluster.balancerPort_ = ReadPorts(dir + "/balancer/port")["sql"];
  return cluster;
}

std::optional<GaleraCluster> GaleraCluster::Find() {
  const char* dir = std::getenv("VELDRANO_GALERA_CLUSTER_DIR");
  if (dir == nullptr || *dir == '\0')
    return std::nullopt;
  return At(dir);
}

std::optional<NodeState> GaleraCluster::State(int number) const {
  TestClient admin(node(number).socket);
  if (admin.Connect(kAdminUser, "", "") != 0)
    return std::nullopt;
  const auto status = [&admin](const char* name) {
    return admin.Value(std::string("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                   "WHERE VARIABLE_NAME = '") +
                       name + "'");
  };
  const std::optional<std::string> ready = status("WSREP_READY");
  const std::optional<std::string> state = status("WSREP_LOCAL_STATE_COMMENT");
  const std::optional<std::string> size = status("WSREP_CLUSTER_SIZE");
  const std::optional<std::string> component = status("WSREP_CLUSTER_STATUS");
  if (!ready || !state || !size || !component)
    return std::nullopt;
  return NodeState{*ready == "ON", *state, std::atoi(size->c_str()), *component == "Primary"};
}

bool GaleraCluster::WaitForState(int number,
                                 const std::function<bool(const std::optional<NodeState>&)>& done,
                                 int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done(State(number))) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

ClusterCommand GaleraCluster::Heal() const {
  std::string log;
  // A primary component that survives keeps the data; only without one is a lone node made
  // primary again.
  bool anyPrimary = false;
  int survivor = 0;
  for (int number = 1; number <= kClusterNodes; ++number) {
    const std::optional<NodeState> state = State(number);
    if (state && state->primary)
      anyPrimary = true;
    else if (state && survivor == 0)
      survivor = number;
  }
  if (!anyPrimary && survivor != 0) {
    ClusterCommand bootstrap = BootstrapNode(survivor);
    if (!bootstrap.ok)
      return bootstrap;
  }
  for (int number = 1; number <= kClusterNodes; ++number) {
    const std::optional<NodeState> state = State(number);
    if (!state || !state->primary) {
      ClusterCommand restart = RestartNode(number);
      if (!restart.ok)
        return restart;
    }
  }
  return Status();
}

uint32_t GaleraCluster::ConnectSynced(int number, TestClient* client) const {
  *client = TestClient(node(number).socket);
  if (const uint32_t error = client->ConnectAdmin(); error != 0)
    return error;
  return client->Execute("SET SESSION wsrep_sync_wait = 1");
}

ClusterCommand GaleraCluster::Run(const std::string& command, int number) const {
  std::vector<std::string> args = {command, dir_};
  if (number != 0)
    args.push_back(std::to_string(number));
  const ToolRun run = RunTool(VELDRANO_GALERA_CLUSTER_SCRIPT, args);
  return ClusterCommand{run.exitCode == 0, run.out + run.err};
}

}  // namespace veldrano::test_support
