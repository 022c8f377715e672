#include "collect/walk_ahead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <utility>

#include "collect/folder_walk.h"

namespace duovex {

// The folders one wave of reading may claim: each is read once per wave, under the first path
// that reaches it, so a maze of links or bind mounts costs no more than its folders.
struct Claims {
  std::set<FolderId> ids;  // guarded by Shared::mutex
};

struct WalkAhead::Folder {
  enum class State { kQueued, kReading, kDone };
  enum class Outcome { kUnopened, kPseudo, kClaimed, kUnlisted, kListed };

  // Set before the folder is queued.
  std::string path;
  dev_t parent_device = 0;
  const WalkOptions* options = nullptr;
  Claims* claims = nullptr;

  State state = State::kQueued;  // guarded by Shared::mutex

  // Written by the thread that reads the folder, before it is marked done.
  Outcome outcome = Outcome::kUnopened;
  FolderId id{};
  std::vector<CollectedFile> matches;  // extension by extension, each in listing order
  std::vector<std::string> notes;
  std::vector<Subfolder> subfolders;
  std::vector<std::unique_ptr<Folder>> below;  // per subfolder; null for a link
  std::exception_ptr error;
};

struct WalkAhead::Entry {
  AheadEntry entry;
  bool usable = false;                          // an absolute path: anything else is never read
  std::vector<std::unique_ptr<Claims>> claims;  // the entry's own folders', then each wave's
  std::unique_ptr<Folder> root;
  std::vector<std::unique_ptr<Folder>> links;  // in the order the replay found the links
};

struct WalkAhead::Shared {
  std::mutex mutex;
  std::condition_variable changed;  // a folder read, folders queued, or stopping
  std::vector<Folder*> queue;       // the top is read next; guarded by mutex, as is all below
  bool stopping = false;
  std::size_t running = 0;  // pool tasks queued and not yet finished
  std::size_t waiting = 0;  // pictures listed and not yet taken by the replay
  std::size_t max_waiting = 0;
};

namespace {

using Folder = WalkAhead::Folder;
using Shared = WalkAhead::Shared;

// How long the calling thread waits for a folder before it pumps messages again.
constexpr auto kIdleWait = std::chrono::milliseconds(20);

std::unique_ptr<Folder> MakeFolder(std::string path, dev_t parent_device,
                                   const WalkOptions& options, Claims& claims) {
  auto folder = std::make_unique<Folder>();
  folder->path = std::move(path);
  folder->parent_device = parent_device;
  folder->options = &options;
  folder->claims = &claims;
  return folder;
}

// The one directory read of a folder, on whichever thread took it; claiming is the only step
// that needs the lock.
void ReadFolder(Shared& shared, Folder& folder) {
  const std::string base = FolderBase(folder.path);
  OpenedFolder opened(base);
  if (!opened.is_open()) return;  // kUnopened
  folder.id = opened.id();
  if (opened.IsPseudoEnteredFrom(folder.parent_device)) {
    folder.outcome = Folder::Outcome::kPseudo;
    return;
  }
  {
    const std::lock_guard lock(shared.mutex);
    if (!folder.claims->ids.insert(folder.id).second) {
      folder.outcome = Folder::Outcome::kClaimed;
      return;
    }
  }
  ExtensionGroups groups;
  if (!opened.Read(base, *folder.options, groups, folder.notes, folder.subfolders)) {
    folder.outcome = Folder::Outcome::kUnlisted;
    return;
  }
  std::size_t total = 0;
  for (const std::vector<CollectedFile>& group : groups) total += group.size();
  folder.matches.reserve(total);
  for (std::vector<CollectedFile>& group : groups) {
    for (CollectedFile& file : group) folder.matches.push_back(std::move(file));
  }
  folder.below.reserve(folder.subfolders.size());
  for (const Subfolder& subfolder : folder.subfolders) {
    folder.below.push_back(subfolder.is_link ? nullptr
                                             : MakeFolder(base + subfolder.name, folder.id.device,
                                                          *folder.options, *folder.claims));
  }
  folder.outcome = Folder::Outcome::kListed;
}

// Under the lock: marks a folder read and queues what it found, the first subfolder on top,
// so the threads read roughly in the order the replay takes the folders.
void FinishFolder(Shared& shared, Folder& folder) {
  folder.state = Folder::State::kDone;
  shared.waiting += folder.matches.size();
  for (auto it = folder.below.rbegin(); it != folder.below.rend(); ++it) {
    if (*it) shared.queue.push_back(it->get());
  }
  shared.changed.notify_all();
}

// Reads a folder taken from the queue (state kReading) with the lock released.
void ReadTaken(Shared& shared, Folder& folder, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  try {
    ReadFolder(shared, folder);
  } catch (...) {
    folder.error = std::current_exception();
  }
  lock.lock();
  FinishFolder(shared, folder);
}

// Under the lock: the next queued folder, or null.
Folder* TakeQueued(Shared& shared) {
  while (!shared.queue.empty()) {
    Folder* next = shared.queue.back();
    shared.queue.pop_back();
    if (next->state == Folder::State::kQueued) {
      next->state = Folder::State::kReading;
      return next;
    }
  }
  return nullptr;
}

void ReadUntilStopped(Shared& shared) {
  std::unique_lock lock(shared.mutex);
  for (;;) {
    shared.changed.wait(lock, [&] {
      return shared.stopping || (!shared.queue.empty() && shared.waiting < shared.max_waiting);
    });
    if (shared.stopping) break;
    if (Folder* next = TakeQueued(shared)) ReadTaken(shared, *next, lock);
  }
  --shared.running;
  shared.changed.notify_all();
}

// The one-thread walk replayed over the listings read ahead (collect/scan_folder.cpp's
// ReadAndDescend is the reference for every step).
class Replay {
 public:
  Replay(Shared& shared, FolderWalk& walk) : shared_(shared), walk_(walk) {}

