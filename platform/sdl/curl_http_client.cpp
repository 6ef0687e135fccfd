/*
 * Runs HTTP GETs on one libcurl multi handle and reports them through a queue of events. start()
 * files a Job under an id and hands back a transfer whose destructor cancels it. In poll(),
 * libcurl's callbacks fill the jobs, finished ones are turned into events by finish(), and the
 * queue is then delivered. A job stays in the map until its end is delivered or it is cancelled,
 * and events name it by id, so a late event finds no job and is dropped. The state is shared, so a
 * callback may destroy the client.
 */
#include "platform/sdl/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "lumisa_settings_defaults.h"
#include "platform/sdl/lazy_libraries.h"

namespace lumisa::platform::sdl {

namespace {

// The count is compared after it is raised, so five redirects are followed and the sixth fails the
// job.
constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutSeconds = 15;

// libcurl keeps raw pointers to this object and to `error`, so it must not move while `easy` is
// set; the map holds it by unique_ptr for that. A null `easy` means libcurl is done with it or
// never had it.
struct Job {
  uint64_t id = 0;
  CURL* easy = nullptr;
  HttpCallbacks callbacks;
  uint64_t max_bytes = 0;
  std::string url;  // the address asked for; a redirect must stay on its scheme, host and port
  long hops = 0;
  std::vector<uint8_t> body;
  bool over_cap = false;
  uint64_t received = 0, total = 0;                    // as libcurl last reported
  uint64_t reported_received = 0, reported_total = 0;  // as last delivered
  char error[CURL_ERROR_SIZE] = {};
};

enum class EventKind { Progress, Complete, Failure };

// Carries an id instead of a pointer, so it can outlive its job. Just the fields that belong to
// `kind` are filled.
struct Event {
  uint64_t id;
  EventKind kind;
  uint64_t received = 0, total = 0;
  std::vector<uint8_t> body;
  std::string reason;
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const size_t n = size * count;
  // A body of exactly max_bytes passes. The flag lets finish() tell this stop from other write
  // errors.
  if (job->body.size() + n > job->max_bytes) {
    job->over_cap = true;
    return 0;  // anything short of n makes libcurl stop with CURLE_WRITE_ERROR
  }
  job->body.insert(job->body.end(), data, data + n);
  return n;
}

// Only records the numbers; poll() makes at most one event of them per call, however often libcurl
// reports. Returning anything but 0 could stop the transfer.
int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* job = static_cast<Job*>(user);
  job->received = static_cast<uint64_t>(std::max<curl_off_t>(dlnow, 0));
  job->total = static_cast<uint64_t>(std::max<curl_off_t>(dltotal, 0));
  return 0;
}

void set_protocols(CURL* easy) {
#if LIBCURL_VERSION_NUM >= 0x075500
  // From libcurl 7.85.0 on the protocols are given as a string; older headers have just the bit
  // mask.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
}

// Host names are compared as DNS does, without regard to case.
bool same_host(std::string_view a, std::string_view b) {
  // The form with both ends also compares lengths, so a host that merely begins with the other is
  // not equal. tolower needs the cast, as a negative char is undefined for it.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

// Everything that must survive the client while poll() is running. `trace` is a reference, so its
// object has to outlive this state.
struct CurlHttpClient::State {
  State(Trace& t, HttpLimits l) : trace(t), limits(l) {}
  ~State() {
    // Easy handles leave the multi handle before it is cleaned up, and libcurl's global cleanup
    // comes last.
    for (auto& [id, job] : jobs) release_easy(*job);
    if (multi) {
      curl_multi_cleanup(multi);
      curl_global_cleanup();
    }
  }

  // libcurl is opened with the first transfer (platform/base/lazy_library.h), not with the app.
  // Without it every transfer fails at once, as one with no network does, and stderr says why once.
  bool start_curl() {
    if (!multi && !curl_missing) {
      std::string error;
      if (!curl_library_available(&error)) {
        // Remembered so that later transfers fail without trying the library, or printing, again.
        curl_missing = true;
        std::fprintf(stderr, "lumisa: downloads are off: %s\n", error.c_str());
        return false;
      }
      curl_global_init(CURL_GLOBAL_DEFAULT);
      multi = curl_multi_init();
    }
    return multi != nullptr;
  }

  void release_easy(Job& job) {
    if (!job.easy) return;
    // A handle must be out of the multi handle before it is cleaned up. Calling this again does
    // nothing, since `easy` is then null.
    curl_multi_remove_handle(multi, job.easy);
    curl_easy_cleanup(job.easy);
    job.easy = nullptr;
  }

  // An unknown id is normal: the transfer object is often destroyed after its end was delivered.
  // Events that poll() has already taken out of the queue are not reached here; poll() drops them
  // when it finds no job.
  void cancel(uint64_t id) {
    const auto it = jobs.find(id);
    if (it == jobs.end()) return;
    release_easy(*it->second);
    jobs.erase(it);
    std::erase_if(events, [id](const Event& e) { return e.id == id; });
  }

  // Queues the failure and calls nothing, so a caller of start() holds its transfer before
  // on_failure can run. The job stays in the map until then.
  void fail(Job& job, std::string reason) {
    events.push_back(Event{job.id, EventKind::Failure, 0, 0, {}, std::move(reason)});
  }

  void queue_progress(Job& job, uint64_t received, uint64_t total) {
    // The reported numbers begin at zero, so a transfer that has received nothing and knows no
    // total gives no event.
    if (received == job.reported_received && total == job.reported_total) return;
    job.reported_received = received;
    job.reported_total = total;
    events.push_back(Event{job.id, EventKind::Progress, received, total, {}, {}});
  }

  // A redirect is followed by hand, so that each hop is checked before anything is sent to it:
  // the promotion server must not be able to point the app at other hosts or ports of the
  // child's network. True when the job goes on (or has failed) at the next address.
  bool follow_redirect(Job& job, long status) {
    if (status < 300 || status > 399) return false;
    char* next = nullptr;
    curl_easy_getinfo(job.easy, CURLINFO_REDIRECT_URL, &next);
    // A 3xx answer without a target, such as 304, isn't followed; finish() then fails it by its
    // status.
    if (!next) return false;
    // The string belongs to the easy handle, so it is copied before the handle is released or
    // given a new address.
    const std::string target = next;
    if (++job.hops > kMaxRedirects) {
      release_easy(job);
      fail(job, "more than " + std::to_string(kMaxRedirects) + " redirects");
      return true;
    }
    // job.url remains the first address, so each hop is held to the start and not to the hop
    // before. A redirect from http to https is refused too, as the scheme differs.
    const auto from = parse_web_address(job.url);
    const auto to = parse_web_address(target);
    if (!from || !to || to->scheme != from->scheme || !same_host(to->host, from->host) ||
        to->port != from->port) {
      release_easy(job);
      fail(job, "redirect refused: " + target + " is not on " + job.url);
      return true;
    }
    // A finished handle runs again only after it is removed and added anew. The redirect's own
    // page is cleared so that it doesn't end up in front of the real body.
    curl_multi_remove_handle(multi, job.easy);
    job.body.clear();
    job.over_cap = false;
    job.received = job.total = 0;
    job.error[0] = '\0';
    curl_easy_setopt(job.easy, CURLOPT_URL, target.c_str());
    if (curl_multi_add_handle(multi, job.easy) != CURLM_OK) {
      // The handle is not in the multi handle here, so it is cleaned up directly.
      curl_easy_cleanup(job.easy);
      job.easy = nullptr;
      fail(job, "cannot follow the redirect to " + target);
    }
    return true;
  }

  void finish(Job& job, CURLcode result) {
    long status = 0;
    // Has to be read before the handle is released, as does the redirect target.
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_OK && follow_redirect(job, status)) return;
    release_easy(job);
    if (result == CURLE_OK && status >= 200 && status < 300) {
      // The last progress event shows the whole body, whatever libcurl last reported.
      const uint64_t size = job.body.size();
      // With no announced length and 500 bytes received this reports 500 of 500. The size is taken
      // before the body is moved away, and numbers already reported are not queued twice.
      queue_progress(job, size, std::max(job.reported_total, size));
      events.push_back(Event{job.id, EventKind::Complete, 0, 0, std::move(job.body), {}});
      return;
    }
    // libcurl counts any complete answer as a success, so a 404 arrives here with CURLE_OK.
    if (result == CURLE_OK) {
      fail(job, "HTTP status " + std::to_string(status));
    } else if (job.over_cap || result == CURLE_FILESIZE_EXCEEDED) {
      fail(job, "the body is larger than " + std::to_string(job.max_bytes) + " bytes");
    } else {
      std::string reason = curl_easy_strerror(result);
      if (job.error[0]) reason += std::string(": ") + job.error;
      fail(job, std::move(reason));
    }
  }

  Trace& trace;
  HttpLimits limits;
  CURLM* multi = nullptr;
  bool curl_missing = false;
  uint64_t next_id = 1;
  std::map<uint64_t, std::unique_ptr<Job>> jobs;
  std::deque<Event> events;
};

namespace {

class CurlTransfer : public Transfer {
 public:
  // The weak pointer lets a transfer outlive its client; its destructor then has nothing to
  // cancel.
  CurlTransfer(std::weak_ptr<CurlHttpClient::State> state, uint64_t id)
      : state_(std::move(state)), id_(id) {}
  ~CurlTransfer() override {
    if (const auto state = state_.lock()) state->cancel(id_);
  }

