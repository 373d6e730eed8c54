// The three-node replicating cluster of the `galera_cluster` test fixture
// (tests/support/galera-cluster): where its nodes and the load balancer in front of them listen,
// what state each node is in, and the script's commands that kill, restart and bootstrap nodes.
//
// The fixture passes the cluster's directory in VELDRANO_GALERA_CLUSTER_DIR. Every node holds the
// database, tables and accounts of the db_server fixture's server (test_server.h), and
// 'veldrano'@'127.0.0.1' for runs over TCP; TestClient on a node's `socket` is the administrator
// connection for set-up and checks. Reads that must see every transaction committed anywhere in
// the cluster first set wsrep_sync_wait (ConnectSynced does).
//
// Commands wait as the script does: RestartNode until the node is Synced again in a cluster of all
// running nodes, BootstrapNode until the node is a primary component again. Everything reports
// failure through its result and never throws.
#ifndef VELDRANO_TESTS_SUPPORT_GALERA_CLUSTER_H_
#define VELDRANO_TESTS_SUPPORT_GALERA_CLUSTER_H_

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "test_server.h"

namespace veldrano::test_support {

inline constexpr int kClusterNodes = 3;

struct GaleraNode {
  int number = 0;            // 1..kClusterNodes
  unsigned int sqlPort = 0;  // client connections on 127.0.0.1
  unsigned int gcommPort = 0;
  unsigned int istPort = 0;
  unsigned int sstPort = 0;
  std::string socket;  // the administrator's unix socket
};

// What a node reports about its part in the cluster.
struct NodeState {
  bool ready = false;    // wsrep_ready: the node accepts statements
  std::string state;     // wsrep_local_state_comment: "Synced", "Joining", "Initialized", ...
  int clusterSize = 0;   // wsrep_cluster_size: members of the node's component
  bool primary = false;  // wsrep_cluster_status is "Primary"

  bool SyncedIn(int size) const {
    return ready && state == "Synced" && primary && clusterSize == size;
  }
};

// The outcome of one command of the script.
struct ClusterCommand {
  bool ok = false;
  std::string output;  // standard output and error, for failure messages
};

class GaleraCluster {
 public:
  // The cluster in `dir`, or nullopt when a node's ports file is missing or incomplete.
  static std::optional<GaleraCluster> At(const std::string& dir);
  // The fixture's cluster (VELDRANO_GALERA_CLUSTER_DIR), or nullopt without the fixture.
  static std::optional<GaleraCluster> Find();

  const std::string& dir() const { return dir_; }
  // REQUIRES: 1 <= number <= kClusterNodes.
  const GaleraNode& node(int number) const { return nodes_[number - 1]; }
  // The port on 127.0.0.1 of the load balancer in front of the nodes; 0 when it has none.
  unsigned int balancerPort() const { return balancerPort_; }

  // The node's state, or nullopt when it does not answer (not running, or still starting).
  std::optional<NodeState> State(int number) const;
  // Polls State until `done` holds or `timeoutMs` has passed; returns whether it held.
  bool WaitForState(int number, const std::function<bool(const std::optional<NodeState>&)>& done,
                    int timeoutMs) const;

  ClusterCommand KillNode(int number) const { return Run("kill-node", number); }
  ClusterCommand RestartNode(int number) const { return Run("restart-node", number); }
  ClusterCommand BootstrapNode(int number) const { return Run("bootstrap-node", number); }
  // Succeeds when all nodes are ready, Synced and in one primary component of kClusterNodes.
  ClusterCommand Status() const { return Run("status", 0); }

  // Brings the cluster back to all nodes synced: a lone node without quorum is bootstrapped,
  // nodes that are down are restarted. Returns Status() afterwards.
  ClusterCommand Heal() const;

  // Connects `client` to node `number` as the administrator, with causal reads: each of its
  // statements waits until the node has applied everything the cluster committed before it.
  // Returns 0 or the library's error number. Only for a node in a primary component: elsewhere
  // every read waits for its timeout.
  uint32_t ConnectSynced(int number, TestClient* client) const;

 private:
  ClusterCommand Run(const std::string& command, int number) const;

  std::string dir_;
  std::array<GaleraNode, kClusterNodes> nodes_;
  unsigned int balancerPort_ = 0;
};

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_GALERA_CLUSTER_H_
