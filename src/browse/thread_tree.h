#pragma once
// The reply structure of one thread for the thread tree window: every
// message of the thread as a node (read through MSG:Threadkey, kept in
// message-number order), the level of each node (1 for a root, the
// parent's level + 1 for a reply), and the depth-first listing in which
// every reply follows its parent and is fully expanded before the next
// sibling, siblings in message-number order.
//
// A node whose parent is 0, itself, or not a message of the thread is a
// root. References that form a cycle never lead to a root; after all other
// levels are known, the lowest-numbered node still without a level becomes
// a root and the levels are carried on from it, until every node has one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/engine/engine.h"
#include "store/schema/records.h"

namespace vn::browse {

/// One message of the thread.
struct TreeNode {
  uint32_t msgNumber = 0;
  uint32_t parent = 0;  // MSG:RefNumber, 0 when it names the message itself
  std::string name;     // sender's first and last name, at most 35 characters; blank when unknown
  int32_t date = 0;     // MSG:Date
  int level = 0;
  bool hasReplies = false;
};

/// One row of the listing.
struct TreeRow {
  size_t node;  // index into ThreadTree::nodes
  int level;    // 1 for a root; the indentation is level - 1
};

class ThreadTree {
 public:
  /// Reads the thread `threadNumber`: its Threads row, then its messages
  /// through MSG:Threadkey and the senders' names from `persons` (null: all
  /// names blank). A missing thread row gives an empty tree. Returns 0 or
  /// the engine error of a failed read.
  int read(store::RecordFile& messages, store::RecordFile& threads, store::RecordFile* persons,
           uint32_t threadNumber);

  /// Builds the tree from nodes given directly (for callers that hold them
  /// already); levels and listing are computed.
  void build(std::vector<TreeNode> nodes);

  uint32_t threadNumber() const { return threadNumber_; }
  const std::vector<TreeNode>& nodes() const { return nodes_; }
  /// The depth-first listing.
  const std::vector<TreeRow>& rows() const { return rows_; }
  /// Index of the listing row of message `msgNumber`, or -1.
  int rowOf(uint32_t msgNumber) const;

 private:
  void assignLevels();
  void list();

  uint32_t threadNumber_ = 0;
  std::vector<TreeNode> nodes_;
  std::vector<std::vector<size_t>> replies_;  // per node: the nodes that took their level from it
  std::vector<TreeRow> rows_;
};

/// The label of a node by the tree-label setting (configuration value 16):
/// 1 name; 2 name, number; 3 name, date; 4 name, number, date; 5 name, date,
/// number (each part after the name preceded by a space). Any other value
/// counts as 1. `formatDate` shows a date serial in the display format.
std::string treeLabel(const TreeNode& node, int labelSetting,
                      const std::function<std::string(int32_t)>& formatDate);

/// "First Last" of a person record, clipped, at most 35 characters.
std::string personName(const store::PersonRecord& p);

}  // namespace vn::browse
