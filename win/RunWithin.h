// Work the caller waits for only so long: for calls that no option can bound
// (under Wine, a WinINet request whose server never answers a connection or
// a TLS handshake).
//
// The work runs on a thread of its own, lent by the system's thread pool (a
// thread made for each call cost about 5 ms under Wine, two of them for each
// pack a queue downloads), and the caller takes its result if it comes within
// the limit. Meanwhile the caller's thread dispatches its
// messages through the one drain (win/MessagePump.h), so a window it owns
// keeps answering, and any of its handlers may run inside the wait (a
// handler that waits in turn included). Past the limit the caller leaves:
// the work goes on alone with everything it holds (its closure, and a result
// that comes late), and lets it go on its own thread when it ends.
//
// A thread left behind by a server that never answers lives until the
// server closes, or until its request's receive timeout passes where one
// applies. So that such threads cannot pile up, each runs in a place taken
// from a set of places (WorkPlaces), and gives it back as the very last thing
// it does. Places are counted per server: a server that leaves its requests
// unanswered fills only its own few places, never those of another server,
// and work of another kind (pages, archives' answers) has a set of its own.
// Past a server's places, or past all of a set, a new call fails at once,
// starting nothing.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "win/UniqueHandle.h"

namespace win {

// Places for threads of work: at most `perServer` at once for any one
// server, and `total` in all. Thread-safe: places are taken by callers and
// given back by the threads of work. A set lives as long as the process (a
// thread left behind may give its place back at any time), so it is made
// once and never destroyed.
class WorkPlaces {
 public:
  WorkPlaces(int perServer, int total) : perServer_(perServer), total_(total) {}
  WorkPlaces(const WorkPlaces&) = delete;
  WorkPlaces& operator=(const WorkPlaces&) = delete;

  // One place, held until it goes (moved into the thread that runs the work).
  class Place {
   public:
    Place() = default;
    Place(Place&& other) noexcept
        : places_(std::exchange(other.places_, nullptr)), server_(std::move(other.server_)) {}
    Place& operator=(Place&& other) noexcept {
      if (this != &other) {
        Leave();
        places_ = std::exchange(other.places_, nullptr);
        server_ = std::move(other.server_);
      }
      return *this;
    }
    ~Place() { Leave(); }
    explicit operator bool() const { return places_ != nullptr; }

   private:
    friend class WorkPlaces;
    Place(WorkPlaces* places, std::string server) : places_(places), server_(std::move(server)) {}
    void Leave() noexcept {
      if (places_) std::exchange(places_, nullptr)->GiveBack(server_);
    }
    WorkPlaces* places_ = nullptr;
    std::string server_;
  };

  // A place for work that talks to `server` (whatever names it: "host:port");
  // empty when that server holds all its places, or the set is full.
  Place Take(const std::string& server);
  // How many places are held: in all, and by one server.
  int Held() const;
  int HeldBy(const std::string& server) const;

 private:
  void GiveBack(const std::string& server) noexcept;

  const int perServer_;
  const int total_;
  mutable std::mutex lock_;
  std::map<std::string, int> held_;  // only servers that hold a place
  int heldInAll_ = 0;
};

namespace detail {

// Waits until `ended` is set or `limitMs` has passed, dispatching the calling
// thread's messages meanwhile.
void WaitDispatching(HANDLE ended, DWORD limitMs);

// Shared by the caller and the thread; the last of the two lets it go.
template <typename Work>
struct Within {
  using Result = std::invoke_result_t<Work&>;

  Within(WorkPlaces::Place p, Work w) : place(std::move(p)), work(std::move(w)) {}

  static void CALLBACK Run(PTP_CALLBACK_INSTANCE instance, LPVOID parameter) {
    // The pool lends other callbacks other threads while this one may wait.
    CallbackMayRunLong(instance);
    // Declared first, so it goes last: the place comes back once the thread
    // holds nothing.
    WorkPlaces::Place place;
    const std::unique_ptr<std::shared_ptr<Within>> own(static_cast<std::shared_ptr<Within>*>(parameter));
    Within& within = **own;
    place = std::move(within.place);
    std::optional<Result> result;
    try {
      result.emplace(within.work());
    } catch (...) {
      // Failed work has no result, as work that came too late.
    }
    {
      const std::lock_guard hold(within.lock);
      if (!within.abandoned) within.result = std::move(result);
    }
    SetEvent(within.ended.get());
  }

  WorkPlaces::Place place;  // the thread's, once it runs
  Work work;
  KernelHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::mutex lock;
  bool abandoned = false;  // the caller left: a late result stays with the thread
  std::optional<Result> result;
};

}  // namespace detail

// Runs `work` on a thread of its own in `place` and waits for it at most
// `limitMs`, dispatching the calling thread's messages meanwhile. Its
// result; nothing when it did not end in time, threw, no place was had (an
// empty `place`) or no thread could be started.
template <typename Work>
std::optional<std::invoke_result_t<Work&>> RunWithin(WorkPlaces::Place place, DWORD limitMs, Work work) {
  using Within = detail::Within<Work>;
  if (!place) return std::nullopt;
  auto within = std::make_shared<Within>(std::move(place), std::move(work));
  if (!within->ended) return std::nullopt;
  auto forThread = std::make_unique<std::shared_ptr<Within>>(within);
  if (!TrySubmitThreadpoolCallback(&Within::Run, forThread.get(), nullptr)) return std::nullopt;
  static_cast<void>(forThread.release());  // the thread holds its share now, and takes the place
  detail::WaitDispatching(within->ended.get(), limitMs);
  const std::lock_guard hold(within->lock);
  within->abandoned = true;
  return std::move(within->result);
}

}  // namespace win