  void WalkFolder(Folder& folder) {
    walk_.status.ProcessMessages();
    walk_.status.ThrowIfCancelled();
    WaitFor(folder);
    if (folder.error) std::rethrow_exception(folder.error);
    switch (folder.outcome) {
      case Folder::Outcome::kUnopened:
      case Folder::Outcome::kPseudo: return;
      case Folder::Outcome::kClaimed:
        // Claimed under a path that came first here, or that the one-thread walk takes later.
        if (!walk_.visited.contains(folder.id)) {
          ReadAndDescend(walk_, folder.path, folder.parent_device);
        }
        return;
      case Folder::Outcome::kUnlisted:
      case Folder::Outcome::kListed: break;
    }
    if (!walk_.visited.insert(folder.id).second) {
      Taken(folder.matches.size());
      return;
    }
    if (folder.outcome == Folder::Outcome::kUnlisted) return;
    for (const std::string& note : folder.notes) walk_.status.Log(note);
    for (CollectedFile& file : folder.matches) walk_.files.push_back(std::move(file));
    Taken(folder.matches.size());
    folder.matches = {};
    const std::string base = FolderBase(folder.path);
    for (std::size_t i = 0; i < folder.subfolders.size(); ++i) {
      if (folder.below[i]) {
        WalkFolder(*folder.below[i]);
      } else {
        walk_.links.emplace_back(base + folder.subfolders[i].name, folder.id.device);
      }
    }
  }

 private:
  // The replay has moved on `count` listed pictures: the threads may list as many more.
  void Taken(std::size_t count) {
    const std::lock_guard lock(shared_.mutex);
    const bool was_full = shared_.waiting >= shared_.max_waiting;
    shared_.waiting -= count;
    if (was_full && shared_.waiting < shared_.max_waiting) shared_.changed.notify_all();
  }