 private:
  std::weak_ptr<CurlHttpClient::State> state_;
  uint64_t id_;
};

}  // namespace

CurlHttpClient::CurlHttpClient(Trace& trace, HttpLimits limits)
    : state_(std::make_shared<State>(trace, limits)) {}

// Unless poll() is running, this frees the state with its jobs, and callbacks not yet delivered
// don't run.
CurlHttpClient::~CurlHttpClient() = default;

TransferPtr CurlHttpClient::get_text(std::string url, HttpCallbacks callbacks) {
  return start(std::move(url), std::move(callbacks), state_->limits.max_text_bytes);
}

TransferPtr CurlHttpClient::get_image(std::string url, HttpCallbacks callbacks) {
  return start(std::move(url), std::move(callbacks), state_->limits.max_image_bytes);
}

// Failures here also return a transfer and are reported by the next poll(). Destroying the
// returned transfer cancels the job at once, so the caller must keep it.
TransferPtr CurlHttpClient::start(std::string url, HttpCallbacks callbacks, uint64_t max_bytes) {
  State& s = *state_;
  auto job = std::make_unique<Job>();
  job->id = s.next_id++;
  job->callbacks = std::move(callbacks);
  job->max_bytes = max_bytes;
  job->url = url;
  Job& j = *job;
  s.jobs.emplace(j.id, std::move(job));
  auto transfer = std::make_unique<CurlTransfer>(state_, j.id);

  // Checked first, so a refused address doesn't load libcurl.
  if (!is_web_address(url)) {
    s.fail(j, "not an http or https address: " + url);
    return transfer;
  }
  j.easy = s.start_curl() ? curl_easy_init() : nullptr;
  if (!j.easy) {
    s.fail(j, "cannot start a transfer");
    return transfer;
  }
  CURL* e = j.easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &j);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, j.error);
  set_protocols(e);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects: follow_redirect()
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, s.limits.timeout_seconds);
  // The connect limit never exceeds the whole one: with a timeout of 10 it is 10, with 60 it is
  // 15.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT,
                   std::min(kConnectTimeoutSeconds, s.limits.timeout_seconds));
  // Stops a transfer whose announced length is too large before its body is read; on_write()
  // covers bodies that don't announce one.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &j);
  // Progress reports are off in libcurl by default, and on_progress() would not be called without
  // this.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &j);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Lumisa/" LUMISA_VERSION);
  const CURLMcode added = curl_multi_add_handle(s.multi, e);
  if (added != CURLM_OK) {
    curl_easy_cleanup(e);
    j.easy = nullptr;
    s.fail(j, curl_multi_strerror(added));
    return transfer;
  }
  s.trace.line("http-get " + url);
  return transfer;
}

