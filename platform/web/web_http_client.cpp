#include "platform/web/web_http_client.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <map>

namespace lumisa::platform::web {

struct WebHttpClient::State {
  struct Job {
    HttpCallbacks callbacks;
    uint64_t max_bytes = 0;
    emscripten_fetch_t* fetch = nullptr;  // while the browser works on it
    bool ended = false;                   // its last event is queued
  };
  struct Event {
    uint64_t id = 0;
    enum Kind { Progress, Complete, Failure } kind = Progress;
    uint64_t received = 0, total = 0;
    std::vector<uint8_t> body;
    std::string reason;
  };
  State(Trace& t, HttpLimits l) : trace(t), limits(l) {}

  void fail(uint64_t id, std::string reason) {
    Job& job = jobs[id];
    if (job.ended) return;
    job.ended = true;
    Event e;
    e.id = id;
    e.kind = Event::Failure;
    e.reason = std::move(reason);
    events.push_back(std::move(e));
  }

  Trace& trace;
  HttpLimits limits;
  uint64_t next_id = 1;
  std::map<uint64_t, Job> jobs;  // the transfers whose handles are alive
  std::deque<Event> events;
};

namespace {

// What a fetch's handlers know of their transfer: its id, looked up in a client that may be
// gone. A transfer dropped by its owner is no longer found, and its handlers do nothing.
struct Ticket {
  std::weak_ptr<WebHttpClient::State> state;
  uint64_t id = 0;
};

// The job still owned by `fetch`, or nullptr when the transfer or the client has gone, or when
// the fetch is being closed by them.
WebHttpClient::State::Job* live_job(emscripten_fetch_t* fetch,
                                    std::shared_ptr<WebHttpClient::State>& state) {
  const auto* ticket = static_cast<const Ticket*>(fetch->userData);
  state = ticket->state.lock();
  if (!state) return nullptr;
  const auto it = state->jobs.find(ticket->id);
  if (it == state->jobs.end() || it->second.fetch != fetch) return nullptr;
  return &it->second;
}

// Both last handlers: the fetch is closed here, unless its transfer is closing it right now.
void finished(emscripten_fetch_t* fetch, bool success) {
  std::shared_ptr<WebHttpClient::State> state;
  WebHttpClient::State::Job* job = live_job(fetch, state);
  const auto* ticket = static_cast<const Ticket*>(fetch->userData);
  const uint64_t id = ticket->id;
  delete ticket;
  if (!job) return;
  job->fetch = nullptr;
  if (!job->ended) {
    const uint64_t received = fetch->numBytes;
    if (success && fetch->status >= 200 && fetch->status < 300 && received <= job->max_bytes) {
      job->ended = true;
      WebHttpClient::State::Event e;
      e.id = id;
      e.kind = WebHttpClient::State::Event::Complete;
      const auto* data = reinterpret_cast<const uint8_t*>(fetch->data);
      e.body.assign(data, data + received);
      state->events.push_back(std::move(e));
    } else if (success && received > job->max_bytes) {
      state->fail(id, "the body is larger than " + std::to_string(job->max_bytes) + " bytes");
    } else if (fetch->status != 0) {
      state->fail(id, "HTTP status " + std::to_string(fetch->status));
    } else {
      state->fail(id, "the download failed");
    }
  }
  emscripten_fetch_close(fetch);
}

class WebTransfer : public Transfer {
 public:
  WebTransfer(std::weak_ptr<WebHttpClient::State> state, uint64_t id)
      : state_(std::move(state)), id_(id) {}
  ~WebTransfer() override {
    auto state = state_.lock();
    if (!state) return;
    const auto it = state->jobs.find(id_);
    if (it == state->jobs.end()) return;
    emscripten_fetch_t* fetch = it->second.fetch;
    state->jobs.erase(it);
    std::erase_if(state->events, [this](const auto& e) { return e.id == id_; });
    if (fetch) emscripten_fetch_close(fetch);  // its error handler finds no job
  }

 private:
  std::weak_ptr<WebHttpClient::State> state_;
  uint64_t id_;
};

}  // namespace

WebHttpClient::WebHttpClient(Trace& trace, HttpLimits limits)
    : state_(std::make_shared<State>(trace, limits)) {}

WebHttpClient::~WebHttpClient() {
  std::vector<emscripten_fetch_t*> open;
  for (auto& [id, job] : state_->jobs) {
    if (job.fetch) open.push_back(job.fetch);
    job.fetch = nullptr;
  }
  for (emscripten_fetch_t* fetch : open) emscripten_fetch_close(fetch);
}

TransferPtr WebHttpClient::get_text(std::string url, HttpCallbacks callbacks) {
  return start(std::move(url), std::move(callbacks), state_->limits.max_text_bytes);
}

TransferPtr WebHttpClient::get_image(std::string url, HttpCallbacks callbacks) {
  return start(std::move(url), std::move(callbacks), state_->limits.max_image_bytes);
}

TransferPtr WebHttpClient::start(std::string url, HttpCallbacks callbacks, uint64_t max_bytes) {
  State& s = *state_;
  const uint64_t id = s.next_id++;
  State::Job& job = s.jobs[id];
  job.callbacks = std::move(callbacks);
  job.max_bytes = max_bytes;
  auto transfer = std::make_unique<WebTransfer>(state_, id);
  if (!is_web_address(url)) {
    s.fail(id, "not an http or https address: " + url);
    return transfer;
  }
  s.trace.line("http-get " + url);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(s.limits.timeout_seconds * 1000);
  attr.userData = new Ticket{state_, id};
  attr.onsuccess = [](emscripten_fetch_t* fetch) { finished(fetch, true); };
  attr.onerror = [](emscripten_fetch_t* fetch) { finished(fetch, false); };
  attr.onprogress = [](emscripten_fetch_t* fetch) {
    std::shared_ptr<State> state;
    State::Job* job = live_job(fetch, state);
    if (!job || job->ended) return;
    const uint64_t id = static_cast<const Ticket*>(fetch->userData)->id;
    const uint64_t received = fetch->dataOffset + fetch->numBytes;
    if (received > job->max_bytes || fetch->totalBytes > job->max_bytes) {
      // Cut off as the bytes come; the fetch itself is closed at its end.
      state->fail(id, "the body is larger than " + std::to_string(job->max_bytes) + " bytes");
      return;
    }
    State::Event e;
    e.id = id;
    e.received = received;
    e.total = fetch->totalBytes;
    state->events.push_back(std::move(e));
  };
  job.fetch = emscripten_fetch(&attr, url.c_str());
  return transfer;
}

void WebHttpClient::poll(const std::function<void(const std::function<void()>&)>& deliver) {
  State& s = *state_;
  // Events queued by a handler run in a later turn, as they would arrive from the network.
  std::deque<State::Event> events;
  events.swap(s.events);
  for (State::Event& event : events) {
    const auto it = s.jobs.find(event.id);
    if (it == s.jobs.end()) continue;
    // A copy: the handler may drop the transfer, and with it the job.
    HttpCallbacks callbacks = it->second.callbacks;
    if (event.kind == State::Event::Progress) {
      if (callbacks.on_progress)
        deliver([&] { callbacks.on_progress(event.received, event.total); });
    } else if (event.kind == State::Event::Complete) {
      if (callbacks.on_complete) deliver([&] { callbacks.on_complete(std::move(event.body)); });
    } else if (callbacks.on_failure) {
      deliver([&] { callbacks.on_failure(std::move(event.reason)); });
    }
  }
}

}  // namespace lumisa::platform::web
