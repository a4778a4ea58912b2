/*
 * read looks up the thread row and walks the message index from the thread's first key, making one
 * node per message. Sender names are looked up once per sender id and cached. build sorts the
 * nodes by message number and calls assignLevels, which carries levels breadth-first from the
 * roots and records in replies_ which children took their level from which parent. list then walks
 * replies_ depth-first to produce rows_, which rowOf searches and treeLabel turns into text.
 */
#include "browse/thread_tree.h"

#include <algorithm>
#include <unordered_map>

namespace vn::browse {

using store::MsgNmbrRecord;
using store::PersonRecord;
using store::ThreadsRecord;
namespace err = store::err;

std::string personName(const PersonRecord& p) {
  std::string name(p.firstName.view());
  name.push_back(' ');
  name.append(p.lastName.view());
  // The cut is by bytes, after the single joining space.
  if (name.size() > 35) name.resize(35);
  return name;
}

int ThreadTree::read(store::RecordFile& messages, store::RecordFile& threads, store::RecordFile* persons,
                     uint32_t threadNumber) {
  ThreadsRecord key, thread;
  key.threadNumber = threadNumber;
  std::vector<TreeNode> nodes;
  int rc = threads.get(ThreadsRecord::kThreadKey, &key, &thread);
  // A missing thread row is not an error: the tree becomes empty, still takes the number, and read
  // returns 0.
  if (rc == err::kRecordNotFound) {
    build({});
    threadNumber_ = threadNumber;
    return 0;
  }
  if (rc) return rc;

  MsgNmbrRecord m;
  m.threadAlpha = thread.alpha;
  m.threadNumber = thread.threadNumber;
  // Message number 0 places the key at the first message of this thread.
  m.msgNumber = 0;
  if ((rc = messages.setByKey(MsgNmbrRecord::kThreadKey, &m))) return rc;
  std::unordered_map<uint32_t, std::string> names;
  for (;;) {
    rc = messages.next(&m);
    // kNotAvailable means the index ran out, which ends the thread as well.
    if (rc == err::kNotAvailable) break;
    if (rc) return rc;
    // The index groups a thread's messages together, so the first message with another thread or
    // alpha ends the scan.
    if (m.threadNumber != thread.threadNumber || !(m.threadAlpha == thread.alpha)) break;
    TreeNode n;
    n.msgNumber = m.msgNumber;
    // A self-reference is stored as 0, so the message counts as a root.
    n.parent = m.refNumber == m.msgNumber ? 0 : m.refNumber;
    n.date = m.date;
    auto it = names.find(m.fromId);
    if (it == names.end()) {
      PersonRecord pk, p;
      pk.personId = m.fromId;
      std::string name;
      // A failed lookup or a null `persons` leaves the name empty. The empty name is cached too,
      // so that sender is not looked up again.
      if (persons && persons->get(PersonRecord::kPersonKey, &pk, &p) == 0) name = personName(p);
      it = names.emplace(m.fromId, std::move(name)).first;
    }
    n.name = it->second;
    nodes.push_back(std::move(n));
  }
  build(std::move(nodes));
  threadNumber_ = threadNumber;
  return 0;
}

void ThreadTree::build(std::vector<TreeNode> nodes) {
  nodes_ = std::move(nodes);
  // The stable sort keeps the read order among equal message numbers.
  std::stable_sort(nodes_.begin(), nodes_.end(),
                   [](const TreeNode& a, const TreeNode& b) { return a.msgNumber < b.msgNumber; });
  assignLevels();
  list();
}

void ThreadTree::assignLevels() {
  const size_t n = nodes_.size();
  replies_.assign(n, {});
  std::unordered_map<uint32_t, size_t> index;
  index.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    nodes_[i].level = 0;
    nodes_[i].hasReplies = false;
    // emplace does not overwrite, so for a duplicated number every reply attaches to the first
    // node with that number.
    index.emplace(nodes_[i].msgNumber, i);
  }
  // Nodes that would take their level from each node, in message-number order.
  std::vector<std::vector<size_t>> waiting(n);
  std::vector<size_t> queue;
  queue.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    auto p = index.find(nodes_[i].parent);
    if (nodes_[i].parent == 0 || nodes_[i].parent == nodes_[i].msgNumber || p == index.end()) {
      nodes_[i].level = 1;
      queue.push_back(i);
    } else {
      // Nodes are visited in message-number order, so each waiting list, and later replies_, holds
      // siblings in that order.
      waiting[p->second].push_back(i);
    }
  }
  // Carries the levels from the nodes in the queue to their replies; the
  // result is that of repeated passes until nothing changes.
  auto carry = [&](size_t from) {
    for (size_t q = from; q < queue.size(); ++q) {
      const size_t parent = queue[q];
      for (size_t child : waiting[parent]) {
        // Only a cycle's chosen root can already have a level here. With 5 replying to 7 and 7 to
        // 5, node 5 becomes a root, 7 gets level 2, and 5 is then skipped in 7's waiting list.
        if (nodes_[child].level != 0) continue;
        nodes_[child].level = nodes_[parent].level + 1;
        nodes_[parent].hasReplies = true;
        replies_[parent].push_back(child);
        queue.push_back(child);
      }
    }
  };
  carry(0);
  // Cycles: the lowest-numbered node still without a level becomes a root.
  for (size_t i = 0; i < n; ++i) {
    if (nodes_[i].level != 0) continue;
    nodes_[i].level = 1;
    const size_t from = queue.size();
    queue.push_back(i);
    carry(from);
  }
}

void ThreadTree::list() {
  rows_.clear();
  rows_.reserve(nodes_.size());
  std::vector<bool> shown(nodes_.size(), false);
  std::vector<std::pair<size_t, size_t>> stack;  // node, next reply to look at
  for (size_t root = 0; root < nodes_.size(); ++root) {
    // Roots are taken in message-number order; `shown` guards against listing a node twice.
    if (shown[root] || nodes_[root].level != 1) continue;
    shown[root] = true;
    rows_.push_back({root, 1});
    stack.push_back({root, 0});
    while (!stack.empty()) {
      auto& [node, nextReply] = stack.back();
      const std::vector<size_t>& replies = replies_[node];
      while (nextReply < replies.size() && shown[replies[nextReply]]) ++nextReply;
      if (nextReply == replies.size()) {
        stack.pop_back();
        continue;
      }
      // The reply index advances before the push, so when the child's branch is popped the parent
      // resumes at its next sibling.
      const size_t child = replies[nextReply++];
      shown[child] = true;
      rows_.push_back({child, nodes_[child].level});
      stack.push_back({child, 0});
    }
  }
}

// This is a linear scan of the listing, returning the first row for that number.
int ThreadTree::rowOf(uint32_t msgNumber) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (nodes_[rows_[i].node].msgNumber == msgNumber) return static_cast<int>(i);
  return -1;
}

std::string treeLabel(const TreeNode& node, int labelSetting,
                      const std::function<std::string(int32_t)>& formatDate) {
  std::string label = node.name;
  const std::string number = std::to_string(node.msgNumber);
  // Without a formatter the raw date serial is shown as digits.
  auto date = [&] { return formatDate ? formatDate(node.date) : std::to_string(node.date); };
  switch (labelSetting) {
    case 2:
      label += " " + number;
      break;
    case 3:
      label += " " + date();
      break;
    case 4:
      label += " " + number + " " + date();
      break;
    case 5:
      label += " " + date() + " " + number;
      break;
    default:
      break;
  }
  return label;
}

}  // namespace vn::browse