void CurlHttpClient::poll(const std::function<void(const std::function<void()>&)>& deliver) {
  // A callback may destroy this client; the state lives on to the end of the call.
  const std::shared_ptr<State> keep = state_;
  State& s = *keep;

  if (s.multi) {
    int running = 0;
    curl_multi_perform(s.multi, &running);
    // Runs before finished transfers are read, so progress is queued ahead of the completion it
    // leads to.
    for (auto& [id, job] : s.jobs) {
      if (job->easy) s.queue_progress(*job, job->received, job->total);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* job = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &job);
      // finish() may remove the handle, which makes `msg` invalid, so the result is passed by
      // value and `msg` isn't used afterwards.
      if (job) s.finish(*job, msg->data.result);
    }
  }

  // Events queued by the callbacks below (a refused address, say) wait for the next poll.
  std::deque<Event> events;
  events.swap(s.events);
  for (Event& event : events) {
    // Looked up afresh for each event, because a handler run earlier in this loop may have
    // cancelled the job.
    const auto it = s.jobs.find(event.id);
    if (it == s.jobs.end()) continue;  // its handle went away after the event was queued
    Job& job = *it->second;
    if (event.kind == EventKind::Progress) {
      auto handler = job.callbacks.on_progress;  // a copy: the handler may end the transfer
      // The function refers to locals of this loop, so `deliver` must run it before returning.
      if (handler) deliver([&] { handler(event.received, event.total); });
      continue;
    }
    // The job is erased before its last callback runs, so pending() no longer counts it there, and
    // a handler that destroys its own transfer cancels nothing.
    HttpCallbacks callbacks = std::move(job.callbacks);
    s.jobs.erase(it);
    if (event.kind == EventKind::Complete) {
      if (callbacks.on_complete) deliver([&] { callbacks.on_complete(std::move(event.body)); });
    } else if (callbacks.on_failure) {
      deliver([&] { callbacks.on_failure(std::move(event.reason)); });
    }
  }
}

// Includes jobs that have already failed or completed but still wait for poll() to say so.
size_t CurlHttpClient::pending() const {
  return state_->jobs.size();
}

}  // namespace lumisa::platform::sdl