  // Until the folder is read: reads it here if no thread has taken it yet, otherwise any other
  // queued folder while the replay is not too far behind, otherwise waits; pumps messages about
  // every kIdleWait.
  void WaitFor(Folder& folder) {
    std::unique_lock lock(shared_.mutex);
    auto pumped = std::chrono::steady_clock::now();
    while (folder.state != Folder::State::kDone) {
      Folder* next = nullptr;
      if (folder.state == Folder::State::kQueued) {
        folder.state = Folder::State::kReading;
        next = &folder;
      } else if (shared_.waiting < shared_.max_waiting) {
        next = TakeQueued(shared_);
      }
      if (next) {
        ReadTaken(shared_, *next, lock);
      } else {
        shared_.changed.wait_for(lock, kIdleWait,
                                 [&] { return folder.state == Folder::State::kDone; });
      }
      const auto now = std::chrono::steady_clock::now();
      if (folder.state != Folder::State::kDone && now - pumped >= kIdleWait) {
        lock.unlock();
        walk_.status.ProcessMessages();
        walk_.status.ThrowIfCancelled();
        lock.lock();
        pumped = now;
      }
    }
  }

  Shared& shared_;
  FolderWalk& walk_;
};

}  // namespace

WalkAhead::WalkAhead(ParallelWork& work, std::vector<AheadEntry> entries, std::size_t max_waiting)
    : shared_(std::make_shared<Shared>()) {
  shared_->max_waiting = std::max<std::size_t>(max_waiting, 1);
  for (AheadEntry& given : entries) {
    auto entry = std::make_unique<Entry>();
    entry->entry = std::move(given);
    entry->usable = !entry->entry.path.empty() && entry->entry.path.front() == '/';
    if (entry->usable) {
      entry->claims.push_back(std::make_unique<Claims>());
      entry->root = MakeFolder(entry->entry.path, 0, entry->entry.options, *entry->claims.front());
    }
    entries_.push_back(std::move(entry));
  }
  // Nothing runs yet: the queue needs no lock until the tasks are queued.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if ((*it)->root) shared_->queue.push_back((*it)->root.get());
  }
  const std::size_t helpers = static_cast<std::size_t>(work.threads()) - 1;
  shared_->running = helpers;
  for (std::size_t h = 0; h < helpers; ++h) {
    work.Enqueue([shared = shared_] { ReadUntilStopped(*shared); });
  }
}

WalkAhead::~WalkAhead() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->changed.notify_all();
  shared_->changed.wait(lock, [&] { return shared_->running == 0; });
}

bool WalkAhead::Holds(std::size_t number, const std::string& path,
                      const WalkOptions& options) const {
  if (number >= entries_.size()) return false;
  const AheadEntry& entry = entries_[number]->entry;
  return entry.path == path && entry.options.include_subfolders == options.include_subfolders &&
         entry.options.tag == options.tag && entry.options.extra_formats == options.extra_formats &&
         entry.options.raw_formats == options.raw_formats;
}

void WalkAhead::Take(std::size_t number, Status& status, CollectedFiles& files) {
  Entry& entry = *entries_.at(number);
  if (!entry.usable) {
    status.ProcessMessages();
    status.ThrowIfCancelled();
    return;
  }
  FolderWalk walk{.status = status,
                  .files = files,
                  .options = entry.entry.options,
                  .visited = {},
                  .links = {},
                  .matches = {}};
  Replay replay(*shared_, walk);
  replay.WalkFolder(*entry.root);
  // The links in waves: those the walk has found so far are read ahead at once, against the
  // folders it has read by then; the links they lead to form the next wave.
  for (std::size_t next = 0; next < walk.links.size();) {
    const std::size_t wave_end = walk.links.size();
    {
      const std::lock_guard lock(shared_->mutex);
      entry.claims.push_back(std::make_unique<Claims>(Claims{walk.visited}));
      for (std::size_t i = next; i < wave_end; ++i) {
        entry.links.push_back(MakeFolder(walk.links[i].first, walk.links[i].second,
                                         entry.entry.options, *entry.claims.back()));
      }
      for (std::size_t i = wave_end; i-- > next;) shared_->queue.push_back(entry.links[i].get());
      shared_->changed.notify_all();
    }
    for (; next < wave_end; ++next) replay.WalkFolder(*entry.links[next]);
  }
}

}  // namespace duovex
