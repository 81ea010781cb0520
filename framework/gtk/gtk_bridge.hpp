// The bridge's end in a web view: the engine's reply objects and the ones held back unanswered.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "bridge.hpp"
#include "gobject_ptr.hpp"
#include "main_loop.hpp"

namespace deskview::gtk {

// The engine's reply object of one page call. Used and released on the main thread only: when
// the loop has gone there is no main thread to release it on, and it is let go.
class EngineReply {
 public:
  EngineReply(WebKitScriptMessageReply* reply, JSCContext* context,
              std::shared_ptr<detail::MainLoop> loop);
  EngineReply(const EngineReply&) = delete;
  EngineReply& operator=(const EngineReply&) = delete;
  ~EngineReply();

  void answer(const std::string& envelope);

 private:
  ScriptReplyRef reply_;
  GObjectPtr<JSCContext> context_;
  std::shared_ptr<detail::MainLoop> loop_;
};

// The replies of calls with a wrong key. The engine answers a reply object that is let go, so
// these are kept, unanswered, until their document is gone; past a cap per document the oldest
// is let go, so that a page that posts forged calls without end cannot grow the process.
class WithheldReplies {
 public:
  static constexpr std::size_t cap = 1024;

  void keep(std::unique_ptr<detail::ReplySink> reply) {
    if (replies_.size() == cap) replies_.pop_front();
    replies_.push_back(std::move(reply));
  }
  void clear() { replies_.clear(); }

 private:
  std::deque<std::unique_ptr<detail::ReplySink>> replies_;
};

}  // namespace deskview::gtk
