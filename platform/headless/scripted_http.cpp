/*
 * Answers GETs from scripted rules instead of a network. start() only queues a Job and hands the
 * caller a ScriptedTransfer; destroying that handle cancels the job. poll() takes the waiting jobs
 * one step further: a job with no matching rule stays pending, a refused or failing one ends with
 * on_failure, and an answered one reports a chunk of progress per step until on_complete.
 * Callbacks go out through `deliver`, from poll() and not from start().
 */
#include "platform/headless/scripted_http.h"

#include <algorithm>

namespace lumisa::platform {

struct ScriptedHttp::Job {
  std::string url;
  HttpCallbacks callbacks;
  uint64_t cap = 0;
  bool refused = false;
  bool cancelled = false;
  bool done = false;
  std::shared_ptr<const std::vector<uint8_t>> body;  // set once a rule answered
  int chunks_sent = 0;
};

namespace {

class ScriptedTransfer : public Transfer {
 public:
  explicit ScriptedTransfer(std::shared_ptr<ScriptedHttp::Job> job) : job_(std::move(job)) {}
  // The job stays with the client, marked, so that a poll running now skips what is left of it.
  ~ScriptedTransfer() override { job_->cancelled = true; }

 private:
  std::shared_ptr<ScriptedHttp::Job> job_;
};

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void ScriptedHttp::answer(std::string path, std::vector<uint8_t> body) {
  rules_.push_back(
      Rule{std::move(path), false, std::make_shared<const std::vector<uint8_t>>(std::move(body))});
}

void ScriptedHttp::fail(std::string path) {
  rules_.push_back(Rule{std::move(path), true, nullptr});
}

TransferPtr ScriptedHttp::get_text(std::string url, HttpCallbacks callbacks) {
  return start(std::move(url), std::move(callbacks), limits_.max_text_bytes);
}

TransferPtr ScriptedHttp::get_image(std::string url, HttpCallbacks callbacks) {
  return start(std::move(url), std::move(callbacks), limits_.max_image_bytes);
}

TransferPtr ScriptedHttp::start(std::string url, HttpCallbacks callbacks, uint64_t cap) {
  auto job = std::make_shared<Job>();
  job->url = std::move(url);
  job->callbacks = std::move(callbacks);
  job->cap = cap;
  // A refused address still gets a job and fails on a later poll, so the caller has its handle
  // before on_failure can run.
  job->refused = !is_web_address(job->url);
  if (!job->refused) trace_.line("http-get " + job->url);
  jobs_.push_back(job);
  return std::make_unique<ScriptedTransfer>(job);
}

// Searched from the newest rule back, so a later answer() or fail() for the same suffix overrides
// an earlier one. The pointer goes into rules_; step() has finished with it before it delivers a
// callback.
const ScriptedHttp::Rule* ScriptedHttp::rule_for(const std::string& url) const {
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (ends_with(url, it->suffix)) return &*it;
  }
  return nullptr;
}

void ScriptedHttp::poll(const std::function<void(const std::function<void()>&)>& deliver) {
  // Callbacks may start and cancel transfers; work on a copy of the list, so that a GET started
  // by a callback waits for the next poll.
  const auto jobs = jobs_;
  for (const auto& job : jobs) {
    if (job->cancelled || job->done) continue;
    step(job, deliver);
  }
  std::erase_if(jobs_, [](const auto& job) { return job->cancelled || job->done; });
}

void ScriptedHttp::step(const std::shared_ptr<Job>& job,
                        const std::function<void(const std::function<void()>&)>& deliver) {
  const auto fail_with = [&](std::string reason) {
    job->done = true;
    deliver([job, reason = std::move(reason)] {
      if (!job->cancelled && job->callbacks.on_failure) job->callbacks.on_failure(reason);
    });
  };
  if (job->refused) return fail_with("not an http or https address: " + job->url);
  if (!job->body) {
    const Rule* rule = rule_for(job->url);
    if (!rule) return;  // no answer yet: stays pending
    if (rule->fails) return fail_with("scripted failure");
    if (rule->body->size() > job->cap) return fail_with("body over the size cap");
    // From here the job shares the body itself, so rules added later no longer affect it.
    job->body = rule->body;
  }
  const uint64_t total = job->body->size();
  const int chunk = ++job->chunks_sent;
  const bool last = total == 0 || chunk >= kChunks;
  if (total > 0) {
    // Division rounds down, but the last chunk gives the exact total: if kChunks were 4, a 10-byte
    // body would report 2, 5, 7 and 10.
    const uint64_t received = total * static_cast<uint64_t>(chunk) / kChunks;
    deliver([job, received, total] {
      if (!job->cancelled && job->callbacks.on_progress)
        job->callbacks.on_progress(received, total);
    });
  }
  if (last) {
    job->done = true;
    // Cancellation is tested when the callback runs, since the on_progress just before may have
    // destroyed the transfer.
    deliver([job] {
      if (!job->cancelled && job->callbacks.on_complete) job->callbacks.on_complete(*job->body);
    });
  }
}

// Jobs still waiting for a rule count as active too.
size_t ScriptedHttp::active() const {
  return static_cast<size_t>(std::count_if(
      jobs_.begin(), jobs_.end(), [](const auto& job) { return !job->cancelled && !job->done; }));
}

}  // namespace lumisa::platform
